// The new point dialog and the polar-to-cartesian listing's double-click,
// driven as a user would on the offscreen platform.  The dialog itself is
// answered once it is up; its message boxes by the seam, except in
// domandaRispostaNo, which checks the real question box.
#include "Ambiente.h"
#include "Modali.h"
#include "PuntiSuFile.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>

namespace {

// Turns the field name in a table row into the widget; null if the dialog has no CampoTesto of
// that name. In salva a local variable has the same name, hence the :: in its calls.
CampoTesto *campo(const QString &nome)
{
    return FormAggiungi->findChild<CampoTesto *>(nome);
}

// The fields a test starts from: a valid point whose values all differ from
// the zero-filled buffer.
void campiValidi()
{
    // These values must match base in salva_data, which takes them as the expected result for the
    // fields a row does not change.
    FormAggiungi->EditNome->setText(QStringLiteral("P1"));
    FormAggiungi->EditX->setText(QStringLiteral("10"));
    FormAggiungi->EditY->setText(QStringLiteral("20"));
    FormAggiungi->EditFoglio->setText(QStringLiteral("3"));
    FormAggiungi->EditNote->setText(QStringLiteral("nota"));
}

// Shows the dialog as the callers do and runs azione once it is up; returns
// the dialog's result.
int mostraEAgisci(std::function<void()> azione)
{
    // Set up before exec(), which blocks until the dialog closes. azione must therefore close the
    // dialog itself, or the call never returns.
    modali::quandoAperto([azione](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        azione();
        return true;
    });
    return FormAggiungi->exec();
}

} // namespace

// The dialog, the sheet, the database window and PuntoCorrente are global and outlive a single
// test. init therefore resets buffer, fields and database folder before every row, and cleanup
// hides the windows and checks that no handler or prepared answer is left to disturb the next one.
class TestAggiungiPunto : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void salva_data();
    void salva();
    void coordinataOltreIDouble();
    void domandaRispostaNo();
    void annullare_data();
    void annullare();
    void tastiera();
    void doppioClic_data();
    void doppioClic();
    void doppioClicSenzaRigaSelezionata();
    void doppioClicPoiAggiungi();

private:
    std::unique_ptr<QTemporaryDir> m_cartella;
};

void TestAggiungiPunto::init()
{
    // Assigning a new folder destroys the previous one together with its files, so every row
    // starts without a database.
    m_cartella = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cartella->isValid());
    database::impostaCartella(m_cartella->path());
    // The tests read a zero in a field of this buffer as "not written", which works only if no
    // earlier point is left in it.
    PuntoCorrente = TRecordPunto();
    campiValidi();
    // Otherwise a test could pass on a box shown by the row before it.
    messaggi::azzeraUltimoRiquadro();
}

void TestAggiungiPunto::cleanup()
{
    // Needed when a test stops half-way with a window still up; hiding a window that is already
    // hidden does nothing.
    FormAggiungi->hide();
    FormPolarCart->hide();
    FormDBP->hide();
    database::impostaCartella(QString());
    QVERIFY2(modali::tuttiEseguiti(), "a window the test expected never opened");
    // An answer left over means that a box the test expected was never shown, and the next test
    // would consume it by mistake.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

void TestAggiungiPunto::salva_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio"); // empty: saved
    QTest::addColumn<int>("scritti");       // of Nome, X, Y, Foglio, Note, in this order
    QTest::addColumn<PuntoNoto>("punto");   // PuntoCorrente's first 'scritti' fields

    const QString nome20(20, QLatin1Char('n')), note40(40, QLatin1Char('o'));
    // The same point that campiValidi types in. Each row changes one field, so the rest of the
    // expected point comes from here.
    const PuntoNoto base{"P1", 10, 20, 3, "nota"};
    // Works on a copy of base, so a change made for one row does not reach the others.
    auto con = [&base](auto modifica) {
        PuntoNoto p = base;
        modifica(p);
        return p;
    };
    const QString lungoNome = QStringLiteral("La lunghezza del nome non può superare 20 caratteri");
    const QString lungoNote = QStringLiteral("La lunghezza delle note non può superare 40 caratteri");
    const QString verificaX = QStringLiteral("Verificare il valore di X Nord");
    const QString verificaY = QStringLiteral("Verificare il valore di Y Est");
    const QString foglioNo = QStringLiteral("Il numero del foglio non è valido");

    QTest::newRow("nome di 20") << "EditNome" << nome20 << "" << 5 << con([&](PuntoNoto &p) { p.nome = nome20; });
    // One character past the limit. The name is the first field checked, so nothing at all is
    // written: 0.
    QTest::newRow("nome di 21") << "EditNome" << nome20 + "x" << lungoNome << 0 << base;
    QTest::newRow("nome vuoto") << "EditNome"
                                << ""
                                << "" << 5 << con([](PuntoNoto &p) { p.nome.clear(); });
    // The decimal comma is read as such: "-1234,5" becomes -1234.5.
    QTest::newRow("X con virgola") << "EditX"
                                   << "-1234,5"
                                   << "" << 5 << con([](PuntoNoto &p) { p.x = -1234.5; });
    QTest::newRow("X con esponente") << "EditX"
                                     << "1E-5"
                                     << "" << 5 << con([](PuntoNoto &p) { p.x = 1e-5; });
    // The name has already passed when X is refused, so one field is in the buffer.
    QTest::newRow("X vuoto") << "EditX"
                             << "" << verificaX << 1 << base;
    QTest::newRow("X solo meno") << "EditX"
                                 << "-" << verificaX << 1 << base;
    QTest::newRow("X lettere") << "EditX"
                               << "12a" << verificaX << 1 << base;
    // A billion metres is the edge of every survey; past it, refused with
    // the reason.
    QTest::newRow("X di 1E9") << "EditX"
                              << "1000000000"
                              << "" << 5 << con([](PuntoNoto &p) { p.x = 1e9; });
    // The message quotes the number as it was typed. Only the name has been written by then, hence
    // 1.
    QTest::newRow("X oltre 1E9") << "EditX"
                                 << "99999999999"
                                 << "X Nord (99999999999) è oltre ±1E9 m, più di quanto un rilievo possa misurare" << 1
                                 << base;
    // The limit holds on the negative side too. Name and X have passed, hence 2.
    QTest::newRow("Y oltre -1E9") << "EditY"
                                  << "-1E16"
                                  << "Y Est (-1E16) è oltre ±1E9 m, più di quanto un rilievo possa misurare" << 2
                                  << base;
    QTest::newRow("Y vuoto") << "EditY"
                             << "" << verificaY << 2 << base;
    QTest::newRow("Y due virgole") << "EditY"
                                   << "1,2,3" << verificaY << 2 << base;
    QTest::newRow("foglio vuoto diventa 0") << "EditFoglio"
                                            << ""
                                            << "" << 5 << con([](PuntoNoto &p) { p.foglio = 0; });
    QTest::newRow("foglio 0") << "EditFoglio"
                              << "0"
                              << "" << 5 << con([](PuntoNoto &p) { p.foglio = 0; });
    QTest::newRow("foglio 255") << "EditFoglio"
                                << "255"
                                << "" << 5 << con([](PuntoNoto &p) { p.foglio = 255; });
    // The accepted range is 0 to 255. With 256 name, X and Y are already written, hence 3, and the
    // sheet number stays 0.
    QTest::newRow("foglio 256") << "EditFoglio"
                                << "256" << foglioNo << 3 << base;
    QTest::newRow("foglio -1") << "EditFoglio"
                               << "-1" << foglioNo << 3 << base;
    QTest::newRow("foglio lettere") << "EditFoglio"
                                    << "abc" << foglioNo << 3 << base;
    QTest::newRow("foglio decimale") << "EditFoglio"
                                     << "1,5" << foglioNo << 3 << base;
    // This is 2^32 + 3: cut to 32 bits it would turn into sheet 3 and look valid, so the range
    // must be checked on the whole number.
    QTest::newRow("foglio oltre 32 bit") << "EditFoglio"
                                         << "4294967299" << foglioNo << 3 << base;
    QTest::newRow("note di 40") << "EditNote" << note40 << "" << 5 << con([&](PuntoNoto &p) { p.note = note40; });
    // The notes are checked last, so the four fields before them are already in the buffer.
    QTest::newRow("note di 41") << "EditNote" << note40 + "x" << lungoNote << 4 << base;
    QTest::newRow("note vuote") << "EditNote"
                                << ""
                                << "" << 5 << con([](PuntoNoto &p) { p.note.clear(); });
}

void TestAggiungiPunto::salva()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);
    QFETCH(int, scritti);
    QFETCH(PuntoNoto, punto);
    ::campo(campo)->setText(testo);

    // The question, then the refusal when there is one.
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    // Answers are taken in the order given: Yes for the question, then Ok for the refusal. In a
    // row without a refusal a second answer would be left over and fail the check below.
    if (!messaggio.isEmpty())
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    const int esito = mostraEAgisci([&] {
        clic(FormAggiungi->BitBtn1);
        // A refused value keeps the dialog open; leave by "Annulla".
        if (FormAggiungi->isVisible())
            clic(FormAggiungi->BitBtn2);
    });

    QCOMPARE(messaggi::risposteInAttesa(), 0);
    // This is the last box shown: the question itself when the point was accepted, the refusal
    // that followed it otherwise.
    const messaggi::Riquadro ultimo = messaggi::ultimoRiquadro();
    if (messaggio.isEmpty()) {
        QCOMPARE(ultimo.testo, QStringLiteral("Aggiungere questo punto al database?"));
        QCOMPARE(ultimo.icona, QMessageBox::Information);
        QCOMPARE(ultimo.titolo, QStringLiteral("Information"));
        QCOMPARE(ultimo.pulsanti, QMessageBox::Yes | QMessageBox::No);
    } else {
        QCOMPARE(ultimo.testo, messaggio);
        QCOMPARE(ultimo.titolo, Applicazione::Titolo);
        QCOMPARE(ultimo.icona, QMessageBox::NoIcon);
        QCOMPARE(ultimo.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // The result tells the two ways out apart: Accepted after saving, Rejected when the dialog had
    // to be left by "Annulla".
    QCOMPARE(esito, messaggio.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));

    // Each value reaches the buffer as soon as it passes, and no later one.
    const PuntoNoto zero;
    const PuntoNoto ottenuto = puntoDi(PuntoCorrente);
    // scritti is compared with the position of each field. In "Y vuoto" it is 2: the name must be
    // P1 and X 10, while Y, sheet and notes keep the values of an empty point.
    QCOMPARE(ottenuto.nome, scritti > 0 ? punto.nome : zero.nome);
    QCOMPARE(ottenuto.x, scritti > 1 ? punto.x : zero.x);
    QCOMPARE(ottenuto.y, scritti > 2 ? punto.y : zero.y);
    QCOMPARE(ottenuto.foglio, scritti > 3 ? punto.foglio : zero.foglio);
    QCOMPARE(ottenuto.note, scritti > 4 ? punto.note : zero.note);

    // Nothing clears the fields; an empty sheet field now shows 0.
    const QString atteso = campo == QLatin1String("EditFoglio") && testo.isEmpty() ? QStringLiteral("0") : testo;
    // The :: is needed here because the local QString campo hides the function.
    QCOMPARE(::campo(campo)->text(), atteso);
}

void TestAggiungiPunto::coordinataOltreIDouble()
{
    // Readable in extended precision, but no double holds it: the rounding
    // into the record is an error for the error report, never an infinity.
    FormAggiungi->EditX->setText(QStringLiteral("1E400"));
    // Two answers again, but the second one goes to the error report and not to a refusal. The
    // largest double is about 1.8E308, so 1E400 does not fit.
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    const int esito = mostraEAgisci([&] {
        clic(FormAggiungi->BitBtn1);
        // The error leaves the dialog open, and without this click exec() would not return.
        clic(FormAggiungi->BitBtn2);
    });
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro errore = messaggi::ultimoRiquadro();
    QCOMPARE(esito, int(QDialog::Rejected));
    // This text, and not the refusal for values past 1E9, shows that the conversion to double
    // comes before the limit is checked.
    QCOMPARE(errore.testo, QStringLiteral("Overflow in virgola mobile."));
    QCOMPARE(errore.icona, QMessageBox::Critical);
    // The name was written before the error. X keeps its zero, and the fields after it are not
    // reached.
    QCOMPARE(puntoDi(PuntoCorrente), (PuntoNoto{"P1", 0, 0, 0, ""}));
}

void TestAggiungiPunto::domandaRispostaNo()
{
    // The real box: what it shows and that No stores nothing.
    bool apertoDopoNo = false;
    modali::Box domanda;
    const int esito = mostraEAgisci([&] {
        // Set from inside the dialog's own handler, just before the click that brings up the
        // question: the click returns only when the question has been answered.
        modali::rispondi(&domanda, QMessageBox::No);
        clic(FormAggiungi->BitBtn1);
        // Noted here and checked after exec(), when the dialog is closed in any case.
        apertoDopoNo = FormAggiungi->isVisible();
        clic(FormAggiungi->BitBtn2);
    });
    QVERIFY(domanda.visto);
    QCOMPARE(domanda.testo, QStringLiteral("Aggiungere questo punto al database?"));
    QCOMPARE(domanda.icona, QMessageBox::Information);
    QCOMPARE(domanda.titolo, QStringLiteral("Information"));
    QCOMPARE(domanda.pulsanti.size(), 2);
    QVERIFY(apertoDopoNo);
    QCOMPARE(esito, int(QDialog::Rejected));
    // Not even the name is in the buffer, so the fields are read only after a Yes.
    QCOMPARE(puntoDi(PuntoCorrente), PuntoNoto());
}

void TestAggiungiPunto::annullare_data()
{
    QTest::addColumn<QString>("come");
    QTest::newRow("Annulla") << "Annulla";
    QTest::newRow("cornice") << "cornice";
}

void TestAggiungiPunto::annullare()
{
    QFETCH(QString, come);
    const int esito = mostraEAgisci([&] {
        // Typed while the dialog is up, so the second showing can prove that cancelling does not
        // restore the old text.
        FormAggiungi->EditNome->setText(QStringLiteral("Tenuto"));
        if (come == QLatin1String("Annulla"))
            clic(FormAggiungi->BitBtn2);
        else
            FormAggiungi->close();
    });
    QCOMPARE(esito, int(QDialog::Rejected));
    QCOMPARE(puntoDi(PuntoCorrente), PuntoNoto());
    // init provides an empty folder, so a file here could only have been created by this test.
    QVERIFY(!QFileInfo::exists(database::percorso()));

    // The next showing finds the fields as they were left.
    QString nome;
    mostraEAgisci([&] {
        nome = FormAggiungi->EditNome->text();
        clic(FormAggiungi->BitBtn2);
    });
    QCOMPARE(nome, QStringLiteral("Tenuto"));
}

void TestAggiungiPunto::tastiera()
{
    // Both fields start empty so that their final text is exactly what the filter let through.
    FormAggiungi->EditX->clear();
    FormAggiungi->EditFoglio->clear();
    bool apertoDopoEsc = false, apertoDopoInvio = false;
    QWidget *fuocoDopoInvio = nullptr;
    const int esito = mostraEAgisci([&] {
        // Only the coordinates are filtered.
        QTest::keyClicks(FormAggiungi->EditX, QStringLiteral("1a.5."));
        // No filter here: letter and point stay in the field, and a wrong sheet number is refused
        // only on saving.
        QTest::keyClicks(FormAggiungi->EditFoglio, QStringLiteral("1a.5"));
        // No cancel button, no default button, no key handler of the window;
        // Enter in a coordinate types nothing.
        QTest::keyClick(FormAggiungi->EditX, Qt::Key_Return);
        FormAggiungi->EditNome->setFocus();
        // A plain QDialog closes on Escape. This one must stay open.
        QTest::keyClick(FormAggiungi->EditNome, Qt::Key_Escape);
        apertoDopoEsc = FormAggiungi->isVisible();
        QTest::keyClick(FormAggiungi->EditNome, Qt::Key_Return);
        apertoDopoInvio = FormAggiungi->isVisible();
        // The focus widget is noted too, because Enter must not move on to the next field either.
        fuocoDopoInvio = FormAggiungi->focusWidget();
        clic(FormAggiungi->BitBtn2);
    });
    QCOMPARE(esito, int(QDialog::Rejected));
    QVERIFY(apertoDopoEsc);
    QVERIFY(apertoDopoInvio);
    QCOMPARE(fuocoDopoInvio, FormAggiungi->EditNome);
    // Of "1a.5." the letter is dropped, the first point becomes a comma and the second is refused,
    // which leaves "1,5".
    QCOMPARE(FormAggiungi->EditX->text(), QStringLiteral("1,5"));
    QCOMPARE(FormAggiungi->EditFoglio->text(), QStringLiteral("1a.5"));
}

void TestAggiungiPunto::doppioClic_data()
{
    QTest::addColumn<int>("riga");
    QTest::addColumn<QStringList>("campi");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QList<PuntoNoto>>("salvati");
    // The double-click on the empty area below the lines, the line selected before.
    QTest::addColumn<bool>("sotto");
    // Double-clicking fills in name, X and Y only. Sheet 9 and the old note are what the dialog
    // held before, and they are saved with the new point.
    QTest::newRow("riga del punto") << 2 << QStringList{"P7", "1234,567", "-12,345"} << QString()
                                    << QList<PuntoNoto>{{"P7", 1234.567, -12.345, 9, "vecchia nota"}} << false;
    // The fields show the column's text as it stands, with the leading space in " 0,000"; it is
    // still read as the number 0.
    QTest::newRow("riga della stazione") << 0 << QStringList{"S1", "100,000", " 0,000"} << QString()
                                         << QList<PuntoNoto>{{"S1", 100, 0, 9, "vecchia nota"}} << false;
    // On the separator the first two fields are empty, so the name passes, the empty X is refused
    // and nothing is saved.
    QTest::newRow("riga di separazione") << 1
                                         << QStringList{"", "", listato::EstraiCampi(listato::rigaSeparatore()).campo3}
                                         << "Verificare il valore di X Nord" << QList<PuntoNoto>() << false;
    // Below the last line there is no line under the pointer, so the selected one is used.
    QTest::newRow("sotto le righe, punto selezionato")
        << 2 << QStringList{"P7", "1234,567", "-12,345"} << QString()
        << QList<PuntoNoto>{{"P7", 1234.567, -12.345, 9, "vecchia nota"}} << true;
    QTest::newRow("sotto le righe, stazione selezionata")
        << 0 << QStringList{"S1", "100,000", " 0,000"} << QString()
        << QList<PuntoNoto>{{"S1", 100, 0, 9, "vecchia nota"}} << true;
}

void TestAggiungiPunto::doppioClic()
{
    QFETCH(int, riga);
    QFETCH(QStringList, campi);
    QFETCH(QString, messaggio);
    QFETCH(QList<PuntoNoto>, salvati);
    QFETCH(bool, sotto);

    FormAggiungi->EditFoglio->setText(QStringLiteral("9"));
    FormAggiungi->EditNote->setText(QStringLiteral("vecchia nota"));
    ListaRighe *lista = FormPolarCart->ListBox1;
    // Three lines, numbered as in the riga column: 0 the station, 1 the separator, 2 the point.
    lista->imposta(
        {listato::rigaStazione(QStringLiteral("S1"), 100, 0), listato::rigaSeparatore(),
         listato::rigaPuntoCartesiano(QStringLiteral("P7"), QStringLiteral("1234,567"), QStringLiteral("-12,345"))});
    FormPolarCart->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormPolarCart));

    QStringList mostrati;
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    if (!messaggio.isEmpty())
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    modali::quandoAperto([&](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        // Read before "Aggiungi" is clicked, so this is what the double-click put into the fields.
        mostrati =
            QStringList{FormAggiungi->EditNome->text(), FormAggiungi->EditX->text(), FormAggiungi->EditY->text()};
        clic(FormAggiungi->BitBtn1);
        // The dialog is still up only after a refusal, and it has to be closed for the
        // double-click below to return.
        if (FormAggiungi->isVisible())
            clic(FormAggiungi->BitBtn2);
        return true;
    });
    const QPoint centro = lista->visualRect(lista->model()->index(riga, 0)).center();
    // This single click selects the line. The rows with sotto set depend on it, as their
    // double-click lands elsewhere.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
    QPoint doppio = centro;
    if (sotto) {
        // 40 pixels below the last line. The two checks that follow make sure that the point is on
        // no line and still inside the viewport.
        doppio.setY(lista->visualRect(lista->model()->index(lista->conta() - 1, 0)).bottom() + 40);
        QVERIFY(!lista->indexAt(doppio).isValid());
        QVERIFY(lista->viewport()->rect().contains(doppio));
    }
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, doppio);

    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(mostrati, campi);
    if (!messaggio.isEmpty())
        QCOMPARE(messaggi::ultimoRiquadro().testo, messaggio);
    // Read back from the database, so the test covers the whole way from the listing to the stored
    // point.
    QCOMPARE(leggiDatabase(), salvati);
}

void TestAggiungiPunto::doppioClicSenzaRigaSelezionata()
{
    // An emptied list has no selected line, so the double-click has no point to take.
    FormPolarCart->ListBox1->svuota();
    bool mostrato = false;
    // Should the dialog come up, close it so the test can report it.
    QTimer guardia;
    // Were the dialog to open, ListBox1DblClick would block inside it. The timer still fires in
    // the dialog's own event loop and can close it.
    connect(&guardia, &QTimer::timeout, [&] {
        if (FormAggiungi->isVisible()) {
            mostrato = true;
            FormAggiungi->reject();
        }
    });
    guardia.start(20);
    FormPolarCart->ListBox1DblClick();
    // Leaves the timer several turns of 20 ms, in case the dialog comes up only after the call has
    // returned.
    QTest::qWait(100);
    QVERIFY(!mostrato);
    QVERIFY(!QFileInfo::exists(database::percorso()));
}

void TestAggiungiPunto::doppioClicPoiAggiungi()
{
    FormPolarCart->ListBox1->imposta(
        {listato::rigaStazione(QStringLiteral("S1"), 1, 2), listato::rigaSeparatore(),
         listato::rigaPuntoCartesiano(QStringLiteral("Q5"), QStringLiteral("5,500"), QStringLiteral("-6,250"))});
    // The line is selected through the model and the slot is called directly, so the window need
    // not be shown.
    FormPolarCart->ListBox1->setCurrentIndex(FormPolarCart->ListBox1->model()->index(2, 0));
    modali::quandoAperto([](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        // Cancelled on purpose: the values must stay in the dialog's fields without a point being
        // saved.
        clic(FormAggiungi->BitBtn2);
        return true;
    });
    FormPolarCart->ListBox1DblClick();

    // "Aggiungi" in the database window shows what the double-click put there.
    QStringList mostrati;
    // A second handler, set up only now that the first showing is over; registered earlier, it
    // would have been waiting during that one.
    modali::quandoAperto([&](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        mostrati =
            QStringList{FormAggiungi->EditNome->text(), FormAggiungi->EditX->text(), FormAggiungi->EditY->text()};
        clic(FormAggiungi->BitBtn2);
        return true;
    });
    FormDBP->NomeChiamante = QStringLiteral("FormPolarCart");
    FormDBP->show();
    clic(FormDBP->BBtnAggiungi);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(mostrati, (QStringList{"Q5", "5,500", "-6,250"}));
    // Both showings ended with "Annulla", so the database must still hold no point.
    QCOMPARE(leggiDatabase(), QList<PuntoNoto>());
}

ZEQ_TEST_MAIN(TestAggiungiPunto)
#include "tst_aggiungipunto.moc"
