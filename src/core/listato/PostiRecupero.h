#pragma once

#include <QString>
#include <vector>

// Where each running copy of the program keeps the recovery copies of its
// worksheets' listings, so that two copies sharing one data folder never
// read, offer, overwrite or delete each other's.
//
// A copy holds a numbered place in the folder for its whole life: place 1
// keeps its copies in "recupero.EXT" and its lock in "recupero.lock", place
// N > 1 in "recupero-N.EXT" and "recupero-N.lock".  The lock is an flock on
// the lock file, taken by the copy and let go by the system when the copy
// ends, however it ends: a place whose lock nobody holds belongs to a copy
// that is no longer running, and its recovery copies are left over.
namespace postiRecupero {

// The recovery copy of place posto for listings of that extension.
QString percorso(const QString &cartella, int posto, const QString &estensione);

// This copy's place in the folder: the lowest one no running copy holds,
// taken at the first call (the folder made) and held until the process
// ends.  Throws Errore when no lock file can be made there.
int mio(const QString &cartella);

// A place left by a copy that is no longer running, with its recovery copy
// for one extension.  Held by this process while the object lives, so that
// a copy starting meanwhile neither takes it nor offers the same copy.
class Abbandonato
{
public:
    Abbandonato(int posto, QString percorso, int fd) : posto(posto), percorso(std::move(percorso)), m_fd(fd) {}
    Abbandonato(Abbandonato &&altro) noexcept;
    Abbandonato &operator=(Abbandonato &&) = delete;
    ~Abbandonato();

    int posto;
    QString percorso;

private:
    int m_fd;
};

// Every place other than this copy's whose lock nobody holds and which has a
// recovery copy (anything at its path) for that extension, in place order.
std::vector<Abbandonato> abbandonati(const QString &cartella, const QString &estensione);

} // namespace postiRecupero
