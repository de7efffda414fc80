// Number reading: any text, under the locales the program meets.  Checked
// against the grammar written as a regular expression, against Qt's own
// reading of the same number, and for blanks around and a leading minus.
#include "base/Errore.h"
#include "numeri/NumeriTesto.h"
#include "Verifica.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool stessiBit(Esteso a, Esteso b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// The text less the blanks around it, blanks as the reader counts them.
QString senzaSpazi(const QString &t)
{
    qsizetype i = 0, fine = t.size();
    while (i < fine && t[i].unicode() <= ' ')
        ++i;
    while (fine > i && t[fine - 1].unicode() <= ' ')
        --fine;
    return t.mid(i, fine - i);
}

const QLocale &locale(std::uint8_t scelta)
{
    static const QLocale locali[] = {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::English), QLocale::c(),
                                     QLocale(QLocale::Arabic, QLocale::Egypt)};
    return locali[scelta % 4];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t dimensione)
{
    if (dimensione == 0)
        return 0;
    QLocale::setDefault(locale(dati[0]));
    const QString testo = QString::fromUtf8(reinterpret_cast<const char *>(dati + 1), qsizetype(dimensione - 1));
    const QChar sep = numeri::separatoreDecimale();

    // Blanks are every character up to the space; the separator is the
    // locale's or the comma.
    const QString cifreSep = sep == QLatin1Char(',') ? QStringLiteral(",") : QStringLiteral(",") + sep;
    const QRegularExpression grammatica(
        QStringLiteral("^[\\x{0}-\\x{20}]*([+-]?)([0-9]*)(?:([%1])([0-9]*))?(?:[eE][+-]?[0-9]+)?[\\x{0}-\\x{20}]*$")
            .arg(QRegularExpression::escape(cifreSep)));
    const QRegularExpressionMatch m = grammatica.match(testo);
    const bool forma = m.hasMatch() && (!m.captured(2).isEmpty() || m.capturedLength(3) > 0);

    constexpr Esteso kNonToccato = -12345.678L;
    Esteso v = kNonToccato;
    const bool letto = numeri::prova(testo, v);
    if (!letto) {
        VERIFICA(stessiBit(v, kNonToccato));
        try {
            numeri::leggi(testo);
            VERIFICA(false);
        } catch (const ErroreConversione &e) {
            VERIFICA(e.testo().contains(QLatin1Char('\'') + testo + QLatin1Char('\'')));
        }
        // Only a number beyond the extended range has the form and is
        // refused: a huge exponent or thousands of digits.
        if (forma)
            VERIFICA(testo.contains(QLatin1Char('e'), Qt::CaseInsensitive) || testo.size() > 4900);
        return 0;
    }
    VERIFICA(forma);
    VERIFICA(std::isfinite(v));
    VERIFICA(stessiBit(numeri::leggi(testo), v));

    // Blanks around change nothing.
    Esteso conSpazi = 0;
    VERIFICA(numeri::prova(QStringLiteral(" \t") + testo + QStringLiteral("\r "), conSpazi));
    VERIFICA(stessiBit(conSpazi, v));

    // A minus in front of an unsigned number gives the opposite; a zero
    // stays +0, since a negative zero read from a field is the same point.
    const QString nudo = senzaSpazi(testo);
    if (m.captured(1).isEmpty()) {
        Esteso opposto = 0;
        VERIFICA(numeri::prova(QLatin1Char('-') + nudo, opposto));
        VERIFICA(stessiBit(opposto, v == 0 ? Esteso(0) : -v));
    }

    // Qt reads the same number (through double) to the same value, within
    // the double's last place.
    QString perQt = nudo;
    perQt.replace(sep, QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (perQt.startsWith(QLatin1Char('.')) || perQt.startsWith(QLatin1String("-.")) ||
        perQt.startsWith(QLatin1String("+.")))
        perQt.insert(perQt.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    bool ok = false;
    const double d = QLocale::c().toDouble(perQt, &ok);
    if (ok && std::isfinite(d) && std::fabs(d) >= DBL_MIN) {
        const double dv = static_cast<double>(v);
        VERIFICA(std::fabs(dv - d) <= 2 * std::fabs(std::nextafter(d, 0.0) - d));
    }
    return 0;
}
