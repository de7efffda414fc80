#pragma once

#include "database/RecordPunto.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class FileDatabase;

// A store of known points other than the database file: the shared database
// on a server.  While one is in use (database::archivio() not null) the
// routines of DatabasePunti.h work on it instead of the file, so every
// window that adds, looks up or reads points follows without knowing which
// store it talks to.  Names are unique in such a store.
class ArchivioPunti
{
public:
    virtual ~ArchivioPunti() = default;

    // Names the store for the user (the database window's caption).
    virtual QString descrizione() const = 0;
    // Adds the point; false when its name is already present (nothing added).
    virtual bool aggiungi(const TRecordPunto &record) = 0;
    // Deletes the point of that name; false when there is none.
    virtual bool cancella(const QString &nome) = 0;
    virtual std::optional<TRecordPunto> cerca(const QString &nome) = 0;
    // Adds, all or none, those points whose name is not present yet (nor
    // earlier in the list); returns how many were added.
    virtual std::size_t aggiungiTutti(const std::vector<TRecordPunto> &record) = 0;
    // Adds all the points or none: a name already present (a colleague's,
    // added since the caller looked) throws Errore naming it.
    virtual void aggiungiNuovi(const std::vector<TRecordPunto> &record) = 0;
    // Every point in the order they were added.
    virtual std::vector<TRecordPunto> leggiTutti() = 0;
};

namespace database {

// The store in use instead of the file; nullptr when it is the file.
ArchivioPunti *archivio();
// Puts a store in use (nullptr: back to the file).  The one before goes.
void impostaArchivio(std::shared_ptr<ArchivioPunti> archivio);
std::shared_ptr<ArchivioPunti> archivioCondiviso();
// The store's points through the file's reading interface, for the readers
// of the whole database; nullptr when the file is in use.
std::unique_ptr<FileDatabase> letturaArchivio();

} // namespace database
