#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated text as spreadsheets and survey programs write it: the
// separator ";", "," or tab, fields quoted with doubled quotes inside, CR LF,
// LF or CR line ends, text in UTF-8 (with or without BOM), UTF-16 with BOM
// (Excel's "Testo Unicode") or Windows-1252.
namespace csv {

enum class Codifica { Utf8, Utf16LE, Utf16BE, Windows1252 };
QString nomeCodifica(Codifica c);

// What the bytes say of their encoding.  A BOM settles it; otherwise text
// that is valid UTF-8 is UTF-8, and text with no valid multi-byte sequence
// but some bytes UTF-8 cannot hold is Windows-1252.  Text that is UTF-8 but
// for some bytes stays UTF-8, with the lines that hold those bytes listed:
// which reading is right is the user's choice, never a silent mixture.
struct Rilevamento
{
    Codifica codifica = Codifica::Utf8;
    bool bom = false;
    // Lines (from 1) holding bytes that are not UTF-8, when read as UTF-8;
    // at most RigheNonUtf8Elencate of them, with their total.
    std::vector<qint64> righeNonUtf8;
    qint64 totaleRigheNonUtf8 = 0;
};
inline constexpr int RigheNonUtf8Elencate = 1000;

// Throws Errore when the bytes are no text at all (empty, or binary).
Rilevamento rileva(QByteArrayView dati);
// The text in the given encoding, BOM dropped; bytes that encoding cannot
// read become U+FFFD.
QString decodifica(QByteArrayView dati, Codifica codifica);

struct Record
{
    qint64 riga = 0; // line of the file the record starts on, from 1
    QStringList campi;
    // Bit k set when field k (below 64) was quoted.
    quint64 virgolette = 0;
    bool traVirgolette(qsizetype k) const { return k < 64 && (virgolette >> k & 1u); }
    // Text between a closing quote and the separator ("ab"c), or a quote
    // never closed: quoting this separator does not explain.
    bool codaDopoVirgolette = false;
    bool nonChiuso = false;
    // True when every field is empty or blank (an empty line, or ";;;").
    bool vuoto() const;
};

// The separator that splits the first records of the text into the same
// number of fields (at least two) most consistently, a record whose quotes
// that separator leaves unexplained counting against it; tab, then ";",
// then "," win a tie.  A null QChar when none does.
QChar trovaSeparatore(const QString &testo);

std::vector<Record> leggi(const QString &testo, QChar separatore);

// One record after another, without keeping them.
class Lettore
{
public:
    Lettore(const QString &testo, QChar separatore) : m_testo(testo), m_separatore(separatore) {}
    bool fine() const { return m_i >= m_testo.size(); }
    // The next record; call only while !fine().
    const Record &prossimo();

private:
    const QString &m_testo;
    QChar m_separatore;
    qsizetype m_i = 0;
    qint64 m_riga = 1;
    Record m_record;
};

// Where the record reader stands in the text, as a block's end is sought.
enum class StatoBlocco { InizioCampo, NonQuotato, Quotato, DopoQuotato };

// The records of a whole file, decoded a block at a time (each block ends
// at a line end outside quotes), so that a large file never stands in
// memory as text: what is kept is the caller's business.
class LettoreFile
{
public:
    // How many bytes a block holds at least.
    static constexpr qsizetype Blocco = qsizetype(1) << 20;

    LettoreFile(QByteArrayView dati, Codifica codifica, QChar separatore, qsizetype blocco = Blocco);
    bool fine();
    // The next record; call only while !fine().
    const Record &prossimo();
    // Bytes of the file taken so far (whole blocks), for a progress bar.
    qsizetype letti() const { return m_pos; }

private:
    void carica();

    QByteArrayView m_dati;
    Codifica m_codifica;
    QChar m_separatore;
    qsizetype m_blocco;
    qsizetype m_pos = 0;
    StatoBlocco m_stato = StatoBlocco::InizioCampo;
    QString m_testo;
    qsizetype m_i = 0;
    qint64 m_riga = 1;
    Record m_record;
};

// The first block of the text (at least `byte` bytes, up to a line end
// outside quotes): enough to judge the separator on.
QString inizio(QByteArrayView dati, Codifica codifica, qsizetype byte = qsizetype(64) * 1024);

// One field for a row: quoted when it holds the separator, a quote, a line
// end or blanks at either end, with its quotes doubled.
QString campo(const QString &testo, QChar separatore);
// Fields joined by the separator, ended by CR LF.
QString riga(const QStringList &campi, QChar separatore);

// UTF-8 with a BOM, which spreadsheets need to read the accents right.
QByteArray utf8ConBom(const QString &testo);

} // namespace csv
