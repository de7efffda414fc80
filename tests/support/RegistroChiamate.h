#pragma once

// The system calls by which files are written, as they reach the system, in
// order, and a failure injected into one of them.  Including this header in
// one source file of a test executable puts these definitions in the place
// of the C library's for the whole process (the program's code and Qt's);
// each makes the same system call.  Names recorded:
//   "write" (write and pwrite to a regular file; a run of them counts once),
//   "fsync", "fdatasync" (of a file), "fsync cartella", "fdatasync cartella",
//   "rename", "renameat2", "unlink", "ftruncate".

#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace registro {
inline bool attivo = false;
inline std::vector<std::string> chiamate;
// The call (by its recorded name) that fails next, with errore; empty for none.
inline std::string fallisce;
// How many calls of that name go through before the one that fails.
inline int fallisceDopo = 0;
inline int errore = EIO;

inline void inizia()
{
    chiamate.clear();
    attivo = true;
}

// What was recorded since inizia(), only the names in tipi where given.
inline QStringList viste(const QStringList &tipi = {})
{
    attivo = false;
    QStringList v;
    for (const std::string &c : chiamate) {
        const QString n = QString::fromStdString(c);
        if (!tipi.isEmpty() && !tipi.contains(n))
            continue;
        if (n == QLatin1String("write") && !v.isEmpty() && v.last() == n)
            continue;
        v << n;
    }
    return v;
}

// Records the call; true when it is the one to fail (errno is then set).
inline bool registra(const std::string &nome)
{
    if (!attivo)
        return false;
    chiamate.push_back(nome);
    if (!fallisce.empty() && fallisce == nome) {
        if (fallisceDopo > 0) {
            --fallisceDopo;
            return false;
        }
        fallisce.clear();
        errno = errore;
        return true;
    }
    return false;
}

inline bool fileRegolare(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

inline std::string conTipo(const char *nome, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(nome) + " cartella";
    return nome;
}
} // namespace registro

extern "C" ssize_t write(int fd, const void *dati, size_t n)
{
    if (registro::attivo && registro::fileRegolare(fd) && registro::registra("write"))
        return -1;
    return ::syscall(SYS_write, fd, dati, n);
}

extern "C" ssize_t pwrite(int fd, const void *dati, size_t n, off_t pos)
{
    if (registro::attivo && registro::fileRegolare(fd) && registro::registra("write"))
        return -1;
    return ::syscall(SYS_pwrite64, fd, dati, n, pos);
}

extern "C" int fsync(int fd)
{
    if (registro::attivo && registro::registra(registro::conTipo("fsync", fd)))
        return -1;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    if (registro::attivo && registro::registra(registro::conTipo("fdatasync", fd)))
        return -1;
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int ftruncate(int fd, off_t lunghezza)
{
    if (registro::registra("ftruncate"))
        return -1;
    return static_cast<int>(::syscall(SYS_ftruncate, fd, lunghezza));
}

extern "C" int rename(const char *da, const char *a)
{
    if (registro::registra("rename"))
        return -1;
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, da, AT_FDCWD, a, 0));
}

extern "C" int renameat2(int dirDa, const char *da, int dirA, const char *a, unsigned int flag)
{
    if (registro::registra("renameat2"))
        return -1;
    return static_cast<int>(::syscall(SYS_renameat2, dirDa, da, dirA, a, flag));
}

extern "C" int unlink(const char *nome)
{
    if (registro::registra("unlink"))
        return -1;
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, nome, 0));
}
