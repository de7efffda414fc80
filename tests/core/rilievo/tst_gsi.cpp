// Leica GSI raw files: set-ups as the format marks them, every unit of the
// words, the two faces averaged, broken words refused with their line, and
// the file guard.  The fixtures under dati/ are written from the format's
// description; the instrument's own coordinates (words 81/82) are the check
// that the readings are put together right.

#include "base/Errore.h"
#include "numeri/Calcoli.h"
#include "rilievo/Gsi.h"
#include "rilievo/Osservazioni.h"

#include "DatiStrumento.h"
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

#include <cmath>
#include <sys/stat.h>

using namespace rilievo;

namespace {

// The point at an observation's horizontal distance and bearing from the
// station, computed as the worksheets do.
TPuntoXY polare(const Coordinate &stazione, double distanza, double direzione)
{
    TPolare p;
    p.Distanza = distanza;
    p.Angolo = direzione;
    return PolariCartesiane(TPuntoXY{stazione.x, stazione.y}, p);
}

} // namespace

class TestGsi : public QObject
{
    Q_OBJECT

private slots:
    void stazioniEOsservazioni();
    void coordinateDelloStrumento();
    void unita_data();
    void unita();
    void facceMediate();
    void facceSenzaMedia();
    void facciaSecondaSola();
    void righeRifiutate();
    void coordinateOltreIlLimite();
    void segnapostiDelFile_data();
    void segnapostiDelFile();
    void nonDatiStrumento_data();
    void nonDatiStrumento();
    void guardiaDelFile();
};

void TestGsi::stazioniEOsservazioni()
{
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-stazioni.gsi"));
    QCOMPARE(d.formato, Formato::Gsi8);
    QVERIFY2(d.scartate.empty(), qPrintable(d.scartate.empty() ? QString() : d.scartate.front().motivo));
    QCOMPARE(d.stazioni.size(), size_t(2));

    const MessaInStazione &s1 = d.stazioni[0];
    QCOMPARE(s1.nome, QStringLiteral("S1"));
    QCOMPARE(s1.riga, 1);
    QVERIFY(s1.coordinate);
    QCOMPARE(s1.coordinate->x, 1000.0); // word 85, north
    QCOMPARE(s1.coordinate->y, 2000.0); // word 84, east
    QCOMPARE(s1.coordinate->quota.value(), 100.0);
    QCOMPARE(s1.altezzaStrumento.value(), 1.55);
    QVERIFY(!s1.correzioneOrientamento);
    QStringList nomi;
    for (const Osservazione &o : s1.osservazioni)
        nomi << o.punto;
    QCOMPARE(nomi, QStringList({"101", "102", "103", "K1"}));

    const Osservazione &o = s1.osservazioni[0];
    QCOMPARE(o.riga, 2);
    QCOMPARE(o.hz, 50.0);
    QCOMPARE(o.v.value(), 98.7654);
    QCOMPARE(o.inclinata.value(), 123.456);
    QVERIFY(!o.orizzontale);
    QCOMPARE(o.altezzaPrisma.value(), 1.5);
    // No horizontal distance in the file: the slope one reduced by the zenith angle.
    QCOMPARE(o.distanzaOrizzontale().value(), 123.456 * std::sin(98.7654 * M_PI / 200));

    // A point with coordinates only is a known point the file carries.
    QCOMPARE(d.puntiNoti.size(), size_t(1));
    QCOMPARE(d.puntiNoti[0].nome, QStringLiteral("K2"));
    QCOMPARE(d.puntiNoti[0].coordinate.x, 950.125);
    QCOMPARE(d.puntiNoti[0].coordinate.y, 2150.25);
    QCOMPARE(d.puntiNoti[0].riga, 6);

    // The second set-up, and the code block that describes the observation after it.
    const MessaInStazione &s2 = d.stazioni[1];
    QCOMPARE(s2.nome, QStringLiteral("S2"));
    QCOMPARE(s2.osservazioni.size(), size_t(2));
    QCOMPARE(s2.osservazioni[0].nota, QStringLiteral("12 ALBE RO12"));
    QCOMPARE(s2.osservazioni[1].nota, QString());
}

void TestGsi::coordinateDelloStrumento()
{
    // The circle was oriented in the field: each point from the station by
    // its horizontal distance and Hz falls within 1 mm of what the
    // instrument wrote beside the observation.
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-stazioni.gsi"));
    int confrontati = 0;
    for (const MessaInStazione &s : d.stazioni)
        for (const Osservazione &o : s.osservazioni) {
            QVERIFY2(o.coordinate, qPrintable(o.punto));
            const TPuntoXY p = polare(*s.coordinate, *o.distanzaOrizzontale(), o.hz);
            QVERIFY2(std::abs(double(p.X) - o.coordinate->x) <= 0.001, qPrintable(o.punto));
            QVERIFY2(std::abs(double(p.Y) - o.coordinate->y) <= 0.001, qPrintable(o.punto));
            ++confrontati;
        }
    QCOMPARE(confrontati, 6);
}

void TestGsi::unita_data()
{
    QTest::addColumn<QString>("punto");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("inclinata");
    QTest::addColumn<double>("prisma");
    QTest::addColumn<double>("tolleranzaAngolo");
    // Angles: the same direction in each angle unit, to the unit's last digit.
    QTest::newRow("gon") << "U2" << 123.4567 << 100.0 << 100.0 << 1.5 << 1e-9;
    QTest::newRow("gradi decimali") << "U3" << 123.4567 << 100.0 << 100.0 << 1.5 << 0.5e-5 * 400 / 360;
    QTest::newRow("sessagesimali") << "U4" << 123.4567 << 100.0 << 100.0 << 1.5 << 0.05 / 3600 * 400 / 360;
    QTest::newRow("mil") << "U5" << 123.4567 << 100.0 << 100.0 << 1.5 << 0.5e-4 / 16;
    // Lengths: 100 m and a 1.5 m target in each length unit.
    QTest::newRow("metri, mm") << "L0" << 150.0 << 100.0 << 100.0 << 1.5 << 1e-9;
    QTest::newRow("piedi") << "L1" << 150.0 << 100.0 << 328.084 * 0.3048 << 4.921 * 0.3048 << 1e-9;
    QTest::newRow("metri, decimi di mm") << "L6" << 150.0 << 100.0 << 100.0 << 1.5 << 1e-9;
    QTest::newRow("piedi, decimillesimi") << "L7" << 150.0 << 100.0 << 328.084 * 0.3048 << 4.9213 * 0.3048 << 1e-9;
    QTest::newRow("metri, centesimi di mm") << "L8" << 150.0 << 100.0 << 100.0 << 1.5 << 1e-9;
    QTest::newRow("segno") << "NEG" << 150.0 << 100.0 << 100.0 << -0.25 << 1e-9;
}

void TestGsi::unita()
{
    QFETCH(QString, punto);
    QFETCH(double, hz);
    QFETCH(double, v);
    QFETCH(double, inclinata);
    QFETCH(double, prisma);
    QFETCH(double, tolleranzaAngolo);
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-unita.gsi"));
    QVERIFY(d.scartate.empty());
    const Osservazione *o = cerca(d, punto);
    QVERIFY(o);
    QVERIFY2(std::abs(o->hz - hz) <= tolleranzaAngolo, qPrintable(QString::number(o->hz, 'g', 17)));
    QVERIFY2(std::abs(*o->v - v) <= tolleranzaAngolo, qPrintable(QString::number(*o->v, 'g', 17)));
    QVERIFY2(std::abs(*o->inclinata - inclinata) <= 1e-9, qPrintable(QString::number(*o->inclinata, 'g', 17)));
    QVERIFY2(std::abs(*o->altezzaPrisma - prisma) <= 1e-9, qPrintable(QString::number(*o->altezzaPrisma, 'g', 17)));
}

void TestGsi::facceMediate()
{
    const DatiStrumento d = leggiDatiStrumento(dati("gsi16-facce.gsi"));
    QCOMPARE(d.formato, Formato::Gsi16);
    QVERIFY(d.scartate.empty());
    QCOMPARE(d.stazioni.size(), size_t(1));
    const MessaInStazione &s = d.stazioni[0];
    // The set-up from its code block: station 42, instrument height 43 in mm.
    QCOMPARE(s.nome, QStringLiteral("ST7"));
    QCOMPARE(s.altezzaStrumento.value(), 1.6);
    QVERIFY(!s.coordinate);
    QCOMPARE(s.osservazioni.size(), size_t(4));

    struct Atteso
    {
        const char *punto;
        double hz, v, inclinata;
        qint64 riga;
    };
    // Face II read 0.0008 gon past the half turn and 0.0006 gon under the
    // complement of V, 0.2 mm longer: the mean halves each.
    const Atteso attesi[] = {
        {"P1", 12.34607, 98.76573, 123.4568, 2},
        {"P2", 187.65472, 102.0004, 64.0002, 3},
        // Face I at 399.9998, face II minus the half turn at 0.0006: the
        // mean is across the zero.
        {"P3", 0.0002, 100.1003, 15.2501, 4},
    };
    for (const Atteso &a : attesi) {
        const Osservazione *o = cerca(d, QLatin1String(a.punto));
        QVERIFY(o);
        QVERIFY(o->dueFacce);
        QCOMPARE(o->riga, a.riga);
        QVERIFY2(std::abs(o->hz - a.hz) < 1e-9, qPrintable(QString::number(o->hz, 'g', 17)));
        QVERIFY2(std::abs(*o->v - a.v) < 1e-9, qPrintable(QString::number(*o->v, 'g', 17)));
        QVERIFY2(std::abs(*o->inclinata - a.inclinata) < 1e-9, a.punto);
        QCOMPARE(o->altezzaPrisma.value(), 1.5);
    }
    // A horizontal distance in the file is taken as it is.
    const Osservazione *p4 = cerca(d, "P4");
    QVERIFY(!p4->dueFacce);
    QCOMPARE(p4->orizzontale.value(), 33.3333);
    QCOMPARE(p4->distanzaOrizzontale().value(), 33.3333);
}

void TestGsi::facceSenzaMedia()
{
    OpzioniLettura opzioni;
    opzioni.mediaFacce = false;
    const DatiStrumento d = leggiDatiStrumento(dati("gsi16-facce.gsi"), opzioni);
    QCOMPARE(d.stazioni[0].osservazioni.size(), size_t(7));
    const Osservazione &ultimaP1 = d.stazioni[0].osservazioni[5];
    QCOMPARE(ultimaP1.punto, QStringLiteral("P1"));
    QCOMPARE(ultimaP1.hz, 212.34647);
    QCOMPARE(ultimaP1.v.value(), 301.23397);
}

void TestGsi::facciaSecondaSola()
{
    // A face II reading with no face I partner is brought to face I.
    const DatiStrumento d = leggiGsi("110001+00000007 21.102+25000000 22.102+30000000 31..00+00010000 \r\n");
    QCOMPARE(d.stazioni.size(), size_t(1));
    QCOMPARE(d.stazioni[0].nome, QString()); // no set-up in the file
    const Osservazione &o = d.stazioni[0].osservazioni.at(0);
    QCOMPARE(o.punto, QStringLiteral("7"));
    QCOMPARE(o.hz, 50.0);
    QCOMPARE(o.v.value(), 100.0);
    QVERIFY(!o.dueFacce);
}

void TestGsi::coordinateOltreIlLimite()
{
    // A station at 99,999,999,999 m and a known point at 10^12 m: no
    // survey measures them.  Their coordinates are left out, each named
    // with its line; the readings and the sound point stay.
    const QByteArray gsi = "*110001+00000000000000S1 84..10+0099999999999000 85..10+0000000001000000 \r\n"
                           "*110002+00000000000000P1 21.322+0000000001234567 22.322+0000000009876543 "
                           "31..06+0000000001234567 \r\n"
                           "*110003+00000000000000K9 81..10+0000000000001000 82..10+1000000000000000 \r\n"
                           "*110004+00000000000000K8 81..10+0000000000002000 82..10+0000000000003000 \r\n";
    const DatiStrumento d = leggiDatiStrumento(gsi);
    QCOMPARE(d.stazioni.size(), size_t(1));
    QVERIFY(!d.stazioni[0].coordinate);
    QCOMPARE(d.stazioni[0].osservazioni.size(), size_t(1));
    QCOMPARE(d.puntiNoti.size(), size_t(1));
    QCOMPARE(d.puntiNoti[0].nome, QStringLiteral("K8"));
    QCOMPARE(d.scartate.size(), size_t(2));
    QCOMPARE(d.scartate[0].riga, 1);
    QVERIFY2(d.scartate[0].motivo.contains(QStringLiteral("S1")) &&
                 d.scartate[0].motivo.contains(QStringLiteral("oltre ±1E9 m")),
             qPrintable(d.scartate[0].motivo));
    QCOMPARE(d.scartate[1].riga, 3);
    QVERIFY2(d.scartate[1].motivo.contains(QStringLiteral("K9")), qPrintable(d.scartate[1].motivo));
}

void TestGsi::righeRifiutate()
{
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-rotta.gsi"));
    struct Attesa
    {
        qint64 riga;
        const char *motivo;
    };
    const Attesa attese[] = {
        {2, "non ha la lunghezza di una parola GSI-8"},
        {3, "non è una parola GSI"},
        {4, "non contiene un numero"},
        {5, "non è un angolo"},
        {6, "primi o secondi oltre 59"},
        {7, "oltre l'angolo giro"},
        {8, "coordinate in piedi"},
        {9, "angolo negativo"},
        {10, "senza nome del punto"},
        {11, "servono le parole 81 ed 82"},
        {12, "senza angolo orizzontale"},
        {13, "distanza negativa"},
        {15, "non concordano con quelle della riga 14"},
    };
    QCOMPARE(d.scartate.size(), std::size(attese));
    for (size_t i = 0; i < std::size(attese); ++i) {
        QCOMPARE(d.scartate[i].riga, attese[i].riga);
        QVERIFY2(d.scartate[i].motivo.contains(QString::fromUtf8(attese[i].motivo)), qPrintable(d.scartate[i].motivo));
    }
    // The rest is read: the set-up and the one good observation.
    QCOMPARE(d.stazioni.size(), size_t(1));
    QCOMPARE(d.stazioni[0].osservazioni.size(), size_t(1));
    QCOMPARE(d.stazioni[0].osservazioni[0].punto, QStringLiteral("112"));
    QVERIFY(!d.stazioni[0].osservazioni[0].dueFacce);
}

// A "%1" or "%2" in what the file holds (a word, a point's name) stays as
// written in the reason, whatever else the reason names after it.
void TestGsi::segnapostiDelFile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<qint64>("riga");
    QTest::addColumn<QString>("motivo");
    const QByteArray buona = "110002+00000007 21.102+25000000 22.102+09000000 31..00+00010000 \r\n";
    QTest::newRow("parola corta") << "110001+00000006 21.102+%2 22.102+09000000 \r\n" + buona << qint64(1)
                                  << QStringLiteral("la parola 21.102+%2 non ha la lunghezza di una parola GSI-8");
    QTest::newRow("facce discordi al punto")
        << QByteArray("110001+00000P%2 21.102+05000000 22.102+09876540 31..00+00100000 \r\n"
                      "110002+00000P%2 21.102+25100000 22.102+30123460 31..00+00100000 \r\n")
        << qint64(2)
        << QStringLiteral("le letture nelle due facce al punto P%2 non concordano con quelle della riga 1");
}

void TestGsi::segnapostiDelFile()
{
    QFETCH(QByteArray, contenuto);
    QFETCH(qint64, riga);
    QFETCH(QString, motivo);
    const DatiStrumento d = leggiGsi(contenuto);
    QCOMPARE(d.scartate.size(), size_t(1));
    QCOMPARE(d.scartate[0].riga, riga);
    QVERIFY2(d.scartate[0].motivo.contains(motivo), qPrintable(d.scartate[0].motivo));
}

void TestGsi::nonDatiStrumento_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    QTest::newRow("vuoto") << QByteArray();
    QTest::newRow("solo righe vuote") << QByteArray("\r\n \r\n");
    QTest::newRow("testo") << QByteArray("Relazione tecnica\nrilievo del 12 marzo\n");
    QTest::newRow("csv di punti") << QByteArray("Nome;X;Y\r\nP1;1250,5;-320,25\r\n");
    QTest::newRow("listato") << QByteArray("Stazione: S1;   X=Nord: 1250,500;  Y=Est: -320,250\r\n");
    QTest::newRow("binario") << QByteArray("110001+00000007 \0\x01\x02", 19);
    QTest::newRow("nessuna riga leggibile") << QByteArray("110001+00000007 21.102+5000000 \r\n");
}

void TestGsi::nonDatiStrumento()
{
    QFETCH(QByteArray, contenuto);
    QVERIFY_THROWS_EXCEPTION(Errore, leggiDatiStrumento(contenuto));
}

void TestGsi::guardiaDelFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A pipe: refused at once, never waited on.
    const QString fifo = dir.filePath("rilievo.gsi");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY_THROWS_EXCEPTION(Errore, leggiDatiStrumento(fifo));
    // A folder.
    QVERIFY_THROWS_EXCEPTION(Errore, leggiDatiStrumento(dir.path()));
    // Past the size limit (a sparse file).
    QFile grande(dir.filePath("grande.gsi"));
    QVERIFY(grande.open(QIODevice::WriteOnly));
    QVERIFY(grande.resize(DimensioneMassima + 1));
    grande.close();
    QVERIFY_THROWS_EXCEPTION(Errore, leggiDatiStrumento(grande.fileName()));
    // Missing.
    QVERIFY_THROWS_EXCEPTION(Errore, leggiDatiStrumento(dir.filePath("manca.gsi")));
    // The names the program opens as raw files.
    QVERIFY(estensioneDatiStrumento("/tmp/a.GSI"));
    QVERIFY(estensioneDatiStrumento("a.sdr"));
    QVERIFY(!estensioneDatiStrumento("a.zeqpc"));
}

QTEST_GUILESS_MAIN(TestGsi)
#include "tst_gsi.moc"
