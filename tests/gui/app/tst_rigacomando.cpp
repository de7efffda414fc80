// A listing named on the command line opens in its worksheet as "Apri" would.
#include "Ambiente.h"
#include "Modali.h"
#include "gui/app/Applicazione.h"
#include "gui/app/FormMain.h"
#include "gui/app/RigaComando.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// What a worksheet shows of an opened listing.
struct Stato
{
    // The object name is part of the state, so the same listing in the wrong worksheet does not
    // compare equal.
    QString finestra;
    QStringList righe;
    QString rigaStazione, nome, x, y;
    bool operator==(const Stato &) const = default;
};

// The values are matched to the fields by position, and the last four are all strings: a changed
// order would still compile and mislabel what a failed check prints.
Stato statoDi(FoglioLavoro *f)
{
    return {f->objectName(),         f->ListBox1->righe(), f->RigaStazione,
            f->EditNomeStaz->text(), f->EditStazX->text(), f->EditStazY->text()};
}

// QCOMPARE finds this overload through the type of its argument and prints both states when they
// differ. Qt Test frees the returned text with delete[], which suits what QTest::toString
// allocates.
char *toString(const Stato &s)
{
    return QTest::toString(QStringLiteral("%1 | %2 | %3 | %4 %5 %6")
                               .arg(s.finestra, s.righe.join(QLatin1String(" / ")), s.rigaStazione, s.nome, s.x, s.y));
}

// A listing as the program saves it: Windows-1252, CR LF.
const QByteArray Listato =
    "Stazione: Citt\xe0;   X=Nord: 100,000;  Y=Est: 200,500\r\n"
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\r\n"
    "Punto: P1;      X=Nord: 110,000;      Y=Est: 190,000\r\n";

// A failed check returns from this function only, with the test marked as failed, so the caller
// still goes on. The file is closed on return, ready to be opened by the code under test.
void scrivi(const QString &percorso, const QByteArray &byte)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(byte) == byte.size());
}

// Puts a worksheet back to a known state that no listing file gives.
void preimposta(FoglioLavoro *f)
{
    // Neither this row nor "prima" in the coordinate fields could come from a listing, so a
    // worksheet that was not filled is easy to recognise.
    f->ListBox1->imposta({QStringLiteral("riga di prima")});
    f->RigaStazione = QStringLiteral("stazione di prima");
    for (CampoTesto *c : {f->EditNomeStaz, f->EditStazX, f->EditStazY})
        c->setTesto(QStringLiteral("prima"));
}

} // namespace

// The worksheets are global and keep their contents between tests, so init puts both back to a
// known state. The tests do not assume that apriListato has finished when it returns: they wait
// for the window or the message box, or leave the event loop some time.
class TestRigaComando : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void apreNelSuoFoglio_data();
    void apreNelSuoFoglio();
    void erroreELaPartenzaProsegue_data();
    void erroreELaPartenzaProsegue();
    void senzaArgomentiNienteSiApre();
    void sopraUnListatoRipristinato_data();
    void sopraUnListatoRipristinato();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRigaComando::init()
{
    // Replacing the pointer destroys the folder of the previous test together with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    preimposta(FormCartPolar);
    preimposta(FormPolarCart);
    messaggi::azzeraUltimoRiquadro();
    // The main window must be visible beforehand for the tests to check that it stays so.
    FormMain->show();
}

void TestRigaComando::apreNelSuoFoglio_data()
{
    // The same listing is written in each row, so the name alone decides the worksheet.
    // LAVORO.ZEQPC must open like lavoro.zeqpc.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("finestra");
    QTest::newRow("cartesiane-polari") << "lavoro.zeqcp"
                                       << "FormCartPolar";
    QTest::newRow("polari-cartesiane") << "lavoro.zeqpc"
                                       << "FormPolarCart";
    QTest::newRow("estensione maiuscola") << "LAVORO.ZEQPC"
                                          << "FormPolarCart";
    QTest::newRow("nome con spazi e accenti") << "rilievo via Là 3.zeqcp"
                                              << "FormCartPolar";
}

// The worksheet comes up modally holding exactly what "Apri" of the same
// file gives; the other worksheet is left alone.
void TestRigaComando::apreNelSuoFoglio()
{
    QFETCH(QString, nome);
    QFETCH(QString, finestra);
    const QString percorso = m_dir->filePath(nome);
    scrivi(percorso, Listato);
    FoglioLavoro *foglio = foglioDiNome(finestra);
    FoglioLavoro *altro = foglioDiNome(finestra == QLatin1String("FormCartPolar") ? QStringLiteral("FormPolarCart")
                                                                                  : QStringLiteral("FormCartPolar"));
    // Taken before the opening, to show at the end that the other worksheet did not change.
    const Stato altroPrima = statoDi(altro);

    Stato visto;
    bool modale = false;
    // Registered before apriListato, since a modal window needs someone to close it. The state is
    // copied while the window is open, and false for anything that is not a worksheet keeps the
    // function waiting.
    modali::quandoAperto([&](QWidget *w) {
        auto *f = qobject_cast<FoglioLavoro *>(w);
        if (!f)
            return false;
        modale = f->isModal();
        visto = statoDi(f);
        f->close();
        return true;
    });
    rigaComando::apriListato({QStringLiteral("zeqombrex"), percorso});
    QTRY_VERIFY(modali::tuttiEseguiti());
    QVERIFY(modale);
    QCOMPARE(visto.finestra, finestra);
    // An empty text means that no message box has been shown since init.
    QCOMPARE(messaggi::ultimoRiquadro().testo, QString());
    QCOMPARE(statoDi(altro), altroPrima);

    // The first opening has already filled this worksheet. Without the reset, an "Apri" that did
    // nothing would leave the same state and the comparison would pass.
    preimposta(foglio);
    // Answers the file dialog that BtnApriClick would otherwise open and wait on.
    dialoghiFile::impostaProssimoNome(percorso);
    foglio->BtnApriClick();
    const Stato daApri = statoDi(foglio);
    QCOMPARE(visto, daApri);
    // The station, the separator and the point.
    QCOMPARE(visto.righe.size(), 3);
    // The file holds à as the single byte E0 of Windows-1252, so a reader that took it for UTF-8
    // would not give this name.
    QCOMPARE(visto.nome, QStringLiteral("Città"));
}

void TestRigaComando::erroreELaPartenzaProsegue_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QByteArray>("contenuto");
    QTest::addColumn<QString>("testo");
    // QByteArray() is null and means that no file is written, while QByteArray("") in the next row
    // is empty but not null and gives a file of zero bytes. The test tells them apart with isNull;
    // isEmpty would treat both as missing.
    QTest::newRow("file che non c'è") << QStringList{QStringLiteral("manca.zeqcp")} << QByteArray()
                                      << "Impossibile aprire il file";
    QTest::newRow("file vuoto") << QStringList{QStringLiteral("vuoto.zeqpc")} << QByteArray("")
                                << "manca la riga della stazione";
    // The content is a good listing, so only the extension can be the reason for the refusal.
    QTest::newRow("altro tipo di file") << QStringList{QStringLiteral("appunti.txt")} << Listato
                                        << "non è un listato (estensione .zeqcp o .zeqpc)";
    QTest::newRow("database") << QStringList{QStringLiteral("Database.zqpt")} << QByteArray(88, '\0')
                              << "non è un listato";
    // Both files are written and either would open alone; the number of files is what is refused.
    QTest::newRow("due listati") << QStringList{QStringLiteral("a.zeqcp"), QStringLiteral("b.zeqpc")} << Listato
                                 << "Si apre un solo listato alla volta";
}

// The error report names the trouble; no worksheet opens, neither listing
// changes, and the main window goes on.
void TestRigaComando::erroreELaPartenzaProsegue()
{
    QFETCH(QStringList, file);
    QFETCH(QByteArray, contenuto);
    QFETCH(QString, testo);
    // The first argument is the program's own name, as in argv, and is not taken for a file.
    QStringList argomenti{QStringLiteral("zeqombrex")};
    for (const QString &nome : file) {
        argomenti << m_dir->filePath(nome);
        if (!contenuto.isNull())
            scrivi(argomenti.last(), contenuto);
    }
    const Stato cp = statoDi(FormCartPolar), pc = statoDi(FormPolarCart);

    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    rigaComando::apriListato(argomenti);
    // The report uses up the queued answer, so the wait ends once the box has been shown.
    QTRY_COMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro r = messaggi::ultimoRiquadro();
    QCOMPARE(r.titolo, Applicazione::Titolo);
    QCOMPARE(r.icona, QMessageBox::Critical);
    QVERIFY2(r.testo.contains(testo), qPrintable(r.testo));
    // Time for a worksheet that might open after the report; checking at once could miss it.
    QTest::qWait(50);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(statoDi(FormCartPolar), cp);
    QCOMPARE(statoDi(FormPolarCart), pc);
    QVERIFY(FormMain->isVisible());
}

void TestRigaComando::senzaArgomentiNienteSiApre()
{
    rigaComando::apriListato({QStringLiteral("zeqombrex")});
    QTest::qWait(50);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(messaggi::ultimoRiquadro().testo, QString());
    QVERIFY(FormMain->isVisible());
}

void TestRigaComando::sopraUnListatoRipristinato_data()
{
    // The button travels as an int and is turned back into a StandardButton where the answer is
    // queued.
    QTest::addColumn<int>("risposta");
    QTest::newRow("Cancel: resta il ripristinato") << int(QMessageBox::Cancel);
    QTest::newRow("Ok: il file nominato") << int(QMessageBox::Ok);
}

// After a crash the listing is restored ("Ripristina"), then the file named
// on the command line opens: the worksheet asks before it replaces the
// restored points, and on Cancel they stay, with their recovery copy.
void TestRigaComando::sopraUnListatoRipristinato()
{
    QFETCH(int, risposta);
    FoglioLavoro *f = FormCartPolar;
    const QByteArray ripristinato = "Stazione: R;   X=Nord: 1,000;  Y=Est: 2,000\r\n"
                                    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - "
                                    "- - - - -\r\n"
                                    "Punto: RR;      X=Nord: 3,000;      Y=Est: 4,000\r\n";
    // The recovery folder may not exist yet, and scrivi does not create folders.
    QDir().mkpath(QFileInfo(f->percorsoRecupero()).path());
    scrivi(f->percorsoRecupero(), ripristinato);
    // Yes accepts the restore that offriRecupero proposes.
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    f->offriRecupero();
    // The restored points must count as unsaved, otherwise the worksheet would have no reason to
    // ask before replacing them.
    QVERIFY(f->listatoNonSalvato());
    // Taken after the restore, so on Cancel the window must show the restored points and not the
    // values from preimposta.
    const Stato prima = statoDi(f);

    const QString percorso = m_dir->filePath(QStringLiteral("altro.zeqcp"));
    scrivi(percorso, Listato);
    Stato visto;
    modali::quandoAperto([&](QWidget *w) {
        auto *foglio = qobject_cast<FoglioLavoro *>(w);
        if (!foglio)
            return false;
        visto = statoDi(foglio);
        foglio->close();
        return true;
    });
    messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(risposta));
    rigaComando::apriListato({QStringLiteral("zeqombrex"), percorso});
    QTRY_VERIFY(modali::tuttiEseguiti());
    // The answer was used, so the question was really asked in both cases.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    if (risposta == QMessageBox::Cancel) {
        QCOMPARE(visto, prima);
        QVERIFY(f->listatoNonSalvato());
        QVERIFY(QFile::exists(f->percorsoRecupero()));
    } else {
        QCOMPARE(visto.righe.size(), 3);
        // Both listings have three rows, so the station name is what tells them apart: R for the
        // restored one, Città for the file. The recovery copy goes with the points it protected.
        QCOMPARE(visto.nome, QStringLiteral("Città"));
        QVERIFY(!QFile::exists(f->percorsoRecupero()));
    }
    // The next data row uses the same FormCartPolar, so the listing is cleared here; the Ok is
    // queued for the question that clearing unsaved points may raise.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->nuovaStazione();
}

ZEQ_TEST_MAIN(TestRigaComando)
#include "tst_rigacomando.moc"
