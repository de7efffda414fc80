// "Rilievo celerimetrico" driven as a surveyor would: a known station and
// known points in the database, readings typed into the grids, the result
// read off the window, the points sent to the polar-to-cartesian worksheet
// and to the database.  Message boxes are answered through the seam.
#include "Ambiente.h"
#include "DatiStrumento.h"
#include "database/DatabasePunti.h"
#include "gui/app/FormMain.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "numeri/Calcoli.h"
#include "numeri/NumeriTesto.h"
#include "poligonale/Poligonale.h"
#include "rilievo/Orientamento.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The site: station S1 known, references PF1..PF3 around it, details P1..P3
// measured; the instrument's circle is turned by 123,4567 gon.
constexpr Esteso Omega = 123.4567L;
const TPuntoXY S1{1000, 1000};
const QList<std::pair<QString, TPuntoXY>> Noti = {
    {"S1", S1}, {"PF1", {1180.25, 1090.5}}, {"PF2", {905.75, 1240.125}}, {"PF3", {820.5, 870.25}}};
const QList<std::pair<QString, TPuntoXY>> Dettagli = {
    {"P1", {1042.318, 1063.907}}, {"P2", {961.004, 1021.552}}, {"P3", {1011.87, 912.633}}};

QString lettura(TPuntoXY stazione, TPuntoXY punto)
{
    return numeri::fisso(rilievo::riduciGiro(CartesianePolari(stazione, punto).Angolo - Omega), 4);
}

QString distanza(TPuntoXY stazione, TPuntoXY punto)
{
    return numeri::fisso(CartesianePolari(stazione, punto).Distanza, 3);
}

void scriviDatabase(const QList<std::pair<QString, TPuntoXY>> &punti)
{
    std::vector<TRecordPunto> record;
    for (const auto &[nome, p] : punti) {
        TRecordPunto r;
        r.setNome(nome);
        r.setX(double(p.X));
        r.setY(double(p.Y));
        record.push_back(r);
    }
    QVERIFY(AggiungiPunti(record));
}

// Types into a cell of the known points' grid or of the observed points',
// adding rows as the window's "Nuova riga" does.
void cella(FormRilievo *f, QTableWidget *g, int riga, int colonna, const QString &testo)
{
    while (g->rowCount() <= riga) {
        if (g == f->GrigliaRiferimenti)
            f->aggiungiRigaRiferimento();
        else
            f->aggiungiRigaOsservato();
    }
    g->item(riga, colonna)->setText(testo);
}

QString cella(FormRilievo *, QTableWidget *g, int riga, int colonna)
{
    return g->item(riga, colonna)->text();
}

// The row of the adjustment's observations table for that point's
// direction or distance; -1 if none.
int rigaOsservazione(FormRilievo *f, const QString &punto, const QString &tipo)
{
    QTableWidget *t = f->TabellaOsservazioni;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text() == punto && t->item(r, 1)->text().startsWith(tipo))
            return r;
    return -1;
}

// The station the window computed, within a millimetre of S1.
bool stazioneInS1(FormRilievo *f)
{
    return f->risultato() && std::abs(numeri::leggi(f->EditStazX->text()) - S1.X) < 0.001L &&
           std::abs(numeri::leggi(f->EditStazY->text()) - S1.Y) < 0.001L;
}

// The action of the observations table's context menu on that row.
void azioneDelMenu(FormRilievo *f, int riga, const QString &inizio)
{
    QMenu menu;
    f->costruisciMenuOsservazione(menu, riga);
    QAction *voce = nullptr;
    for (QAction *a : menu.actions())
        if (a->text().startsWith(inizio))
            voce = a;
    QVERIFY2(voce, qPrintable(inizio));
    voce->trigger();
}

// A fresh window as a user starts it: station typed by name (its
// coordinates come from the database), readings to the references, details.
FormRilievo *finestraConLetture(bool distanzeAiNoti = false)
{
    FormRilievo *f = FormRilievo::perFoglio(FormPolarCart);
    f->riempi({});
    f->CheckLibera->setChecked(false);
    f->show();
    f->EditNomeStaz->setText(QStringLiteral("S1"));
    emit f->EditNomeStaz->editingFinished();
    for (int i = 0; i < 2; ++i) {
        const TPuntoXY p = Noti[i + 1].second;
        cella(f, f->GrigliaRiferimenti, i, FormRilievo::RNome, Noti[i + 1].first);
        cella(f, f->GrigliaRiferimenti, i, FormRilievo::RHz, lettura(S1, p));
        if (distanzeAiNoti)
            cella(f, f->GrigliaRiferimenti, i, FormRilievo::RDistanza, distanza(S1, p));
    }
    for (int i = 0; i < Dettagli.size(); ++i) {
        cella(f, f->GrigliaOsservati, i, FormRilievo::ONome, Dettagli[i].first);
        cella(f, f->GrigliaOsservati, i, FormRilievo::OHz, lettura(S1, Dettagli[i].second));
        cella(f, f->GrigliaOsservati, i, FormRilievo::ODistanza, distanza(S1, Dettagli[i].second));
    }
    return f;
}

// The worksheet's listing after typing the points there by hand, from the
// angles and distances the window shows.
QStringList battutiAMano(FormRilievo *f)
{
    FoglioLavoro *w = FormPolarCart;
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    w->LMDButton1Click();
    w->EditNomeStaz->setText(f->EditNomeStaz->text());
    w->EditStazX->setText(f->EditStazX->text());
    w->EditStazY->setText(f->EditStazY->text());
    for (int i = 0; i < Dettagli.size(); ++i) {
        w->editNomePunto->setText(cella(f, f->GrigliaOsservati, i, FormRilievo::ONome));
        w->EditDistanza->setText(cella(f, f->GrigliaOsservati, i, FormRilievo::ODistanza));
        w->EditAngolo->setText(cella(f, f->GrigliaOsservati, i, FormRilievo::ODirezione));
        clic(w->ButtonCalcola);
        clic(w->LMDButton2);
    }
    return w->ListBox1->righe();
}

} // namespace

class TestFinestraRilievo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ilFoglioMostraCioCheHaPreso();

    void orientamentoSuStazioneNota();
    void aggiungiComeBattutoAMano();
    void nuovaStazioneChiesta_data();
    void nuovaStazioneChiesta();
    void stessaStazioneNonChiede();
    void memorizzaSaltaNomiPresenti();
    void stazioneLiberaEFuoriTolleranza();
    void senzaRidondanzaLoDice();
    void circonferenzaPericolosaRifiutata();
    void puntoNotoNonNelDatabase();
    void dalMenuDelListatoEDellaFinestraPrincipale();
    void riempiDaImpostazione();
    void riferimentoSenzaDistanzaInStazioneLibera_data();
    void riferimentoSenzaDistanzaInStazioneLibera();
    void erroreGrossolanoTogliERicalcola();
    void precisioneModificataERicordata();
    void poligonaleDelleMesseBattute();
    void messaBattutaComeCalcolata_data();
    void messaBattutaComeCalcolata();

private:
    std::unique_ptr<QTemporaryDir> m_cartella;
};

void TestFinestraRilievo::init()
{
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    database::impostaCartella(m_cartella->path());
    scriviDatabase(Noti);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    FormPolarCart->LMDButton1Click();
    messaggi::azzeraUltimoRiquadro();
}

void TestFinestraRilievo::cleanup()
{
    FormRilievo::perFoglio(FormPolarCart)->hide();
    FormPolarCart->hide();
    database::impostaCartella(QString());
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

// The station found by its name, two references: omega, each row's values,
// each detail's direction angle and coordinates within a millimetre.
void TestFinestraRilievo::orientamentoSuStazioneNota()
{
    FormRilievo *f = finestraConLetture();
    QCOMPARE(f->EditStazX->text(), QStringLiteral("1000"));
    QCOMPARE(f->EditStazY->text(), QStringLiteral("1000"));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QVERIFY2(f->LabelRisultati->text().contains(QStringLiteral("ω = 123,4567 gon")),
             qPrintable(f->LabelRisultati->text()));
    QVERIFY(f->LabelRisultati->text().contains(QStringLiteral("σ = ")));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(cella(f, f->GrigliaRiferimenti, i, FormRilievo::RX), numeri::generale(double(Noti[i + 1].second.X)));
        QCOMPARE(cella(f, f->GrigliaRiferimenti, i, FormRilievo::RDirezione),
                 numeri::fisso(CartesianePolari(S1, Noti[i + 1].second).Angolo, 4));
        // Readings rounded to 0,0001 gon: residuals under half a cc.
        QVERIFY(std::abs(numeri::leggi(cella(f, f->GrigliaRiferimenti, i, FormRilievo::RResiduo))) <= 0.5L);
        QCOMPARE(cella(f, f->GrigliaRiferimenti, i, FormRilievo::RTrasversale), QStringLiteral("0"));
    }
    for (int i = 0; i < Dettagli.size(); ++i) {
        const TPuntoXY vero = Dettagli[i].second;
        QCOMPARE(cella(f, f->GrigliaOsservati, i, FormRilievo::ODirezione),
                 numeri::fisso(CartesianePolari(S1, vero).Angolo, 4));
        QVERIFY(std::abs(numeri::leggi(cella(f, f->GrigliaOsservati, i, FormRilievo::OX)) - vero.X) <= 0.001L);
        QVERIFY(std::abs(numeri::leggi(cella(f, f->GrigliaOsservati, i, FormRilievo::OY)) - vero.Y) <= 0.001L);
    }
    QVERIFY(f->BtnAggiungi->isEnabled());
    QVERIFY(f->BtnAggiungi->isDefault());
}

// Opened without its worksheet (from the main window's menu), the window
// brings the worksheet up once the points are in, the last of them
// selected and in view.
void TestFinestraRilievo::ilFoglioMostraCioCheHaPreso()
{
    QVERIFY(!FormPolarCart->isVisible());
    FormRilievo *f = finestraConLetture();
    clic(f->BtnAggiungi);
    QTRY_VERIFY(FormPolarCart->isVisible());
    ListaRighe *l = FormPolarCart->ListBox1;
    QCOMPARE(l->conta(), 1 + 2 * int(Dettagli.size()));
    QCOMPARE(l->indiceSelezionato(), l->conta() - 1);
    QVERIFY(l->viewport()->rect().intersects(l->visualRect(l->model()->index(l->conta() - 1, 0))));
}

// "Aggiungi al listato" writes what typing the same points gives, and the
// coordinates the window showed.
void TestFinestraRilievo::aggiungiComeBattutoAMano()
{
    FormRilievo *f = finestraConLetture();
    clic(f->BtnAggiungi);
    const QStringList righe = FormPolarCart->ListBox1->righe();
    QCOMPARE(righe.size(), 1 + 2 * Dettagli.size());
    QCOMPARE(righe[0], listato::rigaStazione(QStringLiteral("S1"), 1000, 1000));
    for (int i = 0; i < Dettagli.size(); ++i)
        QCOMPARE(righe[2 + 2 * i],
                 listato::rigaPuntoCartesiano(Dettagli[i].first, cella(f, f->GrigliaOsservati, i, FormRilievo::OX),
                                              cella(f, f->GrigliaOsservati, i, FormRilievo::OY)));
    QCOMPARE(FormPolarCart->EditNomeStaz->text(), QStringLiteral("S1"));
    QCOMPARE(battutiAMano(f), righe);
}

void TestFinestraRilievo::nuovaStazioneChiesta_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("OK: listato nuovo") << int(QMessageBox::Ok);
    QTest::newRow("Annulla: listato com'era") << int(QMessageBox::Cancel);
}

// Another station in the listing: the worksheet's own question comes first.
void TestFinestraRilievo::nuovaStazioneChiesta()
{
    QFETCH(int, risposta);
    FoglioLavoro *w = FormPolarCart;
    w->EditNomeStaz->setText(QStringLiteral("ALTRA"));
    w->EditStazX->setText(QStringLiteral("5"));
    w->EditStazY->setText(QStringLiteral("6"));
    w->editNomePunto->setText(QStringLiteral("Q1"));
    w->EditDistanza->setText(QStringLiteral("10"));
    w->EditAngolo->setText(QStringLiteral("100"));
    clic(w->ButtonCalcola);
    clic(w->LMDButton2);
    const QStringList prima = w->ListBox1->righe();

    FormRilievo *f = finestraConLetture();
    messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(risposta));
    clic(f->BtnAggiungi);
    QCOMPARE(messaggi::ultimoRiquadro().testo, FoglioLavoro::TestoNuovaStazione);
    if (risposta == QMessageBox::Cancel) {
        QCOMPARE(w->ListBox1->righe(), prima);
        QCOMPARE(w->EditNomeStaz->text(), QStringLiteral("ALTRA"));
    } else {
        QCOMPARE(w->ListBox1->righe().size(), 1 + 2 * Dettagli.size());
        QCOMPARE(w->RigaStazione, listato::rigaStazione(QStringLiteral("S1"), 1000, 1000));
    }
}

// The same station already in the listing: the points go on after it.
void TestFinestraRilievo::stessaStazioneNonChiede()
{
    FormRilievo *f = finestraConLetture();
    clic(f->BtnAggiungi);
    messaggi::azzeraUltimoRiquadro();
    clic(f->BtnAggiungi);
    QVERIFY(messaggi::ultimoRiquadro().testo.isEmpty());
    QCOMPARE(FormPolarCart->ListBox1->righe().size(), 1 + 4 * Dettagli.size());
}

// "Memorizza nel database": new names stored with the coordinates shown, a
// name already there skipped and named.
void TestFinestraRilievo::memorizzaSaltaNomiPresenti()
{
    scriviDatabase({{"P2", {1, 2}}});
    FormRilievo *f = finestraConLetture();
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->BtnMemorizza);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.icona, QMessageBox::Information);
    QVERIFY2(box.testo.contains(QStringLiteral("memorizzati nel database: 2")), qPrintable(box.testo));
    QVERIFY2(box.testo.contains(QStringLiteral("Già presenti nel database, non memorizzati: P2")),
             qPrintable(box.testo));
    const auto punti = LeggiPunti();
    QVERIFY(punti);
    QCOMPARE(int(punti->size()), Noti.size() + 1 + 2);
    const TRecordPunto &p1 = (*punti)[Noti.size() + 1];
    QCOMPARE(p1.Nome(), QStringLiteral("P1"));
    QCOMPARE(numeri::fisso(p1.X(), 3), cella(f, f->GrigliaOsservati, 0, FormRilievo::OX));
    QCOMPARE(numeri::fisso(p1.Y(), 3), cella(f, f->GrigliaOsservati, 0, FormRilievo::OY));
    QCOMPARE((*punti)[Noti.size() + 2].Nome(), QStringLiteral("P3"));
    QCOMPARE((*punti)[Noti.size()].X(), 1.0); // the old P2 untouched
}

// A free station on three references with distances; a reading 0,5 gon
// off shows in red and is named; left out, the station comes back exactly.
void TestFinestraRilievo::stazioneLiberaEFuoriTolleranza()
{
    FormRilievo *f = finestraConLetture(true);
    f->EditNomeStaz->setText(QStringLiteral("SL"));
    f->CheckLibera->setChecked(true);
    const TPuntoXY pf3 = Noti[3].second;
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RNome, QStringLiteral("PF3"));
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RDistanza, distanza(S1, pf3));
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RHz, numeri::fisso(numeri::leggi(lettura(S1, pf3)) + 0.5L, 4));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->risultato()->metodo, rilievo::Metodo::StazioneLibera);
    QVERIFY2(f->LabelFuori->text().contains(QStringLiteral("PF3")), qPrintable(f->LabelFuori->text()));
    // The adjustment weighs directions and distances as measured: the
    // reading's error shows on PF3's row (its residual in Y here, beyond
    // the tolerance) and PF3's direction is the likely blunder.
    const auto rosso = [f](int colonna) {
        return f->GrigliaRiferimenti->item(2, colonna)->foreground().color() == QColor(0xc0, 0, 0);
    };
    QVERIFY(rosso(FormRilievo::RTrasversale) || rosso(FormRilievo::RResiduoX) || rosso(FormRilievo::RResiduoY));
    QVERIFY2(f->LabelErrore->text().contains(QStringLiteral("la direzione verso \"PF3\"")),
             qPrintable(f->LabelErrore->text()));

    f->GrigliaRiferimenti->item(2, FormRilievo::RNome)->setCheckState(Qt::Unchecked);
    QVERIFY(f->LabelFuori->text().isEmpty());
    // Readings to 0,0001 gon and distances to the millimetre: the station
    // within a millimetre.
    QVERIFY2(std::abs(numeri::leggi(f->EditStazX->text()) - 1000) < 0.001L, qPrintable(f->EditStazX->text()));
    QVERIFY2(std::abs(numeri::leggi(f->EditStazY->text()) - 1000) < 0.001L, qPrintable(f->EditStazY->text()));
    QVERIFY(f->LabelAvvisi->text().contains(QStringLiteral("distanza reciproca")));

    clic(f->BtnAggiungi);
    QCOMPARE(FormPolarCart->EditNomeStaz->text(), QStringLiteral("SL"));
    QCOMPARE(FormPolarCart->EditStazX->text(), f->EditStazX->text());
    const QStringList aggiunte = FormPolarCart->ListBox1->righe();
    QCOMPARE(battutiAMano(f), aggiunte);
}

void TestFinestraRilievo::senzaRidondanzaLoDice()
{
    FormRilievo *f = finestraConLetture();
    f->GrigliaRiferimenti->item(1, FormRilievo::RNome)->setCheckState(Qt::Unchecked);
    QVERIFY(f->risultato());
    QVERIFY(f->LabelAvvisi->text().contains(QStringLiteral("nulla controlla il risultato")));
    QVERIFY(!f->LabelRisultati->text().contains(QStringLiteral("σ")));
}

// A resection with the station on the circle through its references: no
// result, the reason in its place, nothing to add.
void TestFinestraRilievo::circonferenzaPericolosaRifiutata()
{
    // S1 lies on the circle through A, B and C (centre 1000;1300, radius 300).
    scriviDatabase({{"A", {1300, 1300}}, {"B", {1000, 1600}}, {"C", {700, 1300}}});
    FormRilievo *f = FormRilievo::perFoglio(FormPolarCart);
    f->riempi({});
    f->CheckLibera->setChecked(true);
    int i = 0;
    for (const auto &[nome, p] :
         QList<std::pair<QString, TPuntoXY>>{{"A", {1300, 1300}}, {"B", {1000, 1600}}, {"C", {700, 1300}}}) {
        cella(f, f->GrigliaRiferimenti, i, FormRilievo::RNome, nome);
        cella(f, f->GrigliaRiferimenti, i++, FormRilievo::RHz, lettura(S1, p));
    }
    QVERIFY(!f->risultato());
    QVERIFY2(f->LabelRisultati->text().contains(QStringLiteral("circonferenza pericolosa")),
             qPrintable(f->LabelRisultati->text()));
    QVERIFY(!f->BtnAggiungi->isEnabled());
    QVERIFY(f->EditStazX->text().isEmpty());
}

void TestFinestraRilievo::puntoNotoNonNelDatabase()
{
    FormRilievo *f = finestraConLetture();
    cella(f, f->GrigliaRiferimenti, 1, FormRilievo::RNome, QStringLiteral("PF9"));
    QVERIFY(!f->risultato());
    QVERIFY(f->LabelRisultati->text().contains(QStringLiteral("\"PF9\" non è nel database")));
    QVERIFY(cella(f, f->GrigliaRiferimenti, 1, FormRilievo::RX).isEmpty());
    QVERIFY(cella(f, f->GrigliaOsservati, 0, FormRilievo::OX).isEmpty());
    // "Aggiungi al listato" refuses through the error report, changing nothing.
    f->BtnAggiungi->setEnabled(true);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->BtnAggiungi);
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("PF9")),
             qPrintable(messaggi::ultimoRiquadro().testo));
    QVERIFY(FormPolarCart->ListBox1->righe().isEmpty());
}

void TestFinestraRilievo::dalMenuDelListatoEDellaFinestraPrincipale()
{
    FormRilievo *f = FormRilievo::perFoglio(FormPolarCart);
    f->hide();
    QMenu menu;
    FormPolarCart->costruisciMenuListato(menu);
    QAction *voce = nullptr;
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Rilievo celerimetrico…"))
            voce = a;
    QVERIFY(voce);
    voce->trigger();
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QStringLiteral("Rilievo celerimetrico"));
    QCOMPARE(FormRilievo::perFoglio(FormPolarCart), f); // one per worksheet
    QVERIFY(!f->isModal());

    f->hide();
    QAction *principale = FormMain->findChild<QAction *>(QStringLiteral("AzioneRilievo"));
    QVERIFY(principale && FormMain->actions().contains(principale));
    QCOMPARE(principale->text(), QStringLiteral("Rilievo celerimetrico…"));
    principale->trigger();
    QVERIFY(f->isVisible());
}

// The entry point for instrument files: a set-up fills the window and
// computes at once.
void TestFinestraRilievo::riempiDaImpostazione()
{
    FormRilievo::Impostazione imp;
    imp.nomeStazione = QStringLiteral("S1");
    imp.stazione = S1;
    for (int i = 1; i <= 3; ++i)
        imp.riferimenti.push_back({Noti[i].first, numeri::leggi(lettura(S1, Noti[i].second)), {}});
    imp.osservati.push_back({QStringLiteral("P1"), numeri::leggi(lettura(S1, Dettagli[0].second)),
                             CartesianePolari(S1, Dettagli[0].second).Distanza});
    FormRilievo *f = FormRilievo::perFoglio(FormPolarCart);
    f->riempi(imp);
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->risultato()->usati, 3);
    QCOMPARE(f->EditStazX->text(), QStringLiteral("1000"));
    QVERIFY(f->LabelRisultati->text().contains(QStringLiteral("ω = 123,4567 gon")));
    QVERIFY(std::abs(numeri::leggi(cella(f, f->GrigliaOsservati, 0, FormRilievo::OX)) - Dettagli[0].second.X) <=
            0.001L);
}

void TestFinestraRilievo::riferimentoSenzaDistanzaInStazioneLibera_data()
{
    QTest::addColumn<QStringList>("conDistanza"); // of PF1..PF3, all read
    QTest::newRow("due distanze e una direzione") << QStringList{"PF1", "PF2"};
    QTest::newRow("una distanza e due direzioni") << QStringList{"PF1"};
}

// A free station takes a reference read without its distance as one more
// direction: computed, not refused, the station where it is.
void TestFinestraRilievo::riferimentoSenzaDistanzaInStazioneLibera()
{
    QFETCH(QStringList, conDistanza);
    FormRilievo *f = finestraConLetture(true);
    f->CheckLibera->setChecked(true);
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RNome, QStringLiteral("PF3"));
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RHz, lettura(S1, Noti[3].second));
    for (int i = 0; i < 3; ++i)
        if (!conDistanza.contains(Noti[i + 1].first))
            cella(f, f->GrigliaRiferimenti, i, FormRilievo::RDistanza, QString());
    QVERIFY2(stazioneInS1(f), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->risultato()->metodo, rilievo::Metodo::StazioneLibera);
    QCOMPARE(f->risultato()->usati, 3);
    QCOMPARE(f->TabellaOsservazioni->rowCount(), 3 + conDistanza.size());
    const int pf3 = rigaOsservazione(f, QStringLiteral("PF3"), QStringLiteral("Direzione"));
    QVERIFY(pf3 >= 0);
    QVERIFY(!f->TabellaOsservazioni->item(pf3, 1)->text().contains(QStringLiteral("esclusa")));
    QVERIFY(!f->TabellaOsservazioni->item(pf3, 5)->text().isEmpty()); // its redundancy number
    QVERIFY(f->BtnAggiungi->isEnabled());
    for (const QString &x : {QStringLiteral("X=Nord"), QStringLiteral("Y=Est"), QStringLiteral("ω")})
        QVERIFY(!f->TabellaIncognite->findItems(x, Qt::MatchExactly).isEmpty());
}

// A reading 100 cc off on PF3: the test fails, PF3's direction is named
// and marked; "Togli e ricalcola" (the button, or the table's menu) leaves
// it out and the station comes back; "Rimetti nel calcolo" takes it back.
void TestFinestraRilievo::erroreGrossolanoTogliERicalcola()
{
    FormRilievo *f = finestraConLetture(true);
    f->CheckLibera->setChecked(true);
    const TPuntoXY pf3 = Noti[3].second;
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RNome, QStringLiteral("PF3"));
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RDistanza, distanza(S1, pf3));
    cella(f, f->GrigliaRiferimenti, 2, FormRilievo::RHz, numeri::fisso(numeri::leggi(lettura(S1, pf3)) + 0.01L, 4));
    const auto nominato = [f] {
        return f->LabelErrore->text().contains(QStringLiteral("la direzione verso \"PF3\"")) &&
               f->BtnTogli->isEnabled();
    };
    QVERIFY(f->risultato());
    QVERIFY2(f->LabelTest->text().contains(QStringLiteral("NON superato")), qPrintable(f->LabelTest->text()));
    QVERIFY2(nominato(), qPrintable(f->LabelErrore->text()));
    QVERIFY(!stazioneInS1(f));
    int riga = rigaOsservazione(f, QStringLiteral("PF3"), QStringLiteral("Direzione"));
    QVERIFY(riga >= 0);
    QVERIFY(f->TabellaOsservazioni->item(riga, 4)->font().bold());
    QCOMPARE(f->TabellaOsservazioni->item(riga, 4)->foreground().color(), QColor(0xc0, 0, 0));

    const auto tolta = [f] {
        const int r = rigaOsservazione(f, QStringLiteral("PF3"), QStringLiteral("Direzione"));
        return r >= 0 && f->TabellaOsservazioni->item(r, 1)->text().contains(QStringLiteral("esclusa")) &&
               f->TabellaOsservazioni->item(r, 4)->text().isEmpty();
    };
    azioneDelMenu(f, riga, QStringLiteral("Togli e ricalcola"));
    QVERIFY(tolta());
    QVERIFY2(stazioneInS1(f), qPrintable(f->EditStazX->text() + QLatin1Char(' ') + f->EditStazY->text()));
    QVERIFY(!f->BtnTogli->isEnabled());
    QVERIFY(!f->LabelErrore->text().contains(QStringLiteral("PF3")));
    // The reading left out is in italics in the grid; the distance to PF3
    // still counts and the row stays ticked.
    QVERIFY(f->GrigliaRiferimenti->item(2, FormRilievo::RHz)->font().italic());
    QVERIFY(!f->GrigliaRiferimenti->item(2, FormRilievo::RDistanza)->font().italic());
    QCOMPARE(f->GrigliaRiferimenti->item(2, FormRilievo::RNome)->checkState(), Qt::Checked);
    QCOMPARE(f->risultato()->usati, 3);

    riga = rigaOsservazione(f, QStringLiteral("PF3"), QStringLiteral("Direzione"));
    azioneDelMenu(f, riga, QStringLiteral("Rimetti nel calcolo"));
    QVERIFY(nominato());
    QVERIFY(!f->GrigliaRiferimenti->item(2, FormRilievo::RHz)->font().italic());
    clic(f->BtnTogli);
    QVERIFY(tolta());
    QVERIFY(stazioneInS1(f));
    clic(f->BtnAggiungi);
    QCOMPARE(FormPolarCart->EditStazX->text(), f->EditStazX->text());
    QCOMPARE(battutiAMano(f), FormPolarCart->ListBox1->righe());
}

// The a priori precision typed in the window weighs the computation, is
// stated with it and remembered; a precision that cannot weigh the
// observations is refused in place of the result, and not remembered.
void TestFinestraRilievo::precisioneModificataERicordata()
{
    FormRilievo *f = finestraConLetture(true);
    QVERIFY(f->risultato());
    QCOMPARE(f->precisione(), rilievo::PrecisioneStrumento{});
    const auto sigmaOmega = [f] {
        const QList<QTableWidgetItem *> w = f->TabellaIncognite->findItems(QStringLiteral("ω"), Qt::MatchExactly);
        return w.isEmpty() ? QString() : f->TabellaIncognite->item(w.first()->row(), 2)->text();
    };
    const QString prima = sigmaOmega();
    f->EditPrecDirezioni->setText(QStringLiteral("10"));
    f->EditPrecDistanzeMm->setText(QStringLiteral("5"));
    f->EditPrecDistanzePpm->setText(QStringLiteral("3"));
    f->EditPrecCentramento->setText(numeri::generale(0.5));
    QVERIFY(f->risultato());
    const rilievo::PrecisioneStrumento attesa{10, 5, 3, 0.5L, 0.5L};
    QCOMPARE(f->precisione(), attesa);
    QCOMPARE(FormRilievo::precisioneRicordata(), attesa);
    QVERIFY2(f->GruppoCompensazione->toolTip().contains(QStringLiteral("direzioni 10 cc; distanze 5 mm + 3 ppm")),
             qPrintable(f->GruppoCompensazione->toolTip()));
    QVERIFY2(sigmaOmega() != prima, qPrintable(sigmaOmega()));

    f->EditPrecDirezioni->setText(QStringLiteral("0"));
    QVERIFY(!f->risultato());
    QVERIFY2(f->LabelRisultati->text().startsWith(QStringLiteral("Precisione a priori")),
             qPrintable(f->LabelRisultati->text()));
    QVERIFY(!f->BtnAggiungi->isEnabled());
    QCOMPARE(FormRilievo::precisioneRicordata(), attesa);

    // Back to the defaults for the other tests, remembered as well.
    f->EditPrecDirezioni->setText(QStringLiteral("3"));
    f->EditPrecDistanzeMm->setText(QStringLiteral("2"));
    f->EditPrecDistanzePpm->setText(QStringLiteral("2"));
    f->EditPrecCentramento->setText(QStringLiteral("1"));
    QCOMPARE(FormRilievo::precisioneRicordata(), rilievo::PrecisioneStrumento{});
    QCOMPARE(sigmaOmega(), prima);
}

// A traverse typed set-up by set-up as a surveyor types it: each station
// oriented on the one before, which the window stored in the database with
// its points; the last set-up still in the window.  "Poligonale…" adjusts
// them as one network: the very network of the instrument's file, the
// stations the window stored being unknowns again, not fixed points.
void TestFinestraRilievo::poligonaleDelleMesseBattute()
{
    const rilievo::DatiStrumento file = rilievo::leggiDatiStrumento(dati("poligonale-collegata.gsi"));
    QTemporaryDir cartella; // only the file's known points in the database
    database::impostaCartella(cartella.path());
    QList<std::pair<QString, TPuntoXY>> noti;
    for (const rilievo::PuntoNoto &p : file.puntiNoti)
        noti.append({p.nome, {p.coordinate.x, p.coordinate.y}});
    scriviDatabase(noti);

    FormRilievo *f = FormRilievo::perFoglio(FormPolarCart);
    f->reject(); // nothing typed before
    f->show();
    QVERIFY(!f->BtnPoligonale->isEnabled());
    for (size_t i = 0; i < file.stazioni.size(); ++i) {
        const rilievo::MessaInStazione &s = file.stazioni[i];
        f->riempi({});
        f->CheckLibera->setChecked(false);
        f->EditNomeStaz->setText(s.nome);
        emit f->EditNomeStaz->editingFinished();
        QVERIFY2(f->EditStazX->text() != QString(), qPrintable(s.nome)); // from the database
        int rif = 0, oss = 0;
        for (const rilievo::Osservazione &o : s.osservazioni) {
            TRecordPunto r;
            const bool noto = CercaPunto(o.punto, r);
            QTableWidget *g = noto ? f->GrigliaRiferimenti : f->GrigliaOsservati;
            const int riga = noto ? rif++ : oss++;
            cella(f, g, riga, noto ? FormRilievo::RNome : FormRilievo::ONome, o.punto);
            cella(f, g, riga, noto ? FormRilievo::RHz : FormRilievo::OHz, numeri::generale(o.hz));
            if (o.distanzaOrizzontale())
                cella(f, g, riga, noto ? FormRilievo::RDistanza : FormRilievo::ODistanza,
                      numeri::generale(*o.distanzaOrizzontale()));
        }
        QVERIFY2(f->risultato(), qPrintable(s.nome + QLatin1Char(' ') + f->LabelRisultati->text()));
        // Two set-ups from the second on: the kept one and the one in view.
        QCOMPARE(f->BtnPoligonale->isEnabled(), i > 0);
        if (i + 1 == file.stazioni.size())
            break; // the last one stays in the window
        if (i > 0) // the worksheet holds the station before
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        clic(f->BtnAggiungi);
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        clic(f->BtnMemorizza);
    }
    clic(f->BtnPoligonale);
    FormPoligonale *p = FormPolarCart->findChild<FormPoligonale *>();
    QVERIFY(p && p->isVisible());
    QVERIFY2(p->esito(), qPrintable(p->LabelEsito->text()));
    QVERIFY(p->LabelFile->text().contains(QStringLiteral("A, S1, S2, S3, B")));
    QVERIFY2(
        p->LabelEsito->text().contains(QStringLiteral("incogniti della rete (non punti noti): S1, P1, S2, P2, S3")),
        qPrintable(p->LabelEsito->text()));

    // The file's network, its own known points alone, the same precision.
    QHash<QString, TPuntoXY> h;
    for (const auto &[nome, xy] : noti)
        h.insert(nome, xy);
    poligonale::Opzioni op;
    op.precisione = f->precisione();
    const poligonale::Esito atteso = poligonale::calcola(
        file, [&](const QString &n) { return h.contains(n) ? std::optional<TPuntoXY>(h[n]) : std::nullopt; }, op);
    const poligonale::Esito &e = *p->esito();
    QCOMPARE(e.figure.tipo, poligonale::TipoPoligonale::Collegata);
    QCOMPARE(e.figure.vertici, atteso.figure.vertici);
    QVERIFY(std::abs(e.figure.chiusuraAngolare - atteso.figure.chiusuraAngolare) < 0.1L / 10000);
    QCOMPARE(e.punti.size(), atteso.punti.size());
    for (const poligonale::PuntoRisultato &a : atteso.punti) {
        const auto q = std::find_if(e.punti.begin(), e.punti.end(),
                                    [&](const poligonale::PuntoRisultato &x) { return x.nome == a.nome; });
        QVERIFY2(q != e.punti.end(), qPrintable(a.nome));
        QCOMPARE(q->noto, a.noto);
        QVERIFY2(std::abs(q->xy.X - a.xy.X) < 0.00001L && std::abs(q->xy.Y - a.xy.Y) < 0.00001L, qPrintable(a.nome));
    }
    p->hide();
    f->reject(); // closing forgets them
    QVERIFY(!f->BtnPoligonale->isEnabled());
}

void TestFinestraRilievo::messaBattutaComeCalcolata_data()
{
    QTest::addColumn<QString>("tolta");      // what the user leaves out, on PF1
    QTest::addColumn<QStringList>("misure"); // the set-up's observations: point and d where it has a distance
    QTest::addColumn<QString>("avviso");     // a line naming what the network does not take; empty: none
    QTest::newRow("tutto") << QString() << QStringList{"PF1 d", "PF2 d", "P1 d", "P2 d", "P3 d"} << QString();
    QTest::newRow("riga spenta") << "riga" << QStringList{"PF2 d", "P1 d", "P2 d", "P3 d"} << QString();
    QTest::newRow("distanza tolta") << "Distanza" << QStringList{"PF1", "PF2 d", "P1 d", "P2 d", "P3 d"} << QString();
    QTest::newRow("direzione tolta") << "Direzione" << QStringList{"PF2 d", "P1 d", "P2 d", "P3 d"}
                                     << "la distanza verso PF1, senza la sua direzione";
}

// The set-up the window hands to the network is the one it computes: a
// reference row unchecked or a reading left out by "Togli e ricalcola" is
// not in it, the readings as typed, the station known from the database.
void TestFinestraRilievo::messaBattutaComeCalcolata()
{
    QFETCH(QString, tolta);
    QFETCH(QStringList, misure);
    QFETCH(QString, avviso);
    FormRilievo *f = finestraConLetture(true);
    if (tolta == QStringLiteral("riga"))
        f->GrigliaRiferimenti->item(0, FormRilievo::RNome)->setCheckState(Qt::Unchecked);
    else if (!tolta.isEmpty())
        f->togliERicalcola(rigaOsservazione(f, QStringLiteral("PF1"), tolta));
    QVERIFY(f->risultato());
    const rilievo::DatiStrumento d = f->messeBattute();
    QCOMPARE(d.stazioni.size(), size_t(1));
    const rilievo::MessaInStazione &s = d.stazioni[0];
    QCOMPARE(s.nome, QStringLiteral("S1"));
    QVERIFY(s.coordinate && s.coordinate->x == 1000 && s.coordinate->y == 1000);
    QStringList lette;
    for (const rilievo::Osservazione &o : s.osservazioni) {
        lette << o.punto + (o.orizzontale ? QStringLiteral(" d") : QString());
        const QTableWidget *g = o.punto.startsWith(QStringLiteral("PF")) ? f->GrigliaRiferimenti : f->GrigliaOsservati;
        const int r = o.punto == QStringLiteral("PF2")   ? 1
                      : o.punto == QStringLiteral("PF1") ? 0
                                                         : o.punto.mid(1).toInt() - 1;
        const QString hz = g->item(r, g == f->GrigliaRiferimenti ? FormRilievo::RHz : FormRilievo::OHz)->text();
        QVERIFY2(std::abs(numeri::leggi(hz) - o.hz) < 1e-9L, qPrintable(o.punto));
    }
    QCOMPARE(lette, misure);
    QCOMPARE(s.avvisi.join(QLatin1Char('\n')).contains(QStringLiteral("PF1")), !avviso.isEmpty());
    if (!avviso.isEmpty())
        QVERIFY2(s.avvisi.join(QLatin1Char('\n')).contains(avviso), qPrintable(s.avvisi.join(QLatin1Char('\n'))));
}

ZEQ_TEST_MAIN(TestFinestraRilievo)
#include "tst_finestrarilievo.moc"
