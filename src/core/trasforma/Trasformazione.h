#pragma once

// Bringing points from one plane frame into another on common points: the
// rigid roto-translation (scale 1, the cadastral one), the similarity (four
// parameters, with scale) and the affine (six parameters), each by least
// squares with the centroids matched.  X north, Y east, rotations in gon,
// positive clockwise as the direction angles go.
//
// Too few points, points that coincide or lie on one line for the affine
// throw Errore with the reason in Italian.

#include "numeri/Calcoli.h"
#include "rilievo/Orientamento.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace trasforma {

enum class Modello { Rigida, Similitudine, Affine };

QString nomeModello(Modello modello);
// Common points the model needs at least: 2, or 3 for the affine.
int puntiMinimi(Modello modello);

// A point known in both frames.
struct Coppia
{
    QString nome;
    TPuntoXY locale; // in the frame of the points to move
    TPuntoXY mappa;  // in the frame they go to
    bool attivo = true;
};

// What one common point gives once the parameters are known; a point left
// out gets its residuals too, but weighs on nothing.
struct Residuo
{
    bool attivo = true;
    Esteso dX = 0; // known (map) minus transformed, metres
    Esteso dY = 0;
    // The same residual along the line from the centroid of the map points
    // to the point, and across it (positive to the right looking outwards).
    Esteso longitudinale = 0;
    Esteso trasversale = 0;
    Esteso distanzaBaricentro = 0;
    bool fuori = false; // marked by applicaTolleranza
};

struct Risultato
{
    Modello modello = Modello::Rigida;
    // Xm = tx + a X + b Y;  Ym = ty + c X + d Y  (local X, Y).
    Esteso a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    std::optional<Esteso> sigmaTx, sigmaTy; // metres
    // Rigid and similarity: the rotation (0..400 gon) and the scale; the
    // affine has them per axis and gives neither.
    Esteso rotazione = 0;
    std::optional<Esteso> sigmaRotazione; // gon
    Esteso scala = 1;
    std::optional<Esteso> sigmaScala; // as a ratio (x 1e6 for ppm)
    // Affine: its two scales and the rotation of each axis.
    Esteso scalaX = 1, scalaY = 1, rotazioneX = 0, rotazioneY = 0;
    // Centroids of the points that took part.
    TPuntoXY baricentroLocale, baricentroMappa;

    std::vector<Residuo> righe; // one per common point given, same order
    int usati = 0;
    int ridondanza = 0;              // coordinates beyond the parameters
    std::optional<Esteso> sigmaZero; // unit-weight standard deviation of a coordinate
    std::optional<Esteso> rms;       // of the position residuals of the points used
    int peggiore = -1;               // index of the largest position residual among those used
    QStringList avvisi;              // what the user must know about the result
    QStringList fuoriTolleranza;     // one line per point beyond the tolerance
};

// The parameters from the active common points.
Risultato stima(Modello modello, const std::vector<Coppia> &coppie);

// A point of the local frame in the map's.
TPuntoXY applica(const Risultato &risultato, TPuntoXY locale);

// Marks every common point whose position residual exceeds the cadastral
// tolerance at its distance from the centroid, naming it in fuoriTolleranza.
void applicaTolleranza(Risultato &risultato, const std::vector<Coppia> &coppie, rilievo::Zona zona);

// Common points by name: every name of `locali` also found in `mappa`, in
// the order of `locali`.  Names compare as typed (case and spaces count).
struct PuntoNominato
{
    QString nome;
    TPuntoXY punto;
    // What a database record or a CSV line carries besides (sheet as its
    // text, empty for none).
    QString foglio, note;
};
std::vector<Coppia> coppiePerNome(const std::vector<PuntoNominato> &locali, const std::vector<PuntoNominato> &mappa);

} // namespace trasforma

namespace trasforma {

// The result as the window shows it: the parameters with their standard
// deviations (rotation in gon with its sigma in cc, scale in ppm,
// translations in metres), the redundancy, sigma zero, the RMS and the worst
// point by name.
QString riepilogo(const Risultato &risultato, const std::vector<Coppia> &coppie);

} // namespace trasforma
