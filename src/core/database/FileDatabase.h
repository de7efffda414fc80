#pragma once

#include "database/RecordPunto.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The open database file, held exclusively until destroyed.
class FileDatabase
{
public:
    virtual ~FileDatabase() = default;
    // True when the position is at (or past) the end of the file.
    virtual bool allaFine() const = 0;
    // The file's length in bytes.
    virtual qint64 lunghezza() const = 0;
    // Reads the next record; throws Errore("Errore di lettura del file database") when fewer
    // than 88 bytes are left.
    virtual TRecordPunto leggi() = 0;
    // Appends the bytes of every record from the position to the end to
    // record, and leaves the position there: the whole file in one go for a
    // reader that keeps it.  A record cut short at the end throws
    // Errore("Errore di lettura del file database") once the complete ones are appended.
    virtual void leggiTutti(QByteArray &record) = 0;
};

// While a shared store is in use (ArchivioPunti.h) both give its points as
// read at that moment, in the order they were added, through the same
// interface.
//
// Opens (creating when missing, with the user's data folder) the database
// file; nullptr when it can be neither opened nor created, or another holder
// has it open.  Throws Errore when the path names something other than a
// regular file (a pipe, a device).
std::unique_ptr<FileDatabase> ApriDatabase();
// The same, reporting "Errore durante apertura file database" through avvisi
// when it returns nullptr, as the routines below do.
std::unique_ptr<FileDatabase> ApriDatabaseOSegnala();

// The text of the open-failure message.
inline const char *const TestoErroreApertura = "Errore durante apertura file database";

// The database file held open with an exclusive flock, as the routines of
// DatabasePunti work on it.  Records are read through a buffer of whole
// records, so a scan of the file costs a few large reads rather than one per
// record; a record cut short still fails on its own.
struct GiornaleDatabase;

class FileAperto final : public FileDatabase
{
public:
    // nullptr when the file can be neither opened nor created or another
    // holder has it; throws Errore for something other than a regular file.
    // A file it creates has its folder synced; an append a crash cut short
    // (its journal still there) is rolled back first.  A failed sync or roll
    // back throws Errore("Errore di scrittura del file database: il file è rimasto com'era").
    static std::unique_ptr<FileAperto> apri(const QString &percorso);
    // Opens the database file where it lives (making the user's data folder
    // when that is its place); with segnala, a failure to open is reported
    // through avvisi.
    static std::unique_ptr<FileAperto> apriDatabase(bool segnala);

    ~FileAperto() override;

    // The length is taken at open: while the lock is held only this object
    // changes the file.
    bool allaFine() const override { return posizione() >= m_lunghezza; }
    TRecordPunto leggi() override;
    // One read straight into the caller's buffer: no copy through ours.
    void leggiTutti(QByteArray &record) override;

    qint64 posizione() const { return m_letto - (m_fine - m_inizio); }
    qint64 lunghezza() const override { return m_lunghezza; }

    // The next record's bytes, valid until the next call.
    const std::uint8_t *prossimo();
    // The 88 bytes at pos, read directly; false on a read error.
    bool leggiRecord(qint64 pos, std::uint8_t *record) const;

    // Appends after the last complete record, so a cut-short tail is replaced
    // and never lengthened.  A write that fails part-way (disk full) is undone:
    // the file gets back its length and its tail.
    void aggiungi(const TRecordPunto &record) { aggiungiBlocco(record.byte.data(), TRecordPunto::Dimensione, false); }

    // Appends n bytes of whole records in one write (one record, or a batch),
    // on the same terms.  With conGiornale the append is all or nothing
    // across a crash: the journal beside the file ("Database.zqpt.giornale",
    // synced, name and contents, before the file changes) names the length
    // and tail before it, and is removed (the removal synced) once the
    // records are on the disk; the next opening finding it rolls the
    // append back.  Every sync is checked: a failed one throws
    // Errore("Errore di scrittura del file database: il file è rimasto com'era") with the file as it was.
    void aggiungiBlocco(const std::uint8_t *dati, std::size_t n, bool conGiornale);

    // Deletes the record at pos (whose bytes are originale) by moving the
    // last complete record into its place and cutting the file after the
    // complete records that remain; a cut-short tail goes with the cut.  The
    // moved record, then the cut, are synced before it returns.
    void togli(qint64 pos, const std::uint8_t *originale);

private:
    FileAperto(int fd, qint64 lunghezza, QByteArray nome) : m_fd(fd), m_lunghezza(lunghezza), m_nome(std::move(nome)) {}

    // Rolls back an append that left its journal behind; done by every
    // opening, under the lock, before anything else.  A journal that does
    // not match this file (another device or inode, a length outside the
    // append's, other records before it, other bytes where it ended) is
    // never applied: it is renamed aside, and avvisi names both files.
    void ripristina();
    // Why the journal is not this file's; empty when it is.
    QString estraneo(const GiornaleDatabase &g) const;
    // The FNV-1a hash of the file's bytes from da to a; false on a read error.
    bool hashTratto(qint64 da, qint64 a, quint64 &h) const;
    QByteArray nomeGiornale() const;
    bool sincronizza();
    void riempi();

    int m_fd;
    qint64 m_lunghezza;
    std::vector<std::uint8_t> m_buffer;
    qint64 m_inizio = 0; // next unread byte in the buffer
    qint64 m_fine = 0;   // end of the valid bytes in the buffer
    qint64 m_letto = 0;  // file offset just after the buffer's bytes
    QByteArray m_nome;   // the file's path, encoded
};
