#pragma once

#include "database/DatabasePunti.h"
#include "scambio/Csv.h"
#include "scambio/LetturaNumeri.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// Known points in and out of CSV files.
namespace csvPunti {

// The largest file the import reads: some four million points.
inline constexpr qint64 DimensioneMassima = qint64(256) * 1024 * 1024;

enum Colonna { Nome, X, Y, Foglio, Note, NumeroColonne };
// The field of each kind, -1 where the file has none.
using Colonne = std::array<int, NumeroColonne>;

// How a file is read: what `analizza` finds in it, which the preview lets
// the user change.
struct Lettura
{
    csv::Codifica codifica = csv::Codifica::Utf8;
    QChar separatore = QLatin1Char(';');
    letturaNumeri::Segni segni;
    bool intestazione = false;
    Colonne colonne = {0, 1, 2, 3, 4};
    // The header's names say north and east (rather than plain X and Y,
    // which follow this program's convention, X north).
    bool assiDaNomi = false;
    // Points whose name the database holds, or an earlier line of the file,
    // are added all the same instead of being passed over.
    bool importaDoppi = false;
};

// Finds encoding, separator, decimal mark and thousands grouping, header
// and columns.  Columns are found by the header's names (nome/name/punto/
// point/id, x/nord/north/northing/n, y/est/east/easting/e, foglio/sheet,
// note/descrizione/description/code, any case, units in brackets allowed)
// or, without a header, by position: name, X, Y, then sheet and note.
// Throws Errore when the bytes are no CSV of points at all.  With an
// encoding or a separator given (the user's choice), finds the rest for them.
Lettura analizza(const QByteArray &dati, std::optional<csv::Codifica> codifica = std::nullopt,
                 QChar separatore = QChar());

struct RigaScartata
{
    qint64 riga = 0; // line of the file, from 1
    QString motivo;  // the words "Inserimento nuovo punto" would show, or why the line reads no other way
};

// A name (as the database file keeps it: length byte and Windows-1252
// bytes, zero after them) for comparisons.
using ChiaveNome = std::array<std::uint8_t, TRecordPunto::MaxNome + 1>;
ChiaveNome chiaveNome(const TRecordPunto &r);
QString testoNome(const ChiaveNome &chiave);

// A point whose name the database or an earlier line already has.
struct Doppio
{
    qint64 riga = 0;
    ChiaveNome nome{};
    bool nelDatabase = false; // else repeated within the file
    // Its place among every point the file's lines give, repeated or not,
    // and the point itself while it is passed over: scegliDoppi puts it back.
    std::size_t posizione = 0;
    TRecordPunto record;
};

struct Importazione
{
    // The points to add, in file order, each exactly the record the new
    // point dialog would append for the same texts (coordinates read by the
    // file's rules rather than the locale's).
    std::vector<TRecordPunto> record;
    std::vector<RigaScartata> scartate;
    // Names already present, in file order; passed over unless
    // lettura.importaDoppi.
    std::vector<Doppio> doppi;
    // The record buffer as the dialog would have left it after every line.
    TRecordPunto buffer;

    Lettura lettura;
    csv::Rilevamento rilevamento;
    // The header's fields (empty without one) and the commonest number of
    // fields of a line: what the columns can be chosen among.
    QStringList campiIntestazione;
    int numeroCampi = 0;
};

// The progress of an import run aside from the window: the bytes read so far
// (of the data's size), and the window's request to stop, after which the
// import throws Errore(testoInterrotto()).
struct Avanzamento
{
    std::atomic<qint64> letti{0};
    std::atomic<bool> ferma{false};
};
QString testoInterrotto();

// Reads the points as `lettura` says.  Every line goes through the dialog's
// checks starting from the record buffer `iniziale`, as if typed in; a line
// is read whole or refused.  `presenti`: the database's names, sorted.
Importazione importa(const QByteArray &dati, const Lettura &lettura, const TRecordPunto &iniziale,
                     const std::vector<ChiaveNome> &presenti = {}, Avanzamento *avanzamento = nullptr);
// analizza, then importa: the same reading, the same points and the same
// refusals, in one pass over the file (read twice only when its later
// lines settle the decimal marks otherwise than its beginning).
Importazione importa(const QByteArray &dati, const TRecordPunto &iniziale,
                     const std::vector<ChiaveNome> &presenti = {});
// The same, but where the file reads as CSV and holds no point to import,
// the import's refusal comes back in `rifiuto` (with the reading in
// lettura and nothing else) rather than thrown: the preview shows it.
Importazione primaLettura(const QByteArray &dati, const TRecordPunto &iniziale, const std::vector<ChiaveNome> &presenti,
                          QString *rifiuto);

// The records of a file as the reader splits them with one encoding and
// one separator, kept: the preview reads them again at each change of the
// decimal marks, the header or the columns without decoding and splitting
// the bytes anew.  The fields' characters stand one after another in one
// text, so that the records cost little more than the text itself.
class RecordDelFile
{
public:
    RecordDelFile(const QByteArray &dati, csv::Codifica codifica, QChar separatore);
    csv::Codifica codifica() const { return m_codifica; }
    QChar separatore() const { return m_separatore; }
    const csv::Rilevamento &rilevamento() const { return m_rilevamento; }

    // One record after another, as csv::LettoreFile gives them; the fields
    // stand in the kept text, valid while it lives.
    class Lettore
    {
    public:
        explicit Lettore(const RecordDelFile &file) : m_file(file) {}
        bool fine() const { return m_i >= m_file.m_voci.size(); }
        const csv::Record &prossimo();
        qsizetype letti() const { return 0; }

    private:
        const RecordDelFile &m_file;
        std::size_t m_i = 0;
        csv::Record m_record;
    };
    qsizetype quanti() const { return qsizetype(m_voci.size()); }

private:
    struct Voce
    {
        qint64 riga = 0;
        quint64 virgolette = 0;
        quint32 primoCampo = 0;
        bool codaDopoVirgolette = false, nonChiuso = false;
    };
    csv::Codifica m_codifica;
    QChar m_separatore;
    csv::Rilevamento m_rilevamento;
    QString m_testo;
    std::vector<quint32> m_inizi; // each field's start in m_testo, and the end
    std::vector<Voce> m_voci;
};

// analizza with the file's encoding and separator, on its kept records.
Lettura analizza(const RecordDelFile &file);
// importa on the kept records: the same points and refusals as from the
// bytes, lettura's encoding and separator being the records'.
Importazione importa(const RecordDelFile &file, const Lettura &lettura, const TRecordPunto &iniziale,
                     const std::vector<ChiaveNome> &presenti = {});
// The points with a name already present added or passed over, as a new
// reading with importaDoppi so would leave them, without reading again.
void scegliDoppi(Importazione &imp, bool importaDoppi);

// Header row and one row per record, in order: name, X, Y, sheet, note;
// ";" separated, decimal comma, UTF-8 with BOM, CR LF.  Each coordinate has
// the fewest digits that read back as the identical double, and reads one
// way only: "1,234" is written "1,2340".  Throws Errore for a coordinate
// that is no finite number, before writing anything.
QByteArray esporta(const std::vector<TRecordPunto> &record);
// The same written into `uscita` a block at a time: memory stays bounded
// whatever the number of points.  A write the device refuses throws Errore
// (what was written until then is an incomplete file).
void esporta(QIODevice &uscita, const std::vector<TRecordPunto> &record);

// A coordinate as the export writes it, with the decimal comma.
QString coordinata(double valore);

} // namespace csvPunti
