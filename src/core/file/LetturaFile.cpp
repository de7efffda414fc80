#include "file/LetturaFile.h"

#include "base/Errore.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray leggiFileRegolare(const QString &percorso, qint64 limite, const QString &cosa)
{
    // Non-blocking, so that opening a pipe returns at once; the check that it
    // is a regular file comes before any read.
    int fd;
    do
        fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw Errore(QStringLiteral("Impossibile aprire il file %1: %2")
                         .arg(percorso, QString::fromLocal8Bit(std::strerror(errno))));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Errore(QStringLiteral("Impossibile aprire il file %1: %2").arg(percorso, file.errorString()));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw Errore(QStringLiteral("Impossibile usare %1: non è un file regolare").arg(percorso));
    if (st.st_size > limite)
        throw Errore(QStringLiteral("Il file %1 è troppo grande per essere %2 (oltre %3 MB)")
                         .arg(percorso, cosa, QString::number(limite / (1024 * 1024))));
    // What the file held when it was opened, should it grow meanwhile.
    const QByteArray dati = file.read(st.st_size);
    if (file.error() != QFileDevice::NoError)
        throw Errore(QStringLiteral("Errore di lettura del file %1: %2").arg(percorso, file.errorString()));
    return dati;
}
