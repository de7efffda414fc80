#include "file/FileAtomico.h"

#include "base/Errore.h"
#include "file/Posix.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString testoErrno(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Where a symbolic link leads, link after link; the path itself when it is
// none.  A target that does not exist yet is where the new file goes.
QString destinazione(const QString &percorso)
{
    QString p = QFileInfo(percorso).absoluteFilePath();
    for (int passi = 0; passi < 40; ++passi) {
        const QByteArray nome = QFile::encodeName(p);
        struct stat st;
        if (::lstat(nome.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        QByteArray bersaglio(4096, '\0');
        const ssize_t n = ::readlink(nome.constData(), bersaglio.data(), bersaglio.size());
        if (n <= 0 || n >= bersaglio.size())
            return p;
        bersaglio.truncate(n);
        const QString t = QFile::decodeName(bersaglio);
        p = QFileInfo(t).isAbsolute() ? QFileInfo(t).absoluteFilePath()
                                      : QFileInfo(QFileInfo(p).path() + QLatin1Char('/') + t).absoluteFilePath();
    }
    throw Errore(QStringLiteral("Impossibile usare %1: troppi collegamenti simbolici").arg(percorso));
}

// The temporary file's contents go out through a buffer of their own, in
// large writes, so that what reaches the system is the file's bytes alone.
class UscitaFile final : public QIODevice
{
public:
    explicit UscitaFile(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // False (with the cause in errorString) when a write failed.
    bool svuota()
    {
        const bool ok = scriviTutto(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }
    bool fallita() const { return m_errore != 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *dati, qint64 n) override
    {
        constexpr qsizetype Blocco = 256 * 1024;
        if (m_errore != 0)
            return -1;
        // A large block goes out as it is, without a copy.
        if (n >= Blocco) {
            if (!svuota() || !scriviTutto(dati, n))
                return -1;
            return n;
        }
        m_buffer.append(dati, n);
        if (m_buffer.size() >= Blocco && !svuota())
            return -1;
        return n;
    }

private:
    bool scriviTutto(const char *p, qint64 n)
    {
        if (m_errore == 0 && !posix::scriviTutto(m_fd, p, static_cast<std::size_t>(n))) {
            m_errore = errno;
            setErrorString(testoErrno(m_errore));
        }
        return m_errore == 0;
    }

    int m_fd;
    int m_errore = 0;
    QByteArray m_buffer;
};

// The temporary file, removed unless it was renamed into place.  Its lock
// (and a shared one on the file it replaces) tells every other writer that
// it is in use; fdVecchio keeps the latter.
struct Temporaneo
{
    QByteArray nome;
    int fd = -1;
    int fdVecchio = -1;
    bool rinominato = false;

    ~Temporaneo()
    {
        if (!rinominato && !nome.isEmpty())
            ::unlink(nome.constData());
        if (fd >= 0)
            ::close(fd);
        if (fdVecchio >= 0)
            ::close(fdVecchio);
    }
};

// Whether a name is one creaTemporaneo gives: ".NAME.xxxxxxxx.tmp", eight
// hexadecimal digits.
bool nomeTemporaneo(const char *nome)
{
    const std::size_t n = std::strlen(nome);
    if (n < 15 || nome[0] != '.' || std::strcmp(nome + n - 4, ".tmp") != 0 || nome[n - 13] != '.')
        return false;
    for (std::size_t i = n - 12; i < n - 4; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(nome[i])) || std::isupper(static_cast<unsigned char>(nome[i])))
            return false;
    return true;
}

} // namespace

int rimuoviTemporaneiAvanzati(const QString &cartella, std::int64_t etaMinima)
{
    const QByteArray nomeCartella = QFile::encodeName(cartella);
    const int fdCartella = posix::apri(nomeCartella.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdCartella < 0)
        return 0;
    DIR *d = ::fdopendir(fdCartella);
    if (!d) {
        ::close(fdCartella);
        return 0;
    }
    const std::int64_t adesso = std::int64_t(::time(nullptr));
    int rimossi = 0;
    while (const dirent *voce = ::readdir(d)) {
        if (!nomeTemporaneo(voce->d_name))
            continue;
        const int fd = ::openat(fdCartella, voce->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        // Only this user's regular files, untouched for a while, that no
        // writer holds: a running copy's file in the making keeps its lock.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            adesso - std::int64_t(st.st_mtime) >= etaMinima && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(fdCartella, voce->d_name, 0) == 0)
            ++rimossi;
        ::close(fd);
    }
    ::closedir(d);
    return rimossi;
}

namespace {

// Hidden beside the file, so that the rename stays within one file system.
void creaTemporaneo(Temporaneo &t, const QString &cartella, const QString &nomeFile, const QString &percorso)
{
    for (int tentativi = 0; tentativi < 100; ++tentativi) {
        const QString nome =
            QStringLiteral("%1/.%2.%3.tmp")
                .arg(cartella, nomeFile,
                     QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0')));
        const QByteArray n = QFile::encodeName(nome);
        const int fd = posix::apri(n.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            t.nome = n;
            t.fd = fd;
            ::flock(fd, LOCK_EX | LOCK_NB);
            return;
        }
        if (errno != EEXIST)
            throw Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, testoErrno(errno)));
    }
    throw Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, testoErrno(EEXIST)));
}

} // namespace

void scriviFileAtomico(const QString &percorso, const std::function<void(QIODevice &)> &scrivi)
{
    const QString file = destinazione(percorso);
    const QByteArray nomeFile = QFile::encodeName(file);
    // The file is replaced by renaming a new one over it: a pipe or a device
    // in its place would be replaced, not written.
    struct stat vecchio;
    const bool esiste = ::stat(nomeFile.constData(), &vecchio) == 0;
    if (esiste && !S_ISREG(vecchio.st_mode))
        throw Errore(QStringLiteral("Impossibile usare %1: non è un file regolare").arg(percorso));

    const QFileInfo info(file);
    const QString cartella = info.path();
    // What writers killed before their rename left in the folder goes first.
    rimuoviTemporaneiAvanzati(cartella);
    Temporaneo t;
    if (esiste) {
        // While the old file waits under the temporary name (step 4 to 5)
        // its shared lock keeps another writer's clean-up off it.
        t.fdVecchio = posix::apri(nomeFile.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (t.fdVecchio >= 0)
            ::flock(t.fdVecchio, LOCK_SH | LOCK_NB);
    }
    creaTemporaneo(t, cartella, info.fileName(), percorso);

    if (esiste) {
        // Owner and group first: a change of owner clears the set-id bits
        // that the mode then puts back.  Only root may give the file to
        // another user; the owner may still give it one of its groups.
        if (::fchown(t.fd, vecchio.st_uid, vecchio.st_gid) != 0)
            ::fchown(t.fd, static_cast<uid_t>(-1), vecchio.st_gid);
        if (::fchmod(t.fd, vecchio.st_mode & 07777) != 0)
            throw Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, testoErrno(errno)));
    }

    {
        UscitaFile uscita(t.fd);
        const auto erroreScrittura = [&] {
            return Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, uscita.errorString()));
        };
        try {
            scrivi(uscita);
        } catch (const Errore &) {
            // The callback gave up on a write the file refused: the file's
            // own error, with its name, is the one to tell.
            if (uscita.fallita())
                throw erroreScrittura();
            throw;
        }
        if (!uscita.svuota() || uscita.fallita())
            throw erroreScrittura();
    }
    if (!posix::sincronizza(t.fd))
        throw Errore(QStringLiteral("Errore di scrittura del file %1: sincronizzazione del file sul disco non "
                                    "riuscita (%2)")
                         .arg(percorso, testoErrno(errno)));
    const int fd = t.fd;
    t.fd = -1;
    if (::close(fd) != 0)
        throw Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, testoErrno(errno)));

    const QByteArray nomeCartella = QFile::encodeName(cartella);
    const int fdCartella = posix::apri(nomeCartella.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdCartella < 0)
        throw Errore(QStringLiteral("Impossibile sostituire il file %1: %2").arg(percorso, testoErrno(errno)));
    struct ChiudiCartella
    {
        int fd;
        ~ChiudiCartella() { ::close(fd); }
    } chiudi{fdCartella};

    // With the names exchanged the old file stays under the temporary name
    // until the folder is on the disk, and goes back should that fail.
    bool scambiati = false;
    if (esiste) {
        if (::renameat2(AT_FDCWD, t.nome.constData(), AT_FDCWD, nomeFile.constData(), RENAME_EXCHANGE) == 0)
            scambiati = true;
        else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            throw Errore(QStringLiteral("Impossibile sostituire il file %1: %2").arg(percorso, testoErrno(errno)));
    }
    if (!scambiati && ::rename(t.nome.constData(), nomeFile.constData()) != 0)
        throw Errore(QStringLiteral("Impossibile sostituire il file %1: %2").arg(percorso, testoErrno(errno)));

    if (!posix::sincronizza(fdCartella)) {
        const int e = errno;
        if (scambiati)
            ::renameat2(AT_FDCWD, t.nome.constData(), AT_FDCWD, nomeFile.constData(), RENAME_EXCHANGE);
        else if (!esiste)
            ::unlink(nomeFile.constData());
        // A plain rename (a file system that cannot exchange names) has
        // already let the old file go: nothing to put back, and the message
        // says the new one may not be on the disk.
        t.rinominato = !scambiati && esiste;
        throw Errore(QStringLiteral("Errore di scrittura del file %1: sincronizzazione della cartella sul disco "
                                    "non riuscita (%2)")
                         .arg(percorso, testoErrno(e)));
    }
    // The old file, now under the temporary name, goes (the destructor
    // removes it); a plain rename left nothing behind.
    t.rinominato = !scambiati;
}

void scriviFileAtomico(const QString &percorso, const QByteArray &dati)
{
    scriviFileAtomico(percorso, [&](QIODevice &uscita) {
        if (uscita.write(dati) != dati.size())
            throw Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, uscita.errorString()));
    });
}
