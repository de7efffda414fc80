#pragma once

#include "scambio/Dxf.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

#include <optional>
#include <vector>

// A worksheet listing out to other programs.  The first line is the
// station, separator lines carry nothing, every other line is a point: the
// listing's own reading of itself when a file is opened.
namespace esportaListato {

// Header row, then the station and every point one row each: kind
// ("Stazione"/"Punto"), name and the line's two numbers as shown.  The
// header names the numbers by the lines' own labels.  ";" separated,
// UTF-8 with BOM, CR LF.
QByteArray csv(const QStringList &righe);
// The same written into `uscita` a block at a time; a write the device
// refuses throws Errore.
void csv(QIODevice &uscita, const QStringList &righe);

// The station and the points of a polar-to-cartesian listing, whose lines
// carry X and Y, ready for dxf::disegno.  Throws Errore naming the line
// whose coordinates do not read as numbers.
struct PuntiListato
{
    std::optional<dxf::PuntoDisegno> stazione;
    std::vector<dxf::PuntoDisegno> punti;
};
PuntiListato punti(const QStringList &righe);

// `punti` as DXF, in memory.  Throws as `punti` does; nothing is produced
// then.
QByteArray dxf(const QStringList &righe);

} // namespace esportaListato
