// The handler boundary: an error raised in a slot is reported where it
// happens and goes no further, whatever the slot's shape and whichever way
// the user reached it.
#include "Ambiente.h"
#include "LimiteFile.h"
#include "Modali.h"
#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gui/database/FormAggiungi.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"

#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Gives collega two member functions to connect, one that throws and one that takes the signal's
// argument. Both count the call first, so a test can tell a slot that failed from one that was
// never reached.
class Ricevente : public QObject
{
public:
    int chiamate = 0;
    // Neither 0 nor 1, so a slot that was never called cannot look like one that received false or
    // true.
    int ultimo = -1;
    void senzaArgomenti()
    {
        ++chiamate;
        throw Errore(QStringLiteral("Errore del gestore"));
    }
    void conArgomento(bool premuto)
    {
        ++chiamate;
        ultimo = premuto;
    }
};

// The report the boundary showed: the application's error box with that
// text, and nothing left for the application-wide backstop.
void segnalatoAlConfine(const QString &testo, int sfuggitiPrima)
{
    // The box takes the answer queued by the caller, so none left means that a box was shown. A
    // failed QCOMPARE returns from this function only: the test is marked as failed, but its
    // caller goes on.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.testo, testo);
    QCOMPARE(Applicazione::erroriSfuggiti(), sfuggitiPrima);
}

} // namespace

// The tests share one pattern: queue an answer, since nobody is there to close a message box,
// provoke the error, then read the last box shown. They also compare the count of errors that
// escaped to the application before and after, or check directly that the slot ran once.
class TestProtezione : public QObject
{
    Q_OBJECT
private slots:
    void erroreRiportatoEFermato_data();
    void erroreRiportatoEFermato();
    void argomentiDelSegnale();
    void init();
    void cleanup();

    // One test per way a user reaches a handler.
    void clicEInvioSuCalcola_data();
    void clicEInvioSuCalcola();
    void filtroTasti();
    void doppioClic();
    void menuContestuale();
};

void TestProtezione::init()
{
    // Otherwise the box of an earlier test could satisfy a check on ultimoRiquadro.
    messaggi::azzeraUltimoRiquadro();
}

void TestProtezione::cleanup()
{
    // An answer left over would be taken by the first box of the next test, and the failure would
    // show up in the wrong place.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

void TestProtezione::erroreRiportatoEFermato_data()
{
    // forma selects the slot: 0 a member function, 1 a lambda throwing a standard exception,
    // anything else a lambda throwing an Errore that already ends with a full stop.
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("atteso");
    // The slot throws the text without a full stop and the box adds it; the third row shows that a
    // text which has one does not get a second.
    QTest::newRow("metodo") << 0 << QStringLiteral("Errore del gestore.");
    QTest::newRow("lambda, std::exception") << 1 << QStringLiteral("fuori intervallo.");
    QTest::newRow("testo che finisce con il punto") << 2 << QStringLiteral("Fine.");
}

void TestProtezione::erroreRiportatoEFermato()
{
    QFETCH(int, forma);
    QFETCH(QString, atteso);
    QPushButton pulsante;
    Ricevente r;
    if (forma == 0)
        collega(&pulsante, &QPushButton::clicked, &r, &Ricevente::senzaArgomenti);
    else if (forma == 1)
        collega(&pulsante, &QPushButton::clicked, &r, [&r] {
            // Counted before the throw, so a call that fails still counts.
            ++r.chiamate;
            throw std::out_of_range("fuori intervallo");
        });
    else
        collega(&pulsante, &QPushButton::clicked, &r, [&r] {
            ++r.chiamate;
            throw Errore(QStringLiteral("Fine."));
        });

    // Must be queued before the click, because the box opens inside click().
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    pulsante.click(); // an exception leaving click() would end the test here
    QCOMPARE(r.chiamate, 1);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.testo, atteso);
    QCOMPARE(box.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestProtezione::argomentiDelSegnale()
{
    QPushButton pulsante;
    // A checkable button flips at each click and passes its new state: true first, stored as 1,
    // then false, stored as 0.
    pulsante.setCheckable(true);
    Ricevente r;
    collega(&pulsante, &QPushButton::clicked, &r, &Ricevente::conArgomento);
    pulsante.click();
    QCOMPARE(r.ultimo, 1);
    pulsante.click();
    QCOMPARE(r.ultimo, 0);
    QCOMPARE(r.chiamate, 2);
    // A body that throws nothing makes protetto return true.
    QVERIFY(protetto([] {}));
}

// With the station at 7, 8 the point 8, 8 lies 1 away along X and 0 along Y, so the distance is
// 1,000. The other way round, distance 1 at angle 0 from the same station gives X = 7 + 1 = 8,000.
void TestProtezione::clicEInvioSuCalcola_data()
{
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<bool>("invio");
    QTest::addColumn<QString>("risultato"); // a result field, by name
    QTest::addColumn<QString>("atteso");
    QTest::newRow("cartesiane-polari, clic") << "FormCartPolar" << false << "EditDistanza"
                                             << "1,000";
    QTest::newRow("cartesiane-polari, Invio") << "FormCartPolar" << true << "EditDistanza"
                                              << "1,000";
    QTest::newRow("polari-cartesiane, clic") << "FormPolarCart" << false << "EditPuntoX"
                                             << "8,000";
    QTest::newRow("polari-cartesiane, Invio") << "FormPolarCart" << true << "EditPuntoX"
                                              << "8,000";
}

void TestProtezione::clicEInvioSuCalcola()
{
    QFETCH(QString, finestra);
    QFETCH(bool, invio);
    QFETCH(QString, risultato);
    QFETCH(QString, atteso);
    FoglioLavoro *f = foglioDiNome(finestra);
    QVERIFY(attivaFinestra(f));
    // Used for the failing press and for the good one, so both reach the handler the same way.
    auto premi = [&] {
        if (invio) {
            // Return acts on the button only while it has the focus.
            f->ButtonCalcola->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f->ButtonCalcola, Qt::Key_Return);
        } else {
            QTest::mouseClick(f->ButtonCalcola, Qt::LeftButton);
        }
    };
    // The forms outlive a data row, so every field starts from a valid number; the 8x set below is
    // then the only text that can be refused.
    for (CampoTesto *c : {f->EditPuntoX, f->EditPuntoY, f->EditDistanza, f->EditAngolo})
        c->setText(QStringLiteral("0"));
    f->EditStazX->setText(QStringLiteral("7"));
    f->EditStazY->setText(QStringLiteral("8x"));
    if (f == FormCartPolar) {
        f->EditPuntoX->setText(QStringLiteral("8"));
        f->EditPuntoY->setText(QStringLiteral("8"));
    } else {
        f->EditDistanza->setText(QStringLiteral("1"));
    }
    // Zeroed so that the checks after the error mean something: X = 7 can only come from this
    // press, and Y = 0 shows that the refused field stored nothing.
    f->Stazione = {};
    const int sfuggiti = Applicazione::erroriSfuggiti();

    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    premi();
    segnalatoAlConfine(QStringLiteral("'8x' non è un numero valido."), sfuggiti);
    // What the handler read before the error stays read.
    QCOMPARE(f->Stazione.X, 7.0L);
    QCOMPARE(f->Stazione.Y, 0.0L);
    QVERIFY(f->isVisible());

    // The program goes on: the same button works once the field is mended.
    f->EditStazY->setText(QStringLiteral("8"));
    // Cleared after the expected error, so the empty text checked below proves that the second
    // press showed no box.
    messaggi::azzeraUltimoRiquadro();
    premi();
    QCOMPARE(messaggi::ultimoRiquadro().testo, QString());
    QCOMPARE(f->findChild<CampoTesto *>(risultato)->text(), atteso);
}

void TestProtezione::filtroTasti()
{
    CampoTesto campo(QStringLiteral("Prova"), nullptr);
    // The filter changes the field before it throws, to show that the error cancels the keystroke
    // but not what the filter had already done.
    campo.impostaFiltro([](CampoTesto *c, QChar tasto) {
        if (tasto == QLatin1Char('x')) {
            c->setText(QStringLiteral("cambiato"));
            throw Errore(QStringLiteral("Tasto rifiutato"));
        }
        return tasto;
    });
    QVERIFY(attivaFinestra(&campo));
    const int sfuggiti = Applicazione::erroriSfuggiti();
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    QTest::keyClick(&campo, Qt::Key_X);
    segnalatoAlConfine(QStringLiteral("Tasto rifiutato."), sfuggiti);
    // The filter's change stays; the key that failed types nothing.
    QCOMPARE(campo.text(), QStringLiteral("cambiato"));
    // The filter returns this key unchanged and it is added after the text, so the field still
    // takes input after the error.
    QTest::keyClick(&campo, Qt::Key_1);
    QCOMPARE(campo.text(), QStringLiteral("cambiato1"));
}

void TestProtezione::doppioClic()
{
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    // The folder is a setting shared by the whole program. The guard resets it even when a failed
    // check leaves the test early, and it runs before cartella deletes the folder, being declared
    // after it.
    auto ripristina = qScopeGuard([] { database::impostaCartella(QString()); });
    ListaRighe *lista = FormPolarCart->ListBox1;
    lista->imposta(
        {listato::rigaStazione(QStringLiteral("S1"), 1, 2), listato::rigaSeparatore(),
         listato::rigaPuntoCartesiano(QStringLiteral("Q5"), QStringLiteral("5,500"), QStringLiteral("-6,250"))});
    QVERIFY(attivaFinestra(FormPolarCart));
    // Rows count from 0: station, separator, then the point at 2, the row to double-click.
    const QPoint centro = lista->visualRect(lista->model()->index(2, 0)).center();
    // Answers are taken in the order they are queued, so the Yes for the question comes before the
    // Ok for the error report. Queueing the Ok when no error is expected would leave it over, and
    // cleanup would fail.
    auto doppioClicESalva = [&](bool errore) {
        // The dialog's question, then the append's report.
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        if (errore)
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        // Registered before the double click, because the dialog is modal and the click does not
        // return until it closes. Returning false for another window keeps the function waiting
        // for FormAggiungi.
        modali::quandoAperto([](QWidget *w) {
            if (w != FormAggiungi)
                return false;
            QTest::mouseClick(FormAggiungi->BitBtn1, Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
        QVERIFY(modali::tuttiEseguiti());
    };

    const int sfuggiti = Applicazione::erroriSfuggiti();
    {
        // A disk with no room: the append fails after the dialog closed.
        LimiteFile limite(0);
        doppioClicESalva(true);
    }
    segnalatoAlConfine(QStringLiteral("Errore di scrittura del file database: il file è rimasto com'era."), sfuggiti);
    // Nothing was left on disk by the failed append; QFileInfo also gives 0 for a file that does
    // not exist.
    QCOMPARE(QFileInfo(database::percorso()).size(), 0);
    QVERIFY(FormPolarCart->isVisible());

    messaggi::azzeraUltimoRiquadro();
    doppioClicESalva(false);
    // The question is still the last box shown, so no error report followed it.
    QCOMPARE(messaggi::ultimoRiquadro().testo, QStringLiteral("Aggiungere questo punto al database?"));
    // Exactly one record, so the failed attempt added nothing before it.
    QCOMPARE(QFileInfo(database::percorso()).size(), TRecordPunto::Dimensione);
}

void TestProtezione::menuContestuale()
{
    QMenu menu;
    QAction *voce = menu.addAction(QStringLiteral("Voce"));
    int chiamate = 0;
    collega(voce, &QAction::triggered, &menu, [&chiamate] {
        ++chiamate;
        throw Errore(QStringLiteral("Voce non riuscita"));
    });
    // Read once for both rounds, since neither may let an error escape.
    const int sfuggiti = Applicazione::erroriSfuggiti();

    // By the mouse, then by the keyboard: each time reported, and the menu
    // still works.
    for (bool tastiera : {false, true}) {
        // popup returns at once, where exec would block and leave the test unable to drive the
        // menu.
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        messaggi::azzeraUltimoRiquadro();
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        if (tastiera) {
            // No entry is selected when the menu opens; Down selects the first, and Return
            // triggers it.
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        } else {
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(voce).center());
        }
        segnalatoAlConfine(QStringLiteral("Voce non riuscita."), sfuggiti);
        QVERIFY(!menu.isVisible());
    }
    QCOMPARE(chiamate, 2);
}

ZEQ_TEST_MAIN(TestProtezione)
#include "tst_protezione.moc"
