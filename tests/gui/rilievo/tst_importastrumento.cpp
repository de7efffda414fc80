// A total station's raw file in "Rilievo celerimetrico": the window filled
// from the file with the database's known points and the file's own as
// references (the database first, a disagreement named), the set-up
// selector, the refused lines, a set-up with no orientation said so and
// "Letture già orientate", "Salva listati…", "Poligonale…" on the file, the
// menu entries and the command line.  Real files (the core tests' fixtures), real windows.
#include "Ambiente.h"
#include "database/DatabasePunti.h"
#include "gui/app/FormMain.h"
#include "gui/app/RigaComando.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/rilievo/ImportaStrumento.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using Punti = QList<std::pair<QString, TPuntoXY>>;
Q_DECLARE_METATYPE(Punti)

namespace {

QString dati(const char *nome)
{
    return QStringLiteral(ZEQ_DATI_RILIEVO "/") + QLatin1String(nome);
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

FormRilievo *finestra()
{
    return FormRilievo::perFoglio(FormPolarCart);
}

PannelloStrumento *pannello()
{
    return finestra()->findChild<PannelloStrumento *>();
}

// A number as the window writes it: "2150.050" with the user's separator.
QString dec(QString testo)
{
    return testo.replace(QLatin1Char('.'), numeri::separatoreDecimale());
}

// The row of a grid whose name cell reads nome; -1 if none.
int rigaDi(QTableWidget *g, const QString &nome)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->text() == nome)
            return r;
    return -1;
}

// The observed point's coordinates as the window shows them, within 2 mm.
bool puntoA(FormRilievo *f, const QString &nome, Esteso x, Esteso y)
{
    const int r = rigaDi(f->GrigliaOsservati, nome);
    if (r < 0)
        return false;
    Esteso X, Y;
    return numeri::prova(f->GrigliaOsservati->item(r, FormRilievo::OX)->text(), X) &&
           numeri::prova(f->GrigliaOsservati->item(r, FormRilievo::OY)->text(), Y) && std::abs(X - x) <= 0.002L &&
           std::abs(Y - y) <= 0.002L;
}

QStringList colonna(QTableWidget *g, int c)
{
    QStringList v;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, c) && !g->item(r, c)->text().isEmpty())
            v << g->item(r, c)->text();
    return v;
}

} // namespace

class TestImportaStrumento : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void riempieLaFinestra();
    void puntiNotiDelFile_data();
    void puntiNotiDelFile();
    void scrittoAManoSoloDatabase();
    void selettoreDelleStazioni();
    void senzaOrientamentoLoDice();
    void righeRifiutate();
    void nonDatiStrumento();
    void salvaListati();
    void segnapostiNeiNomi();
    void dalMenuDelListatoEDellaFinestraPrincipale();
    void rigaDiComando();
    void unFileUnoStato();
    void visatePrimaDelBloccoDiStazione();
    void ilContenutoDecideIlFormato();
    void stazioneScrittaDallUtente();
    void salvaListatiSenzaFinestra_data();
    void salvaListatiSenzaFinestra();
    void decimaliMostratiValoriPieni();
    void unSoloAggiungiEDatabaseSubito();
    void entraNelloSchermo();
    void nessunaStazioneVuota();
    void poligonaleDelFile_data();
    void poligonaleDelFile();
    void usoSenzaFinestra_data();
    void usoSenzaFinestra();
    void testDellaStazioneSenzaFinestra_data();
    void testDellaStazioneSenzaFinestra();

private:
    std::unique_ptr<QTemporaryDir> m_cartella;
};

void TestImportaStrumento::init()
{
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    database::impostaCartella(m_cartella->path());
    // K1 of the GSI fixture is known; its stations are not.
    scriviDatabase({{"K1", {1197.538, 2031.287}}});
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    FormPolarCart->LMDButton1Click();
    messaggi::azzeraUltimoRiquadro();
}

void TestImportaStrumento::cleanup()
{
    finestra()->hide();
    FormPolarCart->hide();
    database::impostaCartella(QString());
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
}

// The first set-up: station from the file, K1 a reference (in the
// database), the rest observed; oriented at once; Enter adds to the listing.
void TestImportaStrumento::riempieLaFinestra()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    FormRilievo *f = finestra();
    QVERIFY(f->isVisible());
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("S1"));
    QCOMPARE(f->EditStazX->text(), QStringLiteral("1000"));
    QCOMPARE(f->EditStazY->text(), QStringLiteral("2000"));
    QVERIFY(!f->CheckLibera->isChecked());
    QCOMPARE(colonna(f->GrigliaRiferimenti, FormRilievo::RNome), QStringList({"K1"}));
    QCOMPARE(colonna(f->GrigliaOsservati, FormRilievo::ONome), QStringList({"101", "102", "103"}));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QVERIFY(f->BtnAggiungi->isDefault());
    QVERIFY(!pannello()->LabelOrientamento->isVisible() || pannello()->LabelOrientamento->text().isEmpty());

    // Enter: "Aggiungi al listato"; the points where the instrument put them.
    attiva(f);
    QTest::keyClick(f, Qt::Key_Return);
    const QStringList righe = FormPolarCart->ListBox1->righe();
    QCOMPARE(righe.size(), 7);
    QCOMPARE(righe[0], listato::rigaStazione("S1", 1000, 2000));
    const listato::Campi p101 = listato::EstraiCampi(righe[2]);
    QCOMPARE(p101.campo1, QStringLiteral("101"));
    QVERIFY(std::abs(numeri::leggi(p101.campo2) - 1087.280L) <= 0.0015L);
    QVERIFY(std::abs(numeri::leggi(p101.campo3) - 2087.280L) <= 0.0015L);
}

// sdr33-noti.sdr carries R1 and R2 (08 records, no backsight): S10 is known
// and observes both, circle turned by 50 gon; the second set-up stands on R1
// (no coordinates in its 02 record) and observes R2, circle turned by 120
// gon.  The database may hold R1 and R2 too: it goes first, and where it
// disagrees with the file by more than 1 mm the window names the point and
// both pairs.
void TestImportaStrumento::puntiNotiDelFile_data()
{
    QTest::addColumn<Punti>("database");
    QTest::addColumn<QString>("xR1"); // R1's north as the window uses it
    QTest::addColumn<bool>("discordi");

    QTest::newRow("solo nel file") << Punti{} << "2150" << false;
    QTest::newRow("anche nel database, uguali") << Punti{{"R1", {2150, 1080}}, {"R2", {1920, 1180}}} << "2150" << false;
    QTest::newRow("a un millimetro") << Punti{{"R1", {2150.001L, 1080}}} << "2150.001" << false;
    QTest::newRow("entro il millimetro") << Punti{{"R1", {2150.0007L, 1080}}} << "2150.0007" << false;
    QTest::newRow("diversi") << Punti{{"R1", {2150.05L, 1080}}} << "2150.05" << true;
}

void TestImportaStrumento::puntiNotiDelFile()
{
    QFETCH(Punti, database);
    QFETCH(QString, xR1);
    QFETCH(bool, discordi);
    if (!database.isEmpty())
        scriviDatabase(database);
    importaStrumento::apri(FormPolarCart, dati("sdr33-noti.sdr"));
    FormRilievo *f = finestra();
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("S10"));
    QCOMPARE(colonna(f->GrigliaRiferimenti, FormRilievo::RNome), QStringList({"R1", "R2"}));
    QCOMPARE(colonna(f->GrigliaOsservati, FormRilievo::ONome), QStringList({"P1", "P2"}));
    QCOMPARE(f->GrigliaRiferimenti->item(0, FormRilievo::RX)->text(), dec(xR1));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->risultato()->usati, 2);
    const QString riga = QStringLiteral("Punto R1: coordinate diverse nel database (X=Nord %1, Y=Est %2) e nel file "
                                        "(X=Nord %3, Y=Est %2), 50 mm: si usano quelle del database.")
                             .arg(dec("2150.050"), dec("1080.000"), dec("2150.000"));
    if (discordi) {
        QVERIFY2(f->LabelAvvisi->text().contains(riga), qPrintable(f->LabelAvvisi->text()));
    } else {
        QVERIFY2(!f->LabelAvvisi->text().contains(QStringLiteral("coordinate diverse")),
                 qPrintable(f->LabelAvvisi->text()));
        // Oriented as the circle was turned; the points where they are.
        QVERIFY2(std::abs(f->risultato()->omega - 50) <= 0.0003L, qPrintable(f->LabelRisultati->text()));
        QVERIFY(puntoA(f, "P1", 2030.123L, 1045.678L));
        QVERIFY(puntoA(f, "P2", 1985.432L, 962.21L));
    }
    QVERIFY(f->BtnAggiungi->isDefault());

    // On R1: its coordinates are the known point's, the database's first.
    pannello()->ComboStazioni->setCurrentIndex(1);
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("R1"));
    QVERIFY(!f->CheckLibera->isChecked());
    QCOMPARE(f->EditStazX->text(), dec(xR1));
    QCOMPARE(f->EditStazY->text(), QStringLiteral("1080"));
    QCOMPARE(colonna(f->GrigliaRiferimenti, FormRilievo::RNome), QStringList({"R2"}));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->LabelAvvisi->text().contains(QStringLiteral("Stazione: ") + riga), discordi);
    if (!discordi) {
        QVERIFY2(std::abs(f->risultato()->omega - 120) <= 0.0003L, qPrintable(f->LabelRisultati->text()));
        QVERIFY(puntoA(f, "P3", 2100, 1150));
    }
}

// A reference typed by the user (or a file row renamed) is looked up in
// the database only; a file row keeps its point when its tick is taken
// away and given back.
void TestImportaStrumento::scrittoAManoSoloDatabase()
{
    importaStrumento::apri(FormPolarCart, dati("sdr33-noti.sdr"));
    FormRilievo *f = finestra();
    QTableWidget *g = f->GrigliaRiferimenti;
    QVERIFY(f->risultato());
    g->item(1, FormRilievo::RNome)->setCheckState(Qt::Unchecked);
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->risultato()->usati, 1);
    g->item(1, FormRilievo::RNome)->setCheckState(Qt::Checked);
    QCOMPARE(f->risultato()->usati, 2);

    // A new row naming R2, a point only the file carries.
    const int nuova = 2;
    QCOMPARE(g->item(nuova, FormRilievo::RNome)->text(), QString());
    g->item(nuova, FormRilievo::RNome)->setText(QStringLiteral("R2"));
    g->item(nuova, FormRilievo::RHz)->setText(QStringLiteral("76.625"));
    QVERIFY(!f->risultato());
    QVERIFY2(f->LabelRisultati->text().contains(QStringLiteral("\"R2\" non è nel database dei punti noti")),
             qPrintable(f->LabelRisultati->text()));
    QCOMPARE(g->item(nuova, FormRilievo::RX)->text(), QString());
    g->removeRow(nuova);

    // The file's R2 row renamed to P9 and back: the database only, then
    // the file's point again.
    g->item(1, FormRilievo::RNome)->setText(QStringLiteral("P9"));
    QVERIFY(!f->risultato());
    QCOMPARE(g->item(1, FormRilievo::RX)->text(), QString());
    g->item(1, FormRilievo::RNome)->setText(QStringLiteral("R2"));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(g->item(1, FormRilievo::RX)->text(), QStringLiteral("1920"));

    // A station typed by name takes the database's coordinates only.
    f->EditNomeStaz->setText(QStringLiteral("R1"));
    emit f->EditNomeStaz->editingFinished();
    QCOMPARE(f->EditStazX->text(), QStringLiteral("2000"));
}

void TestImportaStrumento::selettoreDelleStazioni()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    QComboBox *c = pannello()->ComboStazioni;
    QCOMPARE(c->count(), 2);
    QCOMPARE(c->itemText(0), QStringLiteral("S1 (4 osservazioni)"));
    QCOMPARE(c->itemText(1), QStringLiteral("S2 (2 osservazioni)"));
    c->setCurrentIndex(1);
    QCOMPARE(finestra()->EditNomeStaz->text(), QStringLiteral("S2"));
    QCOMPARE(finestra()->EditStazX->text(), QStringLiteral("1150"));
    QCOMPARE(colonna(finestra()->GrigliaOsservati, FormRilievo::ONome), QStringList({"201", "202"}));
    c->setCurrentIndex(0);
    QCOMPARE(finestra()->EditNomeStaz->text(), QStringLiteral("S1"));
}

// S2 has no known point and no orientation: not taken as oriented; the
// user's "Letture già orientate" lets its points into the listing.
void TestImportaStrumento::senzaOrientamentoLoDice()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    PannelloStrumento *p = pannello();
    p->ComboStazioni->setCurrentIndex(1);
    QVERIFY(!finestra()->risultato());
    QVERIFY(p->LabelOrientamento->text().contains(QStringLiteral("le letture non sono orientate")));
    QVERIFY(p->CheckOrientate->isVisibleTo(finestra()));
    QVERIFY(!p->BtnAggiungiOrientate->isEnabled());

    p->CheckOrientate->setChecked(true);
    QVERIFY(p->BtnAggiungiOrientate->isEnabled());
    QVERIFY(p->BtnAggiungiOrientate->isDefault());
    p->BtnAggiungiOrientate->click();
    const QStringList righe = FormPolarCart->ListBox1->righe();
    QCOMPARE(righe.size(), 5);
    QCOMPARE(righe[0], listato::rigaStazione("S2", 1150, 2100));
    const listato::Campi p201 = listato::EstraiCampi(righe[2]);
    QCOMPARE(p201.campo1, QStringLiteral("201"));
    QVERIFY(std::abs(numeri::leggi(p201.campo2) - 1109.967L) <= 0.0015L);
    QVERIFY(std::abs(numeri::leggi(p201.campo3) - 2059.811L) <= 0.0015L);
}

void TestImportaStrumento::righeRifiutate()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-rotta.gsi"));
    QListWidget *l = pannello()->ListaScartate;
    QCOMPARE(l->count(), 13);
    QVERIFY(l->item(0)->text().startsWith(QStringLiteral("Riga 2: ")));
    QVERIFY(l->item(12)->text().startsWith(QStringLiteral("Riga 15: ")));
    QCOMPARE(pannello()->LabelScartate->text(), QStringLiteral("Righe non lette: 13"));
    // The rest is read: the one good observation.
    QCOMPARE(colonna(finestra()->GrigliaOsservati, FormRilievo::ONome), QStringList({"112"}));
}

// No raw file at all: one message and nothing changes.
void TestImportaStrumento::nonDatiStrumento()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    const QString prima = finestra()->EditNomeStaz->text();
    const QString testo = m_cartella->filePath("relazione.gsi");
    QFile t(testo);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("Relazione tecnica del rilievo\n");
    t.close();
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    QVERIFY(!protetto([&] { importaStrumento::apri(FormPolarCart, testo); }));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("non contiene dati di uno strumento")));
    QCOMPARE(finestra()->EditNomeStaz->text(), prima);
    QCOMPARE(pannello()->ComboStazioni->count(), 2);
}

// Every set-up's listing in a folder, named after the station; a set-up
// that cannot be oriented is named in the message and not written.
void TestImportaStrumento::salvaListati()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    QTemporaryDir cartella;
    dialoghiFile::impostaProssimoNome(cartella.path());
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    pannello()->BtnSalvaListati->click();
    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Salva listati…"));
    QVERIFY(QFile::exists(cartella.filePath("S1.zeqpc")));
    QVERIFY(!QFile::exists(cartella.filePath("S2.zeqpc")));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Stazione S2")));
    // The file is what "Aggiungi al listato" puts in the listing.
    const QStringList salvato = listato::carica(cartella.filePath("S1.zeqpc"));
    finestra()->BtnAggiungi->click();
    QCOMPARE(salvato, FormPolarCart->ListBox1->righe());

    // With S2's readings said oriented, both are written; S1's file, there
    // already, is replaced only once the user said so.
    pannello()->ComboStazioni->setCurrentIndex(1);
    pannello()->CheckOrientate->setChecked(true);
    for (const int risposta : {int(QMessageBox::Cancel), int(QMessageBox::Yes)}) {
        QFile vecchio(cartella.filePath("S1.zeqpc"));
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("Stazione: S1; X=Nord: 1; Y=Est: 2\r\n");
        vecchio.close();
        dialoghiFile::impostaProssimoNome(cartella.path());
        messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(risposta));
        if (risposta == QMessageBox::Yes)
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        messaggi::azzeraUltimoRiquadro();
        pannello()->BtnSalvaListati->click();
        QCOMPARE(messaggi::risposteInAttesa(), 0);
        if (risposta == QMessageBox::Cancel) {
            const QString domanda = messaggi::ultimoRiquadro().testo;
            QVERIFY2(domanda.contains(QStringLiteral("S1.zeqpc")) && !domanda.contains(QStringLiteral("S2.zeqpc")),
                     qPrintable(domanda));
            QCOMPARE(listato::carica(cartella.filePath("S1.zeqpc")).size(), 1);
            QVERIFY(!QFile::exists(cartella.filePath("S2.zeqpc")));
        }
    }
    QCOMPARE(listato::carica(cartella.filePath("S1.zeqpc")), salvato);
    QCOMPARE(listato::carica(cartella.filePath("S2.zeqpc")).size(), 5);
}

// A "%3" in the file's name and a "%2" in the folder's stay as written: the
// counts after them are not put in their place.
void TestImportaStrumento::segnapostiNeiNomi()
{
    const QString file = m_cartella->filePath("rilievo %3.gsi");
    QVERIFY(QFile::copy(dati("gsi8-stazioni.gsi"), file));
    importaStrumento::apri(FormPolarCart, file);
    QVERIFY2(pannello()->LabelFile->text().startsWith(QStringLiteral("rilievo %3.gsi (Leica GSI-8): 2 stazioni, ")),
             qPrintable(pannello()->LabelFile->text()));

    QTemporaryDir cartella(QDir::tempPath() + QStringLiteral("/listati %2-XXXXXX"));
    QVERIFY(cartella.isValid());
    dialoghiFile::impostaProssimoNome(cartella.path());
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    pannello()->BtnSalvaListati->click();
    const QString testo = messaggi::ultimoRiquadro().testo;
    const QString atteso =
        QStringLiteral("Listati salvati in ") + QDir::toNativeSeparators(cartella.path()) + QStringLiteral(": 1.");
    QVERIFY2(testo.startsWith(atteso), qPrintable(testo));
}

void TestImportaStrumento::dalMenuDelListatoEDellaFinestraPrincipale()
{
    // The worksheet listing's context menu.
    QMenu menu;
    FormPolarCart->costruisciMenuListato(menu);
    QAction *voce = nullptr;
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Importa dati strumento…"))
            voce = a;
    QVERIFY(voce);
    // A database without K1: the SDR33 file's backsight bearing orients S1.
    QTemporaryDir vuota;
    database::impostaCartella(vuota.path());
    dialoghiFile::impostaProssimoNome(dati("sdr33-stazioni.sdr"));
    voce->trigger();
    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Importa dati strumento…"));
    QCOMPARE(finestra()->EditNomeStaz->text(), QStringLiteral("S1"));
    QVERIFY(pannello()->LabelFile->text().contains(QStringLiteral("Sokkia SDR33")));
    // S1 there has no known point in the database but its backsight bearing.
    QVERIFY(pannello()->LabelOrientamento->text().contains(QStringLiteral("orientata dal file sul punto K1")));
    // K1 is also a known point of the file (an 08 record), 128.609 m from
    // S1, measured at 150 m: the orientation on it is held back, named,
    // until the user confirms it.
    QVERIFY2(finestra()->LabelFuori->text().contains(QStringLiteral("K1")) &&
                 finestra()->LabelFuori->text().contains(dec(QStringLiteral("128.609"))),
             qPrintable(finestra()->LabelFuori->text()));
    QVERIFY(!finestra()->BtnAggiungi->isEnabled());
    QVERIFY(finestra()->CheckConferma->isVisibleTo(finestra()));
    finestra()->CheckConferma->setChecked(true);
    QVERIFY(finestra()->BtnAggiungi->isEnabled());

    // The main window's context menu.
    QAction *principale = FormMain->findChild<QAction *>(QStringLiteral("AzioneDatiStrumento"));
    QVERIFY(principale);
    QCOMPARE(principale->text(), QStringLiteral("Importa dati strumento…"));
    dialoghiFile::impostaProssimoNome(dati("gsi16-facce.gsi"));
    principale->trigger();
    QCOMPARE(finestra()->EditNomeStaz->text(), QStringLiteral("ST7"));
}

// zeqombrex FILE.GSI: the survey window over the polar-to-cartesian worksheet.
void TestImportaStrumento::rigaDiComando()
{
    const QString maiuscolo = m_cartella->filePath("GIORNO.GSI");
    QVERIFY(QFile::copy(dati("gsi8-stazioni.gsi"), maiuscolo));
    // The worksheet comes up modally under the survey window: closed again
    // once it is up, so that the test goes on.
    QTimer chiudi;
    connect(&chiudi, &QTimer::timeout, FormPolarCart, [&chiudi] {
        if (FormPolarCart->isVisible()) {
            chiudi.stop();
            FormPolarCart->hide();
        }
    });
    chiudi.start(20);
    rigaComando::apriListato({QStringLiteral("zeqombrex"), maiuscolo});
    QTRY_VERIFY(finestra()->isVisible());
    QCOMPARE(finestra()->EditNomeStaz->text(), QStringLiteral("S1"));
    QCOMPARE(pannello()->ComboStazioni->count(), 2);
    QTRY_VERIFY(!chiudi.isActive());
    QTRY_VERIFY(!FormPolarCart->isVisible());
}

// A file of known points only, after one with set-ups: nothing of the
// first stays on screen, nothing of it can be stored; the file's points are
// listed and stored.
void TestImportaStrumento::unFileUnoStato()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    QVERIFY(finestra()->BtnMemorizza->isEnabled());
    const QString elenco = m_cartella->filePath("coordinate.gsi");
    QFile f(elenco);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("110001+000000C1 81..00+02000000 82..00+01100000\r\n"
            "110002+000000C2 81..00+02100000 82..00+01000000\r\n");
    f.close();
    importaStrumento::apri(FormPolarCart, elenco);
    QCOMPARE(pannello()->ComboStazioni->count(), 0);
    QCOMPARE(finestra()->EditNomeStaz->text(), QString());
    QCOMPARE(colonna(finestra()->GrigliaOsservati, FormRilievo::ONome), QStringList());
    QCOMPARE(colonna(finestra()->GrigliaRiferimenti, FormRilievo::RNome), QStringList());
    // The file's own points are listed and are what "Memorizza nel
    // database" stores: C1 and C2 beside K1, none of the first file's.
    QCOMPARE(pannello()->ListaNoti->count(), 2);
    QVERIFY(pannello()->ListaNoti->item(0)->text().startsWith(QStringLiteral("C1: X=Nord ") + dec("1100.000")));
    QVERIFY(finestra()->BtnMemorizza->isEnabled());
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    finestra()->BtnMemorizza->click();
    QVERIFY2(messaggi::ultimoRiquadro().testo.startsWith(QStringLiteral("Punti memorizzati nel database: 2.")),
             qPrintable(messaggi::ultimoRiquadro().testo));
    QStringList nomi;
    const auto punti = LeggiPunti();
    for (const TRecordPunto &r : *punti)
        nomi << r.Nome();
    QCOMPARE(nomi, QStringList({"K1", "C1", "C2"}));
}

// Leica's free station and resection layout: the sightings of a set-up's
// references come before its station block.  S1 (known, no reference of
// its own) is not oriented on S2's sighting of R1; S2 orients on it, its
// measured distance checking it; S3 on R1 and R2.
void TestImportaStrumento::visatePrimaDelBloccoDiStazione()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-libera-prima.gsi"));
    QComboBox *c = pannello()->ComboStazioni;
    QCOMPARE(c->count(), 3);
    QCOMPARE(c->itemText(0), QStringLiteral("S1 (2 osservazioni)"));
    QCOMPARE(c->itemText(1), QStringLiteral("S2 (2 osservazioni)"));
    QCOMPARE(c->itemText(2), QStringLiteral("S3 (3 osservazioni)"));
    QVERIFY(!finestra()->risultato());
    QCOMPARE(colonna(finestra()->GrigliaRiferimenti, FormRilievo::RNome), QStringList());

    const struct
    {
        int indice;
        QStringList riferimenti;
        const char *punto;
        Esteso x, y;
    } attese[] = {{1, {"R1"}, "201", 1010, 2030}, {2, {"R1", "R2"}, "301", 1050, 2060}};
    for (const auto &a : attese) {
        c->setCurrentIndex(a.indice);
        QCOMPARE(colonna(finestra()->GrigliaRiferimenti, FormRilievo::RNome), a.riferimenti);
        QVERIFY2(finestra()->risultato(), qPrintable(finestra()->LabelRisultati->text()));
        QVERIFY(finestra()->LabelFuori->text().isEmpty());
        QVERIFY(finestra()->LabelAvvisi->text().contains(QStringLiteral("prima del blocco della stazione")));
        QVERIFY2(puntoA(finestra(), a.punto, a.x, a.y), a.punto);
    }
}

// A download named .txt, framed by the serial transfer's bytes, with CR
// line ends: read by its content from the dialog and the command line; the
// dialog offers the raw types, .txt, .raw and every file.
void TestImportaStrumento::ilContenutoDecideIlFormato()
{
    QFile sdr(dati("sdr33-stazioni.sdr"));
    QVERIFY(sdr.open(QIODevice::ReadOnly));
    const QByteArray righe = sdr.readAll().replace("\r\n", "\r").replace('\n', '\r');
    const QString scarico = m_cartella->filePath("scarico.txt");
    QFile f(scarico);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\x02" + righe +
            "\x03"
            "3A");
    f.close();

    dialoghiFile::impostaProssimoNome(scarico);
    importaStrumento::importa(FormPolarCart);
    const QString filtro = dialoghiFile::ultimaRichiesta().filtro;
    for (const char *tipo : {"*.gsi", "*.sdr", "*.txt", "*.raw", "(*)"})
        QVERIFY2(filtro.contains(QLatin1String(tipo)), qPrintable(filtro));
    QVERIFY(pannello()->LabelFile->text().startsWith(QStringLiteral("scarico.txt (Sokkia SDR33)")));
    QCOMPARE(pannello()->ComboStazioni->count(), 2);
    QCOMPARE(pannello()->LabelScartate->text(), QStringLiteral("Tutte le righe del file sono state lette."));

    finestra()->hide();
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    finestra()->hide();
    QTimer chiudi;
    connect(&chiudi, &QTimer::timeout, FormPolarCart, [&chiudi] {
        if (FormPolarCart->isVisible()) {
            chiudi.stop();
            FormPolarCart->hide();
        }
    });
    chiudi.start(20);
    rigaComando::apriListato({QStringLiteral("zeqombrex"), scarico});
    QTRY_VERIFY(finestra()->isVisible());
    QVERIFY(pannello()->LabelFile->text().startsWith(QStringLiteral("scarico.txt (Sokkia SDR33)")));
    QTRY_VERIFY(!chiudi.isActive());
}

// A set-up on an unnamed point with no coordinates: the name and
// coordinates the user types are the station's, readings already oriented.
void TestImportaStrumento::stazioneScrittaDallUtente()
{
    const QString file = m_cartella->filePath("senza-stazione.gsi");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("110001+00000101 21.102+10000000 22.102+10000000 31..00+00010000\r\n");
    f.close();
    importaStrumento::apri(FormPolarCart, file);
    PannelloStrumento *p = pannello();
    p->CheckOrientate->setChecked(true);
    QVERIFY(!p->BtnAggiungiOrientate->isEnabled());
    finestra()->CheckLibera->setChecked(false);
    QTest::keyClicks(finestra()->EditNomeStaz, QStringLiteral("P7"));
    QTest::keyClicks(finestra()->EditStazX, QStringLiteral("500"));
    QTest::keyClicks(finestra()->EditStazY, QStringLiteral("800"));
    QVERIFY2(p->BtnAggiungiOrientate->isEnabled(), qPrintable(p->LabelOrientamento->text()));
    p->BtnAggiungiOrientate->click();
    const QStringList righe = FormPolarCart->ListBox1->righe();
    QCOMPARE(righe.size(), 3);
    QCOMPARE(righe[0], listato::rigaStazione("P7", 500, 800));
    const listato::Campi p101 = listato::EstraiCampi(righe[2]);
    QVERIFY(std::abs(numeri::leggi(p101.campo2) - 500) <= 0.0015L);
    QVERIFY(std::abs(numeri::leggi(p101.campo3) - 810) <= 0.0015L);
}

namespace {

struct Esecuzione
{
    int stato = -1;
    QString uscita, errori;
};

// The program run as a script runs it: no display.
Esecuzione esegui(const QStringList &argomenti)
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("DISPLAY"));
    ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
    ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(ZEQ_PROGRAMMA), argomenti);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

void TestImportaStrumento::salvaListatiSenzaFinestra_data()
{
    QTest::addColumn<QList<int>>("righe"); // of gsi8-libera-prima.gsi, from 0; empty: all
    QTest::addColumn<int>("stato");
    QTest::addColumn<QStringList>("file");
    // S1 cannot be oriented: not saved, status 1.
    QTest::newRow("tre stazioni") << QList<int>{} << 1 << QStringList{"S2.zeqpc", "S3.zeqpc"};
    // S3 alone, checked by redundancy and distances: status 0.
    QTest::newRow("una stazione controllata") << QList<int>{0, 1, 8, 9, 10, 11} << 0 << QStringList{"S3.zeqpc"};
    // S3 on R1 alone, without its distance: saved unchecked, status 1.
    QTest::newRow("senza controllo") << QList<int>{0, 1, -8, 10, 11} << 1 << QStringList{"S3.zeqpc"};
}

// The command line does what "Salva listati…" does: the same files, the
// same lines, and an exit status that tells whether every set-up was saved
// with a check.
void TestImportaStrumento::salvaListatiSenzaFinestra()
{
    QFETCH(QList<int>, righe);
    QFETCH(int, stato);
    QFETCH(QStringList, file);
    QString grezzo = dati("gsi8-libera-prima.gsi");
    if (!righe.isEmpty()) {
        QFile f(grezzo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> tutte = f.readAll().split('\n');
        QByteArray scelte;
        for (int r : righe)
            // A negative index: that line without its distance word.
            scelte += (r < 0 ? tutte[-r].left(tutte[-r].indexOf(" 31..")) + "\r" : tutte[r]) + '\n';
        grezzo = m_cartella->filePath("parte.gsi");
        QFile g(grezzo);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(scelte);
    }

    QTemporaryDir finestraDir, scriptDir;
    importaStrumento::apri(FormPolarCart, grezzo);
    dialoghiFile::impostaProssimoNome(finestraDir.path());
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    pannello()->BtnSalvaListati->click();
    const QStringList riquadro = messaggi::ultimoRiquadro().testo.split(u'\n');
    QCOMPARE(messaggi::ultimoRiquadro().icona == QMessageBox::Information, stato == 0);

    const Esecuzione e = esegui({QStringLiteral("--salva-listati"), scriptDir.path(), grezzo,
                                 QStringLiteral("--database"), database::percorso()});
    QCOMPARE(e.stato, stato);
    QVERIFY2(e.errori.isEmpty(), qPrintable(e.errori));
    QCOMPARE(e.uscita.split(u'\n', Qt::SkipEmptyParts), riquadro.mid(1));
    QCOMPARE(QDir(scriptDir.path()).entryList(QDir::Files), file);
    for (const QString &nome : file)
        QCOMPARE(listato::carica(QDir(scriptDir.path()).filePath(nome)),
                 listato::carica(QDir(finestraDir.path()).filePath(nome)));
}

// Readings averaged from two faces are shown to the worksheet's decimals
// (gon 4, metres 3); the computation takes the full values.
void TestImportaStrumento::decimaliMostratiValoriPieni()
{
    importaStrumento::apri(FormPolarCart, dati("sdr33-stazioni.sdr"));
    FormRilievo *f = finestra();
    const auto decimali = [](const QString &t) {
        const qsizetype i = t.indexOf(numeri::separatoreDecimale());
        return i < 0 ? 0 : int(t.size() - i - 1);
    };
    const int p102 = rigaDi(f->GrigliaOsservati, QStringLiteral("P102"));
    QVERIFY(p102 >= 0);
    const QString hz = f->GrigliaOsservati->item(p102, FormRilievo::OHz)->text();
    const QString d = f->GrigliaOsservati->item(p102, FormRilievo::ODistanza)->text();
    QVERIFY2(decimali(hz) == 4 && decimali(d) == 3, qPrintable(hz + QLatin1Char(' ') + d));
    // Inside, the full value: the results are those of the readings as read.
    f->CheckConferma->setChecked(true);
    QVERIFY(f->risultato());
    const rilievo::Osservazione *o = nullptr;
    for (const rilievo::Osservazione &x : pannello()->dati().stazioni[0].osservazioni)
        if (x.punto == QStringLiteral("P102"))
            o = &x;
    QVERIFY(o);
    const TPolare polare = rilievo::polareOsservata(*f->risultato(), o->hz, *o->distanzaOrizzontale());
    const TPuntoXY atteso = PolariCartesiane(TPuntoXY{5000, 3000}, polare);
    QVERIFY(puntoA(f, "P102", atteso.X, atteso.Y));
}

// S2 of gsi8-stazioni.gsi has no known point: one "Aggiungi al listato"
// shown, the panel's.  R9 stored in the database while the window is open
// and typed as a reference orients the set-up at once: the window's button
// is then the one shown, and the panel's red line is gone.
void TestImportaStrumento::unSoloAggiungiEDatabaseSubito()
{
    importaStrumento::apri(FormPolarCart, dati("gsi8-stazioni.gsi"));
    FormRilievo *f = finestra();
    pannello()->ComboStazioni->setCurrentIndex(1);
    const auto aggiungi = [f] {
        int n = 0;
        for (QPushButton *b : f->findChildren<QPushButton *>())
            n += b->text() == QStringLiteral("Aggiungi al listato") && b->isVisibleTo(f);
        return n;
    };
    QCOMPARE(aggiungi(), 1);
    QVERIFY(pannello()->BtnAggiungiOrientate->isVisibleTo(f));
    QCOMPARE(pannello()->LabelOrientamento->styleSheet().isEmpty(), false);

    // S2 at (1150, 2100); R9 due north 100 m, read at 0 gon.
    scriviDatabase({{"R9", {1250, 2100}}});
    QTableWidget *g = f->GrigliaRiferimenti;
    g->item(0, FormRilievo::RNome)->setText(QStringLiteral("R9"));
    g->item(0, FormRilievo::RHz)->setText(QStringLiteral("0"));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(aggiungi(), 1);
    QVERIFY(f->BtnAggiungi->isVisibleTo(f));
    QVERIFY(pannello()->LabelOrientamento->styleSheet().isEmpty());
}

// A set-up of hundreds of observations without distance, its only
// reference unticked, every list of the panel shown: the window still fits
// a 1280×1024 screen.
void TestImportaStrumento::entraNelloSchermo()
{
    QByteArray b = "110001+000000S1 84..10+02000000 85..10+01000000\r\n"
                   "110002+000000K1 21.102+01000000 22.102+10000000 31..00+00200000\r\n"
                   "110003+000000C1 81..00+02000000 82..00+01100000\r\n"
                   "110004+00000BAD 21.102+%%%%%%%%\r\n";
    for (int i = 0; i < 400; ++i)
        b += QStringLiteral("11%1+%2 21.102+%3\r\n")
                 .arg(i % 10000, 4, 10, QLatin1Char('0'))
                 .arg(QString::number(1000 + i).rightJustified(8, u'0'))
                 .arg(i * 100000 % 40000000, 8, 10, QLatin1Char('0'))
                 .toLatin1();
    const QString file = m_cartella->filePath("lungo.gsi");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    importaStrumento::apri(FormPolarCart, file);
    FormRilievo *w = finestra();
    QVERIFY(pannello()->ListaNoti->isVisibleTo(w));
    QVERIFY(pannello()->ListaScartate->isVisibleTo(w));
    w->GrigliaRiferimenti->item(0, FormRilievo::RNome)->setCheckState(Qt::Unchecked);
    QCoreApplication::processEvents();
    QVERIFY2(w->minimumSizeHint().height() <= 960, qPrintable(QString::number(w->minimumSizeHint().height())));
    QVERIFY2(w->height() <= 960, qPrintable(QString::number(w->height())));
    QVERIFY2(w->minimumSizeHint().width() <= 1280, qPrintable(QString::number(w->minimumSizeHint().width())));
}

// A station block followed at once by another: nothing of the first to
// choose in the selector.
void TestImportaStrumento::nessunaStazioneVuota()
{
    const QString file = m_cartella->filePath("due-blocchi.gsi");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("110001+000000S1 84..10+02000000 85..10+01000000\r\n"
            "110002+000000S2 84..10+02100000 85..10+01100000\r\n"
            "110003+00000201 21.102+10000000 22.102+10000000 31..00+00010000\r\n");
    f.close();
    importaStrumento::apri(FormPolarCart, file);
    QComboBox *c = pannello()->ComboStazioni;
    QCOMPARE(c->count(), 1);
    QCOMPARE(c->itemText(0), QStringLiteral("S2 (1 osservazioni)"));
}

void TestImportaStrumento::poligonaleDelFile_data()
{
    QTest::addColumn<QString>("file"); // empty: a file of one set-up, written here
    QTest::addColumn<int>("messe");
    QTest::newRow("poligonale collegata") << "poligonale-collegata.gsi" << 5;
    QTest::newRow("due stazioni libere") << "stazioni-libere.gsi" << 2;
    QTest::newRow("una sola stazione") << QString() << 1;
}

// "Poligonale…" of the window with a raw file: from two set-ups on, the
// network window on that very file, beside the same worksheet, with the
// window's a priori precision; with one set-up, disabled and saying why.
void TestImportaStrumento::poligonaleDelFile()
{
    QFETCH(QString, file);
    QFETCH(int, messe);
    CancellaPunto(QStringLiteral("K1")); // the files' own known points alone
    if (file.isEmpty()) {
        file = m_cartella->filePath("una.gsi");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("110001+000000S1 84..10+02000000 85..10+01000000\r\n"
                "110002+000000K1 21.102+01000000 22.102+10000000 31..00+00200000\r\n"
                "110003+00000201 21.102+10000000 22.102+10000000 31..00+00010000\r\n");
    } else {
        file = dati(file.toUtf8().constData());
    }
    importaStrumento::apri(FormPolarCart, file);
    FormRilievo *w = finestra();
    QCOMPARE(pannello()->ComboStazioni->count(), messe);
    QVERIFY(w->BtnPoligonale->isVisible());
    QCOMPARE(w->BtnPoligonale->isEnabled(), messe > 1);
    if (messe == 1) {
        QVERIFY2(w->BtnPoligonale->toolTip().contains(QStringLiteral("una sola messa in stazione")),
                 qPrintable(w->BtnPoligonale->toolTip()));
        return;
    }
    w->EditPrecDirezioni->setText(QStringLiteral("1,5"));
    clic(w->BtnPoligonale);
    FormPoligonale *p = FormPolarCart->findChild<FormPoligonale *>();
    QVERIFY(p && p->isVisible());
    QVERIFY2(p->LabelFile->text().startsWith(QFileInfo(file).fileName() + QStringLiteral(": ") +
                                             QString::number(messe) + QStringLiteral(" messe in stazione")),
             qPrintable(p->LabelFile->text()));
    QVERIFY(p->esito());
    QCOMPARE(p->EditPrecisione->text(), QStringLiteral("1,5 2 2 1"));
    QCOMPARE(p->esito()->opzioni.precisione.direzioneCc, Esteso(1.5));
    w->EditPrecDirezioni->setText(QStringLiteral("3"));
    p->hide();
}

void TestImportaStrumento::usoSenzaFinestra_data()
{
    QTest::addColumn<QStringList>("argomenti"); // CARTELLA stands for an empty folder
    QTest::addColumn<int>("stato");
    QTest::addColumn<QString>("uscita");
    QTest::addColumn<QString>("errori");
    const QString grezzo = dati("gsi8-libera-prima.gsi");
    QTest::newRow("aiuto") << QStringList{"--help"} << 0 << "--salva-listati CARTELLA FILE"
                           << "";
    QTest::newRow("aiuto: precisione e test") << QStringList{"--help"} << 0 << "test χ² NON superato"
                                              << "";
    QTest::newRow("manca il file") << QStringList{"--salva-listati", "CARTELLA"} << 2 << ""
                                   << "vuole la cartella";
    QTest::newRow("database che non c'è")
        << QStringList{"--salva-listati", "CARTELLA", grezzo, "--database", "/nessuna/Database.zqpt"} << 2 << ""
        << "/nessuna/Database.zqpt non esiste";
    QTest::newRow("non dati strumento") << QStringList{"--salva-listati", "CARTELLA",
                                                       QStringLiteral(ZEQ_DATI_RILIEVO "/../tst_gsi.cpp")}
                                        << 2 << ""
                                        << "non è un file GSI";
}

// --help describes the use; a use that cannot be done says why on standard
// error with status 2, and writes nothing.
void TestImportaStrumento::usoSenzaFinestra()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, stato);
    QFETCH(QString, uscita);
    QFETCH(QString, errori);
    QTemporaryDir cartella;
    argomenti.replaceInStrings(QStringLiteral("CARTELLA"), cartella.path());
    const Esecuzione e = esegui(argomenti);
    QCOMPARE(e.stato, stato);
    QVERIFY2(e.uscita.contains(uscita), qPrintable(e.uscita));
    QVERIFY2(e.errori.contains(errori), qPrintable(e.errori));
    QVERIFY(QDir(cartella.path()).isEmpty());
}

namespace {

// A GSI-8 set-up on the known station ST (5000; 3000) with four references
// some 300 m away, carried by the file, the circle turned by 50 gon: the
// readings (to 0,1 cc) and distances (to the mm) off the true ones by a
// few cc and mm, as measured, plus the blunder in cc on R3's direction.
QByteArray stazioneConRiferimenti(double erroreR3Cc)
{
    const TPuntoXY st{5000, 3000};
    const QList<std::pair<QString, TPuntoXY>> rr = {
        {"R1", {5280, 3110}}, {"R2", {4900, 3290}}, {"R3", {4710, 2920}}, {"R4", {5150, 2730}}};
    const double scartiCc[] = {3, -4, 2, -1}, scartiMm[] = {2, -3, 1, 2};
    const auto parola = [](const char *codice, qint64 valore) {
        return QStringLiteral("%1%2%3 ")
            .arg(QLatin1String(codice), valore < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            .arg(std::abs(valore), 8, 10, QLatin1Char('0'));
    };
    QString t;
    int riga = 1;
    const auto inizio = [&](const QString &nome) {
        return QStringLiteral("11%1+%2 ").arg(riga++, 4, 10, QLatin1Char('0')).arg(nome.rightJustified(8, u'0'));
    };
    for (const auto &[nome, p] : rr)
        t += inizio(nome) + parola("81..00", std::llround(double(p.Y) * 1000)) +
             parola("82..00", std::llround(double(p.X) * 1000)) + QStringLiteral("\r\n");
    t += inizio(QStringLiteral("ST")) + parola("84..10", std::llround(double(st.Y) * 1000)) +
         parola("85..10", std::llround(double(st.X) * 1000)) + QStringLiteral("\r\n");
    for (int i = 0; i < rr.size(); ++i) {
        const TPolare p = CartesianePolari(st, rr[i].second);
        double hz = double(p.Angolo) - 50 + (scartiCc[i] + (i == 2 ? erroreR3Cc : 0)) / 10000;
        hz = std::fmod(hz + 400, 400);
        t += inizio(rr[i].first) + parola("21.102", std::llround(hz * 100000)) + parola("22.102", 10000000) +
             parola("31..00", std::llround(double(p.Distanza) * 1000 + scartiMm[i])) + QStringLiteral("\r\n");
    }
    t += inizio(QStringLiteral("P1")) + parola("21.102", 1234567) + parola("22.102", 10000000) +
         parola("31..00", 45678) + QStringLiteral("\r\n");
    return t.toLatin1();
}

} // namespace

void TestImportaStrumento::testDellaStazioneSenzaFinestra_data()
{
    QTest::addColumn<double>("erroreCc");
    QTest::addColumn<QString>("precisione");
    QTest::addColumn<int>("stato");
    QTest::addColumn<QStringList>("nellaRiga");
    QTest::addColumn<QString>("errori");
    QTest::newRow("misure come la precisione") << 0.0 << "3 2 2 1" << 0 << QStringList{"test χ² superato"} << "";
    QTest::newRow("errore grossolano su R3")
        << 80.0 << "3 2 2 1" << 1
        << QStringList{"test χ² NON superato", "probabile errore grossolano: la direzione verso R3"} << "";
    // The same readings judged with a precision ten times finer fail too.
    QTest::newRow("precisione troppo ottimistica")
        << 0.0 << "0,3 0,2 0 0" << 1 << QStringList{"test χ² NON superato", "direzioni 0,3 cc"} << "";
    QTest::newRow("precisione illeggibile") << 0.0 << "3 2 x 1" << 2 << QStringList{} << "--precisione";
}

// --salva-listati adjusts each set-up with the precision given: its line
// says the global test's outcome and the likely blunder by name, and a
// set-up whose observations disagree with the precision makes the exit
// status 1 (the listing is still written).
void TestImportaStrumento::testDellaStazioneSenzaFinestra()
{
    QFETCH(double, erroreCc);
    QFETCH(QString, precisione);
    QFETCH(int, stato);
    QFETCH(QStringList, nellaRiga);
    QFETCH(QString, errori);
    const QString grezzo = m_cartella->filePath("stazione.gsi");
    QFile f(grezzo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(stazioneConRiferimenti(erroreCc));
    f.close();
    QTemporaryDir cartella;
    const Esecuzione e =
        esegui({QStringLiteral("--salva-listati"), cartella.path(), grezzo, QStringLiteral("--database"),
                database::percorso(), QStringLiteral("--precisione"), precisione});
    QCOMPARE(e.stato, stato);
    QVERIFY2(e.errori.contains(errori), qPrintable(e.errori));
    if (stato == 2) {
        QVERIFY(QDir(cartella.path()).isEmpty());
        return;
    }
    QVERIFY2(e.errori.isEmpty(), qPrintable(e.errori));
    for (const QString &parte : nellaRiga)
        QVERIFY2(e.uscita.contains(parte), qPrintable(e.uscita));
    if (stato == 0)
        QVERIFY2(!e.uscita.contains(QStringLiteral("errore grossolano")), qPrintable(e.uscita));
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files), QStringList{"ST.zeqpc"});
}

ZEQ_TEST_MAIN(TestImportaStrumento)
#include "tst_importastrumento.moc"
