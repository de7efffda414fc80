/*
 * Turns POSIX calls that may be interrupted or stop partway into calls that either finish or fail.
 * Reads and writes share one loop, trasferisciTutto, which is given a lambda making a single
 * system call; the calls that move no data go through riprova instead.
 */
#include "file/Posix.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace posix {

namespace {

// The call until all n bytes are through; false on an error, or when it
// moves nothing (errno then set to seNulla).
template <typename Byte, typename Operazione>
bool trasferisciTutto(Operazione op, Byte *dati, std::size_t n, int seNulla)
{
    while (n > 0) {
        const ssize_t r = op(dati, n);
        if (r < 0 && errno == EINTR)
            continue;
        // A zero result sets no errno of its own, so the caller's value goes in: ENOSPC for
        // writes, 0 for reads, which tells an early end of file from an error.
        if (r == 0)
            errno = seNulla;
        if (r <= 0)
            return false;
        // If 4 of 10 bytes went through, the next call starts 4 further on and asks for 6.
        dati += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

} // namespace

int apri(const char *nome, int modi, mode_t permessi)
{
    return riprova([&] { return ::open(nome, modi, permessi); });
}

bool scriviTutto(int fd, const void *dati, std::size_t n)
{
    return trasferisciTutto([fd](const char *p, std::size_t m) { return ::write(fd, p, m); },
                            static_cast<const char *>(dati), n, ENOSPC);
}

bool scriviTutto(int fd, const void *dati, std::size_t n, off_t pos)
{
    return trasferisciTutto(
        [fd, &pos](const char *p, std::size_t m) {
            const ssize_t r = ::pwrite(fd, p, m, pos);
            // The position moves in step with the data pointer; a result of -1 must not shift it
            // before a retry.
            if (r > 0)
                pos += r;
            return r;
        },
        static_cast<const char *>(dati), n, ENOSPC);
}

bool leggiTutto(int fd, void *dati, std::size_t n, off_t pos)
{
    return trasferisciTutto(
        [fd, &pos](char *p, std::size_t m) {
            const ssize_t r = ::pread(fd, p, m, pos);
            if (r > 0)
                pos += r;
            return r;
        },
        static_cast<char *>(dati), n, 0);
}

bool sincronizza(int fd, bool soloDati)
{
    return riprova([&] { return soloDati ? ::fdatasync(fd) : ::fsync(fd); }) == 0;
}

bool sincronizzaCartella(const QByteArray &file)
{
    const QByteArray cartella = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = apri(cartella.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = sincronizza(fd, false);
    ::close(fd);
    return ok;
}

} // namespace posix
