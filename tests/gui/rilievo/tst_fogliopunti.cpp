// The set-up windows know the worksheet they fill only as a FoglioPunti:
// here a bare window stands for it, and takes note of what it is asked.
// Filling goes station first, then each point as the survey window shows
// it; a worksheet that keeps its listing gets no point.
#include "Ambiente.h"
#include "DatiStrumento.h"
#include "gui/rilievo/FoglioPunti.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/rilievo/ImportaStrumento.h"
#include "gui/widget/Controlli.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A worksheet as the set-up windows see it, and nothing more.
class FoglioAnnotato : public FoglioPunti
{
public:
    QWidget finestraVera;
    bool accetta = true;
    QStringList chiamate;

    QWidget *finestra() override { return &finestraVera; }
    bool prendiStazione(const QString &nome, const QString &x, const QString &y) override
    {
        chiamate << QStringLiteral("stazione %1 %2 %3").arg(nome, x, y);
        return accetta;
    }
    void aggiungiPunto(const QString &nome, const QString &distanza, const QString &angolo) override
    {
        chiamate << QStringLiteral("punto %1 %2 %3").arg(nome, distanza, angolo);
    }
    void mostraAggiunti() override { chiamate << QStringLiteral("mostra"); }
    void apriPoligonale(const ReteDaAprire &rete) override
    {
        QStringList stazioni;
        for (const rilievo::MessaInStazione &s : rete.messe.stazioni)
            stazioni << s.nome;
        chiamate << QStringLiteral("poligonale %1 %2").arg(rete.percorso, stazioni.join(QLatin1Char(',')));
    }
};

QString cella(QTableWidget *g, int riga, int colonna)
{
    return g->item(riga, colonna)->text();
}

} // namespace

class TestFoglioPunti : public QObject
{
    Q_OBJECT
private slots:
    void rilievoRiempieIlFoglio_data();
    void rilievoRiempieIlFoglio();
    void pannelloRiempieIlFoglio_data();
    void pannelloRiempieIlFoglio();
};

void TestFoglioPunti::rilievoRiempieIlFoglio_data()
{
    QTest::addColumn<bool>("accetta");
    QTest::newRow("listato preso") << true;
    QTest::newRow("listato tenuto") << false;
}

void TestFoglioPunti::rilievoRiempieIlFoglio()
{
    QFETCH(bool, accetta);
    FoglioAnnotato foglio;
    foglio.accetta = accetta;
    FormRilievo *f = FormRilievo::perFoglio(&foglio);
    QCOMPARE(f->parentWidget(), &foglio.finestraVera);
    QCOMPARE(FormRilievo::perFoglio(&foglio), f); // one window per worksheet

    // A known station oriented on two references the set-up carries, so that
    // no database is needed; two points measured.
    FormRilievo::Impostazione i;
    i.nomeStazione = QStringLiteral("S1");
    i.stazione = TPuntoXY{1000, 1000};
    i.riferimenti = {{QStringLiteral("R1"), 0, std::nullopt, TPuntoXY{1100, 1000}},
                     {QStringLiteral("R2"), 100, std::nullopt, TPuntoXY{1000, 1100}}};
    i.osservati = {{QStringLiteral("P %1"), 50, 10, std::nullopt}, {QStringLiteral("P2"), 250, 20.5, std::nullopt}};
    f->riempi(i);
    QVERIFY(f->risultato());

    f->BtnAggiungi->click();
    QStringList attese{QStringLiteral("stazione S1 %1 %2").arg(f->EditStazX->text(), f->EditStazY->text())};
    if (accetta)
        for (int r = 0; r < 2; ++r)
            attese << QStringLiteral("punto %1 %2 %3")
                          .arg(cella(f->GrigliaOsservati, r, FormRilievo::ONome),
                               cella(f->GrigliaOsservati, r, FormRilievo::ODistanza),
                               cella(f->GrigliaOsservati, r, FormRilievo::ODirezione));
    if (accetta) // then the worksheet shows what it got
        attese << QStringLiteral("mostra");
    QCOMPARE(foglio.chiamate, attese);
    if (accetta) // the points as oriented: 50 and 250 gon on a circle turned by nothing
        QCOMPARE(attese.mid(1, 2),
                 (QStringList{QStringLiteral("punto P %1 10 50,0000"), QStringLiteral("punto P2 20,5 250,0000")}));
    delete f;
}

void TestFoglioPunti::pannelloRiempieIlFoglio_data()
{
    rilievoRiempieIlFoglio_data();
}

void TestFoglioPunti::pannelloRiempieIlFoglio()
{
    QFETCH(bool, accetta);
    FoglioAnnotato foglio;
    foglio.accetta = accetta;
    // S2 of this file has neither known points nor an orientation: as read.
    importaStrumento::apri(&foglio, dati("gsi8-stazioni.gsi"));
    auto *finestra = foglio.finestraVera.findChild<FormRilievo *>();
    QVERIFY(finestra);
    auto *p = finestra->findChild<PannelloStrumento *>();
    QVERIFY(p);
    p->ComboStazioni->setCurrentIndex(1);
    p->CheckOrientate->setChecked(true);
    p->BtnAggiungiOrientate->click();
    QCOMPARE(foglio.chiamate.value(0), QStringLiteral("stazione S2 1150 2100"));
    QCOMPARE(foglio.chiamate.size(), accetta ? 4 : 1);
    if (accetta) {
        QVERIFY(foglio.chiamate[1].startsWith(QStringLiteral("punto 201 ")));
        QVERIFY(foglio.chiamate[2].startsWith(QStringLiteral("punto 202 ")));
        QCOMPARE(foglio.chiamate[3], QStringLiteral("mostra"));
    }
    delete finestra;
}

ZEQ_TEST_MAIN(TestFoglioPunti)
#include "tst_fogliopunti.moc"
