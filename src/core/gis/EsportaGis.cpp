/*
 * Carries points between the program's records and GIS files through GDAL. The export converts all
 * coordinates first, writes the file in a temporary folder beside the destination, closes it, adds
 * the GeoPackage index in bulk where it can, and only then renames the parts into place. The
 * import reads the first layer of a file into plain texts and coordinates, which can then be
 * turned into CSV. Both directions swap the axes, because the records' X is the northing while
 * GDAL's x is the easting, and both report failures as Errore with GDAL's last message.
 */
#include "gis/EsportaGis.h"

#include "base/Errore.h"
#include "gis/IndiceSpaziale.h"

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

// The short name under which GDAL registers the driver, needed by GetDriverByName; nomeFormato
// gives the one for messages, so a GeoPackage is "GPKG" here and "GeoPackage" there.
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

// GDAL's messages reach the user through the Errore that names them, not
// on standard error.
struct Silenzio
{
    // The quiet handler prints nothing, but GDAL still records the last error, which ultimoErrore
    // reads. Push and pop must stay paired, hence the constructor and destructor.
    Silenzio() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~Silenzio() { CPLPopErrorHandler(); }
};

// Lets a unique_ptr close the dataset on every way out, including an exception halfway through the
// writing.
struct ChiudiDataset
{
    void operator()(GDALDataset *d) const { GDALClose(d); }
};

// The SQL that made a trigger of the dataset, empty when it has none.
QByteArray sqlTrigger(GDALDataset *ds, const QString &nome)
{
    // The name goes into a quoted SQL literal, where a single quote is written twice: l'area
    // becomes l''area.
    QString letterale = nome;
    letterale.replace(QLatin1Char('\''), QLatin1String("''"));
    OGRLayer *r = ds->ExecuteSQL(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = '%1'")
                                     .arg(letterale)
                                     .toUtf8()
                                     .constData(),
                                 nullptr, nullptr);
    if (!r)
        return {};
    QByteArray sql;
    if (OGRFeature *f = r->GetNextFeature()) {
        // The text belongs to the feature, so it is copied before the feature is destroyed.
        sql = f->GetFieldAsString(0);
        OGRFeature::DestroyFeature(f);
    }
    ds->ReleaseResultSet(r);
    return sql;
}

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
    // These two formats are defined in WGS84 longitude and latitude; the others can store the
    // points' own system.
    if (formato == Formato::GeoJson || formato == Formato::Kml)
        return QStringLiteral("EPSG:4326");
    return sistemi::descrivi(sistemaPunti).codice;
}

QStringList esporta(Formato formato, const QString &percorso, const std::vector<TRecordPunto> &record,
                    const QString &sistemaPunti, const sistemi::Conversione *conversione)
{
    const QString sistemaFile = sistemaDelFile(formato, sistemaPunti);
    // Points already in EPSG:4326 go to GeoJSON or KML as they are, and conversione may then be
    // null.
    const bool converte = sistemi::descrivi(sistemaPunti).codice != sistemaFile;
    // Both ends of the conversion must match, otherwise one made for another pair of systems would
    // put the points in the wrong place without any error.
    if (converte && (!conversione || conversione->destinazione().codice != sistemaFile ||
                     conversione->sorgente().codice != sistemi::descrivi(sistemaPunti).codice))
        throw Errore(QStringLiteral("%1 si scrive in %2: manca la conversione da %3")
                         .arg(nomeFormato(formato), sistemaFile, sistemaPunti));
    // Everything converted before a file exists.
    std::vector<TPuntoXY> punti;
    // Filled in the order of the records, since the writing loop pairs punti[i] with record[i].
    punti.reserve(record.size());
    for (const TRecordPunto &r : record)
        punti.push_back(converte ? conversione->converti({r.X(), r.Y()}, r.Nome()) : TPuntoXY{r.X(), r.Y()});

    GDALAllRegister();
    const Silenzio silenzio;
    // The check after closing looks at GDAL's last recorded error, so one left by earlier work
    // must not be there.
    CPLErrorReset();
    GDALDriver *d = GetGDALDriverManager()->GetDriverByName(driver(formato));
    if (!d)
        throw Errore(QStringLiteral("GDAL non ha il formato %1").arg(nomeFormato(formato)));

    // A temporary folder beside the destination: the rename stays on its
    // file system.
    const QFileInfo destinazione(percorso);
    // The folder is deleted with whatever is still in it when this object goes out of scope, so a
    // failed export leaves no half-written file behind.
    QTemporaryDir temporanea(destinazione.absolutePath() + QStringLiteral("/.zeq-gis-XXXXXX"));
    if (!temporanea.isValid())
        throw Errore(QStringLiteral("Impossibile scrivere nella cartella %1")
                         .arg(QDir::toNativeSeparators(destinazione.absolutePath())));
    // The final file name is used already here, because a Shapefile's companion files take their
    // names from it and are later moved without renaming.
    const QString provvisorio = temporanea.filePath(destinazione.fileName());

    OGRSpatialReference srs;
    if (srs.SetFromUserInput(sistemaFile.toLatin1().constData()) != OGRERR_NONE)
        throw Errore(QStringLiteral("GDAL non riconosce il sistema %1").arg(sistemaFile));
    // x the easting (longitude), y the northing (latitude).
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    {
        // No raster size, no bands and no pixel type: this is how GDAL is asked for a dataset that
        // holds only vector layers.
        std::unique_ptr<GDALDataset, ChiudiDataset> ds(
            d->Create(provvisorio.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        // A null pointer is GDAL's empty option list; CSLSetNameValue allocates it when needed and
        // CSLDestroy accepts null.
        char **opzioni = nullptr;
        // The field texts are passed as UTF-8 below, and this makes the attribute table store them
        // in that encoding.
        if (formato == Formato::Shapefile)
            opzioni = CSLSetNameValue(opzioni, "ENCODING", "UTF-8");
        if (formato == Formato::GeoJson) {
            // WGS84 longitude and latitude as RFC 7946 says, every digit of
            // the doubles kept (its writer would round them to 7 decimals).
            opzioni = CSLSetNameValue(opzioni, "SIGNIFICANT_FIGURES", "17");
        }
        OGRLayer *strato = ds->CreateLayer("punti", &srs, wkbPoint, opzioni);
        CSLDestroy(opzioni);
        if (!strato)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        // KML names and describes its placemarks by these two fields.
        const bool kml = formato == Formato::Kml;
        OGRFieldDefn nome(kml ? "Name" : "nome", OFTString), foglio("foglio", OFTInteger),
            note(kml ? "Description" : "note", OFTString);
        // A Shapefile counts field widths in bytes, so there is room for four per character: 20
        // characters make 80 for the name, and 40 make 160 for the note.
        nome.SetWidth(TRecordPunto::MaxNome * 4);
        note.SetWidth(160);
        for (OGRFieldDefn *c : {&nome, &foglio, &note})
            if (strato->CreateField(c) != OGRERR_NONE)
                throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        // A GeoPackage's R-tree: made now, empty, with GDAL's own triggers
        // that keep it right through later edits, except the one that would
        // insert every feature into it one at a time; the tree is written in
        // one go once the features are (scriviIndice), and that trigger
        // restored with it.
        std::vector<VoceIndice> voci;
        QString rtree;
        QByteArray inserimento;
        // The driver may put off making the table and its index; syncing the empty layer brings
        // them into being, so that the trigger can be looked up. If the sync fails, inserimento
        // stays empty and the features are written the ordinary way.
        if (formato == Formato::GeoPackage && strato->SyncToDisk() == OGRERR_NONE) {
            // The naming set by the GeoPackage standard: layer punti with geometry column geom
            // gives rtree_punti_geom.
            rtree = QStringLiteral("rtree_%1_%2")
                        .arg(QString::fromUtf8(strato->GetName()), QString::fromUtf8(strato->GetGeometryColumn()));
            // Read before the trigger is dropped, as this text is what restores it later. From
            // here on, a non-empty inserimento also means that the index is to be written in bulk.
            inserimento = sqlTrigger(ds.get(), rtree + QStringLiteral("_insert"));
            if (!inserimento.isEmpty()) {
                QString nome = rtree + QStringLiteral("_insert");
                // Here the name is an SQL identifier, so double quotes are the ones doubled,
                // unlike the literal in sqlTrigger.
                nome.replace(QLatin1Char('"'), QLatin1String("\"\""));
                ds->ExecuteSQL(QStringLiteral("DROP TRIGGER \"%1\"").arg(nome).toUtf8().constData(), nullptr, nullptr);
                // Still there: GDAL's own way, one feature at a time.
                if (!sqlTrigger(ds.get(), rtree + QStringLiteral("_insert")).isEmpty())
                    inserimento.clear();
                else
                    voci.reserve(record.size());
            }
            // An error raised while trying out the trigger only leads to the slower way; left
            // recorded, it would make the check after closing fail the export.
            CPLErrorReset();
        }
        // If the layer refuses a transaction, the features are written without one and no commit
        // is asked for.
        const bool transazione = strato->StartTransaction() == OGRERR_NONE;
        for (size_t i = 0; i < record.size(); ++i) {
            OGRFeature f(strato->GetLayerDefn());
            // By name: KML has its own name and description fields first.
            f.SetField(nome.GetNameRef(), record[i].Nome().toUtf8().constData());
            f.SetField(foglio.GetNameRef(), int(record[i].Foglio()));
            f.SetField(note.GetNameRef(), record[i].Note().toUtf8().constData());
            // The axes are swapped: a record with X 5000000 (north) and Y 1500000 (east) becomes
            // the point (1500000, 5000000). The function leggi swaps them back.
            OGRPoint p(double(punti[i].Y), double(punti[i].X));
            f.SetGeometry(&p);
            if (strato->CreateFeature(&f) != OGRERR_NONE)
                throw Errore(QStringLiteral("%1 non si scrive al punto %2: %3")
                                 .arg(nomeFormato(formato), record[i].Nome(), ultimoErrore()));
            // Collected only after CreateFeature, which assigns the feature's number; the index
            // entry must carry that number and the same x and y as the stored geometry.
            if (!inserimento.isEmpty())
                voci.push_back({f.GetFID(), p.getX(), p.getY()});
        }
        if (transazione && strato->CommitTransaction() != OGRERR_NONE)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        ds.reset(); // closing writes what is left
        // The deleter drops the result of GDALClose, so a failure in the last writes shows only in
        // GDAL's recorded error.
        if (CPLGetLastErrorType() >= CE_Failure)
            throw Errore(QStringLiteral("%1 non si scrive: %2").arg(nomeFormato(formato), ultimoErrore()));
        // Done once the dataset is closed, since scriviIndice receives the file's path and not the
        // open dataset.
        if (!inserimento.isEmpty())
            scriviIndice(provvisorio, rtree, voci, inserimento);
    }
    // Every part under its final name; a Shapefile's are renamed one by
    // one (the main file last, so a reader never finds it without its
    // attributes).
    QStringList parti = QDir(temporanea.path()).entryList(QDir::Files | QDir::Hidden);
    // Moves the main file to the end and keeps the order of the rest: .dbf, .prj, .shp, .shx
    // become .dbf, .prj, .shx, .shp.
    std::stable_partition(parti.begin(), parti.end(), [&](const QString &p) { return p != destinazione.fileName(); });
    QStringList scritti;
    for (const QString &p : parti) {
        const QString finale = destinazione.absoluteDir().filePath(p);
        // On POSIX systems this replaces an existing file of that name, which QFile::rename would
        // refuse to do.
        if (std::rename(QFile::encodeName(temporanea.filePath(p)).constData(), QFile::encodeName(finale).constData()) !=
            0)
            throw Errore(QStringLiteral("Impossibile scrivere %1").arg(QDir::toNativeSeparators(finale)));
        scritti << finale;
    }
    return scritti;
}

} // namespace gis

#include "scambio/CsvPunti.h"

namespace gis {

namespace {

// The order of nomi is the order of preference, whatever the order of the columns: in a file with
// "id" before "name", the list used for names picks "name". Case is ignored, and -1 means that no
// column matches.
int campo(OGRFeatureDefn *d, std::initializer_list<const char *> nomi)
{
    for (const char *n : nomi)
        for (int i = 0; i < d->GetFieldCount(); ++i)
            if (QString::fromUtf8(d->GetFieldDefn(i)->GetNameRef()).compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

QString virgolette(const QString &t)
{
    QString s = t;
    // Inside a quoted CSV field a quote is written twice, so 5" pipe becomes "5"" pipe"; the outer
    // quotes keep semicolons and line breaks within the field.
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

// Reads the points of the file's first layer without judging them: names, sheets and notes stay
// texts, and features that are not single points are only counted. An unopened file or one with no
// layer throws Errore; an unidentified coordinate system does not, and just leaves sistema unset.
Lettura leggi(const QString &percorso)
{
    GDALAllRegister();
    const Silenzio silenzio;
    CPLErrorReset();
    // GDAL tries these drivers alone, so a file of another kind is refused even if GDAL could read
    // it; KML is written by esporta but not read here.
    const char *const soli[] = {"GPKG", "ESRI Shapefile", "GeoJSON", nullptr};
    std::unique_ptr<GDALDataset, ChiudiDataset> ds(
        GDALDataset::Open(percorso.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, soli, nullptr, nullptr));
    if (!ds)
        throw Errore(QStringLiteral("Il file %1 non si apre come GeoPackage, Shapefile o GeoJSON: %2")
                         .arg(QFileInfo(percorso).fileName(), ultimoErrore()));
    if (ds->GetLayerCount() < 1)
        throw Errore(QStringLiteral("Il file %1 non contiene strati di punti").arg(QFileInfo(percorso).fileName()));
    OGRLayer *strato = ds->GetLayer(0);
    Lettura l;
    if (const OGRSpatialReference *srs = strato->GetSpatialRef()) {
        l.descrizioneSistema = QString::fromUtf8(srs->GetName() ? srs->GetName() : "");
        OGRSpatialReference copia(*srs);
        const char *autorita = copia.GetAuthorityName(nullptr);
        const char *codice = copia.GetAuthorityCode(nullptr);
        if (!(autorita && codice && EQUAL(autorita, "EPSG"))) {
            // A Shapefile's .prj names no code: the best match PROJ is sure of.
            OGRSpatialReference *trovato = copia.FindBestMatch(90);
            // Null when no known system reaches a confidence of 90 out of 100.
            if (trovato) {
                autorita = trovato->GetAuthorityName(nullptr);
                codice = trovato->GetAuthorityCode(nullptr);
                // The code is copied into sistema before Release, as both strings belong to the
                // matched system.
                if (autorita && codice && EQUAL(autorita, "EPSG"))
                    l.sistema = QStringLiteral("EPSG:") + QString::fromLatin1(codice);
                trovato->Release();
            }
        } else {
            l.sistema = QStringLiteral("EPSG:") + QString::fromLatin1(codice);
        }
    }
    OGRFeatureDefn *d = strato->GetLayerDefn();
    const int nome = campo(d, {"nome", "name", "punto", "point", "id"});
    const int foglio = campo(d, {"foglio", "sheet"});
    const int note = campo(d, {"note", "descrizione", "description", "code"});
    strato->ResetReading();
    while (OGRFeature *f = strato->GetNextFeature()) {
        // Frees the feature at the end of each turn, also when the loop skips it with continue.
        std::unique_ptr<OGRFeature> possesso(f);
        const OGRGeometry *g = f->GetGeometryRef();
        // wkbFlatten drops the height and measure variants, so a point with a Z is accepted; a
        // multipoint counts among nonPunti, even with a single point in it.
        if (!g || g->IsEmpty() || wkbFlatten(g->getGeometryType()) != wkbPoint) {
            ++l.nonPunti;
            continue;
        }
        const OGRPoint *p = g->toPoint();
        PuntoLetto pl;
        // A missing column gives an empty text rather than an error.
        pl.nome = nome >= 0 ? QString::fromUtf8(f->GetFieldAsString(nome)) : QString();
        pl.foglio =
            foglio >= 0 && f->IsFieldSetAndNotNull(foglio) ? QString::fromUtf8(f->GetFieldAsString(foglio)) : QString();
        pl.note = note >= 0 ? QString::fromUtf8(f->GetFieldAsString(note)) : QString();
        // The file's x is east (longitude), y north (latitude), whatever the
        // system's axis order: GDAL reads them in that order for every
        // driver here.
        pl.x = p->getY();
        pl.y = p->getX();
        l.punti.push_back(pl);
    }
    return l;
}

QByteArray comeCsv(const std::vector<PuntoLetto> &punti)
{
    // One header line, then one line per point in the same column order. Texts are quoted because
    // they may hold the separator; coordinates are not. With no points, the header alone is
    // returned.
    QString t = QStringLiteral("Nome;X;Y;Foglio;Note\r\n");
    for (const PuntoLetto &p : punti)
        t += virgolette(p.nome) + QLatin1Char(';') + csvPunti::coordinata(p.x) + QLatin1Char(';') +
             csvPunti::coordinata(p.y) + QLatin1Char(';') + virgolette(p.foglio) + QLatin1Char(';') +
             virgolette(p.note) + QStringLiteral("\r\n");
    return t.toUtf8();
}

} // namespace gis
