/*
 * Checks that points survive the way through printed listings and that moved points are sorted
 * correctly into database records. Listings are built with the row functions of listato and read
 * back by puntiDaListato, which turns polar and cartesian rows alike into named coordinates.
 * inRecord takes moved points plus the records already stored and divides them into accepted,
 * already present and refused. The tests share no state, so their order does not matter.
 */
#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "trasforma/Applicazione.h"

#include <QTest>

using namespace trasforma;

class TestApplicazione : public QObject
{
    Q_OBJECT
private slots:
    void listatiLetti();
    void versoIlDatabase();
    void listatoCartesianoRiletto();
};

void TestApplicazione::listatiLetti()
{
    // A cartesian-to-polar listing: its points from the station by their
    // distance and direction; a polar-to-cartesian one: as written.
    const QStringList polare = {
        listato::rigaStazione(QStringLiteral("S1"), 1000, 2000), listato::rigaSeparatore(),
        listato::rigaPuntoPolare(QStringLiteral("A"), numeri::fisso(100, 4), numeri::fisso(100, 4)),
        listato::rigaSeparatore(),
        listato::rigaPuntoPolare(QStringLiteral("B"), numeri::fisso(50, 4), numeri::fisso(200, 4))};
    // X goes with the cosine of the direction and Y with the sine, in gon. A at 100 m and 100 gon
    // lands on (1000 + 0, 2000 + 100), B at 50 m and 200 gon on (1000 - 50, 2000 + 0).
    const auto p = puntiDaListato(polare);
    QCOMPARE(p.size(), size_t(3));
    QCOMPARE(p[0].nome, QStringLiteral("S1"));
    QVERIFY(std::abs(p[1].punto.X - 1000) < 1e-9L && std::abs(p[1].punto.Y - 2100) < 1e-9L);
    QVERIFY(std::abs(p[2].punto.X - 950) < 1e-9L && std::abs(p[2].punto.Y - 2000) < 1e-9L);

    const QStringList cartesiano = {
        listato::rigaStazione(QStringLiteral("S"), 0, 0), listato::rigaSeparatore(),
        listato::rigaPuntoCartesiano(QStringLiteral("C"), numeri::fisso(12.5, 4), numeri::fisso(-3.25, 4))};
    const auto c = puntiDaListato(cartesiano);
    QCOMPARE(c.size(), size_t(2));
    QCOMPARE(double(c[1].punto.Y), -3.25);

    // A line whose numbers do not read is named, not skipped.
    QStringList guasto = cartesiano;
    // The row number in the message counts station and separators too, from 1: three rows, this
    // separator, then D as row 5.
    guasto << listato::rigaSeparatore()
           << listato::rigaPuntoCartesiano(QStringLiteral("D"), QStringLiteral("1x"), QStringLiteral("2"));
    try {
        puntiDaListato(guasto);
        QFAIL("accettato");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().contains(QLatin1String("riga 5")), qPrintable(e.testo()));
    }
}

void TestApplicazione::versoIlDatabase()
{
    TRecordPunto presente;
    presente.setNome(QStringLiteral("B"));
    const std::vector<PuntoNominato> mossi = {
        {QStringLiteral("A"), {5000000.123456789L, 1500000.5L}, QStringLiteral("7"), QStringLiteral("spigolo")},
        {QStringLiteral("B"), {1, 2}, {}, {}},
        {QStringLiteral("un nome di ventun car"), {1, 2}, {}, {}},
        {QStringLiteral("C"), {3, 4}, QStringLiteral("300"), {}},
        {QStringLiteral("A"), {9, 9}, {}, {}},
    };
    const Records r = inRecord(mossi, {presente});
    // B clashes with the stored record, the second A with the one accepted earlier in the same
    // call. Names come out in input order.
    QCOMPARE(r.giaPresenti, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(r.rifiutati.size(), 2); // the name too long, the sheet beyond a byte
    QCOMPARE(r.record.size(), size_t(1));
    QCOMPARE(r.record[0].Nome(), QStringLiteral("A"));
    QCOMPARE(r.record[0].X(), double(5000000.123456789L)); // no text on the way
    QCOMPARE(int(r.record[0].Foglio()), 7);
    QCOMPARE(r.record[0].Note(), QStringLiteral("spigolo"));
}

void TestApplicazione::listatoCartesianoRiletto()
{
    const std::vector<PuntoNominato> mossi = {{QStringLiteral("S"), {10.0004L, 20.0006L}, {}, {}},
                                              {QStringLiteral("P"), {-5.12344L, 7.00005L}, {}, {}}};
    const QStringList righe = listatoCartesiano(mossi);
    QCOMPARE(righe.size(), 3);
    const auto letti = puntiDaListato(righe);
    QCOMPARE(letti.size(), size_t(2));
    // The station is allowed half a thousandth, the other point half a ten-thousandth: 10.0004
    // read back as 10.000 is off by 0.0004 and still passes.
    QVERIFY(std::abs(letti[0].punto.X - 10.0004L) < 0.0005L);
    QVERIFY(std::abs(letti[1].punto.X + 5.12344L) < 0.00005L);
    QVERIFY_THROWS_EXCEPTION(Errore, listatoCartesiano({}));
}

QTEST_GUILESS_MAIN(TestApplicazione)
#include "tst_applicazione.moc"
