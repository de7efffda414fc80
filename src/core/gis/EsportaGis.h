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

namespace gis {

// A point as a GIS file holds it, its attributes as texts.
struct PuntoLetto
{
    QString nome;
    double x = 0, y = 0; // X north (latitude), Y east (longitude)
    QString foglio, note;
};

struct Lettura
{
    // The file's system as an EPSG code; empty when the file states none or
    // one no EPSG code matches: then it must not be read as any.
    QString sistema;
    QString descrizioneSistema; // what the file says of it, for the message
    std::vector<PuntoLetto> punti;
    // Features that are no single point (lines, areas, empty geometries).
    qint64 nonPunti = 0;
};

// The points of the first layer of a GeoPackage, Shapefile or GeoJSON file:
// the name from a field called nome/name/punto/id (any case), the sheet
// from foglio/sheet, the note from note/descrizione/description.  Throws
// Errore when GDAL cannot open the file or it has no layer.
Lettura leggi(const QString &percorso);

// The points as a CSV file the import reads back exactly: header, ";", the
// coordinates as "Esporta punti in CSV…" writes them, every text quoted.
QByteArray comeCsv(const std::vector<PuntoLetto> &punti);

} // namespace gis
