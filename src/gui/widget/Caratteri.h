#pragma once

#include <QFont>
#include <QString>

// Fonts by the names and character heights of the original Windows design
// (96 dpi), mapped to the nearest metric-compatible family installed here.
namespace caratteri {

QString famigliaDisponibile(const QString &nomeWindows);

// The installed family text set in a font of that name is drawn in: the name
// itself when installed, else the family fontconfig stands in for it.
QString famigliaEffettiva(const QString &nome);

// altezza: character height in pixels (8 pt = 11, 10 pt = 13, 12 pt = 16).
QFont font(const QString &nomeWindows, int altezza, bool grassetto = false, bool corsivo = false,
           bool sottolineato = false);

inline QFont msSansSerif(int altezza, bool grassetto = true)
{
    return font(QStringLiteral("MS Sans Serif"), altezza, grassetto);
}

} // namespace caratteri
