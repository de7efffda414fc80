/*
 * Turns listing lines or database records into a Disegno of ground points, and a Disegno seen
 * through a Vista into a Fotogramma ready to draw. Ground coordinates are metres with x east and y
 * north, while screen y runs downwards, so the sign of y flips in each conversion. Vista holds the
 * centre and the pixels per metre that both conversions share; adatta, zoom and sposta change
 * them. componi projects the points, thins the symbols, chooses names that do not overlap, then
 * adds grid and scale bar. Input that cannot be placed is counted in nonDisegnati, from which nota
 * makes its message.
 */
#include "schizzo/Schizzo.h"

#include "numeri/Calcoli.h"
#include "database/DatabasePunti.h"
#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace schizzo {
namespace {

bool disegnabile(double v)
{
    // The finite test also keeps out NaN and infinities; the limit applies to numbers read and to
    // positions computed from them.
    return std::isfinite(v) && std::abs(v) <= LimiteCoordinate;
}

bool leggiNumero(const QString &testo, double &valore)
{
    Esteso e = 0;
    if (!numeri::prova(testo, e))
        return false;
    valore = static_cast<double>(e);
    return disegnabile(valore);
}

// The angle brought into 0 <= a < 400, the range PolariCartesiane takes; a
// listing written with four decimals may read 400,0000.
Esteso angoloNormale(Esteso a)
{
    // fmod keeps the sign of a, so -50 stays -50 and becomes 350 below, while 400 becomes 0 at
    // once.
    a = std::fmod(a, Esteso(400));
    if (a < 0)
        a += 400;
    // A tiny negative angle plus 400 can round to exactly 400, which is outside the range.
    return a >= 400 ? 0 : a;
}

// Reduces m times a power of ten p to a mantissa in [1, 10) without drifting
// at exact powers of ten.
void scomponi(double valore, double &mantissa, double &potenza)
{
    // valore must be positive, since the logarithm of zero or less gives no usable power.
    potenza = std::pow(10.0, std::floor(std::log10(valore)));
    mantissa = valore / potenza;
    // If the logarithm of 1000 came out just under 3, potenza would be 100 and mantissa 10; this
    // turns them into 1000 and 1.
    if (mantissa >= 10 * (1 - 1e-12)) {
        potenza *= 10;
        mantissa /= 10;
    } else if (mantissa < 1 - 1e-12) {
        potenza /= 10;
        mantissa *= 10;
    }
}

} // namespace

QRectF Disegno::limiti() const
{
    // Without this flag the starting zeros would count as a point and stretch the bounds to the
    // origin.
    bool primo = true;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    auto includi = [&](QPointF p) {
        if (primo) {
            minX = maxX = p.x();
            minY = maxY = p.y();
            primo = false;
            return;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    };
    if (haStazione)
        includi(stazione.terreno);
    for (const Elemento &e : punti)
        includi(e.terreno);
    if (primo)
        return {};
    // A single point gives a rectangle of no size, which Vista::adatta handles; minY, the south,
    // is its top().
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

Disegno daListato(const QStringList &righe)
{
    Disegno d;
    d.daListato = true;
    if (righe.isEmpty())
        return d;

    // The first line is read as the station. If its numbers cannot be read the rest still goes on:
    // lines with coordinates are drawn, lines with a distance are counted as not drawn.
    const listato::Campi s = listato::EstraiCampi(righe.first());
    double sx = 0, sy = 0;
    if (leggiNumero(s.campo2, sx) && leggiNumero(s.campo3, sy)) {
        d.haStazione = true;
        d.stazione.nome = s.campo1;
        d.stazione.terreno = suTerreno(sx, sy);
    }
    // Used below only where haStazione holds, as otherwise sx and sy are not a station's position.
    const TPuntoXY stazione{sx, sy};

    for (qsizetype i = 1; i < righe.size(); ++i) {
        const QString &riga = righe[i];
        // Other lines are passed over without being counted.
        if (!riga.startsWith(QLatin1String("Punto: ")))
            continue;
        const listato::Campi c = listato::EstraiCampi(riga);
        Elemento e;
        e.nome = c.campo1;
        double a = 0, b = 0;
        // The same two fields are distance and angle in a line with "Distanza: ", and X and Y in
        // the others, so they are read before the kind is known.
        if (!leggiNumero(c.campo2, a) || !leggiNumero(c.campo3, b)) {
            ++d.nonDisegnati;
            continue;
        }
        e.haPolari = d.haStazione;
        if (riga.contains(QLatin1String("Distanza: "))) {
            if (!d.haStazione) {
                ++d.nonDisegnati;
                continue;
            }
            // Placed as the listing shows it: from the station by the
            // distance and angle written in the line.
            const TPuntoXY p = PolariCartesiane(stazione, TPolare{a, angoloNormale(b)});
            e.terreno = suTerreno(static_cast<double>(p.X), static_cast<double>(p.Y));
            e.distanza = a;
            // Kept as written, so a listed 400,0000 still shows as 400 though the point was placed
            // with angle 0.
            e.angolo = b;
        } else {
            e.terreno = suTerreno(a, b);
            if (d.haStazione) {
                // The line gives no polar values here, so they are computed from the station for
                // the tooltip.
                const TPolare p = CartesianePolari(stazione, TPuntoXY{a, b});
                e.distanza = static_cast<double>(p.Distanza);
                e.angolo = static_cast<double>(p.Angolo);
            }
        }
        // Two readable numbers can still add up, with the station, to a position beyond the limit.
        if (!disegnabile(e.terreno.x()) || !disegnabile(e.terreno.y())) {
            ++d.nonDisegnati;
            continue;
        }
        d.punti.push_back(std::move(e));
    }
    return d;
}

Disegno daDatabase(FileDatabase &file, const QSet<QString> &evidenziati)
{
    Disegno d;
    // The try encloses the whole loop, so an error ends the reading and adds one to the count,
    // however much of the file was left.
    try {
        while (!file.allaFine()) {
            const TRecordPunto r = file.leggi();
            if (!disegnabile(r.X()) || !disegnabile(r.Y())) {
                ++d.nonDisegnati;
                continue;
            }
            Elemento e;
            e.nome = r.Nome();
            e.terreno = suTerreno(r.X(), r.Y());
            // Matched by name, so points sharing a name are highlighted together.
            e.evidenziato = evidenziati.contains(e.nome);
            d.punti.push_back(std::move(e));
        }
    } catch (const Errore &) {
        // A cut-short record at the end of a damaged file: the database
        // window reports it; the sketch shows the whole records before it.
        ++d.nonDisegnati;
    }
    return d;
}

QString nota(const Disegno &d)
{
    // An empty drawing gets this message even when nonDisegnati is not zero.
    if (!d.haStazione && d.punti.empty())
        return d.daListato ? QStringLiteral("Nessuna stazione e nessun punto da disegnare")
                           : QStringLiteral("Nessun punto da disegnare");
    if (d.nonDisegnati == 0)
        return {};
    if (d.daListato)
        return QStringLiteral("Righe del listato non disegnate (numeri non leggibili o stazione mancante): %1")
            .arg(d.nonDisegnati);
    return QStringLiteral("Punti non disegnati (coordinate non valide o record incompleto): %1").arg(d.nonDisegnati);
}

QString testoSuggerimento(const Elemento &e)
{
    // X is the north coordinate and Y the east, hence terreno.y() first.
    QString t = e.nome + QStringLiteral("\nX=Nord: ") + numeri::fisso(e.terreno.y(), 3) + QStringLiteral("\nY=Est: ") +
                numeri::fisso(e.terreno.x(), 3);
    if (e.haPolari)
        t += QStringLiteral("\nDistanza: ") + numeri::fisso(e.distanza, 3) + QStringLiteral("\nAngolo: ") +
             numeri::fisso(e.angolo, 4);
    return t;
}

double tondoInferiore(double valore)
{
    double m = 0, p = 0;
    scomponi(valore, m, p);
    // A mantissa a hair under 5 or 2 through rounding still counts as reaching it; otherwise
    // 4.9999999999 would drop to 2. A value of 30 splits into 3 and 10 and gives 20.
    const double tolleranza = 1 + 1e-9;
    if (m * tolleranza >= 5)
        return 5 * p;
    if (m * tolleranza >= 2)
        return 2 * p;
    return p;
}

double tondoSuperiore(double valore)
{
    double m = 0, p = 0;
    scomponi(valore, m, p);
    // The tolerance works the other way here: 2.0000000001 stays at 2 instead of jumping to 5. A
    // value of 15 gives 20, and 60 gives 100.
    const double tolleranza = 1 - 1e-9;
    if (m * tolleranza <= 1)
        return p;
    if (m * tolleranza <= 2)
        return 2 * p;
    if (m * tolleranza <= 5)
        return 5 * p;
    return 10 * p;
}

int decimaliPer(double passo)
{
    double m = 0, p = 0;
    scomponi(passo, m, p);
    // For 0.05 the power is 0.01, so two decimals; for 20 it is 10, so none. Rounding is needed
    // because the logarithm may fall just beside the whole number.
    return std::max(0, -static_cast<int>(std::lround(std::log10(p))));
}

void Vista::adatta(const QRectF &limiti)
{
    // Limited to a quarter of the side, so a small window keeps at least half of it for the
    // drawing: 40 pixels leave 20.
    const double margineX = std::min(Margine, m_dimensione.width() / 4);
    const double margineY = std::min(Margine, m_dimensione.height() / 4);
    // At least one pixel, so a window with no size yet does not give a scale of zero.
    const double liberoX = std::max(1.0, m_dimensione.width() - 2 * margineX);
    const double liberoY = std::max(1.0, m_dimensione.height() - 2 * margineY);

    const QRectF r = limiti.normalized();
    m_centro = r.center();
    const double ampiezza = std::max(r.width(), r.height());
    // A span lost in the last digits of the coordinates is one place.
    const double rumore = 1e-9 * std::max({1.0, std::abs(m_centro.x()), std::abs(m_centro.y())});
    double scala = 0;
    // With the centre at 500000 m the threshold is 0.5 mm. Below it there is no span to divide by,
    // so the view shows LatoFisso metres across the shorter free side.
    if (ampiezza <= rumore) {
        scala = std::min(liberoX, liberoY) / LatoFisso;
    } else {
        // Starts at the largest double so that a side without width sets no limit; the longer side
        // is above the threshold, so at least one division replaces it. The smaller scale fits
        // both sides.
        scala = std::numeric_limits<double>::max();
        if (r.width() > rumore)
            scala = std::min(scala, liberoX / r.width());
        if (r.height() > rumore)
            scala = std::min(scala, liberoY / r.height());
    }
    m_scala = std::clamp(scala, ScalaMinima, ScalaMassima);
}

void Vista::zoom(double fattore, QPointF schermo)
{
    // Must be taken before the scale changes: it is the ground under the cursor, which has to stay
    // there.
    const QPointF fisso = aTerreno(schermo);
    m_scala = std::clamp(m_scala * fattore, ScalaMinima, ScalaMassima);
    const QPointF meta(m_dimensione.width() / 2, m_dimensione.height() / 2);
    // This is aTerreno solved for the centre. In a window 800 wide, centre 100, scale 2, the
    // cursor at 600 is over 200; at scale 4 the centre becomes 200 - 200 / 4 = 150. Using the
    // clamped scale keeps the view still once a limit is reached.
    m_centro = QPointF(fisso.x() - (schermo.x() - meta.x()) / m_scala, fisso.y() + (schermo.y() - meta.y()) / m_scala);
}

void Vista::sposta(QPointF delta)
{
    // The centre moves against the drag: 10 pixels right at scale 2 take it 5 m west, and a drag
    // downwards takes it north.
    m_centro -= QPointF(delta.x() / m_scala, -delta.y() / m_scala);
}

QPointF Vista::aSchermo(QPointF t) const
{
    return {m_dimensione.width() / 2 + (t.x() - m_centro.x()) * m_scala,
            m_dimensione.height() / 2 - (t.y() - m_centro.y()) * m_scala};
}

QPointF Vista::aTerreno(QPointF s) const
{
    return {m_centro.x() + (s.x() - m_dimensione.width() / 2) / m_scala,
            m_centro.y() - (s.y() - m_dimensione.height() / 2) / m_scala};
}

QRectF Vista::terrenoVisibile() const
{
    // The screen's bottom left is the south-west corner, so the rectangle runs from west to east
    // and from south to north, the order griglia needs for its ranges.
    const QPointF a = aTerreno(QPointF(0, m_dimensione.height()));
    const QPointF b = aTerreno(QPointF(m_dimensione.width(), 0));
    return QRectF(a, b);
}

BarraScala barraScala(const Vista &v, double pixelMassimi)
{
    BarraScala b;
    // At 3 pixels per metre, 160 pixels are 53.3 m; rounded down this gives a bar of 50 m, 150
    // pixels long.
    b.metri = tondoInferiore(pixelMassimi / v.scala());
    b.pixel = b.metri * v.scala();
    b.testo = numeri::fisso(b.metri, decimaliPer(b.metri)) + QStringLiteral(" m");
    return b;
}

Griglia griglia(const Vista &v, double pixelMinimi)
{
    Griglia g;
    // Rounded up, so lines are never closer than pixelMinimi, give or take the tolerance: 80
    // pixels at scale 3 are 26.7 m, which becomes 50.
    g.passo = tondoSuperiore(pixelMinimi / v.scala());
    const int decimali = decimaliPer(g.passo);
    const QRectF t = v.terrenoVisibile();
    auto linee = [&](double da, double a, bool verticale, std::vector<LineaGriglia> &out) {
        // Each value is a multiple of the step, not a running sum, so rounding errors do not build
        // up along the grid.
        for (double k = std::ceil(da / g.passo); k * g.passo <= a; ++k) {
            const double valore = k * g.passo;
            // Only the coordinate across the line is used; the 0 merely fills the other.
            const QPointF s = v.aSchermo(verticale ? QPointF(valore, 0) : QPointF(0, valore));
            out.push_back({verticale ? s.x() : s.y(), numeri::fisso(valore, decimali)});
        }
    };
    linee(t.left(), t.right(), true, g.verticali);
    linee(t.top(), t.bottom(), false, g.orizzontali);
    return g;
}

std::vector<int> etichetteLibere(const std::vector<QRectF> &rettangoli, const QRectF &area)
{
    // Accepted rectangles are filed under every cell of a coarse grid they
    // touch, so each test looks at its neighbours only.
    constexpr double lato = 48;
    const int colonne = std::max(1, static_cast<int>(std::ceil(area.width() / lato)));
    const int righe = std::max(1, static_cast<int>(std::ceil(area.height() / lato)));
    std::vector<std::vector<int>> celle(static_cast<size_t>(colonne) * righe);
    auto cella = [&](double v, double origine, int n) {
        // Clamping files a rectangle that sticks out of the area under the border cells, so two
        // that overlap always share a cell, even when they overlap outside.
        return std::clamp(static_cast<int>(std::floor((v - origine) / lato)), 0, n - 1);
    };

    std::vector<int> presi;
    // First come, first served: a rectangle is refused if it overlaps one already accepted, so the
    // caller's order is the priority.
    for (int i = 0; i < static_cast<int>(rettangoli.size()); ++i) {
        const QRectF &r = rettangoli[i];
        // A rectangle of zero width intersects nothing, so an unmeasured empty name is dropped
        // here.
        if (!r.intersects(area))
            continue;
        const int c0 = cella(r.left(), area.left(), colonne), c1 = cella(r.right(), area.left(), colonne);
        const int r0 = cella(r.top(), area.top(), righe), r1 = cella(r.bottom(), area.top(), righe);
        bool libero = true;
        for (int rr = r0; rr <= r1 && libero; ++rr)
            for (int cc = c0; cc <= c1 && libero; ++cc)
                for (int j : celle[static_cast<size_t>(rr) * colonne + cc])
                    if (rettangoli[j].intersects(r)) {
                        libero = false;
                        // Leaves the innermost loop only; the outer two stop on libero.
                        break;
                    }
        if (!libero)
            continue;
        presi.push_back(i);
        for (int rr = r0; rr <= r1; ++rr)
            for (int cc = c0; cc <= c1; ++cc)
                celle[static_cast<size_t>(rr) * colonne + cc].push_back(i);
    }
    return presi;
}

bool ritaglia(QLineF &segmento, const QRectF &area)
{
    const double x0 = segmento.x1(), y0 = segmento.y1();
    const double dx = segmento.dx(), dy = segmento.dy();
    // The part kept is the stretch from t0 to t1 along the segment, 0 being its start and 1 its
    // end; each side of the area can only shorten it.
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - area.left(), area.right() - x0, y0 - area.top(), area.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // Parallel to this side: wholly outside it, or not limited by it. A segment of no
            // length inside the area is therefore kept.
            if (q[i] < 0)
                return false;
            continue;
        }
        // From (-10, 5) to (10, 5) in an area starting at x = 0, the left side gives t = -10 / -20
        // = 0.5, so the segment starts at its middle, (0, 5). A negative p enters across the side,
        // a positive one leaves.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    segmento = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

Fotogramma componi(const Disegno &d, const Vista &v)
{
    Fotogramma f;
    const QSizeF dim = v.dimensione();
    const QRectF finestra(QPointF(0, 0), dim);
    // Symbols and names just outside still show their edge.
    const QRectF ampliata = finestra.adjusted(-20, -20, 20, 20);

    auto rettangoloNome = [](QPointF s, const Elemento &e) {
        const QSizeF dimensione =
            e.etichetta.isEmpty() ? QSizeF(7.0 * e.nome.size(), 14) : e.etichetta; // unmeasured: an estimate
        // The name sits to the right of the symbol, its lower edge 2 pixels above the symbol's
        // centre.
        return QRectF(s + QPointF(6, -dimensione.height() - 2), dimensione);
    };

    // rettangoli and nomi grow together, entry for entry, as the indices from etichetteLibere are
    // used in both. The station goes first, so its name gets its place before the others.
    std::vector<QRectF> rettangoli;
    std::vector<const Elemento *> nomi;
    if (d.haStazione) {
        f.haStazione = true;
        f.stazione = v.aSchermo(d.stazione.terreno);
        rettangoli.push_back(rettangoloNome(f.stazione, d.stazione));
        nomi.push_back(&d.stazione);
    }

    std::vector<QPointF> schermo(d.punti.size());
    for (size_t i = 0; i < d.punti.size(); ++i) {
        schermo[i] = v.aSchermo(d.punti[i].terreno);
        if (ampliata.contains(schermo[i]))
            ++f.puntiVisibili;
        if (d.haStazione && d.daListato) {
            // Done for points out of view too, since their line from the station may still cross
            // the window.
            QLineF l(f.stazione, schermo[i]);
            if (ritaglia(l, ampliata))
                f.linee.push_back(l);
        }
    }

    // One symbol per cell of 2 x 2 pixels (3 x 3 in a crowded view) looks
    // the same as all of them and costs far less.  A point left without a
    // symbol gets no name either: it would cover its neighbour's.
    const double lato = f.puntiVisibili > 20000 ? 3 : 2;
    // The extra column takes a point exactly on the right edge: 840 pixels by 2 give indices 0 to
    // 420, which need 421 columns. The extra row does the same at the bottom.
    const int colonne = static_cast<int>(std::ceil(ampliata.width() / lato)) + 1;
    const int righe = static_cast<int>(std::ceil(ampliata.height() / lato)) + 1;
    std::vector<std::uint8_t> occupato(static_cast<size_t>(colonne) * righe, 0);
    std::vector<int> normali;
    std::vector<int> evidenziati;
    for (int i = 0; i < static_cast<int>(d.punti.size()); ++i) {
        const QPointF s = schermo[i];
        if (!ampliata.contains(s))
            continue;
        const Elemento &e = d.punti[i];
        const size_t c = static_cast<size_t>((s.y() - ampliata.top()) / lato) * colonne +
                         static_cast<size_t>((s.x() - ampliata.left()) / lato);
        // Separate bits let a highlighted point have its symbol in a cell where a plain one came
        // first, and the reverse.
        const std::uint8_t bit = e.evidenziato ? 2 : 1;
        if (occupato[c] & bit)
            continue;
        occupato[c] |= bit;
        f.simboli.push_back({s, e.evidenziato});
        (e.evidenziato ? evidenziati : normali).push_back(i);
    }
    f.affollato = f.simboli.size() > SimboliDettagliati;
    // Highlighted symbols on top, and their names before the others'.
    std::stable_partition(f.simboli.begin(), f.simboli.end(), [](const auto &s) { return !s.evidenziato; });
    rettangoli.reserve(rettangoli.size() + evidenziati.size() + normali.size());
    for (const std::vector<int> *gruppo : {&evidenziati, &normali})
        for (int i : *gruppo) {
            // Same order as the symbols' priority: highlighted names are offered before plain
            // ones.
            rettangoli.push_back(rettangoloNome(schermo[i], d.punti[i]));
            nomi.push_back(&d.punti[i]);
        }

    // Tested against the window itself, not the enlarged area, so a name wholly outside takes no
    // place from a visible one.
    for (int i : etichetteLibere(rettangoli, finestra)) {
        const Elemento *e = nomi[i];
        f.etichette.push_back({rettangoli[i], e->nome, e->evidenziato, e == &d.stazione});
    }
    f.griglia = griglia(v, PassoMinimoGriglia);
    // A quarter of the window within bounds: 400 pixels wide allow 100, while 800 wide stop at
    // 160.
    f.barra = barraScala(v, std::clamp(dim.width() / 4, 40.0, 160.0));
    return f;
}

const Elemento *piuVicino(const Disegno &d, const Vista &v, QPointF schermo, double raggio)
{
    const Elemento *migliore = nullptr;
    // Squared distances spare the root. A point exactly at raggio counts, and on a tie the later
    // one wins, so a point lying on the station is chosen over it.
    double meglio = raggio * raggio;
    auto prova = [&](const Elemento &e) {
        const QPointF s = v.aSchermo(e.terreno) - schermo;
        const double d2 = s.x() * s.x() + s.y() * s.y();
        if (d2 <= meglio) {
            meglio = d2;
            migliore = &e;
        }
    };
    if (d.haStazione)
        prova(d.stazione);
    for (const Elemento &e : d.punti)
        prova(e);
    // Null when nothing is within raggio; otherwise it points into d and lasts only as long as
    // that element stays in place.
    return migliore;
}

} // namespace schizzo
