// No listing lost: the question at the end of the program, the recovery copy
// written after every change, and a process killed outright whose listings
// the next start offers back.
#include "Ambiente.h"
#include "Modali.h"
#include "gui/app/FormMain.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The child process of processoUcciso: it types points into both worksheets
// as a user would, says what their listings hold and then only waits, to be
// killed.
constexpr char VariabileFiglio[] = "ZEQ_RECUPERO_FIGLIO";

QList<FoglioLavoro *> fogli()
{
    return {FormCartPolar, FormPolarCart};
}

// Station S1 and the points named, "Nuovo Punto" for each without "Calcola".
void aggiungiPunti(FoglioLavoro *f, const QStringList &nomi)
{
    f->EditNomeStaz->setText(QStringLiteral("S1 è"));
    f->EditStazX->setText(QStringLiteral("1250,5"));
    f->EditStazY->setText(QStringLiteral("-320,25"));
    int i = 0;
    for (const QString &nome : nomi) {
        f->editNomePunto->setText(nome);
        (f == FormCartPolar ? f->EditPuntoX : f->EditDistanza)->setText(QString::number(100 + 7 * ++i));
        (f == FormCartPolar ? f->EditPuntoY : f->EditAngolo)->setText(QString::number(50 + 3 * i));
        f->LMDButton2Click();
    }
}

QByteArray leggi(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(illeggibile)");
}

QByteArray byteListato(FoglioLavoro *f)
{
    return listato::codificaFile(f->ListBox1->righe());
}

int figlio(int argc, char **argv)
{
    Applicazione app(argc, argv);
    localeItaliano();
    creaFinestreProgramma();
    // A second child names its points apart from the first's.
    const QString p = qEnvironmentVariable("ZEQ_RECUPERO_PREFISSO");
    const bool riuscito = protetto([&p] {
        aggiungiPunti(FormCartPolar, {p + QStringLiteral("P1"), p + QStringLiteral("P2"), p + QStringLiteral("P3")});
        aggiungiPunti(FormPolarCart, {p + QStringLiteral("Q1"), p + QStringLiteral("Q2")});
    });
    if (!riuscito)
        return 2;
    for (FoglioLavoro *f : fogli())
        std::printf("%s\n", byteListato(f).toHex().constData());
    std::printf("pronto\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestRecupero : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void copiaDopoOgniCambiamento();
    void uscita_data();
    void uscita();
    void domandaDiUscita();
    void processoUcciso_data();
    void processoUcciso();
    void dueCopieVive();
    void dueCopieUccise();
    void apriSopraNonSalvato_data();
    void apriSopraNonSalvato();
    void voceNonRegolare_data();
    void voceNonRegolare();

private:
    // A copy of the program in the test's data folder, its listings unsaved
    // in both worksheets; the listings' bytes as it holds them.
    struct Figlio
    {
        std::unique_ptr<QProcess> processo = std::make_unique<QProcess>();
        QByteArray listati[2];
    };
    Figlio avviaFiglio(const QString &prefisso);
    static void uccidi(Figlio &f);

    std::unique_ptr<QTemporaryDir> m_dati;
};

TestRecupero::Figlio TestRecupero::avviaFiglio(const QString &prefisso)
{
    Figlio figlio;
    QProcess &processo = *figlio.processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariabileFiglio), QStringLiteral("1"));
    ambiente.insert(QStringLiteral("ZEQ_RECUPERO_PREFISSO"), prefisso);
    ambiente.insert(QStringLiteral("XDG_DATA_HOME"), m_dati->path());
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.start(QCoreApplication::applicationFilePath(), {});
    if (!processo.waitForStarted())
        return figlio;
    QByteArray uscita;
    while (!uscita.contains("pronto\n") && processo.waitForReadyRead(30000))
        uscita += processo.readAllStandardOutput();
    const QList<QByteArray> righe = uscita.split('\n');
    if (uscita.contains("pronto\n") && righe.size() > 2)
        for (int i = 0; i < 2; ++i)
            figlio.listati[i] = QByteArray::fromHex(righe[i]);
    return figlio;
}

void TestRecupero::uccidi(Figlio &f)
{
    f.processo->kill();
    f.processo->waitForFinished();
}

void TestRecupero::init()
{
    // A data folder of each test's own.
    m_dati = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dati->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dati->path()));
    for (FoglioLavoro *f : fogli()) {
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        f->LMDButton1Click();
        QVERIFY(!f->listatoNonSalvato());
    }
    messaggi::azzeraUltimoRiquadro();
}

void TestRecupero::cleanup()
{
    QVERIFY2(modali::tuttiEseguiti(), "a window the test expected never opened");
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
}

void TestRecupero::copiaDopoOgniCambiamento()
{
    FoglioLavoro *f = FormPolarCart;
    const QString copia = f->percorsoRecupero();
    QCOMPARE(copia, m_dati->filePath(QStringLiteral("zeqombrex/recupero.zeqpc")));
    QCOMPARE(FormCartPolar->percorsoRecupero(), m_dati->filePath(QStringLiteral("zeqombrex/recupero.zeqcp")));
    QVERIFY(!QFile::exists(copia));

    // Every change: the copy holds the listing as "Salva" would write it.
    aggiungiPunti(f, {QStringLiteral("Q1"), QStringLiteral("Q2")});
    QVERIFY(f->listatoNonSalvato());
    QCOMPARE(leggi(copia), byteListato(f));
    f->ListBox1->setCurrentIndex(f->ListBox1->model()->index(2, 0));
    QMenu menu;
    f->costruisciMenuListato(menu);
    for (QAction *a : menu.actions())
        if (a->text() == QLatin1String("Elimina riga"))
            a->trigger();
    QCOMPARE(f->ListBox1->conta(), 3);
    QCOMPARE(leggi(copia), byteListato(f));
    // A point refused changes nothing, the copy included.
    f->EditAngolo->setText(QStringLiteral("400"));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->LMDButton2Click();
    QCOMPARE(leggi(copia), byteListato(f));

    // Saved: no copy left behind; the next point writes one again.
    QTemporaryDir dir;
    dialoghiFile::impostaProssimoNome(dir.filePath(QStringLiteral("salvato.zeqpc")));
    f->BtnSalvaClick();
    QVERIFY(!f->listatoNonSalvato());
    QVERIFY(!QFile::exists(copia));
    aggiungiPunti(f, {QStringLiteral("Q3")});
    QCOMPARE(leggi(copia), byteListato(f));
    // Opened over, or cleared by "Nuova Stazione": no copy either.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->apriListato(dir.filePath(QStringLiteral("salvato.zeqpc")));
    QVERIFY(!f->listatoNonSalvato());
    QVERIFY(!QFile::exists(copia));
    aggiungiPunti(f, {QStringLiteral("Q4")});
    QVERIFY(QFile::exists(copia));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->LMDButton1Click();
    QVERIFY(!f->listatoNonSalvato());
    QVERIFY(!QFile::exists(copia));
}

void TestRecupero::uscita_data()
{
    // Which worksheets hold unsaved points, the answers given in turn
    // (Save with a file name, or "" for a save dialog cancelled), and the
    // outcome.
    QTest::addColumn<QList<bool>>("nonSalvati"); // cartesiane-polari, polari-cartesiane
    QTest::addColumn<QList<int>>("risposte");
    QTest::addColumn<QStringList>("nomi");
    QTest::addColumn<bool>("termina");
    QTest::addColumn<QList<bool>>("copieRestano");
    using L = QList<bool>;
    using R = QList<int>;
    QTest::newRow("nulla da salvare") << L{false, false} << R{} << QStringList{} << true << L{false, false};
    QTest::newRow("Salva") << L{true, false} << R{QMessageBox::Save} << QStringList{"uscita.zeqcp"} << true
                           << L{false, false};
    QTest::newRow("Salva, dialogo annullato")
        << L{true, false} << R{QMessageBox::Save} << QStringList{""} << false << L{true, false};
    QTest::newRow("Non salvare") << L{false, true} << R{QMessageBox::Discard} << QStringList{} << true
                                 << L{false, false};
    QTest::newRow("Annulla") << L{false, true} << R{QMessageBox::Cancel} << QStringList{} << false << L{false, true};
    QTest::newRow("box chiuso dalla cornice")
        << L{true, false} << R{QMessageBox::NoButton} << QStringList{} << false << L{true, false};
    // Nothing is thrown away until every worksheet has answered.
    QTest::newRow("Non salvare, poi Annulla")
        << L{true, true} << R{QMessageBox::Discard, QMessageBox::Cancel} << QStringList{} << false << L{true, true};
    QTest::newRow("Salva, poi Non salvare") << L{true, true} << R{QMessageBox::Save, QMessageBox::Discard}
                                            << QStringList{"uscita.zeqcp"} << true << L{false, false};
}

void TestRecupero::uscita()
{
    QFETCH(QList<bool>, nonSalvati);
    QFETCH(QList<int>, risposte);
    QFETCH(QStringList, nomi);
    QFETCH(bool, termina);
    QFETCH(QList<bool>, copieRestano);
    QTemporaryDir dir;
    for (int i = 0; i < 2; ++i)
        if (nonSalvati[i])
            aggiungiPunti(fogli()[i], {QStringLiteral("P1"), QStringLiteral("P2")});
    const QByteArray listato = byteListato(FormCartPolar);
    for (int r : risposte)
        messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(r));
    for (const QString &nome : nomi)
        dialoghiFile::impostaProssimoNome(nome.isEmpty() ? nome : dir.filePath(nome));

    FormMain->show();
    const bool chiusa = FormMain->close();
    QCOMPARE(chiusa, termina);
    QCOMPARE(FormMain->isVisible(), !termina);
    FormMain->hide();
    for (int i = 0; i < 2; ++i)
        QCOMPARE(QFile::exists(fogli()[i]->percorsoRecupero()), copieRestano[i]);
    if (!nomi.isEmpty() && !nomi.first().isEmpty()) {
        // "Salva" is the worksheet's own: its file holds the listing.
        QCOMPARE(leggi(dir.filePath(nomi.first())), listato);
        QVERIFY(!FormCartPolar->listatoNonSalvato());
    }
    if (!risposte.isEmpty()) {
        const messaggi::Riquadro box = messaggi::ultimoRiquadro();
        QCOMPARE(box.testiPulsanti, (QStringList{"Salva", "Non salvare", "Annulla"}));
        QVERIFY2(box.testo.contains(QStringLiteral("punti non salvati")), qPrintable(box.testo));
    }
}

void TestRecupero::domandaDiUscita()
{
    // The real box: Italian words, "Salva" the default, naming the worksheet.
    aggiungiPunti(FormPolarCart, {QStringLiteral("Q1")});
    modali::Box box;
    modali::rispondi(&box, QMessageBox::Cancel);
    FormMain->show();
    QVERIFY(!FormMain->close());
    FormMain->hide();
    QVERIFY(box.visto);
    QCOMPARE(box.icona, QMessageBox::Question);
    QCOMPARE(box.testo, QStringLiteral("Il listato di \"Polari -> Cartesiane\" contiene punti non salvati.\r\n"
                                       "Salvarlo prima di uscire?"));
    QCOMPARE(box.predefinito, QStringLiteral("Salva"));
    QStringList pulsanti = box.pulsanti;
    pulsanti.sort();
    QCOMPARE(pulsanti, (QStringList{"Annulla", "Non salvare", "Salva"}));
    QVERIFY(FormPolarCart->listatoNonSalvato());
}

void TestRecupero::processoUcciso_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("Ripristina") << int(QMessageBox::Yes);
    QTest::newRow("Scarta") << int(QMessageBox::Discard);
}

void TestRecupero::processoUcciso()
{
    QFETCH(int, risposta);
    // The program, killed with SIGKILL while both listings hold unsaved
    // points: nothing of it runs at the end.
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariabileFiglio), QStringLiteral("1"));
    ambiente.insert(QStringLiteral("XDG_DATA_HOME"), m_dati->path());
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(processo.waitForStarted());
    QByteArray uscita;
    while (!uscita.contains("pronto\n") && processo.waitForReadyRead(30000))
        uscita += processo.readAllStandardOutput();
    QVERIFY2(uscita.contains("pronto\n"), uscita.constData());
    processo.kill();
    QVERIFY(processo.waitForFinished());
    QCOMPARE(processo.exitStatus(), QProcess::CrashExit);
    const QList<QByteArray> righe = uscita.split('\n');
    const QByteArray attesi[] = {QByteArray::fromHex(righe[0]), QByteArray::fromHex(righe[1])};
    QVERIFY(attesi[0].contains("Punto: P3;"));
    QVERIFY(attesi[1].contains("Punto: Q2;"));

    // The next start offers each listing back; "Ripristina" is the default.
    QList<modali::Box> box(2);
    for (modali::Box &b : box)
        modali::rispondi(&b, QMessageBox::StandardButton(risposta));
    offriListatiNonSalvati();
    QVERIFY(modali::tuttiEseguiti());
    for (int i = 0; i < 2; ++i) {
        FoglioLavoro *f = fogli()[i];
        QVERIFY(box[i].visto);
        QCOMPARE(box[i].predefinito, QStringLiteral("Ripristina"));
        QVERIFY2(box[i].testo.contains(f->windowTitle()) &&
                     box[i].testo.contains(i == 0 ? QStringLiteral("(3 punti)") : QStringLiteral("(2 punti)")),
                 qPrintable(box[i].testo));
        if (risposta == QMessageBox::Discard) {
            QCOMPARE(f->ListBox1->conta(), 0);
            QVERIFY(!QFile::exists(f->percorsoRecupero()));
            continue;
        }
        // Exactly as it was, still unsaved, and it goes on.
        QCOMPARE(byteListato(f), attesi[i]);
        QCOMPARE(f->RigaStazione, f->ListBox1->riga(0));
        QCOMPARE(f->EditNomeStaz->text(), QStringLiteral("S1 è"));
        QVERIFY(f->listatoNonSalvato());
        aggiungiPunti(f, {QStringLiteral("R1")});
        QCOMPARE(f->ListBox1->conta(), attesi[i].count('\n') + 2);
        // Saved, it leaves no recovery copy behind.
        QTemporaryDir dir;
        dialoghiFile::impostaProssimoNome(dir.filePath(QStringLiteral("ripristinato")));
        f->BtnSalvaClick();
        QVERIFY(leggi(dir.filePath(QStringLiteral("ripristinato"))).startsWith(attesi[i]));
        QVERIFY(!QFile::exists(f->percorsoRecupero()));
    }
    // Nothing left to offer at the start after.
    offriListatiNonSalvati();
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

void TestRecupero::dueCopieVive()
{
    // Another copy runs with unsaved listings in the same data folder: this
    // copy neither offers, nor overwrites, nor deletes them.
    Figlio altra = avviaFiglio(QStringLiteral("A"));
    QVERIFY(altra.listati[0].contains("Punto: AP3;"));
    QStringList copieAltrui;
    for (const QString &nome : QDir(m_dati->filePath(QStringLiteral("zeqombrex")))
                                   .entryList({QStringLiteral("recupero*.zeq??")}, QDir::Files))
        copieAltrui << m_dati->filePath(QStringLiteral("zeqombrex/") + nome);
    QCOMPARE(copieAltrui.size(), 2);
    offriListatiNonSalvati();
    QCOMPARE(messaggi::ultimoRiquadro().testo, QString());
    for (FoglioLavoro *f : fogli()) {
        QCOMPARE(f->ListBox1->conta(), 0);
        QVERIFY(!copieAltrui.contains(f->percorsoRecupero()));
        aggiungiPunti(f, {QStringLiteral("MIO")});
        // Discarded here ("Nuova Stazione"), this copy's own goes, not the other's.
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        f->LMDButton1Click();
    }
    for (int i = 0; i < 2; ++i) {
        const QString copia = copieAltrui[0].endsWith(QFileInfo(fogli()[i]->percorsoRecupero()).suffix())
                                  ? copieAltrui[0]
                                  : copieAltrui[1];
        QCOMPARE(leggi(copia), altra.listati[i]);
    }

    // Once it is killed, its listings are offered back, each once.
    uccidi(altra);
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    offriListatiNonSalvati();
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(byteListato(fogli()[i]), altra.listati[i]);
        QVERIFY(fogli()[i]->listatoNonSalvato());
        QCOMPARE(leggi(fogli()[i]->percorsoRecupero()), altra.listati[i]);
    }
    for (const QString &c : copieAltrui)
        QVERIFY2(!QFile::exists(c), qPrintable(c));
    offriListatiNonSalvati();
}

void TestRecupero::dueCopieUccise()
{
    // Two copies killed in turn, unsaved listings in both worksheets of
    // each: the next start offers every one of the four, each once; the
    // second one for a worksheet goes to a file.
    Figlio a = avviaFiglio(QStringLiteral("A"));
    Figlio b = avviaFiglio(QStringLiteral("B"));
    QVERIFY(a.listati[1].contains("Punto: AQ2;"));
    QVERIFY(b.listati[1].contains("Punto: BQ2;"));
    uccidi(a);
    uccidi(b);
    QTemporaryDir dir;
    for (int i = 0; i < 2; ++i) {
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        messaggi::impostaProssimaRisposta(QMessageBox::Save);
        dialoghiFile::impostaProssimoNome(dir.filePath(QString::number(i)));
    }
    offriListatiNonSalvati();
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    for (int i = 0; i < 2; ++i) {
        const QByteArray ripristinato = byteListato(fogli()[i]);
        const QByteArray salvato = leggi(dir.filePath(QString::number(i)));
        QCOMPARE(QSet<QByteArray>({ripristinato, salvato}), QSet<QByteArray>({a.listati[i], b.listati[i]}));
        QVERIFY(fogli()[i]->listatoNonSalvato());
    }
    // Nothing left over but this copy's own.
    QStringList rimaste =
        QDir(m_dati->filePath(QStringLiteral("zeqombrex"))).entryList({QStringLiteral("recupero*.zeq??")}, QDir::Files);
    QCOMPARE(rimaste.size(), 2);
    offriListatiNonSalvati();

    // "Più tardi" keeps a copy for the next start.
    for (FoglioLavoro *f : fogli()) {
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        f->LMDButton1Click();
    }
    Figlio c = avviaFiglio(QStringLiteral("C"));
    uccidi(c);
    aggiungiPunti(FormCartPolar, {QStringLiteral("MIO")});
    messaggi::impostaProssimaRisposta(QMessageBox::Cancel);
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    offriListatiNonSalvati();
    QCOMPARE(byteListato(FormPolarCart), c.listati[1]);
    QVERIFY(byteListato(FormCartPolar).contains("Punto: MIO;"));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    FormCartPolar->LMDButton1Click();
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    offriListatiNonSalvati();
    QCOMPARE(byteListato(FormCartPolar), c.listati[0]);
}

void TestRecupero::apriSopraNonSalvato_data()
{
    // "Apri" (and a listing named on the command line, the same path) over
    // unsaved lines, typed or restored: the worksheet asks first.
    QTest::addColumn<bool>("ripristinato");
    QTest::addColumn<int>("risposta");
    QTest::newRow("ripristinato, Cancel") << true << int(QMessageBox::Cancel);
    QTest::newRow("ripristinato, Ok") << true << int(QMessageBox::Ok);
    QTest::newRow("digitato, Cancel") << false << int(QMessageBox::Cancel);
    QTest::newRow("digitato, box chiuso") << false << int(QMessageBox::NoButton);
}

void TestRecupero::apriSopraNonSalvato()
{
    QFETCH(bool, ripristinato);
    QFETCH(int, risposta);
    FoglioLavoro *f = FormCartPolar;
    if (ripristinato) {
        Figlio morto = avviaFiglio(QStringLiteral("M"));
        uccidi(morto);
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        messaggi::impostaProssimaRisposta(QMessageBox::Discard);
        offriListatiNonSalvati();
    } else {
        aggiungiPunti(f, {QStringLiteral("P1")});
    }
    const QByteArray prima = byteListato(f);
    QVERIFY(f->listatoNonSalvato());
    QTemporaryDir dir;
    const QString altro = dir.filePath(QStringLiteral("altro.zeqcp"));
    listato::salva(altro, {listato::rigaStazione(QStringLiteral("ALTRA"), 1, 2)});

    messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(risposta));
    const bool aperto = f->apriListato(altro);
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("verranno cancellati")),
             qPrintable(messaggi::ultimoRiquadro().testo));
    QCOMPARE(aperto, risposta == QMessageBox::Ok);
    if (aperto) {
        QCOMPARE(byteListato(f), leggi(altro));
        QVERIFY(!QFile::exists(f->percorsoRecupero()));
        return;
    }
    QCOMPARE(byteListato(f), prima);
    QVERIFY(f->listatoNonSalvato());
    QCOMPARE(leggi(f->percorsoRecupero()), prima);
}

void TestRecupero::voceNonRegolare_data()
{
    QTest::addColumn<QString>("cosa");
    QTest::newRow("collegamento simbolico") << QStringLiteral("link");
    QTest::newRow("pipe") << QStringLiteral("fifo");
    QTest::newRow("cartella") << QStringLiteral("dir");
}

void TestRecupero::voceNonRegolare()
{
    // Something else at this copy's recovery path: never followed, read or
    // written; set aside once with a message, not refused at every start.
    QFETCH(QString, cosa);
    FoglioLavoro *f = FormPolarCart;
    const QString copia = f->percorsoRecupero();
    QTemporaryDir altrove;
    const QString bersaglio = altrove.filePath(QStringLiteral("importante.txt"));
    {
        QFile b(bersaglio);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("da non toccare\n");
    }
    const QByteArray nome = QFile::encodeName(copia);
    if (cosa == QLatin1String("link"))
        QVERIFY(QFile::link(bersaglio, copia));
    else if (cosa == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(nome.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(copia));

    for (int avvio = 0; avvio < 2; ++avvio) {
        messaggi::azzeraUltimoRiquadro();
        if (avvio == 0)
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        offriListatiNonSalvati();
        QCOMPARE(messaggi::risposteInAttesa(), 0);
        const QString testo = messaggi::ultimoRiquadro().testo;
        QVERIFY2(avvio == 0 ? testo.contains(QStringLiteral("messo da parte")) : testo.isEmpty(), qPrintable(testo));
        QCOMPARE(f->ListBox1->conta(), 0);
    }
    const QStringList daParte = QFileInfo(copia).dir().entryList(
        {QFileInfo(copia).fileName() + QStringLiteral(".messo-da-parte-*")}, QDir::AllEntries | QDir::System);
    QCOMPARE(daParte.size(), 1);

    // The next change writes a copy of its own, and the link's target is
    // as it was.
    aggiungiPunti(f, {QStringLiteral("Q1")});
    QCOMPARE(leggi(copia), byteListato(f));
    QCOMPARE(leggi(bersaglio), QByteArray("da non toccare\n"));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsSet(VariabileFiglio))
        return figlio(argc, argv);
    datiUtenteDiProva();
    Applicazione app(argc, argv);
    // FormMain closing here is the test's, not the end of the test run.
    app.setQuitOnLastWindowClosed(false);
    localeItaliano();
    creaFinestreProgramma();
    TestRecupero t;
    QTEST_SET_MAIN_SOURCE_PATH
    const int esito = QTest::qExec(&t, argc, argv);
    if (Applicazione::erroriSfuggiti() > 0) {
        std::fprintf(stderr, "FAIL: %d errori hanno attraversato i frame di Qt\n", Applicazione::erroriSfuggiti());
        return esito ? esito : 1;
    }
    return esito;
}

#include "tst_recupero.moc"
