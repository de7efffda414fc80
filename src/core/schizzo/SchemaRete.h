#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

namespace poligonale {
struct Esito;
}

// A survey network as it is drawn, the same in the report, in the
// "Poligonale" window and in the sketch: the stations and the points, the
// fixed ones told apart, every sighting, the traverse's legs, and each
// new point's standard error ellipse exaggerated by one stated factor.
// Ground positions as in the sketch: QPointF(Y east, X north).
namespace schizzo {

struct PuntoSchema
{
    QString nome;
    QPointF terreno;
    bool noto = false; // a fixed point: no ellipse
    bool stazione = false;
    // Standard error ellipse: semi-axes in metres (0: none), the major
    // axis's bearing from north in gon.
    double ellisseA = 0, ellisseB = 0, ellisseAngolo = 0;
};

struct SchemaRete
{
    std::vector<PuntoSchema> punti;
    // Indices in punti of a station and a point it sights: each pair of
    // points once, however many times and from whichever end it was sighted.
    std::vector<std::pair<int, int>> visuali;
    // The traverse's legs in order (none when the set-ups make no traverse).
    std::vector<std::pair<int, int>> lati;
    // The ellipses are drawn this many times their size.
    double ingrandimento = 1;

    // The smallest rectangle holding every point; null for none.
    QRectF limiti() const;
    // The words that state the exaggeration on every drawing of it.
    QString legenda() const;
};

// The largest ellipse's semi-axis is drawn at most this fraction of the
// network's longer side: large enough to read, never hiding the legs.
inline constexpr double FrazioneEllisse = 1.0 / 30;

// The drawing of an adjusted network.
SchemaRete schemaRete(const poligonale::Esito &esito);

// A round factor (1, 2 or 5 times a power of ten, at least 1) at which the
// largest semi-axis of punti is drawn at most FrazioneEllisse of their
// longer side (of 1 m at least); 1 when no point has an ellipse.
double ingrandimentoEllissi(const std::vector<PuntoSchema> &punti);

// The outline of a point's ellipse on the ground, exaggerated, as a closed
// polygon of lati sides; empty where the point has none.
std::vector<QPointF> contornoEllisse(const PuntoSchema &p, double ingrandimento, int lati = 72);

// The drawing on paper: the scale (1 : denominator, a round 1, 2, 2.5 or 5
// times a power of ten) at which the network fits an area of that many
// millimetres; and the scale bar's round length in metres at most mmMassimi
// long on paper at that scale.
double denominatoreSchema(const SchemaRete &s, double larghezzaMm, double altezzaMm);
double metriBarraSchema(double denominatore, double mmMassimi);

} // namespace schizzo
