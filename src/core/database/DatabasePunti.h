#pragma once

#include "database/FileDatabase.h"
#include "database/PercorsoDatabase.h"
#include "database/RecordPunto.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The known-points database: "Database.zqpt" beside the executable (or, where
// that folder cannot be written, in the user's data folder), a headerless
// sequence of 88-byte records.  Each routine opens the file
// exclusively, works and closes it before returning.  The record layout is
// in RecordPunto.h, the locked file access in FileDatabase.h and the file's
// place in PercorsoDatabase.h.
//
// While a shared store is in use (database::archivio(), ArchivioPunti.h)
// every routine works on it instead: adding a name already present and
// deleting a name no longer there throw Errore saying so, and so does
// AggiungiPunti for a name present (added by a colleague since the caller
// looked), adding none.

// Appends one record and syncs it to the disk.  Reports "Errore durante
// apertura file database" through avvisi when the file cannot be opened and
// returns normally.  A failed write or sync throws Errore("Errore di scrittura
// del file database...") and leaves the file as it was.  A cut-short record at the end of a
// damaged file is replaced.
void AggiungiPunto(const TRecordPunto &record);
// Deletes the first record of that name (moves the last one into its place,
// synced to the disk before the file is cut; the cut is synced before it
// returns, and a failed sync throws Errore("Errore di scrittura del file database: il file è rimasto com'era")).
// Reaching a cut-short record throws Errore("Errore di lettura del file database"); a deletion
// in a damaged file drops the cut-short tail with the record.
void CancellaPunto(const QString &nome);
// The first record of that name; false when there is none or on failure.
// Reaching a cut-short record throws Errore("Errore di lettura del file database").
bool CercaPunto(const QString &nome, TRecordPunto &trovato);

// Appends the records in order in one exclusive opening, each exactly as
// AggiungiPunto would write it, all or nothing across a crash or a power cut
// (through a journal beside the file that the next opening of any routine
// rolls back).  Reports a failure to open like AggiungiPunto and returns
// false; a failed write or sync throws Errore("Errore di scrittura del file database: il file è rimasto com'era") and
// leaves the file exactly as it was.
bool AggiungiPunti(const std::vector<TRecordPunto> &record);
// As AggiungiPunti, but a record whose name the file already holds (the
// same bytes, as the import's check compares them) is left out, its name
// added to saltati.  The names are read under the same lock as the append,
// so two copies importing the same points add each name once.  False (and
// nothing appended) when the file cannot be opened, reported as above.
// With a shared database in use, all the points or none: a name the server
// holds already throws Errore naming it.
bool AggiungiPuntiNuovi(const std::vector<TRecordPunto> &record, QStringList &saltati);

// The record numero (from 0, in file order) when the file still holds
// exactly the bytes atteso there: deleted as CancellaPunto deletes (the last
// record moved into its place), or read back into trovato.  A file changed
// meanwhile (another program, another copy) throws Errore saying so, and
// changes nothing.  A failure to open is reported as above: false.
bool CancellaRecord(qint64 numero, const TRecordPunto &atteso);
bool VerificaRecord(qint64 numero, const TRecordPunto &atteso);

// Every record in file order, through one opening.  Reports a failure to
// open like the other routines and returns nullopt; a cut-short record at
// the end throws Errore("Errore di lettura del file database").
std::optional<std::vector<TRecordPunto>> LeggiPunti();

// Every record of the database file at percorso, one the user named rather
// than the program's own: read, never made.  Throws Errore naming the file
// when it does not exist, cannot be opened (in use or unreadable) or ends
// in a cut-short record.
std::vector<TRecordPunto> LeggiPuntiDa(const QString &percorso);
