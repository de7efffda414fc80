// Start-up, the main window, the information box and the error report.
#include "AboutDlg.h"
#include "Ambiente.h"
#include "Controlli.h"
#include "Costruzione.h"
#include "FormCartPolar.h"
#include "FormMain.h"
#include "FormPolarCart.h"
#include "ListaRighe.h"
#include "Messaggi.h"
#include "Modali.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <csignal>

// Drives the application through its global forms, from the state after start-up to the end of the
// event loop. The forms are shared, so what one test leaves in them is still there for the next.
// Tests that open a modal window or a message box register the answer first, because the call that
// opens it returns only after it has closed. Qt Test runs the slots in the order declared here,
// and chiusuraTermina has to stay last because it closes the main window.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void avvio();
    void finestraPrincipale();
    void fogliModaliConservanoIlContenuto_data();
    void fogliModaliConservanoIlContenuto();
    void informazioni();
    void puntoFinaleDelRapporto_data();
    void puntoFinaleDelRapporto();
    void chiusuraTermina();
};

void TestShell::avvio()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Zeq Ombrex 1.2"));
    // Both hints are in milliseconds: a first tip waits a tenth of a second, and for four seconds
    // after a tip has gone another can show without that wait.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 4000);
    // A failed QVERIFY leaves the test at once, so the lines below can dereference these pointers.
    QVERIFY(FormMain && FormCartPolar && FormPolarCart);
    // Only the main window shows at start.
    Applicazione *app = static_cast<Applicazione *>(qApp);
    FormMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormMain));
    QVERIFY(!FormCartPolar->isVisible());
    QVERIFY(!FormPolarCart->isVisible());
    QVERIFY(!app->windowIcon().isNull());
    // A write past the file-size limit fails like one on a full disk instead
    // of ending the program half-way through.
    struct sigaction azione;
    // With a null new action, sigaction only reads the current handling of the signal and changes
    // nothing.
    QCOMPARE(::sigaction(SIGXFSZ, nullptr, &azione), 0);
    QVERIFY(azione.sa_handler == SIG_IGN);
}

void TestShell::finestraPrincipale()
{
    QCOMPARE(FormMain->windowTitle(), QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(FormMain->size(), QSize(313, 346));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(FormMain->minimumSize(), FormMain->maximumSize());
    QCOMPARE(FormMain->SpeedButtonCartPolar->text(), QStringLiteral("Cartesiane -> Polari"));
    QCOMPARE(FormMain->SpeedButtonCartPolar->geometry(), QRect(40, 152, 233, 33));
    QCOMPARE(FormMain->SpeedButtonPolarCart->text(), QStringLiteral("Polari -> Cartesiane"));
    // The upper button covers rows 152 to 184, so this one, starting at 184, overlaps it by one
    // pixel row.
    QCOMPARE(FormMain->SpeedButtonPolarCart->geometry(), QRect(40, 184, 233, 33));
    QCOMPARE(FormMain->Panel1->geometry(), QRect(24, 16, 265, 105));
    QCOMPARE(FormMain->Panel1->toolTip(), QStringLiteral("Clicca per informazioni"));
    QCOMPARE(FormMain->BitBtn1->text(), QStringLiteral("&Close"));
    QCOMPARE(FormMain->BitBtn1->geometry(), QRect(112, 284, 89, 33));
    auto *link = FormMain->findChild<QLabel *>(QStringLiteral("LMDSimpleLabel1"));
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral(ZEQ_SITO));
}

void TestShell::fogliModaliConservanoIlContenuto_data()
{
    // Both columns hold names used for look-up at run time, so renaming a button or a worksheet
    // breaks these rows without a compile error.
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
    // Registered before the click, which blocks until the worksheet closes. The captured locals
    // are still alive when the callback runs inside that click. It returns false for a window
    // other than the worksheet and true once it has dealt with it.
    modali::quandoAperto([&](QWidget *w) {
        if (w != f)
            return false;
        // Stored and checked later, because a failing QVERIFY returns without a value, which a
        // lambda returning bool cannot do.
        eraModale = f->isModal() && f->isVisible();
        f->EditNomeStaz->setText(QStringLiteral("Conservato"));
        f->BitBtn3->click();
        return true;
    });
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(eraModale);
    QVERIFY(!f->isVisible());
    QString visto;
    // The second visit reads the name typed during the first, which survives only if closing hides
    // the form without clearing it. If this callback never ran, visto would stay empty and the
    // final comparison would fail.
    modali::quandoAperto([&](QWidget *w) {
        if (w != f)
            return false;
        visto = f->EditNomeStaz->text();
        f->close();
        return true;
    });
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(visto, QStringLiteral("Conservato"));
}

void TestShell::informazioni()
{
    AboutDlg *about = FormMain->AboutDlg1;
    QStringList testi;
    modali::quandoAperto([&](QWidget *w) {
        if (w != about)
            return false;
        // The label texts are collected while the box is open and compared only after it has
        // closed.
        for (QLabel *l : about->findChildren<QLabel *>())
            testi << l->text();
        about->accept();
        return true;
    });
    // A click on the "Zeq" label inside the panel is not a click on the panel.
    QSignalSpy aperture(about, &QDialog::finished);
    QTest::mouseClick(FormMain->Panel1->findChild<QWidget *>(QStringLiteral("LMDLabel1")), Qt::LeftButton);
    QCOMPARE(aperture.count(), 0);
    // Without a position the click would land in the centre; this point lies near the left edge of
    // the 265 by 105 panel.
    QTest::mouseClick(FormMain->Panel1, Qt::LeftButton, {}, QPoint(10, 50));
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(about->windowTitle(), QStringLiteral("Informazioni Zeq-Ombrex"));
    QVERIFY(testi.contains(QStringLiteral("Versione 1.2")));
    QVERIFY(testi.contains(QStringLiteral(ZEQ_PRODOTTO)));
    const QString descrizione = AboutDlg::descrizione();
    QVERIFY(descrizione.startsWith(QStringLiteral("Trasformazione di coordinate polari in cartesiane e viceversa. ")));
    QVERIFY(descrizione.endsWith(QStringLiteral(ZEQ_EMAIL)));
    QVERIFY(testi.contains(descrizione));
}

void TestShell::puntoFinaleDelRapporto_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("mostrato");
    // A full stop is added after a letter or a digit, so "Errore 5" becomes "Errore 5.", while
    // text ending in a quote, a bracket or other punctuation stays as it is.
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
    // Empty text has no last character to judge and must stay empty rather than become a lone full
    // stop.
    QTest::newRow("vuoto") << ""
                           << "";
}

void TestShell::puntoFinaleDelRapporto()
{
    QFETCH(QString, testo);
    QFETCH(QString, mostrato);
    modali::Box box;
    // The answer is set up before the report, and box receives what was displayed for the
    // comparisons below.
    modali::rispondi(&box, QMessageBox::Ok);
    messaggi::segnalaErrore(testo);
    QCOMPARE(box.testo, mostrato);
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.pulsanti, QStringList{"OK"});
}

void TestShell::chiusuraTermina()
{
    // Closing the main window with a listing unsaved asks nothing and ends
    // the event loop.
    FormCartPolar->ListBox1->setFocus();
    FormCartPolar->LMDButton2->click();
    bool finito = false;
    // The zero delay puts the click inside exec(); a quit requested before the loop starts would
    // have no effect on it.
    QTimer::singleShot(0, FormMain->BitBtn1, [] { QTest::mouseClick(FormMain->BitBtn1, Qt::LeftButton); });
    // If closing does not end the loop, this exit after three seconds makes exec() return 1, so
    // the test fails instead of hanging. A normal quit returns 0.
    QTimer::singleShot(3000, [] { QApplication::exit(1); });
    finito = QApplication::exec() == 0;
    QVERIFY(finito);
    QVERIFY(!FormMain->isVisible());
}

ZEQ_TEST_MAIN(TestShell)
#include "tst_shell.moc"
