#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The known-points database: "Database.zqpt" beside the executable (or, where
// that folder cannot be written, in the user's data folder), a headerless
// sequence of 88-byte records.  Each routine opens the file
// exclusively, works and closes it before returning.

// One known point exactly as the file stores it:
//   0 name length (0..20), 1..20 name (Windows-1252), 21..23 filler,
//   24 X (double, little-endian), 32 Y, 40 sheet (byte),
//   41 note length (0..40), 42..81 note, 82..87 filler.
class TRecordPunto
{
public:
    static constexpr int Dimensione = 88;
    static constexpr int MaxNome = 20;
    static constexpr int MaxNote = 40;

    // The raw bytes; bytes that carry no meaning are kept as they are.
    std::array<std::uint8_t, Dimensione> byte{};

    QString Nome() const;
    // Writes the length byte and the characters; later bytes stay as they were.
    void setNome(const QString &nome);
    double X() const;
    void setX(double x);
    double Y() const;
    void setY(double y);
    std::uint8_t Foglio() const;
    void setFoglio(std::uint8_t foglio);
    QString Note() const;
    void setNote(const QString &note);

    // Name equality as the file defines it: same length, same bytes.
    bool haNome(const QString &nome) const;
};

// The process-wide record buffer.
extern TRecordPunto PuntoCorrente;

namespace database {
// The database file's path: "Database.zqpt" in the executable's folder while
// that folder can be written (a copy run from its own folder); otherwise in
// "zeqombrex" under the user's data folder (XDG_DATA_HOME, by default
// ~/.local/share), as for a program installed in /usr/bin.
QString percorso();
// Tests stand another folder in for the executable's; an empty text restores
// the executable's folder.
void impostaCartella(const QString &cartella);
} // namespace database

// The open database file, held exclusively until destroyed.
class FileDatabase
{
public:
    virtual ~FileDatabase() = default;
    // True when the position is at (or past) the end of the file.
    virtual bool allaFine() const = 0;
    // Reads the next record; throws Errore("Stream read error") when fewer
    // than 88 bytes are left.
    virtual TRecordPunto leggi() = 0;
    // Appends the bytes of every record from the position to the end to
    // record, and leaves the position there: the whole file in one go for a
    // reader that keeps it.  A record cut short at the end throws
    // Errore("Stream read error") once the complete ones are appended.
    virtual void leggiTutti(QByteArray &record) = 0;
};

// Opens (creating when missing, with the user's data folder) the database
// file; nullptr when it can be neither opened nor created, or another holder
// has it open.  Throws Errore when the path names something other than a
// regular file (a pipe, a device).
std::unique_ptr<FileDatabase> ApriDatabase();
// The same, reporting "Errore durante apertura file database" through avvisi
// when it returns nullptr, as the routines below do.
std::unique_ptr<FileDatabase> ApriDatabaseOSegnala();

// Appends one record and syncs it to the disk.  Reports "Errore durante
// apertura file database" through avvisi when the file cannot be opened and
// returns normally.  A failed write or sync throws Errore("Stream write
// error") and leaves the file as it was.  A cut-short record at the end of a
// damaged file is replaced.
void AggiungiPunto(const TRecordPunto &record);
// Deletes the first record of that name (moves the last one into its place,
// synced to the disk before the file is cut).
// Reaching a cut-short record throws Errore("Stream read error"); a deletion
// in a damaged file drops the cut-short tail with the record.
void CancellaPunto(const QString &nome);
// The first record of that name; false when there is none or on failure.
// Reaching a cut-short record throws Errore("Stream read error").
bool CercaPunto(const QString &nome, TRecordPunto &trovato);

// Appends the records in order in one exclusive opening, each exactly as
// AggiungiPunto would write it.  Reports a failure to open like AggiungiPunto
// and returns false; a failed write throws Errore("Stream write error") and
// leaves the file exactly as it was.
bool AggiungiPunti(const std::vector<TRecordPunto> &record);
// Every record in file order, through one opening.  Reports a failure to
// open like the other routines and returns nullopt; a cut-short record at
// the end throws Errore("Stream read error").
std::optional<std::vector<TRecordPunto>> LeggiPunti();

// The text of the open-failure message.
inline const char *const TestoErroreApertura = "Errore durante apertura file database";
