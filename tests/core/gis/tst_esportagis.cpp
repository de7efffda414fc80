// GIS files read back by readers that are not ours: Python's sqlite3 for
// the GeoPackage (its blob parsed here), json for GeoJSON, ElementTree for
// KML, and GDAL's ogrinfo for every format and the Shapefile.

#include "base/Errore.h"
#include "gis/EsportaGis.h"
#include "gis/IndiceSpaziale.h"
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

// The GeoPackage's spatial index as SQLite and GDAL see it: SQLite's own
// check of the tree; its entries against a tree SQLite fills itself with
// the same features, one insert each; windows queried through the tree
// against a plain walk over the features; the rtree extension registered;
// and every trigger as GDAL writes it in a file of its own (argv[2]).
const char *const VerificaIndice = R"py(
import random, sqlite3, struct, sys
def punto(g):
    inviluppo = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(g[3] >> 1) & 7]
    wkb = g[8 + inviluppo:]
    return struct.unpack(('<' if wkb[0] == 1 else '>') + 'dd', wkb[5:21])
c = sqlite3.connect(sys.argv[1])
punti = {fid: punto(g) for fid, g in c.execute('select fid, geom from punti')}
print('controllo', c.execute("select rtreecheck('rtree_punti_geom')").fetchone()[0])
r = sqlite3.connect(':memory:')
r.execute('create virtual table t using rtree(id, minx, maxx, miny, maxy)')
r.executemany('insert into t values (?, ?, ?, ?, ?)', [(f, x, x, y, y) for f, (x, y) in punti.items()])
nostro = list(c.execute('select * from rtree_punti_geom order by id'))
print('voci', len(nostro), len(punti), nostro == list(r.execute('select * from t order by id')))
sbagliate = 0
if punti:
    xs = sorted(x for x, y in punti.values()); ys = sorted(y for x, y in punti.values())
    caso = random.Random(7)
    for i in range(200):
        x0, x1 = sorted(caso.uniform(xs[0] - 1, xs[-1] + 1) for k in range(2))
        y0, y1 = sorted(caso.uniform(ys[0] - 1, ys[-1] + 1) for k in range(2))
        if i % 4 == 0:  # a window on a point's own coordinates
            x0 = x1 = caso.choice(xs); y0 = y1 = caso.choice(ys)
        q = 'select id from %s where maxx >= ? and minx <= ? and maxy >= ? and miny <= ?'
        trovati = sorted(f for (f,) in c.execute(q % 'rtree_punti_geom', (x0, x1, y0, y1)))
        attesi = sorted(f for f, a, b, cc, d in nostro if b >= x0 and a <= x1 and d >= y0 and cc <= y1)
        esatti = set(f for f, (x, y) in punti.items() if x0 <= x <= x1 and y0 <= y <= y1)
        if trovati != attesi or not esatti <= set(trovati):
            sbagliate += 1
print('finestre sbagliate', sbagliate)
print('estensione', c.execute("select count(*) from gpkg_extensions where table_name = 'punti' and column_name = 'geom' and extension_name = 'gpkg_rtree_index'").fetchone()[0])
trigger = lambda d: list(d.execute("select name, sql from sqlite_master where type = 'trigger' order by name"))
print('trigger come GDAL', trigger(c) == trigger(sqlite3.connect(sys.argv[2])), len(trigger(c)))
)py";

const char *const ValidatoreGpkg = "/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py";

// n points scattered over some kilometres, with a few pairs on the same
// spot and coordinates a float cannot hold.
std::vector<TRecordPunto> sparsi(int n, double x0, double y0)
{
    std::vector<TRecordPunto> p;
    std::uint64_t s = 88172645463325252ull;
    const auto caso = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return double(s % 1000000007ull) / 1000000007.0;
    };
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 9)
            p.push_back(punto(QStringLiteral("P%1").arg(i), p[size_t(i) - 3].X(), p[size_t(i) - 3].Y(), i % 200, {}));
        else
            p.push_back(punto(QStringLiteral("P%1").arg(i), x0 + caso() * 5000.0 + 1e-7 * i, y0 + caso() * 3000.0,
                              i % 200, QStringLiteral("vertice")));
    }
    return p;
}

// A GeoPackage GDAL writes itself (ogr2ogr), with the same layer: the
// reference for the triggers.  Empty when ogr2ogr is missing.
QString gpkgDiGdal(const QTemporaryDir &dir)
{
    const QString csv = dir.filePath(QStringLiteral("rif.csv"));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("nome,E,N\nA,500000,4600000\n");
    f.close();
    const QString gpkg = dir.filePath(QStringLiteral("rif.gpkg"));
    esegui(QStringLiteral("ogr2ogr"),
           {QStringLiteral("-f"), QStringLiteral("GPKG"), gpkg, csv, QStringLiteral("-oo"),
            QStringLiteral("X_POSSIBLE_NAMES=E"), QStringLiteral("-oo"), QStringLiteral("Y_POSSIBLE_NAMES=N"),
            QStringLiteral("-a_srs"), QStringLiteral("EPSG:6707"), QStringLiteral("-nln"), QStringLiteral("punti")});
    return QFile::exists(gpkg) ? gpkg : QString();
}

// The names ogrinfo lists for a query, sorted.
QStringList nomiDaOgrinfo(const QStringList &argomenti)
{
    QStringList nomi;
    for (const QString &riga : esegui(QStringLiteral("ogrinfo"), argomenti).split(QLatin1Char('\n')))
        if (riga.trimmed().startsWith(QLatin1String("nome (String) = ")))
            nomi << riga.trimmed().mid(16);
    nomi.sort();
    return nomi;
}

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
    void indiceSpaziale_data();
    void indiceSpaziale();
    void filtroSpaziale();
    void indiceDopoModifiche();
    void indiceNonScrivibile_data();
    void indiceNonScrivibile();
    void indiceSuPaginePiccole();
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

void TestEsportaGis::indiceSpaziale_data()
{
    // Sizes at the edges of the tree's levels: an empty index, the root
    // alone a leaf (up to 51 cells), two levels, three (beyond 51 * 51).
    QTest::addColumn<int>("punti");
    QTest::addColumn<double>("x0"); // north of the first corner
    QTest::addColumn<double>("y0");
    QTest::addColumn<QString>("sistema");
    const QString utm = QStringLiteral("EPSG:6707");
    QTest::newRow("nessun punto") << 0 << 4600000.0 << 500000.0 << utm;
    QTest::newRow("uno") << 1 << 4600000.0 << 500000.0 << utm;
    QTest::newRow("la radice piena") << 51 << 4600000.0 << 500000.0 << utm;
    QTest::newRow("un punto oltre la radice") << 52 << 4600000.0 << 500000.0 << utm;
    QTest::newRow("due livelli pieni") << 51 * 51 << 4600000.0 << 500000.0 << utm;
    QTest::newRow("tre livelli") << 51 * 51 + 1 << 4600000.0 << 500000.0 << utm;
    QTest::newRow("ventimila") << 20000 << 4600000.0 << 500000.0 << utm;
    // Coordinates below zero round the other way in the tree's floats.
    QTest::newRow("sotto lo zero") << 3000 << -2500.0 << -1500.0 << utm;
}

void TestEsportaGis::indiceSpaziale()
{
    QFETCH(int, punti);
    QFETCH(double, x0);
    QFETCH(double, y0);
    QFETCH(QString, sistema);
    QTemporaryDir dir;
    const QString riferimento = gpkgDiGdal(dir);
    if (riferimento.isEmpty())
        QSKIP("ogr2ogr is not installed");
    const QString percorso = dir.filePath(QStringLiteral("punti.gpkg"));
    gis::esporta(gis::Formato::GeoPackage, percorso, sparsi(punti, x0, y0), sistema);
    const QStringList righe = esegui(QStringLiteral("python3"),
                                     {QStringLiteral("-c"), QString::fromUtf8(VerificaIndice), percorso, riferimento})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList attese = {QStringLiteral("controllo ok"),
                                QStringLiteral("voci %1 %1 True").arg(QString::number(punti)),
                                QStringLiteral("finestre sbagliate 0"), QStringLiteral("estensione 1")};
    QVERIFY2(righe.size() == attese.size() + 1, qPrintable(righe.join(QLatin1Char('\n'))));
    for (int i = 0; i < attese.size(); ++i)
        QCOMPARE(righe[i], attese[i]);
    QVERIFY2(righe.last().startsWith(QLatin1String("trigger come GDAL True")), qPrintable(righe.last()));
    // GDAL's GeoPackage validator (Debian's python3-gdal): the standard's
    // requirements, the rtree's triggers among them.
    if (!QFile::exists(QString::fromLatin1(ValidatoreGpkg)))
        QSKIP("python3-gdal's validate_gpkg.py is not installed");
    QCOMPARE(esegui(QStringLiteral("python3"), {QString::fromLatin1(ValidatoreGpkg), percorso}), QString());
}

void TestEsportaGis::filtroSpaziale()
{
    // GDAL's reader with a window (ogrinfo -spat, as a GIS program asks for
    // what is on screen), on the layer and through SQL: exactly the points
    // inside, the edges included.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("punti.gpkg"));
    const std::vector<TRecordPunto> p = sparsi(5000, 4600000, 500000);
    gis::esporta(gis::Formato::GeoPackage, percorso, p, QStringLiteral("EPSG:6707"));
    if (esegui(QStringLiteral("ogrinfo"), {QStringLiteral("--version")}) == QLatin1String("NON AVVIATO"))
        QSKIP("ogrinfo is not installed");
    struct Finestra
    {
        double e0, n0, e1, n1;
    };
    // East and north; the last one has a point on each of two edges.
    const Finestra finestre[] = {{500100, 4600200, 500900, 4601700},
                                 {501000, 4603000, 501050, 4603080},
                                 {490000, 4590000, 490010, 4590010},
                                 {p[7].Y(), p[7].X(), p[11].Y(), p[11].X()}};
    for (const Finestra &w : finestre) {
        const double e0 = std::min(w.e0, w.e1), e1 = std::max(w.e0, w.e1), n0 = std::min(w.n0, w.n1),
                     n1 = std::max(w.n0, w.n1);
        QStringList attesi;
        for (const TRecordPunto &r : p)
            if (r.Y() >= e0 && r.Y() <= e1 && r.X() >= n0 && r.X() <= n1)
                attesi << r.Nome();
        attesi.sort();
        const QStringList spat = {QStringLiteral("-spat"), QString::number(e0, 'g', 17), QString::number(n0, 'g', 17),
                                  QString::number(e1, 'g', 17), QString::number(n1, 'g', 17)};
        QCOMPARE(nomiDaOgrinfo(QStringList{QStringLiteral("-ro"), percorso, QStringLiteral("punti")} + spat), attesi);
        QCOMPARE(nomiDaOgrinfo(QStringList{QStringLiteral("-ro"), percorso, QStringLiteral("-sql"),
                                           QStringLiteral("SELECT nome, geom FROM punti")} +
                               spat),
                 attesi);
    }
}

void TestEsportaGis::indiceDopoModifiche()
{
    // Edits after the export, as a GIS program makes them through GDAL: a
    // point added, one moved, one deleted; the triggers keep the tree true
    // to the features (the insertion one too, set aside while exporting).
    QTemporaryDir dir;
    const QString riferimento = gpkgDiGdal(dir);
    if (riferimento.isEmpty())
        QSKIP("ogr2ogr is not installed");
    const QString percorso = dir.filePath(QStringLiteral("punti.gpkg"));
    const std::vector<TRecordPunto> p = sparsi(3000, 4600000, 500000);
    gis::esporta(gis::Formato::GeoPackage, percorso, p, QStringLiteral("EPSG:6707"));
    const QString nuovo = dir.filePath(QStringLiteral("nuovo.csv"));
    QFile f(nuovo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("nome,E,N\nNuovo,512345.678,4612345.678\n");
    f.close();
    esegui(QStringLiteral("ogr2ogr"),
           {QStringLiteral("-append"), percorso, nuovo, QStringLiteral("-oo"), QStringLiteral("X_POSSIBLE_NAMES=E"),
            QStringLiteral("-oo"), QStringLiteral("Y_POSSIBLE_NAMES=N"), QStringLiteral("-nln"),
            QStringLiteral("punti")});
    esegui(QStringLiteral("ogrinfo"),
           {percorso, QStringLiteral("-sql"),
            QStringLiteral("UPDATE punti SET geom = (SELECT geom FROM punti WHERE nome = 'P2') WHERE nome = 'P5'")});
    esegui(QStringLiteral("ogrinfo"),
           {percorso, QStringLiteral("-sql"), QStringLiteral("DELETE FROM punti WHERE nome = 'P8'")});
    const QStringList righe = esegui(QStringLiteral("python3"),
                                     {QStringLiteral("-c"), QString::fromUtf8(VerificaIndice), percorso, riferimento})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(righe.size() == 5, qPrintable(righe.join(QLatin1Char('\n'))));
    QCOMPARE(righe[0], QStringLiteral("controllo ok"));
    QCOMPARE(righe[1], QStringLiteral("voci 3000 3000 True")); // one more, one less
    QCOMPARE(righe[2], QStringLiteral("finestre sbagliate 0"));
    // The added point is found by its window.
    QCOMPARE(nomiDaOgrinfo({QStringLiteral("-ro"), percorso, QStringLiteral("punti"), QStringLiteral("-spat"),
                            QStringLiteral("512345"), QStringLiteral("4612345"), QStringLiteral("512346"),
                            QStringLiteral("4612346")}),
             QStringList{QStringLiteral("Nuovo")});
    // The moved point is found where it went, the deleted one nowhere.
    const QString e = QString::number(p[2].Y(), 'g', 17), n = QString::number(p[2].X(), 'g', 17);
    QCOMPARE(
        nomiDaOgrinfo({QStringLiteral("-ro"), percorso, QStringLiteral("punti"), QStringLiteral("-spat"), e, n, e, n}),
        (QStringList{QStringLiteral("P2"), QStringLiteral("P5")}));
    const QString e8 = QString::number(p[8].Y(), 'g', 17), n8 = QString::number(p[8].X(), 'g', 17);
    QCOMPARE(nomiDaOgrinfo(
                 {QStringLiteral("-ro"), percorso, QStringLiteral("punti"), QStringLiteral("-spat"), e8, n8, e8, n8}),
             QStringList());
}

void TestEsportaGis::indiceNonScrivibile_data()
{
    // Files the tree must not be written into, and points that make no
    // tree: refused, the file left byte for byte.
    QTest::addColumn<QString>("sql"); // makes the file (Python's sqlite3)
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<qint64>("secondo"); // the second point's id
    QTest::newRow("lo stesso elemento due volte") << "create virtual table r using rtree(id, minx, maxx, miny, maxy)"
                                                  << "r" << qint64(1);
    QTest::newRow("indice con un elemento")
        << "create virtual table r using rtree(id, minx, maxx, miny, maxy); insert into r values (1, 0, 0, 0, 0)"
        << "r" << qint64(2);
    QTest::newRow("nessun indice con quel nome")
        << "create virtual table r using rtree(id, minx, maxx, miny, maxy); create table x(a)"
        << "x" << qint64(2);
    QTest::newRow("indice a tre dimensioni")
        << "create virtual table r using rtree(id, minx, maxx, miny, maxy, minz, maxz)"
        << "r" << qint64(2);
    QTest::newRow("indice di interi") << "create virtual table r using rtree_i32(id, minx, maxx, miny, maxy)"
                                      << "r" << qint64(2);
    QTest::newRow("indice con una colonna in più")
        << "create virtual table r using rtree(id, minx, maxx, miny, maxy, +nome)"
        << "r" << qint64(2);
}

void TestEsportaGis::indiceNonScrivibile()
{
    QFETCH(QString, sql);
    QFETCH(QString, tabella);
    QFETCH(qint64, secondo);
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("f.sqlite"));
    const QString esito =
        esegui(QStringLiteral("python3"), {QStringLiteral("-c"),
                                           QStringLiteral("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                                          "c.executescript(sys.argv[2])\nc.commit()\nprint('fatto')"),
                                           percorso, sql});
    QVERIFY2(esito.startsWith(QLatin1String("fatto")), qPrintable(esito));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray prima = f.readAll();
    f.close();
    QVERIFY_THROWS_EXCEPTION(
        Errore, gis::scriviIndice(percorso, tabella, {{1, 2.5, 3.5}, {secondo, 4.5, 5.5}}, "create table y(b)"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), prima);
}

void TestEsportaGis::indiceSuPaginePiccole()
{
    // Pages of 1 KB hold nodes of 39 cells, not 51: the tree is cut to the
    // node size the file has, and the trigger given runs with it.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("f.sqlite"));
    const QString crea = esegui(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                                "c.executescript('pragma page_size = 1024; create virtual table r "
                                                "using rtree(id, minx, maxx, miny, maxy)')\nprint('fatto')"),
                                 percorso});
    QVERIFY2(crea.startsWith(QLatin1String("fatto")), qPrintable(crea));
    std::vector<gis::VoceIndice> voci;
    for (const TRecordPunto &r : sparsi(3000, -4600000, 500000))
        voci.push_back({std::int64_t(voci.size()) * 3 + 1, r.Y(), r.X()});
    gis::scriviIndice(percorso, QStringLiteral("r"), voci, "create table dopo(a)");
    const QString verifica = esegui(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
             "v = [tuple(map(float, l.split())) for l in sys.argv[2].split(';')]\n"
             "m = sqlite3.connect(':memory:')\n"
             "m.execute('create virtual table t using rtree(id, minx, maxx, miny, maxy)')\n"
             "m.executemany('insert into t values (?, ?, ?, ?, ?)', [(i, x, x, y, y) for i, x, y in v])\n"
             "print(c.execute(\"select rtreecheck('r')\").fetchone()[0],\n"
             "      max(n.count('{') for (n,) in c.execute('select rtreenode(2, data) from r_node')),\n"
             "      list(c.execute('select * from r order by id')) == list(m.execute('select * from t order by id')),\n"
             "      c.execute(\"select count(*) from sqlite_master where name = 'dopo'\").fetchone()[0])"),
         percorso, [&] {
             QStringList righe;
             for (const gis::VoceIndice &v : voci)
                 righe << QStringLiteral("%1 %2 %3")
                              .arg(QString::number(v.fid), QString::number(v.x, 'g', 17),
                                   QString::number(v.y, 'g', 17));
             return righe.join(QLatin1Char(';'));
         }()});
    QCOMPARE(verifica.trimmed(), QStringLiteral("ok 39 True 1"));
}

QTEST_GUILESS_MAIN(TestEsportaGis)
#include "tst_esportagis.moc"
