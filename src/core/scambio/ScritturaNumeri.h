#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// The one writer of numbers for every export (CSV, DXF): any finite double,
// from the smallest subnormal to the largest value, with the fewest digits
// that read back as the identical double (a negative zero keeps its sign).
// Plain digits from 1E-4 up to below 1E15, an exponent beyond them
// ("1.7976931348623157E308", "5E-324"); never more than LunghezzaMassima
// characters.
namespace scritturaNumeri {

inline constexpr int LunghezzaMassima = 32;

// Writes the number into buf (room for LunghezzaMassima characters) and
// returns how many it wrote.  `sempreDecimale` adds ".0" (or ",0") to a
// number written without decimals or exponent, for readers that want a
// real to look like one.  Throws Errore for an infinity or a NaN.
int scrivi(char *buf, double valore, char decimale, bool sempreDecimale = false);

QString testo(double valore, QChar decimale);

} // namespace scritturaNumeri
