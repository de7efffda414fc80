#include "database/DatabasePunti.h"

#include "base/Avvisi.h"
#include "base/Cp1252.h"
#include "base/Errore.h"
#include "base/Memoria.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TRecordPunto PuntoCorrente;

namespace {

constexpr int DimRecord = TRecordPunto::Dimensione;
constexpr int PosNome = 0;
constexpr int PosX = 24;
constexpr int PosY = 32;
constexpr int PosFoglio = 40;
constexpr int PosNote = 41;

// A damaged file may hold a length byte above the capacity: the text is cut
// at the capacity so that it never reaches into the next field.
QString prendiTesto(const std::uint8_t *campo, int capacita)
{
    const int n = std::min<int>(campo[0], capacita);
    return cp1252::decodifica(reinterpret_cast<const char *>(campo + 1), n);
}

void mettiTesto(std::uint8_t *campo, int capacita, const QString &testo)
{
    const QByteArray b = cp1252::codifica(testo);
    const int n = std::min<int>(b.size(), capacita);
    campo[0] = static_cast<std::uint8_t>(n);
    std::memcpy(campo + 1, b.constData(), n);
}

double prendiDouble(const std::uint8_t *p)
{
    std::uint64_t u;
    std::memcpy(&u, p, sizeof u);
    return std::bit_cast<double>(qFromLittleEndian(u));
}

void mettiDouble(std::uint8_t *p, double d)
{
    const std::uint64_t u = qToLittleEndian(std::bit_cast<std::uint64_t>(d));
    std::memcpy(p, &u, sizeof u);
}

// A name as the file compares it: its Windows-1252 bytes.  A name with a
// character the code page lacks can equal no stored name.
struct NomeCercato
{
    QByteArray byte;
    bool valido = false;

    explicit NomeCercato(const QString &nome)
        : byte(cp1252::codifica(nome)), valido(cp1252::codificabile(nome) && nome.size() <= TRecordPunto::MaxNome)
    {
    }

    bool uguale(const std::uint8_t *record) const
    {
        const int n = std::min<int>(record[PosNome], TRecordPunto::MaxNome);
        return valido && n == byte.size() && std::memcmp(record + PosNome + 1, byte.constData(), n) == 0;
    }
};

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

// The database file held open with an exclusive flock.  Records are read
// through a buffer of whole records, so a scan of the file costs a few large
// reads rather than one per record; a record cut short still fails on its own.
class FileAperto final : public FileDatabase
{
public:
    static std::unique_ptr<FileAperto> apri(const QString &percorso)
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

    ~FileAperto() override { ::close(m_fd); }

    // The length is taken at open: while the lock is held only this object
    // changes the file.
    bool allaFine() const override { return posizione() >= m_lunghezza; }

    TRecordPunto leggi() override
    {
        TRecordPunto r;
        std::memcpy(r.byte.data(), prossimo(), DimRecord);
        return r;
    }

    // One read straight into the caller's buffer: no copy through ours.
    void leggiTutti(QByteArray &record) override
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

    qint64 posizione() const { return m_letto - (m_fine - m_inizio); }
    qint64 lunghezza() const { return m_lunghezza; }

    // The next record's bytes, valid until the next call.
    const std::uint8_t *prossimo()
    {
        if (m_fine - m_inizio < DimRecord)
            riempi();
        if (m_fine - m_inizio < DimRecord)
            erroreLettura();
        const std::uint8_t *p = m_buffer.data() + m_inizio;
        m_inizio += DimRecord;
        return p;
    }

    // Appends after the last complete record, so a cut-short tail is replaced
    // and never lengthened.  A write that fails part-way (disk full) is undone:
    // the file gets back its length and its tail.
    void aggiungi(const TRecordPunto &record) { aggiungiBlocco(record.byte.data(), DimRecord); }

    // Appends n bytes of whole records in one write (one record, or a batch),
    // on the same terms.
    void aggiungiBlocco(const std::uint8_t *dati, std::size_t n)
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

    // Deletes the record at pos (whose bytes are originale) by moving the
    // last complete record into its place and cutting the file after the
    // complete records that remain; a cut-short tail goes with the cut.
    void togli(qint64 pos, const std::uint8_t *originale)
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

private:
    FileAperto(int fd, qint64 lunghezza) : m_fd(fd), m_lunghezza(lunghezza) {}

    bool sincronizza()
    {
        int r;
        do
            r = ::fdatasync(m_fd);
        while (r != 0 && errno == EINTR);
        return r == 0;
    }

    void riempi()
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

    int m_fd;
    qint64 m_lunghezza;
    std::vector<std::uint8_t> m_buffer;
    qint64 m_inizio = 0; // next unread byte in the buffer
    qint64 m_fine = 0;   // end of the valid bytes in the buffer
    qint64 m_letto = 0;  // file offset just after the buffer's bytes
};

QString &cartellaImpostata()
{
    static QString cartella;
    return cartella;
}

struct Posto
{
    QString percorso;
    bool neiDatiUtente;
};

Posto cartellaDatabase()
{
    QString cartella = cartellaImpostata();
    if (cartella.isEmpty())
        cartella = QCoreApplication::applicationDirPath();
    bool neiDati = false;
    // isWritable() asks access(W_OK), which also says no to root on a
    // read-only file system.  The data folder is named after the executable,
    // not the application title, so that it outlives a version change.
    if (const QFileInfo info(cartella); info.isDir() && !info.isWritable()) {
        const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!dati.isEmpty()) {
            cartella = dati + QStringLiteral("/zeqombrex");
            neiDati = true;
        }
    }
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    return {cartella + QStringLiteral("Database.zqpt"), neiDati};
}

// The user's data folder may not exist yet on first use; the executable's
// folder is never made.
std::unique_ptr<FileAperto> apriCreandoCartella()
{
    const Posto posto = cartellaDatabase();
    if (posto.neiDatiUtente)
        QDir().mkpath(QFileInfo(posto.percorso).path());
    return FileAperto::apri(posto.percorso);
}

std::unique_ptr<FileAperto> apriOSegnala()
{
    auto f = apriCreandoCartella();
    if (!f)
        avvisi::erroreTipizzato(QString::fromLatin1(TestoErroreApertura));
    return f;
}

// The first record of that name, leaving the file positioned after it;
// nullptr at the end.  Reading a cut-short record on the way throws.
const std::uint8_t *trova(FileAperto &f, const NomeCercato &nome, qint64 &pos)
{
    while (!f.allaFine()) {
        pos = f.posizione();
        const std::uint8_t *r = f.prossimo();
        if (nome.uguale(r))
            return r;
    }
    return nullptr;
}

} // namespace

QString TRecordPunto::Nome() const
{
    return prendiTesto(byte.data() + PosNome, MaxNome);
}

void TRecordPunto::setNome(const QString &nome)
{
    mettiTesto(byte.data() + PosNome, MaxNome, nome);
}

double TRecordPunto::X() const
{
    return prendiDouble(byte.data() + PosX);
}

void TRecordPunto::setX(double x)
{
    mettiDouble(byte.data() + PosX, x);
}

double TRecordPunto::Y() const
{
    return prendiDouble(byte.data() + PosY);
}

void TRecordPunto::setY(double y)
{
    mettiDouble(byte.data() + PosY, y);
}

std::uint8_t TRecordPunto::Foglio() const
{
    return byte[PosFoglio];
}

void TRecordPunto::setFoglio(std::uint8_t foglio)
{
    byte[PosFoglio] = foglio;
}

QString TRecordPunto::Note() const
{
    return prendiTesto(byte.data() + PosNote, MaxNote);
}

void TRecordPunto::setNote(const QString &note)
{
    mettiTesto(byte.data() + PosNote, MaxNote, note);
}

bool TRecordPunto::haNome(const QString &nome) const
{
    return NomeCercato(nome).uguale(byte.data());
}

namespace database {

QString percorso()
{
    return cartellaDatabase().percorso;
}

void impostaCartella(const QString &cartella)
{
    cartellaImpostata() = cartella;
}

} // namespace database

std::unique_ptr<FileDatabase> ApriDatabase()
{
    return apriCreandoCartella();
}

std::unique_ptr<FileDatabase> ApriDatabaseOSegnala()
{
    return apriOSegnala();
}

void AggiungiPunto(const TRecordPunto &record)
{
    if (auto f = apriOSegnala())
        f->aggiungi(record);
}

void CancellaPunto(const QString &nome)
{
    auto f = apriOSegnala();
    if (!f || f->lunghezza() == 0)
        return;
    qint64 pos = 0;
    if (const std::uint8_t *r = trova(*f, NomeCercato(nome), pos)) {
        std::uint8_t originale[DimRecord];
        std::memcpy(originale, r, DimRecord);
        f->togli(pos, originale);
    }
}

bool CercaPunto(const QString &nome, TRecordPunto &trovato)
{
    auto f = apriOSegnala();
    if (!f)
        return false;
    qint64 pos = 0;
    const std::uint8_t *r = trova(*f, NomeCercato(nome), pos);
    if (!r)
        return false;
    std::memcpy(trovato.byte.data(), r, DimRecord);
    return true;
}

bool AggiungiPunti(const std::vector<TRecordPunto> &record)
{
    auto f = apriOSegnala();
    if (!f)
        return false;
    if (record.empty())
        return true;
    // TRecordPunto is its bytes alone, so the vector is the block to write.
    static_assert(sizeof(TRecordPunto) == DimRecord && std::is_standard_layout_v<TRecordPunto>);
    f->aggiungiBlocco(record.front().byte.data(), record.size() * DimRecord);
    return true;
}

std::optional<std::vector<TRecordPunto>> LeggiPunti()
{
    auto f = apriOSegnala();
    if (!f)
        return std::nullopt;
    std::vector<TRecordPunto> record;
    record.reserve(static_cast<std::size_t>(f->lunghezza() / DimRecord));
    while (!f->allaFine())
        record.push_back(f->leggi());
    return record;
}
