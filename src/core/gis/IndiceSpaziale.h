#pragma once

// The spatial index of a GeoPackage's point layer written in one go.
//
// GDAL keeps a GeoPackage's R-tree (an SQLite rtree table) by a trigger
// that inserts every feature into it one at a time, which for a large
// export costs several times the writing of the features themselves.  Here
// the tree is built in memory from all the points at once (sort-tile-
// recursive packing) and written straight into the tables SQLite's rtree
// module keeps it in, in the very layout that module reads and writes, so
// SQLite itself, GDAL and every GIS program then query and update it as one
// they had built.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace gis {

struct VoceIndice
{
    std::int64_t fid = 0;
    double x = 0, y = 0; // the feature's x (east) and y (north)
};

// Fills the empty rtree table `rtree` (columns id, minx, maxx, miny, maxy)
// of the SQLite file `percorso`, not open elsewhere, with the points, and
// then runs `dopo` (SQL, e.g. the insertion trigger kept aside while the
// features were written), all in one transaction.  Throws Errore naming
// the file (by its name alone: a temporary one bears the destination's)
// and SQLite's reason when the file cannot be written, the table is not an
// empty rtree of floats in two dimensions or an id comes twice; the file is
// then left as it was.
void scriviIndice(const QString &percorso, const QString &rtree, const std::vector<VoceIndice> &voci,
                  const QByteArray &dopo);

// The bounds SQLite's rtree stores for a coordinate: a 32-bit float not
// above it (giu) and one not below it (su), rounded as SQLite rounds them.
float arrotondaGiu(double d);
float arrotondaSu(double d);

} // namespace gis
