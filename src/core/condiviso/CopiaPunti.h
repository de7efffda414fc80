#pragma once

#include "condiviso/DatabaseCondiviso.h"
#include "scambio/CsvPunti.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

// Points moved between a database file and the shared database with the
// import's rules and its preview: every point checked by the point dialog's
// rules, the names the destination already holds (or that come twice)
// listed and passed over, then all in one transaction.
namespace copiaPunti {

// The records of a database file, in file order.  A missing or damaged file
// throws Errore saying that nothing was copied.
std::vector<TRecordPunto> leggiFile(const QString &percorso);
// The names of a database file, sorted as the import's check takes them; a
// missing file holds none (and is not created), a damaged one throws Errore.
std::vector<csvPunti::ChiaveNome> nomiFile(const QString &percorso);
// The names of these points, sorted as the import's check takes them.
std::vector<csvPunti::ChiaveNome> nomi(const std::vector<TRecordPunto> &punti);

// What copying `punti` into a store that holds `presenti` (sorted) would
// do, in the import's terms, for its preview: a point the point dialog's
// rules refuse is a refused line (numbered from 1 in the list, with the
// reason), a name present or earlier in the list is a name already present
// (passed over unless importaDoppi), the rest are the points to add, in order.
csvPunti::Importazione confronta(const std::vector<TRecordPunto> &punti,
                                 const std::vector<csvPunti::ChiaveNome> &presenti, bool importaDoppi);

// Appends the points to a database file (created when missing) in one
// journaled write, all or nothing across a crash.  Unless importaDoppi, the
// names are checked again under the file's lock: those the file holds by
// now (or that come twice) are skipped, and returned.  A damaged file or a
// failure throws Errore, with the file as it was.
QStringList aggiungiAlFile(const QString &percorso, const std::vector<TRecordPunto> &punti, bool importaDoppi);

struct Esito
{
    std::size_t letti = 0;
    std::size_t aggiunti = 0;
    // The names passed over, in the file's order.
    QStringList saltati;
};

// The command line's copy: the points of a database file into the shared
// database, without a preview.  A missing or damaged file, a refused record
// or a failure of the server throws Errore, with nothing added; names the
// server holds (a colleague's too, stored meanwhile) or that come twice are
// skipped and named.
Esito daFile(DatabaseCondiviso &db, const QString &percorso);

} // namespace copiaPunti
