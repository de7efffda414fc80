#include "gui/widget/Caratteri.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace caratteri {

QString famigliaEffettiva(const QString &nome)
{
    // Matching a font costs a font load; installed names stand for themselves.
    return QFontDatabase::hasFamily(nome) ? nome : QFontInfo(QFont(nome)).family();
}

QString famigliaDisponibile(const QString &nomeWindows)
{
    // Liberation Sans has Arial's metrics.  The bitmap MS Sans Serif has no
    // scalable twin, Arial's metrics are the closest; DejaVu Sans is the
    // nearest to Tahoma's wide, open shapes.
    static const struct
    {
        const char *windows;
        const char *candidate[3];
    } mappa[] = {
        {"MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans", "Arial", "DejaVu Sans"}},
        {"Arial Black", {"Liberation Sans", "Arial", "DejaVu Sans"}},
        {"Tahoma", {"Tahoma", "DejaVu Sans", "Liberation Sans"}},
    };
    const QStringList presenti = QFontDatabase::families();
    for (const auto &voce : mappa) {
        if (nomeWindows.compare(QLatin1String(voce.windows), Qt::CaseInsensitive) != 0)
            continue;
        for (const char *c : voce.candidate)
            if (presenti.contains(QLatin1String(c), Qt::CaseInsensitive))
                return QLatin1String(c);
    }
    return nomeWindows;
}

QFont font(const QString &nomeWindows, int altezza, bool grassetto, bool corsivo, bool sottolineato)
{
    QFont f(famigliaDisponibile(nomeWindows));
    f.setPixelSize(altezza);
    f.setBold(grassetto);
    // Arial Black is a heavy cut of Arial; imitate it with the heaviest weight.
    if (nomeWindows.compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0)
        f.setWeight(QFont::Black);
    f.setItalic(corsivo);
    f.setUnderline(sottolineato);
    return f;
}

} // namespace caratteri
