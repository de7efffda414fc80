#pragma once

#include "schizzo/Vista.h"

#include <QPointF>
#include <cstdint>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class FileDatabase;

// What the sketch draws: a station and its points as places on the ground,
// read from a worksheet listing or from the known-point database.
//
// Ground positions are QPointF(Y east, X north), so that x grows to the right
// and y upwards as on a map; the view turns y downwards for the screen.
namespace schizzo {

inline QPointF suTerreno(double nord, double est)
{
    return {est, nord};
}

struct Elemento
{
    QString nome;
    QPointF terreno; // (east, north)
    bool evidenziato = false;
    // From a listing: distance and angle (gon) from the station.
    bool haPolari = false;
    double distanza = 0;
    double angolo = 0;
    // The name's size on screen in pixels; the window measures it.
    QSizeF etichetta;
};

struct Disegno
{
    bool daListato = false;
    bool haStazione = false;
    Elemento stazione;
    std::vector<Elemento> punti;
    // Lines or records that hold a point but give no place to draw it.
    int nonDisegnati = 0;

    // The smallest rectangle holding the station and every point; null when
    // there is nothing to draw.
    QRectF limiti() const;

    // The points in order of east (place, index, highlight), side by side
    // in memory, and those east values: a frame then reads only the strip
    // of ground it shows, in order.  Made by indicizza() for a drawing of
    // more than PuntiDaIndicizzare points; empty otherwise, and a frame
    // visits every point in order.
    struct InOrdine
    {
        QPointF terreno;
        std::uint32_t indice = 0;
        bool evidenziato = false;
    };
    std::vector<InOrdine> perEst;
    std::vector<double> est;
    std::vector<std::uint32_t> rango; // where each point stands in perEst
    void indicizza();
    // Highlights point i or not, in the index too.
    void evidenzia(size_t i, bool acceso);
};

inline constexpr size_t PuntiDaIndicizzare = 20000;

// From the lines of a worksheet listing: the first line is the station; a
// point line with "Distanza" and "Angolo" is placed from the station by
// PolariCartesiane, one with "X=Nord" and "Y=Est" at its coordinates.
Disegno daListato(const QStringList &righe);
// Every record of the open database file; records bearing a name in
// evidenziati are highlighted.
Disegno daDatabase(FileDatabase &file, const QSet<QString> &evidenziati);

// What the window says below the drawing: nothing when every point is
// drawn, otherwise why something is missing.
QString nota(const Disegno &d);

// Name, X and Y (and distance and angle for a listing) as the hint shows them.
QString testoSuggerimento(const Elemento &e);

} // namespace schizzo
