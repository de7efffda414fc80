/*
 * Turns a finite double into text with the chosen decimal sign, in a caller's buffer or as a
 * QString. The shortest digits come from std::to_chars; a copying loop then adapts the separator
 * and the exponent.
 */
#include "scambio/ScritturaNumeri.h"

#include "base/Errore.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace scritturaNumeri {

int scrivi(char *buf, double valore, char decimale, bool sempreDecimale)
{
    if (!std::isfinite(valore))
        throw Errore(QStringLiteral("Valore non finito: non si può scrivere come numero"));
    char tmp[64];
    const double a = std::fabs(valore);
    // Zero is tested apart because it lies below 1e-4 and would otherwise get an exponent.
    const bool fisso = a == 0 || (a >= 1e-4 && a < 1e15);
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, valore,
                                 fisso ? std::chars_format::fixed : std::chars_format::scientific);
    // Cannot fail: the longest shortest form is 24 characters.
    if (r.ec != std::errc())
        throw Errore(QStringLiteral("Numero non scrivibile"));
    int n = 0;
    bool segni = false;
    // The last two places stay free for the decimal sign and zero that may follow the loop.
    for (const char *p = tmp; p < r.ptr && n < LunghezzaMassima - 2; ++p) {
        char c = *p;
        if (c == '.') {
            c = decimale;
            segni = true;
        } else if (c == 'e') {
            c = 'E';
            segni = true;
        } else if (c == '+') {
            continue; // "1E308": every reader takes the exponent without it
        }
        buf[n++] = c;
    }
    // 1500 becomes "1500.0", while 1E15 already has its exponent and stays as it is.
    if (sempreDecimale && !segni) {
        buf[n++] = decimale;
        buf[n++] = '0';
    }
    return n;
}

QString testo(double valore, QChar decimale)
{
    char buf[LunghezzaMassima];
    const int n = scrivi(buf, valore, char(decimale.unicode()));
    return QString::fromLatin1(buf, n);
}

} // namespace scritturaNumeri
