/*
 * Converts text to and from Windows-1252, one UTF-16 unit per byte. Decoding looks each byte up in
 * a 256-entry table built at compile time. Encoding goes the other way through byteDi, which
 * codifica and codificabile share, so a text codificabile accepts is one codifica writes without
 * substitutes.
 */
#include "base/Cp1252.h"

#include <algorithm>
#include <array>

namespace cp1252 {
namespace {

// Bytes 80..9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> Alti = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every byte's character, for decoding a byte at a time.
constexpr std::array<char16_t, 256> Caratteri = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = b >= 0x80 && b < 0xA0 ? Alti[size_t(b - 0x80)] : char16_t(b);
    return t;
}();

// Gives -1 for a unit with no byte. Units 80..9F go through the search too: U+0081 is found at
// index 1 and gives 0x81, while U+0080 is not in Alti and gives -1. U+20AC, at index 0, gives
// 0x80.
int byteDi(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (Alti[i] == u)
            return 0x80 + i;
    return -1;
}

} // namespace

QString decodifica(const char *dati, qsizetype lunghezza)
{
    QString s(lunghezza, Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < lunghezza; ++i)
        out[i] = QChar(Caratteri[static_cast<unsigned char>(dati[i])]);
    return s;
}

QByteArray codifica(const QString &testo)
{
    // One byte per UTF-16 unit, so a character stored as a surrogate pair becomes two '?'.
    QByteArray out(testo.size(), Qt::Uninitialized);
    char *p = out.data();
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const int b = byteDi(testo[i].unicode());
        p[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

int codifica(const QString &testo, char *out, int massimo)
{
    // No terminator is written: the caller must use the returned count.
    const int n = int(std::min<qsizetype>(testo.size(), massimo));
    for (int i = 0; i < n; ++i) {
        const int b = byteDi(testo[i].unicode());
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return n;
}

bool codificabile(QChar c)
{
    return byteDi(c.unicode()) >= 0;
}

bool codificabile(const QString &testo)
{
    for (QChar c : testo)
        if (!codificabile(c))
            return false;
    return true;
}

} // namespace cp1252
