#pragma once

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

// The points of a large drawing filed by place, so that a frame reads only
// the ground it shows; and, for a view so far out that many points share a
// pixel, only one point of each small square of ground.
namespace schizzo {

struct Elemento;

class IndicePunti
{
public:
    struct Voce
    {
        QPointF terreno; // (east, north)
        std::uint32_t indice = 0;
        bool evidenziato = false;
    };

    // Files the points' places and highlights; with no more than
    // PuntiMinimi points nothing is filed and vuoto() holds.
    void costruisci(const std::vector<Elemento> &punti);
    bool vuoto() const { return m_livelli.empty(); }
    static constexpr size_t PuntiMinimi = 20000;

    // Highlights exactly the points with these indices.
    void evidenziaSoltanto(const std::vector<std::uint32_t> &indici);
    const std::vector<std::uint32_t> &evidenziati() const { return m_accesi; }

    // How many points the cells meeting terreno hold: at least as many as
    // terreno holds, and at most a ring of cells more.
    size_t quantiVicino(const QRectF &terreno) const;

    // Calls f(voce, quanti) for the points in the cells meeting terreno
    // (east, north), quanti being how many points the entry stands for.
    // Where a pixel spans metriPerPixel metres, a coarser level is read:
    // one point of each square of ground no wider than a pixel, in place of
    // the points around it that a pixel could not tell apart; every
    // highlighted point in view is visited besides, with quanti 0.
    template <class F> void visita(const QRectF &terreno, double metriPerPixel, F &&f) const
    {
        if (vuoto())
            return;
        const size_t n = livelloPer(metriPerPixel);
        const Livello &l = m_livelli[n];
        const QRectF t = terreno.normalized();
        int c0, c1, r0, r1;
        if (!celle(t, c0, c1, r0, r1))
            return;
        for (int r = r0; r <= r1; ++r) {
            const size_t riga = size_t(r) * size_t(m_colonne);
            const std::uint32_t da = l.inizio[riga + size_t(c0)], a = l.inizio[riga + size_t(c1) + 1];
            for (std::uint32_t k = da; k < a; ++k)
                f(l.voci[k], n == 0 ? 1u : l.quanti[k]);
        }
        if (n == 0)
            return;
        for (const std::uint32_t i : m_accesi) {
            const Voce &v = m_livelli[0].voci[m_rango[i]];
            if (t.contains(v.terreno))
                f(v, 0u);
        }
    }

private:
    struct Livello
    {
        // The side of the squares of ground thinned to one point; 0 where
        // every point is kept.
        double lato = 0;
        // The entries cell by cell, row by row, and where each cell's run
        // starts (one more than the cells, for the end of the last).
        std::vector<Voce> voci;
        std::vector<std::uint32_t> inizio;
        std::vector<std::uint32_t> quanti; // empty for every point
    };

    size_t livelloPer(double metriPerPixel) const;
    bool celle(const QRectF &terreno, int &c0, int &c1, int &r0, int &r1) const;
    int colonna(double est) const;
    int riga(double nord) const;
    void diradaDa(const Livello &fine, double lato);

    std::vector<Livello> m_livelli;
    std::vector<std::uint32_t> m_rango; // where each point stands in m_livelli[0]
    std::vector<std::uint32_t> m_accesi;
    double m_ovest = 0, m_sud = 0, m_latoEst = 1, m_latoNord = 1, m_larghezza = 0, m_altezza = 0;
    int m_colonne = 0, m_righe = 0;
};

} // namespace schizzo
