#include "database/FileDatabase.h"

#include "base/Avvisi.h"
#include "base/Errore.h"
#include "base/Memoria.h"
#include "database/ArchivioPunti.h"
#include "database/PercorsoDatabase.h"
#include "file/Posix.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

// What a journal says, as FileAperto reads and writes it.
struct GiornaleDatabase
{
    quint64 dispositivo = 0;
    quint64 inode = 0;
    qint64 lunghezza = 0;
    qint64 dopo = 0;
    quint64 hashPrima = 0;
    quint64 hashAggiunta = 0;
    QByteArray coda;
};

namespace {

constexpr int DimRecord = TRecordPunto::Dimensione;

[[noreturn]] void erroreLettura()
{
    throw Errore(QStringLiteral("Errore di lettura del file database"));
}

[[noreturn]] void erroreScrittura()
{
    throw Errore(QStringLiteral("Errore di scrittura del file database: il file è rimasto com'era"));
}

// The journal of a batch append: which file it belongs to, the file's
// length before the append and after it, a hash of the records before the
// append (the last ones, those a wrong file would show first), a hash of the
// appended bytes, and the bytes of a cut-short tail the append writes over,
// so that an append a crash cut short can be rolled back, and only on that
// file.  Layout (integers 8 bytes little-endian): "ZQPTGIO2", device, inode,
// length before, length after, hash before, hash of the append, the tail's
// length (1 byte), the tail, and an FNV-1a hash of all that.  A journal that
// does not check out was itself cut short, before the append began.
constexpr char FirmaGiornale[] = "ZQPTGIO2";
constexpr int FissoGiornale = 8 + 6 * 8 + 1;
// Records before the append that the journal's hash covers.
constexpr qint64 RecordProtetti = 64;

quint64 hashFnv(const void *dati, std::size_t n, quint64 h = 1469598103934665603ULL)
{
    const auto *p = static_cast<const unsigned char *>(dati);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// The fingerprint of a run of records (those an append adds, those before
// it the journal guards): XXH3, 64 bits, over many megabytes at memory speed.
quint64 impronta(const void *dati, std::size_t n)
{
    return XXH3_64bits(dati, n);
}

quint64 hashFnv(const QByteArray &b)
{
    return hashFnv(b.constData(), std::size_t(b.size()));
}

void accoda(QByteArray &g, quint64 v)
{
    const quint64 l = qToLittleEndian(v);
    g.append(reinterpret_cast<const char *>(&l), 8);
}

quint64 numero(const QByteArray &g, int pos)
{
    quint64 v;
    std::memcpy(&v, g.constData() + pos, 8);
    return qFromLittleEndian(v);
}

QByteArray componiGiornale(const GiornaleDatabase &d)
{
    QByteArray g(FirmaGiornale, 8);
    for (quint64 v : {d.dispositivo, d.inode, quint64(d.lunghezza), quint64(d.dopo), d.hashPrima, d.hashAggiunta})
        accoda(g, v);
    g.append(char(d.coda.size()));
    g.append(d.coda);
    accoda(g, hashFnv(g));
    return g;
}

std::optional<GiornaleDatabase> leggiGiornale(const QByteArray &g)
{
    if (g.size() < FissoGiornale + 8 || !g.startsWith(QByteArray(FirmaGiornale, 8)))
        return std::nullopt;
    const int nCoda = static_cast<unsigned char>(g[FissoGiornale - 1]);
    if (nCoda >= DimRecord || g.size() != FissoGiornale + nCoda + 8)
        return std::nullopt;
    if (numero(g, FissoGiornale + nCoda) != hashFnv(g.left(FissoGiornale + nCoda)))
        return std::nullopt;
    GiornaleDatabase d{numero(g, 8),  numero(g, 16), qint64(numero(g, 24)),      qint64(numero(g, 32)),
                       numero(g, 40), numero(g, 48), g.mid(FissoGiornale, nCoda)};
    return d;
}

// A journal of an older layout, which names no file: never applied.
bool giornaleAntico(const QByteArray &g)
{
    return g.startsWith("ZQPTGIO1");
}

} // namespace

QByteArray FileAperto::nomeGiornale() const
{
    return m_nome + ".giornale";
}

std::unique_ptr<FileAperto> FileAperto::apri(const QString &percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    // One open without O_TRUNC both opens an existing file and creates a
    // missing one, so a file another copy has just created is never
    // emptied.  O_NONBLOCK lets the open of a pipe return at once (it
    // changes nothing for a regular file).
    constexpr int Modo = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = posix::apri(nome.constData(), Modo);
    bool creato = false;
    if (fd < 0 && errno == ENOENT) {
        // A missing file is made here; its name reaches the disk (the folder
        // synced) before anything is written into it.  O_EXCL tells a file
        // made by this open from one another copy made meanwhile; a link to
        // a missing file (where O_EXCL refuses) is followed as before.
        fd = posix::apri(nome.constData(), Modo | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = posix::apri(nome.constData(), Modo | O_CREAT, 0666);
        creato = fd >= 0;
    }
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
    std::unique_ptr<FileAperto> f(new FileAperto(fd, st.st_size, nome));
    if (creato && !posix::sincronizzaCartella(nome))
        erroreScrittura();
    // An append a crash cut short is undone before anything else.
    f->ripristina();
    return f;
}

bool FileAperto::hashTratto(qint64 da, qint64 a, quint64 &h) const
{
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> stato(XXH3_createState(), &XXH3_freeState);
    if (!stato || XXH3_64bits_reset(stato.get()) != XXH_OK)
        return false;
    std::vector<std::uint8_t> blocco(std::size_t(std::min<qint64>(std::max<qint64>(a - da, 0), 1 << 20)));
    for (qint64 pos = da; pos < a;) {
        const auto n = static_cast<std::size_t>(std::min<qint64>(a - pos, qint64(blocco.size())));
        if (!posix::leggiTutto(m_fd, blocco.data(), n, pos) || XXH3_64bits_update(stato.get(), blocco.data(), n) != XXH_OK)
            return false;
        pos += qint64(n);
    }
    h = XXH3_64bits_digest(stato.get());
    return true;
}

QString FileAperto::estraneo(const GiornaleDatabase &g) const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        erroreLettura();
    if (g.dispositivo != quint64(st.st_dev) || g.inode != quint64(st.st_ino))
        return QStringLiteral("è stato scritto per un altro file");
    if (m_lunghezza < g.lunghezza || m_lunghezza > g.dopo)
        return QStringLiteral("il database è lungo %1 byte, il giornale ne attende fra %2 e %3")
            .arg(QString::number(m_lunghezza), QString::number(g.lunghezza), QString::number(g.dopo));
    const qint64 pos = g.lunghezza - g.coda.size();
    quint64 h = 0;
    if (!hashTratto(std::max<qint64>(pos - RecordProtetti * DimRecord, 0), pos, h))
        erroreLettura();
    if (h != g.hashPrima)
        return QStringLiteral("i record che precedono l'aggiunta non sono quelli che il giornale protegge");
    if (m_lunghezza == g.dopo) {
        if (!hashTratto(pos, g.dopo, h))
            erroreLettura();
        if (h != g.hashAggiunta)
            return QStringLiteral("i record dopo quelli protetti non sono quelli dell'aggiunta");
    }
    return {};
}

void FileAperto::ripristina()
{
    const QByteArray giornale = nomeGiornale();
    const int fd = posix::apri(giornale.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        erroreLettura();
    }
    std::uint8_t dati[FissoGiornale + DimRecord + 8];
    const ssize_t n = posix::riprova([&] { return ::pread(fd, dati, sizeof dati, 0); });
    ::close(fd);
    if (n < 0)
        erroreLettura();
    const QByteArray letto(reinterpret_cast<const char *>(dati), n);
    const auto g = leggiGiornale(letto);
    // A journal that belongs to another file (a backup copied back, a file
    // put in the place of this one) would cut or pad it: it is never
    // applied, only set aside under a name of its own, and said.
    const QString motivo = g                       ? estraneo(*g)
                           : giornaleAntico(letto) ? QStringLiteral("non dice a quale file appartiene")
                                                   : QString();
    if (!motivo.isEmpty()) {
        const QString nome = QFile::decodeName(giornale);
        const QString altrove =
            QStringLiteral("%1.scartato-%2")
                .arg(nome, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
        if (::rename(giornale.constData(), QFile::encodeName(altrove).constData()) != 0 ||
            !posix::sincronizzaCartella(giornale))
            erroreScrittura();
        avvisi::erroreTipizzato(
            QStringLiteral("Il giornale %1 non corrisponde al database %2 (%3): non è stato applicato e il database "
                           "è rimasto com'era. Il giornale è stato messo da parte come %4.")
                .arg(QDir::toNativeSeparators(nome), QDir::toNativeSeparators(QFile::decodeName(m_nome)), motivo,
                     QDir::toNativeSeparators(altrove)));
        return;
    }
    if (g) {
        // The tail goes back first, then the length, then to the disk.
        const auto nCoda = static_cast<std::size_t>(g->coda.size());
        if (g->lunghezza <= m_lunghezza || nCoda > 0) {
            if ((nCoda > 0 && !posix::scriviTutto(m_fd, reinterpret_cast<const std::uint8_t *>(g->coda.constData()),
                                                  nCoda, g->lunghezza - qint64(nCoda))) ||
                ::ftruncate(m_fd, g->lunghezza) != 0 || !sincronizza())
                erroreScrittura();
            m_lunghezza = g->lunghezza;
        }
    }
    if (::unlink(giornale.constData()) != 0 || !posix::sincronizzaCartella(giornale))
        erroreScrittura();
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
    if (!posix::leggiTutto(m_fd, dove, static_cast<std::size_t>(completi), pos)) {
        record.resize(prima);
        m_letto = pos;
        erroreLettura();
    }
    m_letto = pos + completi;
    if (m_letto < m_lunghezza)
        erroreLettura();
}

bool FileAperto::leggiRecord(qint64 pos, std::uint8_t *record) const
{
    return posix::leggiTutto(m_fd, record, DimRecord, pos);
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

void FileAperto::aggiungiBlocco(const std::uint8_t *dati, std::size_t n, bool conGiornale)
{
    const qint64 pos = m_lunghezza - m_lunghezza % DimRecord;
    std::uint8_t coda[DimRecord];
    const auto nCoda = static_cast<std::size_t>(m_lunghezza - pos);
    if (nCoda > 0 && !posix::leggiTutto(m_fd, coda, nCoda, pos))
        erroreLettura();
    // Puts back the length and the tail as they were.
    auto annulla = [&] {
        return ::ftruncate(m_fd, m_lunghezza) == 0 && (nCoda == 0 || posix::scriviTutto(m_fd, coda, nCoda, pos)) &&
               sincronizza();
    };
    const QByteArray giornale = nomeGiornale();
    if (conGiornale) {
        // The journal is on the disk, name and contents, before the file
        // changes: a crash from here on leaves it for the next opening.
        struct stat st;
        GiornaleDatabase d;
        if (::fstat(m_fd, &st) != 0 ||
            !hashTratto(std::max<qint64>(pos - RecordProtetti * DimRecord, 0), pos, d.hashPrima))
            erroreLettura();
        d.dispositivo = quint64(st.st_dev);
        d.inode = quint64(st.st_ino);
        d.lunghezza = m_lunghezza;
        d.dopo = pos + qint64(n);
        d.hashAggiunta = impronta(dati, n);
        d.coda = QByteArray(reinterpret_cast<const char *>(coda), qsizetype(nCoda));
        const QByteArray g = componiGiornale(d);
        const int fd =
            posix::apri(giornale.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0)
            erroreScrittura();
        const bool scritto = posix::scriviTutto(fd, reinterpret_cast<const std::uint8_t *>(g.constData()),
                                                static_cast<std::size_t>(g.size()), 0) &&
                             posix::sincronizza(fd);
        ::close(fd);
        if (!scritto || !posix::sincronizzaCartella(giornale)) {
            ::unlink(giornale.constData());
            erroreScrittura();
        }
    }
    // On disk before the routine reports success.
    if (!posix::scriviTutto(m_fd, dati, n, pos) || !sincronizza()) {
        // Undone, the journal has nothing left to do; should the undoing
        // fail, the journal stays for the next opening.
        if (annulla() && conGiornale)
            ::unlink(giornale.constData());
        erroreScrittura();
    }
    // The append counts once the journal's removal is on the disk: until
    // then the next opening would roll it back, so a failure here undoes it.
    if (conGiornale && (::unlink(giornale.constData()) != 0 || !posix::sincronizzaCartella(giornale))) {
        annulla();
        erroreScrittura();
    }
    m_lunghezza = pos + static_cast<qint64>(n);
}

void FileAperto::togli(qint64 pos, const std::uint8_t *originale)
{
    const qint64 ultimo = m_lunghezza - m_lunghezza % DimRecord - DimRecord;
    std::uint8_t r[DimRecord];
    const bool sposta = ultimo != pos;
    if (sposta) {
        if (!posix::leggiTutto(m_fd, r, DimRecord, ultimo))
            erroreLettura();
        // The moved record reaches the disk before the cut: a power
        // failure in between must not keep the cut and lose the copy.
        if (!posix::scriviTutto(m_fd, r, DimRecord, pos) || !sincronizza()) {
            posix::scriviTutto(m_fd, originale, DimRecord, pos);
            erroreScrittura();
        }
    }
    // The cut, too, is on the disk before the deletion counts as done; where
    // it fails, the file gets back its records (a cut-short tail excepted).
    if (::ftruncate(m_fd, ultimo) != 0 || !sincronizza()) {
        if (sposta)
            posix::scriviTutto(m_fd, r, DimRecord, ultimo);
        else
            posix::scriviTutto(m_fd, originale, DimRecord, ultimo);
        if (sposta)
            posix::scriviTutto(m_fd, originale, DimRecord, pos);
        sincronizza();
        erroreScrittura();
    }
    m_lunghezza = ultimo;
}

bool FileAperto::sincronizza()
{
    return posix::sincronizza(m_fd, true);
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
    if (auto condiviso = database::letturaArchivio())
        return condiviso;
    return FileAperto::apriDatabase(false);
}

std::unique_ptr<FileDatabase> ApriDatabaseOSegnala()
{
    if (auto condiviso = database::letturaArchivio())
        return condiviso;
    return FileAperto::apriDatabase(true);
}
