#pragma once

#include <QString>

#include <cmath>

// Coordinates beyond a billion metres mean no survey: every way into the
// database, a listing or an export (typed fields, raw files, CSV files,
// computed points) refuses them where they enter, with this reason, and the
// sketch draws nothing beyond them.  Below it a double still holds the
// millimetres exactly enough for the three decimals the program shows.
namespace numeri {

inline constexpr double LimiteCoordinata = 1e9;

inline bool entroLimite(double v)
{
    return std::isfinite(v) && std::fabs(v) <= LimiteCoordinata;
}

// The reason, naming what the value is ("X Nord della stazione").
inline QString rifiutoLimite(const QString &cosa)
{
    return QStringLiteral("%1 è oltre ±1E9 m, più di quanto un rilievo possa misurare").arg(cosa);
}

} // namespace numeri
