#pragma once

#include "database/DatabasePunti.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// Known points in and out of CSV files.
namespace csvPunti {

struct RigaScartata
{
    qint64 riga = 0; // line of the file, from 1
    QString motivo;  // the words "Inserimento nuovo punto" would show
};

struct Importazione
{
    // The accepted points in file order, each exactly the record the new
    // point dialog would append for the same texts.
    std::vector<TRecordPunto> record;
    std::vector<RigaScartata> scartate;
    // The record buffer as the dialog would have left it after every line.
    TRecordPunto buffer;

    QString codifica;
    QChar separatore;
    QChar decimale;
    bool intestazione = false;
};

// Reads a CSV file of known points.  Columns are found by the header's
// names (nome/name/punto, x/nord/n, y/est/e, foglio/sheet,
// note/descrizione, any case) or, without a header, by position: name, X,
// Y, then optionally sheet and note.  Every line goes through the dialog's
// checks starting from the record buffer `iniziale`, as if typed in.
// Throws Errore when the bytes are no CSV of points at all.
Importazione importa(const QByteArray &dati, const TRecordPunto &iniziale);

// Header row and one row per record, in order: name, X, Y, sheet, note;
// ";" separated, decimal comma, UTF-8 with BOM, CR LF.  Each coordinate has
// the fewest digits that read back (through the same reading as import) as
// the identical double.
QByteArray esporta(const std::vector<TRecordPunto> &record);

// A coordinate as the export writes it, with the decimal comma.
QString coordinata(double valore);

// How many of the records bear a name in `nomi` (names as the file stores
// them, Windows-1252 bytes).
qsizetype contaPresenti(const std::vector<TRecordPunto> &record, const QSet<QByteArray> &nomi);
// The name bytes of a stored record.
QByteArray nomeGrezzo(const TRecordPunto &r);

} // namespace csvPunti
