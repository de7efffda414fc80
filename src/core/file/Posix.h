#pragma once

#include <QByteArray>

#include <cerrno>
#include <cstddef>

#include <sys/types.h>

// The system calls as the program's files make them: made again when a
// signal cuts one short (EINTR), and carried on to the end when the system
// moves fewer bytes than asked.  Each reports a failure as the call does,
// with the cause in errno.
namespace posix {

// Calls chiamata again while it fails (a negative result) with EINTR, and
// returns its last result.
template <typename Chiamata> auto riprova(Chiamata chiamata) -> decltype(chiamata())
{
    decltype(chiamata()) r;
    do
        r = chiamata();
    while (r < 0 && errno == EINTR);
    return r;
}

// open(2): the descriptor, or -1.
int apri(const char *nome, int modi, mode_t permessi = 0);

// Writes all n bytes at the file's offset (write) or at pos (pwrite).  False
// on an error; a write that moves nothing and reports nothing counts as a
// full disk (ENOSPC).
bool scriviTutto(int fd, const void *dati, std::size_t n);
bool scriviTutto(int fd, const void *dati, std::size_t n, off_t pos);
// Reads all n bytes from pos (pread).  False on an error or an end of file
// before them.
bool leggiTutto(int fd, void *dati, std::size_t n, off_t pos);

// fsync, or fdatasync with soloDati.
bool sincronizza(int fd, bool soloDati = false);
// Syncs the folder holding the file (its encoded name), so that a name made
// or removed in it is on the disk.
bool sincronizzaCartella(const QByteArray &file);

} // namespace posix
