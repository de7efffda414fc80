#include "gis/EsportaGis.h"

#include "base/Errore.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace gis {

namespace {

const char *driver(Formato f)
{
    switch (f) {
    case Formato::GeoPackage:
        return "GPKG";
    case Formato::Shapefile:
        return "ESRI Shapefile";
    case Formato::GeoJson:
        return "GeoJSON";
    case Formato::Kml:
        return "KML";
    }
    return "";
}

QString ultimoErrore()
{
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? QString::fromUtf8(m) : QStringLiteral("errore sconosciuto di GDAL");
}

struct ChiudiDataset
{
    void operator()(GDALDataset *d) const { GDALClose(d); }
};

} // namespace

QString nomeFormato(Formato formato)
{
    switch (formato) {
    case Formato::GeoPackage:
        return QStringLiteral("GeoPackage");
    case Formato::Shapefile:
        return QStringLiteral("Shapefile");
    case Formato::GeoJson:
        return QStringLiteral("GeoJSON");
    case Formato::Kml:
        return QStringLiteral("KML");
    }
    return {};
}

QString estensione(Formato formato)
{
    switch (formato) {
    case Formato::GeoPackage:
        return QStringLiteral("gpkg");
    case Formato::Shapefile:
        return QStringLiteral("shp");
    case Formato::GeoJson:
        return QStringLiteral("geojson");
    case Formato::Kml:
        return QStringLiteral("kml");
    }
    return {};
}

QString sistemaDelFile(Formato formato, const QString &sistemaPunti)
{
    if (formato == Formato::GeoJson || formato == Formato::Kml)
        return QStringLiteral("EPSG:4326");
    return sistemi::descrivi(sistemaPunti).codice;
}

QStringList esporta(Formato formato, const QString &percorso, const std::vector<TRecordPunto> &record,
                    const QString &sistemaPunti, const sistemi::Conversione *conversione)
{
    const QString sistemaFile = sistemaDelFile(formato, sistemaPunti);
    const bool converte = sistemi::descrivi(sistemaPunti).codice != sistemaFile;
    if (converte && (!conversione || conversione->destinazione().codice != sistemaFile ||
                     conversione->sorgente().codice != sistemi::descrivi(sistemaPunti).codice))
        throw Errore(QStringLiteral("%1 si scrive in %2: manca la conversione da %3")
                         .arg(nomeFormato(formato), sistemaFile, sistemaPunti));
    // Everything converted before a file exists.
    std::vector<TPuntoXY> punti;
    punti.reserve(record.size());
    for (const TRecordPunto &r : record)
        punti.push_back(converte ? conversione->converti({r.X(), r.Y()}, r.Nome()) : TPuntoXY{r.X(), r.Y()});

    GDALAllRegister();
    CPLErrorReset();
    GDALDriver *d = GetGDALDriverManager()->GetDriverByName(driver(formato));
    if (!d)
        throw Errore(QStringLiteral("GDAL non ha il formato %1").arg(nomeFormato(formato)));

    // A temporary folder beside the destination: the rename stays on its
    // file system.
    const QFileInfo destinazione(percorso);
    QTemporaryDir temporanea(destinazione.absolutePath() + QStringLiteral("/.zeq-gis-XXXXXX"));
    if (!temporanea.isValid())
        throw Errore(QStringLiteral("Impossibile scrivere nella cartella %1")
                         .arg(QDir::toNativeSeparators(destinazione.absolutePath())));
    const QString provvisorio = temporanea.filePath(destinazione.fileName());

    OGRSpatialReference srs;
    if (srs.SetFromUserInput(sistemaFile.toLatin1().constData()) != OGRERR_NONE)
        throw Errore(QStringLiteral("GDAL non riconosce il sistema %1").arg(sistemaFile));
    // x the easting (longitude), y the northing (latitude).
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    {
        std::unique_ptr<GDALDataset, ChiudiDataset> ds(
            d->Create(provvisorio.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        char **opzioni = nullptr;
        if (formato == Formato::Shapefile)
            opzioni = CSLSetNameValue(opzioni, "ENCODING", "UTF-8");
        if (formato == Formato::GeoJson) {
            opzioni = CSLSetNameValue(opzioni, "RFC7946", "YES");
            opzioni = CSLSetNameValue(opzioni, "COORDINATE_PRECISION", "15");
        }
        OGRLayer *strato = ds->CreateLayer("punti", &srs, wkbPoint, opzioni);
        CSLDestroy(opzioni);
        if (!strato)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        // KML names and describes its placemarks by these two fields.
        const bool kml = formato == Formato::Kml;
        OGRFieldDefn nome(kml ? "Name" : "nome", OFTString), foglio("foglio", OFTInteger),
            note(kml ? "Description" : "note", OFTString);
        nome.SetWidth(TRecordPunto::MaxNome * 4);
        note.SetWidth(160);
        for (OGRFieldDefn *c : {&nome, &foglio, &note})
            if (strato->CreateField(c) != OGRERR_NONE)
                throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        const bool transazione = strato->StartTransaction() == OGRERR_NONE;
        for (size_t i = 0; i < record.size(); ++i) {
            OGRFeature f(strato->GetLayerDefn());
            // By name: KML has its own name and description fields first.
            f.SetField(nome.GetNameRef(), record[i].Nome().toUtf8().constData());
            f.SetField(foglio.GetNameRef(), int(record[i].Foglio()));
            f.SetField(note.GetNameRef(), record[i].Note().toUtf8().constData());
            OGRPoint p(double(punti[i].Y), double(punti[i].X));
            f.SetGeometry(&p);
            if (strato->CreateFeature(&f) != OGRERR_NONE)
                throw Errore(QStringLiteral("%1 non si scrive al punto %2: %3")
                                 .arg(nomeFormato(formato), record[i].Nome(), ultimoErrore()));
        }
        if (transazione && strato->CommitTransaction() != OGRERR_NONE)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        ds.reset(); // closing writes what is left
        if (CPLGetLastErrorType() >= CE_Failure)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
    }
    // Every part under its final name; a Shapefile's are renamed one by
    // one (the main file last, so a reader never finds it without its
    // attributes).
    QStringList parti = QDir(temporanea.path()).entryList(QDir::Files | QDir::Hidden);
    std::stable_partition(parti.begin(), parti.end(), [&](const QString &p) { return p != destinazione.fileName(); });
    QStringList scritti;
    for (const QString &p : parti) {
        const QString finale = destinazione.absoluteDir().filePath(p);
        if (std::rename(QFile::encodeName(temporanea.filePath(p)).constData(), QFile::encodeName(finale).constData()) !=
            0)
            throw Errore(QStringLiteral("Impossibile scrivere %1").arg(QDir::toNativeSeparators(finale)));
        scritti << finale;
    }
    return scritti;
}

} // namespace gis
