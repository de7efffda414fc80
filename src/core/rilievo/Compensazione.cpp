/*
 * Adjusts survey networks by weighted least squares and treats a single set-up as a small network
 * of that kind. compensaRete linearizes the observations, solves the normal equations by a dense
 * or a sparse route and repeats until the unknowns stand still; a last linearization then gives
 * residuals, redundancy numbers, tests and covariances. compensa looks for starting values, builds
 * the network with rete, calls compensaRete and has risultato repackage the solution. Angles are
 * in gon at the interfaces and in radians inside the solver, and input that cannot be adjusted is
 * reported by throwing Errore.
 */
#include "rilievo/Compensazione.h"

#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace rilievo {

namespace {

using Matrice = Eigen::Matrix<Esteso, Eigen::Dynamic, Eigen::Dynamic>;
using Vettore = Eigen::Matrix<Esteso, Eigen::Dynamic, 1>;

// Reaching this cap without convergence is an error: no half-converged result is returned.
constexpr int IterazioniMassime = 50;
// Below this the unknowns no longer move: a hundredth of a micrometre, a
// millionth of a cc, a thousandth of a ppm.
constexpr Esteso PassoMetri = 1e-11L;
constexpr Esteso PassoRadianti = 1e-13L;
constexpr Esteso PassoScala = 1e-12L;
// A redundancy number below this: the observation is not checked by the
// others (its residual is zero whatever it holds).
constexpr Esteso RidondanzaNulla = 1e-9L;
// The normal equations, scaled to a unit diagonal, with an eigenvalue below
// this do not determine the unknowns.
constexpr Esteso CondizioneMinima = 1e-13L;
// Data snooping's significance level (two-sided).
constexpr Esteso AlfaSnooping = 0.001L;
// The power at which the smallest detectable blunder is stated.
constexpr Esteso Potenza = 0.8L;

// 200 gon are π radians, so 100 gon become π/2.
Esteso inRadianti(Esteso gon)
{
    return gon * PiGreco / 200;
}
Esteso inGon(Esteso radianti)
{
    return radianti * 200 / PiGreco;
}
// An angle in radians brought into -pi < a <= pi.
Esteso scartoRadianti(Esteso a)
{
    return inRadianti(scartoAngolare(inGon(a)));
}

// The current trial values. punti follows rete.punti and holds the known points too, omega has one
// orientation per set-up, and scala is the factor by which a measured distance is multiplied to
// reach the coordinates.
struct Stato
{
    std::vector<TPuntoXY> punti;
    std::vector<Esteso> omega; // radians
    Esteso scala = 1;
};

// One observation linearized at the current state: the value the unknowns
// give, its a priori σ, the derivatives by unknown.
struct Linea
{
    Esteso calcolato = 0; // radians (not reduced) or metres
    Esteso sigma = 0;     // radians or metres
    std::vector<std::pair<int, Esteso>> derivate;
};

// Where each unknown sits in the normal equations. An index of -1 marks a quantity held fixed, and
// code that reads these indices must test for it.
struct Indici
{
    std::vector<int> x, y, omega;
    int scala = -1;
    int n = 0;
};

// Numbers the unknowns: X and Y of each free point, then one orientation per set-up, then the
// scale. For a known point, a free point, one set-up and a free scale: x = {-1, 0}, y = {-1, 1},
// omega = {2}, scala = 3, n = 4.
Indici indici(const Rete &rete)
{
    Indici k;
    for (const PuntoRete &p : rete.punti) {
        k.x.push_back(p.incognito ? k.n++ : -1);
        k.y.push_back(p.incognito ? k.n++ : -1);
    }
    for (size_t i = 0; i < rete.messe.size(); ++i)
        k.omega.push_back(k.n++);
    if (rete.scalaLibera)
        k.scala = k.n++;
    return k;
}

// Computes the observation from the current coordinates, with its σ and its derivatives. X points
// north and Y east, so the direction angle is atan2(dY, dX). The σ depends on the current
// distance, so the weights are evaluated again at each iteration.
Linea linearizza(const Rete &rete, const Indici &k, const Stato &s, const MisuraRete &m)
{
    const int da = rete.messe[m.messa].stazione, a = m.punto;
    const TPuntoXY S = s.punti[da], P = s.punti[a];
    const Esteso dX = P.X - S.X, dY = P.Y - S.Y;
    const Esteso d2 = dX * dX + dY * dY, d = std::sqrt(d2);
    // Both kinds of observation divide by the distance. Written as a negation, the test also stops
    // a distance that is not a number.
    if (!(d > 0))
        throw Errore(QStringLiteral("Il punto \"%1\" coincide con la stazione \"%2\"")
                         .arg(rete.punti[a].nome, rete.punti[da].nome));
    Linea l;
    // Drops the derivatives of fixed quantities, so known points and a fixed scale never reach the
    // normal equations.
    const auto aggiungi = [&](int indice, Esteso valore) {
        if (indice >= 0)
            l.derivate.emplace_back(indice, valore);
    };
    if (m.tipo == TipoOsservazione::Direzione) {
        // May lie outside one turn, which is harmless because scarto reduces the difference.
        // Moving the target by 1 m along Y when it lies 100 m due north changes the direction by
        // dX / d2 = 0.01 radians.
        l.calcolato = std::atan2(dY, dX) - s.omega[m.messa];
        l.sigma = sigmaDirezione(rete.precisione, d);
        aggiungi(k.x[da], dY / d2);
        aggiungi(k.y[da], -dX / d2);
        aggiungi(k.x[a], -dY / d2);
        aggiungi(k.y[a], dX / d2);
        aggiungi(k.omega[m.messa], -1);
    } else {
        // The model is measured = distance between coordinates / scale: 100.01 m between the
        // points at scale 1.0001 gives 100 m. The σ is therefore taken on the measured length too.
        l.calcolato = d / s.scala;
        l.sigma = sigmaDistanza(rete.precisione, d / s.scala);
        aggiungi(k.x[da], -dX / (d * s.scala));
        aggiungi(k.y[da], -dY / (d * s.scala));
        aggiungi(k.x[a], dX / (d * s.scala));
        aggiungi(k.y[a], dY / (d * s.scala));
        aggiungi(k.scala, -d / (s.scala * s.scala));
    }
    return l;
}

// Observed minus computed, in the observation's unit (radians or metres).
Esteso scarto(const MisuraRete &m, const Linea &l)
{
    // The reduction matters across north: 0.001 gon observed against 399.999 computed is a
    // difference of +0.002 gon, not -399.998. Without it such a sight would wreck the solution.
    if (m.tipo == TipoOsservazione::Direzione)
        return scartoRadianti(inRadianti(m.valore) - l.calcolato);
    return m.valore - l.calcolato;
}

// The dense normal equations, with both triangles of N filled since inversa uses the whole matrix.
struct Sistema
{
    Matrice N;
    Vettore b;
    std::vector<Linea> linee; // one per misura (unused ones too)
};

// Every observation linearized at the state into linee, and the used ones
// normal equations accumulated: aggiungi(i, j, a_i p a_j) for each pair of
// their unknowns, b(i) += a_i p w.
template <typename Aggiungi>
void accumula(const Rete &rete, const Indici &k, const Stato &s, std::vector<Linea> &linee, Vettore &b,
              Aggiungi &&aggiungi)
{
    for (const MisuraRete &m : rete.misure) {
        // Stored before the test on usata, so linee keeps the index of rete.misure and an excluded
        // observation still gets a residual at the end.
        linee.push_back(linearizza(rete, k, s, m));
        if (!m.usata)
            continue;
        const Linea &l = linee.back();
        // The weight is 1/σ², which makes radians and metres comparable: each term becomes a pure
        // number in units of its own precision.
        const Esteso p = 1 / (l.sigma * l.sigma), w = scarto(m, l);
        for (const auto &[i, ai] : l.derivate) {
            b(i) += ai * p * w;
            for (const auto &[j, aj] : l.derivate)
                aggiungi(i, j, ai * p * aj);
        }
    }
}

Sistema sistema(const Rete &rete, const Indici &k, const Stato &s)
{
    Sistema sis;
    sis.N = Matrice::Zero(k.n, k.n);
    sis.b = Vettore::Zero(k.n);
    accumula(rete, k, s, sis.linee, sis.b, [&](int i, int j, Esteso v) { sis.N(i, j) += v; });
    return sis;
}

using Sparsa = Eigen::SparseMatrix<Esteso, Eigen::ColMajor, int>;
using Ldlt = Eigen::SimplicialLDLT<Sparsa, Eigen::Lower, Eigen::AMDOrdering<int>>;

struct SistemaSparso
{
    Sparsa N; // lower triangle
    Vettore b;
    std::vector<Linea> linee;
};

// Same equations as sistema, collected as triplets. accumula offers each pair of unknowns in both
// orders, and the lambda keeps the lower triangle, the half that the factorization is declared to
// read.
SistemaSparso sistemaSparso(const Rete &rete, const Indici &k, const Stato &s)
{
    SistemaSparso sis;
    sis.b = Vettore::Zero(k.n);
    std::vector<Eigen::Triplet<Esteso, int>> t;
    // Five unknowns at most enter one observation: the two points' coordinates plus an orientation
    // or the scale. Their lower triangle has 5 · 6 / 2 = 15 elements.
    t.reserve(rete.misure.size() * 15);
    sis.linee.reserve(rete.misure.size());
    accumula(rete, k, s, sis.linee, sis.b, [&](int i, int j, Esteso v) {
        if (i >= j)
            t.emplace_back(i, j, v);
    });
    sis.N.resize(k.n, k.n);
    sis.N.setFromTriplets(t.begin(), t.end()); // duplicates summed
    return sis;
}

// The sparse normal equations scaled to a unit diagonal and factored; throws
// where they do not determine the unknowns (a pivot of the scaled factor
// below CondizioneMinima: a datum defect or a figure that does not fix a
// point).
struct FattoreSparso
{
    Vettore scala; // N = S⁻¹ Ns S⁻¹, S = diag(scala)
    Ldlt ldlt;
    std::vector<int> posizione; // unknown → its place in the factor's ordering
};

void fattorizza(const Sparsa &N, FattoreSparso &f)
{
    const int n = int(N.rows());
    f.scala.resize(n);
    const Vettore d = N.diagonal();
    for (int i = 0; i < n; ++i) {
        // A diagonal element that is not positive belongs to an unknown that no used observation
        // touches; it could not be scaled either.
        if (!(d(i) > 0))
            throw Errore(QStringLiteral("Le misure non determinano tutte le incognite: servono altre direzioni "
                                        "o distanze verso punti noti"));
        f.scala(i) = 1 / std::sqrt(d(i));
    }
    // Coordinates in metres and orientations in radians have diagonals of very different size.
    // Scaling brings them to 1, so that a single threshold on the pivots makes sense for both.
    const Sparsa Ns = f.scala.asDiagonal() * N * f.scala.asDiagonal();
    f.ldlt.compute(Ns);
    // The decomposition can succeed on a matrix that is nearly singular, so the smallest pivot is
    // checked as well.
    if (f.ldlt.info() != Eigen::Success || !(f.ldlt.vectorD().minCoeff() > CondizioneMinima))
        throw Errore(QStringLiteral("Le misure non determinano tutte le incognite (figura indeterminata: un punto "
                                    "visto da una sola direzione, stazioni o punti senza collegamento ai punti "
                                    "noti, o punti allineati)"));
    f.posizione.resize(n);
    // The factor reorders the unknowns to limit fill-in; this table is needed later to find an
    // unknown's row in it.
    const auto &indici = f.ldlt.permutationP().indices();
    for (int i = 0; i < n; ++i)
        f.posizione[i] = indici(i);
}

// The elements of the inverse of the factored (scaled, ordered) matrix on
// the pattern of its factor, by the recurrence of selected inversion
// (Takahashi, Fagan and Chen 1973): with P Ns Pᵀ = L D Lᵀ, Z = (P Ns Pᵀ)⁻¹
// satisfies Lᵀ Z = D⁻¹ L⁻¹, hence, column j from the last,
//   Z(i,j) = − Σk L(k,j) Z(i,k)   for i in the pattern of column j,
//   Z(j,j) = 1 / D(j) − Σk L(k,j) Z(k,j),
// and every Z(i,k) the sums need lies on the pattern already computed.
class InversaSelezionata
{
public:
    // Computes the needed elements once, at construction. The factor is kept by reference, so it
    // must outlive this object and not be factored again meanwhile.
    explicit InversaSelezionata(const FattoreSparso &f) : m_f(f)
    {
        const auto L = f.ldlt.matrixL();
        m_L = Sparsa(L.nestedExpression());
        m_L.makeCompressed();
        const int n = int(m_L.cols());
        m_diagonale.assign(n, 0);
        m_valori.assign(m_L.nonZeros(), 0);
        const Vettore D = f.ldlt.vectorD();
        const int *inizio = m_L.outerIndexPtr();
        const int *righe = m_L.innerIndexPtr();
        const Esteso *l = m_L.valuePtr();
        // The order is essential: column j uses elements whose two indices are both greater than
        // j, which the previous passes have filled. With N = [1 0.5; 0.5 1], L(1,0) = 0.5 and D =
        // (1, 0.75): Z(1,1) = 1.3333, then Z(1,0) = -0.5 · 1.3333 = -0.6667, then Z(0,0) = 1 + 0.5
        // · 0.6667 = 1.3333.
        for (int j = n - 1; j >= 0; --j) {
            // The factor's strictly lower entries of column j.
            int a = inizio[j], b = inizio[j + 1];
            // Skips a stored diagonal, if there is one: L has a unit diagonal that the formulas
            // already account for.
            while (a < b && righe[a] <= j)
                ++a;
            for (int p = a; p < b; ++p) {
                const int i = righe[p];
                Esteso somma = 0;
                for (int q = a; q < b; ++q)
                    somma += l[q] * z(i, righe[q]);
                m_valori[p] = -somma;
            }
            Esteso somma = 0;
            for (int p = a; p < b; ++p)
                somma += l[p] * m_valori[p];
            m_diagonale[j] = 1 / D(j) - somma;
        }
    }

    // The element (a, b) of N⁻¹ by the unknowns' own indices.
    Esteso operator()(int a, int b) const
    {
        // Undoes the ordering through posizione and the scaling through the two factors, since N⁻¹
        // = S Ns⁻¹ S.
        return m_f.scala(a) * m_f.scala(b) * z(m_f.posizione[a], m_f.posizione[b]);
    }

private:
    // Reads an element in the factor's own ordering. Only one triangle is stored, so the indices
    // are swapped when needed, and the row is found by binary search within its column.
    Esteso z(int i, int k) const
    {
        if (i == k)
            return m_diagonale[i];
        if (i < k)
            std::swap(i, k);
        const int *righe = m_L.innerIndexPtr();
        const int *fine = righe + m_L.outerIndexPtr()[k + 1];
        const int *p = std::lower_bound(righe + m_L.outerIndexPtr()[k], fine, i);
        // An element outside the pattern comes back as 0, which is not its value in the inverse.
        // compensaRete asks only for diagonal elements and for pairs of unknowns that occur in the
        // same used observation, and those lie on the pattern.
        return p != fine && *p == i ? m_valori[p - righe] : 0;
    }

    const FattoreSparso &m_f;
    Sparsa m_L;
    std::vector<Esteso> m_diagonale, m_valori;
};

// The inverse of the normal equations; throws where they do not determine
// the unknowns.
Matrice inversa(const Matrice &N)
{
    // Dense counterpart of fattorizza followed by the selected inversion. It scales to a unit
    // diagonal, decomposes into eigenvalues, inverts those and scales back, giving the complete
    // inverse.
    const int n = int(N.rows());
    Vettore scala(n);
    for (int i = 0; i < n; ++i) {
        if (!(N(i, i) > 0))
            throw Errore(QStringLiteral("Le misure non determinano tutte le incognite: servono altre direzioni "
                                        "o distanze verso punti noti"));
        scala(i) = 1 / std::sqrt(N(i, i));
    }
    const Matrice Ns = scala.asDiagonal() * N * scala.asDiagonal();
    Eigen::SelfAdjointEigenSolver<Matrice> autovalori(Ns);
    const Vettore l = autovalori.eigenvalues();
    // The limit is relative to the largest eigenvalue, unlike the sparse route, which compares the
    // pivots directly. A tiny eigenvalue means some combination of unknowns can change without the
    // observations noticing.
    if (!(l.minCoeff() > CondizioneMinima * l.maxCoeff()))
        throw Errore(QStringLiteral("Le misure non determinano tutte le incognite (figura indeterminata: punti "
                                    "allineati con la stazione o coincidenti, o stazione sulla circonferenza "
                                    "pericolosa)"));
    const Matrice Qs =
        autovalori.eigenvectors() * l.cwiseInverse().asDiagonal() * autovalori.eigenvectors().transpose();
    return scala.asDiagonal() * Qs * scala.asDiagonal();
}

// The first trial values: the coordinates as given, the approximate orientations converted from
// gon, the scale at 1. The equations are linearized around them, so they must be near enough to
// the solution for the iteration to converge.
Stato partenza(const Rete &rete)
{
    Stato s;
    for (const PuntoRete &p : rete.punti)
        s.punti.push_back(p.xy);
    for (const MessaRete &m : rete.messe)
        s.omega.push_back(inRadianti(m.omega0));
    return s;
}

} // namespace

// The two-sided 95 % interval of the sum of squares: about 0.001 to 5.02 for one degree of
// freedom. Zero degrees have no distribution, so the callers here test the redundancy first.
std::pair<Esteso, Esteso> intervalloChi2(int gradiLiberta)
{
    const boost::math::chi_squared_distribution<Esteso> chi2(gradiLiberta);
    return {boost::math::quantile(chi2, 0.025L), boost::math::quantile(chi2, 0.975L)};
}

// Half of alfa goes to each tail: 0.001 gives 3.29. Taking the complement avoids computing 1 -
// alfa / 2, which would lose digits for a small alfa.
Esteso valoreCriticoNormale(Esteso alfa)
{
    return boost::math::quantile(boost::math::complement(boost::math::normal_distribution<Esteso>(), alfa / 2));
}

// Adjusts the whole network from the approximate values it carries. It throws on invalid input,
// undetermined unknowns or lack of convergence; otherwise the vectors of the result follow the
// order of the network's points, set-ups and observations.
SoluzioneRete compensaRete(const Rete &rete)
{
    if (const auto motivo = precisioneNonValida(rete.precisione))
        throw Errore(*motivo);
    for (const PuntoRete &p : rete.punti)
        if (!std::isfinite(p.xy.X) || !std::isfinite(p.xy.Y))
            throw Errore(QStringLiteral("Coordinate non valide per il punto \"%1\"").arg(p.nome));
    for (const MisuraRete &m : rete.misure) {
        if (!std::isfinite(m.valore))
            throw Errore(QStringLiteral("Misura non valida verso \"%1\"").arg(rete.punti[m.punto].nome));
        // An unused distance may be zero or negative because it gets no weight, but it must still
        // be finite since its residual is computed.
        if (m.usata && m.tipo == TipoOsservazione::Distanza && !(m.valore > 0))
            throw Errore(QStringLiteral("La distanza verso \"%1\" deve essere positiva").arg(rete.punti[m.punto].nome));
    }
    const Indici k = indici(rete);
    int usate = 0;
    for (const MisuraRete &m : rete.misure)
        usate += m.usata;

    // The network can impose a solver; left on automatic, the number of unknowns decides. The
    // choice holds for the iterations and for the final statistics, and only the dense one
    // provides the full covariance matrix.
    const bool sparsa = rete.solutore == Rete::Solutore::Sparso ||
                        (rete.solutore == Rete::Solutore::Automatico && k.n > IncogniteDense);
    Stato s = partenza(rete);
    SoluzioneRete sol;
    bool converge = false;
    for (int iterazione = 1; iterazione <= IterazioniMassime && !converge; ++iterazione) {
        Vettore dx;
        if (sparsa) {
            const SistemaSparso sis = sistemaSparso(rete, k, s);
            FattoreSparso f;
            fattorizza(sis.N, f);
            // The factor belongs to the scaled matrix: the right-hand side is scaled before
            // solving and the solution afterwards, which returns the corrections in metres and
            // radians.
            dx = f.scala.asDiagonal() * f.ldlt.solve(Vettore(f.scala.asDiagonal() * sis.b));
        } else {
            const Sistema sis = sistema(rete, k, s);
            dx = inversa(sis.N) * sis.b;
        }
        if (!dx.allFinite())
            throw Errore(QStringLiteral("La compensazione non converge"));
        // The largest correction is kept separately for metres, radians and scale, since the three
        // have different units and thresholds.
        Esteso passoM = 0, passoR = 0, passoS = 0;
        for (size_t i = 0; i < rete.punti.size(); ++i)
            if (k.x[i] >= 0) {
                s.punti[i].X += dx(k.x[i]);
                s.punti[i].Y += dx(k.y[i]);
                passoM = std::max({passoM, std::abs(dx(k.x[i])), std::abs(dx(k.y[i]))});
            }
        for (size_t j = 0; j < rete.messe.size(); ++j) {
            s.omega[j] += dx(k.omega[j]);
            passoR = std::max(passoR, std::abs(dx(k.omega[j])));
        }
        if (k.scala >= 0) {
            s.scala += dx(k.scala);
            passoS = std::abs(dx(k.scala));
            // Distances are divided by the scale, so an iteration that drives it to zero or below
            // cannot continue.
            if (!(s.scala > 0))
                throw Errore(QStringLiteral("La compensazione non converge (fattore di scala non positivo)"));
        }
        sol.iterazioni = iterazione;
        // All three must fall below their thresholds in the same iteration. With a fixed scale or
        // no free points the corresponding step stays 0 and does not hold convergence back.
        converge = passoM < PassoMetri && passoR < PassoRadianti && passoS < PassoScala;
    }
    if (!converge)
        throw Errore(QStringLiteral("La compensazione non converge: controllare le letture e i punti noti"));

    // The statistics at the solution: the cofactors the observations and
    // the unknowns need, from the dense inverse or the selected one.
    std::vector<Linea> linee;
    Matrice Qdensa;
    // Declared outside the branch because Qsparsa refers to it for as long as Q is used below.
    FattoreSparso fattore;
    std::optional<InversaSelezionata> Qsparsa;
    if (sparsa) {
        // Built again because the loop's last system was linearized before the final correction
        // was applied; residuals and cofactors must belong to the solution itself.
        SistemaSparso sis = sistemaSparso(rete, k, s);
        fattorizza(sis.N, fattore);
        Qsparsa.emplace(fattore);
        linee = std::move(sis.linee);
    } else {
        Sistema sis = sistema(rete, k, s);
        Qdensa = inversa(sis.N);
        linee = std::move(sis.linee);
    }
    const auto Q = [&](int a, int b) { return sparsa ? (*Qsparsa)(a, b) : Qdensa(a, b); };
    // Non-centrality of data snooping's test: its critical value and the
    // normal quantile of the power.
    const Esteso delta0 = valoreCriticoNormale(AlfaSnooping) + valoreCriticoNormale(2 * (1 - Potenza));
    sol.osservazioni = usate;
    sol.incognite = k.n;
    sol.ridondanza = usate - k.n;
    for (size_t i = 0; i < rete.misure.size(); ++i) {
        const MisuraRete &m = rete.misure[i];
        const Linea &l = linee[i];
        MisuraCompensata e;
        // The sign is the opposite of scarto, which is observed minus computed. The reported
        // residual is what must be added to the measurement to obtain the adjusted value.
        const Esteso v = -scarto(m, l); // compensated - observed
        if (m.tipo == TipoOsservazione::Direzione) {
            e.compensato = riduciGiro(inGon(l.calcolato));
            e.residuo = inGon(v);
            e.sigma = inGon(l.sigma);
        } else {
            e.compensato = l.calcolato;
            e.residuo = v;
            e.sigma = l.sigma;
        }
        if (m.usata) {
            // Only used observations enter the sum that the global test judges.
            sol.pvv += (v / l.sigma) * (v / l.sigma);
            // qvv = qll - a Q aᵀ: what of the observation's variance the
            // others do not take up.
            Esteso aQa = 0;
            for (const auto &[a, da] : l.derivate)
                for (const auto &[b, db] : l.derivate)
                    aQa += da * Q(a, b) * db;
            const Esteso qll = l.sigma * l.sigma;
            // With σ² = 4 and aQa = 1 the redundancy number is 0.75: three quarters of an error
            // would show up in the residual. Rounding can push the ratio slightly outside 0 to 1,
            // hence the clamp before the square roots.
            const Esteso r = std::clamp((qll - aQa) / qll, Esteso(0), Esteso(1));
            e.ridondanza = r;
            // Below the threshold both quotients would divide by practically zero, so the fields
            // stay unset and readers have to test them.
            if (r > RidondanzaNulla) {
                e.standardizzato = v / std::sqrt(qll * r);
                e.minimoRilevabile = (e.sigma / std::sqrt(r)) * delta0;
            }
        }
        sol.misure.push_back(e);
    }

    // Factor applied to the reported variances. It stays 1 unless the test fails on the high side:
    // with pvv = 20 and redundancy 5 the upper limit is 12.83, sigma0 is 2 and the variances are
    // multiplied by 4. A sum that is too low does not shrink them, and without redundancy there is
    // nothing to test.
    Esteso varianza = 1;
    if (sol.ridondanza > 0) {
        sol.sigma0 = std::sqrt(sol.pvv / sol.ridondanza);
        std::tie(sol.chi2Inferiore, sol.chi2Superiore) = intervalloChi2(sol.ridondanza);
        if (sol.pvv > sol.chi2Superiore) {
            sol.test = EsitoTest::RespintoAlto;
            sol.sigmaAPosteriori = true;
            varianza = *sol.sigma0 * *sol.sigma0;
        } else if (sol.pvv < sol.chi2Inferiore) {
            sol.test = EsitoTest::RespintoBasso;
        } else {
            sol.test = EsitoTest::Superato;
        }
    }

    // Data snooping: the largest |w| beyond the critical value, where it
    // stands alone (with one redundant observation every |w| is the same
    // and no observation can be told from another).
    sol.valoreCritico = valoreCriticoNormale(AlfaSnooping);
    // -1 until an observation with a standardized residual is met; those without one cannot be
    // judged and are passed over.
    int massimo = -1;
    for (size_t i = 0; i < sol.misure.size(); ++i) {
        MisuraCompensata &e = sol.misure[i];
        if (!e.standardizzato)
            continue;
        e.oltreLimite = std::abs(*e.standardizzato) > sol.valoreCritico;
        if (massimo < 0 || std::abs(*e.standardizzato) > std::abs(*sol.misure[massimo].standardizzato))
            massimo = int(i);
    }
    if (massimo >= 0 && sol.misure[massimo].oltreLimite) {
        // Looks for a rival within one part in a million of the largest. If 4.20 and -4.20 both
        // occur, neither observation is named and erroreNonLocalizzabile is set instead.
        const Esteso wmax = std::abs(*sol.misure[massimo].standardizzato);
        for (size_t i = 0; i < sol.misure.size(); ++i)
            if (int(i) != massimo && sol.misure[i].standardizzato &&
                std::abs(*sol.misure[i].standardizzato) > wmax * (1 - 1e-6L))
                sol.erroreNonLocalizzabile = true;
        if (!sol.erroreNonLocalizzabile)
            sol.probabileErrore = massimo;
    }

    // The unknowns and their covariance in the reported units.
    sol.punti = s.punti;
    for (Esteso w : s.omega)
        sol.omega.push_back(riduciGiro(inGon(w)));
    sol.scala = s.scala;
    sol.indiceX = k.x;
    sol.indiceY = k.y;
    sol.indiceOmega = k.omega;
    sol.indiceScala = k.scala;
    // Square of the factor from radians to gon, as needed for a variance.
    const Esteso gon2 = (200 / PiGreco) * (200 / PiGreco);
    for (size_t i = 0; i < rete.punti.size(); ++i) {
        const int x = k.x[i], y = k.y[i];
        // Known points have no unknowns and receive zeros, so these vectors keep the index of
        // rete.punti.
        sol.varianzaX.push_back(x >= 0 ? varianza * Q(x, x) : 0);
        sol.varianzaY.push_back(y >= 0 ? varianza * Q(y, y) : 0);
        sol.covarianzaXY.push_back(x >= 0 ? varianza * Q(x, y) : 0);
    }
    for (int j : k.omega)
        sol.varianzaOmega.push_back(varianza * Q(j, j) * gon2);
    if (k.scala >= 0)
        sol.varianzaScala = varianza * Q(k.scala, k.scala);
    // Full covariance, available from the dense inverse only. risultato reads it by index, so it
    // needs a solution that came through this branch.
    if (!sparsa) {
        std::vector<Esteso> unita(k.n, 1);
        // The rows and columns of orientations are converted to gon. An element between an
        // orientation and a coordinate is multiplied once, one between two orientations twice.
        for (int j : k.omega)
            unita[j] = 200 / PiGreco;
        sol.covarianza.assign(k.n, std::vector<Esteso>(k.n));
        for (int i = 0; i < k.n; ++i)
            for (int j = 0; j < k.n; ++j)
                sol.covarianza[i][j] = varianza * Qdensa(i, j) * unita[i] * unita[j];
    }
    return sol;
}

} // namespace rilievo

namespace rilievo {

namespace {

// What of a reference actually takes part in the adjustment, direction and distance apart.
struct Uso
{
    bool direzione = false;
    bool distanza = false;
};

// The result is parallel to m.riferimenti. An observation counts if its reference is active and it
// is not excluded itself; excluding a distance therefore leaves the direction to the same point in
// use.
std::vector<Uso> usi(const MessaDaCompensare &m)
{
    std::vector<Uso> u(m.riferimenti.size());
    for (int i = 0; i < int(m.riferimenti.size()); ++i) {
        const Riferimento &r = m.riferimenti[i];
        const auto escluso = [&](TipoOsservazione t) {
            return std::find(m.escluse.begin(), m.escluse.end(), Esclusa{i, t}) != m.escluse.end();
        };
        u[i].direzione = r.attivo && !escluso(TipoOsservazione::Direzione);
        u[i].distanza = r.attivo && r.distanza && !escluso(TipoOsservazione::Distanza);
    }
    return u;
}

// The references with a used direction (and, with distanze, a used
// distance), as the closed forms take them.
std::vector<Riferimento> perFormaChiusa(const MessaDaCompensare &m, const std::vector<Uso> &u, bool distanze)
{
    std::vector<Riferimento> r;
    for (size_t i = 0; i < u.size(); ++i)
        if (u[i].direzione && (!distanze || u[i].distanza)) {
            r.push_back(m.riferimenti[i]);
            r.back().attivo = true;
            // Removes the distance from the copy, so a direction-only method is not handed a
            // measurement that may have been excluded.
            if (!distanze)
                r.back().distanza.reset();
        }
    return r;
}

// Turns one set-up into a network: point 0 is the station and reference i becomes point i + 1.
// Excluded observations go in with usata false, so they weigh nothing but still get a residual.
Rete rete(const MessaDaCompensare &m, const std::vector<Uso> &u, TPuntoXY stazione, Esteso omega)
{
    Rete r;
    r.precisione = m.precisione;
    r.scalaLibera = m.scalaLibera;
    // The station is an unknown only if no coordinates were given for it.
    r.punti.push_back({QStringLiteral("stazione"), stazione, !m.stazione});
    r.messe.push_back({0, omega});
    for (int i = 0; i < int(m.riferimenti.size()); ++i) {
        const Riferimento &rif = m.riferimenti[i];
        r.punti.push_back({rif.nome, rif.punto, false});
        r.misure.push_back({TipoOsservazione::Direzione, 0, i + 1, rif.Hz, u[i].direzione});
        if (rif.distanza)
            r.misure.push_back({TipoOsservazione::Distanza, 0, i + 1, *rif.distanza, u[i].distanza});
    }
    return r;
}

// A starting station with its orientation in gon, the unit in which rete passes it on to the
// network.
struct Partenza
{
    TPuntoXY stazione;
    Esteso omega = 0;
};

// Starting values without a closed form (a free station with one distance
// and too few directions for a resection): the station on the circle of
// that distance around its point, the orientation scanned over the turn by
// tenths of a gon; each local minimum of the weighted misfit is a start.
std::vector<Partenza> partenzeScandite(const MessaDaCompensare &m, const std::vector<Uso> &u)
{
    // The pivot is the first reference with both direction and distance in use. Without one there
    // is no circle to scan, and the empty result leads the caller to its error.
    int perno = -1;
    for (size_t i = 0; i < u.size(); ++i)
        if (u[i].direzione && u[i].distanza) {
            perno = int(i);
            break;
        }
    if (perno < 0)
        return {};
    const Riferimento &p = m.riferimenti[perno];
    constexpr int Passi = 4000;
    std::vector<Esteso> scarti(Passi);
    std::vector<Partenza> posizioni(Passi);
    for (int k = 0; k < Passi; ++k) {
        // Steps of 400 / 4000 = 0.1 gon: k = 1500 tries 150 gon.
        const Esteso omega = Esteso(k) * 400 / Passi;
        const Esteso t = (p.Hz + omega) * PiGreco / 200;
        // Goes back from the pivot along the sighted direction: a point at (100, 100) seen at 50 m
        // with t = 0 puts the station at (50, 100). The pivot's own observations then fit at each
        // step, and the misfit comes from the other references.
        const TPuntoXY S{p.punto.X - *p.distanza * std::cos(t), p.punto.Y - *p.distanza * std::sin(t)};
        Esteso somma = 0;
        for (size_t i = 0; i < u.size(); ++i) {
            const Riferimento &r = m.riferimenti[i];
            const TPolare polare = CartesianePolari(S, r.punto);
            if (u[i].direzione) {
                const Esteso v = scartoAngolare(polare.Angolo - omega - r.Hz) * PiGreco / 200;
                // The distance is kept at one millimetre or more, since a trial station can fall
                // on a reference.
                const Esteso s = sigmaDirezione(m.precisione, std::max(polare.Distanza, Esteso(1e-3L)));
                somma += (v / s) * (v / s);
            }
            if (u[i].distanza) {
                const Esteso v = polare.Distanza - *r.distanza;
                const Esteso s = sigmaDistanza(m.precisione, *r.distanza);
                somma += (v / s) * (v / s);
            }
        }
        scarti[k] = somma;
        posizioni[k] = {S, omega};
    }
    std::vector<Partenza> minimi;
    // The scan is a closed turn, so the first and last steps are neighbours. Using <= on one side
    // and < on the other yields one start, not two, where two adjacent steps tie.
    for (int k = 0; k < Passi; ++k)
        if (scarti[k] <= scarti[(k + Passi - 1) % Passi] && scarti[k] < scarti[(k + 1) % Passi])
            minimi.push_back(posizioni[k]);
    return minimi;
}

// Repackages the solution of a network built by rete, relying on its layout: station at index 0, a
// single orientation, references from 1. It also writes the warnings about missing checks.
Compensazione risultato(const MessaDaCompensare &m, const std::vector<Uso> &u, const Rete &r, SoluzioneRete sol)
{
    Compensazione c;
    c.precisione = m.precisione;
    c.stazione = sol.punti[0];
    c.stazioneIncognita = !m.stazione;
    c.omega = sol.omega[0];
    c.scalaLibera = m.scalaLibera;
    c.scala = sol.scala;
    // A known station leaves only the orientation to find. A free one is reported as a resection
    // when no distance is in use.
    c.metodo = m.stazione ? Metodo::Orientamento : Metodo::StazioneLibera;
    if (!m.stazione && std::none_of(u.begin(), u.end(), [](const Uso &x) { return x.distanza; }))
        c.metodo = Metodo::IntersezioneInversa;
    // Rounding can leave a variance just below zero; it is brought to 0 before the root.
    const auto sigma = [&](int i) { return std::sqrt(std::max(Esteso(0), sol.covarianza[i][i])); };
    if (c.stazioneIncognita) {
        const int ix = sol.indiceX[0], iy = sol.indiceY[0];
        c.incognite.push_back({Incognita::Tipo::X, c.stazione.X, sigma(ix)});
        c.incognite.push_back({Incognita::Tipo::Y, c.stazione.Y, sigma(iy)});
        const Esteso qxx = sol.covarianza[ix][ix], qyy = sol.covarianza[iy][iy], qxy = sol.covarianza[ix][iy];
        // The semi-axes are the roots of the eigenvalues centro ± raggio. With qxx = 4, qyy = 1
        // and qxy = 0: 2.5 ± 1.5 gives 4 and 1, so a = 2 and b = 1, along X.
        const Esteso centro = (qxx + qyy) / 2, raggio = std::hypot((qxx - qyy) / 2, qxy);
        c.ellisseA = std::sqrt(centro + raggio);
        c.ellisseB = std::sqrt(std::max(Esteso(0), centro - raggio));
        Esteso angolo = std::atan2(2 * qxy, qxx - qyy) / 2 * 200 / PiGreco;
        // An axis has no sense of travel, so a negative angle is moved by half a turn: -30 gon
        // becomes 170.
        if (angolo < 0)
            angolo += 200;
        c.ellisseAngolo = angolo;
    }
    c.incognite.push_back({Incognita::Tipo::Omega, c.omega, sigma(sol.indiceOmega[0])});
    if (sol.indiceScala >= 0)
        c.incognite.push_back({Incognita::Tipo::Scala, c.scala, sigma(sol.indiceScala)});
    for (size_t i = 0; i < u.size(); ++i)
        c.riferimentiUsati += u[i].direzione || u[i].distanza;
    for (size_t i = 0; i < r.misure.size(); ++i) {
        const MisuraRete &misura = r.misure[i];
        // Subtracting 1 undoes the shift made by rete and gives back the index in m.riferimenti.
        c.osservazioni.push_back(
            {r.punti[misura.punto].nome, misura.punto - 1, misura.tipo, misura.usata, misura.valore, sol.misure[i]});
    }
    // Without redundancy a single warning covers the whole result; otherwise each unchecked
    // observation is named. The limit here, 1e-6, is wider than RidondanzaNulla, so an observation
    // may have a standardized residual and still be named.
    if (sol.ridondanza == 0)
        c.avvisi << QStringLiteral("Nessuna ridondanza: nulla controlla il risultato (servono più misure); le σ "
                                   "vengono dalla sola precisione a priori.");
    else
        for (const OsservazioneCompensata &o : c.osservazioni)
            if (o.usata && o.esito.ridondanza && *o.esito.ridondanza < 1e-6L)
                c.avvisi << QStringLiteral("%1 verso \"%2\" non è controllata dalle altre misure (numero di "
                                           "ridondanza 0).")
                                .arg(o.tipo == TipoOsservazione::Direzione ? QStringLiteral("La direzione")
                                                                           : QStringLiteral("La distanza"),
                                     m.riferimenti[o.riferimento].nome);
    // Two references with direction and distance each, the scale fixed:
    // the one redundant figure is the distance between the two points.
    if (c.stazioneIncognita && !m.scalaLibera && c.riferimentiUsati == 2 &&
        std::all_of(u.begin(), u.end(), [](const Uso &x) { return x.direzione == x.distanza; }))
        c.avvisi << QStringLiteral("Con due soli punti noti il controllo riguarda soltanto la loro distanza "
                                   "reciproca: un errore non si può attribuire a una misura.");
    // Moved last, because the lines above still read from sol.
    c.soluzione = std::move(sol);
    return c;
}

} // namespace

// Adjusts one set-up. After the checks there are three paths: a known station needs just its
// orientation, a free one starts from a closed form where possible, and otherwise from a scan that
// may find more than one position. Each path ends in compensaRete and risultato.
Compensazione compensa(const MessaDaCompensare &m)
{
    if (const auto motivo = precisioneNonValida(m.precisione))
        throw Errore(*motivo);
    for (const Riferimento &r : m.riferimenti) {
        if (!std::isfinite(r.punto.X) || !std::isfinite(r.punto.Y) || !std::isfinite(r.Hz) ||
            (r.distanza && !std::isfinite(*r.distanza)))
            throw Errore(QStringLiteral("Valore non valido per il punto noto \"%1\"").arg(r.nome));
        // An inactive reference may hold a distance that is zero or negative, though not one that
        // is not finite.
        if (r.attivo && r.distanza && !(*r.distanza > 0))
            throw Errore(QStringLiteral("La distanza verso \"%1\" deve essere positiva").arg(r.nome));
    }
    if (m.stazione && (!std::isfinite(m.stazione->X) || !std::isfinite(m.stazione->Y)))
        throw Errore(QStringLiteral("Coordinate della stazione non valide"));

    // A copy, because the free scale may have to be switched off and the caller's input must stay
    // as it is.
    MessaDaCompensare messa = m;
    const std::vector<Uso> u = usi(messa);
    int direzioni = 0, distanze = 0, coppie = 0;
    for (const Uso &x : u) {
        direzioni += x.direzione;
        distanze += x.distanza;
        coppie += x.direzione && x.distanza;
    }
    QStringList avvisi;
    // Without distances nothing depends on the scale and the normal equations would be singular;
    // it is fixed with a warning rather than refused.
    if (messa.scalaLibera && distanze == 0) {
        messa.scalaLibera = false;
        avvisi << QStringLiteral("Scala libera non calcolata: nessuna distanza misurata (scala fissa a 1).");
    }
    if (direzioni == 0)
        throw Errore(QStringLiteral("Serve almeno una direzione verso un punto noto per l'orientamento"));

    if (messa.stazione) {
        // The closed form uses directions alone; the distances in use join in the adjustment that
        // follows.
        const Risultato o = orienta(*messa.stazione, perFormaChiusa(messa, u, false));
        const Rete r = rete(messa, u, *messa.stazione, o.omega);
        Compensazione c = risultato(messa, u, r, compensaRete(r));
        c.avvisi = avvisi + c.avvisi;
        return c;
    }

    // The unknowns are X, Y and orientation, plus the scale if free, and at least as many
    // observations are needed. A passing count is not enough by itself: the geometry is judged
    // later by the solver.
    if (direzioni + distanze < 3 + int(messa.scalaLibera))
        throw Errore(distanze == 0
                         ? QStringLiteral("Intersezione inversa: servono almeno tre punti noti con la "
                                          "lettura")
                         : QStringLiteral("Stazione libera: le misure sono troppo poche per la "
                                          "posizione e l'orientamento (servono almeno tre tra "
                                          "direzioni e distanze%1)")
                               .arg(messa.scalaLibera ? QStringLiteral(", quattro con la scala libera") : QString()));

    // The closed forms give the start: the similarity fit on the references
    // with distance, the resection on directions alone.
    std::optional<Partenza> chiusa;
    // Two points with direction and distance each fix the fit. A refusal is swallowed here because
    // the resection or the scan may still find a start.
    if (coppie >= 2) {
        try {
            const Risultato s = stazioneLibera(perFormaChiusa(messa, u, true));
            chiusa = Partenza{s.stazione, s.omega};
        } catch (const Errore &) {
        }
    }
    if (!chiusa && direzioni >= 3) {
        try {
            const Risultato s = intersezioneInversa(perFormaChiusa(messa, u, false));
            chiusa = Partenza{s.stazione, s.omega};
        } catch (const Errore &) {
            // With directions alone no other method is left, so the refusal goes to the user. With
            // distances the scan is still worth trying.
            if (distanze == 0)
                throw; // the resection's own refusal (danger circle)
        }
    }
    if (chiusa) {
        const Rete r = rete(messa, u, chiusa->stazione, chiusa->omega);
        Compensazione c = risultato(messa, u, r, compensaRete(r));
        c.avvisi = avvisi + c.avvisi;
        return c;
    }

    // No closed form: every local minimum of the scan is a start; where two
    // different stations fit the observations as well as the precision
    // allows, the measurements do not tell which is the station.
    std::vector<std::pair<Rete, SoluzioneRete>> soluzioni;
    for (const Partenza &p : partenzeScandite(messa, u)) {
        Rete r = rete(messa, u, p.stazione, p.omega);
        // A start that does not converge is discarded without ending the search; the call fails
        // only if no start leads to a solution.
        try {
            SoluzioneRete sol = compensaRete(r);
            // Different starts often run into the same solution. Stations less than a millimetre
            // apart count as one, otherwise a duplicate would be taken below for a second
            // position.
            const bool nuova = std::none_of(soluzioni.begin(), soluzioni.end(), [&](const auto &altra) {
                return std::hypot(altra.second.punti[0].X - sol.punti[0].X, altra.second.punti[0].Y - sol.punti[0].Y) <
                       0.001L;
            });
            if (nuova)
                soluzioni.emplace_back(std::move(r), std::move(sol));
        } catch (const Errore &) {
        }
    }
    if (soluzioni.empty())
        throw Errore(QStringLiteral("Stazione libera: le misure non determinano la stazione"));
    std::sort(soluzioni.begin(), soluzioni.end(),
              [](const auto &a, const auto &b) { return a.second.pvv < b.second.pvv; });
    // Only the upper limit matters, since a fit that is very good is no reason to reject a
    // position. Without redundancy the sum must be practically zero.
    const auto accettabile = [](const SoluzioneRete &s) {
        return s.ridondanza == 0 ? s.pvv < 1e-6L : s.pvv <= intervalloChi2(s.ridondanza).second;
    };
    // After sorting, the second entry is the best rival. With one redundant observation the limit
    // is 5.02: a rival at 3 makes the position ambiguous and throws, one at 40 is ignored.
    if (soluzioni.size() > 1 && accettabile(soluzioni[1].second))
        throw Errore(QStringLiteral("Stazione libera: le misure ammettono due posizioni della stazione, %1 m "
                                    "l'una dall'altra; misurare un'altra distanza o un'altra direzione")
                         .arg(numeri::fisso(std::hypot(soluzioni[0].second.punti[0].X - soluzioni[1].second.punti[0].X,
                                                       soluzioni[0].second.punti[0].Y - soluzioni[1].second.punti[0].Y),
                                            3)));
    Compensazione c = risultato(messa, u, soluzioni[0].first, std::move(soluzioni[0].second));
    c.avvisi = avvisi + c.avvisi;
    return c;
}

// Converts an adjustment into the Risultato form used by the closed methods. messa must be the
// set-up that c was computed from, since its references and exclusions are read again here.
Risultato risultatoCompensato(const Compensazione &c, const MessaDaCompensare &messa)
{
    Risultato r;
    r.metodo = c.metodo;
    r.stazione = c.stazione;
    r.omega = c.omega;
    r.scalaLibera = c.scalaLibera;
    r.scala = c.scala;
    // The list holds only the quantities that were estimated, so the σ of a fixed one is not
    // assigned.
    for (const Incognita &i : c.incognite) {
        switch (i.tipo) {
        case Incognita::Tipo::X:
            r.sigmaX = i.sigma;
            break;
        case Incognita::Tipo::Y:
            r.sigmaY = i.sigma;
            break;
        case Incognita::Tipo::Omega:
            r.sigmaOmega = i.sigma;
            break;
        case Incognita::Tipo::Scala:
            r.sigmaScala = i.sigma;
            break;
        }
    }
    r.usati = c.riferimentiUsati;
    r.ridondanza = c.soluzione.ridondanza;
    r.avvisi = c.avvisi;
    const std::vector<Uso> u = usi(messa);
    // The scale is folded into the rotation, so the lines below rotate and enlarge in one step.
    const Esteso coseno = c.scala * std::cos(c.omega * PiGreco / 200),
                 seno = c.scala * std::sin(c.omega * PiGreco / 200);
    Esteso trasversali = 0, posizioni = 0;
    int nTrasversali = 0, nPosizioni = 0;
    for (size_t i = 0; i < messa.riferimenti.size(); ++i) {
        const Riferimento &rif = messa.riferimenti[i];
        EsitoRiferimento e;
        e.attivo = rif.attivo;
        const TPolare p = CartesianePolari(c.stazione, rif.punto);
        e.distanza = p.Distanza;
        e.angoloDirezione = p.Angolo;
        // The orientation this reference alone would give; its difference from the adjusted one,
        // brought across north if needed, is the residual.
        e.correzione = riduciGiro(p.Angolo - rif.Hz);
        e.residuo = scartoAngolare(e.correzione - c.omega);
        // Residual angle turned into a sideways shift at the target: 0.01 gon at 100 m is about
        // 0.0157 m.
        e.trasversale = e.residuo * PiGreco / 200 * e.distanza;
        if (u[i].direzione) {
            trasversali += e.trasversale * e.trasversale;
            ++nTrasversali;
        }
        if (c.stazioneIncognita && rif.distanza) {
            const Esteso a = rif.Hz * PiGreco / 200;
            // The sighted point in the instrument's own axes, before orientation and station are
            // applied. The residual is the known position minus the one measured, and is also
            // given for references not in use.
            const Esteso du = *rif.distanza * std::cos(a), dw = *rif.distanza * std::sin(a);
            e.residuoX = rif.punto.X - (c.stazione.X + du * coseno - dw * seno);
            e.residuoY = rif.punto.Y - (c.stazione.Y + du * seno + dw * coseno);
            if (u[i].direzione && u[i].distanza) {
                posizioni += *e.residuoX * *e.residuoX + *e.residuoY * *e.residuoY;
                ++nPosizioni;
            }
        }
        r.righe.push_back(e);
    }
    // Without redundancy the residuals vanish whatever the measurements hold, so no rms is given.
    // A free station is judged on whole positions where it has them, the other cases on sideways
    // shifts.
    if (r.ridondanza > 0) {
        if (c.metodo == Metodo::StazioneLibera && nPosizioni > 0)
            r.rms = std::sqrt(posizioni / nPosizioni);
        else if (nTrasversali > 0)
            r.rms = std::sqrt(trasversali / nTrasversali);
    }
    return r;
}

// Returns a copy of the set-up with one more exclusion. osservazione indexes c.osservazioni, and
// at throws if it is out of range; an observation already excluded is not listed twice.
MessaDaCompensare senzaOsservazione(const MessaDaCompensare &messa, const Compensazione &c, int osservazione)
{
    const OsservazioneCompensata &o = c.osservazioni.at(osservazione);
    MessaDaCompensare m = messa;
    const Esclusa e{o.riferimento, o.tipo};
    if (std::find(m.escluse.begin(), m.escluse.end(), e) == m.escluse.end())
        m.escluse.push_back(e);
    return m;
}

// Runs the complete calculation again, starting values included, since removing an observation can
// change which path compensa takes. It throws like compensa if too little is left.
Compensazione togliERicalcola(const MessaDaCompensare &messa, const Compensazione &c, int osservazione)
{
    return compensa(senzaOsservazione(messa, c, osservazione));
}

} // namespace rilievo
