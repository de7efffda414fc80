#include "rilievo/Gsi.h"

#include "rilievo/Raccolta.h"

#include <QList>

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

struct Parola
{
    int indice = 0;  // word index
    QChar unita;     // unit digit, or '.'
    bool negativo = false;
    QString dati;    // the data characters
    QString testo;   // the whole word, for messages
};

// Values of the word's data, or a reason.
struct Valore
{
    double v = 0;
    QString errore;
};

bool soloCifre(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

Valore lunghezza(const Parola &p, bool coordinata)
{
    Valore r;
    if (!soloCifre(p.dati)) {
        r.errore = QStringLiteral("la parola %1 non contiene un numero").arg(p.testo);
        return r;
    }
    const double n = p.dati.toDouble();
    double metri;
    switch (p.unita.unicode()) {
    case u'0': metri = n / 1000.0; break;
    case u'6': metri = n / 10000.0; break;
    case u'8': metri = n / 100000.0; break;
    case u'1':
    case u'7':
        if (coordinata) {
            r.errore = QStringLiteral("coordinate in piedi nella parola %1: non si sa se piedi internazionali o statunitensi")
                           .arg(p.testo);
            return r;
        }
        metri = n / (p.unita == u'1' ? 1000.0 : 10000.0) * Piede;
        break;
    default:
        r.errore = QStringLiteral("unità %1 non è una lunghezza nella parola %2").arg(p.unita).arg(p.testo);
        return r;
    }
    r.v = p.negativo ? -metri : metri;
    return r;
}

// An angle in gon; `giro` is whether the full turn itself is allowed.
Valore angolo(const Parola &p, bool giro)
{
    Valore r;
    if (!soloCifre(p.dati)) {
        r.errore = QStringLiteral("la parola %1 non contiene un numero").arg(p.testo);
        return r;
    }
    if (p.negativo) {
        r.errore = QStringLiteral("angolo negativo nella parola %1").arg(p.testo);
        return r;
    }
    const qint64 n = p.dati.toLongLong();
    double gon;
    switch (p.unita.unicode()) {
    case u'2': gon = n / 100000.0; break;
    case u'3': gon = n / 100000.0 * (400.0 / 360.0); break;
    case u'5': gon = n / 10000.0 / 16.0; break;
    case u'4': {
        const qint64 gradi = n / 100000;
        const qint64 resto = n % 100000; // mmsss
        if (!sessagesimaliInGon(double(gradi), double(resto / 1000), (resto % 1000) / 10.0, gon)) {
            r.errore = QStringLiteral("primi o secondi oltre 59 nella parola %1").arg(p.testo);
            return r;
        }
        break;
    }
    default:
        r.errore = QStringLiteral("unità %1 non è un angolo nella parola %2").arg(p.unita).arg(p.testo);
        return r;
    }
    if (gon > 400.0 || (gon == 400.0 && !giro)) {
        r.errore = QStringLiteral("angolo oltre l'angolo giro nella parola %1").arg(p.testo);
        return r;
    }
    r.v = gon;
    return r;
}

// A code block's text value: the data without the padding zeros.
QString testoCodice(const Parola &p)
{
    return nomePunto(p.dati);
}

// A height written in a code block: millimetres as an integer, metres
// where it has a decimal point.
bool altezzaCodice(const Parola &p, double &metri)
{
    const QString t = p.dati.trimmed();
    bool ok = false;
    if (t.contains(u'.'))
        metri = t.toDouble(&ok);
    else if (soloCifre(t)) {
        metri = t.toDouble(&ok) / 1000.0;
    }
    if (ok && p.negativo)
        metri = -metri;
    return ok && std::isfinite(metri);
}

class LettoreGsi
{
public:
    LettoreGsi(Formato f, OpzioniLettura o) : m_r(f, o) {}

    void riga(qint64 numero, QByteArrayView byte);
    DatiStrumento prendi() { return m_r.prendi(); }

private:
    void codice(qint64 numero, const QList<Parola> &parole);
    void misura(qint64 numero, const QList<Parola> &parole);

    Raccolta m_r;
    std::optional<double> m_prismaDefault;
    QString m_notaInAttesa;
};

// Splits a line into its words; false with the reason when a word is not one.
bool parole(QByteArrayView byte, QList<Parola> &out, QString &motivo)
{
    QByteArrayView t = byte.trimmed();
    int larghezza = 8;
    if (t.startsWith('*')) {
        larghezza = 16;
        t = t.sliced(1);
    }
    const QString testo = QString::fromLatin1(t);
    const auto pezzi = QStringView(testo).split(u' ', Qt::SkipEmptyParts);
    for (QStringView w : pezzi) {
        if (w.size() != 7 + larghezza) {
            motivo = QStringLiteral("la parola %1 non ha la lunghezza di una parola GSI-%2").arg(w).arg(larghezza);
            return false;
        }
        const QChar s = w[6];
        if (!w[0].isDigit() || !w[1].isDigit() || (s != u'+' && s != u'-')) {
            motivo = QStringLiteral("%1 non è una parola GSI").arg(w);
            return false;
        }
        // The word index is the first two digits; the third is a dot, the
        // block number's first digit (word 11) or a finer index of words no
        // plane survey needs.
        Parola p;
        p.indice = w.left(2).toInt();
        p.unita = w[5];
        p.negativo = s == u'-';
        p.dati = w.sliced(7).toString();
        p.testo = w.toString();
        out.append(p);
    }
    return true;
}

void LettoreGsi::riga(qint64 numero, QByteArrayView byte)
{
    const QByteArrayView t = byte.trimmed();
    if (t.isEmpty() || t.startsWith('!'))
        return;
    QList<Parola> ps;
    QString motivo;
    if (!parole(t, ps, motivo)) {
        m_r.scarta(numero, motivo);
        return;
    }
    if (ps.isEmpty())
        return;
    if (ps.front().indice == 41)
        codice(numero, ps);
    else
        misura(numero, ps);
}

void LettoreGsi::codice(qint64 numero, const QList<Parola> &ps)
{
    const QString codice = testoCodice(ps.front());
    const auto parola = [&](int indice) -> const Parola * {
        for (const Parola &p : ps)
            if (p.indice == indice)
                return &p;
        return nullptr;
    };
    if (codice == QLatin1String("2") || codice == QLatin1String("21")) {
        // Set-up: station name (42), instrument height (43), target height (44).
        double h = 0;
        const Parola *hs = parola(43);
        if (hs && !altezzaCodice(*hs, h)) {
            m_r.scarta(numero, QStringLiteral("altezza dello strumento non leggibile nella parola %1").arg(hs->testo));
            return;
        }
        const Parola *hp = parola(44);
        double prisma = 0;
        if (hp && !altezzaCodice(*hp, prisma)) {
            m_r.scarta(numero, QStringLiteral("altezza del prisma non leggibile nella parola %1").arg(hp->testo));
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

void LettoreGsi::misura(qint64 numero, const QList<Parola> &ps)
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
    if (!leggiA(21, false, hz) || !leggiA(22, true, v) || !leggiL(31, false, sd) || !leggiL(32, false, hd)
        || !leggiL(87, false, altPrisma) || !leggiL(88, false, altStrum) || !leggiL(81, true, y)
        || !leggiL(82, true, x) || !leggiL(83, true, z) || !leggiL(84, true, sy) || !leggiL(85, true, sx)
        || !leggiL(86, true, sz))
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
    const QString nome = w[11] ? nomePunto(w[11]->dati) : QString();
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
        if (!s || (s->coordinate && (std::abs(s->coordinate->x - coordStazione->x) > 0.0005
                                     || std::abs(s->coordinate->y - coordStazione->y) > 0.0005))) {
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
    QStringList note;
    if (!m_notaInAttesa.isEmpty())
        note << m_notaInAttesa;
    m_notaInAttesa.clear();
    for (const Parola &p : ps)
        if ((p.indice >= 41 && p.indice <= 49) || (p.indice >= 71 && p.indice <= 79)) {
            const QString t = testoCodice(p);
            if (!t.isEmpty() && t != QLatin1String("0"))
                note << t;
        }
    o.nota = note.join(u' ');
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
    QList<Parola> ps;
    QString motivo;
    return parole(t, ps, motivo) && ps.size() == 1;
}

DatiStrumento leggiGsi(const QByteArray &dati, OpzioniLettura opzioni)
{
    Formato f = Formato::Gsi8;
    {
        // GSI-16 when the first line that holds something begins with "*".
        bool trovata = false;
        perRiga(dati, [&](qint64, QByteArrayView r) {
            const QByteArrayView t = r.trimmed();
            if (!trovata && !t.isEmpty() && !t.startsWith('!')) {
                trovata = true;
                if (t.startsWith('*'))
                    f = Formato::Gsi16;
            }
        });
    }
    LettoreGsi l(f, opzioni);
    perRiga(dati, [&](qint64 n, QByteArrayView r) { l.riga(n, r); });
    return l.prendi();
}

} // namespace rilievo
