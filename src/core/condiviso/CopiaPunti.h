#pragma once

#include "condiviso/DatabaseCondiviso.h"

#include <QString>
#include <cstddef>

// Points moved between a database file and the shared database with the
// import's rules: every record checked first (one refused, none copied),
// then all in one transaction; names already present are skipped and counted.
namespace copiaPunti {

struct Esito
{
    std::size_t letti = 0;
    std::size_t aggiunti = 0;
    std::size_t saltati() const { return letti - aggiunti; }
};

// The points of a database file (88-byte records) into the shared
// database.  A missing or damaged file, a refused record or a failure of the
// server throws Errore, with nothing added.
Esito daFile(DatabaseCondiviso &db, const QString &percorso);

// The shared database's points into a database file (created when
// missing), appended in one journaled write, all or nothing across a crash;
// names the file already holds (or that come twice) are skipped.  A damaged
// file or a failure throws Errore, with the file as it was.
Esito versoFile(DatabaseCondiviso &db, const QString &percorso);

} // namespace copiaPunti
