#include "Calcoli.h"
#include "Errore.h"
#include "NumeriTesto.h"

#include <QTest>

class TestConversioni : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void cartesianePolari_data();
    void cartesianePolari();
};

void TestConversioni::cartesianePolari_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("py");
    QTest::addColumn<QString>("distanza");
    QTest::addColumn<QString>("angolo");
    QTest::newRow("primo quadrante") << 0.0 << 0.0 << 100.0 << 100.0 << "141,421" << "50,0000";
}

void TestConversioni::cartesianePolari()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(double, px);
    QFETCH(double, py);
    QFETCH(QString, distanza);
    QFETCH(QString, angolo);
    const TPolare r = CartesianePolari({sx, sy}, {px, py});
    QCOMPARE(numeri::fisso(r.Distanza, 3), distanza);
    QCOMPARE(numeri::fisso(r.Angolo, 4), angolo);
}

QTEST_GUILESS_MAIN(TestConversioni)
#include "tst_conversioni.moc"
