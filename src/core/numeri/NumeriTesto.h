#pragma once

#include "numeri/Calcoli.h"

#include <QString>
#include <QStringView>
#include <optional>

// Numbers as the worksheets and the database window write and read them.
namespace numeri {

// The user's decimal separator; the Italian comma where the environment
// names no locale (C or POSIX) or where Windows-1252 lacks the locale's own.
QChar separatoreDecimale();

// Fixed-point with the given decimals, like "%.3f" ("%6.3f" with larghezza 6):
// rounded first to 18 significant digits (an exact half to the even digit),
// then half away from zero at the last shown decimal; no minus sign on a value that rounds to zero; padded
// with leading blanks to larghezza.
QString fisso(Esteso valore, int decimali, int larghezza = 0);

// A text as fisso or generale writes it and the number leggi reads from that
// very text, found from the digits rather than by reading the text back.
struct Scritto
{
    QString testo;
    Esteso valore = 0;
};
Scritto fissoLetto(Esteso valore, int decimali);
Scritto generaleLetto(double valore);

// Reads a decimal number: blanks around, optional sign, digits with at most
// one separator (the locale's, and always ',' too, which the key filter
// types), optional exponent.  Anything else throws ErroreConversione.
Esteso leggi(const QString &testo);
bool prova(const QString &testo, Esteso &valore);

// General format with 15 significant digits: plain between 0.0001 and 1E15,
// otherwise "1,5E-5" style; no trailing zeros.
QString generale(double valore);

// A whole decimal number of 32 bits: an optional sign and digits, nothing
// else (no blanks); nullopt for any other text or a value out of range.
std::optional<qint32> intero(QStringView testo);

} // namespace numeri
