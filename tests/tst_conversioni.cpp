/*
 * Checks the conversions between cartesian and polar coordinates, the reduction of gon to radians
 * and the error raised on overflow. X points north and Y east, with angles in gon growing
 * clockwise from north, so a point due east lies at 100. Table-driven tests take their rows from
 * the function of the same name ending in _data, which Qt Test runs first. Coordinates, distances
 * and angles are mostly compared as text from numeri::fisso, so the rounding and the sign of zero
 * are tested too.
 */
#include "Calcoli.h"
#include "Errore.h"
#include "NumeriTesto.h"

#include <QTest>

// Results are compared as the worksheets show them: three decimals for
// lengths, four for angles.
class TestConversioni : public QObject
{
    Q_OBJECT
private slots:
    // With the C locale as default, the decimal commas in the expected texts cannot come from the
    // settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }
    void cartesianePolari_data();
    void cartesianePolari();
    void polariCartesiane_data();
    void polariCartesiane();
    void andataERitorno();
    void gonInRadianti_data();
    void gonInRadianti();
    void overflowEUnErroreNonUnInfinito_data();
    void overflowEUnErroreNonUnInfinito();
};

void TestConversioni::cartesianePolari_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("py");
    QTest::addColumn<QString>("distanza");
    QTest::addColumn<QString>("angolo");
    QTest::newRow("primo quadrante") << 0.0 << 0.0 << 100.0 << 100.0 << "141,421"
                                     << "50,0000";
    QTest::newRow("est") << 1000.0 << 2000.0 << 1000.0 << 2100.0 << "100,000"
                         << "100,0000";
    QTest::newRow("sud") << 0.0 << 0.0 << -100.0 << 0.0 << "100,000"
                         << "200,0000";
    // The arctangent gives -100 gon here; adding 400 brings it into the positive range.
    QTest::newRow("ovest alzato di 400") << 0.0 << 0.0 << 0.0 << -100.0 << "100,000"
                                         << "300,0000";
    QTest::newRow("terzo quadrante") << 500.0 << 500.0 << 400.0 << 400.0 << "141,421"
                                     << "250,0000";
    // An obtuse case with unequal legs: atan2(40, -30) is 126.8699 degrees, and divided by 0.9
    // that makes 140.9666 gon.
    QTest::newRow("secondo quadrante") << 0.0 << 0.0 << -30.0 << 40.0 << "50,000"
                                       << "140,9666";
    QTest::newRow("stazione decentrata") << 1250.5 << -320.25 << 1180.75 << -250.5 << "98,641"
                                         << "150,0000";
    // The offset of -0.001 over 100 is about -0.00064 gon, which becomes 399.99936 and shows as
    // 399,9994.
    QTest::newRow("quasi nord da ovest") << 0.0 << 0.0 << 100.0 << -0.001 << "100,000"
                                         << "399,9994";
    // Some 6e-9 gon short of a full turn, the angle rounds up to 400,0000 in the text and is not
    // wrapped to zero.
    QTest::newRow("arrotonda a 400") << 0.0 << 0.0 << 100.0 << -0.00000001 << "100,000"
                                     << "400,0000";
    // A point on the station has no direction; the angle must come out as zero.
    QTest::newRow("punto sulla stazione") << 12.5 << 7.25 << 12.5 << 7.25 << "0,000"
                                          << "0,0000";
}

void TestConversioni::cartesianePolari()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(double, px);
    QFETCH(double, py);
    QFETCH(QString, distanza);
    QFETCH(QString, angolo);
    // The station goes first: swapping the two points would turn the angle by 200 gon.
    const TPolare r = CartesianePolari({sx, sy}, {px, py});
    QCOMPARE(numeri::fisso(r.Distanza, 3), distanza);
    QCOMPARE(numeri::fisso(r.Angolo, 4), angolo);
}

void TestConversioni::polariCartesiane_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<double>("distanza");
    QTest::addColumn<double>("angolo");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::newRow("nord esatto") << 100.0 << 200.0 << 50.0 << 0.0 << "150,000"
                                 << "200,000";
    QTest::newRow("est esatto") << 100.0 << 200.0 << 50.0 << 100.0 << "100,000"
                                << "250,000";
    QTest::newRow("sud esatto") << 100.0 << 200.0 << 50.0 << 200.0 << "50,000"
                                << "200,000";
    QTest::newRow("ovest esatto") << 100.0 << 200.0 << 50.0 << 300.0 << "100,000"
                                  << "150,000";
    QTest::newRow("50 gon") << 0.0 << 0.0 << 100.0 << 50.0 << "70,711"
                            << "70,711";
    QTest::newRow("250 gon") << 0.0 << 0.0 << 100.0 << 250.0 << "-70,711"
                             << "-70,711";
    // 133.3333 gon is 120 degrees, so the offsets are 10 * -0.5 and 10 * 0.8660.
    QTest::newRow("133,3333 gon") << 0.0 << 0.0 << 10.0 << 133.3333 << "-5,000"
                                  << "8,660";
    QTest::newRow("75,25 gon") << 5000.0 << 3000.0 << 250.5 << 75.25 << "5094,953"
                               << "3231,806";
    QTest::newRow("275,25 gon") << 5000.0 << 3000.0 << 250.5 << 275.25 << "4905,047"
                                << "2768,194";
    // The way back from "stazione decentrata" above: its distance, already rounded to 98.641,
    // still returns the same point to three decimals.
    QTest::newRow("150 gon") << 1250.5 << -320.25 << 98.641 << 150.0 << "1180,750"
                             << "-250,500";
    // The sine gives Y = -0.00016, which rounds to zero and must be shown without a minus sign.
    QTest::newRow("399,9999 senza meno") << 0.0 << 0.0 << 100.0 << 399.9999 << "100,000"
                                         << "0,000";
    // A negative distance is accepted and points the opposite way: -10 towards the east ends 10
    // west of the station.
    QTest::newRow("distanza negativa") << 0.0 << 0.0 << -10.0 << 100.0 << "0,000"
                                       << "-10,000";
}

void TestConversioni::polariCartesiane()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(double, distanza);
    QFETCH(double, angolo);
    QFETCH(QString, x);
    QFETCH(QString, y);
    // The angle as the worksheet reads it from text, in extended precision.
    const Esteso a = numeri::leggi(QString::number(angolo, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(',')));
    const TPuntoXY r = PolariCartesiane({sx, sy}, {distanza, a});
    QCOMPARE(numeri::fisso(r.X, 3), x);
    QCOMPARE(numeri::fisso(r.Y, 3), y);
}

void TestConversioni::andataERitorno()
{
    const TPuntoXY s{5000, 3000};
    // 275.25 gon lies in the third quadrant, where both offsets are negative, so the way back must
    // recover the quadrant and not just the ratio of the offsets.
    const TPuntoXY p = PolariCartesiane(s, {250.5L, 275.25L});
    const TPolare r = CartesianePolari(s, p);
    QCOMPARE(numeri::fisso(r.Distanza, 3), QStringLiteral("250,500"));
    QCOMPARE(numeri::fisso(r.Angolo, 4), QStringLiteral("275,2500"));
    // The cardinal angles take no trigonometry: the sums are exact.
    const TPuntoXY est = PolariCartesiane({100, 200}, {50, 100});
    QVERIFY(est.X == 100 && est.Y == 250);
}

void TestConversioni::gonInRadianti_data()
{
    QTest::addColumn<double>("gon");
    QTest::addColumn<double>("radianti");
    // The limit itself is not reduced: 200 gon gives a full pi, where taking off 200 would give
    // zero.
    QTest::newRow("200 resta 200") << 200.0 << double(PiGreco);
    QTest::newRow("250") << 250.0 << double(PiGreco / 4);
    // 450 - 400 leaves 50 gon, a quarter of pi, the same result as 250 - 200.
    QTest::newRow("450") << 450.0 << double(PiGreco / 4);
    // Just past the limit the remainder is small: 0.5 gon, or 0.5 * pi / 200.
    QTest::newRow("200,5") << 200.5 << double(0.5L * PiGreco / 200);
}

void TestConversioni::gonInRadianti()
{
    QFETCH(double, gon);
    QFETCH(double, radianti);
    // QCOMPARE on doubles allows a small relative difference, so the last bits need not agree.
    QCOMPARE(double(GonInRadianti(gon)), radianti);
}

void TestConversioni::overflowEUnErroreNonUnInfinito_data()
{
    QTest::addColumn<bool>("versoPolari");
    QTest::newRow("quadrato oltre il formato esteso") << true;
    QTest::newRow("somma oltre il formato esteso") << false;
}

void TestConversioni::overflowEUnErroreNonUnInfinito()
{
    QFETCH(bool, versoPolari);
    // This value fits the extended format, whose largest number is about 1.19e4932, but its
    // square, 1e9800, does not.
    const Esteso enorme = numeri::leggi(QStringLiteral("1e4900"));
    // Close below the largest extended number: with angle 0 the new X is the sum of two of these,
    // 2.36e4932, which is out of range.
    const Esteso massimo = numeri::leggi(QStringLiteral("1,18e4932"));
    try {
        if (versoPolari)
            CartesianePolari({0, 0}, {enorme, enorme});
        else
            PolariCartesiane({massimo, 0}, {massimo, 0});
        QFAIL("no error raised");
    } catch (const Errore &e) {
        // The kind of error matters as well: its text must name the overflow.
        QVERIFY2(e.testo().contains(QStringLiteral("Overflow")), qPrintable(e.testo()));
    }
    // The next computation starts with clean flags.
    QCOMPARE(numeri::fisso(CartesianePolari({0, 0}, {3, 4}).Distanza, 3), QStringLiteral("5,000"));
}

// No widgets are used, so a main without a GUI application is enough. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConversioni)
#include "tst_conversioni.moc"
