#pragma once

#include "numeri/Limite.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

// Coordinates as files from other programs write them, read only where the
// reading does not depend on a guess.  A file decides for all its numbers
// which of "," and "." marks the decimals and whether the other groups the
// thousands; a field that the file's evidence leaves open (is "1,234" one
// and a quarter thousandth, or one thousand two hundred and thirty-four?)
// is refused with the two readings named, never stored.
namespace letturaNumeri {

// Coordinates beyond this (in metres) mean no survey: the import refuses
// them, as the sketch draws nothing beyond them.
inline constexpr double LimiteCoordinata = numeri::LimiteCoordinata;

// How a file writes its numbers.
struct Segni
{
    QChar decimale = QLatin1Char(','); // ',' or '.'
    QChar migliaia;                    // the other mark when it groups thousands; null when nothing does
    // True when the file's fields (or the user) settled the decimal mark;
    // false leaves every field that reads two ways refused.
    bool decimaleCerto = false;
    // The file's fields contradict each other: some settle "," as the
    // decimal mark, others "." (a count is no proof).  Nothing is read until
    // the user picks one; how many lines say each, and the first of them.
    bool contraddetto = false;
    qint64 proveVirgola = 0, provePunto = 0;
    QList<qint64> righeVirgola, righePunto;
};

// What the fields of a file prove, gathered one field at a time.
class Prove
{
public:
    // separatore: the file's field separator; virgolette: the field was
    // quoted; riga: its line, named when the evidence contradicts itself.
    void aggiungi(QStringView campo, bool virgolette, QChar separatore, qint64 riga = 0);
    // The marks the evidence settles; without any, the decimal mark usual
    // with that separator ("." with ",", "," otherwise), not settled.
    Segni segni(QChar separatore) const;

private:
    qint64 m_decimaleVirgola = 0, m_decimalePunto = 0;
    qint64 m_migliaiaVirgola = 0, m_migliaiaPunto = 0;
    qint64 m_virgolaTraVirgolette = 0;
    QList<qint64> m_righeVirgola, m_righePunto;
    qint64 m_quanteVirgola = 0, m_quantePunto = 0;
    qint64 m_ultimaVirgola = -1, m_ultimaPunto = -1;
};

struct Esito
{
    bool letto = false;
    double valore = 0;
    // Empty for a text that is no number at all; otherwise why the number
    // was refused.
    QString motivo;
};

// Reads a coordinate: blanks around, an optional sign, digits with the
// file's marks, an optional exponent.  Refuses with a reason a field that
// reads two ways, marks the file does not use that way, trailing text, a
// value that underflows or overflows, and a value beyond LimiteCoordinata.
// A negative zero reads as zero.
Esito leggi(QStringView testo, const Segni &segni);

// True when the text has the shape of a number (whatever its marks mean).
bool sembraNumero(QStringView testo);

// A number written the way the reading gives it back, with the decimal
// comma: for reasons shown to the user.
QString mostra(double valore);

} // namespace letturaNumeri
