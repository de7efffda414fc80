// A total station's raw file in "Rilievo celerimetrico": the window filled
// from the file with the database's known points and the file's own as
// references (the database first, a disagreement named), the set-up
// selector, the refused lines, a set-up with no orientation said so and
// "Letture già orientate", "Salva listati…", the menu entries and the
// command line.  Real files (the core tests' fixtures), real windows.
#include "Ambiente.h"
#include "database/DatabasePunti.h"
#include "gui/app/FormMain.h"
#include "gui/app/RigaComando.h"
#include "gui/fogli/FormPolarCart.h"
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
#include <QLabel>
#include <QListWidget>
#include <QMenu>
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

TFormRilievo *finestra()
{
    return TFormRilievo::perFoglio(FormPolarCart);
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
bool puntoA(TFormRilievo *f, const QString &nome, Esteso x, Esteso y)
{
    const int r = rigaDi(f->GrigliaOsservati, nome);
    if (r < 0)
        return false;
    Esteso X, Y;
    return numeri::prova(f->GrigliaOsservati->item(r, TFormRilievo::OX)->text(), X) &&
           numeri::prova(f->GrigliaOsservati->item(r, TFormRilievo::OY)->text(), Y) && std::abs(X - x) <= 0.002L &&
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
    TFormRilievo *f = finestra();
    QVERIFY(f->isVisible());
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("S1"));
    QCOMPARE(f->EditStazX->text(), QStringLiteral("1000"));
    QCOMPARE(f->EditStazY->text(), QStringLiteral("2000"));
    QVERIFY(!f->CheckLibera->isChecked());
    QCOMPARE(colonna(f->GrigliaRiferimenti, TFormRilievo::RNome), QStringList({"K1"}));
    QCOMPARE(colonna(f->GrigliaOsservati, TFormRilievo::ONome), QStringList({"101", "102", "103"}));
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
    TFormRilievo *f = finestra();
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("S10"));
    QCOMPARE(colonna(f->GrigliaRiferimenti, TFormRilievo::RNome), QStringList({"R1", "R2"}));
    QCOMPARE(colonna(f->GrigliaOsservati, TFormRilievo::ONome), QStringList({"P1", "P2"}));
    QCOMPARE(f->GrigliaRiferimenti->item(0, TFormRilievo::RX)->text(), dec(xR1));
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
    QCOMPARE(colonna(f->GrigliaRiferimenti, TFormRilievo::RNome), QStringList({"R2"}));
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
    TFormRilievo *f = finestra();
    QTableWidget *g = f->GrigliaRiferimenti;
    QVERIFY(f->risultato());
    g->item(1, TFormRilievo::RNome)->setCheckState(Qt::Unchecked);
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(f->risultato()->usati, 1);
    g->item(1, TFormRilievo::RNome)->setCheckState(Qt::Checked);
    QCOMPARE(f->risultato()->usati, 2);

    // A new row naming R2, a point only the file carries.
    const int nuova = 2;
    QCOMPARE(g->item(nuova, TFormRilievo::RNome)->text(), QString());
    g->item(nuova, TFormRilievo::RNome)->setText(QStringLiteral("R2"));
    g->item(nuova, TFormRilievo::RHz)->setText(QStringLiteral("76.625"));
    QVERIFY(!f->risultato());
    QVERIFY2(f->LabelRisultati->text().contains(QStringLiteral("\"R2\" non è nel database dei punti noti")),
             qPrintable(f->LabelRisultati->text()));
    QCOMPARE(g->item(nuova, TFormRilievo::RX)->text(), QString());
    g->removeRow(nuova);

    // The file's R2 row renamed to P9 and back: the database only, then
    // the file's point again.
    g->item(1, TFormRilievo::RNome)->setText(QStringLiteral("P9"));
    QVERIFY(!f->risultato());
    QCOMPARE(g->item(1, TFormRilievo::RX)->text(), QString());
    g->item(1, TFormRilievo::RNome)->setText(QStringLiteral("R2"));
    QVERIFY2(f->risultato(), qPrintable(f->LabelRisultati->text()));
    QCOMPARE(g->item(1, TFormRilievo::RX)->text(), QStringLiteral("1920"));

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
    QCOMPARE(colonna(finestra()->GrigliaOsservati, TFormRilievo::ONome), QStringList({"201", "202"}));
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
    QCOMPARE(colonna(finestra()->GrigliaOsservati, TFormRilievo::ONome), QStringList({"112"}));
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
    QVERIFY(pannello()->BtnAggiungiOrientate->isEnabled());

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

ZEQ_TEST_MAIN(TestImportaStrumento)
#include "tst_importastrumento.moc"
