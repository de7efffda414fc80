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
    bool haStazione = false;
    QPointF stazione;
    std::vector<Simbolo> simboli;
    std::vector<QLineF> linee;
    std::vector<Etichetta> etichette;
    Griglia griglia;
    BarraScala barra;
    int puntiVisibili = 0;
    // So many symbols that each is drawn as a plain dot.
    bool affollato = false;
};

// Symbols drawn in full, at most; more make a crowded frame.
inline constexpr size_t SimboliDettagliati = 4000;

// Pixels between grid lines, at least.
inline constexpr double PassoMinimoGriglia = 90;

// Points off screen are left out; where many points fall on the same few
// pixels only one symbol is kept, which looks the same and costs far less.
Fotogramma componi(const Disegno &d, const Vista &v);

// The element nearest the screen point within raggio pixels, or nullptr.
const Elemento *piuVicino(const Disegno &d, const Vista &v, QPointF schermo, double raggio);

} // namespace schizzo
