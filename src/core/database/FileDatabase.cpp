#include "database/FileDatabase.h"

#include "base/Avvisi.h"
#include "base/Errore.h"
#include "base/Memoria.h"
#include "database/PercorsoDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int DimRecord = TRecordPunto::Dimensione;

[[noreturn]] void erroreLettura()
{
    throw Errore(QStringLiteral("Stream read error"));
}

[[noreturn]] void erroreScrittura()
{
    throw Errore(QStringLiteral("Stream write error"));
}

// pread/pwrite until all n bytes are through; false on an error or end of file.
template <typename Byte, typename Operazione>
bool trasferisciTutto(Operazione op, int fd, Byte *dati, std::size_t n, off_t pos)
{
    while (n > 0) {
        const ssize_t r = op(fd, dati, n, pos);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        dati += r;
        n -= static_cast<std::size_t>(r);
        pos += r;
    }
    return true;
}

bool scriviTutto(int fd, const std::uint8_t *dati, std::size_t n, off_t pos)
{
    return trasferisciTutto(::pwrite, fd, dati, n, pos);
}

bool leggiTutto(int fd, std::uint8_t *dati, std::size_t n, off_t pos)
{
    return trasferisciTutto(::pread, fd, dati, n, pos);
}

} // namespace

std::unique_ptr<FileAperto> FileAperto::apri(const QString &percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    // One open without O_TRUNC both opens an existing file and creates a
    // missing one, so a file another copy has just created is never
    // emptied.  O_NONBLOCK lets the open of a pipe return at once (it
    // changes nothing for a regular file).
    int fd;
    do
        fd = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    // A pipe or a device in the file's place would block or never end.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Errore(QStringLiteral("Il database %1 non è un file regolare: impossibile usarlo").arg(percorso));
    }
    // The length counts only once the lock is held: until then another
    // copy may still be changing it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileAperto>(new FileAperto(fd, st.st_size));
}

// The user's data folder may not exist yet on first use; the executable's
// folder is never made.
std::unique_ptr<FileAperto> FileAperto::apriDatabase(bool segnala)
{
    const database::Posto posto = database::posto();
    if (posto.neiDatiUtente)
        QDir().mkpath(QFileInfo(posto.percorso).path());
    auto f = apri(posto.percorso);
    if (!f && segnala)
        avvisi::erroreTipizzato(QString::fromLatin1(TestoErroreApertura));
    return f;
}

FileAperto::~FileAperto()
{
    ::close(m_fd);
}

TRecordPunto FileAperto::leggi()
{
    TRecordPunto r;
    std::memcpy(r.byte.data(), prossimo(), DimRecord);
    return r;
}

void FileAperto::leggiTutti(QByteArray &record)
{
    const qint64 pos = posizione();
    const qint64 completi = std::max<qint64>(m_lunghezza - pos, 0) / DimRecord * DimRecord;
    const qsizetype prima = record.size();
    record.resize(prima + completi);
    auto *dove = reinterpret_cast<std::uint8_t *>(record.data()) + prima;
    memoria::chiediPagineGrandi(dove, static_cast<std::size_t>(completi));
    m_inizio = m_fine = 0;
    if (!leggiTutto(m_fd, dove, static_cast<std::size_t>(completi), pos)) {
        record.resize(prima);
        m_letto = pos;
        erroreLettura();
    }
    m_letto = pos + completi;
    if (m_letto < m_lunghezza)
        erroreLettura();
}

const std::uint8_t *FileAperto::prossimo()
{
    if (m_fine - m_inizio < DimRecord)
        riempi();
    if (m_fine - m_inizio < DimRecord)
        erroreLettura();
    const std::uint8_t *p = m_buffer.data() + m_inizio;
    m_inizio += DimRecord;
    return p;
}

void FileAperto::aggiungiBlocco(const std::uint8_t *dati, std::size_t n)
{
    const qint64 pos = m_lunghezza - m_lunghezza % DimRecord;
    std::uint8_t coda[DimRecord];
    const auto nCoda = static_cast<std::size_t>(m_lunghezza - pos);
    if (nCoda > 0 && !leggiTutto(m_fd, coda, nCoda, pos))
        erroreLettura();
    // On disk before the routine reports success.
    if (!scriviTutto(m_fd, dati, n, pos) || !sincronizza()) {
        if (::ftruncate(m_fd, m_lunghezza) == 0 && nCoda > 0)
            scriviTutto(m_fd, coda, nCoda, pos);
        erroreScrittura();
    }
    m_lunghezza = pos + static_cast<qint64>(n);
}

void FileAperto::togli(qint64 pos, const std::uint8_t *originale)
{
    const qint64 ultimo = m_lunghezza - m_lunghezza % DimRecord - DimRecord;
    bool spostato = false;
    if (ultimo != pos) {
        std::uint8_t r[DimRecord];
        if (!leggiTutto(m_fd, r, DimRecord, ultimo))
            erroreLettura();
        // The moved record reaches the disk before the cut: a power
        // failure in between must not keep the cut and lose the copy.
        if (!scriviTutto(m_fd, r, DimRecord, pos) || !sincronizza()) {
            scriviTutto(m_fd, originale, DimRecord, pos);
            erroreScrittura();
        }
        spostato = true;
    }
    if (::ftruncate(m_fd, ultimo) != 0) {
        if (spostato)
            scriviTutto(m_fd, originale, DimRecord, pos);
        erroreScrittura();
    }
    m_lunghezza = ultimo;
}

bool FileAperto::sincronizza()
{
    int r;
    do
        r = ::fdatasync(m_fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

void FileAperto::riempi()
{
    // About 128 KiB of whole records, less for a small file.
    constexpr qint64 MassimoBuffer = qint64(DimRecord) * 1489;
    if (m_buffer.empty()) {
        const qint64 resto = std::max<qint64>(m_lunghezza - m_letto, DimRecord);
        m_buffer.resize(
            static_cast<std::size_t>(std::min(MassimoBuffer, (resto + DimRecord - 1) / DimRecord * DimRecord)));
    }
    const qint64 rimasti = m_fine - m_inizio;
    std::memmove(m_buffer.data(), m_buffer.data() + m_inizio, static_cast<std::size_t>(rimasti));
    m_inizio = 0;
    m_fine = rimasti;
    while (m_fine < DimRecord) {
        const ssize_t r = ::pread(m_fd, m_buffer.data() + m_fine, m_buffer.size() - m_fine, m_letto);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return;
        m_fine += r;
        m_letto += r;
    }
}

std::unique_ptr<FileDatabase> ApriDatabase()
{
    return FileAperto::apriDatabase(false);
}

std::unique_ptr<FileDatabase> ApriDatabaseOSegnala()
{
    return FileAperto::apriDatabase(true);
}
