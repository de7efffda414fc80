/*
 * Checks the conversions between cartesian and polar coordinates, and from gon to radians, at two
 * levels of strictness. Table tests compare the results as rounded text through numeri::fisso. The
 * precision tests compare extended values directly, within a few units in the last place or bit
 * for bit against perSottrazioni, the slow reference. X points north and Y east, and angles grow
 * from north towards east with 400 gon to the turn. Overflow has to surface as an Errore and leave
 * the next computation unaffected.
 */
#include "numeri/Calcoli.h"
#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

// Extended values are compared as they are: through double (which QCOMPARE
// even compares fuzzily) a lost 80-bit digit would go unseen.
Q_DECLARE_METATYPE(Esteso)

namespace {
// 21 significant digits are enough to tell any two 80-bit extended values apart. The longest
// result, with sign, point and a four-digit exponent, is 29 characters, so the buffer has room to
// spare.
QByteArray testoEsteso(Esteso v)
{
    char testo[64];
    std::snprintf(testo, sizeof testo, "%.21Lg", v);
    return testo;
}
} // namespace

namespace QTest {
// Lets QCOMPARE print extended values in full when they differ. Qt Test frees the returned text
// with delete[], hence qstrdup. The specialization has to come before the first comparison that
// uses it.
template <> inline char *toString(const Esteso &v)
{
    return qstrdup(testoEsteso(v).constData());
}
} // namespace QTest

namespace {

// The same 80 bits: the sign of a zero included, the padding left out.
bool stessiBit(Esteso a, Esteso b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// Half turns taken off one at a time, as the angle conversion is defined.
Esteso perSottrazioni(Esteso gon)
{
    // The comparison is strict, so 200 stays 200 and 400 stops at 200, while 450 goes to 250 and
    // then 50. Zero and negative angles pass unchanged. Use it for small angles only: once 200 is
    // below the rounding step of the value, the subtraction changes nothing and the loop does not
    // end.
    while (gon > 200)
        gon -= 200;
    // The product comes before the division because each step rounds. Another order could change
    // the last bit, which stessiBit would report.
    return gon * PiGreco / 200;
}

} // namespace

// Results are compared as the worksheets show them: three decimals for
// lengths, four for angles.
class TestConversioni : public QObject
{
    Q_OBJECT
private slots:
    // Set once for the whole run. The expected texts still use a comma, since numeri::fisso writes
    // one under the C locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }
    void cartesianePolari_data();
    void cartesianePolari();
    void polariCartesiane_data();
    void polariCartesiane();
    void precisioneEstesa_data();
    void precisioneEstesa();
    void andataERitorno();
    void gonInRadianti_data();
    void gonInRadianti();
    void gonInRadiantiDa0a400();
    void gonInRadiantiAngoliEnormi_data();
    void gonInRadiantiAngoliEnormi();
    void overflowEUnErroreNonUnInfinito_data();
    void overflowEUnErroreNonUnInfinito();
};

void TestConversioni::cartesianePolari_data()
{
    QTest::addColumn<Esteso>("sx");
    QTest::addColumn<Esteso>("sy");
    QTest::addColumn<Esteso>("px");
    QTest::addColumn<Esteso>("py");
    QTest::addColumn<QString>("distanza");
    QTest::addColumn<QString>("angolo");
    QTest::newRow("primo quadrante") << 0.0L << 0.0L << 100.0L << 100.0L << "141,421"
                                     << "50,0000";
    QTest::newRow("est") << 1000.0L << 2000.0L << 1000.0L << 2100.0L << "100,000"
                         << "100,0000";
    QTest::newRow("sud") << 0.0L << 0.0L << -100.0L << 0.0L << "100,000"
                         << "200,0000";
    // The point lies 100 to the west, which is -100 gon from north; adding a full turn of 400
    // gives 300.
    QTest::newRow("ovest alzato di 400") << 0.0L << 0.0L << 0.0L << -100.0L << "100,000"
                                         << "300,0000";
    QTest::newRow("terzo quadrante") << 500.0L << 500.0L << 400.0L << 400.0L << "141,421"
                                     << "250,0000";
    QTest::newRow("secondo quadrante") << 0.0L << 0.0L << -30.0L << 40.0L << "50,000"
                                       << "140,9666";
    // The differences are -69.75 north and 69.75 east: the distance is 69.75 times the root of 2,
    // about 98.6414, and the angle is exactly between east and south.
    QTest::newRow("stazione decentrata") << 1250.5L << -320.25L << 1180.75L << -250.5L << "98,641"
                                         << "150,0000";
    // An offset of -0.001 over 100 is about -0.00064 gon, and adding 400 gives 399.99936, shown as
    // 399,9994.
    QTest::newRow("quasi nord da ovest") << 0.0L << 0.0L << 100.0L << -0.001L << "100,000"
                                         << "399,9994";
    // The angle is below 400 by a few billionths of a gon, so four decimals show 400,0000. The
    // text is not wrapped back to zero.
    QTest::newRow("arrotonda a 400") << 0.0L << 0.0L << 100.0L << -0.00000001L << "100,000"
                                     << "400,0000";
    // With both differences zero there is no direction, and the angle is defined as 0.
    QTest::newRow("punto sulla stazione") << 12.5L << 7.25L << 12.5L << 7.25L << "0,000"
                                          << "0,0000";
}

void TestConversioni::cartesianePolari()
{
    QFETCH(Esteso, sx);
    QFETCH(Esteso, sy);
    QFETCH(Esteso, px);
    QFETCH(Esteso, py);
    QFETCH(QString, distanza);
    QFETCH(QString, angolo);
    const TPolare r = CartesianePolari({sx, sy}, {px, py});
    QCOMPARE(numeri::fisso(r.Distanza, 3), distanza);
    QCOMPARE(numeri::fisso(r.Angolo, 4), angolo);
}

void TestConversioni::polariCartesiane_data()
{
    QTest::addColumn<Esteso>("sx");
    QTest::addColumn<Esteso>("sy");
    QTest::addColumn<Esteso>("distanza");
    QTest::addColumn<Esteso>("angolo");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::newRow("nord esatto") << 100.0L << 200.0L << 50.0L << 0.0L << "150,000"
                                 << "200,000";
    QTest::newRow("est esatto") << 100.0L << 200.0L << 50.0L << 100.0L << "100,000"
                                << "250,000";
    QTest::newRow("sud esatto") << 100.0L << 200.0L << 50.0L << 200.0L << "50,000"
                                << "200,000";
    QTest::newRow("ovest esatto") << 100.0L << 200.0L << 50.0L << 300.0L << "100,000"
                                  << "150,000";
    QTest::newRow("50 gon") << 0.0L << 0.0L << 100.0L << 50.0L << "70,711"
                            << "70,711";
    QTest::newRow("250 gon") << 0.0L << 0.0L << 100.0L << 250.0L << "-70,711"
                             << "-70,711";
    QTest::newRow("133,3333 gon") << 0.0L << 0.0L << 10.0L << 133.3333L << "-5,000"
                                  << "8,660";
    QTest::newRow("75,25 gon") << 5000.0L << 3000.0L << 250.5L << 75.25L << "5094,953"
                               << "3231,806";
    QTest::newRow("275,25 gon") << 5000.0L << 3000.0L << 250.5L << 275.25L << "4905,047"
                                << "2768,194";
    // The reverse of the off-centre station row above. The distance was rounded to 98.641, which
    // moves each coordinate by about 0.0003, too little to show in three decimals.
    QTest::newRow("150 gon") << 1250.5L << -320.25L << 98.641L << 150.0L << "1180,750"
                             << "-250,500";
    // Y is about -0.00016 here. It rounds to zero, and the text must then carry no minus sign.
    QTest::newRow("399,9999 senza meno") << 0.0L << 0.0L << 100.0L << 399.9999L << "100,000"
                                         << "0,000";
    // A negative distance is accepted and points the opposite way: -10 towards east lands 10 to
    // the west.
    QTest::newRow("distanza negativa") << 0.0L << 0.0L << -10.0L << 100.0L << "0,000"
                                       << "-10,000";
}

void TestConversioni::polariCartesiane()
{
    QFETCH(Esteso, sx);
    QFETCH(Esteso, sy);
    QFETCH(Esteso, distanza);
    QFETCH(Esteso, angolo);
    QFETCH(QString, x);
    QFETCH(QString, y);
    // Inputs are extended, as the worksheet reads them from text.
    const TPuntoXY r = PolariCartesiane({sx, sy}, {distanza, angolo});
    QCOMPARE(numeri::fisso(r.X, 3), x);
    QCOMPARE(numeri::fisso(r.Y, 3), y);
}

void TestConversioni::precisioneEstesa_data()
{
    // Extended results against the exact values (40 digits, rounded to the
    // extended format by the compiler), within a few extended units in the
    // last place: a computation in double would miss by a thousand.
    QTest::addColumn<bool>("versoPolari");
    QTest::addColumn<Esteso>("a1"); // station X, Y
    QTest::addColumn<Esteso>("a2");
    QTest::addColumn<Esteso>("b1"); // point X, Y, or distance and angle
    QTest::addColumn<Esteso>("b2");
    QTest::addColumn<Esteso>("r1"); // distance and angle, or point X and Y
    QTest::addColumn<Esteso>("r2");
    // The L suffix matters on each of these literals: without it they would be rounded to double
    // first, and the expected value would be too coarse for the tolerance.
    QTest::newRow("100 radice di 2, 50 gon")
        << true << 0.0L << 0.0L << 100.0L << 100.0L << 141.421356237309504880168872420969807857L << 50.0L;
    QTest::newRow("140,9666 gon") << true << 0.0L << 0.0L << -30.0L << 40.0L << 50.0L
                                  << 140.9665529398266903298395695101037896196L;
    QTest::newRow("50 gon") << false << 0.0L << 0.0L << 100.0L << 50.0L << 70.71067811865475244008443621048490392848L
                            << 70.71067811865475244008443621048490392848L;
    QTest::newRow("75,25 gon") << false << 5000.0L << 3000.0L << 250.5L << 75.25L
                               << 5094.952632343220558354312751626113730753L
                               << 3231.806487422360949629739455726911836205L;
}

void TestConversioni::precisioneEstesa()
{
    QFETCH(bool, versoPolari);
    QFETCH(Esteso, a1);
    QFETCH(Esteso, a2);
    QFETCH(Esteso, b1);
    QFETCH(Esteso, b2);
    QFETCH(Esteso, r1);
    QFETCH(Esteso, r2);
    Esteso v1, v2;
    if (versoPolari) {
        const TPolare p = CartesianePolari({a1, a2}, {b1, b2});
        v1 = p.Distanza;
        v2 = p.Angolo;
    } else {
        const TPuntoXY p = PolariCartesiane({a1, a2}, {b1, b2});
        v1 = p.X;
        v2 = p.Y;
    }
    // The tolerance scales with the expected value. For 141.42 it is about 1.2e-16, while
    // neighbouring doubles at that size are about 2.8e-14 apart.
    for (auto [valore, atteso] : {std::pair{v1, r1}, std::pair{v2, r2}})
        QVERIFY2(std::fabs(valore - atteso) <= 8 * LDBL_EPSILON * std::fabs(atteso),
                 (testoEsteso(valore) + " invece di " + testoEsteso(atteso)).constData());
}

void TestConversioni::andataERitorno()
{
    const TPuntoXY s{5000, 3000};
    // 275.25 gon lies between south and west, so both differences are negative and the way back
    // has to recover the right quadrant as well as the angle.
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
    QTest::addColumn<Esteso>("gon");
    QTest::addColumn<Esteso>("radianti");
    // x * pi first, then / 200, each rounded: 200 gon is pi and 250 gon is
    // pi / 4 only within the last bit.
    QTest::newRow("200 resta 200") << 200.0L << 200.0L * PiGreco / 200;
    // The expected values repeat the reduced angle by hand (250 - 200 = 50) and use the same order
    // of operations as the conversion, so they can be compared exactly.
    QTest::newRow("250") << 250.0L << 50.0L * PiGreco / 200;
    QTest::newRow("450") << 450.0L << 50.0L * PiGreco / 200;
    QTest::newRow("200,5") << 200.5L << 0.5L * PiGreco / 200;
    // Whole multiples of 200 reduce to 200 and not to 0, so a full turn gives the same result as a
    // half turn.
    QTest::newRow("400 resta 200") << 400.0L << 200.0L * PiGreco / 200;
    QTest::newRow("zero") << 0.0L << 0.0L;
    QTest::newRow("negativo intatto") << -50.0L << -50.0L * PiGreco / 200;
}

void TestConversioni::gonInRadianti()
{
    QFETCH(Esteso, gon);
    QFETCH(Esteso, radianti);
    QCOMPARE(GonInRadianti(gon), radianti);
}

void TestConversioni::gonInRadiantiDa0a400()
{
    // Every thousandth of a gon, and the neighbours of every whole gon, give
    // the very bits that taking off one half turn at a time gives.
    int diversi = 0;
    // Counts each difference but prints only the first five, so a systematic error does not flood
    // the log.
    auto prova = [&](Esteso gon) {
        if (!stessiBit(GonInRadianti(gon), perSottrazioni(gon)) && ++diversi <= 5)
            qWarning("%.21Lg gon: %.21Lg, atteso %.21Lg", gon, GonInRadianti(gon), perSottrazioni(gon));
    };
    // Each angle is divided out afresh from a whole number. Adding 0.001 repeatedly would build up
    // rounding error and drift off the thousandths.
    for (int k = 0; k <= 400'000; ++k)
        prova(Esteso(k) / 1000);
    for (int g = 0; g <= 400; ++g) {
        // The neighbours matter because the result jumps at multiples of 200: 200 stays as it is,
        // while the next value above reduces to almost nothing. Below 0 the inputs are tiny
        // negatives whose result rounds to a negative zero, and stessiBit compares that sign too.
        Esteso sotto = g, sopra = g;
        for (int i = 0; i < 4; ++i) {
            sotto = std::nextafter(sotto, Esteso(-1));
            sopra = std::nextafter(sopra, Esteso(500));
            prova(sotto);
            prova(sopra);
        }
    }
    QCOMPARE(diversi, 0);
}

void TestConversioni::gonInRadiantiAngoliEnormi_data()
{
    // Far beyond where subtracting 200 still changes the value; the exact
    // remainders are 24, 176 and 8.
    QTest::addColumn<Esteso>("gon");
    QTest::addColumn<Esteso>("radianti");
    QTest::newRow("2^70") << std::ldexp(1.0L, 70) << 24.0L * PiGreco / 200;
    QTest::newRow("2^80") << std::ldexp(1.0L, 80) << 176.0L * PiGreco / 200;
    // Any large power of two is divisible by 8, and its remainder by 25 repeats every 20
    // exponents. 16383 leaves 3, so the remainder by 25 is 8, and 8 is also the remainder by 200.
    QTest::newRow("2^16383") << std::ldexp(1.0L, 16383) << 8.0L * PiGreco / 200;
}

void TestConversioni::gonInRadiantiAngoliEnormi()
{
    QFETCH(Esteso, gon);
    QFETCH(Esteso, radianti);
    QCOMPARE(GonInRadianti(gon), radianti);
    // No exact remainder is given for the largest finite value: the result only has to stay within
    // a half turn. Infinity has no remainder, so it must give NaN.
    QVERIFY(GonInRadianti(LDBL_MAX) >= 0 && GonInRadianti(LDBL_MAX) <= PiGreco);
    QVERIFY(std::isnan(GonInRadianti(HUGE_VALL)));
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
    // Finite in itself, but its square would need an exponent near 9800, beyond the extended limit
    // of about 1.19e4932. The distance would fit, yet the error is still expected.
    const Esteso enorme = numeri::leggi(QStringLiteral("1e4900"));
    // Just under the largest extended value. At angle 0 the whole distance is added to X, and the
    // sum of about 2.36e4932 no longer fits.
    const Esteso massimo = numeri::leggi(QStringLiteral("1,18e4932"));
    try {
        if (versoPolari)
            CartesianePolari({0, 0}, {enorme, enorme});
        else
            PolariCartesiane({massimo, 0}, {massimo, 0});
        QFAIL("no error raised");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().contains(QStringLiteral("Overflow")), qPrintable(e.testo()));
    }
    // The next computation starts with clean flags.
    QCOMPARE(numeri::fisso(CartesianePolari({0, 0}, {3, 4}).Distanza, 3), QStringLiteral("5,000"));
}

QTEST_GUILESS_MAIN(TestConversioni)
#include "tst_conversioni.moc"
