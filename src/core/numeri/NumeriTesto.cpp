#include "numeri/NumeriTesto.h"

#include "base/Cp1252.h"
#include "base/Errore.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The long way, for the values the exact integer steps below do not reach:
// the C library's 18 significant digits, then the same rounding at the
// last shown decimal.
int fissoLungo(std::string &uscita, Esteso valore, int decimali, char separatore)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", valore);
    Cifre c = scomponi(buf);

    // Half away from zero at the last shown decimal of the 18-digit string.
    const int tenute = c.punto + decimali;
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

    uscita.clear();
    if (c.negativo && !(tuttiZeri(intera) && tuttiZeri(frazione)))
        uscita.push_back('-');
    uscita += intera;
    if (decimali > 0) {
        uscita.push_back(separatore);
        uscita += frazione;
    }
    return int(uscita.size());
}

constexpr int MassimiDecimaliVeloci = 40;
constexpr int LunghezzaFisso = 64;

// 10^0 to 10^N in the type T, by multiplying by ten.
template <typename T, int N> std::array<T, N + 1> potenzeDiDieci()
{
    std::array<T, N + 1> t{};
    t[0] = 1;
    for (int k = 1; k <= N; ++k)
        t[k] = t[k - 1] * 10;
    return t;
}

// 10^k for k up to 38, exactly.
using U128 = unsigned __int128;
constexpr int MassimaPotenza = 38;
const std::array<U128, MassimaPotenza + 1> &potenze()
{
    static const std::array<U128, MassimaPotenza + 1> p = potenzeDiDieci<U128, MassimaPotenza>();
    return p;
}

constexpr std::uint64_t DieciAlla17 = 100000000000000000ull;
constexpr std::uint64_t DieciAlla18 = 1000000000000000000ull;

// m · 10^s / 2^k rounded to the nearest integer, ties to even (as the C
// library's printing rounds), by exact integer steps: m · 10^s has at most
// 64 + 127 bits, three words.  The quotient must be below 2^64.
std::uint64_t scalaArrotondata(std::uint64_t m, int s, int k)
{
    const U128 t = potenze()[std::size_t(s)];
    const U128 basso = U128(m) * std::uint64_t(t);
    const U128 alto = U128(m) * std::uint64_t(t >> 64) + (basso >> 64);
    const std::uint64_t p[3] = {std::uint64_t(basso), std::uint64_t(alto), std::uint64_t(alto >> 64)};
    const auto parola = [&](int i) { return i < 3 ? p[i] : 0; };
    const auto bit = [&](int i) { return (p[i / 64] >> (i % 64)) & 1; };
    const int w = k / 64, o = k % 64;
    std::uint64_t q = o == 0 ? parola(w) : (parola(w) >> o) | (parola(w + 1) << (64 - o));
    if (k > 0 && bit(k - 1)) {
        // Above a half, or exactly a half with an odd quotient.
        bool sopra = false;
        const int h = k - 1;
        for (int i = 0; i < h / 64 && !sopra; ++i)
            sopra = p[i] != 0;
        if (!sopra && h % 64)
            sopra = (p[h / 64] & ((std::uint64_t(1) << (h % 64)) - 1)) != 0;
        if (sopra || (q & 1))
            ++q;
    }
    return q;
}

// 10^k in the extended format, exact for k up to 27 (5^27 < 2^64).
constexpr int MassimaPotenzaEstesa = 27;
Esteso potenzaEstesa(int k)
{
    static const std::array<Esteso, MassimaPotenzaEstesa + 1> p = potenzeDiDieci<Esteso, MassimaPotenzaEstesa>();
    return p[std::size_t(k)];
}

// The number the decimal digits d[0..quante) with the point after `punto`
// of them stand for, as strtold reads their text: the whole number of the
// digits and the power of ten are both exact, so one multiplication or
// division rounds once, to the nearest, as the reading does.  nullopt where
// the power is beyond the exact ones.  A zero has no sign, as leggi's.
std::optional<Esteso> valoreCifre(bool negativo, const char *d, int quante, int punto)
{
    std::uint64_t intero = 0;
    for (int i = 0; i < quante; ++i)
        intero = intero * 10 + std::uint64_t(d[i] - '0');
    if (intero == 0)
        return Esteso(0);
    const int e = punto - quante;
    if (e < -MassimaPotenzaEstesa || e > MassimaPotenzaEstesa)
        return std::nullopt;
    const Esteso v = e >= 0 ? Esteso(intero) * potenzaEstesa(e) : Esteso(intero) / potenzaEstesa(-e);
    return negativo ? -v : v;
}

// fisso's text by exact integer steps for 1E-20 <= |valore| < 1E18 (and
// zero): the 18 significant digits the C library would print, then half
// away from zero at the last shown decimal.  Returns the characters written
// into buf, no blanks, or -1 outside that range; with `letto`, also the
// number that text reads as, where valoreCifre finds it.
int fissoEsatto(char *buf, Esteso valore, int decimali, char separatore, std::optional<Esteso> *letto = nullptr)
{
    static_assert(std::numeric_limits<Esteso>::digits == 64, "the x87 extended format");
    if (!std::isfinite(valore))
        return -1;
    char cifre[20];
    int punto = 0, quante = 0;
    bool negativo = std::signbit(valore);
    const Esteso a = std::fabs(valore);
    if (a != 0) {
        if (!(a >= 1e-20L && a < 1e18L))
            return -1;
        int esponente2 = 0;
        const Esteso f = std::frexp(a, &esponente2); // a = f · 2^esponente2, 0.5 <= f < 1
        const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));
        const int k = 64 - esponente2; // a = m / 2^k
        // The decimal exponent, from the binary one; corrected below.
        int e10 = int(std::floor((esponente2 - 1) * 0.30102999566398120));
        std::uint64_t q = 0;
        for (;;) {
            const int s = 17 - e10;
            if (s < 0 || s > MassimaPotenza)
                return -1;
            q = scalaArrotondata(m, s, k);
            if (q >= DieciAlla18 && q != DieciAlla18) {
                ++e10;
                continue;
            }
            if (q < DieciAlla17) {
                --e10;
                continue;
            }
            break;
        }
        // ...99.5 rounded up to a power of ten: one digit more before the point.
        if (q == DieciAlla18) {
            q = DieciAlla17;
            ++e10;
        }
        for (int i = 17; i >= 0; --i) {
            cifre[i] = char('0' + q % 10);
            q /= 10;
        }
        quante = 18;
        punto = e10 + 1;
    }

    // Half away from zero at the last shown decimal of the 18 digits.
    const int tenute = punto + decimali;
    // cifre[0] is room for a carry beyond the first digit.
    char *d = cifre + 1;
    std::memmove(d, cifre, 18);
    if (tenute < quante) {
        const bool su = tenute >= 0 && d[tenute] >= '5';
        quante = std::max(tenute, 0);
        if (su) {
            int i = tenute - 1;
            while (i >= 0 && d[i] == '9')
                d[i--] = '0';
            if (i >= 0) {
                ++d[i];
            } else {
                --d;
                d[0] = '1';
                ++quante;
                ++punto;
            }
        }
    }

    if (letto)
        *letto = valoreCifre(negativo, d, quante, punto);

    // Lay the digits out around the decimal point: no leading zeros, one
    // digit at least before it.
    char *p = buf;
    bool zero = true;
    for (int i = 0; i < quante; ++i)
        zero = zero && d[i] == '0';
    if (negativo && !zero)
        *p++ = '-';
    int pos = 0;
    while (pos < punto - 1 && (pos >= quante || d[pos] == '0'))
        ++pos;
    if (pos >= punto)
        *p++ = '0';
    for (; pos < punto; ++pos)
        *p++ = pos < quante ? d[pos] : '0';
    if (decimali > 0) {
        *p++ = separatore;
        pos = punto;
        for (int k = 0; k < decimali; ++k, ++pos)
            *p++ = pos >= 0 && pos < quante ? d[pos] : '0';
    }
    return int(p - buf);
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

namespace {

QString fissoTesto(Esteso valore, int decimali, int larghezza, std::optional<Esteso> *letto)
{
    const QChar sep = separatoreDecimale();
    // A separator outside ASCII (none the code page lacks) stands as '.'
    // in the bytes and goes in on the way to the text.
    const char segnaposto = sep.unicode() < 0x80 ? char(sep.unicode()) : '.';
    char corto[LunghezzaFisso];
    std::string lungo;
    const char *testo = corto;
    int n = -1;
    if (decimali >= 0 && decimali <= MassimiDecimaliVeloci)
        n = fissoEsatto(corto, valore, decimali, segnaposto, letto);
    if (n < 0) {
        n = fissoLungo(lungo, valore, decimali, segnaposto);
        testo = lungo.data();
    }
    const int imbottitura = std::max(larghezza - n, 0);
    QString s(imbottitura + n, Qt::Uninitialized);
    QChar *q = s.data();
    for (int i = 0; i < imbottitura; ++i)
        *q++ = QLatin1Char(' ');
    for (int i = 0; i < n; ++i)
        *q++ = testo[i] == segnaposto ? sep : QLatin1Char(testo[i]);
    return s;
}

} // namespace

QString fisso(Esteso valore, int decimali, int larghezza)
{
    return fissoTesto(valore, decimali, larghezza, nullptr);
}

Scritto fissoLetto(Esteso valore, int decimali)
{
    std::optional<Esteso> letto;
    Scritto s{fissoTesto(valore, decimali, 0, &letto)};
    // The values the exact steps do not reach: the text read back.
    s.valore = letto ? *letto : leggi(s.testo);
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

namespace {

QString generaleTesto(double valore, std::optional<Esteso> *letto)
{
    if (valore == 0 || !std::isfinite(valore)) {
        if (letto)
            *letto = Esteso(0);
        return QStringLiteral("0");
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", valore);
    Cifre c = scomponi(buf);
    while (c.cifre.size() > 1 && c.cifre.back() == '0')
        c.cifre.pop_back();
    if (letto)
        *letto = valoreCifre(c.negativo, c.cifre.data(), int(c.cifre.size()), c.punto);
    const int esponente = c.punto - 1;
    const QChar sep = separatoreDecimale();
    QString s;
    if (c.negativo)
        s += QLatin1Char('-');
    const auto n = static_cast<int>(c.cifre.size());
    if (esponente >= -4 && esponente < 15) {
        if (c.punto <= 0) {
            s += QLatin1Char('0');
            s += sep;
            s += QString(-c.punto, QLatin1Char('0'));
            s += QLatin1String(c.cifre.data(), n);
        } else {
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

} // namespace

QString generale(double valore)
{
    return generaleTesto(valore, nullptr);
}

Scritto generaleLetto(double valore)
{
    std::optional<Esteso> letto;
    Scritto s{generaleTesto(valore, &letto)};
    s.valore = letto ? *letto : leggi(s.testo);
    return s;
}

std::optional<qint32> intero(QStringView testo)
{
    qsizetype i = 0;
    bool negativo = false;
    if (i < testo.size() && (testo[i] == QLatin1Char('+') || testo[i] == QLatin1Char('-')))
        negativo = testo[i++] == QLatin1Char('-');
    if (i == testo.size())
        return std::nullopt;
    qint64 valore = 0;
    for (; i < testo.size(); ++i) {
        const char16_t c = testo[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valore = valore * 10 + (c - u'0');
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
