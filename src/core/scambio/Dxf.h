#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>
#include <vector>

// Points for CAD as DXF R12 (AC1009): the header and tables written through
// dxflib, the entities straight in the same bytes.  R12 is the
// version every CAD program still reads and writes, and it needs neither
// handles nor the object dictionaries of the later ones.  Each point is a
// POINT on layer "PUNTI" with its name as TEXT on "NOMI" beside it; a
// station goes, point and name, on "STAZIONE".  A point without a name has
// no TEXT.  CAD draws x to the east and
// y to the north, so drawing x is the survey Y and drawing y the survey X.
namespace dxf {

inline const char *const StratoPunti = "PUNTI";
inline const char *const StratoNomi = "NOMI";
inline const char *const StratoStazione = "STAZIONE";

// Height of the names in drawing units (metres), and how far up and right of
// its point a name starts.
inline constexpr double AltezzaTesto = 1.0;
inline constexpr double ScostamentoTesto = 0.5;

struct PuntoDisegno
{
    QString nome; // Windows-1252 text, as the database and listings keep it
    double nord = 0;
    double est = 0;
};

// The whole file, CR LF ended, text in Windows-1252 ($DWGCODEPAGE ANSI_1252),
// written into `uscita` a block at a time: memory stays bounded whatever the
// number of points.  Throws Errore, before writing anything, for a point
// whose coordinates are no finite numbers, and for a write the device
// refuses (what was written until then is an incomplete file).
void disegno(QIODevice &uscita, const std::vector<PuntoDisegno> &punti,
             const std::optional<PuntoDisegno> &stazione = {});

// The same file in memory.
QByteArray disegno(const std::vector<PuntoDisegno> &punti, const std::optional<PuntoDisegno> &stazione = {});

} // namespace dxf
