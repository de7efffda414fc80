// Typing numbers and moving with Enter in the worksheets, with real key events.
#include "Ambiente.h"
#include "Modali.h"
#include "gui/app/FormMain.h"
#include "gui/database/FormAggiungi.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"

#include <QClipboard>

namespace {

// The field focused with its whole text selected, as after Tab or Enter.
void entraCol(CampoTesto *campo, const QString &testo)
{
    // Setting the text clears the selection, so selectAll comes last. It also puts the caret at
    // the end, and the next key typed then meets a fully selected text whatever the focus event
    // itself selected.
    campo->setText(testo);
    campo->setFocus(Qt::TabFocusReason);
    campo->selectAll();
}

// Types any text, characters beyond ASCII included, one key event each.
void digita(QWidget *w, const QString &testo)
{
    // The events go straight to the widget with only their text filled in, because
    // QTest::keyClicks maps characters through Latin-1 and has no key for something like "€".
    // sendEvent returns after delivery, so events on the stack are enough.
    for (QChar c : testo) {
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent su(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &giu);
        QApplication::sendEvent(w, &su);
    }
}

// A key as X11 and Wayland (libxkbcommon) deliver it: the platform's text
// goes with the key code, Delete carrying "\x7f" and Ctrl+V "\x16".
void tastoDallaPiattaforma(QWidget *w, int tasto, Qt::KeyboardModifiers modificatori, const QString &testo)
{
    // Building the events by hand lets the caller choose the text that goes with the key code.
    // QTest::keyClick would derive that text itself, and a filter that looks at the text rather
    // than the key would not be tried with control characters.
    QKeyEvent giu(QEvent::KeyPress, tasto, modificatori, testo);
    QKeyEvent su(QEvent::KeyRelease, tasto, modificatori, testo);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

// Every field the numeric filter guards, as "window/field".
QStringList campiNumerici()
{
    // tastiComeLiDaLaPiattaforma splits each entry at the slash: the first part must be a name
    // finestraDiNome resolves, the second the object name of a CampoTesto inside that window.
    return {"FormCartPolar/EditStazX",    "FormCartPolar/EditStazY",  "FormCartPolar/EditPuntoX",
            "FormCartPolar/EditPuntoY",   "FormPolarCart/EditStazX",  "FormPolarCart/EditStazY",
            "FormPolarCart/EditDistanza", "FormPolarCart/EditAngolo", "FormAggiungi/EditX",
            "FormAggiungi/EditY"};
}

// Resolves the window names used in the data tables. FormAggiungi is answered here because the
// tests do not treat it as a FoglioLavoro, and other names go to foglioDiNome.
QWidget *finestraDiNome(const QString &nome)
{
    if (nome == QLatin1String("FormAggiungi"))
        return FormAggiungi;
    return foglioDiNome(nome);
}

// Comparing names instead of pointers makes a failed focus check readable, and a missing focus
// widget gives a plain mismatch instead of a null dereference.
QString nome(QWidget *w)
{
    return w ? w->objectName() : QStringLiteral("(nessuno)");
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each test from the _data slot
// of the same name. The windows are shared global objects, so texts, focus and list rows left by
// one test are still there in the next. Each test therefore sets the fields it depends on, and
// those that need an active window call attiva again, since several tests hide theirs at the end.
class TestImmissione : public QObject
{
    Q_OBJECT
private slots:
    // The first tests type into FormCartPolar without activating it themselves, so it must be up
    // before them.
    void initTestCase() { attiva(FormCartPolar); }
    void tasti_data();
    void tasti();
    void cursoreESelezioneRestano();
    void scorciatoieAppunti();
    void tastiSenzaCarattere();
    void tastiComeLiDaLaPiattaforma_data();
    void tastiComeLiDaLaPiattaforma();
    void selezioneAllIngresso_data();
    void selezioneAllIngresso();
    void testoDalProgrammaDalPrincipio();
    void nomiAccettanoSoloCp1252();
    void invioPercorreEChiude_data();
    void invioPercorreEChiude();
    void invioSuiPulsanti_data();
    void invioSuiPulsanti();
    void invioNeiCampiRisultato();
    void invioSelezionaTutto();
};

// The rows fix how the filter treats comma, point and minus. A comma is refused when the text
// already has one, even if it lies inside the selection. A minus goes in front of a longer text
// and leaves the caret at 0, but is typed at the caret when the text has a single character.
void TestImmissione::tasti_data()
{
    QTest::addColumn<QString>("prima");
    QTest::addColumn<bool>("tuttoSelezionato"); // otherwise caret at the end
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("dopo");
    QTest::addColumn<int>("cursore");
    QTest::newRow("punto diventa virgola") << "" << false << "12.5"
                                           << "12,5" << 4;
    QTest::newRow("virgola doppia") << "12,5" << false << ","
                                    << "12,5" << 4;
    QTest::newRow("punto doppio") << "12,5" << false << "."
                                  << "12,5" << 4;
    // The minus replaces the selected "0" and the caret lands after it, so the 3 follows and gives
    // "-3" with the caret at 2.
    QTest::newRow("meno su zero selezionato") << "0" << true << "-3"
                                              << "-3" << 2;
    QTest::newRow("meno davanti") << "12" << false << "-"
                                  << "-12" << 0;
    // After the minus the text is "-12" with the caret at 0, in front of the sign, so the 5 lands
    // before it: "5-12", caret at 1.
    QTest::newRow("meno poi cifra") << "12" << false << "-5"
                                    << "5-12" << 1;
    QTest::newRow("meno su meno") << "-12" << false << "-"
                                  << "--12" << 0;
    QTest::newRow("meno dopo una cifra") << "5" << false << "-"
                                         << "5-" << 2;
    // Unlike an ordinary character, the minus does not replace the selected number: "12,5" becomes
    // "-12,5".
    QTest::newRow("meno su tutto selezionato") << "12,5" << true << "-"
                                               << "-12,5" << 0;
    // The key is refused, so the text stays and its selection may stay too; the caret at 4 is the
    // end of that selection.
    QTest::newRow("virgola su selezione con virgola") << "12,5" << true << ","
                                                      << "12,5" << 4;
    QTest::newRow("cifra sostituisce la selezione") << "12,5" << true << "7"
                                                    << "7" << 1;
    // Five keys are sent and none gets through, so text and caret are as they were.
    QTest::newRow("scartati") << "12" << false << "a +e*"
                              << "12" << 2;
}

void TestImmissione::tasti()
{
    QFETCH(QString, prima);
    QFETCH(bool, tuttoSelezionato);
    QFETCH(QString, tasti);
    QFETCH(QString, dopo);
    QFETCH(int, cursore);
    CampoTesto *campo = FormCartPolar->EditPuntoX;
    entraCol(campo, prima);
    // Moving to the end without marking also drops the selection that entraCol made.
    if (!tuttoSelezionato)
        campo->end(false);
    QTest::keyClicks(campo, tasti);
    QCOMPARE(campo->text(), dopo);
    QCOMPARE(campo->cursorPosition(), cursore);
    // A selection may survive only where the text did not change, as with a comma over the
    // selected "12,5". After an accepted key nothing may stay selected.
    QVERIFY(!campo->hasSelectedText() || dopo == prima);
}

// Refused keys must not disturb a partial selection, which a filter that lets the key through and
// then repairs the text would lose.
void TestImmissione::cursoreESelezioneRestano()
{
    CampoTesto *campo = FormCartPolar->EditStazX;
    entraCol(campo, QStringLiteral("12,5"));
    // One character in, two long: the selection is "2,". Comma and point are refused although
    // typing over it would remove the existing comma.
    campo->setSelection(1, 2);
    for (Qt::Key k : {Qt::Key_Comma, Qt::Key_Period, Qt::Key_Escape, Qt::Key_A, Qt::Key_Space})
        QTest::keyClick(campo, k);
    QCOMPARE(campo->text(), QStringLiteral("12,5"));
    QCOMPARE(campo->selectionStart(), 1);
    QCOMPARE(campo->selectedText(), QStringLiteral("2,"));
    // With the selection dropped and the caret at the end, Backspace takes away only the "5". This
    // shows the field still edits normally after the refused keys.
    campo->end(false);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(campo->text(), QStringLiteral("12,"));
}

void TestImmissione::scorciatoieAppunti()
{
    CampoTesto *campo = FormCartPolar->EditStazY;
    // The clipboard holds something other than the field's text, so both directions show: a paste
    // would put "99" in the field, a cut or copy would put "12" in the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    entraCol(campo, QStringLiteral("12"));
    for (Qt::Key k : {Qt::Key_V, Qt::Key_X, Qt::Key_C, Qt::Key_Z})
        QTest::keyClick(campo, k, Qt::ControlModifier);
    QCOMPARE(campo->text(), QStringLiteral("12"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("99"));
    // Pasting another way does not pass the filter.
    campo->end(false);
    // The caret was moved to the end first, so the clipboard text is appended to "12" rather than
    // replacing it.
    campo->paste();
    QCOMPARE(campo->text(), QStringLiteral("1299"));
}

// Editing keys must pass the filter. From "123": Home and Delete give "23", Right puts the caret
// after the 2, the 0 gives "203", End and Left put the caret before the 3, and the point arrives
// there as a comma: "20,3".
void TestImmissione::tastiSenzaCarattere()
{
    CampoTesto *campo = FormCartPolar->EditPuntoY;
    entraCol(campo, QStringLiteral("123"));
    QTest::keyClick(campo, Qt::Key_Home);
    QTest::keyClick(campo, Qt::Key_Delete);
    QTest::keyClick(campo, Qt::Key_Right);
    QTest::keyClick(campo, Qt::Key_0);
    QTest::keyClick(campo, Qt::Key_End);
    QTest::keyClick(campo, Qt::Key_Left);
    QTest::keyClick(campo, Qt::Key_Period);
    QCOMPARE(campo->text(), QStringLiteral("20,3"));
}

void TestImmissione::tastiComeLiDaLaPiattaforma_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("tasto");
    QTest::addColumn<int>("modificatori");
    QTest::addColumn<QString>("testoTasto");
    QTest::addColumn<QString>("dopo"); // from "12,5" with the caret after "1"
    QTest::addColumn<int>("cursore");
    QTest::addColumn<int>("selezione"); // selected characters afterwards
    // One key with the state expected after it. The member order matters, because the table below
    // fills it by position.
    struct Tasto
    {
        const char *nome;
        int tasto;
        Qt::KeyboardModifiers modificatori;
        QString testo;
        const char *dopo;
        int cursore, selezione;
    };
    // Each case starts from "12,5" with the caret at 1. Delete takes the "2" and leaves "1,5",
    // while Backspace takes the "1" and leaves "2,5" with the caret at 0. Shift+End selects the
    // three characters after the caret. The keypad point is refused because a comma is already
    // there.
    const Tasto tasti[] = {
        {"Canc", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), "1,5", 1, 0},
        {"Canc del tastierino", Qt::Key_Delete, Qt::KeypadModifier, QStringLiteral("\x7f"), "1,5", 1, 0},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), "2,5", 0, 0},
        {"freccia sinistra", Qt::Key_Left, Qt::NoModifier, QString(), "12,5", 0, 0},
        {"freccia destra", Qt::Key_Right, Qt::NoModifier, QString(), "12,5", 2, 0},
        {"Home", Qt::Key_Home, Qt::NoModifier, QString(), "12,5", 0, 0},
        {"Fine", Qt::Key_End, Qt::NoModifier, QString(), "12,5", 4, 0},
        {"Maiusc+Fine seleziona", Qt::Key_End, Qt::ShiftModifier, QString(), "12,5", 4, 3},
        {"Maiusc+Home seleziona", Qt::Key_Home, Qt::ShiftModifier, QString(), "12,5", 0, 1},
        {"Ctrl+V non incolla", Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"), "12,5", 1, 0},
        {"Ctrl+Z non annulla", Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), "12,5", 1, 0},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), "12,5", 1, 0},
        {"cifra", Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), "172,5", 2, 0},
        {"cifra del tastierino", Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"), "172,5", 2, 0},
        {"punto del tastierino", Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."), "12,5", 1, 0},
    };
    // Every key is tried on every field: 10 fields by 15 keys make 150 rows. The values must
    // follow the order and the types of the columns above, hence the conversion of the modifiers
    // to int and of the expected text to QString.
    for (const QString &campo : campiNumerici())
        for (const Tasto &t : tasti)
            QTest::addRow("%s %s", qPrintable(campo), t.nome)
                << campo << t.tasto << int(t.modificatori) << t.testo << QString::fromLatin1(t.dopo) << t.cursore
                << t.selezione;
}

void TestImmissione::tastiComeLiDaLaPiattaforma()
{
    QFETCH(QString, campo);
    QFETCH(int, tasto);
    QFETCH(int, modificatori);
    QFETCH(QString, testoTasto);
    QFETCH(QString, dopo);
    QFETCH(int, cursore);
    QFETCH(int, selezione);
    // Section 0 before the slash names the window and section 1 the field.
    QWidget *finestra = finestraDiNome(campo.section(QLatin1Char('/'), 0, 0));
    auto *c = finestra->findChild<CampoTesto *>(campo.section(QLatin1Char('/'), 1, 1));
    QVERIFY(c);
    // Known clipboard content makes a paste that slips through Ctrl+V visible as "99" in the text.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    c->setText(QStringLiteral("12,5"));
    c->setCursorPosition(1);
    // The events are sent directly to the field, so it needs neither the focus nor a visible
    // window.
    tastoDallaPiattaforma(c, tasto, Qt::KeyboardModifiers(modificatori), testoTasto);
    QCOMPARE(c->text(), dopo);
    QCOMPARE(c->cursorPosition(), cursore);
    QCOMPARE(c->selectedText().size(), selezione);
}

// The "come" column picks the way the focus arrives, and the test branches on its exact text. A
// value it does not know falls into the last branch, which presses "Calcola".
void TestImmissione::selezioneAllIngresso_data()
{
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("come");
    QTest::addColumn<QString>("campo");
    for (const char *f : {"FormCartPolar", "FormPolarCart"}) {
        QTest::addRow("%s mostrata", f) << f << "mostrata"
                                        << "EditNomeStaz";
        QTest::addRow("%s Nuova Stazione", f) << f << "Nuova Stazione"
                                              << "EditNomeStaz";
        QTest::addRow("%s Tab", f) << f << "Tab"
                                   << "EditStazX";
    }
    QTest::newRow("FormPolarCart angolo non valido") << "FormPolarCart"
                                                     << "angolo non valido"
                                                     << "EditAngolo";
    QTest::newRow("FormAggiungi mostrata") << "FormAggiungi"
                                           << "mostrata"
                                           << "EditNome";
}

// However the focus reaches the field, its whole text must be selected. The test first clears the
// selection, then enters the field in the way the row names, and finally types a digit to prove
// that the text is replaced.
void TestImmissione::selezioneAllIngresso()
{
    QFETCH(QString, finestra);
    QFETCH(QString, come);
    QFETCH(QString, campo);
    QWidget *f = finestraDiNome(finestra);
    auto *c = f->findChild<CampoTesto *>(campo);
    QVERIFY(c);
    // A non-empty text everywhere matters: with an empty field the comparison of the selected text
    // with the whole text would hold without a selection.
    for (CampoTesto *altro : f->findChildren<CampoTesto *>())
        altro->setText(QStringLiteral("0"));
    // The row for the invalid angle needs 400 in EditAngolo so that "Calcola" rejects it and
    // returns to that field.
    c->setText(come == QLatin1String("angolo non valido") ? QStringLiteral("400") : QStringLiteral("0"));
    // No selection may be left from before, or the final check would pass without the field having
    // selected anything on entry.
    c->deselect();
    c->end(false);
    // Null for FormAggiungi. Its only row is "mostrata", so the branches that use this pointer
    // without a check are reached by worksheets alone.
    auto *foglio = qobject_cast<FoglioLavoro *>(f);
    // The window opens from the main window, as a user opens it.
    f->hide();
    attiva(FormMain);
    if (come == QLatin1String("mostrata")) {
        // The first field holds the focus when the window comes up.
        if (foglio)
            foglio->EditNomeStaz->setFocus(Qt::OtherFocusReason);
        else
            FormAggiungi->EditNome->setFocus(Qt::OtherFocusReason);
        // The focus was set while the window was hidden. Qt remembers it as the window's focus
        // widget and delivers the focus when the window becomes active.
        attiva(f);
    } else {
        attiva(f);
        if (come == QLatin1String("Tab")) {
            // The focus starts on the field before the expected one, so that Tab moves it from
            // EditNomeStaz to EditStazX.
            foglio->EditNomeStaz->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(foglio->EditNomeStaz, Qt::Key_Tab);
        } else if (come == QLatin1String("Nuova Stazione")) {
            // The answer has to be arranged before the click, because the message box opens while
            // the click is being handled.
            modali::rispondi(nullptr, QMessageBox::Ok);
            QTest::mouseClick(foglio->LMDButton1, Qt::LeftButton);
        } else {
            modali::rispondi(nullptr, QMessageBox::Ok);
            QTest::mouseClick(foglio->ButtonCalcola, Qt::LeftButton);
        }
        // Fails the row if a box that was given an answer never appeared. The Tab row arranges
        // none.
        QVERIFY(modali::tuttiEseguiti());
        // The window system gives the worksheet back its activation once
        // the box has gone.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
    }
    // The focus may arrive only after further events, so the comparison is retried until it holds
    // or times out.
    QTRY_COMPARE(nome(QApplication::focusWidget()), campo);
    QCOMPARE(c->selectedText(), c->text());
    // What is typed next replaces the whole text.
    QTest::keyClicks(c, QStringLiteral("7"));
    QCOMPARE(c->text(), QStringLiteral("7"));
    f->hide();
    FormMain->hide();
}

void TestImmissione::testoDalProgrammaDalPrincipio()
{
    // A text the program puts into a field shows its beginning, however long.
    attiva(FormPolarCart);
    CampoTesto *c = FormPolarCart->EditStazX;
    // The focus goes into the field and out again, so the text is set while the field does not
    // have it.
    c->setFocus(Qt::MouseFocusReason);
    FormPolarCart->EditNomeStaz->setFocus(Qt::MouseFocusReason);
    const QString lungo = QStringLiteral("1,23456789012346E17");
    c->setTesto(lungo);
    QCOMPARE(c->cursorPosition(), 0);
    // The caret position alone does not show whether the text is scrolled. The caret's rectangle
    // is in the field's own coordinates, so a left edge below 8 pixels means the beginning is
    // really in view.
    const int cursoreX = c->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    QVERIFY2(cursoreX < 8, qPrintable(QString::number(cursoreX)));
    // An unchanged text is left alone, caret included.
    c->setCursorPosition(5);
    c->setTesto(lungo);
    QCOMPARE(c->cursorPosition(), 5);
    FormPolarCart->hide();
}

// The name field takes characters that Windows-1252 can encode. "è" and "€" are among them and "ā"
// is not, so only the last character typed is missing from the result.
void TestImmissione::nomiAccettanoSoloCp1252()
{
    CampoTesto *campo = FormCartPolar->EditNomeStaz;
    entraCol(campo, QString());
    digita(campo, QStringLiteral("Pè-1 a€ā"));
    QCOMPARE(campo->text(), QStringLiteral("Pè-1 a€"));
}

void TestImmissione::invioPercorreEChiude_data()
{
    // "giro" lists the object names in the order Enter must visit them, starting from the field
    // that gets the focus first.
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QStringList>("giro");
    QTest::newRow("cartesiane-polari") << "FormCartPolar"
                                       << QStringList{"EditNomeStaz", "EditStazX",  "EditStazY",    "editNomePunto",
                                                      "EditPuntoX",   "EditPuntoY", "ButtonCalcola"};
    // Enter in EditStazY moves twice there: down and up.
    QTest::newRow("polari-cartesiane") << "FormPolarCart" << QStringList{"EditNomeStaz", "EditStazX",  "EditStazY",
                                                                         "EditDistanza", "EditAngolo", "ButtonCalcola"};
}

void TestImmissione::invioPercorreEChiude()
{
    QFETCH(QString, finestra);
    QFETCH(QStringList, giro);
    FoglioLavoro *f = foglioDiNome(finestra);
    attiva(f);
    f->EditNomeStaz->setFocus(Qt::TabFocusReason);
    QStringList visti;
    // Each stop is recorded before the key is sent from it. No key follows the last stop, so
    // ButtonCalcola is reached but not pressed.
    for (int i = 0; i < giro.size(); ++i) {
        visti << nome(f->focusWidget());
        // Plain Enter and Shift+Enter alternate, on even and odd steps, which shows that Shift
        // moves forward through the fields as well and not back.
        if (i + 1 < giro.size())
            QTest::keyClick(f->focusWidget(), Qt::Key_Return, i % 2 ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QCOMPARE(visti, giro);
    // From "Nuovo Punto" Shift+Enter wraps to the first field without pressing it.
    const int righe = f->ListBox1->conta();
    f->LMDButton2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->LMDButton2, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(nome(f->focusWidget()), QStringLiteral("EditNomeStaz"));
    QCOMPARE(f->ListBox1->conta(), righe);
    // Enter types nothing into the numeric fields.
    f->EditStazX->setText(QStringLiteral("5"));
    f->EditStazX->setFocus(Qt::TabFocusReason);
    // Qt::Key_Enter is the keypad's key, distinct from the Qt::Key_Return used above, and both
    // must move on.
    QTest::keyClick(f->EditStazX, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f->EditStazX->text(), QStringLiteral("5"));
    QCOMPARE(nome(f->focusWidget()), QStringLiteral("EditStazY"));
    f->hide();
}

void TestImmissione::invioSuiPulsanti_data()
{
    QTest::addColumn<QString>("finestra");
    QTest::addColumn<QString>("dopoNuovoPunto");
    // Station (1; 2) with point (4; 6), or distance 5 at 100 gon.
    QTest::addColumn<QStringList>("risultati"); // the two result fields after "Calcola"
    QTest::addColumn<QString>("rigaPunto");
    // The differences are 3 in X and 4 in Y, so the distance is 5. The angle, measured from the X
    // axis, is atan2(4, 3) = 53,1301 degrees, which is 59,0334 gon.
    QTest::newRow("cartesiane-polari") << "FormCartPolar"
                                       << "EditPuntoX" << QStringList{"5,000", "59,0334"}
                                       << "Punto: Q;      Distanza: 5,000;      Angolo: 59,0334";
    // 100 gon is a right angle from the X axis, so the whole distance goes into Y: X stays 1 and Y
    // is 2 + 5 = 7.
    QTest::newRow("polari-cartesiane") << "FormPolarCart"
                                       << "EditDistanza" << QStringList{"1,000", "7,000"}
                                       << "Punto: Q;      X=Nord: 1,000;      Y=Est: 7,000";
}

// On a button, plain Enter presses it and then moves the focus, from "Calcola" to "Nuovo Punto"
// and from there to the first field of the next point.
void TestImmissione::invioSuiPulsanti()
{
    QFETCH(QString, finestra);
    QFETCH(QString, dopoNuovoPunto);
    QFETCH(QStringList, risultati);
    QFETCH(QString, rigaPunto);
    FoglioLavoro *f = foglioDiNome(finestra);
    attiva(f);
    // Inputs for both worksheets are filled in, whichever is tested. The values left in the result
    // fields differ from the expected ones, "5" against "5,000" for instance, so a calculation
    // that did not run is noticed.
    f->editNomePunto->setText(QStringLiteral("Q"));
    f->EditStazX->setText(QStringLiteral("1"));
    f->EditStazY->setText(QStringLiteral("2"));
    f->EditAngolo->setText(QStringLiteral("100"));
    f->EditDistanza->setText(QStringLiteral("5"));
    f->EditPuntoX->setText(QStringLiteral("4"));
    f->EditPuntoY->setText(QStringLiteral("6"));
    // What is input on one worksheet is the result on the other, so the pair to read depends on
    // the window.
    CampoTesto *r1 = finestra == QLatin1String("FormCartPolar") ? f->EditDistanza : f->EditPuntoX;
    CampoTesto *r2 = finestra == QLatin1String("FormCartPolar") ? f->EditAngolo : f->EditPuntoY;
    f->ButtonCalcola->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->ButtonCalcola, Qt::Key_Return);
    // Calcola ran: its results stand in the fields before anything else runs.
    QCOMPARE((QStringList{r1->text(), r2->text()}), risultati);
    QCOMPARE(nome(f->focusWidget()), QStringLiteral("LMDButton2"));
    const int righe = f->ListBox1->conta();
    QTest::keyClick(f->LMDButton2, Qt::Key_Return);
    // How many rows are added is left open; only the last one must be the point.
    QVERIFY(f->ListBox1->conta() > righe);
    QCOMPARE(f->ListBox1->riga(f->ListBox1->conta() - 1), rigaPunto);
    QCOMPARE(nome(f->focusWidget()), dopoNuovoPunto);
    f->hide();
}

// Enter in a result field or in the list is no step of the normal round, yet it must lead to
// "Nuovo Punto" from both.
void TestImmissione::invioNeiCampiRisultato()
{
    attiva(FormCartPolar);
    QTest::mouseClick(FormCartPolar->EditDistanza, Qt::LeftButton);
    QCOMPARE(nome(FormCartPolar->focusWidget()), QStringLiteral("EditDistanza"));
    QTest::keyClick(FormCartPolar->EditDistanza, Qt::Key_Return);
    QCOMPARE(nome(FormCartPolar->focusWidget()), QStringLiteral("LMDButton2"));
    FormCartPolar->ListBox1->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(FormCartPolar->ListBox1, Qt::Key_Return);
    QCOMPARE(nome(FormCartPolar->focusWidget()), QStringLiteral("LMDButton2"));
}

void TestImmissione::invioSelezionaTutto()
{
    attiva(FormCartPolar);
    FormCartPolar->EditStazX->setText(QStringLiteral("123,4"));
    FormCartPolar->EditNomeStaz->setFocus(Qt::TabFocusReason);
    // Enter moves from the name to EditStazX, which must select its text on arrival, so the 9
    // replaces "123,4" instead of being added to it.
    QTest::keyClick(FormCartPolar->EditNomeStaz, Qt::Key_Return);
    QCOMPARE(FormCartPolar->EditStazX->selectedText(), QStringLiteral("123,4"));
    QTest::keyClick(FormCartPolar->EditStazX, Qt::Key_9);
    QCOMPARE(FormCartPolar->EditStazX->text(), QStringLiteral("9"));
    // A mouse click places the caret instead.
    FormCartPolar->EditStazY->setText(QStringLiteral("456"));
    QTest::mouseClick(FormCartPolar->EditStazY, Qt::LeftButton, {}, QPoint(100, 12));
    QVERIFY(!FormCartPolar->EditStazY->hasSelectedText());
}

// The moc output is included at the end because the Q_OBJECT class is defined in this .cpp, and
// the generated code needs the complete class.
ZEQ_TEST_MAIN(TestImmissione)
#include "tst_immissione.moc"
