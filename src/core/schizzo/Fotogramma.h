#pragma once

#include "schizzo/Disegno.h"
#include "schizzo/Vista.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

// One frame of the sketch as data: which symbols, lines and names a drawing
// shows through a view, in screen pixels.
namespace schizzo {

// Label thinning: the rectangles, in order of precedence, that are drawn so
// that no two overlap; one wholly outside area is never drawn.
// Returns their indices in the order given.
std::vector<int> etichetteLibere(const std::vector<QRectF> &rettangoli, const QRectF &area);

// The part of a segment inside a rectangle (Liang-Barsky); false when none.
bool ritaglia(QLineF &segmento, const QRectF &area);

// Everything one frame draws, in screen pixels.
struct Fotogramma
{
    struct Simbolo
    {
        QPointF schermo;
        bool evidenziato = false;
    };
    struct Etichetta
    {
        QRectF rettangolo;
        QString testo;
        bool evidenziata = false;
        bool stazione = false;
    };
    // Every station's place, in listing order.
    std::vector<QPointF> stazioni;
    std::vector<Simbolo> simboli;
    std::vector<QLineF> linee;
    std::vector<Etichetta> etichette;
    Griglia griglia;
    BarraScala barra;
    // A survey network's (Disegno::rete), its sightings being among linee:
    // the traverse's legs, the error ellipses (closed outlines, exaggerated
    // by the network's factor), the fixed points' places, and the legend
    // stating the factor, an overlay above the scale bar.
    std::vector<QLineF> lati;
    std::vector<std::vector<QPointF>> ellissi;
    std::vector<QPointF> noti;
    QString legenda;
    QRectF riquadroLegenda;

    // The overlays, drawn last and each on a backing so that they stay
    // readable over any number of points: the north arrow at the top
    // right, the scale bar at the bottom left, the grid's values along the
    // bottom and left edges.  No name is drawn under them.
    struct ValoreGriglia
    {
        QRectF riquadro;
        QString testo;
        bool verticale = false; // an east value, at the bottom edge
    };
    QRectF riquadroNord;
    QRectF riquadroBarra;
    std::vector<ValoreGriglia> valoriGriglia;
    // Every overlay's rectangle.
    std::vector<QRectF> sopraposti() const;

    int puntiVisibili = 0;
    // So many symbols that each is drawn as a plain dot.
    bool affollato = false;
};

// Symbols drawn in full, at most; more make a crowded frame.
inline constexpr size_t SimboliDettagliati = 4000;

// Pixel size of the grid's values, and the width taken for one character.
inline constexpr int PixelValoriGriglia = 10;
inline constexpr double LarghezzaCifraGriglia = 6.5;

// The width taken for one character of the legend.
inline constexpr double LarghezzaCarattereLegenda = 7;

// Pixels between grid lines, at least.
inline constexpr double PassoMinimoGriglia = 90;

// Points off screen are left out; where many points fall on the same few
// pixels only one symbol is kept, which looks the same and costs far less.
Fotogramma componi(const Disegno &d, const Vista &v);

// The element nearest the screen point within raggio pixels, or nullptr.
const Elemento *piuVicino(const Disegno &d, const Vista &v, QPointF schermo, double raggio);

} // namespace schizzo
