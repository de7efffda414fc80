// The sketch's geometry without widgets: where listing lines and known
// points land, the view transform, round lengths, the grid and the thinning
// of names.
#include "database/DatabasePunti.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "PuntiSuFile.h"
#include "schizzo/Schizzo.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace schizzo;

namespace {

// X is the north and Y the east. The expected values of the tests built on listatoDi are worked
// out from this position: north 1000, east 2000.
const QString StazioneS1 = QStringLiteral("Stazione: S1;   X=Nord: 1000,000;  Y=Est: 2000,000");

// The distance is in metres and the angle in gon, clockwise from north: 100 is east, 200 south,
// 300 west.
QString polare(const QString &nome, const QString &distanza, const QString &angolo)
{
    return listato::rigaPuntoPolare(nome, distanza, angolo);
}

QString cartesiano(const QString &nome, const QString &x, const QString &y)
{
    return listato::rigaPuntoCartesiano(nome, x, y);
}

// 500 m north and 500 m east of S1, so a point placed from the wrong station lands far from its
// expected place.
const QString StazioneS2 = QStringLiteral("Stazione: S2;   X=Nord: 1500,000;  Y=Est: 2500,000");

// Puts a separator before each point, so n points make 1 + 2n lines.
QStringList listatoDi(const QStringList &punti)
{
    QStringList r{StazioneS1};
    for (const QString &p : punti)
        r << listato::rigaSeparatore() << p;
    return r;
}

// terreno holds the east as x and the north as y, the reverse of the order in a listing line.
Elemento elemento(const QString &nome, QPointF terreno, bool evidenziato = false)
{
    Elemento e;
    e.nome = nome;
    e.terreno = terreno;
    e.evidenziato = evidenziato;
    return e;
}

// The tolerance is absolute, so callers scale it when the values are very large or small. A NaN on
// either side gives false.
bool vicino(double a, double b, double tolleranza = 1e-6)
{
    return std::abs(a - b) <= tolleranza;
}

} // namespace

// Some slots carry the name of the function they test, such as piuVicino and leggiScala. Inside
// the class the plain name finds the slot, so the calls to the real functions are written with
// schizzo::.
class TestSchizzo : public QObject
{
    Q_OBJECT
private slots:
    // The texts expected below use a decimal comma, such as "0,2 m".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void puntoDalListatoSulloSchermo_data();
    void puntoDalListatoSulloSchermo();
    void righeSenzaPosto();
    void dueStazioni_data();
    void dueStazioni();
    void stazioneSuccessivaIllegibile();
    void puntiDelDatabase();
    void suggerimento_data();
    void suggerimento();

    void tondi_data();
    void tondi();
    void decimali_data();
    void decimali();

    void adattaTieneOgniPunto_data();
    void adattaTieneOgniPunto();
    void unPuntoScalaFissa_data();
    void unPuntoScalaFissa();
    void zoomAttornoAlPuntatore_data();
    void zoomAttornoAlPuntatore();
    void spostamento();
    void vistaLimitata_data();
    void vistaLimitata();
    void grigliaAgliEstremi_data();
    void grigliaAgliEstremi();

    void paginaInScala_data();
    void paginaInScala();
    void leggiScala_data();
    void leggiScala();

    void barraInProporzione_data();
    void barraInProporzione();
    void grigliaTonda_data();
    void grigliaTonda();

    void nomiSenzaSovrapposizioni();
    void nomiTornanoIngrandendo();
    void ritaglio_data();
    void ritaglio();
    void simboliFuoriSchermoEsclusi();
    void piuVicino();
};

// A listing line goes where the surveyor expects it relative to the station
// on screen: north straight up, east straight right, 50 gon at 45 degrees.
void TestSchizzo::puntoDalListatoSulloSchermo_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<double>("nord");      // expected ground X
    QTest::addColumn<double>("est");       // expected ground Y
    QTest::addColumn<double>("direzione"); // screen angle, degrees counter-clockwise from right

    QTest::newRow("polare nord") << polare("N", "100,000", "0,0000") << 1100.0 << 2000.0 << 90.0;
    QTest::newRow("polare est") << polare("E", "100,000", "100,0000") << 1000.0 << 2100.0 << 0.0;
    QTest::newRow("polare sud") << polare("S", "100,000", "200,0000") << 900.0 << 2000.0 << -90.0;
    QTest::newRow("polare ovest") << polare("O", "100,000", "300,0000") << 1000.0 << 1900.0 << 180.0;
    // 50 gon is 45 degrees, and 100 m along it give 70.710678 both to the north and to the east.
    QTest::newRow("polare 50 gon") << polare("NE", "100,000", "50,0000") << 1000.0 + 70.710678 << 2000.0 + 70.710678
                                   << 45.0;
    QTest::newRow("polare 250 gon") << polare("SO", "100,000", "250,0000") << 1000.0 - 70.710678 << 2000.0 - 70.710678
                                    << -135.0;
    // A full circle of 400 gon is accepted and means the same as 0.
    QTest::newRow("polare 400,0000 come nord") << polare("N4", "10,000", "400,0000") << 1010.0 << 2000.0 << 90.0;
    QTest::newRow("cartesiano nord") << cartesiano("CN", "1100,000", "2000,000") << 1100.0 << 2000.0 << 90.0;
    QTest::newRow("cartesiano est") << cartesiano("CE", "1000,000", "2100,000") << 1000.0 << 2100.0 << 0.0;
    // 1000 m north and 1000 m west of the station, so up and to the left at 135 degrees. Swapping
    // X and Y would put it on the station's other side, at -45.
    QTest::newRow("cartesiano scambiato") << cartesiano("SW", "2000,000", "1000,000") << 2000.0 << 1000.0 << 135.0;
}

void TestSchizzo::puntoDalListatoSulloSchermo()
{
    QFETCH(QString, riga);
    QFETCH(double, nord);
    QFETCH(double, est);
    QFETCH(double, direzione);

    const Disegno d = daListato(listatoDi({riga}));
    QVERIFY(d.haStazione);
    QCOMPARE(d.stazione.nome, QStringLiteral("S1"));
    QCOMPARE(d.punti.size(), size_t(1));
    const Elemento &p = d.punti[0];
    // The north is compared with y and the east with x.
    QVERIFY2(vicino(p.terreno.y(), nord, 1e-5) && vicino(p.terreno.x(), est, 1e-5),
             qPrintable(QStringLiteral("X %1 Y %2").arg(p.terreno.y(), 0, 'f', 6).arg(p.terreno.x(), 0, 'f', 6)));

    Vista v(QSizeF(400, 300));
    // The limits take in the station as well as the point, so both ends of the direction measured
    // below are in the window.
    v.adatta(d.limiti());
    const QPointF s = v.aSchermo(d.stazione.terreno);
    const QPointF q = v.aSchermo(p.terreno);
    // Screen y grows downwards.
    const double gradi = std::atan2(s.y() - q.y(), q.x() - s.x()) * 180 / M_PI;
    QVERIFY2(vicino(gradi, direzione, 1e-4), qPrintable(QString::number(gradi, 'f', 6)));
}

void TestSchizzo::righeSenzaPosto()
{
    // A bad number, or a polar line when the station cannot be read, gives
    // no place; the separators and the good lines are unaffected.
    Disegno d = daListato(listatoDi({polare("A", "12a", "10"), cartesiano("B", "5", "6"), polare("C", "1", "0")}));
    // "12a" is not a number, so A is lost. B stands at its own coordinates and C is a metre north
    // of S1.
    QCOMPARE(d.nonDisegnati, 1);
    QCOMPARE(d.punti.size(), size_t(2));
    QCOMPARE(d.punti[0].nome, QStringLiteral("B"));

    d = daListato({QStringLiteral("Stazione: S;   X=Nord: ?;  Y=Est: 1"), listato::rigaSeparatore(),
                   polare("A", "10", "0"), listato::rigaSeparatore(), cartesiano("B", "1e300", "0")});
    // With the station unreadable, A has nothing to be measured from, and B's north of 1e300 gives
    // no place either. The drawing ends up with no points.
    QVERIFY(!d.haStazione);
    QCOMPARE(d.nonDisegnati, 2);
    QVERIFY(d.punti.empty());
    // With nothing to draw the limits are a null rectangle, which the fitted view must accept;
    // unPuntoScalaFissa tests that under "vuoto".
    QVERIFY(d.limiti().isNull());

    QVERIFY(daListato({}).punti.empty());
}

// A listing with a second station line (a raw file of two set-ups, or two
// listings joined by hand): the points after it belong to the second
// station, are placed from it and have their lines drawn from it.
void TestSchizzo::dueStazioni_data()
{
    QTest::addColumn<QString>("prima");   // a point measured from S1
    QTest::addColumn<QString>("seconda"); // a point measured from S2
    QTest::addColumn<double>("nord");     // the second point's expected X
    QTest::addColumn<double>("est");      // and Y
    QTest::addColumn<double>("distanza"); // from S2
    // In gon from S2, even for the point given by X and Y: 1400 is 100 m south of S2's 1500 at the
    // same east, hence 200.
    QTest::addColumn<double>("angolo");

    // Placed from S1 instead, the polar point would be at 1000, 2100.
    QTest::newRow("distanza e angolo") << polare("P1", "100,000", "0,0000") << polare("P2", "100,000", "100,0000")
                                       << 1500.0 << 2600.0 << 100.0 << 100.0;
    // Measured from S1 instead, it would read 640,312 m.
    QTest::newRow("X e Y") << cartesiano("P1", "1100,000", "2000,000") << cartesiano("P2", "1400,000", "2500,000")
                           << 1400.0 << 2500.0 << 100.0 << 200.0;
}

void TestSchizzo::dueStazioni()
{
    QFETCH(QString, prima);
    QFETCH(QString, seconda);
    QFETCH(double, nord);
    QFETCH(double, est);
    QFETCH(double, distanza);
    QFETCH(double, angolo);

    // The listing reads S1, P1, S2, P2. A station line changes the reference for the lines after
    // it and leaves those before it alone.
    QStringList righe = listatoDi({prima});
    righe << StazioneS2 << listato::rigaSeparatore() << seconda;
    const Disegno d = daListato(righe);
    QCOMPARE(d.nonDisegnati, 0);
    QVERIFY(nota(d).isEmpty());

    // Both stations in the drawing, each point with its own.
    QVERIFY(d.haStazione);
    // quanteStazioni counts the first station too, while altreStazioni holds only the later ones:
    // 2 against 1.
    QCOMPARE(d.quanteStazioni(), size_t(2));
    QCOMPARE(d.altreStazioni.size(), size_t(1));
    const Elemento &s1 = d.stazione, &s2 = d.altreStazioni[0];
    QCOMPARE(s1.nome, QStringLiteral("S1"));
    QCOMPARE(s2.nome, QStringLiteral("S2"));
    // suTerreno takes north then east and returns a point with the east as x.
    QCOMPARE(s2.terreno, suTerreno(1500, 2500));
    QVERIFY(d.eStazione(&s1) && d.eStazione(&s2));
    QCOMPARE(d.punti.size(), size_t(2));
    const Elemento &p1 = d.punti[0], &p2 = d.punti[1];
    // Stations are compared by address, so s1 and s2 have to be references into d; copies would
    // never match.
    QCOMPARE(d.stazioneDi(p1), &s1);
    QCOMPARE(d.stazioneDi(p2), &s2);
    QVERIFY(!d.eStazione(&p2));

    // The point after S2 is where S2 puts it, and measured from S2.
    QVERIFY(vicino(p1.terreno.y(), 1100, 1e-6) && vicino(p1.terreno.x(), 2000, 1e-6));
    QVERIFY2(vicino(p2.terreno.y(), nord, 1e-6) && vicino(p2.terreno.x(), est, 1e-6),
             qPrintable(QStringLiteral("X %1 Y %2").arg(p2.terreno.y(), 0, 'f', 6).arg(p2.terreno.x(), 0, 'f', 6)));
    // A point given by X and Y gets a distance and an angle as well, worked out backwards from its
    // own station.
    QVERIFY(p2.haPolari);
    QVERIFY(vicino(p2.distanza, distanza, 1e-9) && vicino(p2.angolo, angolo, 1e-9));

    // The hint names the station its distance and angle are from.
    QVERIFY2(testoSuggerimento(d, p2).endsWith(QStringLiteral("\nStazione: S2\nDistanza: 100,000\nAngolo: ") +
                                               numeri::fisso(angolo, 4)),
             qPrintable(testoSuggerimento(d, p2)));
    QVERIFY(testoSuggerimento(d, p1).contains(QStringLiteral("\nStazione: S1\nDistanza: 100,000")));
    // A station has nothing to be measured from, so its hint is the same with or without the
    // drawing.
    QCOMPARE(testoSuggerimento(d, s2), testoSuggerimento(s2));

    // The fitted view holds every station and point, well inside.
    Vista v(QSizeF(400, 300));
    v.adatta(d.limiti());
    // A frame 20 pixels inside the window on each side, 360 by 260. Fitting to the first station
    // alone would push S2 or P2 out of it.
    const QRectF dentro = QRectF(0, 0, 400, 300).adjusted(20, 20, -20, -20);
    for (const Elemento *e : {&s1, &s2, &p1, &p2})
        QVERIFY2(dentro.contains(v.aSchermo(e->terreno)), qPrintable(e->nome));

    // The frame: a triangle and a name for each station, each point's line
    // from its own station.
    const Fotogramma f = componi(d, v);
    QCOMPARE(f.stazioni.size(), size_t(2));
    // The triangles follow the order of the listing, the first station at index 0.
    QCOMPARE(f.stazioni[0], v.aSchermo(s1.terreno));
    QCOMPARE(f.stazioni[1], v.aSchermo(s2.terreno));
    QCOMPARE(f.linee.size(), size_t(2));
    // Each line starts at the station and ends at the point; the start of P2's line is what shows
    // which station it belongs to.
    QCOMPARE(f.linee[0], QLineF(v.aSchermo(s1.terreno), v.aSchermo(p1.terreno)));
    QCOMPARE(f.linee[1], QLineF(v.aSchermo(s2.terreno), v.aSchermo(p2.terreno)));
    QStringList nomiStazioni;
    // Station labels are marked with a flag. Here both must be present: none may be dropped to
    // make room for a point's name.
    for (const auto &e : f.etichette)
        if (e.stazione)
            nomiStazioni << e.testo;
    QCOMPARE(nomiStazioni, QStringList({QStringLiteral("S1"), QStringLiteral("S2")}));

    // Pointing at the second station finds it.
    QCOMPARE(schizzo::piuVicino(d, v, v.aSchermo(s2.terreno), 6), &s2);
}

// A later station line that cannot be read: the points after it are never
// placed from the station before it.  A polar one is not drawn, a cartesian
// one stands at its X and Y with no station; the note says lines are missing.
void TestSchizzo::stazioneSuccessivaIllegibile()
{
    QStringList righe = listatoDi({polare("P1", "10", "0")});
    // In order: the bad S2, a polar P2, a cartesian P3, then a good S2 and a polar P4.
    righe << QStringLiteral("Stazione: S2;   X=Nord: ?;  Y=Est: 2500,000") << listato::rigaSeparatore()
          << polare("P2", "10", "0") << listato::rigaSeparatore() << cartesiano("P3", "1200", "2100") << StazioneS2
          << listato::rigaSeparatore() << polare("P4", "10", "0");
    const Disegno d = daListato(righe);
    QCOMPARE(d.nonDisegnati, 2); // the station line and P2
    QVERIFY(!nota(d).isEmpty());
    // S1 and the good S2. The unreadable line adds no station.
    QCOMPARE(d.quanteStazioni(), size_t(2));
    QCOMPARE(d.altreStazioni.at(0).nome, QStringLiteral("S2"));
    // P1, P3 and P4 remain, so P3 has index 1 and P4 index 2.
    QCOMPARE(d.punti.size(), size_t(3));
    const Elemento &p3 = d.punti[1], &p4 = d.punti[2];
    QCOMPARE(p3.nome, QStringLiteral("P3"));
    QVERIFY(!d.stazioneDi(p3) && !p3.haPolari);
    // Without a station the hint stops after the coordinates, with no station, distance or angle.
    QCOMPARE(testoSuggerimento(d, p3), QStringLiteral("P3\nX=Nord: 1200,000\nY=Est: 2100,000"));
    QCOMPARE(d.stazioneDi(p4), &d.altreStazioni[0]);
    // 10 m at 0 gon from the good S2: the north goes from 1500 to 1510 and the east stays at 2500.
    QVERIFY(vicino(p4.terreno.y(), 1510, 1e-9) && vicino(p4.terreno.x(), 2500, 1e-9));

    Vista v(QSizeF(400, 300));
    v.adatta(d.limiti());
    const Fotogramma f = componi(d, v);
    QCOMPARE(f.linee.size(), size_t(2)); // P1 and P4, none for P3
    QCOMPARE(f.linee[1].p1(), v.aSchermo(d.altreStazioni[0].terreno));
}

void TestSchizzo::puntiDelDatabase()
{
    QTemporaryDir cartella;
    // The folder is a setting shared by the whole process. It is put back once the file has been
    // closed, or later tests would look for the database in a deleted directory.
    database::impostaCartella(cartella.path());
    // Two records share the name A, and the 40 bytes appended after the three records are too few
    // to make a fourth.
    scriviDatabase({{"A", 10, 20, 1, ""}, {"B", -5.5, 7, 2, ""}, {"A", 1, 1, 0, ""}}, QByteArray(40, '\0'));
    auto file = ApriDatabase();
    QVERIFY(file);
    // The second argument lists the names to highlight. Both records called A are lit, not just
    // the first.
    const Disegno d = daDatabase(*file, {QStringLiteral("A")});
    file.reset();
    database::impostaCartella({});

    QVERIFY(!d.haStazione);
    QCOMPARE(d.punti.size(), size_t(3));
    // The record holds north -5.5 and east 7, and the east becomes x.
    QCOMPARE(d.punti[1].terreno, QPointF(7, -5.5));
    QVERIFY(d.punti[0].evidenziato && !d.punti[1].evidenziato && d.punti[2].evidenziato);
    QCOMPARE(d.nonDisegnati, 1); // the cut-short tail
    // On the ground the rectangle's top is the lowest north, here -5.5, because y grows northwards
    // and QRectF calls the smaller y the top.
    QCOMPARE(d.limiti(), QRectF(QPointF(1, -5.5), QPointF(20, 10)));
}

void TestSchizzo::suggerimento_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("polare") << polare("P1", "100,000", "100,0000")
                            << "P1\nX=Nord: 1000,000\nY=Est: 2100,000\nDistanza: 100,000\nAngolo: 100,0000";
    // 1900,5 is 99.5 m west of the station at the same north, so the angle is 300 gon. "1000" is
    // shown with three decimals whatever the line had.
    QTest::newRow("cartesiano") << cartesiano("P2", "1000", "1900,5")
                                << "P2\nX=Nord: 1000,000\nY=Est: 1900,500\nDistanza: 99,500\nAngolo: 300,0000";
}

void TestSchizzo::suggerimento()
{
    QFETCH(QString, riga);
    QFETCH(QString, atteso);
    const Disegno d = daListato(listatoDi({riga}));
    QCOMPARE(testoSuggerimento(d.punti.at(0)), atteso);
    QCOMPARE(testoSuggerimento(d.stazione), QStringLiteral("S1\nX=Nord: 1000,000\nY=Est: 2000,000"));
}

// Round values are 1, 2 or 5 times a power of ten. The lower one is the largest not above the
// value and the upper one the smallest not below it, so 0.3 lies between 0.2 and 0.5 and a value
// already round gives itself twice.
void TestSchizzo::tondi_data()
{
    QTest::addColumn<double>("valore");
    QTest::addColumn<double>("inferiore");
    QTest::addColumn<double>("superiore");
    QTest::newRow("1") << 1.0 << 1.0 << 1.0;
    QTest::newRow("1,9") << 1.9 << 1.0 << 2.0;
    QTest::newRow("2") << 2.0 << 2.0 << 2.0;
    QTest::newRow("4,99") << 4.99 << 2.0 << 5.0;
    QTest::newRow("5") << 5.0 << 5.0 << 5.0;
    QTest::newRow("9,99") << 9.99 << 5.0 << 10.0;
    QTest::newRow("1000") << 1000.0 << 1000.0 << 1000.0;
    QTest::newRow("1234") << 1234.0 << 1000.0 << 2000.0;
    QTest::newRow("0,001") << 0.001 << 0.001 << 0.001;
    QTest::newRow("0,3") << 0.3 << 0.2 << 0.5;
    QTest::newRow("0,07") << 0.07 << 0.05 << 0.1;
    QTest::newRow("1e-6") << 1e-6 << 1e-6 << 1e-6;
    QTest::newRow("7e8") << 7e8 << 5e8 << 1e9;
}

void TestSchizzo::tondi()
{
    QFETCH(double, valore);
    QFETCH(double, inferiore);
    QFETCH(double, superiore);
    // The tolerance follows the value: for 1e-6 it is 1e-18, where a fixed one would let almost
    // anything pass.
    QVERIFY2(vicino(tondoInferiore(valore), inferiore, inferiore * 1e-12),
             qPrintable(QString::number(tondoInferiore(valore), 'g', 17)));
    QVERIFY2(vicino(tondoSuperiore(valore), superiore, superiore * 1e-12),
             qPrintable(QString::number(tondoSuperiore(valore), 'g', 17)));
}

// The decimals needed to write a round step without losing it: 0.05 takes 2, while whole steps
// take none.
void TestSchizzo::decimali_data()
{
    QTest::addColumn<double>("passo");
    QTest::addColumn<int>("decimali");
    QTest::newRow("100") << 100.0 << 0;
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("0,5") << 0.5 << 1;
    QTest::newRow("0,2") << 0.2 << 1;
    QTest::newRow("0,1") << 0.1 << 1;
    QTest::newRow("0,05") << 0.05 << 2;
    QTest::newRow("0,001") << 0.001 << 3;
}

void TestSchizzo::decimali()
{
    QFETCH(double, passo);
    QFETCH(int, decimali);
    QCOMPARE(decimaliPer(passo), decimali);
}

void TestSchizzo::adattaTieneOgniPunto_data()
{
    QTest::addColumn<QSizeF>("finestra");
    QTest::addColumn<QRectF>("limiti");
    QTest::newRow("largo in finestra alta") << QSizeF(300, 600) << QRectF(1000, 5000, 800, 100);
    QTest::newRow("alto in finestra larga") << QSizeF(800, 300) << QRectF(-10, -10, 5, 400);
    // The width is zero, so the scale has to come from the height alone. The next row is the
    // opposite case.
    QTest::newRow("linea verticale") << QSizeF(500, 400) << QRectF(7, 0, 0, 50);
    QTest::newRow("linea orizzontale") << QSizeF(500, 400) << QRectF(0, 3, 50, 0);
    // At five million the doubles are about 1e-9 m apart, still fine enough for a frame three
    // centimetres wide.
    QTest::newRow("coordinate grandi, pochi cm") << QSizeF(500, 400) << QRectF(1.5e6, 5.0e6, 0.03, 0.02);
    QTest::newRow("finestra minuscola") << QSizeF(30, 20) << QRectF(0, 0, 10, 10);
}

void TestSchizzo::adattaTieneOgniPunto()
{
    QFETCH(QSizeF, finestra);
    QFETCH(QRectF, limiti);
    Vista v(finestra);
    v.adatta(limiti);
    // Grown by a millionth of a pixel, so that rounding at the very edge does not count as
    // outside.
    const QRectF interno = QRectF(QPointF(0, 0), finestra).adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    for (QPointF angolo : {limiti.topLeft(), limiti.topRight(), limiti.bottomLeft(), limiti.bottomRight()}) {
        const QPointF s = v.aSchermo(angolo);
        QVERIFY2(interno.contains(s), qPrintable(QStringLiteral("%1, %2").arg(s.x()).arg(s.y())));
    }
    // Fitted: one side fills the window less the margin, both keep it.
    const QPointF a = v.aSchermo(QPointF(limiti.left(), limiti.bottom()));
    // With north up, the rectangle's bottom, its greatest y, is drawn at the top of the screen. So
    // a is the upper left corner on screen and b the lower right, and both differences below are
    // positive.
    const QPointF b = v.aSchermo(QPointF(limiti.right(), limiti.top()));
    // The margin is capped at a quarter of the window on each side, so at least half of it is left
    // for the drawing even when the window is tiny.
    const double liberoX = finestra.width() - 2 * std::min(Vista::Margine, finestra.width() / 4);
    const double liberoY = finestra.height() - 2 * std::min(Vista::Margine, finestra.height() / 4);
    QVERIFY(b.x() - a.x() <= liberoX + 1e-6 && b.y() - a.y() <= liberoY + 1e-6);
    // Only the tighter of the two directions decides the scale; the other keeps spare room.
    QVERIFY(vicino(b.x() - a.x(), liberoX, 1e-3) || vicino(b.y() - a.y(), liberoY, 1e-3));
    // Centred, the same scale both ways.
    QVERIFY(vicino((a.x() + b.x()) / 2, finestra.width() / 2, 1e-3));
    QVERIFY(vicino((a.y() + b.y()) / 2, finestra.height() / 2, 1e-3));
    // One metre to the north-east moves right and up by the same number of pixels. The sign is
    // reversed because screen y grows downwards.
    const QPointF uno = v.aSchermo(limiti.center() + QPointF(1, 1)) - v.aSchermo(limiti.center());
    QVERIFY(vicino(uno.x(), -uno.y(), 1e-9 * v.scala()));
}

void TestSchizzo::unPuntoScalaFissa_data()
{
    QTest::addColumn<QRectF>("limiti");
    QTest::newRow("un punto") << QRectF(QPointF(2000, 1000), QSizeF(0, 0));
    // A null rectangle has its centre at 0, 0, and the view settles there.
    QTest::newRow("vuoto") << QRectF();
    QTest::newRow("coincidenti lontano dall'origine") << QRectF(QPointF(5e8, -5e8), QSizeF(0, 0));
}

void TestSchizzo::unPuntoScalaFissa()
{
    QFETCH(QRectF, limiti);
    Vista v(QSizeF(600, 400));
    v.adatta(limiti);
    QVERIFY(std::isfinite(v.scala()));
    // Limits without extent give no scale of their own. A square of LatoFisso metres is fitted
    // instead, into the shorter side of the window less its margins.
    QCOMPARE(v.scala(), (400 - 2 * Vista::Margine) / Vista::LatoFisso);
    QCOMPARE(v.aSchermo(limiti.center()), QPointF(300, 200));
    // The grid and the scale bar still have something to show.
    QVERIFY(!griglia(v, PassoMinimoGriglia).verticali.empty());
    QVERIFY(barraScala(v, 150).metri > 0);
}

void TestSchizzo::zoomAttornoAlPuntatore_data()
{
    QTest::addColumn<double>("fattore");
    QTest::addColumn<QPointF>("puntatore");
    QTest::newRow("ingrandisci in alto a sinistra") << 2.0 << QPointF(10, 20);
    QTest::newRow("rimpicciolisci in basso a destra") << 0.25 << QPointF(590, 380);
    QTest::newRow("al centro") << 1.5 << QPointF(300, 200);
}

void TestSchizzo::zoomAttornoAlPuntatore()
{
    QFETCH(double, fattore);
    QFETCH(QPointF, puntatore);
    Vista v(QSizeF(600, 400));
    v.adatta(QRectF(100, 100, 50, 50));
    const double prima = v.scala();
    // The ground under the pointer before the zoom; it must still be there afterwards, which is
    // what makes the wheel feel anchored.
    const QPointF sotto = v.aTerreno(puntatore);
    v.zoom(fattore, puntatore);
    QVERIFY(vicino(v.scala(), prima * fattore, 1e-9));
    const QPointF dopo = v.aSchermo(sotto);
    QVERIFY(vicino(dopo.x(), puntatore.x(), 1e-6) && vicino(dopo.y(), puntatore.y(), 1e-6));

    // Far beyond any sensible zoom the scale stops at its limits.
    for (int i = 0; i < 200; ++i)
        v.zoom(fattore, puntatore);
    QVERIFY(v.scala() >= Vista::ScalaMinima && v.scala() <= Vista::ScalaMassima);
    QVERIFY(std::isfinite(v.aTerreno(puntatore).x()));
}

void TestSchizzo::spostamento()
{
    Vista v(QSizeF(600, 400));
    v.adatta(QRectF(0, 0, 100, 100));
    const QPointF p(30, 70);
    const QPointF prima = v.aSchermo(p);
    v.sposta(QPointF(25, -40));
    // The drawing moves by exactly the drag, in the same direction on both axes.
    QCOMPARE(v.aSchermo(p), prima + QPointF(25, -40));
    // A new size keeps the centre's ground at the centre and the scale.
    const QPointF centro = v.aTerreno(QPointF(300, 200));
    const double scala = v.scala();
    // The new centre is 400, 250. The ground that was at 300, 200 must move there.
    v.impostaDimensione(QSizeF(800, 500));
    QCOMPARE(v.scala(), scala);
    QCOMPARE(v.aSchermo(centro), QPointF(400, 250));
}

void TestSchizzo::vistaLimitata_data()
{
    // Each row repeats one move many times, far beyond where any survey
    // lies, and then the opposite move as often.
    QTest::addColumn<QPointF>("trascina"); // pixels per drag
    QTest::addColumn<double>("fattore");   // wheel factor per step
    QTest::addColumn<QPointF>("puntatore");
    // Dragging the drawing left takes the view east.
    QTest::newRow("a est") << QPointF(-1e4, 0) << 1.0 << QPointF(300, 200);
    QTest::newRow("a sud-ovest") << QPointF(3e4, -3e4) << 1.0 << QPointF(300, 200);
    // Zooming about a corner also moves the centre, so the limits on centre and scale are both
    // reached in one row.
    QTest::newRow("rimpicciolendo al bordo") << QPointF() << 0.5 << QPointF(0, 0);
    QTest::newRow("ingrandendo in un angolo") << QPointF() << 2.0 << QPointF(599, 399);
    QTest::newRow("rimpicciolito e trascinato") << QPointF(-500, 500) << 0.8 << QPointF(100, 300);
}

// Pan and zoom to the limits and back: the view stays finite, its centre
// and scale within their bounds, every frame's grid small and quick.
void TestSchizzo::vistaLimitata()
{
    QFETCH(QPointF, trascina);
    QFETCH(double, fattore);
    QFETCH(QPointF, puntatore);
    const QRectF rilievo(1500000, 5000000, 300, 200);
    Vista v(QSizeF(600, 400));
    v.adatta(rilievo);
    // The fitted view as it was, to compare with the one fitted again at the end.
    Vista adattata = v;

    QElapsedTimer tempo;
    tempo.start();
    // A failed check inside the lambda returns only from the lambda. The test is still marked as
    // failed, though the loops go on; dove says which stage it was.
    auto verifica = [&](const char *dove) {
        QVERIFY2(std::abs(v.centro().x()) <= LimiteCoordinate && std::abs(v.centro().y()) <= LimiteCoordinate, dove);
        QVERIFY2(v.scala() >= Vista::ScalaMinima && v.scala() <= Vista::ScalaMassima, dove);
        const Griglia g = griglia(v, PassoMinimoGriglia);
        // Neighbouring lines are at least PassoMinimoGriglia pixels apart, which bounds how many
        // fit in 600 pixels; the 2 leaves room for the edges.
        QVERIFY2(g.verticali.size() <= 600 / PassoMinimoGriglia + 2, dove);
        QVERIFY2(g.orizzontali.size() <= 400 / PassoMinimoGriglia + 2, dove);
        for (const auto *linee : {&g.verticali, &g.orizzontali})
            for (const LineaGriglia &l : *linee)
                QVERIFY2(std::isfinite(l.schermo) && !l.testo.isEmpty(), dove);
    };
    for (int i = 0; i < 20000; ++i) {
        v.sposta(trascina);
        v.zoom(fattore, puntatore);
        // One check in a thousand steps is enough, since the bounds have to hold after any of them
        // and building a grid each time would dominate the time measured.
        if (i % 1000 == 0)
            verifica("andata");
    }
    verifica("al limite");
    for (int i = 0; i < 20000; ++i) {
        // The way back undoes the two moves in reverse order, zoom first and then drag. It need
        // not end at the start, because clamping on the way out loses the path.
        v.zoom(1 / fattore, puntatore);
        v.sposta(-trascina);
        if (i % 1000 == 0)
            verifica("ritorno");
    }
    verifica("ritorno");
    // Covers 40000 pairs of moves and 42 grids. A grid whose line count grew with the coordinates
    // would go past it.
    QVERIFY2(tempo.elapsed() < 5000, qPrintable(QString::number(tempo.elapsed())));

    // Home brings back the very view of the survey.
    v.adatta(rilievo);
    QCOMPARE(v.scala(), adattata.scala());
    QCOMPARE(v.centro(), adattata.centro());

    // What is not a number moves nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN drag, and a factor that is NaN, infinite or zero, must leave centre and scale exactly
    // as they were; one NaN let in would spread to every later transform.
    v.sposta(QPointF(nan, 0));
    v.zoom(nan, puntatore);
    v.zoom(std::numeric_limits<double>::infinity(), puntatore);
    v.zoom(0, puntatore);
    QCOMPARE(v.centro(), adattata.centro());
    QCOMPARE(v.scala(), adattata.scala());
}

void TestSchizzo::grigliaAgliEstremi_data()
{
    QTest::addColumn<QPointF>("centro");
    QTest::addColumn<double>("scala");
    QTest::newRow("nord-est, la scala piu grande") << QPointF(LimiteCoordinate, LimiteCoordinate) << Vista::ScalaMassima;
    QTest::newRow("sud-ovest, la scala piu grande") << QPointF(-LimiteCoordinate, -LimiteCoordinate)
                                                    << Vista::ScalaMassima;
    QTest::newRow("la scala piu piccola") << QPointF(0, 0) << Vista::ScalaMinima;
}

// At the ends of the range the grid still has round, distinct values where
// its lines are drawn.
void TestSchizzo::grigliaAgliEstremi()
{
    QFETCH(QPointF, centro);
    QFETCH(double, scala);
    Vista v(QSizeF(600, 400));
    // Limits without size centre the view on the corner of the range. The zoom about the window's
    // centre then brings the scale to the wanted value without moving it.
    v.adatta(QRectF(centro, QSizeF(0, 0)));
    v.zoom(scala / v.scala(), QPointF(300, 200));
    QCOMPARE(v.scala(), scala);
    const Griglia g = griglia(v, PassoMinimoGriglia);
    QVERIFY(!g.verticali.empty() && !g.orizzontali.empty());
    for (size_t i = 1; i < g.verticali.size(); ++i) {
        // Labels with too few decimals for the step would repeat from one line to the next.
        QVERIFY(g.verticali[i].testo != g.verticali[i - 1].testo);
        // The tolerance is a twentieth of a pixel, wider than in grigliaTonda, because at these
        // coordinates a double's own rounding is a visible part of the step.
        QVERIFY(vicino(g.verticali[i].schermo - g.verticali[i - 1].schermo, g.passo * v.scala(), 0.05));
    }
    const LineaGriglia &l = g.verticali.front();
    // The label, read back as a number, must fall where the line is drawn.
    QVERIFY(vicino(v.aSchermo(QPointF(numeri::leggi(l.testo), 0)).x(), l.schermo, 0.05));
}

void TestSchizzo::paginaInScala_data()
{
    QTest::addColumn<double>("denominatore");
    QTest::addColumn<int>("carta");
    QTest::addColumn<bool>("orizzontale");
    QTest::addColumn<QSizeF>("foglio");
    QTest::newRow("1:500 A4 verticale") << 500.0 << int(Carta::A4) << false << QSizeF(210, 297);
    QTest::newRow("1:500 A4 orizzontale") << 500.0 << int(Carta::A4) << true << QSizeF(297, 210);
    QTest::newRow("1:500 A3 verticale") << 500.0 << int(Carta::A3) << false << QSizeF(297, 420);
    QTest::newRow("1:500 A3 orizzontale") << 500.0 << int(Carta::A3) << true << QSizeF(420, 297);
    QTest::newRow("1:100 A4") << 100.0 << int(Carta::A4) << false << QSizeF(210, 297);
    QTest::newRow("1:2000 A3") << 2000.0 << int(Carta::A3) << true << QSizeF(420, 297);
    QTest::newRow("1:5000 A4") << 5000.0 << int(Carta::A4) << true << QSizeF(297, 210);
    // A denominator typed by hand is treated like the usual ones.
    QTest::newRow("1:750 scritta") << 750.0 << int(Carta::A4) << false << QSizeF(210, 297);
}

// On the page one metre of ground is 1/scale metres of paper, both ways,
// anywhere in the frame, far from the origin too; the frame, the title
// block, the grid and the bar fit the sheet.
void TestSchizzo::paginaInScala()
{
    QFETCH(double, denominatore);
    QFETCH(int, carta);
    QFETCH(bool, orizzontale);
    QFETCH(QSizeF, foglio);
    const QPointF centro(1512345.678, 5023456.789);
    const PaginaInScala p({denominatore, Carta(carta), orizzontale}, centro);
    QCOMPARE(p.foglio(), foglio);
    // 10 m are 10000 mm on the ground: 20 mm of paper at 1:500 and 2 mm at 1:5000.
    const double mm = 10 * 1000 / denominatore; // 10 m on the page
    // Three places, so that an offset or a scale correct only at the centre would show.
    for (const QPointF da : {centro, centro + QPointF(-30, 17), centro + QPointF(11.5, -40)}) {
        const QPointF a = p.aPagina(da), est = p.aPagina(da + QPointF(10, 0)), nord = p.aPagina(da + QPointF(0, 10));
        QVERIFY(vicino(est.x() - a.x(), mm, 1e-6) && vicino(est.y(), a.y(), 1e-9));
        QVERIFY(vicino(a.y() - nord.y(), mm, 1e-6) && vicino(nord.x(), a.x(), 1e-9)); // north is up
        const QPointF indietro = p.aTerreno(a);
        QVERIFY(vicino(indietro.x(), da.x(), 1e-6) && vicino(indietro.y(), da.y(), 1e-6));
    }
    if (denominatore == 500)
        QVERIFY(vicino(p.aPagina(centro + QPointF(10, 0)).x() - p.aPagina(centro).x(), 20.0, 1e-9));

    const QRectF pagina(QPointF(0, 0), foglio);
    const QRectF cornice = p.cornice(), cartiglio = p.cartiglio();
    // A margin of 10 mm on each side of the sheet, less a tenth for rounding.
    QVERIFY(pagina.adjusted(9.9, 9.9, -9.9, -9.9).contains(cornice));
    QVERIFY(pagina.adjusted(9.9, 9.9, -9.9, -9.9).contains(cartiglio));
    // y grows down the page, so the title block lies below the frame.
    QVERIFY(cartiglio.top() > cornice.bottom());
    QVERIFY(vicino(p.aPagina(centro).x(), cornice.center().x(), 1e-9));

    const std::vector<double> est = p.lineeEst(), nord = p.lineeNord();
    QVERIFY(est.size() >= 2 && nord.size() >= 2);
    // Rounding up leaves a round number as it is, so this holds only when the step is already 1, 2
    // or 5 times a power of ten.
    QCOMPARE(tondoSuperiore(p.passoGriglia()), p.passoGriglia());
    // Grid lines are at least 30 mm apart on paper. At 1:500 a metre is 2 mm, so a step of 10 m
    // would be too close and 20 m passes.
    QVERIFY(p.passoGriglia() * p.mmPerMetro() >= 30 - 1e-9);
    for (double e : est)
        QVERIFY(p.aPagina(QPointF(e, centro.y())).x() >= cornice.left() &&
                p.aPagina(QPointF(e, centro.y())).x() <= cornice.right());
    for (double n : nord)
        QVERIFY(p.aPagina(QPointF(centro.x(), n)).y() >= cornice.top() &&
                p.aPagina(QPointF(centro.x(), n)).y() <= cornice.bottom());
    const double barra = p.metriBarra() * p.mmPerMetro();
    // At 1:500 a bar of 20 m measures 40 mm; 50 m would be 100 mm and too long.
    QVERIFY(barra <= 60 + 1e-9 && barra > 12);
}

void TestSchizzo::leggiScala_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<double>("atteso"); // 0: refused
    QTest::newRow("1:500") << "1:500" << 500.0;
    QTest::newRow("con spazi") << " 1 : 200 " << 200.0;
    QTest::newRow("barra") << "1/1000" << 1000.0;
    QTest::newRow("solo denominatore") << "750" << 750.0;
    QTest::newRow("decimale con virgola") << "1:2,5" << 2.5;
    QTest::newRow("vuota") << "" << 0.0;
    QTest::newRow("zero") << "1:0" << 0.0;
    QTest::newRow("negativa") << "1:-500" << 0.0;
    // The scale is always one to something; an enlargement is refused and not turned round.
    QTest::newRow("rovesciata") << "500:1" << 0.0;
    QTest::newRow("parole") << "un cinquecento" << 0.0;
    QTest::newRow("troppo piccola") << "1:100000000" << 0.0;
}

void TestSchizzo::leggiScala()
{
    QFETCH(QString, testo);
    QFETCH(double, atteso);
    // A value no valid scale can have, to show that a refused text leaves the caller's number
    // untouched.
    double d = -1;
    QString motivo;
    QCOMPARE(schizzo::leggiScala(testo, d, motivo), atteso > 0);
    if (atteso > 0) {
        QCOMPARE(d, atteso);
        // The reason is filled in only on refusal, so an empty one goes together with true.
        QVERIFY(motivo.isEmpty());
    } else {
        QCOMPARE(d, -1.0);
        QVERIFY(motivo.startsWith(QStringLiteral("Scala non valida")));
    }
}

void TestSchizzo::barraInProporzione_data()
{
    QTest::addColumn<double>("scala"); // from a fit of this many metres into 520 pixels
    QTest::addColumn<QString>("testo");
    // 347 m over 520 pixels make 150 pixels worth just over 100 m, so the bar barely reaches 100
    // m. With the pixels rounded the wrong way it would fall to 50.
    QTest::newRow("centinaia di metri") << 347.0 << "100 m";
    QTest::newRow("pochi metri") << 9.0 << "2 m";
    // 150 pixels are 0.375 m here, and the largest round length below that is 0.2 m.
    QTest::newRow("decimetri") << 1.3 << "0,2 m";
    QTest::newRow("chilometri") << 52000.0 << "10000 m";
}

void TestSchizzo::barraInProporzione()
{
    QFETCH(double, scala);
    QFETCH(QString, testo);
    Vista v(QSizeF(600, 600));
    v.adatta(QRectF(0, 0, scala, scala));
    const BarraScala b = barraScala(v, 150);
    QCOMPARE(b.testo, testo);
    // Neighbouring round lengths differ by at most 2.5 times, so the bar is never a small part of
    // the space it is given.
    QVERIFY(b.pixel <= 150 && b.pixel > 150 / 5.0);
    // Two points the bar's length apart are the bar's length apart on screen.
    const QLineF l(v.aSchermo(QPointF(0, 0)), v.aSchermo(QPointF(b.metri * 0.6, b.metri * 0.8)));
    // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the slanting segment is
    // exactly the bar's length and tests both axes together.
    QVERIFY(vicino(l.length(), b.pixel, 1e-9 * b.pixel));
}

void TestSchizzo::grigliaTonda_data()
{
    QTest::addColumn<QRectF>("limiti");
    QTest::addColumn<QString>("unValore"); // one of the labels expected
    // 100 m over 520 pixels are 5.2 pixels a metre. 90 pixels are then 17.3 m, the step rounds up
    // to 20 m, and 1060 is one of its multiples.
    QTest::newRow("metri") << QRectF(1000, 2000, 100, 100) << "1060";
    // Here 90 pixels are about 0.26 m and the step becomes 0.5 m, so 7,5 is on a horizontal line.
    QTest::newRow("decimetri") << QRectF(-3, 7, 1.5, 1.5) << "7,5";
    QTest::newRow("negativi") << QRectF(-300, -300, 100, 100) << "-260";
}

void TestSchizzo::grigliaTonda()
{
    QFETCH(QRectF, limiti);
    QFETCH(QString, unValore);
    Vista v(QSizeF(600, 600));
    v.adatta(limiti);
    const Griglia g = griglia(v, 90);
    // The step is rounded up and not to the nearest, so the lines are never closer than asked.
    QVERIFY(g.passo * v.scala() >= 90);
    QCOMPARE(tondoSuperiore(g.passo), g.passo);
    // At least two lines each way, evenly spaced. The absolute value is needed because screen y
    // falls as the north grows.
    for (const auto *linee : {&g.verticali, &g.orizzontali}) {
        QVERIFY(linee->size() >= 2);
        for (size_t i = 1; i < linee->size(); ++i)
            QVERIFY(vicino(std::abs((*linee)[i].schermo - (*linee)[i - 1].schermo), g.passo * v.scala(), 1e-6));
    }
    QStringList testi;
    for (const LineaGriglia &l : g.verticali)
        testi << l.testo;
    for (const LineaGriglia &l : g.orizzontali)
        testi << l.testo;
    QVERIFY2(testi.contains(unValore), qPrintable(testi.join(QLatin1Char(' '))));
    // A vertical line is drawn where its east value lies.
    const LineaGriglia &l = g.verticali.front();
    QVERIFY(vicino(v.aSchermo(QPointF(numeri::leggi(l.testo), 0)).x(), l.schermo, 1e-6));
}

void TestSchizzo::nomiSenzaSovrapposizioni()
{
    Disegno d;
    QRandomGenerator caso(7);
    // 3000 names in a window of 640 by 480 cannot all fit, so the layout has to leave some out.
    for (int i = 0; i < 3000; ++i)
        d.punti.push_back(elemento(QStringLiteral("P%1").arg(i), QPointF(caso.bounded(500.0), caso.bounded(500.0))));
    Vista v(QSizeF(640, 480));
    v.adatta(d.limiti());
    const Fotogramma f = componi(d, v);
    QVERIFY(f.etichette.size() > 50);
    // Fewer labels than points: without this, a layout that drew everything would be caught only
    // by the overlaps.
    QVERIFY(f.etichette.size() < d.punti.size());
    for (size_t i = 0; i < f.etichette.size(); ++i)
        for (size_t j = i + 1; j < f.etichette.size(); ++j)
            QVERIFY2(!f.etichette[i].rettangolo.intersects(f.etichette[j].rettangolo),
                     qPrintable(f.etichette[i].testo + QLatin1Char(' ') + f.etichette[j].testo));
}

void TestSchizzo::nomiTornanoIngrandendo()
{
    // Two points half a metre apart, a station 100 m away: fitted, their
    // names would overlap and one is left out; zoomed in, both come back.
    const Disegno d = daListato(
        listatoDi({polare("P1", "100,000", "50,0000"), polare("P2", "100,500", "50,0000"), polare("P3", "80", "0")}));
    Vista v(QSizeF(400, 400));
    v.adatta(d.limiti());
    // Composes the frame again at each call with the current v, so the same lambda serves before
    // and after the zoom.
    auto nomi = [&] {
        QStringList n;
        for (const auto &e : componi(d, v).etichette)
            n << e.testo;
        return n;
    };
    QStringList visti = nomi();
    // Exactly one of the two: dropping both would waste room, keeping both would overlap.
    QCOMPARE(visti.count(QStringLiteral("P1")) + visti.count(QStringLiteral("P2")), 1);
    QVERIFY(visti.contains(QStringLiteral("S1")) && visti.contains(QStringLiteral("P3")));

    // Halfway between the two points, so zooming about it keeps both in the window while S1 and P3
    // may leave it.
    const QPointF tra = (v.aSchermo(d.punti[0].terreno) + v.aSchermo(d.punti[1].terreno)) / 2;
    // Four doublings are 16 times. Fitted at 4 pixels a metre, the two points are 2 pixels apart,
    // and after this 32.
    for (int i = 0; i < 4; ++i)
        v.zoom(2, tra);
    visti = nomi();
    QVERIFY2(visti.contains(QStringLiteral("P1")) && visti.contains(QStringLiteral("P2")), qPrintable(visti.join(' ')));
}

void TestSchizzo::ritaglio_data()
{
    QTest::addColumn<QLineF>("segmento");
    QTest::addColumn<bool>("dentro");
    QTest::addColumn<QLineF>("atteso");
    const QLineF nulla;
    QTest::newRow("tutto dentro") << QLineF(10, 10, 90, 50) << true << QLineF(10, 10, 90, 50);
    QTest::newRow("esce a destra") << QLineF(50, 50, 150, 50) << true << QLineF(50, 50, 100, 50);
    // Both ends lie outside, yet the middle crosses the rectangle, so testing only the end points
    // would wrongly drop the segment.
    QTest::newRow("attraversa") << QLineF(-100, 50, 200, 50) << true << QLineF(0, 50, 100, 50);
    QTest::newRow("tutto fuori") << QLineF(150, 0, 150, 100) << false << nulla;
    // The far end is so distant that the direction is practically a diagonal, which leaves the
    // square at its corner 100, 0. A point far off screen must not spoil the visible part.
    QTest::newRow("lontanissimo") << QLineF(50, 50, 5e13, -5e13) << true << QLineF(50, 50, 100, 0);
}

void TestSchizzo::ritaglio()
{
    QFETCH(QLineF, segmento);
    QFETCH(bool, dentro);
    QFETCH(QLineF, atteso);
    // ritaglia shortens the segment in place and returns whether any of it is inside. On false the
    // segment is not looked at again.
    QCOMPARE(ritaglia(segmento, QRectF(0, 0, 100, 100)), dentro);
    if (dentro) {
        QVERIFY(vicino(segmento.x1(), atteso.x1()) && vicino(segmento.y1(), atteso.y1()));
        QVERIFY(vicino(segmento.x2(), atteso.x2()) && vicino(segmento.y2(), atteso.y2()));
    }
}

void TestSchizzo::simboliFuoriSchermoEsclusi()
{
    Disegno d;
    for (int i = 0; i < 100; ++i)
        d.punti.push_back(elemento(QStringLiteral("Q%1").arg(i), QPointF(i, 0)));
    d.punti.push_back(elemento(QStringLiteral("sotto"), QPointF(50, 0.001), true));
    Vista v(QSizeF(200, 200));
    v.adatta(QRectF(0, -10, 20, 20));
    const Fotogramma f = componi(d, v);
    // 20 m are fitted into 120 pixels, 6 to the metre, so the window shows the east from about
    // -6.7 to 26.7: Q0 to Q26, and a few more if its margin counts.
    QVERIFY(f.puntiVisibili > 20 && f.puntiVisibili < 40);
    // A symbol whose centre is a little outside still shows in part, so up to 20 pixels beyond the
    // window are allowed.
    for (const auto &s : f.simboli)
        QVERIFY(QRectF(-20, -20, 240, 240).contains(s.schermo));

    // Many points on one pixel: one symbol, the highlighted one kept too.
    v.adatta(QRectF(0, 0, 1e6, 1e6));
    const Fotogramma g = componi(d, v);
    // Counts the points and not the symbols: the 100 of the row plus the highlighted one, though
    // they share a pixel.
    QCOMPARE(g.puntiVisibili, 101);
    QCOMPARE(g.simboli.size(), size_t(2));
    // The highlighted symbol comes last in the list, so painting in order leaves it on top of the
    // plain one.
    QVERIFY(!g.simboli[0].evidenziato && g.simboli[1].evidenziato);
}

void TestSchizzo::piuVicino()
{
    const Disegno d = daListato(listatoDi({polare("P1", "10", "0"), polare("P2", "10", "100")}));
    Vista v(QSizeF(400, 400));
    v.adatta(d.limiti());
    const QPointF p2 = v.aSchermo(d.punti[1].terreno);
    // The pointer is about 3.6 pixels away, inside the 6 allowed.
    const Elemento *e = schizzo::piuVicino(d, v, p2 + QPointF(3, -2), 6);
    QVERIFY(e);
    QCOMPARE(e->nome, QStringLiteral("P2"));
    // Stations can be pointed at as well as points, and the result is the address of the element
    // inside the drawing.
    QCOMPARE(schizzo::piuVicino(d, v, v.aSchermo(d.stazione.terreno), 6), &d.stazione);
    // About 42 pixels from P2, beyond the radius: the answer is null, which callers must expect.
    QVERIFY(!schizzo::piuVicino(d, v, p2 + QPointF(30, 30), 6));
}

// Runs on a QCoreApplication, with no display, so composing a frame and laying out its names must
// not need fonts or a window.
QTEST_GUILESS_MAIN(TestSchizzo)
#include "tst_schizzo.moc"
