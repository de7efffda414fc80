#pragma once

// Least-squares adjustment of what a total station measured: horizontal
// directions (circle readings) and horizontal distances, each weighted by
// the instrument's a priori precision (rilievo/Precisione.h), with the
// statistics a reviewer reads: σ0 a posteriori and the global χ² test, the
// σ of every unknown, each observation's residual, standardized residual
// and redundancy number, and the likely blunder by data snooping.
//
// Two levels.  The network (Rete) is the general form: points known or
// unknown, set-ups each with its orientation unknown, observations from a
// set-up's station to a point, a common scale of the distances when freed.
// One set-up on a known or a free station (MessaDaCompensare) is the case
// "Rilievo celerimetrico" computes: orientation on a known station, free
// station with any mix of references with and without distance, resection
// from directions only, a single reference.  The closed forms of
// rilievo/Orientamento.h give its starting values.
//
// Units: coordinates and distances in metres, directions and orientations
// in gon (400 to the turn, clockwise from north), X north, Y east.
// Failures that leave no result (too few observations, a figure that does
// not determine the station, an invalid precision) throw Errore.

#include "numeri/Calcoli.h"
#include "rilievo/Orientamento.h"
#include "rilievo/Precisione.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace rilievo {

enum class TipoOsservazione { Direzione, Distanza };

// ---- The network -------------------------------------------------------

struct PuntoRete
{
    QString nome;
    TPuntoXY xy; // known coordinates, or the starting values of unknown ones
    bool incognito = false;
};

struct MessaRete
{
    int stazione = 0;  // index in punti
    Esteso omega0 = 0; // starting orientation, gon: bearing = reading + omega
};

struct MisuraRete
{
    TipoOsservazione tipo = TipoOsservazione::Direzione;
    int messa = 0;     // index in messe: from its station
    int punto = 0;     // index in punti: to this point
    Esteso valore = 0; // circle reading (gon) or horizontal distance (m)
    bool usata = true; // false: shown with its residual, weighs on nothing
};

struct Rete
{
    std::vector<PuntoRete> punti;
    std::vector<MessaRete> messe;
    std::vector<MisuraRete> misure;
    bool scalaLibera = false; // one scale factor of all distances: grid = scale × measured
    PrecisioneStrumento precisione;
    // How the normal equations are solved: dense (eigenvalues, the full
    // covariance) or sparse (Eigen's sparse LDLᵀ with a fill-reducing
    // ordering, and only the covariances the statistics and the points need,
    // by selected inversion); Automatico takes the sparse one beyond
    // IncogniteDense unknowns.
    enum class Solutore { Automatico, Denso, Sparso } solutore = Solutore::Automatico;
};

inline constexpr int IncogniteDense = 30;

enum class EsitoTest {
    NonControllabile, // no redundancy: nothing checks the observations
    Superato,
    RespintoAlto, // the observations disagree more than the precision allows
    RespintoBasso // they agree better than it says: the precision is too pessimistic
};

struct MisuraCompensata
{
    Esteso compensato = 0; // the value the adjusted unknowns give (gon 0..400 or m)
    // Residual v = compensated - observed: gon (-200..200) or metres.
    Esteso residuo = 0;
    Esteso sigma = 0; // a priori, gon or metres
    // Used observations only: redundancy number r = qvv / qll (0..1) and,
    // where r is not zero, the standardized residual w = v / σv.
    std::optional<Esteso> ridondanza;
    std::optional<Esteso> standardizzato;
    // The smallest blunder data snooping finds four times out of five
    // (α 0.1 %, power 80 %): δ0 σ / √r, gon or metres.
    std::optional<Esteso> minimoRilevabile;
    bool oltreLimite = false; // |w| beyond the critical value of data snooping
};

struct SoluzioneRete
{
    std::vector<TPuntoXY> punti; // adjusted (the known ones as given)
    std::vector<Esteso> omega;   // per set-up, gon 0..400
    Esteso scala = 1;
    // Covariance of the unknowns as reported (m², gon², 1), scaled as the
    // test says (dense solver only: the sparse one leaves it empty); the
    // indices of each point's X and Y (-1 for a known point), of each
    // set-up's omega and of the scale (-1 when fixed).
    std::vector<std::vector<Esteso>> covarianza;
    std::vector<int> indiceX, indiceY, indiceOmega;
    int indiceScala = -1;
    // Both solvers, scaled as covarianza: each point's variances of X and Y
    // and their covariance (zero for a known point), each set-up's variance
    // of omega (gon²), the scale's (zero when fixed).
    std::vector<Esteso> varianzaX, varianzaY, covarianzaXY;
    std::vector<Esteso> varianzaOmega;
    Esteso varianzaScala = 0;
    std::vector<MisuraCompensata> misure; // one per MisuraRete, same order

    int osservazioni = 0; // used
    int incognite = 0;
    int ridondanza = 0;
    int iterazioni = 0;
    Esteso pvv = 0;               // vᵀPv, the test's χ² statistic
    std::optional<Esteso> sigma0; // a posteriori, where there is redundancy
    EsitoTest test = EsitoTest::NonControllabile;
    Esteso chi2Inferiore = 0; // the acceptance interval of vᵀPv at 95 %
    Esteso chi2Superiore = 0;
    bool sigmaAPosteriori = false;       // the σ scaled by σ0 a posteriori (test failed high)
    Esteso valoreCritico = 0;            // of |w|, α = 0.1 % two-sided
    std::optional<int> probabileErrore;  // index in misure of the largest |w| beyond the critical value
    bool erroreNonLocalizzabile = false; // beyond it, but tied with another: no one to name
};

// Gauss-Newton from the given starting values to convergence, then the
// statistics.  Throws Errore where the observations do not determine the
// unknowns or the iteration does not converge.
SoluzioneRete compensaRete(const Rete &rete);

// The 95 % two-sided acceptance interval of χ² with f degrees of freedom,
// and the critical value of a standardized residual for α two-sided.
std::pair<Esteso, Esteso> intervalloChi2(int gradiLiberta);
Esteso valoreCriticoNormale(Esteso alfa);

// ---- One set-up --------------------------------------------------------

struct Esclusa
{
    int riferimento = 0;
    TipoOsservazione tipo = TipoOsservazione::Direzione;
    bool operator==(const Esclusa &) const = default;
};

struct MessaDaCompensare
{
    std::optional<TPuntoXY> stazione; // known station; nullopt: free station
    // The references sighted: reading, distance where measured; one not
    // attivo is left out whole.
    std::vector<Riferimento> riferimenti;
    std::vector<Esclusa> escluse; // single observations left out ("togli e ricalcola")
    bool scalaLibera = false;
    PrecisioneStrumento precisione;
};

struct OsservazioneCompensata
{
    QString punto; // the reference's name
    int riferimento = 0;
    TipoOsservazione tipo = TipoOsservazione::Direzione;
    bool usata = true;
    Esteso osservato = 0; // reading (gon) or distance (m)
    MisuraCompensata esito;
};

struct Incognita
{
    enum class Tipo { X, Y, Omega, Scala } tipo;
    Esteso valore = 0; // m, gon, factor
    Esteso sigma = 0;  // m, gon, factor
};

struct Compensazione
{
    Metodo metodo = Metodo::Orientamento;
    PrecisioneStrumento precisione;
    TPuntoXY stazione;
    bool stazioneIncognita = false;
    Esteso omega = 0; // gon 0..400
    bool scalaLibera = false;
    Esteso scala = 1;
    std::vector<Incognita> incognite; // X, Y (free station), ω, scale (freed)
    // The station's standard error ellipse (free station): semi-axes in
    // metres, direction of the major one in gon from north (0..200).
    std::optional<Esteso> ellisseA, ellisseB, ellisseAngolo;
    int riferimentiUsati = 0;
    std::vector<OsservazioneCompensata> osservazioni; // every direction, then its distance, by reference
    SoluzioneRete soluzione;                          // the statistics (misure as osservazioni)
    QStringList avvisi;
};

// The adjustment of one set-up.
Compensazione compensa(const MessaDaCompensare &messa);

// The adjustment as the set-up's Risultato: its station, omega, scale and
// their σ, and each reference's row (direction angle, single correction,
// residual and its transverse offset, the free station's residuals in X and
// Y) computed from them, so that the cadastral tolerances
// (applicaTolleranza), the results' text and the listings take the
// adjusted set-up as they took the closed forms'.
Risultato risultatoCompensato(const Compensazione &c, const MessaDaCompensare &messa);

// The set-up without one observation of the result (its index in
// osservazioni): what "togli e ricalcola" computes; and that computation.
MessaDaCompensare senzaOsservazione(const MessaDaCompensare &messa, const Compensazione &c, int osservazione);
Compensazione togliERicalcola(const MessaDaCompensare &messa, const Compensazione &c, int osservazione);

} // namespace rilievo
