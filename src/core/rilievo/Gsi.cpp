#include "rilievo/Gsi.h"

#include "rilievo/Raccolta.h"

#include <QList>

#include <algorithm>
#include <cmath>

// A GSI line is a block of words separated by blanks.  Each word is the word
// index (two digits and a third character), the word's
// information with its unit digit last, the sign and 8 (GSI-8) or 16
// (GSI-16, the line beginning with "*") characters of data:
//
//     110012+0000A110 21.102+17920860 22.102+07567500 31..00+00003387
//
// The unit digit: 0 metre (last digit 1 mm), 1 foot (1/1000 ft), 6 metre
// (1/10 mm), 7 foot (1/10000 ft), 8 metre (1/100 mm); 2 gon, 3 decimal
// degrees, 4 sexagesimal degrees (ddd.mmss with tenths of a second) with
// 5 decimals, 5 mil (6400 to the turn) with 4 decimals.
namespace rilievo {

using namespace interno;

namespace {

// One word, as views into the line's bytes.
struct Parola
{
    int indice = 0; // word index
    char unita = 0; // unit digit, or '.'
    bool negativo = false;
    QByteArrayView dati;  // the data characters
    QByteArrayView testo; // the whole word, for messages

    QString perMessaggio() const { return QString::fromLatin1(testo); }
};

// Values of the word's data, or a reason.
struct Valore
{
    double v = 0;
    QString errore;
    bool assente = false; // the instrument left it unmeasured
};

// Data the instrument left unmeasured: dashes only ("--------").
bool nonMisurata(QByteArrayView dati)
{
    return !dati.isEmpty() && std::all_of(dati.begin(), dati.end(), [](char c) { return c == '-'; });
}

// The data as a whole number; false where it holds anything but digits.
bool intero(QByteArrayView s, qint64 &n)
{
    if (s.isEmpty())
        return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0'); // at most 16 digits
    }
    return true;
}

Valore lunghezza(const Parola &p, bool coordinata)
{
    Valore r;
    if (nonMisurata(p.dati.trimmed())) {
        r.assente = true;
        return r;
    }
    qint64 n;
    if (!intero(p.dati, n)) {
        r.errore = QStringLiteral("la parola %1 non contiene un numero").arg(p.perMessaggio());
        return r;
    }
    double metri;
    switch (p.unita) {
    case '0':
        metri = n / 1000.0;
        break;
    case '6':
        metri = n / 10000.0;
        break;
    case '8':
        metri = n / 100000.0;
        break;
    case '1':
    case '7':
        if (coordinata) {
            r.errore =
                QStringLiteral("coordinate in piedi nella parola %1: non si sa se piedi internazionali o statunitensi")
                    .arg(p.perMessaggio());
            return r;
        }
        metri = n / (p.unita == '1' ? 1000.0 : 10000.0) * Piede;
        break;
    default:
        r.errore = QStringLiteral("unità %1 non è una lunghezza nella parola %2")
                       .arg(QString(QLatin1Char(p.unita)), p.perMessaggio());
        return r;
    }
    r.v = p.negativo ? -metri : metri;
    return r;
}

// An angle in gon; `giro` is whether the full turn itself is allowed.
Valore angolo(const Parola &p, bool giro)
{
    Valore r;
    qint64 n;
    if (!intero(p.dati, n)) {
        r.errore = QStringLiteral("la parola %1 non contiene un numero").arg(p.perMessaggio());
        return r;
    }
    if (p.negativo) {
        r.errore = QStringLiteral("angolo negativo nella parola %1").arg(p.perMessaggio());
        return r;
    }
    double gon;
    switch (p.unita) {
    case '2':
        gon = n / 100000.0;
        break;
    case '3':
        gon = n / 100000.0 * (400.0 / 360.0);
        break;
    case '5':
        gon = n / 10000.0 / 16.0;
        break;
    case '4': {
        const qint64 gradi = n / 100000;
        const qint64 resto = n % 100000; // mmsss
        if (!sessagesimaliInGon(double(gradi), double(resto / 1000), (resto % 1000) / 10.0, gon)) {
            r.errore = QStringLiteral("primi o secondi oltre 59 nella parola %1").arg(p.perMessaggio());
            return r;
        }
        break;
    }
    default:
        r.errore = QStringLiteral("unità %1 non è un angolo nella parola %2")
                       .arg(QString(QLatin1Char(p.unita)), p.perMessaggio());
        return r;
    }
    if (gon > 400.0 || (gon == 400.0 && !giro)) {
        r.errore = QStringLiteral("angolo oltre l'angolo giro nella parola %1").arg(p.perMessaggio());
        return r;
    }
    r.v = gon;
    return r;
}

// A name or a code block's text: the data without the padding zeros.
QString testoCodice(const Parola &p)
{
    return nomePunto(p.dati);
}

// A height written in a code block: millimetres as an integer, metres
// where it has a decimal point.
bool altezzaCodice(const Parola &p, double &metri)
{
    const QString t = QString::fromLatin1(p.dati).trimmed();
    bool ok = false;
    if (t.contains(u'.'))
        metri = t.toDouble(&ok);
    else {
        qint64 n = 0;
        ok = intero(p.dati, n);
        metri = n / 1000.0;
    }
    if (ok && p.negativo)
        metri = -metri;
    return ok && std::isfinite(metri);
}

// The most words a line may hold (GSI-16 blocks have up to 12).
constexpr int MaxParole = 64;

struct Parole
{
    Parola p[MaxParole];
    int n = 0;
    const Parola *begin() const { return p; }
    const Parola *end() const { return p + n; }
};

class LettoreGsi
{
public:
    LettoreGsi(Formato f, OpzioniLettura o) : m_r(f, o) {}

    void riga(qint64 numero, QByteArrayView byte);
    DatiStrumento prendi() { return m_r.prendi(); }

private:
    void codice(qint64 numero, const Parole &parole);
    void misura(qint64 numero, const Parole &parole);

    Raccolta m_r;
    std::optional<double> m_prismaDefault;
    QString m_notaInAttesa;
};

// Splits a line into its words; false with the reason when a word is not one.
bool parole(QByteArrayView byte, Parole &out, QString &motivo)
{
    QByteArrayView t = byte.trimmed();
    qsizetype larghezza = 8;
    if (t.startsWith('*')) {
        larghezza = 16;
        t = t.sliced(1);
    }
    out.n = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == ' ')
            ++i;
        qsizetype j = i;
        while (j < t.size() && t[j] != ' ')
            ++j;
        if (j == i)
            break;
        const QByteArrayView w = t.sliced(i, j - i);
        i = j;
        if (w.size() != 7 + larghezza) {
            motivo = QStringLiteral("la parola %1 non ha la lunghezza di una parola GSI-%2")
                         .arg(QString::fromLatin1(w), QString::number(larghezza));
            return false;
        }
        const char s = w[6];
        const auto cifra = [](char c) { return c >= '0' && c <= '9'; };
        if (!cifra(w[0]) || !cifra(w[1]) || (s != '+' && s != '-')) {
            motivo = QStringLiteral("%1 non è una parola GSI").arg(QString::fromLatin1(w));
            return false;
        }
        if (out.n == MaxParole) {
            motivo = QStringLiteral("più di %1 parole in una riga").arg(MaxParole);
            return false;
        }
        // The word index is the first two digits; the third is a dot, the
        // block number's first digit (word 11) or a finer index of words no
        // plane survey needs.
        Parola &p = out.p[out.n++];
        p.indice = (w[0] - '0') * 10 + (w[1] - '0');
        p.unita = w[5];
        p.negativo = s == '-';
        p.dati = w.sliced(7);
        p.testo = w;
    }
    return true;
}

void LettoreGsi::riga(qint64 numero, QByteArrayView byte)
{
    const QByteArrayView t = byte.trimmed();
    if (t.isEmpty() || t.startsWith('!'))
        return;
    Parole ps;
    QString motivo;
    if (!parole(t, ps, motivo)) {
        m_r.scarta(numero, motivo);
        return;
    }
    if (ps.n == 0)
        return;
    if (ps.p[0].indice == 41)
        codice(numero, ps);
    else
        misura(numero, ps);
}

void LettoreGsi::codice(qint64 numero, const Parole &ps)
{
    const QString codice = testoCodice(ps.p[0]);
    const auto parola = [&](int indice) -> const Parola * {
        for (const Parola &p : ps)
            if (p.indice == indice)
                return &p;
        return nullptr;
    };
    if (codice == QLatin1String("2") || codice == QLatin1String("21")) {
        // Set-up: station name (42), instrument height (43), target height (44).
        double h = 0;
        const auto misurata = [](const Parola *p) { return p && !nonMisurata(p->dati.trimmed()) ? p : nullptr; };
        const Parola *hs = misurata(parola(43));
        if (hs && !altezzaCodice(*hs, h)) {
            m_r.scarta(numero,
                       QStringLiteral("altezza dello strumento non leggibile nella parola %1").arg(hs->perMessaggio()));
            return;
        }
        const Parola *hp = misurata(parola(44));
        double prisma = 0;
        if (hp && !altezzaCodice(*hp, prisma)) {
            m_r.scarta(numero,
                       QStringLiteral("altezza del prisma non leggibile nella parola %1").arg(hp->perMessaggio()));
            return;
        }
        const Parola *nome = parola(42);
        MessaInStazione &s = m_r.nuovaStazione(nome ? testoCodice(*nome) : QString(), numero);
        if (hs)
            s.altezzaStrumento = h;
        m_prismaDefault = hp ? std::optional<double>(prisma) : std::nullopt;
        return;
    }
    if (codice == QLatin1String("3")) {
        const Parola *hp = parola(42);
        double prisma = 0;
        if (!hp || !altezzaCodice(*hp, prisma)) {
            m_r.scarta(numero, QStringLiteral("altezza del prisma mancante o non leggibile"));
            return;
        }
        m_prismaDefault = prisma;
        return;
    }
    // Any other code block describes the observation that follows.
    QStringList testi;
    for (const Parola &p : ps)
        if (p.indice >= 41 && p.indice <= 49) {
            const QString v = testoCodice(p);
            if (!v.isEmpty() && v != QLatin1String("0"))
                testi << v;
        }
    m_notaInAttesa = testi.join(u' ');
}

void LettoreGsi::misura(qint64 numero, const Parole &ps)
{
    const Parola *w[100] = {};
    for (const Parola &p : ps)
        w[p.indice] = &p;

    // Every length and angle the line holds, read first: one bad word
    // refuses the whole line.
    std::optional<double> hz, v, sd, hd, altPrisma, altStrum, x, y, z, sx, sy, sz;
    const auto leggiL = [&](int i, bool coord, std::optional<double> &out) {
        if (!w[i])
            return true;
        const Valore r = lunghezza(*w[i], coord);
        if (!r.errore.isEmpty()) {
            m_r.scarta(numero, r.errore);
            return false;
        }
        if (!r.assente)
            out = r.v;
        return true;
    };
    const auto leggiA = [&](int i, bool giro, std::optional<double> &out) {
        if (!w[i])
            return true;
        const Valore r = angolo(*w[i], giro);
        if (!r.errore.isEmpty()) {
            m_r.scarta(numero, r.errore);
            return false;
        }
        out = r.v;
        return true;
    };
    if (!leggiA(21, false, hz) || !leggiA(22, true, v) || !leggiL(31, false, sd) || !leggiL(32, false, hd) ||
        !leggiL(87, false, altPrisma) || !leggiL(88, false, altStrum) || !leggiL(81, true, y) || !leggiL(82, true, x) ||
        !leggiL(83, true, z) || !leggiL(84, true, sy) || !leggiL(85, true, sx) || !leggiL(86, true, sz))
        return;
    if ((sd && *sd < 0) || (hd && *hd < 0)) {
        m_r.scarta(numero, QStringLiteral("distanza negativa"));
        return;
    }
    if (bool(x) != bool(y)) {
        m_r.scarta(numero, QStringLiteral("coordinate del punto incomplete: servono le parole 81 ed 82"));
        return;
    }
    if (bool(sx) != bool(sy)) {
        m_r.scarta(numero, QStringLiteral("coordinate della stazione incomplete: servono le parole 84 ed 85"));
        return;
    }
    const QString nome = w[11] ? testoCodice(*w[11]) : QString();
    std::optional<Coordinate> coordStazione;
    if (sx)
        coordStazione = Coordinate{*sx, *sy, sz};

    if (!hz) {
        if (v || sd || hd) {
            m_r.scarta(numero, QStringLiteral("misura senza angolo orizzontale (parola 21)"));
            return;
        }
        if (coordStazione || altStrum) {
            MessaInStazione &s = m_r.nuovaStazione(nome, numero);
            s.coordinate = coordStazione;
            s.altezzaStrumento = altStrum;
            m_prismaDefault.reset();
            return;
        }
        if (x) {
            if (nome.isEmpty()) {
                m_r.scarta(numero, QStringLiteral("coordinate senza nome del punto (parola 11)"));
                return;
            }
            m_r.puntoNoto(nome, Coordinate{*x, *y, z}, numero);
        }
        return; // nothing for a plane survey (serial number, date, ...)
    }
    if (nome.isEmpty()) {
        m_r.scarta(numero, QStringLiteral("osservazione senza nome del punto (parola 11)"));
        return;
    }
    // Station words beside an observation: the same set-up while they stay
    // the same, a new one where they change.
    if (coordStazione) {
        MessaInStazione *s = m_r.stazione();
        if (!s || (s->coordinate && (std::abs(s->coordinate->x - coordStazione->x) > 0.0005 ||
                                     std::abs(s->coordinate->y - coordStazione->y) > 0.0005))) {
            s = &m_r.nuovaStazione(QString(), numero);
        }
        if (!s->coordinate)
            s->coordinate = coordStazione;
    }
    MessaInStazione &s = m_r.stazioneOImplicita(numero);
    if (altStrum && !s.altezzaStrumento)
        s.altezzaStrumento = altStrum;

    Osservazione o;
    o.punto = nome;
    o.hz = *hz;
    o.v = v;
    o.inclinata = (sd && *sd > 0) ? sd : std::nullopt; // 0: no distance measured
    o.orizzontale = (hd && *hd > 0) ? hd : std::nullopt;
    o.altezzaPrisma = altPrisma ? altPrisma : m_prismaDefault;
    if (x)
        o.coordinate = Coordinate{*x, *y, z};
    o.nota = std::move(m_notaInAttesa);
    m_notaInAttesa.clear();
    for (const Parola &p : ps)
        if ((p.indice >= 41 && p.indice <= 49) || (p.indice >= 71 && p.indice <= 79)) {
            const QString t = testoCodice(p);
            if (!t.isEmpty() && t != QLatin1String("0"))
                o.nota += (o.nota.isEmpty() ? QString() : QStringLiteral(" ")) + t;
        }
    o.riga = numero;
    m_r.aggiungi(std::move(o), v && *v > 200.0);
}

} // namespace

bool sembraGsi(QByteArrayView riga)
{
    // The first word only: a broken word further on is the reader's to refuse.
    QByteArrayView t = riga.trimmed();
    const qsizetype spazio = t.indexOf(' ');
    if (spazio >= 0)
        t = t.first(spazio);
    Parole ps;
    QString motivo;
    return parole(t, ps, motivo) && ps.n == 1;
}

DatiStrumento leggiGsi(const QByteArray &dati, OpzioniLettura opzioni)
{
    // GSI-16 when the first line that holds something begins with "*".
    const Formato f = primaRiga(dati).startsWith('*') ? Formato::Gsi16 : Formato::Gsi8;
    LettoreGsi l(f, opzioni);
    perRiga(dati, [&](qint64 n, QByteArrayView r) { l.riga(n, r); });
    return l.prendi();
}

} // namespace rilievo
