#pragma once

#include "database/DatabasePunti.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The checks "Inserimento nuovo punto" makes before a point goes into the
// database, shared with the CSV import so that both accept and refuse the
// same texts with the same words.
namespace controlloPunto {

// The five texts as typed (or as read from a file).
struct Testi
{
    QString nome, x, y, foglio, note;
};

enum class Campo { Nome, X, Y, Foglio, Note };

struct Rifiuto
{
    Campo campo;
    QString messaggio;
    // A coordinate beyond the double range: the dialog lets it reach the
    // application's error report rather than show a plain message.
    bool grave = false;
};

// Checks the texts in the dialog's order (name, X, Y, sheet, note) and
// writes each value into record as soon as it has passed, so a refusal
// leaves the values before it written, as the dialog does.  An empty sheet
// text counts as "0".  `coordinata`, when given, reads X and Y in place of
// the locale's reading (a file's numbers follow the file's own rules).
using LettoreCoordinata = std::function<std::optional<Rifiuto>(Campo, const QString &, double &)>;
std::optional<Rifiuto> controlla(const Testi &testi, TRecordPunto &record,
                                 const LettoreCoordinata *coordinata = nullptr);

// Why records cannot leave the program (an export): the first one with a
// coordinate beyond numeri::LimiteCoordinata, or not a number, named; empty
// when all are sound.  A database written before the range was checked
// where points enter may hold one.
QString rifiutoEsportazione(const std::vector<TRecordPunto> &record);

// A whole number as the sheet field holds it: leading blanks, an optional
// sign and decimal digits, within the signed 32-bit range.
bool leggiIntero(const QString &testo, qint64 &valore);

} // namespace controlloPunto
