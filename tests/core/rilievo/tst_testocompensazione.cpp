// A station adjustment's results in words and tables: the global test's
// outcome for each case, the likely blunder by name, an observation left
// out, the unknowns with their σ, and directions always shown in 0..400.

#include "rilievo/Compensazione.h"
#include "rilievo/TestoCompensazione.h"
#include "rilievo/TestoRisultato.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace rilievo;

namespace {

TPuntoXY verso(TPuntoXY p, Esteso gon, Esteso d)
{
    return {p.X + d * std::cos(gon * PiGreco / 200), p.Y + d * std::sin(gon * PiGreco / 200)};
}

// References all round the station (1000; 2000), omega 50, read exactly
// but for the offsets given (cc on the reading, mm on the distance).
struct Vista
{
    Esteso direzione, distanza;
    bool misurata;
    Esteso ccErrore = 0;
    Esteso mmErrore = 0;
};

MessaDaCompensare messa(bool nota, std::initializer_list<Vista> viste)
{
    const TPuntoXY s{1000, 2000};
    MessaDaCompensare m;
    if (nota)
        m.stazione = s;
    int i = 0;
    for (const Vista &v : viste) {
        Riferimento r;
        r.nome = QStringLiteral("PF%1").arg(++i);
        r.punto = verso(s, v.direzione, v.distanza);
        r.Hz = riduciGiro(v.direzione - 50 + v.ccErrore / CcPerGon);
        if (v.misurata)
            r.distanza = v.distanza + v.mmErrore / 1000;
        m.riferimenti.push_back(r);
    }
    return m;
}

} // namespace

Q_DECLARE_METATYPE(rilievo::MessaDaCompensare)

class TestTestoCompensazione : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void esito_data();
    void esito();
    void esclusaETabella();
    void angoloGiro_data();
    void angoloGiro();
    void omegaDelRisultato();
};

void TestTestoCompensazione::esito_data()
{
    QTest::addColumn<MessaDaCompensare>("m");
    QTest::addColumn<QStringList>("test"); // what the test's line says
    QTest::addColumn<QString>("errore");   // what the blunder's line says
    QTest::addColumn<int>("rossa");        // the observation named and red, -1 none
    // Small offsets of a few mm and cc against 3 cc and 2 mm + 2 ppm.
    QTest::newRow("superato")
        << messa(false,
                 {{0, 300, true, 2, 1}, {100, 250, true, -3, -2}, {200, 400, true, 1, 2}, {300, 350, true, -1, -1}})
        << QStringList{"superato. Le misure concordano", "ridondanza 5"}
        << QStringLiteral("Nessun residuo standardizzato oltre il valore critico 3,29") << -1;
    // 80 cc on the reading of PF3, the fifth observation (PF1, PF2 with
    // distances before it).
    QTest::newRow("errore in PF3")
        << messa(false,
                 {{0, 300, true, 2, 1}, {100, 250, true, -3, -2}, {200, 400, true, 80, 2}, {300, 350, true, -1, -1}})
        << QStringList{"NON superato", "peggio", "oltre 12,83 con ridondanza 5", "moltiplicate per σ0"}
        << QStringLiteral("Probabile errore grossolano: la direzione verso \"PF3\"") << 4;
    QTest::newRow("troppo pessimistica") << messa(true, {{0, 300, true}, {100, 250, true}, {200, 400, true}})
                                         << QStringList{"NON superato", "meglio", "pessimistica", "sotto"}
                                         << QStringLiteral("Nessun residuo") << -1;
    QTest::newRow("tre punti") << messa(false, {{0, 300, false}, {130, 250, false}, {260, 400, false}})
                               << QStringList{"non eseguibile", "nulla controlla"} << QString() << -1;
    QTest::newRow("ridondanza uno") << messa(true, {{0, 300, false, 60}, {170, 400, false}})
                                    << QStringList{"NON superato"} << QStringLiteral("non si può dire quale") << -1;
}

void TestTestoCompensazione::esito()
{
    QFETCH(MessaDaCompensare, m);
    QFETCH(QStringList, test);
    QFETCH(QString, errore);
    QFETCH(int, rossa);
    const TestoCompensazione t = testoCompensazione(compensa(m));
    for (const QString &parte : test)
        QVERIFY2(t.test.contains(parte), qPrintable(t.test));
    if (errore.isEmpty())
        QVERIFY(t.errore.isEmpty());
    else
        QVERIFY2(t.errore.contains(errore), qPrintable(t.errore));
    for (int k = 0; k < int(t.osservazioni.size()); ++k) {
        QCOMPARE(t.osservazioni[k].probabileErrore, k == rossa);
        if (k == rossa)
            QVERIFY(t.osservazioni[k].oltreLimite);
    }
    QVERIFY(t.precisione.startsWith(QStringLiteral("Precisione a priori: direzioni 3 cc")));
    QVERIFY(t.comeTesto().contains(t.test));
}

// The tables of a free station with the blundered reading of PF3 left out:
// the unknowns with their units, PF3's direction shown as left out with its
// residual and nothing else, the others checked.
void TestTestoCompensazione::esclusaETabella()
{
    MessaDaCompensare m = messa(
        false, {{0, 300, true, 2, 1}, {100, 250, true, -3, -2}, {200, 400, true, 80, 2}, {300, 350, true, -1, -1}});
    m.escluse = {{2, TipoOsservazione::Direzione}};
    const TestoCompensazione t = testoCompensazione(compensa(m));
    QCOMPARE(t.incognite.size(), size_t(3));
    QCOMPARE(t.incognite[0].nome, QStringLiteral("X=Nord"));
    QVERIFY2(std::abs(QLocale().toDouble(t.incognite[0].valore) - 1000) < 0.005, qPrintable(t.incognite[0].valore));
    QVERIFY(t.incognite[0].sigma.endsWith(QStringLiteral(" mm")));
    QCOMPARE(t.incognite[2].nome, QStringLiteral("ω"));
    QVERIFY(t.incognite[2].valore.startsWith(QStringLiteral("50,000")) && t.incognite[2].valore.endsWith(" gon"));
    QVERIFY(t.incognite[2].sigma.endsWith(QStringLiteral(" cc")));
    QVERIFY(t.ellisse.startsWith(QStringLiteral("Ellisse d'errore della stazione: semiassi ")));

    QCOMPARE(t.osservazioni.size(), size_t(8));
    const RigaOsservazione &esclusa = t.osservazioni[4];
    QCOMPARE(esclusa.punto, QStringLiteral("PF3"));
    QCOMPARE(esclusa.tipo, QStringLiteral("Direzione (esclusa)"));
    QVERIFY(!esclusa.usata && !esclusa.oltreLimite);
    // About 80 cc the other way, once the others fix the station.
    QVERIFY2(esclusa.residuo.startsWith(QStringLiteral("-8")) && esclusa.residuo.endsWith(" cc"),
             qPrintable(esclusa.residuo));
    QVERIFY(esclusa.standardizzato.isEmpty() && esclusa.ridondanza.isEmpty() && esclusa.minimoRilevabile.isEmpty());
    const RigaOsservazione &distanza = t.osservazioni[5];
    QCOMPARE(distanza.tipo, QStringLiteral("Distanza"));
    QCOMPARE(distanza.misura, QStringLiteral("400,002 m"));
    QVERIFY(distanza.residuo.endsWith(" mm") && !distanza.standardizzato.isEmpty() && !distanza.ridondanza.isEmpty());
    QVERIFY(t.comeTesto().contains(QStringLiteral("Direzione (esclusa)")));
}

void TestTestoCompensazione::angoloGiro_data()
{
    QTest::addColumn<double>("gon");
    QTest::addColumn<QString>("testo");
    QTest::newRow("399,99996") << 399.99996 << "0,0000";
    QTest::newRow("399,99994") << 399.99994 << "399,9999";
    QTest::newRow("400") << 400.0 << "0,0000";
    QTest::newRow("-0,00001") << -0.00001 << "0,0000";
    QTest::newRow("-0,0001") << -0.0001 << "399,9999";
    QTest::newRow("200,00006") << 200.00006 << "200,0001";
}

void TestTestoCompensazione::angoloGiro()
{
    QFETCH(double, gon);
    QFETCH(QString, testo);
    QCOMPARE(rilievo::angoloGiro(gon, 4), testo);
}

// The set-up's summary under "Risultati" shows ω in 0..400 too, and so the
// grid's direction angle and single correction.
void TestTestoCompensazione::omegaDelRisultato()
{
    Risultato r;
    r.omega = 399.99996L;
    EsitoRiferimento e;
    e.angoloDirezione = 399.99997L;
    e.correzione = 399.99995L;
    r.righe.push_back(e);
    r.usati = 1;
    const TestoRisultato t = testoRisultato(r);
    QVERIFY2(t.riepilogo.contains(QStringLiteral("ω = 0,0000 gon")), qPrintable(t.riepilogo));
    QCOMPARE(t.righe[0].angoloDirezione, QStringLiteral("0,0000"));
    QCOMPARE(t.righe[0].correzione, QStringLiteral("0,0000"));
}

QTEST_GUILESS_MAIN(TestTestoCompensazione)
#include "tst_testocompensazione.moc"
