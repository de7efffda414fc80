// zeqombrex --poligonale REPORT.pdf FILE: the report read back by a PDF
// reader that is not ours (pdftotext), the listings beside it, the known
// points of the database preferred to the file's, a database file named on
// the command line taking the program's place (refused with the reason when
// it cannot be read), the exit status of each outcome, the command line's
// refusals, and the program itself run without a display.

#include "DatiStrumento.h"
#include "database/DatabasePunti.h"
#include "gui/app/RigaComando.h"
#include "listato/Listato.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// The report's text as pdftotext reads it, its blanks and line breaks
// (where the PDF wraps a long line) collapsed to single blanks.
QString testoPdf(const QString &pdf)
{
    // The final "-" makes pdftotext write to standard output instead of a file, and -layout keeps
    // the page's arrangement, which is why wide runs of blanks come back.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A pdftotext that is not installed, takes longer than 30 seconds or exits with an error gives
    // an empty string, so a caller's contains() check fails instead of passing unnoticed.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // Phrases looked for in this text must be written with single blanks: a title the PDF breaks
    // over two lines still matches.
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

} // namespace

// Two kinds of test share this class. Those going through esegui() call the command line's
// function inside the test process and see the database folder set by init(); those starting a
// QProcess run the built executable, which shares nothing with this process and gets its folders
// through the environment.
class TestRelazionePoligonale : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row as well as each plain test, so no
    // row sees the files or the database of another.
    void init();
    void cleanup();
    void esiti_data();
    void esiti();
    void databasePrima();
    void rigaComandoErrata_data();
    void rigaComandoErrata();
    void programmaSenzaSchermo();
    void databaseIndicato_data();
    void databaseIndicato();
    void databaseIndicatoPrimaDelProgramma();

private:
    std::unique_ptr<QTemporaryDir> m_cartella;
    // What the last esegui() wrote to its output and error streams; a second call in the same test
    // replaces both.
    QString m_uscita, m_errori;
    int esegui(const QStringList &argomenti)
    {
        // The streams append to their strings, so text left from an earlier run would otherwise
        // satisfy a check meant for this one.
        m_uscita.clear();
        m_errori.clear();
        QTextStream u(&m_uscita), e(&m_errori);
        // The program's name goes first, as in a real argument vector.
        return rigaComando::poligonale(QStringList{QStringLiteral("zeqombrex")} + argomenti, u, e);
    }
};

void TestRelazionePoligonale::init()
{
    m_cartella = std::make_unique<QTemporaryDir>();
    // An empty database of the test's own.
    database::impostaCartella(m_cartella->path());
}

void TestRelazionePoligonale::cleanup()
{
    // The database folder is changed before the directory is deleted, so that the setting does not
    // outlive the folder it names.
    database::impostaCartella(QString());
    m_cartella.reset();
}

void TestRelazionePoligonale::esiti_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("opzioni");
    // In these rows 0 goes with an acceptable traverse, and 3 with one that is either not
    // acceptable or refused; the report is expected in both cases.
    QTest::addColumn<int>("esito");
    QTest::addColumn<QStringList>("nelPdf");
    // The exact number of .zeqpc listings expected beside the PDF, so an extra file fails the row
    // as much as a missing one.
    QTest::addColumn<int>("listati");

    QTest::newRow("collegata") << "poligonale-collegata.gsi" << QStringList() << 0
                               << QStringList{"Poligonale aperta collegata agli estremi",
                                              "Esito: accettabile",
                                              "Schema della rete",
                                              "Scala 1:",
                                              "Ellissi d'errore standard ingrandite",
                                              "Punti compensati",
                                              "S2",
                                              "Osservazioni"}
                               << 5;
    QTest::newRow("errore grossolano") << "poligonale-errore.gsi" << QStringList() << 3
                                       << QStringList{"Probabile errore grossolano", "probabile errore",
                                                      "Esito: NON accettabile"}
                                       << 5;
    // A refused traverse still gets its report but no listing. The next row runs the same file
    // with --insisti: three listings appear, yet the status stays 3 because the result remains
    // unchecked.
    QTest::newRow("sospesa rifiutata") << "poligonale-sospesa.gsi" << QStringList() << 3
                                       << QStringList{"NON CONTROLLATA", "Esito: RIFIUTATO"} << 0;
    QTest::newRow("sospesa insistita") << "poligonale-sospesa.gsi" << QStringList{"--insisti"} << 3
                                       << QStringList{"NON CONTROLLATA", "Esito: NON accettabile"} << 3;
    // The four precision values travel as one argument with blanks inside, the decimal written
    // with a comma; the first of them must come back in the report as "direzioni 5 cc".
    QTest::newRow("zona e precisione") << "poligonale-chiusa.gsi"
                                       << QStringList{"--zona", "sfavorevole", "--precisione", "5 3 3 1,5"} << 3
                                       << QStringList{"Terreno sfavorevole", "direzioni 5 cc", "Poligonale chiusa",
                                                      "troppo pessimistica", "Esito: NON accettabile"}
                                       << 4;
}

void TestRelazionePoligonale::esiti()
{
    QFETCH(QString, file);
    QFETCH(QStringList, opzioni);
    QFETCH(int, esito);
    QFETCH(QStringList, nelPdf);
    QFETCH(int, listati);
    // The subfolder receives only this run's output, so the listings counted below cannot be mixed
    // with anything else in the test's directory.
    const QString pdf = m_cartella->filePath(QStringLiteral("uscita/relazione.pdf"));
    QVERIFY(QDir().mkpath(QFileInfo(pdf).path()));
    QCOMPARE(esegui(QStringList{"--poligonale", pdf, dati(file.toUtf8().constData())} + opzioni), esito);
    const QString testo = testoPdf(pdf);
    // Checked apart from the phrases, so that a missing or failing pdftotext is reported as such
    // and not as a phrase absent from the report.
    QVERIFY2(!testo.isEmpty(), "pdftotext could not read the report");
    for (const QString &f : nelPdf)
        QVERIFY2(testo.contains(f), qPrintable(f + QStringLiteral("\n---\n") + testo));
    const QStringList zeqpc = QDir(QFileInfo(pdf).path()).entryList({QStringLiteral("*.zeqpc")}, QDir::Files);
    QCOMPARE(zeqpc.size(), listati);
    for (const QString &l : zeqpc) {
        // entryList() gives bare names, so the folder is put back in front before loading.
        const QStringList righe = listato::carica(QDir(QFileInfo(pdf).path()).filePath(l));
        QCOMPARE(listato::leggiRiga(righe.first()).tipo, listato::RigaListato::Tipo::Stazione);
    }
    QVERIFY(m_uscita.contains(QStringLiteral("Esito:")));
}

void TestRelazionePoligonale::databasePrima()
{
    // The database holds RB elsewhere than the file: its pair is used, the
    // disagreement told, and the traverse no longer closes.
    TRecordPunto r;
    r.setNome(QStringLiteral("RB"));
    // Half a metre from the 4790.0 that agrees with the file, with Y unchanged. The same file ends
    // with status 0 in the "collegata" row, where the database is empty, so the 3 expected below
    // comes from this point alone.
    r.setX(4790.5);
    r.setY(2820.0);
    AggiungiPunto(r);
    const QString pdf = m_cartella->filePath(QStringLiteral("relazione.pdf"));
    QCOMPARE(esegui({"--poligonale", pdf, dati("poligonale-collegata.gsi")}), 3);
    QVERIFY2(m_errori.contains(QStringLiteral("RB")), qPrintable(m_errori));
    QVERIFY2(testoPdf(pdf).contains(QStringLiteral("OLTRE la tolleranza")), qPrintable(m_uscita));
}

void TestRelazionePoligonale::rigaComandoErrata_data()
{
    QTest::addColumn<QStringList>("argomenti");
    QTest::addColumn<int>("esito");
    QTest::addColumn<QString>("messaggio"); // on standard error
    QTest::newRow("senza file") << QStringList{"--poligonale", "r.pdf"} << 2 << "servono la relazione PDF";
    // x.gsi does not exist in the test's directory, yet the status is 2 and not the 1 of "file
    // assente": the arguments are judged before the input file is opened.
    QTest::newRow("non pdf") << QStringList{"--poligonale", "r.txt", "x.gsi"} << 2 << "estensione .pdf";
    QTest::newRow("zona") << QStringList{"--poligonale", "r.pdf", "x.gsi", "--zona", "collina"} << 2
                          << "zona \"collina\" sconosciuta";
    QTest::newRow("precisione") << QStringList{"--poligonale", "r.pdf", "x.gsi", "--precisione", "tre"} << 2
                                << "--poligonale";
    QTest::newRow("file assente") << QStringList{"--poligonale", "r.pdf", "/nessuna/cartella/x.gsi"} << 1 << "x.gsi";
}

void TestRelazionePoligonale::rigaComandoErrata()
{
    QFETCH(QStringList, argomenti);
    QFETCH(int, esito);
    QFETCH(QString, messaggio);
    const QString prima = QDir::currentPath();
    // The rows name r.pdf without a folder, so the run must happen inside the temporary directory
    // for the final check to look in the right place.
    QDir::setCurrent(m_cartella->path());
    const int e = esegui(argomenti);
    // Restored before any check, because a failing QCOMPARE returns at once and would leave the
    // process in a directory that cleanup() deletes.
    QDir::setCurrent(prima);
    QCOMPARE(e, esito);
    QVERIFY2(m_errori.contains(messaggio), qPrintable(m_errori));
    // Nothing written.
    QVERIFY(!QFile::exists(m_cartella->filePath(QStringLiteral("r.pdf"))));
}

void TestRelazionePoligonale::programmaSenzaSchermo()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform chosen by the test's own environment, such as offscreen, would be inherited and
    // hide a program that needs a display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // database::impostaCartella() acts only in this process; the child is kept off the user's data
    // by moving its data directory instead.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_cartella->path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_cartella->path());
    p.start(QStringLiteral(ZEQ_ESEGUIBILE), {QStringLiteral("--poligonale"), QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray aiuto = p.readAllStandardOutput();
    QVERIFY(aiuto.contains("Uso: zeqombrex --poligonale"));
    QVERIFY(aiuto.contains("[--database PERCORSO]"));
    // The same QProcess can start again once the first run has finished, and it keeps the
    // environment and working directory set above.
    p.start(QStringLiteral(ZEQ_ESEGUIBILE),
            {QStringLiteral("--poligonale"), QStringLiteral("r.pdf"), dati("poligonale-errore.gsi")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 3);
    QVERIFY(p.readAllStandardOutput().contains("Probabile errore grossolano"));
    QVERIFY(testoPdf(m_cartella->filePath(QStringLiteral("r.pdf"))).contains(QStringLiteral("Schema della rete")));
}

namespace {

// A database file of its own in cartella holding RB at (x; y).
QString databaseConRB(const QString &cartella, double x, double y)
{
    // The current folder is worked out from the database's path so that it can be put back:
    // AggiungiPunto() writes to whichever folder is set at that moment.
    const QString prima = QFileInfo(database::percorso()).path();
    database::impostaCartella(cartella);
    TRecordPunto r;
    r.setNome(QStringLiteral("RB"));
    r.setX(x);
    r.setY(y);
    AggiungiPunto(r);
    // Taken before the folder is restored, since afterwards percorso() would name the previous
    // database.
    const QString percorso = database::percorso();
    database::impostaCartella(prima);
    return percorso;
}

} // namespace

void TestRelazionePoligonale::databaseIndicato_data()
{
    QTest::addColumn<QString>("database"); // DB: a database holding RB moved by half a metre
    QTest::addColumn<int>("esito");
    QTest::addColumn<QString>("errori");
    QTest::addColumn<bool>("relazione"); // written
    // DB, CARTELLA and TRONCO stand for paths that exist only once the test has made its temporary
    // directory; databaseIndicato() replaces them, and uses any other text as it is.
    QTest::newRow("usato al posto del programma") << "DB" << 3 << "RB" << true;
    QTest::newRow("assente") << "/nessuna/cartella/Database.zqpt" << 2 << "/nessuna/cartella/Database.zqpt non esiste"
                             << false;
    QTest::newRow("una cartella") << "CARTELLA" << 2 << "non esiste" << false;
    QTest::newRow("record troncato") << "TRONCO" << 2 << "non si legge: Errore di lettura del file database" << false;
    QTest::newRow("senza percorso") << "" << 2 << "--database vuole il percorso del file database" << false;
}

// The program itself, as a script runs it: --database takes the known
// points from that file instead of the program's database (RB moved there:
// the traverse no longer closes); a file that cannot be read stops the run
// with status 2 and the reason, and nothing is written.
void TestRelazionePoligonale::databaseIndicato()
{
    QFETCH(QString, database);
    QFETCH(int, esito);
    QFETCH(QString, errori);
    QFETCH(bool, relazione);
    // Declared outside the branches so that the directory and the database in it last until the
    // child process has ended.
    QTemporaryDir altra;
    if (database == QLatin1String("DB")) {
        database = databaseConRB(altra.path(), 4790.5, 2820.0);
    } else if (database == QLatin1String("CARTELLA")) {
        database = altra.path();
    } else if (database == QLatin1String("TRONCO")) {
        // RB is where the file has it, so the incomplete record added below is the only thing
        // wrong with this database.
        database = databaseConRB(altra.path(), 4790.0, 2820.0);
        QFile f(database);
        QVERIFY(f.open(QIODevice::Append));
        // Three bytes leave an incomplete record after the whole one. The file is closed at the
        // end of this block, so they are on disk before the program starts.
        f.write("RB2", 3);
    }
    // --database comes last, so that in the "senza percorso" row nothing follows it that could be
    // taken for its value.
    QStringList argomenti{QStringLiteral("--poligonale"), QStringLiteral("r.pdf"), dati("poligonale-collegata.gsi"),
                          QStringLiteral("--database")};
    if (!database.isEmpty())
        argomenti << database;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_cartella->path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_cartella->path());
    p.start(QStringLiteral(ZEQ_ESEGUIBILE), argomenti);
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), esito);
    QVERIFY2(err.contains(errori), qPrintable(err));
    const QString pdf = m_cartella->filePath(QStringLiteral("r.pdf"));
    // Checks both directions: the report must exist when the run goes through and must be absent
    // when the database is refused.
    QCOMPARE(QFile::exists(pdf), relazione);
    if (relazione)
        QVERIFY(testoPdf(pdf).contains(QStringLiteral("OLTRE la tolleranza")));
    else
        QVERIFY(QDir(m_cartella->path()).entryList({QStringLiteral("*.zeqpc")}, QDir::Files).isEmpty());
}

// The named database wins over the program's own: this one has RB moved,
// the named one where the file has it, and the traverse closes.
void TestRelazionePoligonale::databaseIndicatoPrimaDelProgramma()
{
    TRecordPunto r;
    r.setNome(QStringLiteral("RB"));
    r.setX(4790.5);
    r.setY(2820.0);
    AggiungiPunto(r);
    QTemporaryDir altra;
    // databaseConRB() puts the folder back, so the program's own database is again the one with RB
    // at 4790.5 when the runs below start.
    const QString indicato = databaseConRB(altra.path(), 4790.0, 2820.0);
    const QString pdf = m_cartella->filePath(QStringLiteral("relazione.pdf"));
    QCOMPARE(esegui({"--poligonale", pdf, dati("poligonale-collegata.gsi"), "--database", indicato}), 0);
    QVERIFY2(!m_errori.contains(QStringLiteral("RB")), qPrintable(m_errori));
    // The same command without --database gives 3: the moved RB really was in the program's
    // database, and the file named in the first run does not carry over to the next.
    QCOMPARE(esegui({"--poligonale", pdf, dati("poligonale-collegata.gsi")}), 3);
}

QTEST_MAIN(TestRelazionePoligonale)
#include "tst_relazionepoligonale.moc"
