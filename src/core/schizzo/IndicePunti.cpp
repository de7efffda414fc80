#include "schizzo/IndicePunti.h"

#include "schizzo/Disegno.h"
#include "base/Memoria.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace schizzo {
namespace {

// Points to a cell, about: the cells are small enough that a frame close in
// reads few points beyond its window, and few enough to cost little.
constexpr double PuntiPerCella = 8;
constexpr int MassimoCelle = 4096; // along each side

// The squares of the first coarser level: the ground's longer side in so
// many; every next level's are twice as wide.  A level is kept only where
// it thins the one before by this much, and none is made once a level
// holds few enough points to read whole.
constexpr double QuadratiPrimoLivello = 2048;
constexpr double DiradamentoUtile = 0.7;
constexpr size_t PuntiDaDiradare = 50000;

// Room for n elements, backed by huge pages where the kernel gives them:
// filling tens of megabytes then takes a few page faults, not thousands.
template <class T> void riserva(std::vector<T> &v, size_t n)
{
    v.reserve(n);
    memoria::chiediPagineGrandi(v.data(), n * sizeof(T));
}

} // namespace

int IndicePunti::colonna(double est) const
{
    const double c = std::floor((est - m_ovest) / m_latoEst);
    return c <= 0 ? 0 : c >= m_colonne - 1 ? m_colonne - 1 : int(c);
}

int IndicePunti::riga(double nord) const
{
    const double r = std::floor((nord - m_sud) / m_latoNord);
    return r <= 0 ? 0 : r >= m_righe - 1 ? m_righe - 1 : int(r);
}

bool IndicePunti::celle(const QRectF &terreno, int &c0, int &c1, int &r0, int &r1) const
{
    const QRectF t = terreno.normalized();
    // Also rejects a rectangle with a coordinate that is not a number.
    if (!(t.right() >= m_ovest && t.left() <= m_ovest + m_larghezza && t.bottom() >= m_sud &&
          t.top() <= m_sud + m_altezza))
        return false;
    c0 = colonna(t.left());
    c1 = colonna(t.right());
    r0 = riga(t.top());
    r1 = riga(t.bottom());
    return true;
}

void IndicePunti::costruisci(const std::vector<Elemento> &punti)
{
    m_livelli.clear();
    m_rango.clear();
    m_accesi.clear();
    if (punti.size() <= PuntiMinimi || punti.size() >= std::numeric_limits<std::uint32_t>::max())
        return;

    double ovest = punti[0].terreno.x(), est = ovest, sud = punti[0].terreno.y(), nord = sud;
    for (const Elemento &e : punti) {
        ovest = std::min(ovest, e.terreno.x());
        est = std::max(est, e.terreno.x());
        sud = std::min(sud, e.terreno.y());
        nord = std::max(nord, e.terreno.y());
    }
    // A side of no width (every point on one line, or in one place) still
    // gets cells of some size.
    const double lungo = std::max({est - ovest, nord - sud, 1e-3});
    m_ovest = ovest;
    m_sud = sud;
    m_larghezza = std::max(est - ovest, lungo * 1e-6);
    m_altezza = std::max(nord - sud, lungo * 1e-6);
    const double lato = std::max(std::sqrt(m_larghezza * m_altezza / (double(punti.size()) / PuntiPerCella)),
                                 lungo / MassimoCelle);
    m_colonne = std::clamp(int(std::ceil(m_larghezza / lato)), 1, MassimoCelle);
    m_righe = std::clamp(int(std::ceil(m_altezza / lato)), 1, MassimoCelle);
    m_latoEst = m_larghezza / m_colonne;
    m_latoNord = m_altezza / m_righe;

    // Every point into its cell, cell by cell in index order (a counting
    // sort: two passes, whatever the number of points).
    const size_t quanteCelle = size_t(m_colonne) * size_t(m_righe);
    std::vector<std::uint32_t> cellaDi;
    riserva(cellaDi, punti.size());
    cellaDi.resize(punti.size());
    Livello tutti;
    tutti.inizio.assign(quanteCelle + 1, 0);
    for (size_t i = 0; i < punti.size(); ++i) {
        const size_t c = size_t(riga(punti[i].terreno.y())) * size_t(m_colonne) + size_t(colonna(punti[i].terreno.x()));
        cellaDi[i] = std::uint32_t(c);
        ++tutti.inizio[c + 1];
    }
    for (size_t c = 0; c < quanteCelle; ++c)
        tutti.inizio[c + 1] += tutti.inizio[c];
    std::vector<std::uint32_t> prossimo(tutti.inizio.begin(), tutti.inizio.end() - 1);
    riserva(tutti.voci, punti.size());
    tutti.voci.resize(punti.size());
    riserva(m_rango, punti.size());
    m_rango.resize(punti.size());
    for (size_t i = 0; i < punti.size(); ++i) {
        const std::uint32_t k = prossimo[cellaDi[i]]++;
        tutti.voci[k] = {punti[i].terreno, std::uint32_t(i), punti[i].evidenziato};
        m_rango[i] = k;
        if (punti[i].evidenziato)
            m_accesi.push_back(std::uint32_t(i));
    }
    m_livelli.push_back(std::move(tutti));

    for (double quadrato = lungo / QuadratiPrimoLivello; quadrato <= lungo; quadrato *= 2) {
        if (m_livelli.back().voci.size() <= PuntiDaDiradare)
            break;
        diradaDa(m_livelli.back(), quadrato);
    }
}

void IndicePunti::diradaDa(const Livello &fine, double lato)
{
    // A point stands for those after it in its square, in the finer
    // level's order.  Squares smaller than a cell are counted from the
    // cell's corner, in a small table used again cell after cell (a square
    // across two cells then keeps a point in each, which a frame cannot
    // tell apart); larger ones over the whole ground.
    const bool perCella = lato < std::min(m_latoEst, m_latoNord);
    const auto colonne = size_t(std::floor((perCella ? m_latoEst : m_larghezza) / lato)) + 2;
    const auto righe = size_t(std::floor((perCella ? m_latoNord : m_altezza) / lato)) + 2;
    constexpr std::uint32_t Libero = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> rappresentante(colonne * righe, Libero);
    std::vector<std::uint32_t> usati;
    Livello l;
    l.lato = lato;
    riserva(l.voci, fine.voci.size());
    riserva(l.quanti, fine.voci.size());
    l.inizio.assign(fine.inizio.size(), 0);
    const size_t quanteCelle = fine.inizio.size() - 1;
    for (size_t c = 0; c < quanteCelle; ++c) {
        const double ovest = perCella ? m_ovest + double(c % size_t(m_colonne)) * m_latoEst : m_ovest;
        const double sud = perCella ? m_sud + double(c / size_t(m_colonne)) * m_latoNord : m_sud;
        for (std::uint32_t k = fine.inizio[c]; k < fine.inizio[c + 1]; ++k) {
            const Voce &v = fine.voci[k];
            const std::uint32_t peso = fine.quanti.empty() ? 1 : fine.quanti[k];
            const size_t x = std::min(colonne - 1, size_t(std::max(0.0, (v.terreno.x() - ovest) / lato)));
            const size_t y = std::min(righe - 1, size_t(std::max(0.0, (v.terreno.y() - sud) / lato)));
            std::uint32_t &r = rappresentante[y * colonne + x];
            if (r != Libero) {
                l.quanti[r] += peso;
                continue;
            }
            r = std::uint32_t(l.voci.size());
            if (perCella)
                usati.push_back(std::uint32_t(y * colonne + x));
            l.voci.push_back({v.terreno, v.indice, false});
            l.quanti.push_back(peso);
        }
        l.inizio[c + 1] = std::uint32_t(l.voci.size());
        for (const std::uint32_t u : usati)
            rappresentante[u] = Libero;
        usati.clear();
    }
    if (double(l.voci.size()) <= DiradamentoUtile * double(fine.voci.size()))
        m_livelli.push_back(std::move(l));
}

size_t IndicePunti::livelloPer(double metriPerPixel) const
{
    size_t scelto = 0;
    for (size_t n = 1; n < m_livelli.size(); ++n)
        if (m_livelli[n].lato <= metriPerPixel)
            scelto = n;
    return scelto;
}

size_t IndicePunti::quantiVicino(const QRectF &terreno) const
{
    int c0, c1, r0, r1;
    if (vuoto() || !celle(terreno, c0, c1, r0, r1))
        return 0;
    const Livello &l = m_livelli[0];
    size_t quanti = 0;
    for (int r = r0; r <= r1; ++r) {
        const size_t riga = size_t(r) * size_t(m_colonne);
        quanti += l.inizio[riga + size_t(c1) + 1] - l.inizio[riga + size_t(c0)];
    }
    return quanti;
}

void IndicePunti::evidenziaSoltanto(const std::vector<std::uint32_t> &indici)
{
    if (vuoto())
        return;
    std::vector<Voce> &voci = m_livelli[0].voci;
    for (const std::uint32_t i : m_accesi)
        voci[m_rango[i]].evidenziato = false;
    m_accesi.clear();
    for (const std::uint32_t i : indici)
        if (i < m_rango.size() && !voci[m_rango[i]].evidenziato) {
            voci[m_rango[i]].evidenziato = true;
            m_accesi.push_back(i);
        }
}

} // namespace schizzo
