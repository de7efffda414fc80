#include "schizzo/Fotogramma.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <limits>

namespace schizzo {

namespace {

// The names placed so far, filed under every cell of a coarse grid they
// touch, so that each test looks at its neighbours only.
class PostiNomi
{
public:
    explicit PostiNomi(const QRectF &area)
        : m_area(area), m_colonne(std::max(1, static_cast<int>(std::ceil(area.width() / Lato)))),
          m_righe(std::max(1, static_cast<int>(std::ceil(area.height() / Lato)))),
          m_celle(static_cast<size_t>(m_colonne) * m_righe)
    {
    }

    // Whether r lies (partly) in the area and overlaps no name placed.
    bool libero(const QRectF &r) const { return r.intersects(m_area) && !coperto(r); }
    // Whether r overlaps a name placed.
    bool coperto(const QRectF &r) const
    {
        bool coperto = false;
        perCella(r, [&](const std::vector<QRectF> &cella) {
            for (const QRectF &preso : cella)
                if (preso.intersects(r))
                    return !(coperto = true);
            return true;
        });
        return coperto;
    }

    void prendi(const QRectF &r)
    {
        perCella(r, [&](std::vector<QRectF> &cella) {
            cella.push_back(r);
            return true;
        });
    }

private:
    static constexpr double Lato = 48;

    int cella(double v, double origine, int n) const
    {
        return std::clamp(static_cast<int>(std::floor((v - origine) / Lato)), 0, n - 1);
    }
    template <class F> void perCella(const QRectF &r, F &&f) const
    {
        const int c0 = cella(r.left(), m_area.left(), m_colonne), c1 = cella(r.right(), m_area.left(), m_colonne);
        const int r0 = cella(r.top(), m_area.top(), m_righe), r1 = cella(r.bottom(), m_area.top(), m_righe);
        for (int rr = r0; rr <= r1; ++rr)
            for (int cc = c0; cc <= c1; ++cc)
                if (!f(m_celle[static_cast<size_t>(rr) * m_colonne + cc]))
                    return;
    }
    template <class F> void perCella(const QRectF &r, F &&f)
    {
        std::as_const(*this).perCella(r, [&](const std::vector<QRectF> &c) {
            return f(const_cast<std::vector<QRectF> &>(c));
        });
    }

    QRectF m_area;
    int m_colonne, m_righe;
    std::vector<std::vector<QRectF>> m_celle;
};

} // namespace

std::vector<int> etichetteLibere(const std::vector<QRectF> &rettangoli, const QRectF &area)
{
    PostiNomi posti(area);
    std::vector<int> presi;
    for (int i = 0; i < static_cast<int>(rettangoli.size()); ++i)
        if (posti.libero(rettangoli[i])) {
            posti.prendi(rettangoli[i]);
            presi.push_back(i);
        }
    return presi;
}

bool ritaglia(QLineF &segmento, const QRectF &area)
{
    const double x0 = segmento.x1(), y0 = segmento.y1();
    const double dx = segmento.dx(), dy = segmento.dy();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - area.left(), area.right() - x0, y0 - area.top(), area.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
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

std::vector<QRectF> Fotogramma::sopraposti() const
{
    std::vector<QRectF> r{riquadroNord, riquadroBarra};
    if (!legenda.isEmpty())
        r.push_back(riquadroLegenda);
    for (const ValoreGriglia &g : valoriGriglia)
        r.push_back(g.riquadro);
    return r;
}

namespace {

// Where the overlays go in a window of this size.
void disponiSopraposti(Fotogramma &f, QSizeF dim)
{
    const double w = dim.width(), h = dim.height();
    f.riquadroNord = QRectF(w - 46, 4, 40, 56);
    f.riquadroBarra = QRectF(10, h - 48, std::max(f.barra.pixel, 80.0) + 12, 30);
    if (!f.legenda.isEmpty())
        f.riquadroLegenda = QRectF(10, h - 48 - 26, LarghezzaCarattereLegenda * f.legenda.size() + 12, 22);
    auto larghezza = [](const QString &t) { return LarghezzaCifraGriglia * t.size() + 4; };
    const double alto = PixelValoriGriglia + 3;
    for (const LineaGriglia &l : f.griglia.verticali) {
        const QRectF r(l.schermo + 1, h - alto - 2, larghezza(l.testo), alto);
        if (r.right() < w - 2 && r.left() >= 0)
            f.valoriGriglia.push_back({r, l.testo, true});
    }
    // The bottom band belongs to the east values and the scale bar.
    for (const LineaGriglia &l : f.griglia.orizzontali) {
        const QRectF r(1, l.schermo - alto - 1, larghezza(l.testo), alto);
        if (l.schermo < h - 50 && r.top() >= 0)
            f.valoriGriglia.push_back({r, l.testo, false});
    }
}

QRectF rettangoloDi(const std::vector<QPointF> &punti)
{
    double x0 = punti.front().x(), x1 = x0, y0 = punti.front().y(), y1 = y0;
    for (const QPointF &q : punti) {
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// A network's sightings, legs, ellipses and fixed points, those that show
// in area.
void componiRete(Fotogramma &f, const SchemaRete &r, const Vista &v, const QRectF &area)
{
    const auto schermo = [&](int i) { return v.aSchermo(r.punti[size_t(i)].terreno); };
    for (const auto &[da, a] : r.visuali) {
        QLineF l(schermo(da), schermo(a));
        if (ritaglia(l, area))
            f.linee.push_back(l);
    }
    for (const auto &[da, a] : r.lati) {
        QLineF l(schermo(da), schermo(a));
        if (ritaglia(l, area))
            f.lati.push_back(l);
    }
    for (const PuntoSchema &p : r.punti) {
        const QPointF s = v.aSchermo(p.terreno);
        if (p.noto && area.contains(s))
            f.noti.push_back(s);
        std::vector<QPointF> e = contornoEllisse(p, r.ingrandimento);
        if (e.empty())
            continue;
        for (QPointF &q : e)
            q = v.aSchermo(q);
        if (rettangoloDi(e).intersects(area))
            f.ellissi.push_back(std::move(e));
    }
}

} // namespace

Fotogramma componi(const Disegno &d, const Vista &v)
{
    Fotogramma f;
    const QSizeF dim = v.dimensione();
    const QRectF finestra(QPointF(0, 0), dim);
    f.griglia = griglia(v, PassoMinimoGriglia);
    f.barra = barraScala(v, std::clamp(dim.width() / 4, 40.0, 160.0));
    if (d.rete)
        f.legenda = d.rete->legenda();
    disponiSopraposti(f, dim);
    // Symbols and names just outside still show their edge.
    const QRectF ampliata = finestra.adjusted(-20, -20, 20, 20);

    auto rettangoloNome = [](QPointF s, const Elemento &e) {
        const QSizeF dimensione =
            e.etichetta.isEmpty() ? QSizeF(7.0 * e.nome.size(), 14) : e.etichetta; // unmeasured: an estimate
        return QRectF(s + QPointF(6, -dimensione.height() - 2), dimensione);
    };

    // The overlays come first among the rectangles: no name goes under them.
    std::vector<QRectF> rettangoli = f.sopraposti();
    const size_t quantiSopraposti = rettangoli.size();
    std::vector<const Elemento *> nomi(quantiSopraposti, nullptr);
    // Where each station number stands on screen, for the points' lines.
    std::vector<QPointF> origini;
    if (d.quanteStazioni() > 0) {
        origini.resize(d.altreStazioni.size() + 1);
        if (d.haStazione)
            origini[0] = v.aSchermo(d.stazione.terreno);
        for (size_t k = 0; k < d.altreStazioni.size(); ++k)
            origini[k + 1] = v.aSchermo(d.altreStazioni[k].terreno);
        f.stazioni.reserve(d.quanteStazioni());
        d.perOgniStazione([&](const Elemento &s) {
            f.stazioni.push_back(v.aSchermo(s.terreno));
            rettangoli.push_back(rettangoloNome(f.stazioni.back(), s));
            nomi.push_back(&s);
        });
    }

    // With an index only the cells of ground the window shows are read.
    const bool indicizzato = !d.indice.vuoto();
    const QRectF terrenoAmpliato = QRectF(v.aTerreno(ampliata.bottomLeft()), v.aTerreno(ampliata.topRight())).normalized();

    // Each point's line from its own station.
    if (!origini.empty() && d.daListato)
        for (const Elemento &e : d.punti) {
            const auto n = static_cast<std::uint32_t>(e.daStazione); // none (-1): out of range
            if (n >= origini.size())
                continue;
            QLineF l(origini[n], v.aSchermo(e.terreno));
            if (ritaglia(l, ampliata))
                f.linee.push_back(l);
        }
    if (d.rete)
        componiRete(f, *d.rete, v, ampliata);
    // Without an index (a small drawing) the points on screen are counted
    // first; with one, the cells' count stands for them, and they are
    // counted in the one pass below.
    if (!indicizzato)
        for (const Elemento &e : d.punti)
            if (ampliata.contains(v.aSchermo(e.terreno)))
                ++f.puntiVisibili;
    const size_t affollamento = indicizzato ? d.indice.quantiVicino(terrenoAmpliato) : size_t(f.puntiVisibili);

    // One symbol per cell of 2 x 2 pixels (3 x 3 in a crowded view) looks
    // the same as all of them and costs far less.  A point left without a
    // symbol gets no name either: it would cover its neighbour's.
    const double lato = affollamento > 20000 ? 3 : 2;
    const int colonne = static_cast<int>(std::ceil(ampliata.width() / lato)) + 1;
    const int righe = static_cast<int>(std::ceil(ampliata.height() / lato)) + 1;
    std::vector<std::uint8_t> occupato(static_cast<size_t>(colonne) * righe, 0);
    std::vector<int> normali;
    std::vector<int> evidenziati;
    std::vector<QPointF> schermoNormali, schermoEvidenziati;
    // Every point visited passes here, so all it needs is held in local
    // values: the cell bytes it writes could otherwise stand for anything,
    // and the view and the bounds would be read again for every point.
    const double sinistra = ampliata.left(), destra = ampliata.right();
    const double alto = ampliata.top(), basso = ampliata.bottom();
    const double perCella = 1 / lato;
    const double mezzaLarghezza = dim.width() / 2, mezzaAltezza = dim.height() / 2;
    const double centroEst = v.centro().x(), centroNord = v.centro().y(), scala = v.scala();
    std::uint8_t *const celle = occupato.data();
    size_t visitati = 0;
    auto prova = [&](QPointF terreno, bool acceso, std::uint32_t i, std::uint32_t quanti) {
        // As Vista::aSchermo.
        const double x = mezzaLarghezza + (terreno.x() - centroEst) * scala;
        const double y = mezzaAltezza - (terreno.y() - centroNord) * scala;
        if (!(x >= sinistra && x <= destra && y >= alto && y <= basso))
            return;
        visitati += quanti;
        const size_t c = static_cast<size_t>((y - alto) * perCella) * size_t(colonne) +
                         static_cast<size_t>((x - sinistra) * perCella);
        const std::uint8_t bit = acceso ? 2 : 1;
        if (celle[c] & bit)
            return;
        celle[c] |= bit;
        const QPointF s(x, y);
        f.simboli.push_back({s, acceso});
        (acceso ? evidenziati : normali).push_back(int(i));
        (acceso ? schermoEvidenziati : schermoNormali).push_back(s);
    };
    if (indicizzato) {
        d.indice.visita(terrenoAmpliato, 1 / scala, [&](const IndicePunti::Voce &p, std::uint32_t quanti) {
            prova(p.terreno, p.evidenziato, p.indice, quanti);
        });
        f.puntiVisibili = int(std::min<size_t>(visitati, size_t(std::numeric_limits<int>::max())));
    } else {
        for (size_t i = 0; i < d.punti.size(); ++i)
            prova(d.punti[i].terreno, d.punti[i].evidenziato, std::uint32_t(i), 1);
    }
    f.affollato = f.simboli.size() > SimboliDettagliati;
    // Highlighted symbols on top, and their names before the others'.
    std::stable_partition(f.simboli.begin(), f.simboli.end(), [](const auto &s) { return !s.evidenziato; });
    // Names in order of precedence, each where no earlier one lies.  A
    // point's name is looked up only when a pixel just beside the point
    // is free: in a crowded frame most are not, and reading every name
    // would cost more than the rest of the frame.
    PostiNomi posti(finestra);
    for (size_t i = 0; i < rettangoli.size(); ++i)
        if (posti.libero(rettangoli[i])) {
            posti.prendi(rettangoli[i]);
            if (const Elemento *e = nomi[i])
                f.etichette.push_back({rettangoli[i], e->nome, e->evidenziato, d.eStazione(e)});
        }
    for (int g = 0; g < 2; ++g) {
        const std::vector<int> &gruppo = g == 0 ? evidenziati : normali;
        const std::vector<QPointF> &luoghi = g == 0 ? schermoEvidenziati : schermoNormali;
        for (size_t j = 0; j < gruppo.size(); ++j) {
            // The name's corner at the point: inside any name's rectangle.
            const QPointF angolo = luoghi[j] + QPointF(6, -3);
            if (posti.coperto(QRectF(angolo, QSizeF(1, 1))))
                continue;
            const Elemento &e = d.punti[size_t(gruppo[j])];
            const QRectF r = rettangoloNome(luoghi[j], e);
            if (!posti.libero(r))
                continue;
            posti.prendi(r);
            f.etichette.push_back({r, e.nome, e.evidenziato, false});
        }
    }
    return f;
}

const Elemento *piuVicino(const Disegno &d, const Vista &v, QPointF schermo, double raggio)
{
    const Elemento *migliore = nullptr;
    double meglio = raggio * raggio;
    auto prova = [&](const Elemento &e) {
        const QPointF s = v.aSchermo(e.terreno) - schermo;
        const double d2 = s.x() * s.x() + s.y() * s.y();
        if (d2 <= meglio) {
            meglio = d2;
            migliore = &e;
        }
    };
    d.perOgniStazione(prova);
    if (d.indice.vuoto()) {
        for (const Elemento &e : d.punti)
            prova(e);
        return migliore;
    }
    // Only the cells about the pointer; of points at the same distance the
    // last in the drawing wins, as it does in order.
    const QPointF a = v.aTerreno(schermo - QPointF(raggio, raggio)), b = v.aTerreno(schermo + QPointF(raggio, raggio));
    std::uint32_t ultimo = 0;
    d.indice.visita(QRectF(a, b).normalized(), 0, [&](const IndicePunti::Voce &p, std::uint32_t) {
        const QPointF s = v.aSchermo(p.terreno) - schermo;
        const double d2 = s.x() * s.x() + s.y() * s.y();
        const bool puntoPrima = migliore && !d.eStazione(migliore);
        if (d2 < meglio || (d2 == meglio && (!puntoPrima || p.indice > ultimo))) {
            meglio = d2;
            migliore = &d.punti[p.indice];
            ultimo = p.indice;
        }
    });
    return migliore;
}

} // namespace schizzo
