// Start-up, the main window, the information box and the error report.
#include "Ambiente.h"
#include "Modali.h"
#include "base/Costruzione.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/FormMain.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/stampa/FormValoriStampa.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "stampa/PaginaStampa.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

// Qt's hint window, when one is up.
QWidget *finestraSuggerimento()
{
    // The class of the hint window is private to Qt, so it is recognised by its class name through
    // inherits(). The visibility check matters because a hint that has been hidden can stay among
    // the top-level widgets for a while.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    // Null stands for "no hint up", so tempiDeiSuggerimenti can use the result directly as a
    // condition.
    return nullptr;
}

} // namespace

#include <csignal>

// Qt Test runs the private slots in the order declared, in one process, on windows reached through
// global pointers such as FormMain. State therefore carries over from slot to slot: avvio checks
// the sheets while they are still hidden and leaves the main window up, and chiusuraTermina closes
// it for good. A new slot should leave the windows as it found them.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void avvio();
    void finestraPrincipale();
    // A slot ending in _data is not a test: it builds the table of rows, and the slot of the same
    // name without the suffix runs once per row.
    void fogliModaliConservanoIlContenuto_data();
    void fogliModaliConservanoIlContenuto();
    void informazioni();
    void datiDelCostruttore_data();
    void datiDelCostruttore();
    void nessunSegnaposto();
    void tempiDeiSuggerimenti_data();
    void tempiDeiSuggerimenti();
    void dimensioniDelleFinestre_data();
    void dimensioniDelleFinestre();
    void puntoFinaleDelRapporto_data();
    void puntoFinaleDelRapporto();
    // Must stay last, because it ends an event loop and leaves FormMain closed, while the slots
    // above click on it.
    void chiusuraTermina();
};

void TestShell::avvio()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Zeq Ombrex 1.2"));
    // The hint times come from the application's style, asked here without a widget.
    // tempiDeiSuggerimenti then checks that hints really follow them.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 4000);
    // The later slots use these pointers without testing them, so a window that was not created is
    // reported here and not as a crash further on.
    QVERIFY(FormMain && FormCartPolar && FormPolarCart);
    // Only the main window shows at start.
    Applicazione *app = static_cast<Applicazione *>(qApp);
    FormMain->show();
    // Events are processed until the window is on screen, so a sheet opened as a side effect of
    // showing it has had time to appear before the next two checks.
    QVERIFY(QTest::qWaitForWindowExposed(FormMain));
    QVERIFY(!FormCartPolar->isVisible());
    QVERIFY(!FormPolarCart->isVisible());
    QVERIFY(!app->windowIcon().isNull());
    // A write past the file-size limit fails like one on a full disk instead
    // of ending the program half-way through.
    struct sigaction azione;
    // With a null new action sigaction only reads the current handling and changes nothing. An
    // ignored SIGXFSZ makes the write return an error to its caller, where the default action
    // would kill the process.
    QCOMPARE(::sigaction(SIGXFSZ, nullptr, &azione), 0);
    QVERIFY(azione.sa_handler == SIG_IGN);
}

void TestShell::finestraPrincipale()
{
    QCOMPARE(FormMain->windowTitle(), QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(FormMain->size(), QSize(313, 346));
    // Equal minimum and maximum sizes mean that the user cannot resize the window; size() above is
    // the client area, without the frame.
    QCOMPARE(FormMain->minimumSize(), FormMain->maximumSize());
    QCOMPARE(FormMain->SpeedButtonCartPolar->text(), QStringLiteral("Cartesiane -> Polari"));
    // Position and size are relative to the parent widget. From 152 a height of 33 reaches 185,
    // while the second button is expected at 184, so the two rectangles share one row of pixels.
    QCOMPARE(FormMain->SpeedButtonCartPolar->geometry(), QRect(40, 152, 233, 33));
    QCOMPARE(FormMain->SpeedButtonPolarCart->text(), QStringLiteral("Polari -> Cartesiane"));
    QCOMPARE(FormMain->SpeedButtonPolarCart->geometry(), QRect(40, 184, 233, 33));
    QCOMPARE(FormMain->Panel1->geometry(), QRect(24, 16, 265, 105));
    QCOMPARE(FormMain->Panel1->toolTip(), QStringLiteral("Clicca per informazioni"));
    // The ampersand is part of what text() returns: it marks the C as the Alt shortcut and is not
    // drawn as a character.
    QCOMPARE(FormMain->BitBtn1->text(), QStringLiteral("&Close"));
    QCOMPARE(FormMain->BitBtn1->geometry(), QRect(112, 284, 89, 33));
    // Found by object name, so renaming the label breaks the test at the next check and not at
    // compile time.
    auto *link = FormMain->findChild<QLabel *>(QStringLiteral("LMDSimpleLabel1"));
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral(ZEQ_SITO));
    QCOMPARE(link->geometry(), QRect(24, 72, 218, 18));
    // No web address of the maker's: no link at all, never a made-up one.
    QCOMPARE(link->isVisibleTo(FormMain), !link->text().isEmpty());
}

void TestShell::fogliModaliConservanoIlContenuto_data()
{
    // Both columns hold object names. The widgets are looked up when the row runs.
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("foglio");
    QTest::newRow("cartesiane-polari") << "SpeedButtonCartPolar"
                                       << "FormCartPolar";
    QTest::newRow("polari-cartesiane") << "SpeedButtonPolarCart"
                                       << "FormPolarCart";
}

void TestShell::fogliModaliConservanoIlContenuto()
{
    QFETCH(QString, pulsante);
    QFETCH(QString, foglio);
    auto *b = FormMain->findChild<QToolButton *>(pulsante);
    FoglioLavoro *f = foglioDiNome(foglio);
    // While the worksheet is up, it is modal; closing it hides it.
    bool eraModale = false;
    // The handler has to be in place before the click, because the sheet is modal and mouseClick
    // returns only after it has been closed. Returning false for another window leaves the handler
    // waiting for its own.
    modali::quandoAperto([&](QWidget *w) {
        if (w != f)
            return false;
        // QVERIFY returns without a value and cannot stand in a lambda that returns bool, so the
        // state is noted here and checked after the click.
        eraModale = f->isModal() && f->isVisible();
        f->EditNomeStaz->setText(QStringLiteral("Conservato"));
        f->BitBtn3->click();
        return true;
    });
    QTest::mouseClick(b, Qt::LeftButton);
    // Without this check a sheet that never opened would show up only as a false eraModale, which
    // would point to the wrong cause.
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(eraModale);
    QVERIFY(!f->isVisible());
    QString visto;
    modali::quandoAperto([&](QWidget *w) {
        if (w != f)
            return false;
        // Read before anything is typed in this second showing, so the name can only come from the
        // first. It proves that closing hides the sheet and does not reset it.
        visto = f->EditNomeStaz->text();
        f->close();
        return true;
    });
    // If the sheet does not open again, visto stays empty and the comparison below fails, so no
    // separate check is needed.
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(visto, QStringLiteral("Conservato"));
}

void TestShell::informazioni()
{
    AboutDlg *about = FormMain->AboutDlg1;
    QStringList testi;
    // Registered before both clicks. Were the click on the label to open the box by mistake, this
    // handler would close it and the test would go on to report it.
    modali::quandoAperto([&](QWidget *w) {
        if (w != about)
            return false;
        // The texts are copied while the box is up, so they are the ones a user would see; they
        // are compared once it has closed.
        for (QLabel *l : about->findChildren<QLabel *>())
            testi << l->text();
        about->accept();
        return true;
    });
    // A click on the "Zeq" label inside the panel is not a click on the panel.
    QSignalSpy aperture(about, &QDialog::finished);
    QTest::mouseClick(FormMain->Panel1->findChild<QWidget *>(QStringLiteral("LMDLabel1")), Qt::LeftButton);
    // A box opened by the label would have been accepted by the handler, and finished would have
    // been counted once.
    QCOMPARE(aperture.count(), 0);
    // A point near the left edge of the panel, which is 265 wide. Without a point the click would
    // go to the centre.
    QTest::mouseClick(FormMain->Panel1, Qt::LeftButton, {}, QPoint(10, 50));
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(about->windowTitle(), QStringLiteral("Informazioni Zeq-Ombrex"));
    QVERIFY(testi.contains(QStringLiteral("Versione 1.2")));
    QVERIFY(testi.contains(QStringLiteral(ZEQ_PRODOTTO)));
    // Called without arguments, it uses the values of the build; datiDelCostruttore passes its
    // own.
    const QString descrizione = AboutDlg::descrizione();
    QVERIFY(descrizione.startsWith(QStringLiteral("Trasformazione di coordinate polari in cartesiane e viceversa.")));
    // endsWith is true for an empty suffix, so this line also holds for a build that gives no
    // address.
    QVERIFY(descrizione.endsWith(QStringLiteral(ZEQ_EMAIL)));
    QVERIFY(testi.contains(descrizione));
    // What an empty build value leaves out is not shown at all.
    for (const char *nome : {"Autore", "Collegamento"}) {
        auto *l = about->findChild<QLabel *>(QLatin1String(nome));
        QVERIFY(l);
        // The box is closed by now and isVisible() would be false for both labels. isVisibleTo
        // tells whether the label would show if the box did.
        QCOMPARE(l->isVisibleTo(about), !l->text().isEmpty());
    }
}

void TestShell::datiDelCostruttore_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("autore");
    QTest::addColumn<QString>("citta");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<QString>("riga");
    const QString prima = QStringLiteral("Trasformazione di coordinate polari in cartesiane e viceversa.");
    // The sentence begins with a space because it is appended to the first one. Without an e-mail
    // address it is left out whole, as the expected texts of the other rows show.
    const QString invito = QStringLiteral(" Segnalate eventuali malfunzionamenti e richiedete personalizzazioni "
                                          "con nuove funzioni scrivendo a ");
    QTest::newRow("tutti") << "mario@rossi.it"
                           << "Mario Rossi"
                           << "Udine" << prima + invito + "mario@rossi.it"
                           << "Mario Rossi - Udine";
    QTest::newRow("nessuno") << ""
                             << ""
                             << "" << prima << "";
    // With the name or the town missing, the " - " between them goes too, so no loose separator is
    // left on the line.
    QTest::newRow("solo il nome") << ""
                                  << "Mario Rossi"
                                  << "" << prima << "Mario Rossi";
    QTest::newRow("solo la città") << ""
                                   << ""
                                   << "Udine" << prima << "Udine";
}

void TestShell::datiDelCostruttore()
{
    QFETCH(QString, email);
    QFETCH(QString, autore);
    QFETCH(QString, citta);
    QFETCH(QString, descrizione);
    QFETCH(QString, riga);
    // Passing the values in lets one build check all these combinations, whatever its own values
    // are.
    QCOMPARE(AboutDlg::descrizione(email), descrizione);
    QCOMPARE(AboutDlg::rigaAutore(autore, citta), riga);
}

// Whatever the main window, the information box and the print-out banner
// show of the maker is a real value of the build or nothing: never one of
// the stand-ins a template would put there.
void TestShell::nessunSegnaposto()
{
    // These texts are taken straight from the functions that compose them; the labels a user can
    // see in the two windows are added below.
    QStringList mostrati{stampa::testoIntestazione(), AboutDlg::descrizione(), AboutDlg::rigaAutore()};
    // The casts give the braced list a single element type; two different window classes would not
    // compile in a range-for.
    for (QWidget *finestra : {static_cast<QWidget *>(FormMain), static_cast<QWidget *>(FormMain->AboutDlg1)})
        for (QLabel *l : finestra->findChildren<QLabel *>())
            if (l->isVisibleTo(finestra))
                mostrati << l->text();
    const QStringList segnaposti{QStringLiteral("example.org"),          QStringLiteral("example.com"),
                                 QStringLiteral("Autore del programma"), QStringLiteral("Editore del programma"),
                                 QStringLiteral(" - Citt\u00E0"),        QStringLiteral("@example")};
    for (const QString &testo : mostrati)
        for (const QString &segnaposto : segnaposti)
            QVERIFY2(!testo.contains(segnaposto), qPrintable(testo));
}

void TestShell::tempiDeiSuggerimenti_data()
{
    QTest::addColumn<QString>("controllo");
    QTest::addColumn<QString>("testo");
    QTest::newRow("pannello del titolo") << "Panel1"
                                         << "Clicca per informazioni";
    QTest::newRow("listato") << "ListBox1"
                             << "Doppio clic per memorizzare il punto sul database";
}

void TestShell::tempiDeiSuggerimenti()
{
    // The pointer comes to rest on a control with a hint: the hint shows
    // about 100 ms later and goes about 4000 ms after that.  Wide margins:
    // this checks behaviour (Qt's own times are 700 ms and at least 10 s).
    QFETCH(QString, controllo);
    QFETCH(QString, testo);
    // FormCartPolar has a ListBox1 as well, so the window is chosen first and the control is then
    // searched for inside it.
    QWidget *finestra = controllo == QLatin1String("Panel1") ? static_cast<QWidget *>(FormMain) : FormPolarCart;
    QWidget *w = finestra->findChild<QWidget *>(controllo);
    QVERIFY(w);
    // The pointer reaches the topmost window where it is: the other one
    // goes, to be shown again at the end.
    const bool principale = FormMain->isVisible();
    if (finestra != FormMain)
        FormMain->hide();
    QVERIFY(attivaFinestra(finestra));
    QToolTip::hideText();
    // Hiding a hint is not immediate, so the check is repeated while events are processed.
    QTRY_VERIFY(!finestraSuggerimento());
    QTest::qWait(600); // past the time in which a second hint comes at once

    // A list receives the mouse on its viewport, the inner widget that shows the lines, and not on
    // the list widget itself.
    QWidget *bersaglio = controllo == QLatin1String("ListBox1") ? FormPolarCart->ListBox1->viewport() : w;
    // Two different points, so that at least one is a real movement wherever the pointer was
    // before.
    QTest::mouseMove(bersaglio, QPoint(5, 5));
    QTest::mouseMove(bersaglio, QPoint(10, 40));
    QElapsedTimer orologio;
    orologio.start();
    // The limit of 3000 ms only keeps a missing hint from hanging the test; the real bounds are
    // checked below.
    while (!finestraSuggerimento() && orologio.elapsed() < 3000)
        QTest::qWait(10);
    const qint64 comparso = orologio.elapsed();

    QVERIFY2(finestraSuggerimento(), "nessun suggerimento");
    // From 60 to 499 ms leaves room around the expected 100 on a slow machine and still rejects
    // Qt's 700.
    QVERIFY2(comparso >= 60 && comparso < 500, qPrintable(QString::number(comparso)));
    QCOMPARE(QToolTip::text(), testo);

    while (finestraSuggerimento() && orologio.elapsed() < 15000)
        QTest::qWait(20);
    // The clock is not restarted. With a hint that came up at 110 and went at 4130, the duration
    // is 4020 ms.
    const qint64 durata = orologio.elapsed() - comparso;
    QVERIFY2(durata >= 3500 && durata < 5500, qPrintable(QString::number(durata)));
    FormPolarCart->hide();
    if (principale)
        QVERIFY(attivaFinestra(FormMain));
}

void TestShell::dimensioniDelleFinestre_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QRect>("esterna"); // outer frame: position and size
    QTest::addColumn<QSize>("interna"); // client area; empty where the frame is what is stated
    // A default QRect is not valid, and that is how the test picks the measure: this row is
    // checked with its frame, the rows with QRect() by their client area.
    QTest::newRow("Database punti noti") << "FormDBP" << QRect(168, 188, 725, 440) << QSize();
    QTest::newRow("Inserimento nuovo punto") << "FormAggiungi" << QRect(202, 229, 403, 297) << QSize();
    QTest::newRow("Valori Stampa") << "FormValoriStampa" << QRect(223, 250, 350, 188) << QSize();
    QTest::newRow("principale") << "FormMain" << QRect() << QSize(313, 346);
    QTest::newRow("cartesiane-polari") << "FormCartPolar" << QRect() << QSize(727, 391);
    QTest::newRow("polari-cartesiane") << "FormPolarCart" << QRect() << QSize(718, 374);
}

void TestShell::dimensioniDelleFinestre()
{
    // Each window's size as stated: the outer frame or the client area.
    QFETCH(QString, nome);
    QFETCH(QRect, esterna);
    QFETCH(QSize, interna);
    // Stays null when no top-level window has that name, and the check after the loop reports it.
    QWidget *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == nome)
            w = t;
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const bool nascondi = w != FormMain;
    // Frame thickness as the difference of the two sizes. Were it zero, frame and client area
    // would be equal and the test could not tell which one the program sets, so such a platform
    // fails at once.
    const QSize cornice = w->frameGeometry().size() - w->size();
    QVERIFY2(!cornice.isNull(), "the platform draws no frame");
    if (esterna.isValid()) {
        // Repeated for a while, since the window system can settle the frame after the window is
        // first shown. The position is compared once the size is right.
        QTRY_COMPARE(w->frameGeometry().size(), esterna.size());
        QCOMPARE(w->frameGeometry().topLeft(), esterna.topLeft());
    } else {
        QCOMPARE(w->size(), interna);
    }
    if (nascondi)
        w->hide();
}

void TestShell::puntoFinaleDelRapporto_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("mostrato");
    // The rows state the rule: a full stop is added after a final letter or digit, while a text
    // ending in another sign, or an empty one, stays as it is.
    QTest::newRow("lettera") << "File non trovato"
                             << "File non trovato.";
    QTest::newRow("apice") << "Nome 'P1'"
                           << "Nome 'P1'";
    QTest::newRow("cifra") << "Errore 5"
                           << "Errore 5.";
    QTest::newRow("punto") << "Fatto."
                           << "Fatto.";
    QTest::newRow("parentesi") << "Errore (5)"
                               << "Errore (5)";
    QTest::newRow("esclamativo") << "Attenzione!"
                                 << "Attenzione!";
    QTest::newRow("vuoto") << ""
                           << "";
}

void TestShell::puntoFinaleDelRapporto()
{
    QFETCH(QString, testo);
    QFETCH(QString, mostrato);
    modali::Box box;
    // The answer is arranged first because segnalaErrore returns only once the box has been
    // closed; box then holds what was on screen.
    modali::rispondi(&box, QMessageBox::Ok);
    messaggi::segnalaErrore(testo);
    QCOMPARE(box.testo, mostrato);
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.pulsanti, QStringList{"OK"});
}

void TestShell::chiusuraTermina()
{
    // Closing the main window with a listing unsaved asks first; answered
    // "Non salvare", it ends the event loop.
    FormCartPolar->ListBox1->setFocus();
    // This click must leave the listing unsaved, as the next line makes sure. Otherwise closing
    // would have nothing to ask about.
    FormCartPolar->LMDButton2->click();
    QVERIFY(FormCartPolar->listatoNonSalvato());
    messaggi::impostaProssimaRisposta(QMessageBox::Discard);
    bool finito = false;
    // Queued so that it runs inside exec(): quitting before the loop has started would have no
    // effect.
    QTimer::singleShot(0, FormMain->BitBtn1, [] { QTest::mouseClick(FormMain->BitBtn1, Qt::LeftButton); });
    // A way out if closing does not end the loop: after 3 seconds exec() returns 1 and finito
    // becomes false.
    QTimer::singleShot(3000, [] { QApplication::exit(1); });
    finito = QApplication::exec() == 0;
    QVERIFY(finito);
    QVERIFY(!FormMain->isVisible());
    // An empty queue proves that the question was really asked and took the Discard set above.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("punti non salvati")));
}

// The macro takes the place of a main function. The .moc include after it is needed because a
// class with Q_OBJECT is defined in a .cpp.
ZEQ_TEST_MAIN(TestShell)
#include "tst_shell.moc"
