/*
 * Reserves a numbered place in a folder for this process through flock, and finds the places with
 * recovery copies whose lock can be taken. mio scans upward from place 1 and remembers its result
 * per folder under a mutex. abbandonati calls it first, so this process's own place is settled
 * before the folder is listed, and wraps each lock it wins in an Abbandonato. Closing a descriptor
 * frees its place: the Abbandonato destructor does that, while mio's descriptor stays open.
 */
#include "listato/PostiRecupero.h"

#include "base/Errore.h"
#include "file/Posix.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace postiRecupero {

namespace {

QString nomeBase(int posto)
{
    return posto == 1 ? QStringLiteral("recupero") : QStringLiteral("recupero-%1").arg(posto);
}

QString percorsoLucchetto(const QString &cartella, int posto)
{
    return QDir(cartella).filePath(nomeBase(posto) + QStringLiteral(".lock"));
}

// The lock file of a place, opened; -1 (errno set) when it cannot be.  A
// link or anything but a regular file there is not used.
int apriLucchetto(const QString &cartella, int posto)
{
    const QByteArray nome = QFile::encodeName(percorsoLucchetto(cartella, posto));
    // O_NONBLOCK keeps a pipe at this path from stalling the open. O_CLOEXEC matters for the lock:
    // an flock lasts while any duplicate of the descriptor is open, so a child program inheriting
    // it could hold the place after this process ends.
    return posix::apri(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
}

// The lock taken without waiting: true when nobody else held it.
bool prendi(int fd)
{
    return posix::riprova([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0;
}

// Places this process holds, by folder; never let go.
QHash<QString, int> &miei()
{
    static QHash<QString, int> posti;
    return posti;
}

QMutex &guardia()
{
    static QMutex m;
    return m;
}

constexpr int MassimoPosti = 1000;

} // namespace

QString percorso(const QString &cartella, int posto, const QString &estensione)
{
    return QDir(cartella).filePath(nomeBase(posto) + QLatin1Char('.') + estensione);
}

int mio(const QString &cartella)
{
    const QString chiave = QDir(cartella).absolutePath();
    // Held across the whole scan, so two threads asking for the same folder cannot reserve two
    // places: the second finds the first one's entry.
    QMutexLocker blocco(&guardia());
    if (const auto i = miei().constFind(chiave); i != miei().constEnd())
        return i.value();
    if (!QDir().mkpath(chiave))
        throw Errore(QStringLiteral("Impossibile creare la cartella %1").arg(QDir::toNativeSeparators(chiave)));
    // Stays 0 when every lock file opened but none could be locked; the message then uses EAGAIN's
    // text.
    int ultimoErrore = 0;
    for (int posto = 1; posto <= MassimoPosti; ++posto) {
        const int fd = apriLucchetto(chiave, posto);
        if (fd < 0) {
            ultimoErrore = errno;
            continue;
        }
        if (prendi(fd)) {
            // fd is left open and stored nowhere, since closing it would give the place away.
            miei().insert(chiave, posto);
            return posto;
        }
        ::close(fd);
    }
    throw Errore(QStringLiteral("Impossibile riservare una copia di recupero nella cartella %1: %2")
                     .arg(QDir::toNativeSeparators(chiave),
                          QString::fromLocal8Bit(std::strerror(ultimoErrore ? ultimoErrore : EAGAIN))));
}

Abbandonato::Abbandonato(Abbandonato &&altro) noexcept
    : posto(altro.posto), percorso(std::move(altro.percorso)), m_fd(altro.m_fd)
{
    // Without this the moved-from object would close the descriptor too, dropping the lock when
    // the vector moves its elements.
    altro.m_fd = -1;
}

Abbandonato::~Abbandonato()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<Abbandonato> abbandonati(const QString &cartella, const QString &estensione)
{
    const int proprio = mio(cartella);
    const QRegularExpression schema(
        QStringLiteral("^recupero(?:-([0-9]{1,4}))?\\.%1$").arg(QRegularExpression::escape(estensione)));
    QList<int> posti;
    const QStringList voci =
        QDir(cartella).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &voce : voci) {
        const QRegularExpressionMatch m = schema.match(voce);
        if (!m.hasMatch())
            continue;
        const int posto = m.capturedLength(1) > 0 ? m.captured(1).toInt() : 1;
        // "recupero-1.EXT" is no place's name.
        if (posto < 1 || (posto == 1 && m.capturedLength(1) > 0) || posto == proprio || posti.contains(posto))
            continue;
        posti << posto;
    }
    // Entries come sorted by name, which puts place 10 ahead of place 2.
    std::sort(posti.begin(), posti.end());
    std::vector<Abbandonato> risultato;
    for (int posto : posti) {
        const int fd = apriLucchetto(cartella, posto);
        if (fd < 0)
            continue;
        if (!prendi(fd)) {
            // A running copy's: not ours to touch.
            ::close(fd);
            continue;
        }
        risultato.emplace_back(posto, percorso(cartella, posto, estensione), fd);
    }
    return risultato;
}

} // namespace postiRecupero
