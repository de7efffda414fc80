#pragma once

// Points of a file converted from one system to another, as the command
// line's --converti and the database window's "Converti in altro sistema…"
// do it.

#include "database/RecordPunto.h"
#include "sistemi/Sistemi.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace sistemi {

// The records with X and Y converted, everything else as it was.  Throws
// Errore naming the first point PROJ cannot convert; nothing is returned
// then.
std::vector<TRecordPunto> converti(const Conversione &conversione, const std::vector<TRecordPunto> &record);

// A CSV file of points read by the import's rules (X north; in a geographic
// system X the latitude and Y the longitude, decimal degrees; a name may
// repeat, as the file is no database), converted, and written as "Esporta
// punti in CSV…" writes.  Throws Errore when a line is refused (naming the
// lines) or a point does not convert: no partial output.
QByteArray convertiCsv(const Conversione &conversione, const QByteArray &dati);

// A new database file of these records in `codice`'s system (its system
// file beside it), written atomically.  Throws Errore for the database in
// use (`inUso`): a conversion never overwrites its own source.
void scriviDatabaseConvertito(const QString &percorso, const QString &inUso, const std::vector<TRecordPunto> &record,
                              const QString &codice);

} // namespace sistemi
