#pragma once

#include "schizzo/IndicePunti.h"
#include "schizzo/SchemaRete.h"
#include "schizzo/Vista.h"

#include <QPointF>
#include <cstdint>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class FileDatabase;

// What the sketch draws: the stations and their points as places on the
// ground, read from a worksheet listing or from the known-point database.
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
    // From a listing: the station the point belongs to (the station line
    // before it), numbered as Disegno::stazioneNumero; -1 for none.
    std::int32_t daStazione = -1;
    double distanza = 0;
    double angolo = 0;
    // The name's size on screen in pixels; the window measures it.
    QSizeF etichetta;
};

struct Disegno
{
    bool daListato = false;
    // The listing's first line, its station, when it can be read.
    bool haStazione = false;
    Elemento stazione;
    // Every later "Stazione:" line that can be read, in listing order (a
    // listing from a raw file with several set-ups, or joined by hand).
    std::vector<Elemento> altreStazioni;
    std::vector<Elemento> punti;
    // Lines or records that hold a point or a station but give no place to
    // draw it.
    int nonDisegnati = 0;
    // A survey network: its sightings, traverse legs, fixed points and
    // error ellipses drawn besides (its stations and points are the
    // elements above).
    std::optional<SchemaRete> rete;

    // Station number 0 is the first line's, 1 and on altreStazioni's;
    // nullptr for a number with no station drawn.
    const Elemento *stazioneNumero(std::int32_t numero) const;
    // The station a point was placed from or is measured from, or nullptr.
    const Elemento *stazioneDi(const Elemento &punto) const { return stazioneNumero(punto.daStazione); }
    // Whether e is one of this drawing's stations.
    bool eStazione(const Elemento *e) const;
    // How many stations are drawn.
    size_t quanteStazioni() const { return (haStazione ? 1 : 0) + altreStazioni.size(); }
    // Calls f on every station drawn, in listing order.
    template <class F> void perOgniStazione(F &&f) const
    {
        if (haStazione)
            f(stazione);
        for (const Elemento &s : altreStazioni)
            f(s);
    }

    // The smallest rectangle holding every station and every point; null
    // when there is nothing to draw.
    QRectF limiti() const;

    // The points filed by place, for a drawing of more than
    // IndicePunti::PuntiMinimi points: made by indicizza(), after which a
    // highlight changes only through evidenziaSoltanto().  Without it a
    // frame visits every point in order.
    IndicePunti indice;
    void indicizza() { indice.costruisci(punti); }
    // Highlights exactly the points with these indices, in the index too.
    void evidenziaSoltanto(const std::vector<std::uint32_t> &indici);
};

// From the lines of a worksheet listing: the first line is the station, and
// so is every later "Stazione:" line; each point belongs to the station line
// before it.  A point line with "Distanza" and "Angolo" is placed from its
// station by PolariCartesiane, one with "X=Nord" and "Y=Est" at its
// coordinates.  A point after a station line that cannot be read is never
// placed from an earlier station: a polar one is not drawn, a cartesian one
// is drawn without a station.
Disegno daListato(const QStringList &righe);
// Every record of the open database file; records bearing a name in
// evidenziati are highlighted.
Disegno daDatabase(FileDatabase &file, const QSet<QString> &evidenziati);

// A survey network: its stations (in its order) as the stations, its other
// points as the points, each with no line of its own; the network itself
// kept for its sightings, legs and ellipses.
Disegno daRete(SchemaRete rete);

// What the window says below the drawing: nothing when every point is
// drawn, otherwise why something is missing.
QString nota(const Disegno &d);

// Name, X and Y (and distance and angle for a listing) as the hint shows them.
QString testoSuggerimento(const Elemento &e);
// The same for an element of d; where d has more than one station, a point's
// distance and angle come after the name of the station they are from.
QString testoSuggerimento(const Disegno &d, const Elemento &e);

} // namespace schizzo
