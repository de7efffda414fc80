#pragma once

// Known points out to GIS programs through GDAL: GeoPackage, Shapefile,
// GeoJSON and KML, one point feature per record with its name, sheet and
// note, and the system attached.  GeoJSON and KML hold WGS84 longitude and
// latitude only, as their standards say: the points are converted on the
// way, by the operation the caller has shown the user.

#include "database/RecordPunto.h"
#include "sistemi/Sistemi.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace gis {

enum class Formato { GeoPackage, Shapefile, GeoJson, Kml };

QString nomeFormato(Formato formato); // "GeoPackage"
QString estensione(Formato formato);  // "gpkg", without the dot
// The system the file is written in: WGS84 geographic for GeoJSON and KML,
// the points' own otherwise.
QString sistemaDelFile(Formato formato, const QString &sistemaPunti);

// Writes the records, in `sistemaPunti` (an EPSG code; a local frame has no
// place in a GIS file and is the caller's to refuse), through a temporary
// file beside the destination renamed over it once GDAL has closed it (a
// Shapefile's parts each so).  Throws Errore with GDAL's reason when the
// file cannot be written, and with the point's name when it does not
// convert; the destination is left as it was then.  `conversione` must go
// from sistemaPunti to sistemaDelFile when they differ.
// Returns the files written.
QStringList esporta(Formato formato, const QString &percorso, const std::vector<TRecordPunto> &record,
                    const QString &sistemaPunti, const sistemi::Conversione *conversione = nullptr);

} // namespace gis
