#include "scambio/CsvPunti.h"

#include "database/ControlloPunto.h"
#include "scambio/Csv.h"
#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace csvPunti {
namespace {

enum Colonna { Nome, X, Y, Foglio, Note, NumeroColonne };

int colonnaDi(const QString &intestazione)
{
    static const std::array<QStringList, NumeroColonne> nomi = {{
        {QStringLiteral("nome"), QStringLiteral("name"), QStringLiteral("punto")},
        {QStringLiteral("x"), QStringLiteral("nord"), QStringLiteral("n"), QStringLiteral("x=nord"),
         QStringLiteral("x nord")},
        {QStringLiteral("y"), QStringLiteral("est"), QStringLiteral("e"), QStringLiteral("y=est"),
         QStringLiteral("y est")},
        {QStringLiteral("foglio"), QStringLiteral("sheet")},
        {QStringLiteral("note"), QStringLiteral("descrizione")},
    }};
    const QString chiave = intestazione.trimmed().toLower();
    for (int c = 0; c < NumeroColonne; ++c)
        if (nomi[c].contains(chiave))
            return c;
    return -1;
}

// The column of each kind in the header, -1 where it has none; nullopt
// when the row does not name at least two different columns (a row of
// data whose name happens to be "E", say).
std::optional<std::array<int, NumeroColonne>> colonneIntestazione(const QStringList &campi)
{
    std::array<int, NumeroColonne> colonne;
    colonne.fill(-1);
    int trovate = 0;
    for (int k = 0; k < campi.size(); ++k) {
        const int c = colonnaDi(campi[k]);
        if (c >= 0 && colonne[c] < 0) {
            colonne[c] = k;
            ++trovate;
        }
    }
    if (trovate < 2)
        return std::nullopt;
    return colonne;
}

// Which of "," and "." is the file's decimal separator, by majority of the
// coordinate fields: a field with both votes for the one that comes last.
QChar trovaDecimale(const std::vector<csv::Record> &record, qsizetype primo, const std::array<int, NumeroColonne> &col,
                    QChar separatore)
{
    if (separatore == QLatin1Char(','))
        return QLatin1Char('.');
    qint64 virgole = 0, punti = 0;
    for (qsizetype i = primo; i < qsizetype(record.size()); ++i)
        for (int c : {col[X], col[Y]}) {
            if (c >= record[i].campi.size())
                continue;
            const QString &f = record[i].campi[c];
            const qsizetype v = f.lastIndexOf(QLatin1Char(',')), p = f.lastIndexOf(QLatin1Char('.'));
            if (v > p)
                ++virgole;
            else if (p > v)
                ++punti;
        }
    return punti > virgole ? QLatin1Char('.') : QLatin1Char(',');
}

// The number text with the file's decimal separator turned into the comma
// the reading always takes.  Thousands grouped by the other separator are
// taken only in whole groups of three ("1.234.567,5"); any other use of it
// leaves the text unreadable, so the line is refused rather than misread.
QString numero(const QString &testo, QChar decimale)
{
    const QChar gruppo = decimale == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    QString t = testo;
    if (t.contains(gruppo)) {
        static const QRegularExpression punto(QStringLiteral("^\\s*[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?\\s*$"));
        static const QRegularExpression virgola(QStringLiteral("^\\s*[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?\\s*$"));
        if (!(gruppo == QLatin1Char('.') ? punto : virgola).match(t).hasMatch())
            return QStringLiteral("?");
        t.remove(gruppo);
    }
    if (decimale != QLatin1Char(','))
        t.replace(decimale, QLatin1Char(','));
    return t;
}

QString campo(const csv::Record &r, int colonna)
{
    return colonna >= 0 && colonna < r.campi.size() ? r.campi[colonna] : QString();
}

} // namespace

Importazione importa(const QByteArray &dati, const TRecordPunto &iniziale)
{
    const csv::Testo testo = csv::decodifica(dati);
    const QChar sep = csv::trovaSeparatore(testo.testo);
    if (sep.isNull())
        throw Errore(QStringLiteral("Il file non è un CSV di punti: nessuna riga ha le colonne nome, X e Y separate "
                                    "da \";\", \",\" o tabulazione"));
    const std::vector<csv::Record> record = csv::leggi(testo.testo, sep);

    Importazione imp;
    imp.codifica = testo.codifica;
    imp.separatore = sep;

    qsizetype primo = 0;
    while (primo < qsizetype(record.size()) && record[primo].vuoto())
        ++primo;
    std::array<int, NumeroColonne> col = {0, 1, 2, 3, 4};
    if (primo < qsizetype(record.size())) {
        if (auto intestazione = colonneIntestazione(record[primo].campi)) {
            col = *intestazione;
            imp.intestazione = true;
            ++primo;
            if (col[Nome] < 0 || col[X] < 0 || col[Y] < 0)
                throw Errore(QStringLiteral("L'intestazione del file non nomina le colonne del nome e delle "
                                            "coordinate (nome, x, y)"));
        }
    }
    if (!imp.intestazione &&
        std::none_of(record.begin(), record.end(), [](const csv::Record &r) { return r.campi.size() >= 3; }))
        throw Errore(QStringLiteral("Il file non è un CSV di punti: nessuna riga ha le colonne nome, X e Y separate "
                                    "da \";\", \",\" o tabulazione"));
    imp.decimale = trovaDecimale(record, primo, col, sep);

    imp.buffer = iniziale;
    imp.record.reserve(record.size());
    for (qsizetype i = primo; i < qsizetype(record.size()); ++i) {
        const csv::Record &r = record[i];
        if (r.vuoto())
            continue;
        const controlloPunto::Testi testi{campo(r, col[Nome]), numero(campo(r, col[X]), imp.decimale),
                                          numero(campo(r, col[Y]), imp.decimale), campo(r, col[Foglio]).trimmed(),
                                          campo(r, col[Note])};
        if (const auto rifiuto = controlloPunto::controlla(testi, imp.buffer))
            imp.scartate.push_back({r.riga, rifiuto->messaggio});
        else
            imp.record.push_back(imp.buffer);
    }
    if (imp.record.empty() && imp.scartate.empty())
        throw Errore(QStringLiteral("Il file non contiene punti da importare"));
    return imp;
}

QString coordinata(double valore)
{
    char buf[64];
    const double a = std::fabs(valore);
    // Plain digits for survey-sized numbers, the exponent beyond them.
    const auto formato = a >= 1e-4 && a < 1e15 ? std::chars_format::fixed : std::chars_format::general;
    auto fine = std::to_chars(buf, buf + sizeof buf, valore, formato).ptr;
    QString s = QString::fromLatin1(buf, fine - buf).replace(QLatin1Char('.'), QLatin1Char(','));
    // The reading goes through extended precision; in the rare case where
    // the shortest digits round differently on the way, 17 significant
    // digits always come back whole.
    Esteso letto = 0;
    if (!numeri::prova(s, letto) || static_cast<double>(letto) != valore) {
        fine = std::to_chars(buf, buf + sizeof buf, valore, std::chars_format::general, 17).ptr;
        s = QString::fromLatin1(buf, fine - buf).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return s;
}

QByteArray esporta(const std::vector<TRecordPunto> &record)
{
    const QChar sep = QLatin1Char(';');
    QString t;
    t.reserve(qsizetype(record.size()) * 48 + 32);
    t += csv::riga({QStringLiteral("Nome"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Foglio"),
                    QStringLiteral("Note")},
                   sep);
    for (const TRecordPunto &r : record)
        t += csv::riga({r.Nome(), coordinata(r.X()), coordinata(r.Y()), QString::number(r.Foglio()), r.Note()}, sep);
    return csv::utf8ConBom(t);
}

QByteArray nomeGrezzo(const TRecordPunto &r)
{
    const int n = std::min<int>(r.byte[0], TRecordPunto::MaxNome);
    return QByteArray(reinterpret_cast<const char *>(r.byte.data() + 1), n);
}

qsizetype contaPresenti(const std::vector<TRecordPunto> &record, const QSet<QByteArray> &nomi)
{
    qsizetype n = 0;
    for (const TRecordPunto &r : record)
        if (nomi.contains(nomeGrezzo(r)))
            ++n;
    return n;
}

} // namespace csvPunti
