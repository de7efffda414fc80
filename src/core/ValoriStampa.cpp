/*
 * Defines one global object and a strict reader of signed decimal integers, which gives nullopt
 * for empty text, blanks or a value outside qint32.
 */
#include "ValoriStampa.h"

#include <limits>

RValoriStampa ValoriStampa;

std::optional<qint32> interoDecimale(const QString &testo)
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
        // The bound is 2^31 itself, so -2147483648 passes; stopping here also keeps long input
        // from overflowing qint64.
        if (valore > qint64(1) << 31)
            return std::nullopt;
    }
    if (negativo)
        valore = -valore;
    if (valore < std::numeric_limits<qint32>::min() || valore > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(valore);
}
