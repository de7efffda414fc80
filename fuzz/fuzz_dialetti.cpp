// libFuzzer target: points written in every dialect a spreadsheet or survey
// program may use, then imported as the user would (everything found by
// the reader itself).  The bytes choose the dialect (separator, decimal
// mark, thousands grouping, quoting, encoding, line end, header) and the
// points (name, X, Y, sheet, note).  Every point must come back identical,
// or its line be refused or listed as a name already present: never a
// different point.
//
// Where fields are quoted only as needed, names and notes hold no other
// separator than the file's own: a bare ";" in a name of a "," file makes
// the whole line read two ways, which the preview shows (the separator
// found, changeable) rather than this reader could settle.
//
// Names and notes use ASCII and the Italian accented letters: in
// Windows-1252 those are bytes that never make valid UTF-8, so the file's
// encoding is a fact, not a guess (where it is a guess, the preview shows
// and lets the user choose it).
#include "scambio/CsvPunti.h"
#include "base/Errore.h"
#include "base/Cp1252.h"
#include "Verifica.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class Sorgente
{
public:
    Sorgente(const std::uint8_t *d, std::size_t n) : m_d(d), m_n(n) {}
    std::uint8_t byte() { return m_i < m_n ? m_d[m_i++] : 0; }
    std::uint64_t parola()
    {
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k)
            v = v << 8 | byte();
        return v;
    }
    bool finita() const { return m_i >= m_n; }

private:
    const std::uint8_t *m_d;
    std::size_t m_n;
    std::size_t m_i = 0;
};

struct Punto
{
    QString nome, note;
    double x = 0, y = 0;
    int foglio = 0;
};

const QString Alfabeto = QStringLiteral("AbZ09 ;,.\"-_+eE#àèìòù'/()");

QString testo(Sorgente &s, int massimo)
{
    const int n = s.byte() % (massimo + 1);
    QString t;
    for (int k = 0; k < n; ++k)
        t += Alfabeto[s.byte() % Alfabeto.size()];
    return t;
}

// A coordinate a survey can mean: zero, or a normal double within 1E9.
double coordinata(Sorgente &s)
{
    const std::uint64_t b = s.parola();
    switch (b & 3) {
    case 0:
        return 0;
    case 1: // millimetres, as surveys have them
        return double(std::int64_t(b >> 2) % 1000000000000LL) / 1000.0;
    default: {
        double v;
        const std::uint64_t esponente = 1 + (b >> 2) % (1023 + 29);
        const std::uint64_t bit = (b & 0x800FFFFFFFFFFFFFull) | esponente << 52;
        std::memcpy(&v, &bit, 8);
        return std::fabs(v) > 1e9 ? 0 : v;
    }
    }
}

struct Dialetto
{
    char separatore;
    char decimale;
    bool migliaia;
    bool tutteVirgolette;
    int codifica; // 0 UTF-8, 1 UTF-8 with BOM, 2 UTF-16 LE, 3 UTF-16 BE, 4 Windows-1252
    const char *fineRiga;
    bool intestazione;
};

std::string numero(double v, const Dialetto &d)
{
    char buf[64];
    const double a = std::fabs(v);
    const bool fisso = a == 0 || (a >= 1e-4 && a < 1e15);
    const auto r = std::to_chars(buf, buf + sizeof buf, v, fisso ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, r.ptr);
    std::string intera, resto;
    std::size_t i = 0;
    std::string segno;
    if (s[0] == '-') {
        segno = "-";
        i = 1;
    }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        intera += s[i++];
    resto = s.substr(i);
    for (char &c : resto)
        if (c == '.')
            c = d.decimale;
    if (d.migliaia) {
        const char gruppo = d.decimale == ',' ? '.' : ',';
        std::string g;
        for (std::size_t k = 0; k < intera.size(); ++k) {
            if (k > 0 && (intera.size() - k) % 3 == 0)
                g += gruppo;
            g += intera[k];
        }
        intera = g;
    }
    return segno + intera + resto;
}

QString campo(const QString &t, const Dialetto &d)
{
    const QChar sep = QLatin1Char(d.separatore);
    const bool serve = d.tutteVirgolette || t.contains(sep) || t.contains(QLatin1Char('"')) ||
                       (!t.isEmpty() && (t.front().isSpace() || t.back().isSpace()));
    if (!serve)
        return t;
    QString q = t;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QByteArray codifica(const QString &t, int c)
{
    switch (c) {
    case 0:
        return t.toUtf8();
    case 1:
        return "\xEF\xBB\xBF" + t.toUtf8();
    case 2:
    case 3: {
        QByteArray b = c == 2 ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar ch : t) {
            const char alto = char(ch.unicode() >> 8), basso = char(ch.unicode() & 0xFF);
            b.append(c == 2 ? basso : alto).append(c == 2 ? alto : basso);
        }
        return b;
    }
    default:
        return cp1252::codifica(t);
    }
}

bool stessoDouble(double a, double b)
{
    if (a == 0 && b == 0)
        return true; // a negative zero reads as zero
    return std::memcmp(&a, &b, 8) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    Sorgente s(dati, n);
    const std::uint8_t scelta = s.byte(), scelta2 = s.byte();
    static const char *const fini[] = {"\r\n", "\n", "\r"};
    const Dialetto d{";,\t"[scelta % 3],
                     ",."[(scelta / 3) % 2],
                     bool((scelta / 6) % 2),
                     bool((scelta / 12) % 2),
                     (scelta2 % 5),
                     fini[(scelta2 / 5) % 3],
                     bool((scelta2 / 15) % 2)};

    const auto pulito = [&d](QString t) {
        if (!d.tutteVirgolette)
            for (char c : {';', ',', '\t'})
                if (c != d.separatore)
                    t.remove(QLatin1Char(c));
        return t;
    };
    std::vector<Punto> punti;
    while (!s.finita() && punti.size() < 200) {
        Punto p;
        p.nome = pulito(testo(s, 20));
        p.x = coordinata(s);
        p.y = coordinata(s);
        p.foglio = s.byte();
        p.note = pulito(testo(s, 40));
        punti.push_back(p);
    }
    if (punti.empty())
        return 0;

    const QString sep = QString(QLatin1Char(d.separatore));
    const QString fine = QString::fromLatin1(d.fineRiga);
    QString t;
    if (d.intestazione)
        t += QStringLiteral("Nome%1X%1Y%1Foglio%1Note").arg(sep) + fine;
    for (const Punto &p : punti) {
        t += campo(p.nome, d) + sep + campo(QString::fromStdString(numero(p.x, d)), d) + sep +
             campo(QString::fromStdString(numero(p.y, d)), d) + sep + campo(QString::number(p.foglio), d) + sep +
             campo(p.note, d) + fine;
    }
    const QByteArray file = codifica(t, d.codifica);
    // ZEQ_FUZZ_MOSTRA=1 prints the file, to look into a finding.
    if (std::getenv("ZEQ_FUZZ_MOSTRA"))
        std::fwrite(file.constData(), 1, size_t(file.size()), stderr);

    csvPunti::Importazione imp;
    try {
        imp = csvPunti::importa(file, TRecordPunto());
    } catch (const Errore &) {
        return 0; // refused whole, nothing stored
    }
    QSet<qint64> fuori;
    for (const csvPunti::RigaScartata &r : imp.scartate)
        fuori.insert(r.riga);
    for (const csvPunti::Doppio &r : imp.doppi)
        fuori.insert(r.riga);
    std::size_t k = 0;
    for (std::size_t i = 0; i < punti.size(); ++i) {
        const qint64 riga = qint64(i) + (d.intestazione ? 2 : 1);
        if (fuori.contains(riga))
            continue;
        // A line that is no header yet was taken as one is a point lost
        // without a word.
        VERIFICA(d.intestazione || !imp.lettura.intestazione);
        VERIFICA(k < imp.record.size());
        const TRecordPunto &r = imp.record[k++];
        const Punto &p = punti[i];
        VERIFICA(r.Nome() == p.nome);
        VERIFICA(stessoDouble(r.X(), p.x));
        VERIFICA(stessoDouble(r.Y(), p.y));
        VERIFICA(r.Foglio() == p.foglio);
        VERIFICA(r.Note() == p.note);
    }
    VERIFICA(k == imp.record.size());
    return 0;
}
