// Number writing: any extended value in fixed point and any double in the
// general format, under the locales the program meets.  A written number
// has the format's shape, reads back to the value it came from within the
// digits written, and writing what was read gives the same text again.
// The fixed-point text is, character for character, the C library's
// "%.17Le" rounded at the last decimal, as it was written before; the
// number fissoLetto and generaleLetto give with a text is what it reads as.
#include "../tests/support/FissoDiRiferimento.h"
#include "Verifica.h"
#include "numeri/NumeriTesto.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const QLocale &locale(std::uint8_t scelta)
{
    static const QLocale locali[] = {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::English), QLocale::c(),
                                     QLocale(QLocale::Arabic, QLocale::Egypt)};
    return locali[scelta % 4];
}

void fisso(Esteso v, int decimali, int larghezza, QChar sep)
{
    const QString testo = numeri::fisso(v, decimali, larghezza);
    VERIFICA(testo == riferimento::fisso(v, decimali, larghezza));
    const QString decimaliRe = decimali > 0 ? QStringLiteral("\\%1[0-9]{%2}").arg(sep).arg(decimali) : QString();
    static QRegularExpression forma;
    forma.setPattern(QStringLiteral("^ *(-?)(0|[1-9][0-9]*)%1$").arg(decimaliRe));
    const QRegularExpressionMatch m = forma.match(testo);
    VERIFICA(m.hasMatch());
    VERIFICA(testo.size() >= larghezza);
    VERIFICA(!testo.startsWith(QLatin1Char(' ')) || testo.size() == larghezza);
    // No minus on a value that rounds to zero.
    const bool tuttiZeri = !testo.contains(QRegularExpression(QStringLiteral("[1-9]")));
    VERIFICA(!(tuttiZeri && m.capturedLength(1) > 0));
    VERIFICA(m.capturedLength(1) == 0 || v < 0);

    Esteso letto = 0;
    if (!numeri::prova(testo, letto)) {
        // Only the last 18-digit step below the largest extended value
        // writes a text above it, which the reader refuses as too large.
        VERIFICA(std::fabs(v) > LDBL_MAX * (1 - 1e-17L));
        return;
    }
    // The text with its number, found without reading it: the same bits.
    if (larghezza == 0) {
        const numeri::Scritto s = numeri::fissoLetto(v, decimali);
        VERIFICA(s.testo == testo && std::memcmp(&s.valore, &letto, 10) == 0);
    }
    // Rounded first to 18 significant digits, then at the last decimal.
    const Esteso errore = std::fabs(letto - v);
    VERIFICA(errore <= 0.5L * std::pow(10.0L, -decimali) + 6e-18L * std::fabs(v));
    VERIFICA(numeri::fisso(letto, decimali, larghezza) == testo);
}

void generale(double d, QChar sep)
{
    const QString testo = numeri::generale(d);
    if (d == 0 || !std::isfinite(d)) {
        VERIFICA(testo == QLatin1String("0"));
        return;
    }
    static QRegularExpression forma;
    forma.setPattern(QStringLiteral("^-?(0|[1-9][0-9]*)(\\%1[0-9]*[1-9])?(E-?[1-9][0-9]*)?$").arg(sep));
    VERIFICA(forma.match(testo).hasMatch());
    Esteso letto = 0;
    VERIFICA(numeri::prova(testo, letto));
    const numeri::Scritto s = numeri::generaleLetto(d);
    VERIFICA(s.testo == testo && std::memcmp(&s.valore, &letto, 10) == 0);
    // Fifteen significant digits: at most half a unit of the fifteenth,
    // which is 5e-15 of the value where it begins with 1 and ties, plus
    // what reading the text back into an extended value rounds.
    VERIFICA(std::fabs(letto - d) <= (5e-15L + 2 * LDBL_EPSILON) * std::fabs(Esteso(d)));
    // Written again from the double nearest to what was read, the same text;
    // except within half a unit of the fifteenth digit of the largest
    // double, where that text rounds to a value beyond any double.
    if (std::fabs(d) >= DBL_MIN && std::fabs(letto) <= DBL_MAX)
        VERIFICA(numeri::generale(static_cast<double>(letto)) == testo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t dimensione)
{
    // 10 bytes of extended value, 8 of double, decimals, width, locale.
    std::uint8_t b[21] = {};
    std::memcpy(b, dati, std::min(dimensione, sizeof b));
    QLocale::setDefault(locale(b[20]));
    const QChar sep = numeri::separatoreDecimale();

    Esteso grezzo = 0;
    std::memcpy(&grezzo, b, 10);
    // An arithmetic step gives the bits the hardware would: the encodings
    // no operation produces turn into NaN or their normal form.
    volatile Esteso uno = 1;
    const Esteso v = grezzo * uno;
    if (std::isfinite(v))
        fisso(v, b[18] % 7, b[19] % 2 ? 6 : 0, sep);
    else
        VERIFICA(numeri::fisso(v, 3) == riferimento::fisso(v, 3));

    double d;
    std::memcpy(&d, b + 10, 8);
    generale(d, sep);
    return 0;
}
