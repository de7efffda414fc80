#include "scambio/Csv.h"

#include "base/Cp1252.h"
#include "base/Errore.h"

#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace csv {
namespace {

// How much of the file the separator is judged on.
constexpr int RecordCampione = 200;

bool fineRiga(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Reads one record from position i; leaves i after its line end.  Counts
// the lines it passes, quoted line ends included.
Record prossimo(const QString &t, qsizetype &i, QChar sep, qint64 &riga)
{
    Record r;
    r.riga = riga;
    const qsizetype n = t.size();
    QString campo;
    for (;;) {
        campo.clear();
        if (i < n && t[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    break; // unclosed: the field runs to the end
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
        campo += QStringView(t).mid(inizio, i - inizio);
        r.campi.append(campo);
        if (i < n && t[i] == sep) {
            ++i;
            continue;
        }
        break;
    }
    if (i < n && t[i] == QLatin1Char('\r'))
        ++i;
    if (i < n && t[i] == QLatin1Char('\n'))
        ++i;
    ++riga;
    return r;
}

} // namespace

bool Record::vuoto() const
{
    return std::all_of(campi.begin(), campi.end(), [](const QString &c) { return c.trimmed().isEmpty(); });
}

Testo decodifica(const QByteArray &dati)
{
    QByteArrayView b(dati);
    bool bom = false;
    if (b.startsWith("\xEF\xBB\xBF")) {
        b = b.sliced(3);
        bom = true;
    }
    if (b.trimmed().isEmpty())
        throw Errore(QStringLiteral("Il file è vuoto: non contiene punti da importare"));
    // Text files hold no NUL bytes and few control characters besides tab
    // and the line ends.
    qsizetype controlli = 0;
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            controlli = b.size();
        else if (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != '\f' && u != 0x1A)
            ++controlli;
        if (controlli * 100 > b.size())
            throw Errore(QStringLiteral("Il file non è un file di testo CSV: non contiene punti leggibili"));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8.decode(b);
    if (!utf8.hasError())
        return {testo, QStringLiteral("UTF-8")};
    if (bom)
        throw Errore(QStringLiteral("Il file dichiara la codifica UTF-8 ma contiene byte non validi"));
    return {cp1252::decodifica(b.data(), b.size()), QStringLiteral("Windows-1252")};
}

QChar trovaSeparatore(const QString &testo)
{
    QChar ripiego;
    double punteggioRipiego = 0;
    for (QChar sep : {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')}) {
        std::map<qsizetype, int> conteggi;
        qsizetype i = 0;
        qint64 riga = 1;
        int letti = 0;
        while (i < testo.size() && letti < RecordCampione) {
            const Record r = prossimo(testo, i, sep, riga);
            if (r.vuoto())
                continue;
            ++conteggi[r.campi.size()];
            ++letti;
        }
        if (letti == 0)
            return {};
        const auto moda = std::max_element(conteggi.begin(), conteggi.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        if (moda->first < 2)
            continue;
        // The share of records with the commonest field count: ";" and ","
        // both split "P1;100,5;200,5" into three, so the order decides.
        const double punteggio = double(moda->second) / letti;
        if (punteggio >= 0.8)
            return sep;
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
    while (i < testo.size())
        record.push_back(prossimo(testo, i, separatore, riga));
    return record;
}

QString campo(const QString &testo, QChar separatore)
{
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
    r += QStringLiteral("\r\n");
    return r;
}

QByteArray utf8ConBom(const QString &testo)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + testo.toUtf8();
}

} // namespace csv
