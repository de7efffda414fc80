#include "rilievo/Sdr33.h"

#include "rilievo/Raccolta.h"

#include <algorithm>
#include <cmath>

// An SDR file holds one record a line, of fixed-position fields.  The
// first two characters are the record type, the next two how the record
// came to be (NM not measured, KI keyboard input, F1/F2 face I/II
// observations, TP topography, ...).  SDR33 records have 16-character point
// names and 16-character values; SDR2x ones 4 and 10.
//
//   00 header: angle unit (column 41: 1 degrees, 2 gon, 4 mil), distance
//      unit (42: 1 metre, 2 foot), coordinate order (45: 1 NEZ, 2 ENZ)
//   01 instrument: vertical angles from the zenith (column 51: 1) or the
//      horizon (2)
//   02 station: name, north, east, elevation, instrument height, code
//   03 target height
//   07 backsight: station, backsight point, its bearing, the circle reading
//   08 coordinates: name, north, east, elevation, code
//   09 observation: station, point, slope distance, vertical angle,
//      horizontal angle, code
//   10 job: column 21 is 1 where point names are 16 characters
//   13 note
namespace rilievo {

using namespace interno;

namespace {

// Ignota holds until a 00 record names a unit; meanwhile every angle that is not blank is refused,
// as its size cannot be known.
enum class UnitaAngolo { Ignota, Gradi, Gon, Mil };

// A number as the records write it: an optional sign, digits with an
// optional decimal point; nothing else but blanks around.
// A name as the record holds it: only the blanks that pad the field are
// taken off; "0004" stays "0004".
QString nomeSdr(QStringView campo)
{
    return campo.trimmed().toString();
}

// A field the instrument left unmeasured: dashes only ("-----").
bool nonMisurato(QStringView campo)
{
    const QStringView t = campo.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'-'; });
}

// A number as the records write it: an optional sign, digits with an
// optional decimal point; nothing else but blanks around.
bool numero(QStringView campo, double &v)
{
    const QStringView t = campo.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int cifre = 0, punti = 0;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            ++cifre;
        else if (t[i] == u'.')
            ++punti;
        else
            return false;
    }
    if (cifre == 0 || punti > 1)
        return false;
    bool ok = false;
    v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

// Reader of one file. The field readers and record handlers all work on m_testo, so they have a
// meaning only while riga is handling a line.
class LettoreSdr
{
public:
    LettoreSdr(int larghezzaNome, OpzioniLettura o) : m_r(Formato::Sdr33, o), m_nome(larghezzaNome) {}

    void riga(qint64 numero, QByteArrayView byte);
    DatiStrumento prendi() { return m_r.prendi(); }

private:
    // Positions count from 0, so column 41 is campo(40, 1). A field beyond the end of the line
    // comes back empty, which makes a record cut short read like one padded with blanks. The view
    // points into m_testo and must not outlive the line.
    QStringView campo(int inizio, int lunghezza) const
    {
        if (inizio >= m_testo.size())
            return {};
        return QStringView(m_testo).mid(inizio, lunghezza);
    }
    // The width of a value follows the width of the names: 16 with 16, 10 with 4.
    int valore() const { return m_nome == 16 ? 16 : 10; }

    // Readers of one field; false with the line refused.
    bool lunghezza(qint64 n, QStringView c, const QString &cosa, std::optional<double> &out, bool coordinata);
    bool angolo(qint64 n, QStringView c, const QString &cosa, std::optional<double> &out, bool orizzontale);
    bool coordinate(qint64 n, int inizio, std::optional<Coordinate> &out);

    void intestazione(qint64 n);
    void stazione(qint64 n);
    void orientamento(qint64 n);
    void coordinatePunto(qint64 n);
    void osservazione(qint64 n, bool faccia2);

    Raccolta m_r;
    // Either 16 or 4. Field offsets are computed from it, so a wrong width shifts every field
    // after the first name.
    int m_nome;
    QString m_testo;
    UnitaAngolo m_angoli = UnitaAngolo::Ignota;
    int m_distanze = 0;       // 1 metre, 2 foot, 0 unknown
    bool m_ordineEst = false; // coordinates written east first
    bool m_verticaliDaOrizzonte = false;
    // Target height from the latest 03 record, copied into each observation that follows; a new
    // station does not reset it.
    std::optional<double> m_prisma;
    QString m_ultimoPunto; // the point of the latest observation, for its 08 and 13 records
};

bool LettoreSdr::lunghezza(qint64 n, QStringView c, const QString &cosa, std::optional<double> &out, bool coordinata)
{
    if (c.trimmed().isEmpty() || nonMisurato(c))
        return true;
    double v;
    if (!numero(c, v)) {
        m_r.scarta(n, QStringLiteral("%1 non è un numero: «%2»").arg(cosa, c.trimmed()));
        return false;
    }
    if (m_distanze == 2) {
        if (coordinata) {
            m_r.scarta(n, QStringLiteral("coordinate in piedi: non si sa se piedi internazionali o statunitensi"));
            return false;
        }
        v *= Piede;
    } else if (m_distanze != 1) {
        m_r.scarta(n, QStringLiteral("unità delle distanze non indicata dal record 00"));
        return false;
    }
    out = v;
    return true;
}

bool LettoreSdr::angolo(qint64 n, QStringView c, const QString &cosa, std::optional<double> &out, bool orizzontale)
{
    if (c.trimmed().isEmpty())
        return true;
    double v;
    if (!numero(c, v)) {
        m_r.scarta(n, QStringLiteral("%1 non è un numero: «%2»").arg(cosa, c.trimmed()));
        return false;
    }
    double gon;
    switch (m_angoli) {
    case UnitaAngolo::Gradi:
        gon = v * (400.0 / 360.0);
        break;
    case UnitaAngolo::Gon:
        gon = v;
        break;
    case UnitaAngolo::Mil:
        gon = v / 16.0;
        break;
    default:
        m_r.scarta(n, QStringLiteral("unità degli angoli non indicata dal record 00"));
        return false;
    }
    if (!orizzontale && m_verticaliDaOrizzonte) {
        // From the horizon a is the zenith angle 100 - a on the turn: face II
        // (a near 200 or written negative) and sights below the horizon (a
        // near 400) come out below 0 without the reduction.
        if (gon < -400.0 || gon > 400.0) {
            m_r.scarta(n, QStringLiteral("%1 fuori dall'angolo giro: «%2»").arg(cosa, c.trimmed()));
            return false;
        }
        gon = normalizzaGon(100.0 - gon);
    }
    if (gon < 0 || gon > 400.0 || (orizzontale && gon == 400.0)) {
        m_r.scarta(n, QStringLiteral("%1 fuori dall'angolo giro: «%2»").arg(cosa, c.trimmed()));
        return false;
    }
    out = gon;
    return true;
}

// Reads three adjacent value fields from inizio. True with out empty means that north and east are
// both blank, even if a height is given; the caller decides whether that is acceptable.
bool LettoreSdr::coordinate(qint64 n, int inizio, std::optional<Coordinate> &out)
{
    const int w = valore();
    std::optional<double> a, b, z;
    if (!lunghezza(n, campo(inizio, w), QStringLiteral("la prima coordinata"), a, true) ||
        !lunghezza(n, campo(inizio + w, w), QStringLiteral("la seconda coordinata"), b, true) ||
        !lunghezza(n, campo(inizio + 2 * w, w), QStringLiteral("la quota"), z, true))
        return false;
    if (bool(a) != bool(b)) {
        m_r.scarta(n, QStringLiteral("coordinate incomplete: c'è solo una delle due"));
        return false;
    }
    // a and b are in file order, while Coordinate wants north first, so they are swapped when the
    // file writes east first.
    if (a)
        out = m_ordineEst ? Coordinate{*b, *a, z} : Coordinate{*a, *b, z};
    return true;
}

void LettoreSdr::intestazione(qint64)
{
    // A header too short to reach these columns gives empty fields, hence unknown units and north
    // first. A later 00 record replaces all three settings.
    const QStringView a = campo(40, 1), d = campo(41, 1), o = campo(44, 1);
    m_angoli = a == u"1"   ? UnitaAngolo::Gradi
               : a == u"2" ? UnitaAngolo::Gon
               : a == u"4" ? UnitaAngolo::Mil
                           : UnitaAngolo::Ignota;
    m_distanze = d == u"1" ? 1 : d == u"2" ? 2 : 0;
    m_ordineEst = o == u"2";
}

void LettoreSdr::stazione(qint64 n)
{
    const int w = valore();
    const QString nome = nomeSdr(campo(4, m_nome));
    std::optional<Coordinate> c;
    std::optional<double> hi;
    if (!coordinate(n, 4 + m_nome, c) ||
        !lunghezza(n, campo(4 + m_nome + 3 * w, w), QStringLiteral("l'altezza dello strumento"), hi, false))
        return;
    // A set-up on an unnamed point is a set-up all the same: the user
    // names it in the window.
    MessaInStazione &s = m_r.nuovaStazione(nome, n);
    s.coordinate = c;
    s.altezzaStrumento = hi;
    s.nota = campo(4 + m_nome + 4 * w, 16).trimmed().toString();
    m_ultimoPunto.clear();
}

void LettoreSdr::orientamento(qint64 n)
{
    const int w = valore();
    const QString stazione = nomeSdr(campo(4, m_nome));
    const QString indietro = nomeSdr(campo(4 + m_nome, m_nome));
    std::optional<double> azimut, lettura;
    if (!angolo(n, campo(4 + 2 * m_nome, w), QStringLiteral("l'azimut"), azimut, true) ||
        !angolo(n, campo(4 + 2 * m_nome + w, w), QStringLiteral("la lettura al punto di orientamento"), lettura, true))
        return;
    MessaInStazione *s = m_r.stazione();
    if (!s || s->nome != stazione) {
        m_r.scarta(n, QStringLiteral("orientamento della stazione %1, che non è quella in uso").arg(stazione));
        return;
    }
    if (!azimut || !lettura) {
        m_r.scarta(n, QStringLiteral("orientamento senza azimut o senza lettura al punto %1").arg(indietro));
        return;
    }
    s->puntoOrientamento = indietro;
    s->correzioneOrientamento = normalizzaGon(*azimut - *lettura);
}

void LettoreSdr::coordinatePunto(qint64 n)
{
    const QString nome = nomeSdr(campo(4, m_nome));
    std::optional<Coordinate> c;
    if (!coordinate(n, 4 + m_nome, c))
        return;
    if (nome.isEmpty() || !c) {
        m_r.scarta(n, QStringLiteral("record di coordinate senza nome o senza nord ed est"));
        return;
    }
    // Right after the observation of the same point: what the instrument
    // computed for it.
    if (!m_ultimoPunto.isEmpty() && nome == m_ultimoPunto) {
        auto &os = m_r.stazione()->osservazioni;
        for (auto it = os.rbegin(); it != os.rend(); ++it)
            if (it->punto == nome) {
                it->coordinate = c;
                return;
            }
    }
    m_r.puntoNoto(nome, *c, n);
}

void LettoreSdr::osservazione(qint64 n, bool faccia2)
{
    const int w = valore();
    const QString stazione = nomeSdr(campo(4, m_nome));
    const QString punto = nomeSdr(campo(4 + m_nome, m_nome));
    const int base = 4 + 2 * m_nome;
    std::optional<double> sd, va, ha;
    if (!lunghezza(n, campo(base, w), QStringLiteral("la distanza inclinata"), sd, false) ||
        !angolo(n, campo(base + w, w), QStringLiteral("l'angolo verticale"), va, false) ||
        !angolo(n, campo(base + 2 * w, w), QStringLiteral("l'angolo orizzontale"), ha, true))
        return;
    if (punto.isEmpty() || !ha) {
        m_r.scarta(n, QStringLiteral("osservazione senza nome del punto o senza angolo orizzontale"));
        return;
    }
    if (sd && *sd < 0) {
        m_r.scarta(n, QStringLiteral("distanza negativa"));
        return;
    }
    MessaInStazione *s = m_r.stazione();
    if (!s || s->nome != stazione)
        m_r.nuovaStazione(stazione, n);
    Osservazione o;
    o.punto = punto;
    o.hz = *ha;
    o.v = va;
    o.inclinata = (sd && *sd > 0) ? sd : std::nullopt;
    o.altezzaPrisma = m_prisma;
    o.nota = campo(base + 3 * w, 16).trimmed().toString();
    o.riga = n;
    if (m_r.aggiungi(std::move(o), faccia2))
        m_ultimoPunto = punto;
}

void LettoreSdr::riga(qint64 n, QByteArrayView byte)
{
    // Trailing blanks only: the fields are by position.
    qsizetype fine = byte.size();
    while (fine > 0 && (byte[fine - 1] == ' ' || byte[fine - 1] == '\t'))
        --fine;
    if (fine == 0)
        return;
    m_testo = QString::fromLatin1(byte.first(fine));
    const QStringView tipo = campo(0, 2);
    const QStringView derivazione = campo(2, 2);
    // The length is tested first because both characters are then indexed.
    if (tipo.size() != 2 || !tipo[0].isDigit() || !tipo[1].isDigit()) {
        m_r.scarta(n, QStringLiteral("non è un record SDR"));
        return;
    }
    const int t = tipo.toInt();
    // Coordinate and note records may follow an observation in any number and still belong to it;
    // a record of another type ends the link. Blank lines return earlier and do not break it.
    if (t != 8 && t != 13)
        m_ultimoPunto.clear();
    switch (t) {
    case 0:
        intestazione(n);
        break;
    case 1:
        // A record too short to reach column 51 leaves the setting as it was.
        if (m_testo.size() > 50)
            m_verticaliDaOrizzonte = campo(50, 1) == u"2";
        break;
    case 2:
        stazione(n);
        break;
    case 3: {
        std::optional<double> h;
        // A blank height clears the stored one; a field that is refused leaves it unchanged.
        if (lunghezza(n, campo(4, valore()), QStringLiteral("l'altezza del prisma"), h, false))
            m_prisma = h;
        break;
    }
    case 7:
        orientamento(n);
        break;
    case 8:
        coordinatePunto(n);
        break;
    case 9:
        if (derivazione == u"F1" || derivazione == u"F2")
            osservazione(n, derivazione == u"F2");
        else
            m_r.scarta(n, QStringLiteral("osservazione %1 non letta: si leggono le letture F1 ed F2").arg(derivazione));
        break;
    case 10:
        // Changes the offsets for all the records that follow, the width of the values included.
        if (m_testo.size() > 20)
            m_nome = campo(20, 1) == u"1" ? 16 : 4;
        break;
    case 11:
        m_r.scarta(n, QStringLiteral("osservazione ridotta non letta: si leggono le letture F1 ed F2"));
        break;
    case 13:
        if (!m_ultimoPunto.isEmpty()) {
            auto &os = m_r.stazione()->osservazioni;
            const QString nota = campo(4, 60).trimmed().toString();
            for (auto it = os.rbegin(); it != os.rend(); ++it)
                if (it->punto == m_ultimoPunto) {
                    // Several notes on one observation are joined with a blank, after the code it
                    // may already have.
                    it->nota = it->nota.isEmpty() ? nota : it->nota + u' ' + nota;
                    break;
                }
        }
        break;
    default:
        break; // instrument settings, atmosphere, scale: nothing for a plane survey
    }
}

} // namespace

bool sembraSdr33(QByteArrayView riga)
{
    // Nine characters are the length of "00NMSDR33". The size test must come first, since
    // sliced(4) needs at least four bytes; characters 3 and 4 are not checked.
    return riga.size() >= 9 && riga.startsWith("00") && riga.sliced(4).startsWith("SDR");
}

DatiStrumento leggiSdr33(const QByteArray &dati, OpzioniLettura opzioni)
{
    // The header names the version: SDR33 records have 16-character names.
    const QByteArrayView prima = primaRiga(dati);
    // Only a starting value: a 10 record may change the width later.
    const int larghezza = prima.size() >= 9 && prima.sliced(4).startsWith("SDR33") ? 16 : 4;
    LettoreSdr l(larghezza, opzioni);
    perRiga(dati, [&](qint64 n, QByteArrayView r) { l.riga(n, r); });
    return l.prendi();
}

} // namespace rilievo
