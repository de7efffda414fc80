#include "scambio/CsvPunti.h"

#include "base/Cp1252.h"
#include "base/Errore.h"
#include "database/ControlloPunto.h"
#include "scambio/ScritturaNumeri.h"
#include "scambio/UscitaABlocchi.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <tuple>

namespace csvPunti {
namespace {

// Shared by the two ways analizza gives up: no separator found, or no header and no record of
// three fields.
const QString TestoNonCsv = QStringLiteral("Il file non è un CSV di punti: nessuna riga ha le colonne nome, X e Y "
                                           "separate da \";\", \",\" o tabulazione");

// A header's name without case, blanks and a unit in brackets ("X (m)").
QString chiaveIntestazione(const QString &intestazione)
{
    // The bracketed part goes only at the end of the name, with the blanks before it: "X (m)"
    // becomes "x (m)", then "x". The text is already lower case here, so the names in colonnaDi
    // must be lower case too.
    static const QRegularExpression unita(QStringLiteral("\\s*[\\(\\[][^\\)\\]]*[\\)\\]]\\s*$"));
    QString k = intestazione.trimmed().toLower();
    k.remove(unita);
    return k.simplified();
}

// The kind of column a header's name gives, and whether it says north or
// east in words.
int colonnaDi(const QString &intestazione, bool *perNome = nullptr)
{
    static const std::array<QStringList, NumeroColonne> nomi = {{
        {QStringLiteral("nome"), QStringLiteral("name"), QStringLiteral("punto"), QStringLiteral("point"),
         QStringLiteral("id")},
        {QStringLiteral("x"), QStringLiteral("nord"), QStringLiteral("north"), QStringLiteral("northing"),
         QStringLiteral("n"), QStringLiteral("x=nord"), QStringLiteral("x nord")},
        {QStringLiteral("y"), QStringLiteral("est"), QStringLiteral("east"), QStringLiteral("easting"),
         QStringLiteral("e"), QStringLiteral("y=est"), QStringLiteral("y est")},
        {QStringLiteral("foglio"), QStringLiteral("sheet")},
        {QStringLiteral("note"), QStringLiteral("descrizione"), QStringLiteral("description"), QStringLiteral("code")},
    }};
    const QString chiave = chiaveIntestazione(intestazione);
    for (int c = 0; c < NumeroColonne; ++c)
        if (nomi[c].contains(chiave)) {
            if (perNome)
                *perNome = chiave != QLatin1String("x") && chiave != QLatin1String("y");
            return c;
        }
    return -1;
}

// The column of each kind in the header, -1 where it has none; nullopt
// when the row does not name at least two different columns (a row of
// data whose name happens to be "E", say) or holds a number (a point "Nord"
// whose note is "Est" is data all the same).
std::optional<Colonne> colonneIntestazione(const QStringList &campi, bool &assiDaNomi)
{
    if (std::any_of(campi.begin(), campi.end(), [](const QString &c) { return letturaNumeri::sembraNumero(c); }))
        return std::nullopt;
    Colonne colonne;
    colonne.fill(-1);
    int trovate = 0;
    bool nord = false, est = false;
    for (int k = 0; k < campi.size(); ++k) {
        bool perNome = false;
        const int c = colonnaDi(campi[k], &perNome);
        // The first column of a kind wins and a repeat is not counted, so "E;E;E" finds one kind
        // and is taken as data, while "Nome;Nord;Est" gives columns 0, 1, 2, -1, -1 with both axes
        // named in words.
        if (c >= 0 && colonne[c] < 0) {
            colonne[c] = k;
            ++trovate;
            if (c == X)
                nord = perNome;
            if (c == Y)
                est = perNome;
        }
    }
    if (trovate < 2)
        return std::nullopt;
    // Set only once the row is accepted as a header, and only if both axes are in words: "Nord;Y"
    // leaves it false.
    assiDaNomi = nord && est;
    return colonne;
}

// The field's text without a share of it: valid until the reader's next
// record, and no reference count to touch a million times.
QString campo(const csv::Record &r, int colonna)
{
    if (colonna < 0 || colonna >= r.campi.size())
        return QString();
    const QString &c = r.campi[colonna];
    return QString::fromRawData(c.constData(), c.size());
}

// How many LF bytes the data holds, eight at a time.
qsizetype contaLf(const QByteArray &dati)
{
    const char *p = dati.constData();
    const qsizetype n = dati.size();
    qsizetype k = 0, conto = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + k, sizeof w);
        const std::uint64_t x = w ^ 0x0A0A0A0A0A0A0A0Au;
        const std::uint64_t zero = ~(((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | x | 0x7F7F7F7F7F7F7F7Fu);
        conto += qsizetype(((zero >> 7) * 0x0101010101010101u) >> 56);
    }
    for (; k < n; ++k)
        conto += p[k] == '\n';
    return conto;
}

// At least the records the data holds, without counting far beyond them.
qsizetype righeAlPiu(const QByteArray &dati)
{
    return std::min<qsizetype>(contaLf(dati) + 1, dati.size() / 6 + 1);
}

// True only for an unquoted field made wholly of ASCII digits: "512" passes; "-512", "5.2" and an
// empty field do not. It checks the range itself, so a column past the end of the row may be asked
// for.
bool cifreNude(const csv::Record &r, int k)
{
    if (k < 0 || k >= r.campi.size() || r.traVirgolette(k) || r.campi[k].isEmpty())
        return false;
    return std::all_of(r.campi[k].begin(), r.campi[k].end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Eight bytes of a name from `da`, as a big-endian word: the words at 0, 8
// and 13 compare as the 21 bytes do.
std::uint64_t parolaNome(const ChiaveNome &k, int da)
{
    static_assert(sizeof(ChiaveNome) == 21);
    std::uint64_t w;
    std::memcpy(&w, k.data() + da, sizeof w);
    return qFromBigEndian(w);
}

// Sheet and note may be missing, name and both coordinates may not. Once this has passed, the X
// and Y columns can be used as indices after a check against the row's length alone.
void verificaColonne(const Lettura &l)
{
    if (l.colonne[Nome] < 0 || l.colonne[X] < 0 || l.colonne[Y] < 0)
        throw Errore(QStringLiteral("L'intestazione del file non nomina le colonne del nome e delle coordinate "
                                    "(nome, x, y)"));
}

} // namespace

// The zeros after the name matter: keys are compared as whole arrays, so leftover bytes past the
// length would make equal names differ. The length is capped to stay inside the array. As it comes
// first, shorter names sort before longer ones, and the names in `presenti` must be sorted in this
// same order.
ChiaveNome chiaveNome(const TRecordPunto &r)
{
    ChiaveNome k{};
    const int n = std::min<int>(r.byte[0], TRecordPunto::MaxNome);
    k[0] = std::uint8_t(n);
    std::copy_n(r.byte.begin() + 1, n, k.begin() + 1);
    return k;
}

QString testoNome(const ChiaveNome &k)
{
    return cp1252::decodifica(reinterpret_cast<const char *>(k.data() + 1), k[0]);
}

namespace {

// What a reading that also finds the decimal marks gathers from every
// record besides the points: the evidence `analizza` weighs.
struct Prova
{
    letturaNumeri::Prove prove;
    bool almenoTre = false;

    void aggiungi(const csv::Record &r, const Lettura &l)
    {
        almenoTre = almenoTre || r.campi.size() >= 3;
        for (int c : {l.colonne[X], l.colonne[Y]})
            if (c < r.campi.size())
                prove.aggiungi(r.campi[c], r.traVirgolette(c), l.separatore, r.riga);
    }
};

// The header (the first record that is not empty, where it names the
// columns), then the evidence of up to `quanti` records after it.
template <typename Lettore> void leggiCampione(Lettore &lettore, Lettura &l, Prova &prova, qint64 quanti)
{
    bool primo = true;
    for (qint64 letti = 0; letti < quanti && !lettore.fine();) {
        const csv::Record &r = lettore.prossimo();
        if (r.vuoto())
            continue;
        if (primo) {
            primo = false;
            if (auto c = colonneIntestazione(r.campi, l.assiDaNomi)) {
                l.colonne = *c;
                l.intestazione = true;
                verificaColonne(l);
                continue;
            }
        }
        ++letti;
        prova.aggiungi(r, l);
    }
}

// analizza's weighing of the whole file's evidence.
template <typename Lettore> void analizzaTutto(Lettore &lettore, Lettura &l)
{
    Prova prova;
    leggiCampione(lettore, l, prova, std::numeric_limits<qint64>::max());
    if (!l.intestazione && !prova.almenoTre)
        throw Errore(TestoNonCsv);
    l.segni = prova.prove.segni(l.separatore);
}

} // namespace

Lettura analizza(const QByteArray &dati, std::optional<csv::Codifica> codifica, QChar separatore)
{
    Lettura l;
    const csv::Rilevamento ril = csv::rileva(dati);
    l.codifica = codifica.value_or(ril.codifica);
    const QChar sep = separatore.isNull() ? csv::trovaSeparatore(csv::inizio(dati, l.codifica)) : separatore;
    if (sep.isNull())
        throw Errore(TestoNonCsv);
    l.separatore = sep;
    csv::LettoreFile lettore(dati, l.codifica, sep);
    analizzaTutto(lettore, l);
    return l;
}

Lettura analizza(const RecordDelFile &file)
{
    Lettura l;
    l.codifica = file.codifica();
    l.separatore = file.separatore();
    RecordDelFile::Lettore lettore(file);
    analizzaTutto(lettore, l);
    return l;
}

namespace {

// importa's reading of every record, with the encoding already found;
// `linee`, at least the records there are.  With `prova`, it also gathers
// from each record what analizza would.
template <typename Lettore>
Importazione leggiPunti(Lettore &lettore, qsizetype linee, const Lettura &lettura, csv::Rilevamento rilevamento,
                        const TRecordPunto &iniziale, const std::vector<ChiaveNome> &presenti, Prova *prova,
                        Avanzamento *avanzamento)
{
    verificaColonne(lettura);
    if (lettura.segni.contraddetto) {
        const auto righe = [](const QList<qint64> &r, qint64 quante) {
            QStringList t;
            for (qint64 n : r)
                t << QString::number(n);
            return (quante == 1 ? QStringLiteral("alla riga ") : QStringLiteral("alle righe ")) +
                   t.join(QStringLiteral(", ")) +
                   (quante > r.size() ? QStringLiteral(" e altre %1").arg(quante - r.size()) : QString());
        };
        throw Errore(QStringLiteral("Il file si contraddice sul separatore decimale: «,» %1, «.» %2. Scegliere il "
                                    "separatore decimale: finché non è scelto non si importa nulla.")
                         .arg(righe(lettura.segni.righeVirgola, lettura.segni.proveVirgola),
                              righe(lettura.segni.righePunto, lettura.segni.provePunto)));
    }
    Importazione imp;
    imp.lettura = lettura;
    imp.rilevamento = std::move(rilevamento);
    imp.buffer = iniziale;
    const bool righeNonUtf8 = lettura.codifica == csv::Codifica::Utf8 && imp.rilevamento.totaleRigheNonUtf8 > 0;
    const QChar sep = lettura.separatore;
    const int ultimaColonna = *std::max_element(lettura.colonne.begin(), lettura.colonne.end());

    const letturaNumeri::Segni segni = lettura.segni;
    const std::function<std::optional<controlloPunto::Rifiuto>(controlloPunto::Campo, const QString &, double &)>
        coordinata = [&segni](controlloPunto::Campo c, const QString &testo,
                              double &valore) -> std::optional<controlloPunto::Rifiuto> {
        const letturaNumeri::Esito e = letturaNumeri::leggi(testo, segni);
        if (e.letto) {
            valore = e.valore;
            return std::nullopt;
        }
        const bool x = c == controlloPunto::Campo::X;
        if (e.motivo.isEmpty())
            return controlloPunto::Rifiuto{c, x ? QStringLiteral("Verificare il valore di X Nord")
                                                : QStringLiteral("Verificare il valore di Y Est")};
        return controlloPunto::Rifiuto{c, (x ? QStringLiteral("X Nord: ") : QStringLiteral("Y Est: ")) + e.motivo};
    };

    std::array<qint64, 65> conteggi{};
    std::vector<qint64> righe;
    // Room for every line at once: growing by doubling would hold twice the
    // records for a moment.
    imp.record.reserve(size_t(linee));
    righe.reserve(size_t(linee));
    bool primo = true;
    qint64 letture = 0;
    while (!lettore.fine()) {
        const csv::Record &r = lettore.prossimo();
        if (avanzamento && (++letture & 4095) == 0) {
            avanzamento->letti = lettore.letti();
            if (avanzamento->ferma)
                throw Errore(testoInterrotto());
        }
        if (r.vuoto())
            continue;
        if (primo) {
            primo = false;
            if (lettura.intestazione) {
                // Copies of their own: the reader's fields may stand in its text.
                for (const QString &c : r.campi)
                    imp.campiIntestazione << QString(c.constData(), c.size());
                continue;
            }
        }
        if (prova)
            prova->aggiungi(r, lettura);
        ++conteggi[std::min<qsizetype>(r.campi.size(), 64)];
        if (righeNonUtf8 && std::any_of(r.campi.begin(), r.campi.end(),
                                        [](const QString &c) { return c.contains(QChar::ReplacementCharacter); })) {
            imp.scartate.push_back({r.riga, QStringLiteral("La riga contiene byte che non sono UTF-8: se il file "
                                                           "è in Windows-1252 sceglierne la codifica")});
            continue;
        }
        // A quote never closed takes every line after it into one field.
        if (r.nonChiuso) {
            imp.scartate.push_back({r.riga, QStringLiteral("Le virgolette aperte in questa riga non si chiudono: "
                                                           "il campo prenderebbe tutte le righe fino alla fine "
                                                           "del file")});
            continue;
        }
        // Text after a closing quote would be glued onto the field ("1,5"7
        // read as 1,57): which of the two the file meant is a guess.
        if (r.codaDopoVirgolette) {
            imp.scartate.push_back({r.riga, QStringLiteral("Dopo le virgolette di chiusura di un campo c'è altro testo "
                                                           "prima del separatore: il campo non si può leggere senza "
                                                           "indovinare")});
            continue;
        }
        // A line is read whole: fields beyond the columns are refused
        // unless blank (spreadsheets pad rows with empty cells).
        const qsizetype colonne =
            std::max<qsizetype>(ultimaColonna + 1, lettura.intestazione ? imp.campiIntestazione.size() : 0);
        qsizetype piene = r.campi.size();
        while (piene > colonne && r.campi[piene - 1].trimmed().isEmpty())
            --piene;
        if (piene > colonne) {
            imp.scartate.push_back(
                {r.riga,
                 QStringLiteral("La riga ha %1 campi, più delle %2 colonne %3: nessun campo viene tralasciato")
                     .arg(QString::number(piene), QString::number(colonne),
                          lettura.intestazione ? QStringLiteral("dell'intestazione") : QStringLiteral("trovate"))});
            continue;
        }
        // "P1,512,345,100,500": with "," between the fields, unquoted
        // decimal commas split each coordinate in two.
        if (sep == QLatin1Char(',') && !lettura.intestazione &&
            !(segni.decimaleCerto && segni.decimale == QLatin1Char('.')) && piene > 3 &&
            cifreNude(r, lettura.colonne[X]) && cifreNude(r, lettura.colonne[Y]) &&
            cifreNude(r, lettura.colonne[Y] + 1)) {
            imp.scartate.push_back(
                {r.riga,
                 QStringLiteral("Con «,» tra i campi, la riga si legge X = %1, Y = %2 oppure con la virgola "
                                "decimale X = %1,%2, Y = %3,…: nulla nel file stabilisce quale")
                     .arg(r.campi[lettura.colonne[X]], r.campi[lettura.colonne[Y]], r.campi[lettura.colonne[Y] + 1])});
            continue;
        }
        const controlloPunto::Testi testi{campo(r, lettura.colonne[Nome]), campo(r, lettura.colonne[X]),
                                          campo(r, lettura.colonne[Y]), campo(r, lettura.colonne[Foglio]).trimmed(),
                                          campo(r, lettura.colonne[Note])};
        if (const auto rifiuto = controlloPunto::controlla(testi, imp.buffer, &coordinata)) {
            imp.scartate.push_back({r.riga, rifiuto->messaggio});
        } else {
            imp.record.push_back(imp.buffer);
            righe.push_back(r.riga);
        }
    }
    imp.numeroCampi = int(std::max_element(conteggi.begin(), conteggi.end()) - conteggi.begin());
    if (lettura.intestazione)
        imp.numeroCampi = std::max<int>(imp.numeroCampi, int(imp.campiIntestazione.size()));

    // Names already present: in the database, or on an earlier line.  The
    // names sorted as three words each with their line's index, so that
    // equal names keep the file's order.
    struct Chiave
    {
        std::uint64_t a, b, c;
        std::uint32_t i;
    };
    std::vector<Chiave> chiavi(imp.record.size());
    for (size_t i = 0; i < chiavi.size(); ++i) {
        const ChiaveNome k = chiaveNome(imp.record[i]);
        chiavi[i] = {parolaNome(k, 0), parolaNome(k, 8), parolaNome(k, 13), std::uint32_t(i)};
    }
    std::sort(chiavi.begin(), chiavi.end(), [](const Chiave &x, const Chiave &y) {
        return std::tie(x.a, x.b, x.c, x.i) < std::tie(y.a, y.b, y.c, y.i);
    });
    const auto stesso = [](const Chiave &x, const Chiave &y) { return x.a == y.a && x.b == y.b && x.c == y.c; };
    std::vector<char> doppio(chiavi.size(), 0);
    for (size_t i = 0; i < chiavi.size();) {
        size_t j = i;
        while (j < chiavi.size() && stesso(chiavi[j], chiavi[i]))
            ++j;
        const bool nelDatabase = !presenti.empty() && std::binary_search(presenti.begin(), presenti.end(),
                                                                         chiaveNome(imp.record[chiavi[i].i]));
        for (size_t k = nelDatabase ? i : i + 1; k < j; ++k)
            doppio[chiavi[k].i] = nelDatabase ? 2 : 1;
        i = j;
    }
    std::vector<Chiave>().swap(chiavi);
    size_t tenuti = 0;
    for (size_t i = 0; i < imp.record.size(); ++i) {
        if (doppio[i]) {
            imp.doppi.push_back({righe[i], chiaveNome(imp.record[i]), doppio[i] == 2, i, TRecordPunto()});
            if (!lettura.importaDoppi)
                imp.doppi.back().record = imp.record[i];
        }
        if (!doppio[i] || lettura.importaDoppi)
            imp.record[tenuti++] = imp.record[i];
    }
    imp.record.resize(tenuti);
    return imp;
}

void verificaPunti(const Importazione &imp)
{
    if (imp.record.empty() && imp.scartate.empty() && imp.doppi.empty())
        throw Errore(QStringLiteral("Il file non contiene punti da importare"));
}

bool stessiSegni(const letturaNumeri::Segni &a, const letturaNumeri::Segni &b)
{
    return a.decimale == b.decimale && a.migliaia == b.migliaia && a.decimaleCerto == b.decimaleCerto;
}

// How many records of the file's beginning the decimal marks are first
// guessed on.
constexpr int RecordCampione = 2000;

} // namespace

QString testoInterrotto()
{
    return QStringLiteral("Controllo del file interrotto: nulla da importare");
}

Importazione importa(const QByteArray &dati, const Lettura &lettura, const TRecordPunto &iniziale,
                     const std::vector<ChiaveNome> &presenti, Avanzamento *avanzamento)
{
    csv::LettoreFile lettore(dati, lettura.codifica, lettura.separatore);
    Importazione imp =
        leggiPunti(lettore, righeAlPiu(dati), lettura, csv::rileva(dati), iniziale, presenti, nullptr, avanzamento);
    verificaPunti(imp);
    return imp;
}

Importazione importa(const RecordDelFile &file, const Lettura &lettura, const TRecordPunto &iniziale,
                     const std::vector<ChiaveNome> &presenti)
{
    Q_ASSERT(lettura.codifica == file.codifica() && lettura.separatore == file.separatore());
    RecordDelFile::Lettore lettore(file);
    Importazione imp =
        leggiPunti(lettore, file.quanti(), lettura, file.rilevamento(), iniziale, presenti, nullptr, nullptr);
    verificaPunti(imp);
    return imp;
}

void scegliDoppi(Importazione &imp, bool importaDoppi)
{
    if (imp.lettura.importaDoppi == importaDoppi)
        return;
    imp.lettura.importaDoppi = importaDoppi;
    std::vector<TRecordPunto> &r = imp.record;
    if (importaDoppi) {
        // Back in their places, from the last: each record moves once.
        size_t da = r.size();
        r.resize(r.size() + imp.doppi.size());
        size_t a = r.size();
        for (size_t j = imp.doppi.size(); j-- > 0;) {
            Doppio &d = imp.doppi[j];
            while (a - 1 > d.posizione)
                r[--a] = r[--da];
            r[--a] = d.record;
            d.record = TRecordPunto();
        }
    } else {
        size_t tenuti = 0, j = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            if (j < imp.doppi.size() && imp.doppi[j].posizione == i)
                imp.doppi[j++].record = r[i];
            else
                r[tenuti++] = r[i];
        }
        r.resize(tenuti);
    }
}

Importazione primaLettura(const QByteArray &dati, const TRecordPunto &iniziale, const std::vector<ChiaveNome> &presenti,
                          QString *rifiuto)
{
    // What analizza finds on the file's beginning: encoding (that one on
    // every byte), separator, header and columns.
    csv::Rilevamento ril = csv::rileva(dati);
    Lettura l;
    l.codifica = ril.codifica;
    const QChar sep = csv::trovaSeparatore(csv::inizio(dati, l.codifica));
    if (sep.isNull())
        throw Errore(TestoNonCsv);
    l.separatore = sep;
    Prova campione;
    {
        csv::LettoreFile lettore(dati, l.codifica, sep);
        leggiCampione(lettore, l, campione, RecordCampione);
    }
    // The points read with the marks the beginning suggests, while every
    // record's evidence is gathered; read again in the rare file whose
    // later lines settle the marks otherwise.
    l.segni = campione.prove.segni(sep);
    // A beginning that contradicts itself is read provisionally all the
    // same: the refusal names the whole file's lines, once they are known.
    l.segni.contraddetto = false;
    Prova prova;
    csv::LettoreFile lettore(dati, l.codifica, sep);
    Importazione imp = leggiPunti(lettore, righeAlPiu(dati), l, ril, iniziale, presenti, &prova, nullptr);
    if (!l.intestazione && !prova.almenoTre)
        throw Errore(TestoNonCsv);
    const letturaNumeri::Segni segni = prova.prove.segni(sep);
    try {
        if (!stessiSegni(segni, l.segni) || segni.contraddetto) {
            l.segni = segni;
            imp = Importazione(); // never two imports in memory
            csv::LettoreFile di(dati, l.codifica, sep);
            imp = leggiPunti(di, righeAlPiu(dati), l, std::move(ril), iniziale, presenti, nullptr, nullptr);
        }
        verificaPunti(imp);
    } catch (const Errore &e) {
        if (!rifiuto)
            throw;
        *rifiuto = e.testo();
        imp = Importazione();
        imp.lettura = l;
    }
    return imp;
}

Importazione importa(const QByteArray &dati, const TRecordPunto &iniziale, const std::vector<ChiaveNome> &presenti)
{
    return primaLettura(dati, iniziale, presenti, nullptr);
}

RecordDelFile::RecordDelFile(const QByteArray &dati, csv::Codifica codifica, QChar separatore)
    : m_codifica(codifica), m_separatore(separatore), m_rilevamento(csv::rileva(dati))
{
    if (dati.size() >= std::numeric_limits<qint32>::max())
        throw Errore(QStringLiteral("Il file è troppo grande per l'anteprima"));
    m_testo.reserve(codifica == csv::Codifica::Utf16LE || codifica == csv::Codifica::Utf16BE ? dati.size() / 2
                                                                                             : dati.size());
    m_voci.reserve(size_t(righeAlPiu(dati)));
    csv::LettoreFile lettore(dati, codifica, separatore);
    while (!lettore.fine()) {
        const csv::Record &r = lettore.prossimo();
        m_voci.push_back({r.riga, r.virgolette, quint32(m_inizi.size()), r.codaDopoVirgolette, r.nonChiuso});
        for (const QString &c : r.campi) {
            m_inizi.push_back(quint32(m_testo.size()));
            m_testo += c;
        }
    }
    m_inizi.push_back(quint32(m_testo.size()));
    m_testo.squeeze();
    m_inizi.shrink_to_fit();
    m_voci.shrink_to_fit();
}

const csv::Record &RecordDelFile::Lettore::prossimo()
{
    const Voce &v = m_file.m_voci[m_i];
    const quint32 fine =
        m_i + 1 < m_file.m_voci.size() ? m_file.m_voci[m_i + 1].primoCampo : quint32(m_file.m_inizi.size() - 1);
    ++m_i;
    csv::Record &r = m_record;
    r.riga = v.riga;
    r.virgolette = v.virgolette;
    r.codaDopoVirgolette = v.codaDopoVirgolette;
    r.nonChiuso = v.nonChiuso;
    r.campi.resize(qsizetype(fine - v.primoCampo));
    const QChar *testo = m_file.m_testo.constData();
    for (quint32 k = v.primoCampo; k < fine; ++k) {
        const quint32 da = m_file.m_inizi[k];
        r.campi[qsizetype(k - v.primoCampo)] = QString::fromRawData(testo + da, qsizetype(m_file.m_inizi[k + 1] - da));
    }
    return r;
}

namespace {

// A coordinate for the CSV export: "1,234" would read as a thousand as
// well, so a number of one to three digits and exactly three decimals gets
// a fourth, zero ("1,2340"), and reads one way only, here and anywhere.
int scriviCoordinata(char *buf, double valore)
{
    int n = scritturaNumeri::scrivi(buf, valore, ',');
    const char *virgola = static_cast<const char *>(std::memchr(buf, ',', size_t(n)));
    // With an exponent the last digits belong to the power of ten, and a zero after them would
    // change the value.
    if (virgola && !std::memchr(buf, 'E', size_t(n))) {
        const int prima = int(virgola - buf) - (buf[0] == '-' ? 1 : 0);
        const int dopo = n - int(virgola - buf) - 1;
        // "-12,345" has two digits before the comma and becomes "-12,3450". "0,123" and "1234,567"
        // stay as they are: no thousands group starts with a lone zero or has four digits.
        if (dopo == 3 && prima >= 1 && prima <= 3 && buf[buf[0] == '-' ? 1 : 0] != '0')
            buf[n++] = '0';
    }
    return n;
}

} // namespace

QString coordinata(double valore)
{
    char buf[scritturaNumeri::LunghezzaMassima];
    // The buffer has no terminator; the length returned marks the end of the text.
    return QString::fromLatin1(buf, scriviCoordinata(buf, valore));
}

QByteArray esporta(const std::vector<TRecordPunto> &record)
{
    QByteArray t;
    // About 60 bytes a point: one allocation, no copies on the way.
    t.reserve(qsizetype(record.size()) * 64 + 64);
    QBuffer buffer(&t);
    buffer.open(QIODevice::WriteOnly);
    esporta(buffer, record);
    return t;
}

void esporta(QIODevice &dispositivo, const std::vector<TRecordPunto> &record)
{
    // Every coordinate checked before a byte is written.
    for (const TRecordPunto &r : record)
        if (!std::isfinite(r.X()) || !std::isfinite(r.Y()))
            throw Errore(QStringLiteral("Il punto «%1» ha una coordinata che non è un numero: nessun file scritto")
                             .arg(r.Nome()));

    const QChar sep = QLatin1Char(';');
    UscitaABlocchi uscita(dispositivo);
    uscita.aggiungi("\xEF\xBB\xBF", 3);
    // csv::riga ends the header with CR LF itself, while the rows below add their own.
    const QByteArray intestazione = csv::riga({QStringLiteral("Nome"), QStringLiteral("X"), QStringLiteral("Y"),
                                               QStringLiteral("Foglio"), QStringLiteral("Note")},
                                              sep)
                                        .toUtf8();
    uscita.aggiungi(intestazione.constData(), intestazione.size());
    // Straight into UTF-8, a field at a time.
    const auto testo = [&](const QString &s) {
        // An empty field writes nothing, and the separators around it keep its place.
        if (s.isEmpty())
            return;
        const QByteArray b = csv::campo(s, sep).toUtf8();
        uscita.aggiungi(b.constData(), b.size());
    };
    for (const TRecordPunto &r : record) {
        testo(r.Nome());
        uscita.aggiungi(';');
        // Room for the worst case: two coordinates, three separators and up to four characters of
        // sheet number, written directly without a temporary string.
        char *p = uscita.spazio(2 * scritturaNumeri::LunghezzaMassima + 8);
        char *q = p;
        q += scriviCoordinata(q, r.X());
        *q++ = ';';
        q += scriviCoordinata(q, r.Y());
        *q++ = ';';
        q = std::to_chars(q, q + 4, unsigned(r.Foglio())).ptr;
        *q++ = ';';
        // Only the bytes really filled are counted, and before the note is added, so that it
        // follows the last separator.
        uscita.avanza(q - p);
        testo(r.Note());
        uscita.aggiungi("\r\n", 2);
    }
    // Must come last: it sends out what is still waiting in the current block.
    uscita.svuota();
}

} // namespace csvPunti
