#pragma once

// Setting up a total station on known points: the orientation correction of
// its horizontal circle from a known station, the free station (position,
// orientation and optionally scale from readings and distances to known
// points) and the resection from directions only.  Plain values in, plain
// values out; angles in gon (400 to the turn, clockwise from north), X north,
// Y east, lengths in the unit of the coordinates (metres).
//
// Failures that leave no result (too few points, a station on the danger
// circle, points that coincide) throw Errore with the reason in Italian.

#include "numeri/Calcoli.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace rilievo {

// Decimilligon (cc) in a gon.
inline constexpr Esteso CcPerGon = 10000;

// An angle brought into 0 <= a < 400.
Esteso riduciGiro(Esteso gon);
// The difference of two directions brought into -200 < a <= 200.
Esteso scartoAngolare(Esteso gon);

// A known point sighted from the station.
struct Riferimento
{
    QString nome;
    TPuntoXY punto;                 // known coordinates
    Esteso Hz = 0;                  // horizontal circle reading, gon
    std::optional<Esteso> distanza; // measured horizontal distance, where measured
    bool attivo = true;             // false: shown but left out of the computation
};

// What one reference gives once the station is known.  For a reference left
// out only the geometry (distance, direction angle, single correction and its
// difference from the mean) is filled in; it weighs on nothing.
struct EsitoRiferimento
{
    bool attivo = true;
    Esteso distanza = 0;            // station to reference from the coordinates
    Esteso angoloDirezione = 0;     // from the station, gon
    Esteso correzione = 0;          // single orientation correction: direction angle - Hz, gon
    Esteso residuo = 0;             // single correction - mean correction, gon (-200..200)
    Esteso trasversale = 0;         // what that residual means across the line at that distance
    std::optional<Esteso> residuoX; // free station: known X - X from the set-up
    std::optional<Esteso> residuoY;
    // Marked by applicaTolleranza.
    bool trasversaleFuori = false;
    bool residuoXFuori = false;
    bool residuoYFuori = false;
};

enum class Metodo { Orientamento, StazioneLibera, IntersezioneInversa };

struct Risultato
{
    Metodo metodo = Metodo::Orientamento;
    TPuntoXY stazione;
    std::optional<Esteso> sigmaX; // standard deviations, where there is redundancy
    std::optional<Esteso> sigmaY;
    Esteso omega = 0;                 // orientation correction, 0..400 gon
    std::optional<Esteso> sigmaOmega; // gon
    bool scalaLibera = false;
    Esteso scala = 1;
    std::optional<Esteso> sigmaScala;
    std::vector<EsitoRiferimento> righe; // one per reference given, same order
    int usati = 0;                       // references that took part
    int ridondanza = 0;                  // observations beyond the unknowns
    std::optional<Esteso> rms;           // free station: of the position residuals; otherwise of the transverse ones
    QStringList avvisi;                  // what the user must know about the result
    QStringList fuoriTolleranza;         // one line per value beyond the tolerance
};

// The orientation correction on a known station from one or more references
// (readings only; distances, where given, are not needed).
Risultato orienta(TPuntoXY stazione, const std::vector<Riferimento> &riferimenti);

// The free station from two or more references with reading and distance:
// least squares for X, Y and the orientation (and the scale when freed).
Risultato stazioneLibera(const std::vector<Riferimento> &riferimenti, bool scalaLibera = false);

// The resection from readings only: three references in closed form, four or
// more by least squares.  Refused near the danger circle.
Risultato intersezioneInversa(const std::vector<Riferimento> &riferimenti);

// Tolerances of the cadastral survey instructions for the distance between
// two points of a survey, by kind of area.
enum class Zona { Urbana, ExtraurbanaPianeggiante, ExtraurbanaSfavorevole };

// The admitted discrepancy (metres) at the given distance.
Esteso tolleranza(Zona zona, Esteso distanza);
// "Zone urbane: 0,05 m + 0,0013 × d (d < 300 m), 0,45 m oltre" and the like.
QString descrizioneZona(Zona zona);

// Marks every value beyond the tolerance of its reference's distance and
// fills fuoriTolleranza, one line per value, naming the reference.
void applicaTolleranza(Risultato &risultato, const std::vector<Riferimento> &riferimenti, Zona zona);

// A point sighted from the set-up: its direction angle (Hz + omega, 0..400)
// and distance (times the scale).
TPolare polareOsservata(const Risultato &risultato, Esteso Hz, Esteso distanza);

} // namespace rilievo
