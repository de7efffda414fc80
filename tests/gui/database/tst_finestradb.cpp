// The database window driven as a user would: the real windows on the
// offscreen platform, the database file in a temporary folder.  Message boxes
// answer through the seam, except the refusal in databaseVuotoOMancante,
// which checks the real box.
#include "Ambiente.h"
#include "Modali.h"
#include "OrdinaAScambi.h"
#include "PuntiSuFile.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/Messaggi.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// Drives the one shared database window by real clicks and compares three things after each step:
// the grid's text, the records in the file and the worksheet fields that were written. The helpers
// read the grid through its model, aim clicks at rows and mark the fields so that a transfer shows
// up as a lost mark. Each test writes a file, opens the window, acts and then checks, and answers
// to message boxes must be queued before the click that raises them. The windows outlive the
// tests, so init and cleanup reset the folder, the marks and the visibility around each data row.
ModelloPunti *modello()
{
    return FormDBP->SGrid->modello();
}

// What the grid shows, row by row, through the model the view reads.
QList<QStringList> righe()
{
    QList<QStringList> tutte;
    for (int r = 0; r < modello()->rowCount(); ++r) {
        QStringList riga;
        for (int c = 0; c < modello()->columnCount(); ++c)
            riga << modello()->index(r, c).data().toString();
        tutte << riga;
    }
    return tutte;
}

// Reads the whole grid again at each call, so it reflects the state after the last click. The
// column must exist, since the index is not checked here.
QStringList colonna(int c)
{
    QStringList testi;
    for (const QStringList &r : righe())
        testi << r[c];
    return testi;
}

QStringList intestazione()
{
    QStringList testi;
    for (int c = 0; c < modello()->columnCount(); ++c)
        testi << modello()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return testi;
}

// An empty database still shows one row, with five blank cells. QString compares null and empty as
// equal, so cells holding "" match too.
const QList<QStringList> soloRigaVuota{{QString(), QString(), QString(), QString(), QString()}};

QStringList nomi(const QList<PuntoNoto> &punti)
{
    QStringList n;
    for (const PuntoNoto &p : punti)
        n << p.nome;
    return n;
}

// The point is in viewport coordinates and is taken from column 0. The row must be scrolled into
// view, otherwise the point falls outside the visible area.
QPoint centroRiga(int riga)
{
    return FormDBP->SGrid->visualRect(modello()->index(riga, 0)).center();
}

// The click goes to the viewport, not to the grid itself, because centroRiga gives viewport
// coordinates and an item view takes its mouse input there.
void clicRiga(int riga, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QTest::mouseClick(FormDBP->SGrid->viewport(), Qt::LeftButton, modificatori, centroRiga(riga));
}

// The caller's name is set before the window is shown, as it decides which worksheet receives
// transfers. A failed QVERIFY returns from this helper alone: the failure is recorded, but the
// calling test goes on.
void apri(const QString &chiamante = QStringLiteral("FormCartPolar"))
{
    FormDBP->NomeChiamante = chiamante;
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
}

// Hiding and showing makes the window read the file again, which is how the tests tell a sort on
// screen from a change in the file. The caller's name is kept.
void riapri()
{
    FormDBP->hide();
    apri(FormDBP->NomeChiamante);
}

// Looks the button up by objectName so that data rows can name it as text. A name that matches
// nothing gives a null pointer.
QAbstractButton *pulsanteDb(const QString &nome)
{
    return FormDBP->findChild<QAbstractButton *>(nome);
}

// Every field a transfer may write, in both worksheets, named "Form.Field".
QList<CampoTesto *> campiFogli()
{
    QList<CampoTesto *> campi;
    // The casts give both pointers the common base type, without which the braced list has no
    // single element type to loop over. The order set here is also the order of the results of
    // campiCambiati.
    for (FoglioLavoro *f : {static_cast<FoglioLavoro *>(FormCartPolar), static_cast<FoglioLavoro *>(FormPolarCart)})
        campi << f->EditNomeStaz << f->EditStazX << f->EditStazY << f->editNomePunto << f->EditPuntoX << f->EditPuntoY;
    return campi;
}

// The mark is a text that the transfers under test do not write. Even a field overwritten with an
// empty string therefore counts as changed, which comparing with an empty field would miss.
void segnaCampi()
{
    for (CampoTesto *c : campiFogli())
        c->setText(QStringLiteral("#"));
}

// The fields no longer holding the mark, as "Form.Field=text".
QStringList campiCambiati()
{
    // Results come in the order of campiFogli: cartesian-polar worksheet first, station before
    // point, then name, X, Y. Expected lists must follow that order, because they are compared as
    // lists.
    QStringList cambiati;
    for (CampoTesto *c : campiFogli())
        if (c->text() != QLatin1String("#"))
            cambiati << c->window()->objectName() + QLatin1Char('.') + c->objectName() + QLatin1Char('=') + c->text();
    return cambiati;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one it is named after. init and cleanup run around every row, not once per test.
class TestFinestraDB : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void databaseVuotoOMancante_data();
    void databaseVuotoOMancante();
    void righeInOrdineDelFile();
    void cancellaUltimoPunto();
    void ordinaPerNome_data();
    void ordinaPerNome();
    void ordinaPerFoglio();
    void ordinamentoComeAScambi_data();
    void ordinamentoComeAScambi();
    void duplicatiSulRecordScelto_data();
    void duplicatiSulRecordScelto();
    void nomiRipetuti();
    void fileCambiatoSottoLaFinestra_data();
    void fileCambiatoSottoLaFinestra();
    void trasferimenti_data();
    void trasferimenti();
    void trasferimentiAChiLiAscolta_data();
    void trasferimentiAChiLiAscolta();
    void pulsanteDatabaseDeiFogli_data();
    void pulsanteDatabaseDeiFogli();
    void aggiungi_data();
    void aggiungi();
    void selezioneDiPiuRighe_data();
    void selezioneDiPiuRighe();
    void erroreApertura_data();
    void erroreApertura();
    void fileDanneggiato();
    void celleTagliateNelSuggerimento();

private:
    // Replaced by each init, which also deletes the folder of the row before, so no database file
    // carries over.
    std::unique_ptr<QTemporaryDir> m_cartella;
};

void TestFinestraDB::init()
{
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    // The redirection must come before a window is shown, because showing the database window
    // creates or reads the file at the current path.
    database::impostaCartella(m_cartella->path());
    segnaCampi();
    // Without this the text of an earlier box would still be there, and a row that expects no
    // message, compared with an empty text, would fail.
    messaggi::azzeraUltimoRiquadro();
}

void TestFinestraDB::cleanup()
{
    // The windows are hidden before the checks below, since a failing check returns at once and
    // would leave them open for the next row.
    FormDBP->hide();
    FormCartPolar->hide();
    FormPolarCart->hide();
    database::impostaCartella(QString());
    QVERIFY2(modali::tuttiEseguiti(), "a window the test expected never opened");
    // An answer still queued means that a box the test expected did not open. It would also be
    // taken by the next test's first box.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

void TestFinestraDB::databaseVuotoOMancante_data()
{
    QTest::addColumn<bool>("esiste");
    QTest::newRow("file mancante") << false;
    QTest::newRow("file vuoto") << true;
}

void TestFinestraDB::databaseVuotoOMancante()
{
    QFETCH(bool, esiste);
    if (esiste)
        scriviDatabase({});

    // Opened on behalf of the polar-to-cartesian worksheet, the one that refuses points, for the
    // last part of this test.
    apri(QStringLiteral("FormPolarCart"));
    QCOMPARE(intestazione(), (QStringList{"Nome", "X=Nord", "Y=Est", "Foglio", "Note"}));
    QCOMPARE(righe(), soloRigaVuota);
    // QFileInfo gives size 0 for a missing file too, so the existence check after this one is what
    // proves that opening the window created the file.
    QCOMPARE(QFileInfo(database::percorso()).size(), 0);
    QVERIFY(QFileInfo::exists(database::percorso()));

    // The blank row is not a record: sorting leaves it in place, and deleting it must neither
    // remove it from the grid nor write anything to the file.
    clic(FormDBP->BtnOrdinaNome);
    clic(FormDBP->BtnOrdinaFoglio);
    QCOMPARE(righe(), soloRigaVuota);
    clic(FormDBP->BtnCancella);
    QCOMPARE(righe(), soloRigaVuota);
    QCOMPARE(QFileInfo(database::percorso()).size(), 0);
    // With no record to send, the station transfer does nothing and shows no message.
    clic(FormDBP->BtnTrasferStaz);
    QCOMPARE(campiCambiati(), QStringList());

    // From the polar-to-cartesian worksheet the refusal comes even with
    // nothing to transfer.
    modali::Box box;
    modali::rispondi(&box, QMessageBox::Ok);
    clic(FormDBP->BitBtn3BtnTrasferPunt);
    QCOMPARE(box.testo, QStringLiteral("Impossibile trasferire il punto"));
    QCOMPARE(box.titolo, Applicazione::Titolo);
    QCOMPARE(box.icona, QMessageBox::NoIcon);
    QCOMPARE(campiCambiati(), QStringList());
}

void TestFinestraDB::righeInOrdineDelFile()
{
    // The values probe the number format. 0.0001 stays decimal while 0.00001 becomes 1E-5. Fifteen
    // significant digits are shown, so 123456789012345.6 rounds to 123456789012346, and 0.1 + 0.2,
    // which is slightly above 0.3 in binary, reads 0,3.
    const QList<PuntoNoto> punti{
        {"Z9", 1234.5, -12.3456, 7, "primo"},
        {"È1", 0, 0.00001, 0, ""},
        {"A", 0.0001, 123456789012345.6, 255, QString(40, QLatin1Char('n'))},
        {QString(20, QLatin1Char('N')), -1e15, 0.1 + 0.2, 12, "ultimo"},
    };
    scriviDatabase(punti);
    apri();
    QCOMPARE(righe(), (QList<QStringList>{
                          {"Z9", "1234,5", "-12,3456", "7", "primo"},
                          {"È1", "0", "1E-5", "0", ""},
                          {"A", "0,0001", "123456789012346", "255", QString(40, QLatin1Char('n'))},
                          {QString(20, QLatin1Char('N')), "-1E15", "0,3", "12", "ultimo"},
                      }));
    // Reading the file leaves the last record read in PuntoCorrente, not the one selected in the
    // grid.
    QCOMPARE(puntoDi(PuntoCorrente), punti.last());
}

void TestFinestraDB::cancellaUltimoPunto()
{
    scriviDatabase({{"P1", 1, 2, 3, "solo"}});
    apri();
    QCOMPARE(colonna(0), QStringList{"P1"});
    // No row is clicked first: the button acts on the row already chosen when the window opens.
    // Removing the only record shortens the file to zero bytes and brings the blank row back.
    clic(FormDBP->BtnCancella);
    QCOMPARE(righe(), soloRigaVuota);
    QCOMPARE(QFileInfo(database::percorso()).size(), 0);
}

void TestFinestraDB::ordinaPerNome_data()
{
    QTest::addColumn<QStringList>("nelFile");
    QTest::addColumn<QStringList>("ordinati");
    QTest::newRow("C A B") << QStringList{"C", "A", "B"} << QStringList{"A", "B", "C"};
    // Letter case does not count, so equal names keep their file order: A precedes a because it
    // comes first in the file, and b precedes B for the same reason.
    QTest::newRow("maiuscole e minuscole alla pari")
        << QStringList{"b", "A", "a", "B"} << QStringList{"A", "a", "b", "B"};
    // Characters are compared one by one, not as numbers: at the second position 1 is less than 2,
    // so P10 precedes P2.
    QTest::newRow("cifre come testo") << QStringList{"P2", "P10"} << QStringList{"P10", "P2"};
    QTest::newRow("prefisso prima") << QStringList{"P1A", "P1"} << QStringList{"P1", "P1A"};
    QTest::newRow("accentate dopo Z") << QStringList{"È1", "Z1"} << QStringList{"Z1", "È1"};
    // The order follows the Windows-1252 bytes: ~ is 7E, € is 80, é is E9. By Unicode code point €
    // (20AC) would come after é (00E9), so this row tells the two orders apart.
    QTest::newRow("byte di Windows-1252") << QStringList{"é", "€", "~"} << QStringList{"~", "€", "é"};
}

void TestFinestraDB::ordinaPerNome()
{
    QFETCH(QStringList, nelFile);
    QFETCH(QStringList, ordinati);
    QList<PuntoNoto> punti;
    // The note records the position in the file. The check after the sort finds that position
    // again from the name, so the names within one data row must be distinct, letter case
    // included.
    for (int i = 0; i < nelFile.size(); ++i)
        punti << PuntoNoto{nelFile[i], double(i), double(-i), i, QStringLiteral("nota %1").arg(i)};
    scriviDatabase(punti);
    apri();

    clic(FormDBP->BtnOrdinaNome);
    QCOMPARE(colonna(0), ordinati);
    // Whole rows move, not just their names.
    for (const QStringList &r : righe())
        QCOMPARE(r[4], QStringLiteral("nota %1").arg(nelFile.indexOf(r[0])));
    // Sorting rearranges the grid only. The file keeps its order, and reopening the window below
    // brings that order back on screen.
    QCOMPARE(leggiDatabase(), punti);

    riapri();
    QCOMPARE(colonna(0), nelFile);
}

void TestFinestraDB::ordinaPerFoglio()
{
    // Sheets compare as numbers: as text, 10 would come before 2. The points y and b share sheet 2
    // and keep their file order.
    scriviDatabase({{"x", 1, 1, 10, ""}, {"y", 2, 2, 2, ""}, {"b", 3, 3, 2, ""}});
    apri();
    clic(FormDBP->BtnOrdinaFoglio);
    QCOMPARE(colonna(0), (QStringList{"y", "b", "x"}));
    QCOMPARE(colonna(3), (QStringList{"2", "2", "10"}));
    QCOMPARE(colonna(1), (QStringList{"2", "3", "1"}));

    // The second sort starts from what the first left on screen. By name the rows are b, x, y;
    // then by sheet b and y tie at 2 and stay in that order, ahead of x at 10.
    riapri();
    clic(FormDBP->BtnOrdinaNome);
    clic(FormDBP->BtnOrdinaFoglio);
    QCOMPARE(colonna(0), (QStringList{"b", "y", "x"}));
}

void TestFinestraDB::ordinamentoComeAScambi_data()
{
    QTest::addColumn<quint32>("seme");
    QTest::addColumn<bool>("perNome");
    // Fixed seeds make the generated rows the same at each run, so a failure can be repeated from
    // the seed in the row's name.
    for (quint32 seme : {1u, 2u, 3u}) {
        QTest::addRow("per nome, seme %u", seme) << seme << true;
        QTest::addRow("per foglio, seme %u", seme) << seme << false;
    }
}

void TestFinestraDB::ordinamentoComeAScambi()
{
    QFETCH(quint32, seme);
    QFETCH(bool, perNome);

    // Few distinct keys, so that most rows tie with many others and only a
    // stable sort keeps their order; X numbers the rows to tell them apart.
    static const QStringList lettere{"a", "A", "b", "È", "è", "€"};
    // bounded(3) gives 0 to 2 letters, so names may be empty, and six letters allow at most 1 + 6
    // + 36 = 43 distinct names for 200 rows. Sheets run from 0 to 4.
    QRandomGenerator caso(seme);
    QList<PuntoNoto> punti;
    for (int i = 0; i < 200; ++i) {
        QString nome;
        for (int k = caso.bounded(3); k > 0; --k)
            nome += lettere[caso.bounded(lettere.size())];
        punti << PuntoNoto{nome, double(i), 0, int(caso.bounded(5)), QString()};
    }
    scriviDatabase(punti);
    apri();
    // Taken before the click, as both the input of the reference sort and the order expected again
    // after reopening.
    const QList<QStringList> nelFile = righe();

    clic(perNome ? FormDBP->BtnOrdinaNome : FormDBP->BtnOrdinaFoglio);
    const QList<QStringList> ordinate = righe();
    // Makes sure the click had something to do; otherwise input that was already in order would
    // let a button that does nothing pass.
    QVERIFY(ordinate != nelFile);

    // The expected order comes from running the exchange sort on the same rows, with the matching
    // comparison. Whole rows are compared, X included, so two tied rows in the wrong order make
    // the test fail.
    QList<QStringList> attese = nelFile;
    if (perNome)
        ordinaAScambi(attese, nomeMaggiore);
    else
        ordinaAScambi(attese, foglioMaggiore);
    QCOMPARE(ordinate, attese);
    // The sort changed the screen only.
    riapri();
    QCOMPARE(righe(), nelFile);
}

void TestFinestraDB::duplicatiSulRecordScelto_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QList<PuntoNoto>>("fileDopo");
    QTest::addColumn<QStringList>("cambiati");
    // These must match the records the test writes to the file. The two P1 differ in X, Y and
    // note, which shows which of them a button acted on.
    const PuntoNoto primo{"P1", 1, 10, 0, "primo"}, altro{"Q", 2, 20, 0, ""}, secondo{"P1", 3, 30, 0, "secondo"};
    // A row of zero or more is clicked as the file stands. A negative one asks for a sort by name
    // first and encodes the row as -riga - 1.
    QTest::addColumn<int>("riga");
    // The second "P1" chosen: the last record of the file, or, sorted by
    // name, the first row after the first "P1".
    QTest::newRow("Cancella") << "BtnCancella" << QList<PuntoNoto>{primo, altro} << QStringList() << 2;
    QTest::newRow("Trasferisci a stazione")
        << "BtnTrasferStaz" << QList<PuntoNoto>{primo, altro, secondo}
        << QStringList{"FormCartPolar.EditNomeStaz=P1", "FormCartPolar.EditStazX=3", "FormCartPolar.EditStazY=30"} << 2;
    QTest::newRow("Trasferisci a punto") << "BitBtn3BtnTrasferPunt" << QList<PuntoNoto>{primo, altro, secondo}
                                         << QStringList{"FormCartPolar.editNomePunto=P1", "FormCartPolar.EditPuntoX=3",
                                                        "FormCartPolar.EditPuntoY=30"}
                                         << 2;
    // Sorted by name the rows are P1 primo, P1 secondo, Q. The value -2 stands for row 1, the
    // second P1, which is the third record of the file: the window must map the grid row back to
    // its record.
    QTest::newRow("Cancella, ordinati per nome")
        << "BtnCancella" << QList<PuntoNoto>{primo, altro} << QStringList() << -2;
    // Deleting a record moves the last one into its place instead of shifting the others, so
    // removing the first of primo, altro, secondo leaves secondo, altro.
    QTest::newRow("Cancella il primo dei due")
        << "BtnCancella" << QList<PuntoNoto>{secondo, altro} << QStringList() << 0;
}

void TestFinestraDB::duplicatiSulRecordScelto()
{
    QFETCH(QString, pulsante);
    QFETCH(QList<PuntoNoto>, fileDopo);
    QFETCH(QStringList, cambiati);
    QFETCH(int, riga);
    scriviDatabase({{"P1", 1, 10, 0, "primo"}, {"Q", 2, 20, 0, ""}, {"P1", 3, 30, 0, "secondo"}});
    apri();

    // Two records of one name: each button acts on the one chosen.
    if (riga < 0) {
        // The sort comes before the row is clicked, because the row number refers to the sorted
        // grid.
        clic(pulsanteDb(QStringLiteral("BtnOrdinaNome")));
        riga = -riga - 1;
    }
    clicRiga(riga);
    clic(pulsanteDb(pulsante));
    // For the transfers the expected file is the one written at the start: they read a record and
    // leave the file alone.
    QCOMPARE(leggiDatabase(), fileDopo);
    QCOMPARE(campiCambiati(), cambiati);
}

// Names the file holds more than once are named, and set side by side for
// "Cancella" to take them one at a time.
void TestFinestraDB::nomiRipetuti()
{
    scriviDatabase({{"D1", 1, 10, 0, "primo"}, {"Q", 2, 20, 0, ""}, {"D1", 3, 30, 0, "secondo"}, {"A", 4, 40, 0, ""}});
    apri();
    // The menu is filled without being popped up, so the entry can be triggered directly and no
    // open menu blocks the test.
    QMenu menu;
    FormDBP->costruisciMenuGriglia(menu);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Nomi ripetuti…"))
            a->trigger();
    // Also proves that the entry exists: had no action carried that text, nothing would have been
    // triggered and the answer would still be queued.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("D1 (2 volte)")) &&
                 !messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Q (")),
             qPrintable(messaggi::ultimoRiquadro().testo));
    // The command leaves the grid sorted by name, which brings the equal names together, and
    // selects the first of them, at row 1.
    QCOMPARE(colonna(0), (QStringList{"A", "D1", "D1", "Q"}));
    QCOMPARE(FormDBP->SGrid->rigaSelezionata(), 1);
    // The second of the two, chosen and deleted: the first stays.
    clicRiga(2);
    clic(FormDBP->BtnCancella);
    const QList<PuntoNoto> dopo = leggiDatabase();
    // The count and the single D1 left show that one record was deleted, not each record of that
    // name.
    QCOMPARE(dopo.size(), 3);
    QCOMPARE(std::count_if(dopo.begin(), dopo.end(), [](const PuntoNoto &p) { return p.nome == "D1"; }), 1);
}

void TestFinestraDB::fileCambiatoSottoLaFinestra_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::newRow("Cancella") << "BtnCancella";
    QTest::newRow("Trasferisci a stazione") << "BtnTrasferStaz";
    QTest::newRow("Trasferisci a punto") << "BitBtn3BtnTrasferPunt";
}

// Another program rewrote the file while the window showed it: nothing is
// deleted or transferred from the old values; the user is told and the
// grid shows the file as it is.
void TestFinestraDB::fileCambiatoSottoLaFinestra()
{
    QFETCH(QString, pulsante);
    scriviDatabase({{"P1", 1, 10, 0, ""}, {"Q", 2, 20, 0, ""}});
    apri();
    // Only P1 differs, in X and Y. The name still matches, so the change can be noticed only by
    // comparing the values.
    const QList<PuntoNoto> nuovo{{"P1", 7, 70, 0, ""}, {"Q", 2, 20, 0, ""}};
    scriviDatabase(nuovo);
    // The grid still shows the values read at opening, so the row clicked here no longer matches
    // its record in the file.
    clicRiga(0);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(pulsanteDb(pulsante));
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("è cambiato")),
             qPrintable(messaggi::ultimoRiquadro().testo));
    QCOMPARE(leggiDatabase(), nuovo);
    QCOMPARE(campiCambiati(), QStringList());
    // The refusal has already reread the file: X reads 7 without the window being reopened.
    QCOMPARE(FormDBP->SGrid->modello()->cella(0, 1), QStringLiteral("7"));

    // Coming back to the window, a file changed meanwhile is read again.
    scriviDatabase({{"P1", 7, 70, 0, ""}, {"Q", 2, 20, 0, ""}, {"R", 3, 30, 0, ""}});
    // The event is delivered by hand, as no other window takes the focus here. sendEvent returns
    // after it has been handled, so the grid can be checked at once.
    QEvent attivata(QEvent::ActivationChange);
    QApplication::sendEvent(FormDBP, &attivata);
    QCOMPARE(colonna(0), (QStringList{"P1", "Q", "R"}));
}

void TestFinestraDB::trasferimenti_data()
{
    QTest::addColumn<QString>("chiamante");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QStringList>("cambiati");
    // An empty message means that no box may open for that row.
    QTest::addColumn<QString>("messaggio");

    QTest::newRow("stazione nel cartesiane-polari")
        << "FormCartPolar"
        << "BtnTrasferStaz" << 1234.5 << -12.3456
        << QStringList{"FormCartPolar.EditNomeStaz=Pè 1", "FormCartPolar.EditStazX=1234,5",
                       "FormCartPolar.EditStazY=-12,3456"}
        << QString();
    QTest::newRow("stazione nel polari-cartesiane")
        << "FormPolarCart"
        << "BtnTrasferStaz" << 0.0 << 0.00001
        << QStringList{"FormPolarCart.EditNomeStaz=Pè 1", "FormPolarCart.EditStazX=0", "FormPolarCart.EditStazY=1E-5"}
        << QString();
    QTest::newRow("punto nel cartesiane-polari")
        << "FormCartPolar"
        << "BitBtn3BtnTrasferPunt" << 0.0001 << 1e15
        << QStringList{"FormCartPolar.editNomePunto=Pè 1", "FormCartPolar.EditPuntoX=0,0001",
                       "FormCartPolar.EditPuntoY=1E15"}
        << QString();
    QTest::newRow("punto nel polari-cartesiane")
        << "FormPolarCart"
        << "BitBtn3BtnTrasferPunt" << 1.0 << 2.0 << QStringList() << "Impossibile trasferire il punto";
    // The caller's name is matched with letter case. With no worksheet of that exact name the
    // station goes nowhere, silently, while the point is refused with a message.
    QTest::newRow("chiamante scritto diverso, stazione")
        << "formcartpolar"
        << "BtnTrasferStaz" << 1.0 << 2.0 << QStringList() << QString();
    QTest::newRow("chiamante scritto diverso, punto")
        << "formcartpolar"
        << "BitBtn3BtnTrasferPunt" << 1.0 << 2.0 << QStringList() << "Impossibile trasferire il punto";
}

void TestFinestraDB::trasferimenti()
{
    QFETCH(QString, chiamante);
    QFETCH(QString, pulsante);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QStringList, cambiati);
    QFETCH(QString, messaggio);
    // The second record holds 5 and 5, so taking the wrong row would show. No row is clicked: the
    // first is already chosen on opening.
    scriviDatabase({{"Pè 1", x, y, 1, ""}, {"Altro", 5, 5, 1, ""}});
    apri(chiamante);

    // Queued only when a box is expected, since an answer left over would make cleanup fail.
    if (!messaggio.isEmpty())
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(pulsanteDb(pulsante));
    QCOMPARE(messaggi::ultimoRiquadro().testo, messaggio);
    QCOMPARE(campiCambiati(), cambiati);
    // Transfers leave the window open.
    QVERIFY(FormDBP->isVisible());
}

// The window sends what it transfers to whoever connects to it: a worksheet
// it never heard of, whatever its own objectName, gets the same fields as
// the one its NomeChiamante names; a refused point reaches nobody.
void TestFinestraDB::trasferimentiAChiLiAscolta_data()
{
    QTest::addColumn<QString>("chiamante");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QStringList>("campi");
    QTest::newRow("stazione") << "FormPolarCart"
                              << "BtnTrasferStaz" << QStringList{"Pè 1", "1234,5", "-12,3456"};
    QTest::newRow("punto") << "FormCartPolar"
                           << "BitBtn3BtnTrasferPunt" << QStringList{"Pè 1", "1234,5", "-12,3456"};
    // The zeros are what a new worksheet's fields hold before anything is written, so they mean
    // that nothing arrived. The test also takes a leading "0" as the sign that a refusal is
    // expected.
    QTest::newRow("punto rifiutato") << "FormPolarCart"
                                     << "BitBtn3BtnTrasferPunt" << QStringList{"0", "0", "0"};
}

void TestFinestraDB::trasferimentiAChiLiAscolta()
{
    QFETCH(QString, chiamante);
    QFETCH(QString, pulsante);
    QFETCH(QStringList, campi);
    const bool stazione = pulsante == QLatin1String("BtnTrasferStaz");
    // A local worksheet, not among the marked fields. Its destruction at the end of the test
    // removes the connections from the lasting window, so later transfers do not reach it.
    TFormCartPolar altro(nullptr);
    altro.setObjectName(QStringLiteral("UnAltroFoglio"));
    connect(FormDBP, &TFormDBP::stazioneScelta, &altro, &FoglioLavoro::prendiStazioneDalDatabase);
    connect(FormDBP, &TFormDBP::puntoScelto, &altro, &FoglioLavoro::prendiPuntoDalDatabase);
    scriviDatabase({{"Pè 1", 1234.5, -12.3456, 1, ""}});
    apri(chiamante);
    const bool rifiutato = campi.first() == QLatin1String("0");
    if (rifiutato)
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(pulsanteDb(pulsante));
    const QStringList presi =
        stazione ? QStringList{altro.EditNomeStaz->text(), altro.EditStazX->text(), altro.EditStazY->text()}
                 : QStringList{altro.editNomePunto->text(), altro.EditPuntoX->text(), altro.EditPuntoY->text()};
    QCOMPARE(presi, campi);
    // The opener by name got them too (or the refusal was shown, once).
    if (rifiutato)
        QCOMPARE(messaggi::ultimoRiquadro().testo, QStringLiteral("Impossibile trasferire il punto"));
    else
        QCOMPARE(campiCambiati().size(), 3);
}

void TestFinestraDB::pulsanteDatabaseDeiFogli_data()
{
    QTest::addColumn<QString>("foglio");
    QTest::newRow("cartesiane-polari") << "FormCartPolar";
    QTest::newRow("polari-cartesiane") << "FormPolarCart";
}

void TestFinestraDB::pulsanteDatabaseDeiFogli()
{
    QFETCH(QString, foglio);
    FoglioLavoro *f = foglioDiNome(foglio);
    scriviDatabase({{"S1", 5.5, -6, 1, ""}});
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));

    // The callback stores what it sees for checking later: QVERIFY and QCOMPARE return without a
    // value, so they cannot be used in a lambda that returns bool.
    QString chiamante;
    QStringList nomiMostrati;
    bool apertoDopoEsc = false;
    // Registered before the click that opens the window, because the checks straight after that
    // click expect it to have run. It returns false for any other window, leaving it untouched.
    modali::quandoAperto([&](QWidget *w) {
        if (w != FormDBP)
            return false;
        chiamante = FormDBP->NomeChiamante;
        nomiMostrati = colonna(0);
        // Escape in the grid must not close the window. Whether it is still visible is read before
        // BitBtn1 closes it.
        QTest::keyClick(FormDBP->SGrid, Qt::Key_Escape);
        apertoDopoEsc = FormDBP->isVisible();
        clic(FormDBP->BtnTrasferStaz);
        clic(FormDBP->BitBtn1);
        return true;
    });
    clic(f->BtnDataBase);

    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(chiamante, foglio);
    QCOMPARE(nomiMostrati, QStringList{"S1"});
    QVERIFY(apertoDopoEsc);
    QVERIFY(!FormDBP->isVisible());
    QCOMPARE(campiCambiati(),
             (QStringList{foglio + ".EditNomeStaz=S1", foglio + ".EditStazX=5,5", foglio + ".EditStazY=-6"}));
}

void TestFinestraDB::aggiungi_data()
{
    QTest::addColumn<QString>("chiusura");
    QTest::addColumn<QStringList>("fileDopo");
    QTest::newRow("Salva") << "Salva" << QStringList{"C", "A", "B", "N"};
    QTest::newRow("Annulla") << "Annulla" << QStringList{"C", "A", "B"};
    QTest::newRow("cornice") << "cornice" << QStringList{"C", "A", "B"};
}

void TestFinestraDB::aggiungi()
{
    QFETCH(QString, chiusura);
    QFETCH(QStringList, fileDopo);
    scriviDatabase({{"C", 1, 1, 1, ""}, {"A", 2, 2, 2, ""}, {"B", 3, 3, 3, ""}});
    apri();
    // Sorted first on purpose: the rows on screen then differ from the file order, so the check at
    // the end can tell that the file was read again.
    clic(FormDBP->BtnOrdinaNome);
    QCOMPARE(colonna(0), (QStringList{"A", "B", "C"}));

    modali::quandoAperto([&](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        FormAggiungi->EditNome->setText(QStringLiteral("N"));
        FormAggiungi->EditX->setText(QStringLiteral("4,25"));
        FormAggiungi->EditY->setText(QStringLiteral("-4"));
        FormAggiungi->EditFoglio->setText(QStringLiteral("4"));
        FormAggiungi->EditNote->setText(QStringLiteral("nuovo"));
        if (chiusura == QLatin1String("Salva")) {
            // Saving asks a question, and the Yes must be queued before the click. The other two
            // ways out queue nothing, so a question there would not be answered by the test.
            messaggi::impostaProssimaRisposta(QMessageBox::Yes);
            clic(FormAggiungi->BitBtn1);
        } else if (chiusura == QLatin1String("Annulla")) {
            clic(FormAggiungi->BitBtn2);
        } else {
            FormAggiungi->close();
        }
        return true;
    });
    clic(FormDBP->BBtnAggiungi);

    QVERIFY(modali::tuttiEseguiti());
    // A saved point goes to the end of the file; cancelling or closing by the frame leaves the
    // file as it was.
    QCOMPARE(nomi(leggiDatabase()), fileDopo);
    // Reread either way: the sort on screen is gone.
    QCOMPARE(colonna(0), fileDopo);
    if (chiusura == QLatin1String("Salva"))
        QCOMPARE(righe().last(), (QStringList{"N", "4,25", "-4", "4", "nuovo"}));
}

void TestFinestraDB::selezioneDiPiuRighe_data()
{
    QTest::addColumn<bool>("trascinando");
    QTest::newRow("clic e Maiusc+clic") << false;
    QTest::newRow("trascinando") << true;
}

void TestFinestraDB::selezioneDiPiuRighe()
{
    QFETCH(bool, trascinando);
    scriviDatabase({{"A", 1, 1, 0, ""}, {"B", 2, 2, 0, ""}, {"C", 3, 3, 0, ""}, {"D", 4, 4, 0, ""}});
    apri();

    QWidget *vista = FormDBP->SGrid->viewport();
    if (trascinando) {
        // Press, move and release are sent one by one, since a drag extends the selection only
        // while the button is held.
        QTest::mousePress(vista, Qt::LeftButton, Qt::NoModifier, centroRiga(1));
        QTest::mouseMove(vista, centroRiga(2));
        QTest::mouseRelease(vista, Qt::LeftButton, Qt::NoModifier, centroRiga(2));
    } else {
        clicRiga(1);
        clicRiga(2, Qt::ShiftModifier);
    }
    QCOMPARE(FormDBP->SGrid->selectionModel()->selectedRows().size(), 2);

    // With B and C selected the buttons act on one record, B, the upper row and the one where the
    // selection began.
    clic(FormDBP->BtnTrasferStaz);
    QCOMPARE(FormCartPolar->EditNomeStaz->text(), QStringLiteral("B"));
    clic(FormDBP->BtnCancella);
    // Only B is gone. The last record, D, fills its place, so A B C D becomes A D C, in the file
    // as on screen.
    QCOMPARE(nomi(leggiDatabase()), (QStringList{"A", "D", "C"}));
    QCOMPARE(colonna(0), (QStringList{"A", "D", "C"}));

    // Cells take no editing.
    QTest::mouseDClick(vista, Qt::LeftButton, Qt::NoModifier, centroRiga(0));
    // An open cell editor would be a QLineEdit inside the grid, so finding none after the double
    // click shows that editing did not start.
    QCOMPARE(FormDBP->SGrid->findChildren<QLineEdit *>().size(), 0);
    QCOMPARE(colonna(0), (QStringList{"A", "D", "C"}));
}

void TestFinestraDB::erroreApertura_data()
{
    QTest::addColumn<QString>("azione");
    // The number of error boxes expected: one for each attempt to open the file. Deleting and
    // adding each fail once for the action and once for the reread that follows.
    QTest::addColumn<int>("box");
    QTest::newRow("mostrare la finestra") << "mostra" << 1;
    QTest::newRow("Cancella e rilettura") << "cancella" << 2;
    QTest::newRow("Aggiungi e rilettura") << "aggiungi" << 2;
}

void TestFinestraDB::erroreApertura()
{
    QFETCH(QString, azione);
    QFETCH(int, box);
    const QList<PuntoNoto> punti{{"A", 1, 1, 0, ""}, {"B", 2, 2, 0, ""}};
    scriviDatabase(punti);
    // The other actions need the window open with its rows before the file is held; showing it is
    // itself the action tested in the first row.
    if (azione != QLatin1String("mostra"))
        apri();

    // Another holder keeps the file open exclusively.
    std::unique_ptr<FileDatabase> tenuto = ApriDatabase();
    // Without the file actually held, the actions below would succeed and the test would prove
    // nothing.
    QVERIFY(tenuto);
    auto rispondiAgliErrori = [&] {
        for (int i = 0; i < box; ++i)
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    };

    if (azione == QLatin1String("mostra")) {
        rispondiAgliErrori();
        apri();
    } else if (azione == QLatin1String("cancella")) {
        rispondiAgliErrori();
        clic(FormDBP->BtnCancella);
    } else {
        // The question of the dialog, then the errors once it has closed
        // with OK.
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        // Answers are taken in the order queued, so the Yes for the dialog's question must come
        // before the OKs for the errors.
        rispondiAgliErrori();
        modali::quandoAperto([&](QWidget *w) {
            if (w != FormAggiungi)
                return false;
            FormAggiungi->EditNome->setText(QStringLiteral("N"));
            FormAggiungi->EditX->setText(QStringLiteral("1"));
            FormAggiungi->EditY->setText(QStringLiteral("2"));
            clic(FormAggiungi->BitBtn1);
            return true;
        });
        clic(FormDBP->BBtnAggiungi);
    }
    // The file must be let go before leggiDatabase reads it below and before the window is
    // reopened.
    tenuto.reset();

    QVERIFY(modali::tuttiEseguiti());
    // Every answer taken, so as many error boxes as expected; they all say:
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro b = messaggi::ultimoRiquadro();
    QCOMPARE(b.titolo, QStringLiteral("Error"));
    QCOMPARE(b.testo, QStringLiteral("Errore durante apertura file database"));
    QCOMPARE(b.icona, QMessageBox::Critical);
    QCOMPARE(b.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A failed reading empties the grid down to the blank row instead of leaving old rows, while
    // the file keeps both records.
    QCOMPARE(righe(), soloRigaVuota);
    QCOMPARE(leggiDatabase(), punti);

    // Once let go, the file opens again.
    riapri();
    QCOMPARE(colonna(0), (QStringList{"A", "B"}));
}

void TestFinestraDB::fileDanneggiato()
{
    const QList<PuntoNoto> punti{{"A", 1, 1, 0, ""}, {"B", 2, 2, 0, ""}};
    // Writes 40 stray bytes along with the two records. The window reports the reading error, yet
    // still shows both records and leaves the last of them in PuntoCorrente.
    scriviDatabase(punti, QByteArray(40, 'x'));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    apri();

    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, Applicazione::Titolo);
    QCOMPARE(box.testo, QStringLiteral("Errore di lettura del file database."));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(colonna(0), (QStringList{"A", "B"}));
    QCOMPARE(puntoDi(PuntoCorrente), punti.last());
}

void TestFinestraDB::celleTagliateNelSuggerimento()
{
    // Resting on a cell too narrow for its text shows the whole text; a cell
    // that shows all of it has no hint.
    const QString nomeLungo(20, QLatin1Char('W'));
    const QString noteLunghe(40, QLatin1Char('W'));
    scriviDatabase({{nomeLungo, -1.23456789012345e15, 123456789012345.6, 255, noteLunghe}, {"A", 1, 2, 3, "b"}});
    apri();
    QAbstractItemView *vista = FormDBP->SGrid;
    // The old tip is hidden and waited for first, because hideText may take effect after a delay
    // and its text would be read as the new answer. The event carries the same point in viewport
    // and in screen coordinates.
    auto suggerimento = [vista](int riga, int colonna) -> QString {
        QToolTip::hideText();
        QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        const QRect cella = vista->visualRect(vista->model()->index(riga, colonna));
        const QPoint punto = cella.center();
        QHelpEvent e(QEvent::ToolTip, punto, vista->viewport()->mapToGlobal(punto));
        QApplication::sendEvent(vista->viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Column 3 is left out, as its value is the short 255.
    for (int colonna : {0, 1, 2, 4}) {
        const QString testo = vista->model()->index(0, colonna).data().toString();
        const int spazio = vista->visualRect(vista->model()->index(0, colonna)).width();
        // Checks the condition the case depends on: the text is wider than its cell. If the
        // columns were wide enough the tip would rightly be absent and the comparison below would
        // mislead.
        QVERIFY2(vista->fontMetrics().horizontalAdvance(testo) > spazio, qPrintable(testo));
        QCOMPARE(suggerimento(0, colonna), testo);
    }
    for (int colonna = 0; colonna < 5; ++colonna)
        QCOMPARE(suggerimento(1, colonna), vista->toolTip()); // the grid's own hint, if any
    // The tip is a window of its own and would otherwise stay on screen after the test.
    QToolTip::hideText();
}

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition, for its slots to be found.
ZEQ_TEST_MAIN(TestFinestraDB)
#include "tst_finestradb.moc"
