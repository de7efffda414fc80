#include "base/Errore.h"
#include "sistemi/Sistemi.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace sistemi;

namespace {

// The transverse Mercator by Krüger's series in n (to n^6), written here on
// its own as the reference for PROJ's figures.
struct Ellissoide
{
    long double a, f;
};
constexpr Ellissoide GRS80{6378137.0L, 1 / 298.257222101L};
constexpr Ellissoide WGS84{6378137.0L, 1 / 298.257223563L};
constexpr Ellissoide Hayford{6378388.0L, 1 / 297.0L};

struct Proiezione
{
    Ellissoide e;
    long double lon0, k0, falsoEst, falsoNord;
};

// Northing, easting of a latitude and longitude in degrees.
std::pair<long double, long double> mercatoreTrasverso(const Proiezione &p, long double lat, long double lon)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double f = p.e.f, n = f / (2 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    const long double A = p.e.a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
    const long double alfa[6] = {
        n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
        13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
        61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
        49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
        34729 * n5 / 80640 - 3418889 * n6 / 1995840,
        212378941 * n6 / 319334400,
    };
    const long double e = std::sqrt(f * (2 - f));
    const long double phi = lat * pi / 180, dl = (lon - p.lon0) * pi / 180;
    const long double t = std::sinh(std::atanh(std::sin(phi)) - e * std::atanh(e * std::sin(phi)));
    const long double xi1 = std::atan2(t, std::cos(dl)), eta1 = std::atanh(std::sin(dl) / std::sqrt(1 + t * t));
    long double xi = xi1, eta = eta1;
    for (int j = 1; j <= 6; ++j) {
        xi += alfa[j - 1] * std::sin(2 * j * xi1) * std::cosh(2 * j * eta1);
        eta += alfa[j - 1] * std::cos(2 * j * xi1) * std::sinh(2 * j * eta1);
    }
    return {p.falsoNord + p.k0 * A * xi, p.falsoEst + p.k0 * A * eta};
}

struct Luogo
{
    const char *nome;
    long double lat, lon;
};
// Across Italy, from the Alps to Sicily and Sardinia.
const Luogo Luoghi[] = {{"Aosta", 45.7372L, 7.3206L},    {"Milano", 45.4642L, 9.1900L},
                        {"Bolzano", 46.4983L, 11.3548L}, {"Trieste", 45.6495L, 13.7768L},
                        {"Roma", 41.9028L, 12.4964L},    {"Napoli", 40.8518L, 14.2681L},
                        {"Lecce", 40.3515L, 18.1750L},   {"Cagliari", 39.2238L, 9.1217L},
                        {"Palermo", 38.1157L, 13.3615L}, {"Lampedusa", 35.5020L, 12.6050L}};

} // namespace

class TestSistemi : public QObject
{
    Q_OBJECT
private slots:
    void controKruger_data();
    void controKruger();
    void assiDiOgniSistema_data();
    void assiDiOgniSistema();
    void datumSenzaGriglie();
    void codici_data();
    void codici();
    void sistemaAccantoAlDatabase();
};

void TestSistemi::controKruger_data()
{
    QTest::addColumn<QString>("geografico");
    QTest::addColumn<QString>("proiettato");
    QTest::addColumn<int>("proiezione");
    QTest::newRow("RDN2008 / UTM 32N") << "EPSG:6706"
                                       << "EPSG:6707" << 0;
    QTest::newRow("RDN2008 / UTM 33N") << "EPSG:6706"
                                       << "EPSG:6708" << 1;
    QTest::newRow("RDN2008 / Italy zone") << "EPSG:6706"
                                          << "EPSG:6875" << 2;
    QTest::newRow("WGS84 / UTM 33N") << "EPSG:4326"
                                     << "EPSG:32633" << 3;
    QTest::newRow("Monte Mario / Gauss-Boaga Ovest") << "EPSG:4265"
                                                     << "EPSG:3003" << 4;
    QTest::newRow("Monte Mario / Gauss-Boaga Est") << "EPSG:4265"
                                                   << "EPSG:3004" << 5;
}

void TestSistemi::controKruger()
{
    QFETCH(QString, geografico);
    QFETCH(QString, proiettato);
    QFETCH(int, proiezione);
    const Proiezione proiezioni[] = {{GRS80, 9, 0.9996L, 500000, 0},    {GRS80, 15, 0.9996L, 500000, 0},
                                     {GRS80, 12, 0.9985L, 7000000, 0},  {WGS84, 15, 0.9996L, 500000, 0},
                                     {Hayford, 9, 0.9996L, 1500000, 0}, {Hayford, 15, 0.9996L, 2520000, 0}};
    const Conversione c(geografico, proiettato);
    // A projection of one datum: nothing but the formulas, exact.
    QVERIFY(!c.operazione().richiedeConferma());
    QVERIFY(c.sorgente().geografico && !c.destinazione().geografico);
    const Conversione inversa(proiettato, geografico);
    for (const Luogo &l : Luoghi) {
        const auto [nord, est] = mercatoreTrasverso(proiezioni[proiezione], l.lat, l.lon);
        const TPuntoXY p = c.converti({l.lat, l.lon});
        QVERIFY2(std::abs(p.X - nord) < 0.001L && std::abs(p.Y - est) < 0.001L,
                 qPrintable(QStringLiteral("%1: %2 %3 invece di %4 %5")
                                .arg(QLatin1String(l.nome), QString::number(double(p.X), 'f', 4),
                                     QString::number(double(p.Y), 'f', 4), QString::number(double(nord), 'f', 4),
                                     QString::number(double(est), 'f', 4))));
        // And back, to a millionth of a second of arc.
        const TPuntoXY g = inversa.converti(p);
        QVERIFY(std::abs(g.X - l.lat) < 3e-10L && std::abs(g.Y - l.lon) < 3e-10L);
    }
}

void TestSistemi::assiDiOgniSistema_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<bool>("geografico");
    for (const Sistema &s : elenco())
        QTest::newRow(qPrintable(s.nome)) << s.codice << s.geografico;
}

void TestSistemi::assiDiOgniSistema()
{
    // Lecce from RDN2008 into each listed system: X is the northing (or the
    // latitude), Y the easting (or the longitude), whatever the order of
    // the EPSG definition (latitude first for the geographic ones, easting
    // first for most projected).
    QFETCH(QString, codice);
    QFETCH(bool, geografico);
    const Sistema s = descrivi(codice);
    QCOMPARE(s.geografico, geografico);
    const Conversione c(QStringLiteral("EPSG:6706"), codice);
    const TPuntoXY p = c.converti({40.3515L, 18.1750L});
    if (geografico) {
        QVERIFY(std::abs(p.X - 40.3515L) < 0.01L);
        QVERIFY(std::abs(p.Y - 18.1750L) < 0.01L);
    } else {
        // A northing of some 4,470 km from the equator in every system (a
        // little more far from the zone's meridian); the eastings differ by
        // zone and false easting, never near it.
        QVERIFY2(std::abs(p.X - 4480000) < 40000, qPrintable(QString::number(double(p.X))));
        QVERIFY2(p.Y > 0 && std::abs(p.X - p.Y) > 1000000, qPrintable(QString::number(double(p.Y))));
    }
}

void TestSistemi::datumSenzaGriglie()
{
    // Roma40 to RDN2008: the national grid gives a decimetre; without it
    // the grid is named and PROJ's fallback states no accuracy, so the
    // user must say yes.
    if (QFile::exists(QStringLiteral("/usr/share/proj/35160622_47161840_R40_F00.gsb")))
        QSKIP("the national grid is on this machine");
    const Conversione c(QStringLiteral("EPSG:3003"), QStringLiteral("EPSG:6707"));
    const Operazione &op = c.operazione();
    QVERIFY(op.richiedeConferma());
    QVERIFY2(op.griglieMancanti.join(QLatin1Char(' ')).contains(QLatin1String("35160622_47161840_R40_F00.gsb")),
             qPrintable(op.descrizione()));
    QVERIFY2(op.descrizione().contains(QLatin1String("sconosciuta")) ||
                 op.descrizione().contains(QLatin1String("peggiore di 1 m")),
             qPrintable(op.descrizione()));
    // Still converts, within the tens of metres of the datums' offset.
    const TPuntoXY p = c.converti({4640000, 1790000});
    QVERIFY(std::abs(p.X - 4640000) < 1000 && std::abs(p.Y - 1790000 + 1000000) < 1000);
    // The same figures as PROJ's own command picks for the pair (EPSG:3003
    // takes easting first, EPSG:6707 gives northing first).
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.4f"), QStringLiteral("EPSG:3003"),
                                          QStringLiteral("EPSG:6707")});
    if (!cs2cs.waitForStarted())
        QSKIP("cs2cs is not installed");
    cs2cs.write("1790000 4640000\n");
    cs2cs.closeWriteChannel();
    QVERIFY(cs2cs.waitForFinished());
    const QStringList campi = QString::fromLatin1(cs2cs.readAllStandardOutput())
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QVERIFY(campi.size() >= 2);
    QVERIFY2(std::abs(p.X - campi[0].toDouble()) < 0.001L && std::abs(p.Y - campi[1].toDouble()) < 0.001L,
             qPrintable(campi.join(QLatin1Char(' '))));

    // Within one datum, a projection change states its accuracy.
    const Conversione utm(QStringLiteral("EPSG:6707"), QStringLiteral("EPSG:6708"));
    QVERIFY(!utm.operazione().richiedeConferma());
    QVERIFY(utm.operazione().griglieMancanti.isEmpty());
}

void TestSistemi::codici_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso"); // empty: refused
    QTest::newRow("forma piena") << "EPSG:6707"
                                 << "EPSG:6707";
    QTest::newRow("minuscole e spazi") << " epsg : 3004 "
                                       << "EPSG:3004";
    QTest::newRow("solo numero") << "32633"
                                 << "EPSG:32633";
    QTest::newRow("codice ignoto") << "EPSG:999999"
                                   << "";
    QTest::newRow("sistema verticale") << "EPSG:5214"
                                       << "";
    QTest::newRow("geocentrico") << "EPSG:4978"
                                 << "";
    QTest::newRow("testo") << "UTM 32"
                           << "";
    QTest::newRow("vuoto") << ""
                           << "";
}

void TestSistemi::codici()
{
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    if (atteso.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(Errore, descrivi(testo));
        return;
    }
    QCOMPARE(descrivi(testo).codice, atteso);
}

void TestSistemi::sistemaAccantoAlDatabase()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Database.zqpt"));
    QCOMPARE(leggiSistema(db), std::nullopt); // a local frame
    scriviSistema(db, QStringLiteral("6708"));
    QCOMPARE(leggiSistema(db), std::optional<QString>(QStringLiteral("EPSG:6708")));
    QVERIFY(!QFile::exists(db)); // nothing inside the records' file
    scriviSistema(db, std::nullopt);
    QCOMPARE(leggiSistema(db), std::nullopt);

    // A damaged file is an unknown system, never a local frame.
    QFile f(sistemi::percorsoSistema(db));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xff\xfe garbage");
    f.close();
    QVERIFY_THROWS_EXCEPTION(Errore, leggiSistema(db));
}

QTEST_GUILESS_MAIN(TestSistemi)
#include "tst_sistemi.moc"
