// Qt's own texts in the user's language: Italian where the environment names
// none.  The texts the program quotes keep their words.
#include "Ambiente.h"
#include "Modali.h"
#include "gui/app/FormMain.h"
#include "gui/app/Traduzioni.h"
#include "gui/database/FormDBP.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"

#include <QFileDialog>
#include <QLabel>

// The slots share the translation installed in the application, and main clears the language
// variables before any of them runs. linguaSenzaTraduzioni replaces that translation, so it comes
// last and puts Italian back before it ends.
class TestTraduzioni : public QObject
{
    Q_OBJECT
private slots:
    void linguaSenzaAmbiente();
    void dialogoFileInItaliano_data();
    void dialogoFileInItaliano();
    void pulsantiStandardInItaliano();
    void testiCitatiRestano_data();
    void testiCitatiRestano();
    void linguaSenzaTraduzioni();
};

void TestTraduzioni::linguaSenzaAmbiente()
{
    // Holds only because main has removed the variables; otherwise the result would depend on the
    // machine.
    QCOMPARE(traduzioni::linguaInterfaccia().language(), QLocale::Italian);
}

void TestTraduzioni::dialogoFileInItaliano_data()
{
    QTest::addColumn<bool>("salva");
    QTest::newRow("Salva") << true;
    QTest::newRow("Apri") << false;
}

void TestTraduzioni::dialogoFileInItaliano()
{
    // Qt's own dialog (the offscreen platform offers no other), in Italian.
    QFETCH(bool, salva);
    QStringList testi;
    bool propria = false;
    modali::quandoAperto([&](QWidget *w) {
        // The cast gives null for a window that is not a file dialog, and the handler then goes on
        // waiting.
        auto *d = qobject_cast<QFileDialog *>(w);
        if (!d)
            return false;
        propria = d->testOption(QFileDialog::DontUseNativeDialog) || d->findChild<QLabel *>("lookInLabel");
        // These are the object names Qt gives the labels in its own dialog. The order matters:
        // testi[0] is compared below as the "Look in:" label.
        for (const char *nome : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto *l = d->findChild<QLabel *>(QLatin1String(nome)))
                testi << l->text();
        testi << d->windowTitle();
        // Rejecting ends the call to salva or apri below, which would otherwise keep waiting for a
        // user.
        d->reject();
        return true;
    });
    if (salva)
        dialoghiFile::salva(FormMain, QStringLiteral("Cartesiane-Polari"), QStringLiteral("zeqcp"));
    else
        dialoghiFile::apri(FormMain, QStringLiteral("Cartesiane-Polari"), QStringLiteral("zeqcp"));
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(propria);
    // The English source texts as Qt has them, ampersand included; the comparison is with the
    // whole text.
    const QStringList inglese{"Look in:", "File &name:", "Files of type:", "Save As", "Open"};
    // Three labels and the title. Without this count a label that was not found would go
    // unnoticed, since the loop checks only what was collected.
    QCOMPARE(testi.size(), 4);
    for (const QString &t : testi)
        QVERIFY2(!inglese.contains(t), qPrintable(testi.join(QLatin1String(" | "))));
    // Looking up the same context and source text shows that the label comes from the installed
    // translation, and not merely that it is not English.
    QCOMPARE(testi[0], QCoreApplication::translate("QFileDialog", "Look in:"));
}

void TestTraduzioni::pulsantiStandardInItaliano()
{
    // The print question's Yes and No are Qt's: they speak Italian.
    modali::Box box;
    modali::rispondi(&box, QMessageBox::No);
    messaggi::tipizzato(messaggi::Tipo::Conferma, QStringLiteral("Eseguire la stampa?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    QVERIFY(modali::tuttiEseguiti());
    // The title is one of the program's quoted texts and stays in English while the buttons are
    // translated.
    QCOMPARE(box.titolo, QStringLiteral("Confirm"));
    QCOMPARE(box.pulsanti.size(), 2);
    QVERIFY2(!box.pulsanti.contains(QStringLiteral("&Yes")), qPrintable(box.pulsanti.join(QLatin1Char(' '))));
    // The shortcut mark may or may not be there, so both forms are accepted.
    QVERIFY(box.pulsanti.contains(QStringLiteral("&Sì")) || box.pulsanti.contains(QStringLiteral("Sì")));
}

void TestTraduzioni::testiCitatiRestano_data()
{
    // The enum and the button flags travel through the table as int and are cast back in the test.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("pulsanti");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QStringList>("testiPulsanti");
    QTest::newRow("errore") << int(messaggi::Tipo::Errore) << int(QMessageBox::Ok) << "Error" << QStringList{"OK"};
    QTest::newRow("avviso di Nuova Stazione")
        << int(messaggi::Tipo::Avviso) << int(QMessageBox::Ok | QMessageBox::Cancel) << "Warning"
        << QStringList{"OK", "Cancel"};
    // An empty list means that the captions are not compared: Yes and No are translated, as
    // pulsantiStandardInItaliano checks.
    QTest::newRow("informazione") << int(messaggi::Tipo::Informazione) << int(QMessageBox::Yes | QMessageBox::No)
                                  << "Information" << QStringList();
}

void TestTraduzioni::testiCitatiRestano()
{
    QFETCH(int, tipo);
    QFETCH(int, pulsanti);
    QFETCH(QString, titolo);
    QFETCH(QStringList, testiPulsanti);
    modali::Box box;
    modali::rispondi(&box, QMessageBox::Ok);
    const QString testo = QStringLiteral("Cliccando su [Cancel] è possibile annullare questa operazione ");
    messaggi::tipizzato(messaggi::Tipo(tipo), testo, QMessageBox::StandardButtons(pulsanti));
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(box.titolo, titolo);
    QCOMPARE(box.testo, testo);
    if (!testiPulsanti.isEmpty())
        QCOMPARE(box.pulsanti, testiPulsanti);
    // The Close buttons keep their own caption.
    for (QPushButton *b :
         {static_cast<QPushButton *>(FormMain->BitBtn1), static_cast<QPushButton *>(FormDBP->BitBtn1),
          static_cast<QPushButton *>(FormCartPolar->BitBtn3), static_cast<QPushButton *>(FormPolarCart->BitBtn3)})
        QCOMPARE(b->text(), QStringLiteral("&Close"));
    // Section 1 is the second line of the CR LF separated text. It must equal testo to the letter,
    // its trailing space included.
    QCOMPARE(FoglioLavoro::TestoNuovaStazione.section(QLatin1String("\r\n"), 1, 1), testo);
}

void TestTraduzioni::linguaSenzaTraduzioni()
{
    // A language Qt has no texts for leaves Qt's English; Italian comes back.
    QVERIFY(!traduzioni::carica(QLocale(QLocale::Zulu)));
    // translate() returns the source text when it finds no translation, so this also proves that
    // Italian was taken out and not left installed underneath.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    QVERIFY(traduzioni::carica(QLocale(QLocale::Italian, QLocale::Italy)));
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
}

int main(int argc, char **argv)
{
    // An environment that names no language.
    for (const char *v : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LC_NUMERIC"})
        qunsetenv(v);
    // Like the variables above, this has to be set before the application object is built, since
    // Qt chooses its platform in that constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    // The tests use FormMain, FormDBP and the two sheets through global pointers, so the windows
    // must exist before qExec starts.
    creaFinestreProgramma();
    TestTraduzioni t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_traduzioni.moc"
