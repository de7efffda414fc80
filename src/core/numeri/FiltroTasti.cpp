/*
 * Checks a typed key against the text already in the field: digits and backspace pass unchanged,
 * while decimal marks and minus signs are adapted to that text.
 */
#include "numeri/FiltroTasti.h"

void FiltraTasto(QString &testo, QChar &tasto)
{
    const char16_t c = tasto.unicode();
    const bool ammesso = c == 8 || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
    if (!ammesso) {
        tasto = QChar();
        return;
    }
    const bool haVirgola = testo.contains(QLatin1Char(','));
    if (tasto == QLatin1Char('.') && !haVirgola)
        tasto = QLatin1Char(',');
    // A dot still here met an existing comma.
    if (tasto == QLatin1Char('.'))
        tasto = QChar();
    if (tasto == QLatin1Char(',') && haVirgola)
        tasto = QChar();
    if (tasto == QLatin1Char('-') && testo.size() >= 2) {
        testo.prepend(QLatin1Char('-'));
        tasto = QChar();
    }
}
