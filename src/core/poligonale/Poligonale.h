#pragma once

// A survey of several set-ups adjusted as one network: every direction and
// every distance of every set-up an observation, weighted by the
// instrument's a priori precision, the coordinates of each station and
// point not known and one orientation per set-up the unknowns, the known
// points fixed (rilievo::compensaRete with its sparse solver).  Nothing is
// averaged: the two distances of a leg measured from both ends and a point
// sighted twice stay two observations each, with their own residuals.
//
// Where the stations sight each other in a chain, the set-ups form a
// traverse, recognized and computed beside the adjustment as a cadastral
// reviewer reads it: angular misclosure, linear misclosure (total,
// longitudinal, transverse), relative precision, each against its
// tolerance.  A traverse open at one end (hanging) checks nothing and is
// refused unless the user insists.
//
// Units as in rilievo: metres, gon (400 to the turn, clockwise from north),
// X north, Y east.

#include "numeri/Calcoli.h"
#include "rilievo/Compensazione.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/Orientamento.h"
#include "rilievo/Osservazioni.h"
#include "rilievo/Precisione.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace poligonale {

struct Opzioni
{
    rilievo::PrecisioneStrumento precisione;
    rilievo::Zona zona = rilievo::Zona::Urbana;
    bool insisti = false; // a hanging traverse given anyway, said unchecked
    rilievo::Rete::Solutore solutore = rilievo::Rete::Solutore::Automatico;
};

// Where a network observation comes from: the set-up (index in
// DatiStrumento::stazioni), the observation in it, its line in the file.
struct Origine
{
    int stazione = 0;
    int osservazione = 0;
    qint64 riga = 0;
};

// The network the raw file's set-ups make.  A point is known when the
// lookup finds it (the database's, or a point the file carries); the
// station coordinates an instrument writes beside its set-up are only
// starting values.  Starting values of the others are propagated from the
// known points: a set-up on a station with coordinates is oriented on a
// point with coordinates it sights; one on a station without is set up as
// a free station (two points with distance) or by resection (three
// directions); every point it sights with a distance gets its polar
// coordinates; and again until nothing moves.
struct ReteRilievo
{
    rilievo::Rete rete;
    std::vector<int> messaDi;     // per rete.messe: index in DatiStrumento::stazioni
    std::vector<Origine> origini; // per rete.misure
    std::vector<bool> stazione;   // per rete.punti: a station of a set-up
    QStringList escluse;          // what is left out, with the reason
};

ReteRilievo costruisciRete(const rilievo::DatiStrumento &dati, const rilievo::CercaNoto &noto,
                           const rilievo::PrecisioneStrumento &precisione);

enum class TipoPoligonale {
    Nessuna,   // the stations do not sight each other in a chain
    Collegata, // open, on known points oriented at both ends
    Chiusa,    // closed on itself, on a known oriented point
    Sospesa    // open, known and oriented at one end only: nothing checks it
};

// The classic figures of a traverse.  Directions of a point sighted more
// than once from a set-up and the distances of a leg measured from both
// ends enter them by their mean (the count is given); the adjustment uses
// each observation apart.
struct FigurePoligonale
{
    TipoPoligonale tipo = TipoPoligonale::Nessuna;
    QString motivo;                                   // why not a traverse, or why unchecked
    QStringList vertici;                              // stations in order (a closed one ends where it began)
    QString orientamentoInizio, orientamentoFine;     // known points the end stations sight
    std::vector<int> misureLato;                      // distances measured per leg
    int angoli = 0;                                   // angles the misclosure sums
    Esteso chiusuraAngolare = 0;                      // computed − known bearing at the end, gon
    Esteso tolleranzaAngolare = 0;                    // gon
    Esteso lunghezza = 0;                             // sum of the legs, m
    Esteso fX = 0, fY = 0, fL = 0;                    // linear misclosure after the angular one is spread, m
    std::optional<Esteso> longitudinale, trasversale; // along / across the chord (open traverse)
    Esteso tolleranzaLineare = 0;                     // m
    Esteso rapporto = 0;                              // relative precision 1 : rapporto (0: no misclosure)
    bool angolareFuori = false, lineareFuori = false;
};

// The tolerance of an angular misclosure: three times its a priori σ, the
// angles' variances (two directions each, rilievo::sigmaDirezione with the
// legs' lengths) summed.  The cadastral tolerances the program applies are
// linear (rilievo::tolleranza).
inline constexpr Esteso FattoreTolleranzaAngolare = 3;

struct PuntoRisultato
{
    QString nome;
    bool noto = false, stazione = false;
    TPuntoXY xy;
    Esteso sigmaX = 0, sigmaY = 0;
    // Standard error ellipse: semi-axes (m), major axis from north (gon 0..200).
    Esteso ellisseA = 0, ellisseB = 0, ellisseAngolo = 0;
    // Among its observations (to it, and from its own set-up) the others
    // check a direction and a distance, or two directions; false: nothing
    // checks where it lies (a side shot, the end of a hanging traverse).
    bool controllato = true;
};

struct Esito
{
    Opzioni opzioni;
    ReteRilievo rete;
    rilievo::SoluzioneRete soluzione;
    std::vector<PuntoRisultato> punti; // as rete.rete.punti
    FigurePoligonale figure;
    bool rifiutata = false; // hanging traverse without insisti: no point is to be taken
    QStringList avvisi;
};

// The whole computation.  Throws Errore where nothing can be adjusted (no
// set-up tied to a known point, a figure that does not fix the unknowns).
Esito calcola(const rilievo::DatiStrumento &dati, const rilievo::CercaNoto &noto, const Opzioni &opzioni);

// A raw file's network, its set-ups taken as the survey window takes them:
// the sightings a free-station program writes before its station block go
// to that block (rilievo::attribuisciVisatePrecedenti), each move said among
// the outcome's warnings; then calcola.  Set-ups typed by hand are given to
// calcola as they are.
Esito calcolaFile(rilievo::DatiStrumento dati, const rilievo::CercaNoto &noto, const Opzioni &opzioni);

// The classic figures alone, of the network's observations as read (the
// adjustment is not needed for them).
FigurePoligonale figurePoligonale(const ReteRilievo &rete, const Opzioni &opzioni);

// Whether the outcome is one a script may take: the traverse checked and
// within its tolerances, the global test passed (or not testable only
// because the rest is checked), nothing refused.
bool accettabile(const Esito &e);

} // namespace poligonale
