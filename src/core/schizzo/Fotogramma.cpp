#include "schizzo/Fotogramma.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace schizzo {

std::vector<int> etichetteLibere(const std::vector<QRectF> &rettangoli, const QRectF &area)
{
    // Accepted rectangles are filed under every cell of a coarse grid they
    // touch, so each test looks at its neighbours only.
    constexpr double lato = 48;
    const int colonne = std::max(1, static_cast<int>(std::ceil(area.width() / lato)));
    const int righe = std::max(1, static_cast<int>(std::ceil(area.height() / lato)));
    std::vector<std::vector<int>> celle(static_cast<size_t>(colonne) * righe);
    auto cella = [&](double v, double origine, int n) {
        return std::clamp(static_cast<int>(std::floor((v - origine) / lato)), 0, n - 1);
    };

    std::vector<int> presi;
    for (int i = 0; i < static_cast<int>(rettangoli.size()); ++i) {
        const QRectF &r = rettangoli[i];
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

} // namespace

Fotogramma componi(const Disegno &d, const Vista &v)
{
    Fotogramma f;
    const QSizeF dim = v.dimensione();
    const QRectF finestra(QPointF(0, 0), dim);
    f.griglia = griglia(v, PassoMinimoGriglia);
    f.barra = barraScala(v, std::clamp(dim.width() / 4, 40.0, 160.0));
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

    // The points to visit: with an index, only those in the strip of east
    // values the window shows; otherwise all, in order.
    size_t primo = 0, oltre = d.punti.size();
    const bool indicizzato = d.perEst.size() == d.punti.size() && d.est.size() == d.punti.size();
    if (indicizzato) {
        const double sinistra = v.aTerreno(ampliata.topLeft()).x(), destra = v.aTerreno(ampliata.bottomRight()).x();
        primo = size_t(std::lower_bound(d.est.begin(), d.est.end(), sinistra) - d.est.begin());
        oltre = size_t(std::upper_bound(d.est.begin(), d.est.end(), destra) - d.est.begin());
    }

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
    // Without an index (a small drawing) the points on screen are counted
    // first; with one, the strip's count stands for them, and they are
    // counted in the one pass below.
    if (!indicizzato)
        for (const Elemento &e : d.punti)
            if (ampliata.contains(v.aSchermo(e.terreno)))
                ++f.puntiVisibili;
    const size_t affollamento = indicizzato ? oltre - primo : size_t(f.puntiVisibili);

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
    auto prova = [&](QPointF terreno, bool acceso, int i) {
        const QPointF s = v.aSchermo(terreno);
        if (!ampliata.contains(s))
            return;
        if (indicizzato)
            ++f.puntiVisibili;
        const size_t c = static_cast<size_t>((s.y() - ampliata.top()) / lato) * colonne +
                         static_cast<size_t>((s.x() - ampliata.left()) / lato);
        const std::uint8_t bit = acceso ? 2 : 1;
        if (occupato[c] & bit)
            return;
        occupato[c] |= bit;
        f.simboli.push_back({s, acceso});
        (acceso ? evidenziati : normali).push_back(i);
        (acceso ? schermoEvidenziati : schermoNormali).push_back(s);
    };
    if (indicizzato)
        for (size_t k = primo; k < oltre; ++k)
            prova(d.perEst[k].terreno, d.perEst[k].evidenziato, int(d.perEst[k].indice));
    else
        for (size_t i = 0; i < d.punti.size(); ++i)
            prova(d.punti[i].terreno, d.punti[i].evidenziato, int(i));
    f.affollato = f.simboli.size() > SimboliDettagliati;
    // Highlighted symbols on top, and their names before the others'.
    std::stable_partition(f.simboli.begin(), f.simboli.end(), [](const auto &s) { return !s.evidenziato; });
    rettangoli.reserve(rettangoli.size() + evidenziati.size() + normali.size());
    for (int g = 0; g < 2; ++g) {
        const std::vector<int> &gruppo = g == 0 ? evidenziati : normali;
        const std::vector<QPointF> &posti = g == 0 ? schermoEvidenziati : schermoNormali;
        for (size_t j = 0; j < gruppo.size(); ++j) {
            rettangoli.push_back(rettangoloNome(posti[j], d.punti[size_t(gruppo[j])]));
            nomi.push_back(&d.punti[size_t(gruppo[j])]);
        }
    }

    for (int i : etichetteLibere(rettangoli, finestra)) {
        const Elemento *e = nomi[i];
        if (!e)
            continue;
        f.etichette.push_back({rettangoli[i], e->nome, e->evidenziato, d.eStazione(e)});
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
    for (const Elemento &e : d.punti)
        prova(e);
    return migliore;
}

} // namespace schizzo
