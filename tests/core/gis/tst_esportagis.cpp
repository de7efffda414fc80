// GIS files read back by readers that are not ours: Python's sqlite3 for
// the GeoPackage (its blob parsed here), json for GeoJSON, ElementTree for
// KML, and GDAL's ogrinfo for every format and the Shapefile.

#include "base/Errore.h"
#include "gis/EsportaGis.h"
#include "scambio/CsvPunti.h"
#include "sistemi/Sistemi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(gis::Formato)

namespace {

TRecordPunto punto(const QString &nome, double x, double y, int foglio, const QString &note)
{
    TRecordPunto r;
    r.setNome(nome);
    r.setX(x);
    r.setY(y);
    r.setFoglio(std::uint8_t(foglio));
    r.setNote(note);
    return r;
}

// Rome and Milan in RDN2008 / UTM 32N, with every kind of attribute.
const std::vector<TRecordPunto> &punti()
{
    static const std::vector<TRecordPunto> p = {
        punto(QStringLiteral("Pè 1"), 4644898.280515877, 790023.4812083832, 7, QStringLiteral("spigolo, \"nord\"")),
        punto(QStringLiteral("Milano"), 5034536.796128586, 514853.49594058975, 0, QString())};
    return p;
}

QString esegui(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForStarted())
        return QStringLiteral("NON AVVIATO");
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Each reader prints one line per point: name|sheet|note|x|y (x east or
// longitude, repr of the double), then "srs=" and what the file says of
// its system.
const char *const LettoreGpkg = R"(
import sqlite3, struct, sys
c = sqlite3.connect(sys.argv[1])
for nome, foglio, note, g in c.execute('select nome, foglio, note, geom from punti order by fid'):
    flags = g[3]
    inviluppo = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(flags >> 1) & 7]
    wkb = g[8 + inviluppo:]
    ordine = '<' if wkb[0] == 1 else '>'
    x, y = struct.unpack(ordine + 'dd', wkb[5:21])
    print('%s|%s|%s|%r|%r' % (nome, foglio, note or '', x, y))
for o, i in c.execute("select organization, organization_coordsys_id from gpkg_spatial_ref_sys s join gpkg_geometry_columns g on g.srs_id = s.srs_id where g.table_name = 'punti'"):
    print('srs=%s:%s' % (o.upper(), i))
)";

const char *const LettoreGeoJson = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
for f in d['features']:
    p = f['properties']
    x, y = f['geometry']['coordinates'][:2]
    print('%s|%s|%s|%r|%r' % (p['nome'], p['foglio'], p['note'] or '', x, y))
print('srs=%s' % d.get('crs', {'properties': {'name': 'RFC7946 WGS84'}})['properties']['name'])
)";

const char *const LettoreKml = R"(
import sys, xml.etree.ElementTree as ET
ns = {'k': 'http://www.opengis.net/kml/2.2'}
r = ET.parse(sys.argv[1]).getroot()
for pm in r.iter('{http://www.opengis.net/kml/2.2}Placemark'):
    nome = pm.findtext('k:name', '', ns)
    note = pm.findtext('k:description', '', ns)
    foglio = ''
    for s in pm.iter('{http://www.opengis.net/kml/2.2}SimpleData'):
        if s.get('name') == 'foglio':
            foglio = s.text
    x, y = [float(v) for v in pm.findtext('.//k:coordinates', '', ns).strip().split(',')[:2]]
    print('%s|%s|%s|%r|%r' % (nome, foglio, note, x, y))
print('srs=KML WGS84')
)";

} // namespace

class TestEsportaGis : public QObject
{
    Q_OBJECT
private slots:
    void lettiDaAltri_data();
    void lettiDaAltri();
    void senzaConversioneRifiutato();
    void cartellaNonScrivibile();
    void rilettiPerImportarli_data();
    void rilettiPerImportarli();
    void fileAltrui();
};

void TestEsportaGis::lettiDaAltri_data()
{
    QTest::addColumn<gis::Formato>("formato");
    QTest::addColumn<QString>("lettore");
    QTest::addColumn<QString>("sistema"); // what the second reader must find
    QTest::newRow("GeoPackage") << gis::Formato::GeoPackage << QString::fromUtf8(LettoreGpkg) << "srs=EPSG:6707";
    QTest::newRow("GeoJSON") << gis::Formato::GeoJson << QString::fromUtf8(LettoreGeoJson) << "srs=";
    QTest::newRow("KML") << gis::Formato::Kml << QString::fromUtf8(LettoreKml) << "srs=KML WGS84";
    QTest::newRow("Shapefile") << gis::Formato::Shapefile << QString() << QString();
}

void TestEsportaGis::lettiDaAltri()
{
    QFETCH(gis::Formato, formato);
    QFETCH(QString, lettore);
    QFETCH(QString, sistema);
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("punti.") + gis::estensione(formato));
    const QString sistemaFile = gis::sistemaDelFile(formato, QStringLiteral("EPSG:6707"));
    std::unique_ptr<sistemi::Conversione> c;
    if (sistemaFile != QLatin1String("EPSG:6707"))
        c = std::make_unique<sistemi::Conversione>(QStringLiteral("EPSG:6707"), sistemaFile);
    const QStringList scritti = gis::esporta(formato, percorso, punti(), QStringLiteral("EPSG:6707"), c.get());
    QVERIFY(scritti.contains(percorso));
    // Nothing of the temporary folder left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             int(scritti.size()));

    // What the values must read: east and north of the records themselves,
    // or their WGS84 longitude and latitude.
    std::vector<std::pair<double, double>> attesi;
    for (const TRecordPunto &r : punti()) {
        const TPuntoXY p = c ? c->converti({r.X(), r.Y()}) : TPuntoXY{r.X(), r.Y()};
        attesi.emplace_back(double(p.Y), double(p.X));
    }

    // GDAL's own reader: the points, the attributes and the system.
    const QString ogr = esegui(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-ro"), percorso});
    if (ogr == QLatin1String("NON AVVIATO"))
        QSKIP("ogrinfo is not installed");
    QVERIFY2(ogr.contains(QLatin1String("Feature Count: 2")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QStringLiteral("Pè 1")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QLatin1String("spigolo, \"nord\"")), qPrintable(ogr));
    QVERIFY2(ogr.contains(c ? QLatin1String("WGS 84") : QLatin1String("RDN2008 / UTM zone 32N")), qPrintable(ogr));
    QVERIFY2(ogr.contains(QLatin1String("foglio (Integer) = 7")), qPrintable(ogr));

    if (lettore.isEmpty())
        return;
    const QStringList righe = esegui(QStringLiteral("python3"), {QStringLiteral("-c"), lettore, percorso})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(righe.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const QStringList campi = righe[i].split(QLatin1Char('|'));
        QCOMPARE(campi.size(), 5);
        QCOMPARE(campi[0], punti()[size_t(i)].Nome());
        QCOMPARE(campi[1].toInt(), int(punti()[size_t(i)].Foglio()));
        QCOMPARE(campi[2], punti()[size_t(i)].Note());
        const double x = campi[3].toDouble(), y = campi[4].toDouble();
        if (!c || formato == gis::Formato::GeoJson) {
            // The coordinates bit for bit.
            QCOMPARE(x, attesi[size_t(i)].first);
            QCOMPARE(y, attesi[size_t(i)].second);
        } else {
            // Degrees written to 15 decimals: far below a micrometre.
            QVERIFY2(std::abs(x - attesi[size_t(i)].first) < 1e-12 && std::abs(y - attesi[size_t(i)].second) < 1e-12,
                     qPrintable(righe[i]));
        }
    }
    QVERIFY2(righe[2].startsWith(sistema), qPrintable(righe[2]));
}

void TestEsportaGis::senzaConversioneRifiutato()
{
    // KML from UTM without the conversion to WGS84: refused, nothing written.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("punti.kml"));
    QVERIFY_THROWS_EXCEPTION(Errore, gis::esporta(gis::Formato::Kml, percorso, punti(), QStringLiteral("EPSG:6707")));
    QVERIFY(!QFile::exists(percorso));
}

void TestEsportaGis::cartellaNonScrivibile()
{
    // A folder that cannot hold the file (here a plain file in its place):
    // refused with the reason; an old file of that name is replaced only
    // once the new one is whole.
    QTemporaryDir dir;
    const QString nonCartella = dir.filePath(QStringLiteral("file"));
    QFile f(nonCartella);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("vecchio");
    f.close();
    QVERIFY_THROWS_EXCEPTION(Errore, gis::esporta(gis::Formato::GeoPackage, nonCartella + QStringLiteral("/p.gpkg"),
                                                  punti(), QStringLiteral("EPSG:6707")));
    QVERIFY_THROWS_EXCEPTION(Errore,
                             gis::esporta(gis::Formato::GeoPackage, nonCartella, {}, QStringLiteral("EPSG:99999999")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("vecchio"));
    f.close();
    gis::esporta(gis::Formato::GeoPackage, nonCartella, punti(), QStringLiteral("EPSG:6707"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(16).startsWith("SQLite format 3"));
}

void TestEsportaGis::rilettiPerImportarli_data()
{
    QTest::addColumn<gis::Formato>("formato");
    QTest::newRow("GeoPackage") << gis::Formato::GeoPackage;
    QTest::newRow("Shapefile") << gis::Formato::Shapefile;
}

void TestEsportaGis::rilettiPerImportarli()
{
    // What the export writes, read back as the import takes it: the system
    // by its code (a Shapefile's .prj names none: matched), the points and
    // their attributes through the CSV import's own reading, bit for bit.
    QFETCH(gis::Formato, formato);
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("punti.") + gis::estensione(formato));
    gis::esporta(formato, percorso, punti(), QStringLiteral("EPSG:6707"));
    const gis::Lettura l = gis::leggi(percorso);
    QCOMPARE(l.sistema, QStringLiteral("EPSG:6707"));
    QCOMPARE(l.nonPunti, qint64(0));
    const csvPunti::Importazione imp = csvPunti::importa(gis::comeCsv(l.punti), TRecordPunto());
    QVERIFY(imp.scartate.empty());
    QCOMPARE(imp.record.size(), punti().size());
    for (size_t i = 0; i < punti().size(); ++i) {
        QCOMPARE(imp.record[i].Nome(), punti()[i].Nome());
        QCOMPARE(imp.record[i].X(), punti()[i].X());
        QCOMPARE(imp.record[i].Y(), punti()[i].Y());
        QCOMPARE(imp.record[i].Foglio(), punti()[i].Foglio());
        QCOMPARE(imp.record[i].Note(), punti()[i].Note());
    }
}

void TestEsportaGis::fileAltrui()
{
    // A GeoJSON of another program: a line among the points, names under
    // "name", no system stated (RFC 7946: WGS84), a file that is no GIS at all.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("altrui.geojson"));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Torre","description":"campanile"},"geometry":{"type":"Point","coordinates":[12.4964,41.9028]}},
{"type":"Feature","properties":{"name":"Strada"},"geometry":{"type":"LineString","coordinates":[[12,41],[13,42]]}}]})");
    f.close();
    const gis::Lettura l = gis::leggi(percorso);
    QCOMPARE(l.sistema, QStringLiteral("EPSG:4326"));
    QCOMPARE(l.nonPunti, qint64(1));
    QCOMPARE(l.punti.size(), size_t(1));
    QCOMPARE(l.punti[0].nome, QStringLiteral("Torre"));
    QCOMPARE(l.punti[0].note, QStringLiteral("campanile"));
    QCOMPARE(l.punti[0].x, 41.9028); // latitude in X
    QCOMPARE(l.punti[0].y, 12.4964);

    const QString rotto = dir.filePath(QStringLiteral("rotto.gpkg"));
    QFile r(rotto);
    QVERIFY(r.open(QIODevice::WriteOnly));
    r.write("not a geopackage");
    r.close();
    QVERIFY_THROWS_EXCEPTION(Errore, gis::leggi(rotto));
}

QTEST_GUILESS_MAIN(TestEsportaGis)
#include "tst_esportagis.moc"
