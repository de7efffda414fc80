#include "scambio/Csv.h"

#include "base/Cp1252.h"
#include "base/Errore.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace csv {
namespace {

// How much of the file the separator is judged on.
constexpr int RecordCampione = 200;

bool fineRiga(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Reads one record from position i into r (its fields reused); leaves i
// after its line end.  Counts the lines it passes, quoted line ends included.
void prossimo(const QString &t, qsizetype &i, QChar sep, qint64 &riga, Record &r)
{
    r.riga = riga;
    r.virgolette = 0;
    r.codaDopoVirgolette = false;
    r.nonChiuso = false;
    qsizetype k = 0;
    const qsizetype n = t.size();
    for (;;) {
        if (k == r.campi.size())
            r.campi.append(QString());
        QString &campo = r.campi[k];
        campo.truncate(0); // its room kept for the next record
        if (i < n && t[i] == QLatin1Char('"')) {
            if (k < 64)
                r.virgolette |= quint64(1) << k;
            ++i;
            for (;;) {
                if (i >= n) {
                    r.nonChiuso = true; // the field runs to the end
                    break;
                }
                const QChar c = t[i];
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && t[i + 1] == QLatin1Char('"')) {
                        campo += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && t[i + 1] == QLatin1Char('\n'))))
                    ++riga;
                campo += c;
                ++i;
            }
        }
        // Unquoted text, or what follows a closing quote up to the separator.
        const qsizetype inizio = i;
        while (i < n && t[i] != sep && !fineRiga(t[i]))
            ++i;
        if (i > inizio && r.traVirgolette(k))
            r.codaDopoVirgolette = true;
        campo += QStringView(t).mid(inizio, i - inizio);
        ++k;
        if (i < n && t[i] == sep) {
            ++i;
            continue;
        }
        break;
    }
    r.campi.resize(k);
    if (i < n && t[i] == QLatin1Char('\r'))
        ++i;
    if (i < n && t[i] == QLatin1Char('\n'))
        ++i;
    ++riga;
}

Record prossimo(const QString &t, qsizetype &i, QChar sep, qint64 &riga)
{
    Record r;
    prossimo(t, i, sep, riga, r);
    return r;
}

std::uint64_t otto(const void *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The eight bytes at p are all below 0x80.
bool soloAscii(const void *p)
{
    return (otto(p) & 0x8080808080808080u) == 0;
}

// The high bit of each byte of w that is c.
std::uint64_t uguali(std::uint64_t w, unsigned char c)
{
    const std::uint64_t x = w ^ (0x0101010101010101u * c);
    return ~(((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | x | 0x7F7F7F7F7F7F7F7Fu);
}

// How many bytes of m have their high bit set (and no other).
int alti(std::uint64_t m)
{
    return int(((m >> 7) * 0x0101010101010101u) >> 56);
}

// The eight bytes at p hold none of the control characters a text file
// has no use for (below 0x20 but tab, the line ends, form feed and the
// DOS end of file).
bool senzaControlli(const void *p)
{
    const std::uint64_t w = otto(p);
    const std::uint64_t sotto = ~((w | 0x8080808080808080u) - 0x2020202020202020u) & ~w & 0x8080808080808080u;
    if (!sotto)
        return true;
    return (sotto & ~(uguali(w, '\t') | uguali(w, '\r') | uguali(w, '\n') | uguali(w, '\f') | uguali(w, 0x1A))) == 0;
}

// The line ends from p[da] to before p[a] (LF, or CR without an LF after
// it), p[a] being readable: eight bytes at a time.
qint64 fineRighe(const unsigned char *p, qsizetype da, qsizetype a)
{
    qint64 n = 0;
    qsizetype k = da;
    for (; k + 8 < a; k += 8) {
        const std::uint64_t w = otto(p + k), dopo = otto(p + k + 1);
        n += alti(uguali(w, '\n')) + alti(uguali(w, '\r') & ~uguali(dopo, '\n'));
    }
    for (; k < a; ++k)
        n += (p[k] == '\n') | ((p[k] == '\r') & (p[k + 1] != '\n'));
    return n;
}

// Length of the valid UTF-8 sequence at p (1 for ASCII), 0 when invalid.
int sequenzaUtf8(const unsigned char *p, qsizetype resto)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    int n;
    unsigned minimo;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; F5 and above
    // would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        minimo = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        minimo = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        minimo = 0x10000;
    } else {
        return 0;
    }
    if (resto < n)
        return 0;
    // Keeps the payload bits of the lead byte: the mask is 1F for two bytes, 0F for three, 07 for
    // four.
    unsigned v = c & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        v = v << 6 | (p[k] & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates. E0 80 AF, for one, decodes to
    // 2F, below the 800 that three bytes must reach.
    if (v < minimo || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

bool Record::vuoto() const
{
    // As trimmed().isEmpty(), without the copies.
    return std::all_of(campi.begin(), campi.end(), [](const QString &c) {
        return std::all_of(c.begin(), c.end(), [](QChar k) { return k.isSpace(); });
    });
}

QString nomeCodifica(Codifica c)
{
    switch (c) {
    case Codifica::Utf8:
        return QStringLiteral("UTF-8");
    case Codifica::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case Codifica::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case Codifica::Windows1252:
        break;
    }
    return QStringLiteral("Windows-1252");
}

namespace {
// Declared ahead because rileva needs it before its definition further down.
char16_t unita(QByteArrayView b, qsizetype i, Codifica c);
}

Rilevamento rileva(QByteArrayView b)
{
    Rilevamento r;
    if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) {
        r.codifica = b.startsWith("\xFF\xFE") ? Codifica::Utf16LE : Codifica::Utf16BE;
        r.bom = true;
        bool vuoto = true;
        for (qsizetype i = 2; vuoto && i + 1 < b.size(); i += 2)
            vuoto = QChar(unita(b, i, r.codifica)).isSpace();
        if (vuoto)
            throw Errore(QStringLiteral("Il file è vuoto: non contiene punti da importare"));
        return r;
    }
    if (b.startsWith("\xEF\xBB\xBF")) {
        b = b.sliced(3);
        r.bom = true;
    }
    if (b.trimmed().isEmpty())
        throw Errore(QStringLiteral("Il file è vuoto: non contiene punti da importare"));
    // Text files hold no NUL bytes and few control characters besides tab
    // and the line ends.
    qsizetype controlli = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        // Eight bytes at a time where none is a control character.
        if (i + 8 <= b.size() && senzaControlli(b.data() + i)) {
            i += 7;
            continue;
        }
        const auto u = static_cast<unsigned char>(b[i]);
        if (u == 0)
            controlli = b.size();
        else if (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != '\f' && u != 0x1A)
            ++controlli;
        if (controlli * 100 > b.size())
            throw Errore(QStringLiteral("Il file non è un file di testo CSV: non contiene punti leggibili"));
    }
    const auto *p = reinterpret_cast<const unsigned char *>(b.data());
    const qsizetype n = b.size();
    // Lines are counted only up to a byte UTF-8 cannot hold, when there is one.
    qint64 riga = 1, ultimaElencata = 0, multibyte = 0;
    qsizetype contateFino = 0;
    for (qsizetype i = 0; i < n;) {
        if (i + 8 <= n && soloAscii(p + i)) {
            i += 8;
            continue;
        }
        const int l = sequenzaUtf8(p + i, n - i);
        if (l == 0) {
            riga += fineRighe(p, contateFino, i);
            contateFino = i;
            if (riga != ultimaElencata) {
                ultimaElencata = riga;
                ++r.totaleRigheNonUtf8;
                if (r.righeNonUtf8.size() < RigheNonUtf8Elencate)
                    r.righeNonUtf8.push_back(riga);
            }
            ++i;
            continue;
        }
        if (l > 1)
            ++multibyte;
        i += l;
    }
    // Not one valid accented letter but bytes UTF-8 cannot hold: a file of
    // the 8-bit code page.  With a BOM, or with valid UTF-8 elsewhere, the
    // file is UTF-8 whose other lines are shown as such.
    if (r.totaleRigheNonUtf8 > 0 && multibyte == 0 && !r.bom) {
        r.codifica = Codifica::Windows1252;
        r.righeNonUtf8.clear();
        r.totaleRigheNonUtf8 = 0;
    }
    return r;
}

QString decodifica(QByteArrayView b, Codifica codifica)
{
    switch (codifica) {
    case Codifica::Utf8: {
        if (b.startsWith("\xEF\xBB\xBF"))
            b = b.sliced(3);
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Sequences that are not valid come out as U+FFFD instead of stopping the import.
        return d.decode(b);
    }
    case Codifica::Utf16LE:
    case Codifica::Utf16BE: {
        QStringDecoder d(codifica == Codifica::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
        if (b.startsWith(codifica == Codifica::Utf16LE ? "\xFF\xFE" : "\xFE\xFF"))
            b = b.sliced(2);
        return d.decode(b);
    }
    case Codifica::Windows1252:
        break;
    }
    return cp1252::decodifica(b.data(), b.size());
}

// Returns the first separator that splits at least 80% of the sampled records into the same number
// of fields, two or more. Failing that, the one with the best share, or a null QChar when none
// splits the text.
QChar trovaSeparatore(const QString &testo)
{
    QChar ripiego;
    double punteggioRipiego = 0;
    for (QChar sep : {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')}) {
        std::map<qsizetype, int> conteggi;
        qsizetype i = 0;
        qint64 riga = 1;
        int letti = 0;
        Record r;
        while (i < testo.size() && letti < RecordCampione) {
            prossimo(testo, i, sep, riga, r);
            if (r.vuoto())
                continue;
            // Records with faulty quoting are counted here but not in conteggi, so they lower the
            // score of a separator that does not fit the quotes.
            ++letti;
            if (!r.codaDopoVirgolette && !r.nonChiuso)
                ++conteggi[r.campi.size()];
        }
        if (letti == 0)
            return {};
        if (conteggi.empty())
            continue;
        // The map is ordered and max_element returns the first of equals, so a tie goes to the
        // smaller field count.
        const auto moda = std::max_element(conteggi.begin(), conteggi.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        // One field a record means that this separator does not divide the text.
        if (moda->first < 2)
            continue;
        // The share of records with the commonest field count: ";" and ","
        // both split "P1;100,5;200,5" into three, so the order decides.
        const double punteggio = double(moda->second) / letti;
        if (punteggio >= 0.8)
            return sep;
        // Strictly greater, so on equal scores the separator tried earlier stays.
        if (punteggio > punteggioRipiego) {
            ripiego = sep;
            punteggioRipiego = punteggio;
        }
    }
    return ripiego;
}

std::vector<Record> leggi(const QString &testo, QChar separatore)
{
    std::vector<Record> record;
    qsizetype i = 0;
    qint64 riga = 1;
    // A line end that closes the text adds no record, while a blank line in the middle gives one
    // with a single empty field.
    while (i < testo.size())
        record.push_back(prossimo(testo, i, separatore, riga));
    return record;
}

namespace {

qsizetype larghezza(Codifica c)
{
    // One byte is enough for UTF-8 too: the bytes of its longer sequences are all 80 or above and
    // cannot be mistaken for a quote or a line end.
    return c == Codifica::Utf16LE || c == Codifica::Utf16BE ? 2 : 1;
}

qsizetype lunghezzaBom(QByteArrayView b, Codifica c)
{
    // A mark is skipped only if it is the one of the chosen encoding.
    if (c == Codifica::Utf8 && b.startsWith("\xEF\xBB\xBF"))
        return 3;
    if ((c == Codifica::Utf16LE && b.startsWith("\xFF\xFE")) || (c == Codifica::Utf16BE && b.startsWith("\xFE\xFF")))
        return 2;
    return 0;
}

// The character at byte i (a code unit in UTF-16; every byte of the others
// is ASCII only as itself).
char16_t unita(QByteArrayView b, qsizetype i, Codifica c)
{
    // Through unsigned char, because a negative char would spread its sign over the upper byte.
    const auto u = [&](qsizetype k) { return char16_t(static_cast<unsigned char>(b[k])); };
    if (c == Codifica::Utf16LE)
        return char16_t(u(i) | u(i + 1) << 8);
    if (c == Codifica::Utf16BE)
        return char16_t(u(i) << 8 | u(i + 1));
    return u(i);
}

// Where a block that starts at `da` ends: the first line end at or past
// `almeno` bytes that the record reader would take as one, its state
// carried in `stato` from block to block; or the end of the data.
qsizetype fineBlocco(QByteArrayView b, qsizetype da, qsizetype almeno, Codifica c, QChar sep, StatoBlocco &stato)
{
    const qsizetype w = larghezza(c);
    if (w == 1 && stato != StatoBlocco::Quotato) {
        // Without a quote up to the first line end past `almeno`, that
        // line end ends the block: found by the bytes alone (in UTF-8 and
        // Windows-1252 a quote and the line ends are single bytes).
        const char *p = b.data();
        const qsizetype n = b.size();
        for (qsizetype i = da + almeno; i < n; ++i) {
            if (p[i] != '\n' && !(p[i] == '\r' && i + 2 <= n && p[i + 1] != '\n'))
                continue;
            if (std::memchr(p + da, '"', size_t(i + 1 - da)))
                break;
            stato = StatoBlocco::InizioCampo;
            return i + 1;
        }
    }
    const qsizetype n = b.size() - (b.size() - da) % w;
    const char16_t separatore = sep.unicode();
    for (qsizetype i = da; i + w <= n; i += w) {
        const char16_t u = unita(b, i, c);
        const bool fineRiga = u == u'\n' || u == u'\r';
        switch (stato) {
        case StatoBlocco::InizioCampo:
        case StatoBlocco::NonQuotato:
        case StatoBlocco::DopoQuotato:
            if (stato == StatoBlocco::DopoQuotato && u == u'"') {
                stato = StatoBlocco::Quotato; // a doubled quote inside
                continue;
            }
            if (stato == StatoBlocco::InizioCampo && u == u'"') {
                stato = StatoBlocco::Quotato;
                continue;
            }
            if (!sep.isNull() && u == separatore) {
                stato = StatoBlocco::InizioCampo;
                continue;
            }
            if (fineRiga) {
                stato = StatoBlocco::InizioCampo;
                // After LF, or after a CR that no LF follows.
                if (i - da >= almeno && (u == u'\n' || (i + 2 * w <= n && unita(b, i + w, c) != u'\n')))
                    return i + w;
                continue;
            }
            stato = StatoBlocco::NonQuotato;
            break;
        case StatoBlocco::Quotato:
            if (u == u'"')
                stato = StatoBlocco::DopoQuotato;
            break;
        }
    }
    return b.size();
}

QString decodificaBlocco(QByteArrayView b, Codifica c)
{
    switch (c) {
    case Codifica::Utf8:
        // A fresh decoder for each block is enough, because a block ends after a line end or with
        // the data, not in the middle of a character.
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless).decode(b);
    case Codifica::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(b);
    case Codifica::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(b);
    case Codifica::Windows1252:
        break;
    }
    return cp1252::decodifica(b.data(), b.size());
}

} // namespace

LettoreFile::LettoreFile(QByteArrayView dati, Codifica codifica, QChar separatore, qsizetype blocco)
    : m_dati(dati), m_codifica(codifica), m_separatore(separatore), m_blocco(blocco),
      m_pos(lunghezzaBom(dati, codifica))
{
}

// Replaces the text with the next block. m_stato and m_riga carry over, so quoting and line
// numbers continue as if the text were whole.
void LettoreFile::carica()
{
    const qsizetype fine = fineBlocco(m_dati, m_pos, m_blocco, m_codifica, m_separatore, m_stato);
    m_testo = decodificaBlocco(m_dati.sliced(m_pos, fine - m_pos), m_codifica);
    m_pos = fine;
    m_i = 0;
}

bool LettoreFile::fine()
{
    // A loop, since a block might decode to no text while bytes remain.
    while (m_i >= m_testo.size() && m_pos < m_dati.size())
        carica();
    return m_i >= m_testo.size();
}

const Record &LettoreFile::prossimo()
{
    // Parses only what is already loaded: without a call to fine() first, the end of a block would
    // read as an empty record and advance the line count.
    csv::prossimo(m_testo, m_i, m_separatore, m_riga, m_record);
    return m_record;
}

QString inizio(QByteArrayView dati, Codifica codifica, qsizetype byte)
{
    const qsizetype da = lunghezzaBom(dati, codifica);
    StatoBlocco stato = StatoBlocco::InizioCampo;
    // Without a separator only a quote at the start of a line opens a quoted field. The sample
    // runs to the first line end at or past `byte` bytes, or to the end of the data.
    const qsizetype fine = fineBlocco(dati, da, byte, codifica, QChar(), stato);
    return decodificaBlocco(dati.sliced(da, fine - da), codifica);
}

const Record &Lettore::prossimo()
{
    csv::prossimo(m_testo, m_i, m_separatore, m_riga, m_record);
    // The same m_record is filled again at each call, so a caller that keeps a record must copy
    // it.
    return m_record;
}

QString campo(const QString &testo, QChar separatore)
{
    // Blanks at either end are quoted as well, to show that they belong to the value. Inner quotes
    // are doubled, the form the record parser turns back into one.
    const bool virgolette = testo.contains(separatore) || testo.contains(QLatin1Char('"')) ||
                            testo.contains(QLatin1Char('\r')) || testo.contains(QLatin1Char('\n')) ||
                            (!testo.isEmpty() && (testo.front().isSpace() || testo.back().isSpace()));
    if (!virgolette)
        return testo;
    QString q = testo;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString riga(const QStringList &campi, QChar separatore)
{
    QString r;
    for (qsizetype k = 0; k < campi.size(); ++k) {
        if (k > 0)
            r += separatore;
        r += campo(campi[k], separatore);
    }
    // The line end closes the record, so lines can simply be appended one after another; an empty
    // list gives a blank line.
    r += QStringLiteral("\r\n");
    return r;
}

QByteArray utf8ConBom(const QString &testo)
{
    // With the mark in front, rileva settles on UTF-8 and does not fall back to Windows-1252.
    return QByteArrayLiteral("\xEF\xBB\xBF") + testo.toUtf8();
}

} // namespace csv
