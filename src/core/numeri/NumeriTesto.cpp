/*
 * Converts numbers to text and back without depending on the process locale for the decimal mark.
 * The two formatters print in scientific notation, let scomponi reduce that to a digit string and
 * a point position, and lay the digits out themselves around separatoreDecimale. Reading runs the
 * other way: prova rebuilds the text as ASCII with a dot and hands it to strtold_l under a cached
 * C locale, and leggi turns its refusal into an exception. The 32-bit reader works apart from
 * these, in integer arithmetic alone.
 */
#include "numeri/NumeriTesto.h"

#include "base/Cp1252.h"
#include "base/Errore.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace numeri {
namespace {

// A decimal digit string d1 d2 ... with the decimal point after 'punto' digits.
struct Cifre
{
    bool negativo = false;
    std::string cifre;
    // May be zero or negative for values below 1: 0.05 is the digit 5 with punto -1.
    int punto = 0;
};

Cifre scomponi(const char *testo)
{
    // testo as printed by "%.Ne": [-]d.ddde[+-]xx
    Cifre c;
    const char *p = testo;
    if (*p == '-') {
        c.negativo = true;
        ++p;
    }
    // Keeping digits alone skips the decimal mark, whatever character the C locale printed.
    // "1.25e+01" gives the digits 125 and punto 2, that is 12.5.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            c.cifre.push_back(*p);
    const int esponente = *p == 'e' ? std::atoi(p + 1) : 0;
    c.punto = esponente + 1;
    return c;
}

// True for an empty string too, which fisso relies on when it shows no decimals.
bool tuttiZeri(const std::string &s)
{
    return s.find_first_not_of('0') == std::string::npos;
}

locale_t localeC()
{
    // Created on the first call and kept for the life of the process, so callers must not free it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

ErroreConversione nonNumero(const QString &testo)
{
    return ErroreConversione(QStringLiteral("'%1' non è un numero valido").arg(testo));
}

} // namespace

QChar separatoreDecimale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLatin1Char(',');
    // Listing files are Windows-1252: a separator the code page lacks (the
    // Arabic U+066B) would be saved as '?' and never read back.
    const QString punto = locale.decimalPoint();
    return punto.size() == 1 && cp1252::codificabile(punto[0]) ? punto[0] : QLatin1Char(',');
}

QString fisso(Esteso valore, int decimali, int larghezza)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", valore);
    Cifre c = scomponi(buf);

    // Half away from zero at the last shown decimal of the 18-digit string.
    const int tenute = c.punto + decimali;
    // tenute counts the digits that stay. At 0 the first digit still decides the rounding: 0.0005
    // with 3 decimals becomes 0,001. Below 0 the value lies too far under the last decimal to
    // round up.
    if (tenute < static_cast<int>(c.cifre.size())) {
        const bool suPerArrotondamento = tenute >= 0 && c.cifre[tenute] >= '5';
        c.cifre.resize(std::max(tenute, 0));
        if (suPerArrotondamento) {
            int i = tenute - 1;
            while (i >= 0 && c.cifre[i] == '9')
                c.cifre[i--] = '0';
            if (i >= 0) {
                ++c.cifre[i];
            } else {
                // The carry ran past the first digit: 9.9996 with 3 decimals goes from 9999 to
                // 0000, then to 10000 with punto 2, shown as 10,000.
                c.cifre.insert(c.cifre.begin(), '1');
                ++c.punto;
            }
        }
    }

    // Lay the digits out around the decimal point.
    std::string intera, frazione;
    for (int pos = 0; pos < c.punto; ++pos)
        intera.push_back(pos < static_cast<int>(c.cifre.size()) ? c.cifre[pos] : '0');
    for (int k = 0; k < decimali; ++k) {
        const int pos = c.punto + k;
        frazione.push_back(pos >= 0 && pos < static_cast<int>(c.cifre.size()) ? c.cifre[pos] : '0');
    }
    // No leading zeros, but keep one digit before the separator.
    const auto primaCifra = intera.find_first_not_of('0');
    intera = primaCifra == std::string::npos ? std::string("0") : intera.substr(primaCifra);

    QString s;
    // Tested on the rounded digits, so -0.0004 with 3 decimals shows as 0,000.
    if (c.negativo && !(tuttiZeri(intera) && tuttiZeri(frazione)))
        s += QLatin1Char('-');
    s += QLatin1String(intera.data(), intera.size());
    if (decimali > 0) {
        s += separatoreDecimale();
        s += QLatin1String(frazione.data(), frazione.size());
    }
    if (s.size() < larghezza)
        s.prepend(QString(larghezza - s.size(), QLatin1Char(' ')));
    return s;
}

// On false, valore keeps what the caller had in it.
bool prova(const QString &testo, Esteso &valore)
{
    const QChar sep = separatoreDecimale();
    qsizetype i = 0, fine = testo.size();
    while (i < fine && testo[i].unicode() <= ' ')
        ++i;
    while (fine > i && testo[fine - 1].unicode() <= ' ')
        --fine;

    std::string ascii;
    auto cifra = [&](qsizetype k) { return k < fine && testo[k] >= QLatin1Char('0') && testo[k] <= QLatin1Char('9'); };

    if (i < fine && (testo[i] == QLatin1Char('+') || testo[i] == QLatin1Char('-')))
        ascii.push_back(static_cast<char>(testo[i++].unicode()));
    bool cifre = false, separatore = false;
    while (cifra(i)) {
        ascii.push_back(static_cast<char>(testo[i++].unicode()));
        cifre = true;
    }
    // Whichever mark was typed, strtold_l gets a dot. With a comma locale a typed dot is not
    // accepted, so "1.5" fails at the end-of-text test.
    if (i < fine && (testo[i] == sep || testo[i] == QLatin1Char(','))) {
        ++i;
        ascii.push_back('.');
        separatore = true;
        while (cifra(i)) {
            ascii.push_back(static_cast<char>(testo[i++].unicode()));
            cifre = true;
        }
    }
    if (!cifre && !separatore)
        return false;
    if (!cifre)
        ascii.push_back('0'); // a lone separator reads as 0
    if (i < fine && (testo[i] == QLatin1Char('e') || testo[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < fine && (testo[i] == QLatin1Char('+') || testo[i] == QLatin1Char('-')))
            ascii.push_back(static_cast<char>(testo[i++].unicode()));
        if (!cifra(i))
            return false;
        while (cifra(i))
            ascii.push_back(static_cast<char>(testo[i++].unicode()));
    }
    // Leftover text, such as a unit or a second separator, refuses the whole number instead of
    // reading its beginning.
    if (i != fine)
        return false;

    const Esteso v = strtold_l(ascii.c_str(), nullptr, localeC());
    if (std::isinf(v))
        return false; // beyond the extended range
    // "-0" is the same number as "0": a negative zero would turn a point on
    // the station into one due south.
    valore = v == 0 ? Esteso(0) : v;
    return true;
}

Esteso leggi(const QString &testo)
{
    Esteso v = 0;
    if (!prova(testo, v))
        throw nonNumero(testo);
    return v;
}

QString generale(double valore)
{
    if (valore == 0 || !std::isfinite(valore))
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", valore);
    Cifre c = scomponi(buf);
    // One digit must stay, since the exponent form below reads cifre[0].
    while (c.cifre.size() > 1 && c.cifre.back() == '0')
        c.cifre.pop_back();
    const int esponente = c.punto - 1;
    const QChar sep = separatoreDecimale();
    QString s;
    if (c.negativo)
        s += QLatin1Char('-');
    const auto n = static_cast<int>(c.cifre.size());
    // The exponent is taken after rounding to 15 digits, so 999999999999999.9 is already 1E15 here
    // and takes the exponent form.
    if (esponente >= -4 && esponente < 15) {
        if (c.punto <= 0) {
            s += QLatin1Char('0');
            s += sep;
            s += QString(-c.punto, QLatin1Char('0'));
            s += QLatin1String(c.cifre.data(), n);
        } else {
            // Runs to the longer of the digits and the integer part: 15 with punto 4 is filled up
            // to 1500, and 12345 with punto 4 gives 1234,5.
            for (int k = 0; k < std::max(n, c.punto); ++k) {
                if (k == c.punto)
                    s += sep;
                s += QLatin1Char(k < n ? c.cifre[k] : '0');
            }
        }
    } else {
        s += QLatin1Char(c.cifre[0]);
        if (n > 1) {
            s += sep;
            s += QLatin1String(c.cifre.data() + 1, n - 1);
        }
        s += QLatin1Char('E');
        s += QString::number(esponente);
    }
    return s;
}

std::optional<qint32> intero(const QString &testo)
{
    qsizetype i = 0;
    bool negativo = false;
    if (i < testo.size() && (testo[i] == QLatin1Char('+') || testo[i] == QLatin1Char('-')))
        negativo = testo[i++] == QLatin1Char('-');
    // Refuses both an empty text and a lone sign.
    if (i == testo.size())
        return std::nullopt;
    qint64 valore = 0;
    for (; i < testo.size(); ++i) {
        const char16_t c = testo[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valore = valore * 10 + (c - u'0');
        // Stopping inside the loop keeps a long run of digits from overflowing the 64-bit sum. The
        // bound lets 2147483648 through because it is valid after a minus; the range test below
        // refuses it when positive.
        if (valore > qint64(1) << 31)
            return std::nullopt;
    }
    if (negativo)
        valore = -valore;
    if (valore < std::numeric_limits<qint32>::min() || valore > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(valore);
}

} // namespace numeri
