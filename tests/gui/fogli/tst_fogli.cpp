// The two worksheets driven as a user would: typing, clicking, answering the
// message boxes and file dialogs.  The real boxes and dialogs are answered
// where the test checks them (nuovaStazione, salvaEApri,
// sovrascritturaChiede, angoloFuoriLimiti); elsewhere the seams answer at once.
#include "Ambiente.h"
#include "Modali.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "numeri/Calcoli.h"
#include "numeri/NumeriTesto.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

void scrivi(CampoTesto *campo, const QString &testo)
{
    campo->setText(testo);
}

// "Nuova Stazione" answered with OK: a fresh worksheet.
void ricomincia(FoglioLavoro *f)
{
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it. The count falling back to 0 proves that the question really came up. A failed
    // comparison returns from this helper only; the calling test runs on.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->LMDButton1);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

// The order is the same for both worksheets: station name, X, Y, point name, X, Y, distance,
// angle. Which of the last four are typed and which are results depends on the worksheet, so a
// snapshot taken before a click and one taken after it cover inputs and results alike.
QStringList campi(FoglioLavoro *f)
{
    return {f->EditNomeStaz->text(), f->EditStazX->text(),  f->EditStazY->text(),    f->editNomePunto->text(),
            f->EditPuntoX->text(),   f->EditPuntoY->text(), f->EditDistanza->text(), f->EditAngolo->text()};
}

// Taken from listato, so the expected listings follow its separator whatever it looks like. RigaS1
// below is written out instead, and so pins the exact wording, blanks and three decimals of a
// station line.
const QString Separatore = listato::rigaSeparatore();

const QString RigaS1 = QStringLiteral("Stazione: S1;   X=Nord: 1250,500;  Y=Est: -320,250");

// The fields a point is given by, and those its result is shown in.
CampoTesto *ingresso(FoglioLavoro *f, int i)
{
    // The worksheet is told by identity with the global form. Index 0 gives the first field of the
    // pair and any other value the second, so tests can say "first input" without knowing whether
    // it is a coordinate or a distance.
    const bool cartPolar = f == FormCartPolar;
    return i == 0 ? (cartPolar ? f->EditPuntoX : f->EditDistanza) : (cartPolar ? f->EditPuntoY : f->EditAngolo);
}
CampoTesto *risultato(FoglioLavoro *f, int i)
{
    // The mirror of ingresso: the pair that is typed in one worksheet is the result in the other.
    // For FormPolarCart, index 0 is EditPuntoX here and EditDistanza there.
    const bool cartPolar = f == FormCartPolar;
    return i == 0 ? (cartPolar ? f->EditDistanza : f->EditPuntoX) : (cartPolar ? f->EditAngolo : f->EditPuntoY);
}

// Station S1 (1250,5; -320,25) and point P1 typed in, nothing computed.
void scriviS1P1(FoglioLavoro *f, const QStringList &ingressi)
{
    // ingressi must hold at least two texts, in the order ingresso uses. The two result fields are
    // not touched, so what an earlier "Calcola" left in them stays until the next computation or
    // reset.
    f->EditNomeStaz->setText(QStringLiteral("S1"));
    f->EditStazX->setText(QStringLiteral("1250,5"));
    f->EditStazY->setText(QStringLiteral("-320,25"));
    f->editNomePunto->setText(QStringLiteral("P1"));
    ingresso(f, 0)->setText(ingressi[0]);
    ingresso(f, 1)->setText(ingressi[1]);
}

// P1 of S1 in each worksheet: what is typed and the point line it gives.
void righeS1P1()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("ingressi");
    QTest::addColumn<QString>("rigaPunto");
    // From S1 to P1 the differences are X 1180,75 - 1250,5 = -69,75 and Y -250,5 + 320,25 = 69,75.
    // The distance is 69,75 times the square root of 2, or 98,641, and the direction lies halfway
    // between east (100) and south (200) on a circle of 400, hence 150. The second row goes the
    // same way back.
    QTest::newRow("cartesiane-polari") << "FormCartPolar" << QStringList{"1180,75", "-250,5"}
                                       << "Punto: P1;      Distanza: 98,641;      Angolo: 150,0000";
    QTest::newRow("polari-cartesiane") << "FormPolarCart" << QStringList{"98,641", "150"}
                                       << "Punto: P1;      X=Nord: 1180,750;      Y=Est: -250,500";
}

// Runs the listing's context-menu entry of that name.
bool voceMenu(FoglioLavoro *f, const QString &testo)
{
    // The menu is built but not shown, so there is no popup to answer: the entry is found by its
    // exact text and triggered directly. The action runs inside trigger(), while the local menu
    // still exists. False means that no entry has that text, which callers check.
    QMenu menu;
    f->costruisciMenuListato(menu);
    for (QAction *a : menu.actions()) {
        if (a->text() == testo) {
            a->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

// QTest runs init() before and cleanup() after each data row, and both worksheets are globals
// shared by all the tests. The reset in init() puts the fields and the listing back, but not the
// numbers in Stazione, Punto and Polare, which keep the values of the last computation. A test
// that checks those numbers therefore sets or computes them first.
class TestFogli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void finestraNuova_data();
    void finestraNuova();
    void disposizione_data();
    void disposizione();
    void calcolaENuovoPunto_data();
    void calcolaENuovoPunto();
    void stazioneDelProprioCalcolo();
    void nuovoPuntoSenzaCalcola_data();
    void nuovoPuntoSenzaCalcola();
    void nuovoPuntoRifiutatoComeCalcola_data();
    void nuovoPuntoRifiutatoComeCalcola();
    void nuovoPuntoDopoUnCampoCambiato_data();
    void nuovoPuntoDopoUnCampoCambiato();
    void unListatoUnaStazione_data();
    void unListatoUnaStazione();
    void eliminaRiga_data();
    void eliminaRiga();
    void nuovaStazione_data();
    void nuovaStazione();
    void salvaEApri_data();
    void salvaEApri();
    void sovrascritturaChiede();
    void apriFileVuotoNonCambiaNulla();
    void apriFileDellAltroFoglio();
    void apriCheNonELeggibile_data();
    void apriCheNonELeggibile();
    void rigaLunghissima();
    void salvaSuFileNonRegolare();
    void numeroNonValido();
    void coordinataOltreIlLimite_data();
    void coordinataOltreIlLimite();
    void angoloFuoriLimiti_data();
    void angoloFuoriLimiti();
    void suggerimentoECursore();
    void nuovoPuntoInVista_data();
    void nuovoPuntoInVista();
    void puntoSullaStazioneConMenoZero_data();
    void puntoSullaStazioneConMenoZero();
    void valoriLunghiDalPrincipio();
};

void TestFogli::init()
{
    // Both worksheets are reset even when a test uses only one, since some tests drive the two
    // together and a leftover listing in either would change the line counts. The casts give the
    // braced list one common element type.
    for (FoglioLavoro *f : {static_cast<FoglioLavoro *>(FormCartPolar), static_cast<FoglioLavoro *>(FormPolarCart)}) {
        f->show();
        ricomincia(f);
    }
    QVERIFY(QTest::qWaitForWindowExposed(FormPolarCart));
    // The resets above have gone through the "Nuova Stazione" question, so the record of the last
    // box is cleared after them. Whatever ultimoRiquadro() returns later then comes from the test
    // itself.
    messaggi::azzeraUltimoRiquadro();
}

void TestFogli::cleanup()
{
    // The windows are hidden first because a failed QVERIFY2 or QCOMPARE leaves the function at
    // once, and they would otherwise stay open for the next test.
    FormCartPolar->hide();
    FormPolarCart->hide();
    // Anything still queued means that a box or a file dialog the test prepared for never opened.
    // Without these three checks the leftover answer would go unnoticed here and be used up by an
    // unrelated question in a later test.
    QVERIFY2(modali::tuttiEseguiti(), "a window the test expected never opened");
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
}

void TestFogli::finestraNuova_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QSize>("dimensione");
    QTest::newRow("cartesiane-polari") << "FormCartPolar"
                                       << "Cartesiane -> Polari" << QSize(727, 391);
    QTest::newRow("polari-cartesiane") << "FormPolarCart"
                                       << "Polari -> Cartesiane" << QSize(718, 374);
}

void TestFogli::finestraNuova()
{
    QFETCH(QString, nome);
    QFETCH(QString, titolo);
    QFETCH(QSize, dimensione);
    FoglioLavoro *f = foglioDiNome(nome);
    QCOMPARE(f->windowTitle(), titolo);
    QCOMPARE(f->size(), dimensione);
    // Equal minimum and maximum sizes mean that the window cannot be resized, which is why the
    // fixed geometries checked in disposizione() hold.
    QCOMPARE(f->minimumSize(), f->maximumSize());
    // Every field of a fresh worksheet holds the bare text "0", not the formatted "0,000". That is
    // how other tests tell a field that was reset from one holding a computed result.
    QCOMPARE(campi(f), QStringList(8, QStringLiteral("0")));
    QCOMPARE(f->ListBox1->conta(), 0);
    QVERIFY(f->RigaStazione.isEmpty());
}

void TestFogli::disposizione_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("ordineTab");
    QTest::addColumn<QStringList>("risultati");
    QTest::newRow("cartesiane-polari") << "FormCartPolar"
                                       << QStringList{"EditNomeStaz", "EditStazX",  "EditStazY",     "editNomePunto",
                                                      "EditPuntoX",   "EditPuntoY", "ButtonCalcola", "LMDButton2"}
                                       << QStringList{"EditDistanza", "EditAngolo"};
    QTest::newRow("polari-cartesiane") << "FormPolarCart"
                                       << QStringList{"EditNomeStaz", "EditStazX",  "EditStazY",     "editNomePunto",
                                                      "EditDistanza", "EditAngolo", "ButtonCalcola", "LMDButton2"}
                                       << QStringList{"EditPuntoX", "EditPuntoY"};
}

void TestFogli::disposizione()
{
    QFETCH(QString, nome);
    QFETCH(QStringList, ordineTab);
    QFETCH(QStringList, risultati);
    FoglioLavoro *f = foglioDiNome(nome);
    // The window has to be active before focus is set: focusWidget() of the application is null
    // while no window is active, and the Tab keys would have no target.
    attiva(f);
    f->EditNomeStaz->setFocus();
    QStringList visitati;
    for (int i = 0; i < ordineTab.size(); ++i) {
        QVERIFY(QApplication::focusWidget());
        // The name is noted before Tab is pressed, so the first entry is the starting field. After
        // the eighth Tab the focus must have come round to that field again, which shows that no
        // other widget takes part in the Tab chain.
        visitati << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visitati, ordineTab);
    QCOMPARE(QApplication::focusWidget()->objectName(), ordineTab.first());
    for (const QString &r : risultati) {
        auto *c = f->findChild<CampoTesto *>(r);
        QVERIFY(c->isReadOnly());
        // Read-only alone would not be enough: a read-only field can still take focus by Tab, so
        // the focus policy is checked separately.
        QVERIFY(!(c->focusPolicy() & Qt::TabFocus));
    }
    QCOMPARE(f->EditNomeStaz->geometry(), QRect(128, 24, 121, 24));
    QCOMPARE(f->ButtonCalcola->geometry(), QRect(152, 224, 97, 25));
    QCOMPARE(f->LMDButton2->geometry(), QRect(144, 336, 129, 25));
    QCOMPARE(f->BtnSalva->geometry(), QRect(472, 280, 105, 33));
    QCOMPARE(f->BitBtn3->text(), QStringLiteral("&Close"));
}

void TestFogli::calcolaENuovoPunto_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("ingressi"); // fields of the point: X and Y, or distance and angle
    QTest::addColumn<QStringList>("risultati");
    QTest::addColumn<QString>("rigaPunto");
    QTest::newRow("cartesiane-polari") << "FormCartPolar" << QStringList{"1180,75", "-250,5"}
                                       << QStringList{"98,641", "150,0000"}
                                       << "Punto: P1;      Distanza: 98,641;      Angolo: 150,0000";
    QTest::newRow("polari-cartesiane") << "FormPolarCart" << QStringList{"98,641", "150"}
                                       << QStringList{"1180,750", "-250,500"}
                                       << "Punto: P1;      X=Nord: 1180,750;      Y=Est: -250,500";
}

void TestFogli::calcolaENuovoPunto()
{
    QFETCH(QString, nome);
    QFETCH(QStringList, ingressi);
    QFETCH(QStringList, risultati);
    QFETCH(QString, rigaPunto);
    FoglioLavoro *f = foglioDiNome(nome);
    const bool cartPolar = nome == QLatin1String("FormCartPolar");
    // The first two are the fields typed into, the other two the ones "Calcola" fills. They are
    // picked by worksheet here because the data rows give inputs and results as plain pairs.
    CampoTesto *in1 = cartPolar ? f->EditPuntoX : f->EditDistanza;
    CampoTesto *in2 = cartPolar ? f->EditPuntoY : f->EditAngolo;
    CampoTesto *out1 = cartPolar ? f->EditDistanza : f->EditPuntoX;
    CampoTesto *out2 = cartPolar ? f->EditAngolo : f->EditPuntoY;

    scrivi(f->EditNomeStaz, QStringLiteral("S1"));
    scrivi(f->EditStazX, QStringLiteral("1250,5"));
    scrivi(f->EditStazY, QStringLiteral("-320,25"));
    scrivi(f->editNomePunto, QStringLiteral("P1"));
    scrivi(in1, ingressi[0]);
    scrivi(in2, ingressi[1]);
    clic(f->ButtonCalcola);
    QCOMPARE((QStringList{out1->text(), out2->text()}), risultati);
    // "Calcola" only fills the result fields; a point reaches the listing through "Nuovo Punto"
    // alone.
    QCOMPARE(f->ListBox1->conta(), 0);

    clic(f->LMDButton2);
    const QString rigaStazione = QStringLiteral("Stazione: S1;   X=Nord: 1250,500;  Y=Est: -320,250");
    // The first point brings three lines: the station, a separator and the point itself. Later
    // points bring two, so a listing of n points has 1 + 2n lines, and this is the sum behind the
    // counts 3, 5 and 7 throughout these tests.
    QCOMPARE(f->ListBox1->righe(), (QStringList{rigaStazione, Separatore, rigaPunto}));
    QCOMPARE(f->RigaStazione, rigaStazione);
    // Adding a point sets the point's name, inputs and results back to "0" but leaves the station
    // as it was typed, "1250,5" and not "1250,500". The focus goes to the point name, ready for
    // the next point of the same station.
    QCOMPARE(campi(f), (QStringList{"S1", "1250,5", "-320,25", "0", "0", "0", "0", "0"}));
    QCOMPARE(f->focusWidget(), f->editNomePunto);

    // The next point adds a separator and its line only: the point the
    // reset fields give, computed first.
    clic(f->LMDButton2);
    QCOMPARE(f->ListBox1->conta(), 5);
    QCOMPARE(f->ListBox1->riga(3), Separatore);
    // In the first worksheet the reset fields describe the point (0; 0), seen from S1 at
    // differences of -1250,5 and 320,25: distance 1290,856 and angle 184,0394. In the second,
    // distance 0 and angle 0 give the station's own coordinates back.
    QCOMPARE(f->ListBox1->riga(4), cartPolar
                                       ? QStringLiteral("Punto: 0;      Distanza: 1290,856;      Angolo: 184,0394")
                                       : QStringLiteral("Punto: 0;      X=Nord: 1250,500;      Y=Est: -320,250"));
}

void TestFogli::stazioneDelProprioCalcolo()
{
    // The station line takes this worksheet's own station, not the other
    // worksheet's later computation.
    scrivi(FormCartPolar->EditNomeStaz, QStringLiteral("Base"));
    scrivi(FormCartPolar->EditStazX, QStringLiteral("3"));
    clic(FormCartPolar->ButtonCalcola);
    scrivi(FormPolarCart->EditStazX, QStringLiteral("7"));
    scrivi(FormPolarCart->EditStazY, QStringLiteral("8"));
    clic(FormPolarCart->ButtonCalcola);
    // This makes sure that the second worksheet really computed with its own station, X = 7,
    // before the first one writes its line. Without it the test could pass with no competing
    // computation at all.
    QCOMPARE(double(FormPolarCart->Stazione.X), 7.0);

    clic(FormCartPolar->LMDButton2);
    // Short numbers are padded with a blank in a station line: 3 becomes " 3,000" and 0 becomes "
    // 0,000", which together with the blank after the colon makes two blanks here.
    QCOMPARE(FormCartPolar->ListBox1->riga(0), QStringLiteral("Stazione: Base;   X=Nord:  3,000;  Y=Est:  0,000"));
}

void TestFogli::nuovoPuntoSenzaCalcola_data()
{
    righeS1P1();
}

void TestFogli::nuovoPuntoSenzaCalcola()
{
    // "Nuovo Punto" straight after typing computes the point first: the
    // listing is the very one "Calcola" then "Nuovo Punto" gives.
    QFETCH(QString, nome);
    QFETCH(QStringList, ingressi);
    QFETCH(QString, rigaPunto);
    FoglioLavoro *f = foglioDiNome(nome);
    scriviS1P1(f, ingressi);
    clic(f->LMDButton2);
    const QStringList senza = f->ListBox1->righe();
    QCOMPARE(senza, (QStringList{RigaS1, Separatore, rigaPunto}));
    QCOMPARE(campi(f), (QStringList{"S1", "1250,5", "-320,25", "0", "0", "0", "0", "0"}));
    QCOMPARE(f->focusWidget(), f->editNomePunto);

    // The second pass needs an empty listing, or its point would be added below the first one and
    // there would be five lines instead of three.
    ricomincia(f);
    scriviS1P1(f, ingressi);
    clic(f->ButtonCalcola);
    clic(f->LMDButton2);
    // The comparison is made on the encoded bytes, that is on what "Salva" would write, so the two
    // ways of adding a point also give the same file.
    QCOMPARE(listato::codificaFile(f->ListBox1->righe()), listato::codificaFile(senza));
}

void TestFogli::nuovoPuntoRifiutatoComeCalcola_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("ingressi");
    QTest::addColumn<bool>("calcolaPrima"); // a good "Calcola", then the bad value typed
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("titolo");
    // A text that is not a number and a value out of range are reported under different titles, so
    // each row carries the title along with the message. The same bad text "12a" is Y Est in one
    // worksheet and the angle in the other.
    const QString numero = QStringLiteral("'12a' non è un numero valido.");
    const QString angolo = QStringLiteral("Angolo non valido: verificare che angolo sia compreso tra 0  e 399.9999");
    QTest::newRow("cartesiane-polari, numero")
        << "FormCartPolar" << QStringList{"1180,75", "12a"} << false << numero << "Zeq Ombrex 1.2";
    QTest::newRow("cartesiane-polari, numero dopo Calcola")
        << "FormCartPolar" << QStringList{"1180,75", "12a"} << true << numero << "Zeq Ombrex 1.2";
    QTest::newRow("polari-cartesiane, numero")
        << "FormPolarCart" << QStringList{"98,641", "12a"} << false << numero << "Zeq Ombrex 1.2";
    // Both values used with this message, 99999999999 (about 1E11) and 1E16, can be read as
    // numbers. They are refused for their size, which is why the message names the coordinate and
    // the limit instead of quoting the text.
    const QString oltre = QStringLiteral("Y Est del punto è oltre ±1E9 m, più di quanto un rilievo possa misurare");
    QTest::newRow("cartesiane-polari, punto oltre 1E9")
        << "FormCartPolar" << QStringList{"1180,75", "99999999999"} << false << oltre << "Error";
    QTest::newRow("cartesiane-polari, 1E16 dopo Calcola")
        << "FormCartPolar" << QStringList{"1180,75", "1E16"} << true << oltre << "Error";
    QTest::newRow("polari-cartesiane, angolo 400")
        << "FormPolarCart" << QStringList{"98,641", "400"} << false << angolo << "Error";
    QTest::newRow("polari-cartesiane, angolo dopo Calcola")
        << "FormPolarCart" << QStringList{"98,641", "-0,0001"} << true << angolo << "Error";
}

void TestFogli::nuovoPuntoRifiutatoComeCalcola()
{
    // What "Calcola" refuses, "Nuovo Punto" refuses with the same message,
    // and the listing and the fields stay as they were.
    QFETCH(QString, nome);
    QFETCH(QStringList, ingressi);
    QFETCH(bool, calcolaPrima);
    QFETCH(QString, messaggio);
    QFETCH(QString, titolo);
    FoglioLavoro *f = foglioDiNome(nome);
    if (calcolaPrima) {
        // 150 is a valid second input in either worksheet, as Y Est or as an angle, so the same
        // text serves for a good "Calcola" in every row.
        scriviS1P1(f, {ingressi[0], QStringLiteral("150")});
        clic(f->ButtonCalcola);
        // A result other than "0" proves that the computation took place. The row then really
        // tests the dangerous case, where valid results of older inputs are on show while a bad
        // value is typed.
        QVERIFY(risultato(f, 0)->text() != QLatin1String("0"));
    } else {
        scriviS1P1(f, ingressi);
    }
    ingresso(f, 1)->setText(ingressi[1]);
    // The snapshot is taken after the bad value is typed. The refusal must therefore leave the bad
    // text in its field for the user to correct, and must not clear older results either.
    const QStringList prima = campi(f);

    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->LMDButton2);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(messaggi::ultimoRiquadro().testo, messaggio);
    QCOMPARE(messaggi::ultimoRiquadro().titolo, titolo);
    QCOMPARE(f->ListBox1->conta(), 0);
    // RigaStazione has to stay empty along with the listing: if it were filled by a refused point,
    // the worksheet would count as having a station although no line shows it.
    QVERIFY(f->RigaStazione.isEmpty());
    QCOMPARE(campi(f), prima);
    // Mended, the point goes in.
    ingresso(f, 1)->setText(QStringLiteral("150"));
    clic(f->LMDButton2);
    // Three lines, so the point that is now accepted is the first one: the refused attempt left
    // neither a station line nor a separator behind.
    QCOMPARE(f->ListBox1->conta(), 3);
}

void TestFogli::nuovoPuntoDopoUnCampoCambiato_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("righe");
    // The case found: a cartesian point typed after "Calcola" went in as
    // "Distanza: 0; Angolo: 0"... here as the results of the fields before.
    QTest::newRow("cartesiane-polari, X del punto")
        << "FormCartPolar"
        << "EditPuntoX"
        << "1250,5" << QStringList{RigaS1, Separatore, "Punto: P1;      Distanza: 69,750;      Angolo: 100,0000"};
    // The differences become X 1180,75 - 1180,75 = 0 and Y 69,75, due east of the station:
    // distance 69,750 and angle 100. The station line must show the new X too, as the listing was
    // still empty when the field changed.
    QTest::newRow("cartesiane-polari, X della stazione")
        << "FormCartPolar"
        << "EditStazX"
        << "1180,75"
        << QStringList{"Stazione: S1;   X=Nord: 1180,750;  Y=Est: -320,250", Separatore,
                       "Punto: P1;      Distanza: 69,750;      Angolo: 100,0000"};
    // At angle 150 a distance of 10 moves the point by -7,071 in X and 7,071 in Y, which gives
    // 1243,429 and -313,179. Results left over from the earlier 98,641 would show 1180,750
    // instead.
    QTest::newRow("polari-cartesiane, distanza")
        << "FormPolarCart"
        << "EditDistanza"
        << "10" << QStringList{RigaS1, Separatore, "Punto: P1;      X=Nord: 1243,429;      Y=Est: -313,179"};
    QTest::newRow("polari-cartesiane, Y della stazione")
        << "FormPolarCart"
        << "EditStazY"
        << "0"
        << QStringList{"Stazione: S1;   X=Nord: 1250,500;  Y=Est:  0,000", Separatore,
                       "Punto: P1;      X=Nord: 1180,750;      Y=Est: 69,750"};
}

void TestFogli::nuovoPuntoDopoUnCampoCambiato()
{
    QFETCH(QString, nome);
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QStringList, righe);
    FoglioLavoro *f = foglioDiNome(nome);
    scriviS1P1(f, f == FormCartPolar ? QStringList{"1180,75", "-250,5"} : QStringList{"98,641", "150"});
    clic(f->ButtonCalcola);
    // The result fields now belong to the old inputs. The next click must compute again from the
    // fields rather than copy what is on show.
    f->findChild<CampoTesto *>(campo)->setText(testo);
    clic(f->LMDButton2);
    QCOMPARE(f->ListBox1->righe(), righe);
}

void TestFogli::unListatoUnaStazione_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("ingressi");
    QTest::addColumn<QString>("campo"); // the station field changed
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("nuovaStazione"); // the other station as the message names it
    QTest::addColumn<QString>("via");           // "rimessa" or "nuova"
    const QStringList cp{"1180,75", "-250,5"}, pc{"98,641", "150"};
    QTest::newRow("cartesiane-polari, X, rimessa") << "FormCartPolar" << cp << "EditStazX"
                                                   << "1550,5"
                                                   << "\"S1\" (X=Nord 1550,500; Y=Est -320,250)"
                                                   << "rimessa";
    // Only the name changes here while the coordinates stay the same. That is enough for a
    // refusal, so the name is part of what makes two stations the same.
    QTest::newRow("cartesiane-polari, nome, nuova") << "FormCartPolar" << cp << "EditNomeStaz"
                                                    << "S2"
                                                    << "\"S2\" (X=Nord 1250,500; Y=Est -320,250)"
                                                    << "nuova";
    QTest::newRow("polari-cartesiane, Y, nuova") << "FormPolarCart" << pc << "EditStazY"
                                                 << "-20,25"
                                                 << "\"S1\" (X=Nord 1250,500; Y=Est -20,250)"
                                                 << "nuova";
    // The message writes zero as "0,000", without the padding blank that a station line puts
    // before it.
    QTest::newRow("polari-cartesiane, X, rimessa") << "FormPolarCart" << pc << "EditStazX"
                                                   << "0"
                                                   << "\"S1\" (X=Nord 0,000; Y=Est -320,250)"
                                                   << "rimessa";
}

void TestFogli::unListatoUnaStazione()
{
    // A point measured from another station would be read back from the
    // listing's station line, hundreds of metres away: it is refused, and
    // the message shows both ways on.
    QFETCH(QString, nome);
    QFETCH(QStringList, ingressi);
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, nuovaStazione);
    QFETCH(QString, via);
    FoglioLavoro *f = foglioDiNome(nome);
    scriviS1P1(f, ingressi);
    clic(f->LMDButton2);
    const QStringList righe = f->ListBox1->righe();

    CampoTesto *stazione = f->findChild<CampoTesto *>(campo);
    // The text is kept exactly as it was typed, so that the "rimessa" way can put it back and find
    // the station of the listing again.
    const QString primaDi = stazione->text();
    stazione->setText(testo);
    f->editNomePunto->setText(QStringLiteral("P2"));
    // "Nuovo Punto" set the point fields to "0" after P1, so the inputs are typed again for P2.
    // Only the station differs between the two points.
    ingresso(f, 0)->setText(ingressi[0]);
    ingresso(f, 1)->setText(ingressi[1]);
    clic(f->ButtonCalcola); // computed or not, the same refusal
    const QStringList prima = campi(f);
    modali::Box box;
    // The handler is installed before the click because the box is modal and click() does not
    // return until it is closed. The handler fills the local box meanwhile, so that variable must
    // live until the click is over.
    modali::rispondi(&box, QMessageBox::Ok);
    clic(f->LMDButton2);
    QVERIFY(box.visto);
    QCOMPARE(box.titolo, QStringLiteral("Warning"));
    QCOMPARE(box.icona, QMessageBox::Warning);
    QCOMPARE(box.pulsanti, QStringList{"OK"});
    QVERIFY2(box.testo.contains(QStringLiteral("il listato è della stazione \"S1\" (X=Nord 1250,500; Y=Est -320,250)")),
             qPrintable(box.testo));
    QVERIFY2(box.testo.contains(QStringLiteral("i campi della stazione indicano la stazione ") + nuovaStazione),
             qPrintable(box.testo));
    QVERIFY2(box.testo.contains(QStringLiteral("rimettere nei campi la stazione \"S1\"")), qPrintable(box.testo));
    QVERIFY2(box.testo.contains(QStringLiteral("\"Nuova Stazione\"")), qPrintable(box.testo));
    QCOMPARE(f->ListBox1->righe(), righe);
    // The refusal keeps the fields, results included, so the user loses nothing that was typed and
    // can follow either of the two ways.
    QCOMPARE(campi(f), prima);

    if (via == QLatin1String("rimessa")) {
        // The station put back: the point joins its listing.
        stazione->setText(primaDi);
        // P2 needs no retyping, since the refusal left its fields alone. The listing grows from
        // three lines to five and keeps its single station line.
        clic(f->LMDButton2);
        QCOMPARE(f->ListBox1->conta(), 5);
        QCOMPARE(f->ListBox1->riga(0), RigaS1);
        QVERIFY(f->ListBox1->riga(4).startsWith(QStringLiteral("Punto: P2;")));
    } else {
        // "Nuova Stazione" asks as ever, then the new station has a listing
        // of its own.
        ricomincia(f);
        // ricomincia() has set all the fields to "0", so the whole station is typed again with the
        // one changed value in its place. The point's inputs stay at "0", which is a valid point
        // in both worksheets.
        f->EditNomeStaz->setText(campo == QLatin1String("EditNomeStaz") ? testo : QStringLiteral("S1"));
        f->EditStazX->setText(QStringLiteral("1250,5"));
        f->EditStazY->setText(campo == QLatin1String("EditStazY") ? testo : QStringLiteral("-320,25"));
        f->editNomePunto->setText(QStringLiteral("P2"));
        clic(f->LMDButton2);
        QCOMPARE(f->ListBox1->conta(), 3);
        // RigaStazione must follow the new listing. If it still held the line of S1, the next
        // point of this station would be measured against the wrong one.
        QCOMPARE(f->RigaStazione, f->ListBox1->riga(0));
        QVERIFY(f->ListBox1->riga(0) != RigaS1);
    }
}

void TestFogli::eliminaRiga_data()
{
    // Listing: 0 station, then a separator and a point each for P1 (1, 2),
    // P2 (3, 4) and P3 (5, 6).
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("selezionata");
    // The rows expect a point and its separator to go together, whichever of the two lines is
    // selected: the separator belongs to the point below it, so selecting 3 removes 3 and 4. The
    // station line cannot be removed, as the points under it would lose their origin.
    QTest::addColumn<QList<int>>("tolte"); // empty: refused
    QTest::newRow("primo punto") << "FormCartPolar" << 2 << QList<int>{1, 2};
    QTest::newRow("punto di mezzo") << "FormPolarCart" << 4 << QList<int>{3, 4};
    QTest::newRow("ultimo punto") << "FormCartPolar" << 6 << QList<int>{5, 6};
    QTest::newRow("separatore del punto di mezzo") << "FormPolarCart" << 3 << QList<int>{3, 4};
    QTest::newRow("stazione") << "FormCartPolar" << 0 << QList<int>{};
    QTest::newRow("nessuna riga") << "FormPolarCart" << -1 << QList<int>{};
}

void TestFogli::eliminaRiga()
{
    QFETCH(QString, nome);
    QFETCH(int, selezionata);
    QFETCH(QList<int>, tolte);
    FoglioLavoro *f = foglioDiNome(nome);
    scriviS1P1(f, f == FormCartPolar ? QStringList{"1180,75", "-250,5"} : QStringList{"98,641", "150"});
    for (const char *p : {"P1", "P2", "P3"}) {
        f->editNomePunto->setText(QLatin1String(p));
        // The first input is typed in each round because adding a point resets it. The second
        // keeps its value for P1 only and is "0" for P2 and P3, which therefore differ just by
        // name; that is enough, since whole lines are compared.
        ingresso(f, 0)->setText(QStringLiteral("100"));
        clic(f->LMDButton2);
    }
    const QStringList prima = f->ListBox1->righe();
    QCOMPARE(prima.size(), 7);
    // For -1 no row is made current. The row relies on adding points not selecting any line by
    // itself, and the message must then ask for a selection.
    if (selezionata >= 0)
        f->ListBox1->setCurrentIndex(f->ListBox1->model()->index(selezionata, 0));

    if (tolte.isEmpty())
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    QVERIFY(voceMenu(f, QStringLiteral("Elimina riga")));
    // The expected listing is made by removing from the highest index down. With 3 and 4, taking
    // out 4 first leaves 3 where it was; the other way round, the line after the point would be
    // removed in its place.
    QStringList attese = prima;
    for (qsizetype k = tolte.size() - 1; k >= 0; --k)
        attese.removeAt(tolte[k]);
    QCOMPARE(f->ListBox1->righe(), attese);
    if (tolte.isEmpty()) {
        QCOMPARE(messaggi::risposteInAttesa(), 0);
        QCOMPARE(messaggi::ultimoRiquadro().icona, QMessageBox::Warning);
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(selezionata == 0 ? QStringLiteral("stazione")
                                                                            : QStringLiteral("selezionare")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        return;
    }
    // Removing a point, even the first one, must not touch the remembered station line.
    QCOMPARE(f->RigaStazione, prima.first());

    // The file holds the listing without the point; the listing goes on.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("tolto.zeq"));
    dialoghiFile::impostaProssimoNome(percorso);
    clic(f->BtnSalva);
    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), listato::codificaFile(attese));
    f->editNomePunto->setText(QStringLiteral("P4"));
    clic(f->LMDButton2);
    // Seven lines again: seven less the two removed, plus a separator and P4. No second station
    // line appears, because the station fields have not changed since the first point.
    QCOMPARE(f->ListBox1->conta(), 7);
}

void TestFogli::nuovaStazione_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("risposta");
    QTest::newRow("cartesiane-polari Cancel") << "FormCartPolar" << int(QMessageBox::Cancel);
    QTest::newRow("cartesiane-polari OK") << "FormCartPolar" << int(QMessageBox::Ok);
    QTest::newRow("polari-cartesiane Cancel") << "FormPolarCart" << int(QMessageBox::Cancel);
    QTest::newRow("polari-cartesiane OK") << "FormPolarCart" << int(QMessageBox::Ok);
}

void TestFogli::nuovaStazione()
{
    QFETCH(QString, nome);
    QFETCH(int, risposta);
    FoglioLavoro *f = foglioDiNome(nome);
    scrivi(f->EditNomeStaz, QStringLiteral("S9"));
    scrivi(f->EditStazX, QStringLiteral("12"));
    clic(f->ButtonCalcola);
    clic(f->LMDButton2);
    // This is a copy, not a reference, so it still holds the value before the click when it is
    // compared at the end.
    const TPuntoXY stazionePrima = f->Stazione;
    const QStringList prima = campi(f);
    // The focus is put on a field other than the station name, so that finding it on EditNomeStaz
    // after OK shows that the reset moved it there.
    f->EditStazX->setFocus();

    modali::Box box;
    modali::rispondi(&box, QMessageBox::StandardButton(risposta));
    clic(f->LMDButton1);
    QVERIFY(box.visto);
    QCOMPARE(box.titolo, QStringLiteral("Warning"));
    QCOMPARE(box.icona, QMessageBox::Warning);
    QCOMPARE(box.pulsanti, (QStringList{"OK", "Cancel"}));
    // The text is split at CR LF so that each line is compared on its own. The blank at the end of
    // the second line is part of the expected text.
    QCOMPARE(box.testo.split(QStringLiteral("\r\n")),
             (QStringList{"Attenzione: tutti i calcoli eseguiti finora verranno cancellati.",
                          "Cliccando su [Cancel] è possibile annullare questa operazione ",
                          "e salvare i dati in memoria col tasto [salva]."}));
    if (risposta == QMessageBox::Cancel) {
        QCOMPARE(campi(f), prima);
        QCOMPARE(f->ListBox1->conta(), 3);
        QVERIFY(!f->RigaStazione.isEmpty());
    } else {
        QCOMPARE(campi(f), QStringList(8, QStringLiteral("0")));
        QCOMPARE(f->ListBox1->conta(), 0);
        QVERIFY(f->RigaStazione.isEmpty());
        QCOMPARE(f->focusWidget(), f->EditNomeStaz);
    }
    // This holds for both answers: "Nuova Stazione" clears the texts and the listing but leaves
    // the number last read, here 12. The number changes only when the fields are read again.
    QCOMPARE(double(f->Stazione.X), double(stazionePrima.X));
}

void TestFogli::salvaEApri_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("estensione");
    QTest::newRow("cartesiane-polari") << "FormCartPolar"
                                       << "zeqcp";
    QTest::newRow("polari-cartesiane") << "FormPolarCart"
                                       << "zeqpc";
}

void TestFogli::salvaEApri()
{
    QFETCH(QString, nome);
    QFETCH(QString, estensione);
    FoglioLavoro *f = foglioDiNome(nome);
    // The accented letter checks the file's encoding as well: it must be written as the single
    // byte E8, not as the two bytes of UTF-8.
    scrivi(f->EditNomeStaz, QStringLiteral("Torre è"));
    clic(f->ButtonCalcola);
    clic(f->LMDButton2);
    // The second click adds the point of the reset fields, so the saved listing has five lines and
    // the round trip covers more than one point.
    clic(f->LMDButton2);
    const QStringList righe = f->ListBox1->righe();

    QTemporaryDir dir;
    modali::scegliFile(dir.filePath(QStringLiteral("rilievo"))); // typed without extension
    clic(f->BtnSalva);
    QVERIFY(modali::tuttiEseguiti());
    // The name was given without extension, and each worksheet must add its own. Opening the file
    // under this path fails if the extension is missing or is the other worksheet's.
    const QString percorso = dir.filePath(QStringLiteral("rilievo.") + estensione);
    QFile file(percorso);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), listato::codificaFile(righe));
    QVERIFY(listato::codificaFile(righe).contains("Torre \xe8;"));

    ricomincia(f);
    // The value marks the point fields, so that the check after opening can tell whether loading a
    // listing overwrote them.
    scrivi(f->EditPuntoX, QStringLiteral("5"));
    modali::scegliFile(percorso);
    clic(f->BtnApri);
    QCOMPARE(f->ListBox1->righe(), righe);
    QCOMPARE(f->RigaStazione, righe.first());
    // The station fields take the texts of the first line as they stand,
    // padding blank included; the point fields stay.
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("Torre è"));
    QCOMPARE(f->EditStazX->text(), QStringLiteral(" 0,000"));
    QCOMPARE(f->EditStazY->text(), QStringLiteral(" 0,000"));
    QCOMPARE(f->EditPuntoX->text(), QStringLiteral("5"));
    // Going on appends to the opened listing without a second station line.
    clic(f->LMDButton2);
    // For this the padded " 0,000" in the station fields must read as 0 and match the station of
    // the listing; otherwise the point would be refused as measured from another station.
    QCOMPARE(f->ListBox1->conta(), righe.size() + 2);

    // Cancelling either dialog changes nothing.
    modali::scegliFile(QString());
    clic(f->BtnApri);
    QCOMPARE(f->ListBox1->conta(), righe.size() + 2);
}

void TestFogli::sovrascritturaChiede()
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("esistente.zeqcp"));
    {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("vecchio\r\n");
    }
    clic(FormCartPolar->LMDButton2);
    // Typed over an existing file: the dialog asks; No keeps the file and
    // leaves the dialog open, which is then cancelled.
    modali::Box domanda;
    // The three steps are used up in this order during the one click on "Salva": the name is
    // entered, the overwrite question is answered No, and the dialog, open again, is cancelled.
    // Leaving out the last step would keep the click from returning.
    modali::scegliFile(percorso);
    modali::rispondi(&domanda, QMessageBox::No);
    modali::scegliFile(QString());
    clic(FormCartPolar->BtnSalva);
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(domanda.visto);
    QVERIFY2(domanda.testo.contains(QStringLiteral("esistente.zeqcp")), qPrintable(domanda.testo));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old bytes are compared, since a save that emptied the file and then stopped would still
    // leave a file of that name.
    QCOMPARE(f.readAll(), QByteArray("vecchio\r\n"));
}

void TestFogli::apriFileVuotoNonCambiaNulla()
{
    FoglioLavoro *f = FormCartPolar;
    scrivi(f->EditNomeStaz, QStringLiteral("S1"));
    clic(f->ButtonCalcola);
    clic(f->LMDButton2);
    const QStringList righe = f->ListBox1->righe();
    const QString riga = f->RigaStazione;

    QTemporaryDir dir;
    const QString vuoto = dir.filePath(QStringLiteral("vuoto.zeqcp"));
    // Opening for writing creates the file with no content, and the temporary QFile closes it at
    // the end of the statement, before the worksheet opens it.
    QFile(vuoto).open(QIODevice::WriteOnly);
    dialoghiFile::impostaProssimoNome(vuoto);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->BtnApri);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QVERIFY2(box.testo.contains(QStringLiteral("vuoto")), qPrintable(box.testo));
    // The listing, the station line and the fields must all survive a failed opening, so the file
    // has to be judged before anything of the current work is replaced.
    QCOMPARE(f->ListBox1->righe(), righe);
    QCOMPARE(f->RigaStazione, riga);
    QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("S1"));
}

void TestFogli::apriFileDellAltroFoglio()
{
    scrivi(FormCartPolar->EditNomeStaz, QStringLiteral("Altra"));
    scrivi(FormCartPolar->EditStazX, QStringLiteral("10"));
    clic(FormCartPolar->ButtonCalcola);
    clic(FormCartPolar->LMDButton2);
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("da.zeqcp"));
    dialoghiFile::impostaProssimoNome(percorso);
    clic(FormCartPolar->BtnSalva);

    dialoghiFile::impostaProssimoNome(percorso);
    clic(FormPolarCart->BtnApri);
    // Each worksheet offers only its own extension in the dialog, yet a file of the other kind is
    // opened when its name is given. The extension is a filter for the user and not a condition
    // for loading.
    QCOMPARE(dialoghiFile::ultimaRichiesta().filtro, QStringLiteral("Polari-Cartesiane (*.zeqpc)"));
    QCOMPARE(FormPolarCart->ListBox1->righe(), FormCartPolar->ListBox1->righe());
    QCOMPARE(FormPolarCart->EditNomeStaz->text(), QStringLiteral("Altra"));
    // The value comes from the station line, so the typed "10" arrives as "10,000". It already has
    // two digits before the comma and carries no padding blank, unlike " 0,000".
    QCOMPARE(FormPolarCart->EditStazX->text(), QStringLiteral("10,000"));
}

void TestFogli::apriCheNonELeggibile_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("messaggio");
    // On a first line of 200,000,000 characters the listing's layout once
    // ran out of memory; a file that size is no listing.
    QTest::newRow("riga di 200.000.000 caratteri") << "enorme"
                                                   << "troppo grande per essere un listato";
    // A pipe with no writer blocked the open for ever, a device was read
    // until memory ran out.
    QTest::newRow("pipe") << "pipe"
                          << "non è un file regolare";
    QTest::newRow("dispositivo") << "dispositivo"
                                 << "non è un file regolare";
    QTest::newRow("cartella") << "cartella"
                              << "non è un file regolare";
}

void TestFogli::apriCheNonELeggibile()
{
    QFETCH(QString, tipo);
    QFETCH(QString, messaggio);
    FoglioLavoro *f = FormPolarCart;
    scrivi(f->EditNomeStaz, QStringLiteral("S1"));
    clic(f->ButtonCalcola);
    clic(f->LMDButton2);
    const QStringList prima = campi(f);
    const QStringList righe = f->ListBox1->righe();
    const QString riga = f->RigaStazione;

    QTemporaryDir dir;
    QString percorso = dir.filePath(QStringLiteral("scelto.zeqpc"));
    if (tipo == QLatin1String("enorme")) {
        QFile file(percorso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray blocco(1 << 20, 'A');
        QByteArray primo = "Stazione: ";
        // The first block is cut so that prefix and filling together make exactly 1 MiB, like the
        // blocks that follow. The file starts as a station line would and has no line break
        // anywhere.
        primo += blocco.left(blocco.size() - primo.size());
        QCOMPARE(file.write(primo), blocco.size());
        // The count starts at 1 because the first block is already written. 200,000,000 /
        // 1,048,576 gives 190 whole blocks, or 199,229,440 bytes, and the remaining 770,560 bytes
        // are written after the loop.
        for (int i = 1; i < 200'000'000 / blocco.size(); ++i)
            QCOMPARE(file.write(blocco), blocco.size());
        QCOMPARE(file.write(blocco.left(200'000'000 % blocco.size())), 200'000'000 % blocco.size());
        file.close();
        QCOMPARE(file.size(), 200'000'000);
    } else if (tipo == QLatin1String("pipe")) {
        // A pipe that nobody writes to: opening it for reading in the ordinary way would block, so
        // the worksheet has to look at the kind of file before it opens it.
        QCOMPARE(::mkfifo(QFile::encodeName(percorso).constData(), 0600), 0);
    } else if (tipo == QLatin1String("dispositivo")) {
        percorso = QStringLiteral("/dev/zero");
    } else {
        percorso = dir.path();
    }

    dialoghiFile::impostaProssimoNome(percorso);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->BtnApri);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    // The message must also name the chosen path, so the user can tell which file was turned down.
    QVERIFY2(box.testo.contains(messaggio) && box.testo.contains(percorso), qPrintable(box.testo));
    // Nothing changed, and the worksheet goes on.
    QCOMPARE(f->ListBox1->righe(), righe);
    QCOMPARE(f->RigaStazione, riga);
    QCOMPARE(campi(f), prima);
    clic(f->LMDButton2);
    QCOMPARE(f->ListBox1->conta(), righe.size() + 2);
}

void TestFogli::rigaLunghissima()
{
    // Lines far longer than the listing shows are kept whole, shown at the
    // fixed height and at a width that does not grow with them.
    FoglioLavoro *f = FormCartPolar;
    const QString lunga = QStringLiteral("Stazione: ") + QString(3'000'000, QLatin1Char('7'));
    // With the prefix this line is ten characters longer than CaratteriMostrati, so it is just
    // past what is shown. Its width must equal that of the line of three million characters, which
    // shows that the width stops growing at that limit.
    const QString corta = QStringLiteral("Stazione: ") + QString(ListaRighe::CaratteriMostrati, QLatin1Char('7'));
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("lunga.zeqcp"));
    const QByteArray byte = listato::codificaFile({lunga, listato::rigaSeparatore(), lunga});
    {
        QFile file(percorso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(byte), byte.size());
    }
    dialoghiFile::impostaProssimoNome(percorso);
    clic(f->BtnApri);
    QCOMPARE(f->ListBox1->conta(), 3);
    QCOMPARE(f->ListBox1->riga(2), lunga);
    ListaRighe *lista = f->ListBox1;
    const QSize mostrata = lista->sizeHintForIndex(lista->model()->index(2, 0));
    QCOMPARE(mostrata.height(), ListaRighe::AltezzaRiga);
    // imposta() replaces the whole listing, so the three long lines are put back two lines further
    // down. The drawing and the save that follow need them there.
    lista->imposta({corta});
    QCOMPARE(lista->sizeHintForIndex(lista->model()->index(0, 0)).width(), mostrata.width());
    lista->imposta({lunga, listato::rigaSeparatore(), lunga});
    // grab() paints the list for real, which exercises the drawing of the long lines and not only
    // their size hints.
    QVERIFY(!lista->grab().isNull());

    // "Salva" writes the lines back byte for byte.
    const QString copia = dir.filePath(QStringLiteral("copia.zeqcp"));
    dialoghiFile::impostaProssimoNome(copia);
    clic(f->BtnSalva);
    QFile file(copia);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == byte);
}

void TestFogli::salvaSuFileNonRegolare()
{
    // The save renames a new file into place: over a pipe or a device that
    // would replace it, so it is refused.
    FoglioLavoro *f = FormCartPolar;
    // One point, at the station itself with every field at "0", so that there is a listing to
    // save.
    clic(f->LMDButton2);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.zeqcp"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &percorso : {pipe, QStringLiteral("/dev/null")}) {
        dialoghiFile::impostaProssimoNome(percorso);
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        clic(f->BtnSalva);
        QCOMPARE(messaggi::risposteInAttesa(), 0);
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("non è un file regolare")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        struct stat st;
        // The path must still exist and still be something other than a regular file: a save by
        // renaming would have put an ordinary file in its place.
        QCOMPARE(::stat(QFile::encodeName(percorso).constData(), &st), 0);
        QVERIFY(!S_ISREG(st.st_mode));
    }
}

void TestFogli::numeroNonValido()
{
    FoglioLavoro *f = FormCartPolar;
    scrivi(f->EditStazX, QStringLiteral("11"));
    scrivi(f->EditStazY, QStringLiteral("22"));
    scrivi(f->EditPuntoX, QStringLiteral("33"));
    scrivi(f->EditPuntoY, QStringLiteral("12a"));
    // This is a marker. Y is the last field read and the one with the bad text, so a 4 still in
    // place shows that the reading stopped there without storing anything.
    f->Punto.Y = 4;
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->ButtonCalcola);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The report adds a full stop after a text ending in a letter.
    QCOMPARE(box.testo, QStringLiteral("'12a' non è un numero valido."));
    // What was read before the bad field stays read; the results stay.
    QCOMPARE(double(f->Stazione.X), 11.0);
    QCOMPARE(double(f->Stazione.Y), 22.0);
    QCOMPARE(double(f->Punto.X), 33.0);
    QCOMPARE(double(f->Punto.Y), 4.0);
    QCOMPARE(f->EditDistanza->text(), QStringLiteral("0"));
    // The program goes on.
    scrivi(f->EditPuntoY, QStringLiteral("22"));
    clic(f->ButtonCalcola);
    // The station is (11; 22) and the point (33; 22), so the difference is 22 in X and none in Y.
    QCOMPARE(f->EditDistanza->text(), QStringLiteral("22,000"));
}

void TestFogli::coordinataOltreIlLimite_data()
{
    // A station or a distance beyond any survey, typed or sent by the
    // survey window: "Calcola" refuses it, nothing joins the listing.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("cosa");
    QTest::newRow("cartesiane-polari, stazione X") << "FormCartPolar"
                                                   << "EditStazX"
                                                   << "99999999999"
                                                   << "X Nord della stazione";
    QTest::newRow("polari-cartesiane, stazione Y") << "FormPolarCart"
                                                   << "EditStazY"
                                                   << "-1E16"
                                                   << "Y Est della stazione";
    // It is the computed point that is refused here, not the distance as typed. With distance 1E16
    // and angle 50 both coordinates move by about 7,07E15, and the message names X because it is
    // the first of the two to be reported.
    QTest::newRow("polari-cartesiane, distanza") << "FormPolarCart"
                                                 << "EditDistanza"
                                                 << "1E16"
                                                 << "X Nord del punto calcolato";
}

void TestFogli::coordinataOltreIlLimite()
{
    QFETCH(QString, nome);
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, cosa);
    FoglioLavoro *f = foglioDiNome(nome);
    // 100 and 50 are valid in either worksheet, as coordinates or as distance and angle, so the
    // one value replaced on the next line is the only cause of the refusal.
    scriviS1P1(f, {QStringLiteral("100"), QStringLiteral("50")});
    f->findChild<CampoTesto *>(campo)->setText(testo);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    clic(f->LMDButton2);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(messaggi::ultimoRiquadro().testo,
             cosa + QStringLiteral(" è oltre ±1E9 m, più di quanto un rilievo possa misurare"));
    QCOMPARE(f->ListBox1->conta(), 0);
    // A refused point must not mark the listing as changed either, or the worksheet would count an
    // empty listing as unsaved work.
    QVERIFY(!f->listatoNonSalvato());
}

void TestFogli::angoloFuoriLimiti_data()
{
    QTest::addColumn<QString>("angolo");
    QTest::addColumn<bool>("accettato");
    QTest::addColumn<QStringList>("risultato");
    QTest::newRow("0") << "0" << true << QStringList{"100,000", "0,000"};
    // At distance 100 this angle gives a Y of about -0,00016, which rounds to zero and must be
    // shown as "0,000" without a minus sign. The next row is still below 400 and is refused all
    // the same, so the limit is 399,9999 itself, included.
    QTest::newRow("399,9999") << "399,9999" << true << QStringList{"100,000", "0,000"};
    QTest::newRow("399,99991") << "399,99991" << false << QStringList{};
    QTest::newRow("400") << "400" << false << QStringList{};
    QTest::newRow("-0,0001") << "-0,0001" << false << QStringList{};
    QTest::newRow("300 esatto") << "300" << true << QStringList{"0,000", "-100,000"};
}

void TestFogli::angoloFuoriLimiti()
{
    QFETCH(QString, angolo);
    QFETCH(bool, accettato);
    QFETCH(QStringList, risultato);
    FoglioLavoro *f = FormPolarCart;
    scrivi(f->EditStazX, QStringLiteral("0"));
    scrivi(f->EditStazY, QStringLiteral("0"));
    scrivi(f->EditDistanza, QStringLiteral("100"));
    scrivi(f->EditAngolo, angolo);
    // The two values are markers that the fields do not contain. After a refusal the 77 must have
    // become 0, because the station is read before the check, and the -1 must still be there.
    f->Polare.Distanza = -1;
    f->Stazione.Y = 77;
    f->EditStazX->setFocus();
    modali::Box box;
    if (!accettato)
        modali::rispondi(&box, QMessageBox::Ok);
    clic(f->ButtonCalcola);
    if (accettato) {
        QCOMPARE((QStringList{f->EditPuntoX->text(), f->EditPuntoY->text()}), risultato);
        return;
    }
    QVERIFY(box.visto);
    QCOMPARE(box.titolo, QStringLiteral("Error"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.testo, QStringLiteral("Angolo non valido: verificare che angolo sia compreso tra 0  e 399.9999"));
    QCOMPARE(f->focusWidget(), f->EditAngolo);
    QCOMPARE(f->EditPuntoX->text(), QStringLiteral("0"));
    // The station and the angle were read before the check, the distance
    // only after it.
    QCOMPARE(double(f->Polare.Angolo), double(numeri::leggi(angolo)));
    QCOMPARE(double(f->Stazione.Y), 0.0);
    QCOMPARE(double(f->Polare.Distanza), -1.0);
}

void TestFogli::suggerimentoECursore()
{
    QCOMPARE(FormPolarCart->ListBox1->toolTip(), QStringLiteral("Doppio clic per memorizzare il punto sul database"));
    // The cursor is read from the viewport, as that is the widget under the mouse inside a list
    // view. The hand goes with the double click announced in the tooltip; the other worksheet's
    // listing has no tooltip and shows the forbidden cursor.
    QCOMPARE(FormPolarCart->ListBox1->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(FormCartPolar->ListBox1->toolTip().isEmpty());
    QCOMPARE(FormCartPolar->ListBox1->viewport()->cursor().shape(), Qt::ForbiddenCursor);
}

void TestFogli::nuovoPuntoInVista_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("cartesiane-polari") << "FormCartPolar";
    QTest::newRow("polari-cartesiane") << "FormPolarCart";
}

void TestFogli::nuovoPuntoInVista()
{
    // Far more points than the listing shows: the line just added is in view.
    QFETCH(QString, nome);
    FoglioLavoro *f = foglioDiNome(nome);
    attiva(f);
    QRect riga;
    for (int i = 0; i < 20; ++i) {
        scrivi(f->editNomePunto, QStringLiteral("P%1").arg(i));
        clic(f->LMDButton2);
        // Layout and scrolling of a view can be put off to the event loop, so pending events are
        // handled before the line's position is measured.
        QApplication::processEvents();
        QListView *lista = f->ListBox1;
        riga = lista->visualRect(lista->model()->index(f->ListBox1->conta() - 1, 0));
        // The rectangle of the last line must lie wholly inside the viewport, so a line cut at the
        // lower edge fails too. The message gives the positions, which are enough to see how far
        // the view fell short.
        QVERIFY2(lista->viewport()->rect().contains(riga),
                 qPrintable(QStringLiteral("punto %1: riga a %2..%3, area 0..%4")
                                .arg(i)
                                .arg(riga.top())
                                .arg(riga.bottom())
                                .arg(lista->viewport()->height())));
    }
    // Twenty points make 1 + 2 * 20 = 41 lines. The check makes sure that the listing became long
    // enough for scrolling to matter.
    QVERIFY(f->ListBox1->conta() > 30);
}

void TestFogli::puntoSullaStazioneConMenoZero_data()
{
    QTest::addColumn<QString>("puntoX");
    QTest::addColumn<QString>("puntoY");
    QTest::newRow("-0 a nord") << "-0"
                               << "0";
    QTest::newRow("-0,000 a nord") << "-0,000"
                                   << "0";
    QTest::newRow("-0 a est") << "0"
                              << "-0";
    QTest::newRow("entrambi") << "-0"
                              << "-0";
}

void TestFogli::puntoSullaStazioneConMenoZero()
{
    // A negative zero is the same point as zero: on the station, angle 0.
    QFETCH(QString, puntoX);
    QFETCH(QString, puntoY);
    FoglioLavoro *f = FormCartPolar;
    scrivi(f->EditStazX, QStringLiteral("0"));
    scrivi(f->EditStazY, QStringLiteral("0"));
    scrivi(f->EditPuntoX, puntoX);
    scrivi(f->EditPuntoY, puntoY);
    clic(f->ButtonCalcola);
    QCOMPARE(f->EditDistanza->text(), QStringLiteral("0,000"));
    // The sign of zero matters to an arctangent of two arguments: atan2(0, -0) is pi, which would
    // come out here as 200, and atan2(-0, 0) is -0, which could show a minus sign. All four rows
    // must give the plain "0,0000".
    QCOMPARE(f->EditAngolo->text(), QStringLiteral("0,0000"));
}

void TestFogli::valoriLunghiDalPrincipio()
{
    // A long value from a listing shows its beginning in the field.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("lungo.zeqcp"));
    // The values are far beyond the 1E9 that "Calcola" accepts. Opening takes the texts of the
    // station line as they stand, so they reach the fields without a message.
    listato::salva(percorso, {listato::rigaStazione(QStringLiteral("S1"), 123456789012345678.0L, -987654321098765.0L)});
    FoglioLavoro *f = FormCartPolar;
    attiva(f);
    f->ListBox1->setFocus(Qt::MouseFocusReason);
    // The listing is opened by path, without the button and its dialog, so no file name has to be
    // queued.
    f->apriListato(percorso);
    for (CampoTesto *c : {f->EditStazX, f->EditStazY}) {
        QVERIFY(c->text().size() > 15);
        // Setting the text of a line edit normally leaves the cursor at the end, and a text wider
        // than the field then shows its last digits. Position 0 brings the sign and the leading
        // digits into view.
        QCOMPARE(c->cursorPosition(), 0);
    }
}

// The class with Q_OBJECT is declared in this .cpp file and not in a header, so the moc output has
// to be included after it; without that include its meta-object would be undefined when linking.
ZEQ_TEST_MAIN(TestFogli)
#include "tst_fogli.moc"
