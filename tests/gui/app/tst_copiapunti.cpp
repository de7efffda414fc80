// The command line on the shared database, the program itself run as a
// script would run it (no display, nothing on standard input) against a
// private PostgreSQL server: --copia-punti with its counts, refusals and exit
// statuses, a password that must come from .pgpass and that no file the
// program writes may hold, and --database-condiviso at start-up.
#include "PostgresPrivato.h"
#include "PuntiSuFile.h"
#include "condiviso/DatabaseCondiviso.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one run of the program. stato keeps -1 when the run did not finish within the wait
// and becomes -2 when the process crashed; the tests expect 0, 1 or 2, so neither value can pass
// for an exit status of the program.
struct Esecuzione
{
    int stato = -1;
    QString uscita, errori;
};

} // namespace

// The program is judged from outside, by its exit status, its two output streams, the rows in the
// database and the files left in its home. One server, started by initTestCase, serves the whole
// class; a test that needs a database takes a new one from nuovoDatabase, makes a temporary home
// and hands both to esegui.
class TestCopiaPunti : public QObject
{
    Q_OBJECT

    PostgresPrivato m_pg;
    // Numbers the databases. copia runs once per data row, so a fixed name would clash on the
    // second row; the first database is copia1.
    int m_database = 0;

    // Creates a database and returns its name. QVERIFY expands to a bare return and cannot be used
    // in a function with a result, hence qFatal, which ends the whole test program.
    QString nuovoDatabase()
    {
        const QString nome = QStringLiteral("copia%1").arg(++m_database);
        if (!m_pg.psql(QStringLiteral("CREATE DATABASE ") + nome))
            qFatal("%s", qPrintable(m_pg.errore()));
        return nome;
    }

    // The program with a home of its own, no display and no terminal.
    static Esecuzione esegui(const QStringList &argomenti, const QString &casa,
                             const QMap<QString, QString> &altre = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inherited settings would spoil the runs: a display would hide a start that needs one,
        // and PGPASSWORD, PGPASSFILE or a service could hand libpq a password or a server that the
        // test did not give it.
        for (const char *via : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PGPASSWORD", "PGPASSFILE",
                                "PGSERVICEFILE", "PGSERVICE"})
            env.remove(QString::fromLatin1(via));
        // Home and XDG folders all lie under casa, so that .pgpass is looked for there and
        // passwordDaPgpass finds what the program writes by searching one tree.
        env.insert(QStringLiteral("HOME"), casa);
        env.insert(QStringLiteral("XDG_DATA_HOME"), casa + QStringLiteral("/dati"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), casa + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), casa + QStringLiteral("/cache"));
        // Applied after the removals, so a test can put back a variable taken out above, as
        // avvioSulDatabaseCondiviso does with QT_QPA_PLATFORM.
        for (auto it = altre.begin(); it != altre.end(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        // A read from standard input meets the end of file at once, so a prompt for a password
        // could not hold the run up.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(ZEQ_PROGRAMMA), argomenti);
        Esecuzione e;
        // False after 60 seconds, and also when the program could not be started. The caller then
        // gets stato -1 and empty texts, and the destructor of QProcess kills a process that still
        // runs.
        if (!p.waitForFinished(60000))
            return e;
        // exitCode means something only after a normal exit, so a crash gets its own value.
        e.stato = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        e.uscita = QString::fromUtf8(p.readAllStandardOutput());
        e.errori = QString::fromUtf8(p.readAllStandardError());
        return e;
    }

private slots:
    // When initTestCase fails Qt Test runs none of the tests, so they can count on a running
    // server.
    void initTestCase() { QVERIFY2(m_pg.avvia(), qPrintable(m_pg.errore())); }

    // detto is looked for on standard output when stato is 0, otherwise on standard error. dopo
    // lists the names in the database after the run, in the order they are read back; GIA comes
    // first because copia adds it before the program starts.
    void copia_data()
    {
        QTest::addColumn<QByteArray>("file"); // the records, or "-" for no file
        QTest::addColumn<bool>("conPassword");
        QTest::addColumn<int>("stato");
        QTest::addColumn<QString>("detto");
        QTest::addColumn<QStringList>("dopo");
        // Records follow one another with nothing between them, so the one at index i starts at i
        // * Dimensione.
        const auto byte = [](const QList<PuntoNoto> &punti) {
            QByteArray b;
            for (const PuntoNoto &p : punti)
                b += byteDi(recordDi(p));
            return b;
        };
        // Four records, of which two can be copied: the first A and B. GIA is already in the
        // database and the second A repeats a name of the file, which gives 2 copied of 4 and 2
        // skipped.
        const QByteArray tre =
            byte({{"A", 1, 2, 3, "uno"}, {"GIA", 9, 9, 0, ""}, {"B", 4, 5, 6, ""}, {"A", 7, 7, 7, ""}});
        QTest::newRow("copiati e saltati")
            << tre << false << 0 << QStringLiteral("Copiati 2 punti di 4 da") << QStringList{"GIA", "A", "B"};
        QByteArray tab = byte({{"C", 1, 2, 3, ""}, {"D", 1, 2, 3, ""}});
        // Index Dimensione is where the second record, D, starts, so the tab falls inside D and
        // the message must name n. 2. C is good and comes first, yet it must not be copied either.
        tab[TRecordPunto::Dimensione + 1] = '\t';
        QTest::newRow("un punto rifiutato, nessuno copiato")
            << tab << false << 1 << QStringLiteral("(il n. 2 del file") << QStringList{"GIA"};
        // Ten bytes short, the file ends inside its fourth record. The three whole records before
        // it must not reach the database.
        QTest::newRow("ultimo punto incompleto")
            << tre.left(tre.size() - 10) << false << 1 << QStringLiteral("danneggiato") << QStringList{"GIA"};
        QTest::newRow("file mancante") << QByteArray("-") << false << 1 << QStringLiteral("non esiste")
                                       << QStringList{"GIA"};
        // The same records as in the first row, so only the password in the connection can cause
        // the refusal. It exits with 2, as wrong usage does, not with the 1 of a bad file.
        QTest::newRow("password nella connessione")
            << tre << true << 2 << QStringLiteral("~/.pgpass") << QStringList{"GIA"};
    }
    void copia()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, conPassword);
        QFETCH(int, stato);
        QFETCH(QString, detto);
        QFETCH(QStringList, dopo);
        const QString nome = nuovoDatabase();
        // Opening the new database also prepares its tables, since a point can be added straight
        // away. The same connection stays open during the run and reads the result afterwards.
        auto db = DatabaseCondiviso::apri(m_pg.connessione(PostgresPrivato::Superutente, nome));
        TRecordPunto gia;
        gia.setNome(QStringLiteral("GIA"));
        db->aggiungi(gia);
        QTemporaryDir casa;
        const QString percorso = casa.filePath(QStringLiteral("Database.zqpt"));
        // The QFile lives only in this block: its destructor flushes and closes the file before
        // the program reads it.
        if (file != "-") {
            QFile f(percorso);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QString conn = m_pg.connessione(PostgresPrivato::Superutente, nome);
        if (conPassword)
            conn += QStringLiteral(" password=segreta");
        const Esecuzione e = esegui(
            {QStringLiteral("--database-condiviso"), conn, QStringLiteral("--copia-punti"), percorso}, casa.path());
        QCOMPARE(e.stato, stato);
        QVERIFY2((stato == 0 ? e.uscita : e.errori).contains(detto), qPrintable(e.uscita + e.errori));
        QStringList nomi;
        // The comparison covers order as well as content: after the first row the names must read
        // GIA, A, B.
        for (const TRecordPunto &r : db->leggiTutti())
            nomi << r.Nome();
        QCOMPARE(nomi, dopo);
        // Only the first data row expects status 0, so the count and the names below are written
        // for that row.
        if (stato == 0) {
            QVERIFY2(e.uscita.contains(QStringLiteral("2 già presenti, saltati")), qPrintable(e.uscita));
            // Each name passed over on standard error, in the file's order:
            // the server's, then the one the file repeats.
            QCOMPARE(e.errori.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                     (QStringList{QStringLiteral("zeqombrex: punto GIA saltato: nome già presente nel database "
                                                 "condiviso"),
                                  QStringLiteral("zeqombrex: punto A saltato: nome già presente nel database "
                                                 "condiviso")}));
            // The first A carries the note "uno" and the second an empty one, so this shows that
            // the first record was kept. The comparison of nomi has already proved that A is there
            // to be found.
            QCOMPARE(db->cerca(QStringLiteral("A"))->Note(), QStringLiteral("uno"));
        }
    }

    // A role with a password: found in .pgpass, never asked for, and in no
    // file the program wrote; without .pgpass the run is refused and says why.
    void passwordDaPgpass()
    {
        const QString nome = nuovoDatabase();
        // The returned object is not needed; the call is made for the tables, which the GRANT
        // statements below name.
        DatabaseCondiviso::apri(m_pg.connessione(PostgresPrivato::Superutente, nome));
        const QByteArray segreta = "Pa55-zeq-9f3e";
        // Roles belong to the whole server, not to one database, so the block tolerates a role
        // that already exists and ALTER ROLE sets the password in both cases. An insert that draws
        // its id from the sequence needs USAGE on it besides INSERT on the table.
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN CREATE ROLE cifrato LOGIN; EXCEPTION WHEN duplicate_object THEN "
                                         "NULL; END$$; ALTER ROLE cifrato PASSWORD '%1';"
                                         "GRANT SELECT, INSERT ON zeq_punti, zeq_schema TO cifrato;"
                                         "GRANT USAGE ON SEQUENCE zeq_punti_id_seq TO cifrato")
                              .arg(QString::fromLatin1(segreta)),
                          nome));
        QTemporaryDir casa;
        const QString percorso = casa.filePath(QStringLiteral("Database.zqpt"));
        {
            QFile f(percorso);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(byteDi(recordDi({"P", 1, 2, 3, ""})));
        }
        // Both runs use these same arguments, which hold no password, so the .pgpass written
        // between them is the only difference.
        const QStringList argomenti{QStringLiteral("--database-condiviso"),
                                    m_pg.connessione(QStringLiteral("cifrato"), nome), QStringLiteral("--copia-punti"),
                                    percorso};
        const Esecuzione senza = esegui(argomenti, casa.path());
        QCOMPARE(senza.stato, 1);
        QVERIFY2(senza.errori.contains(QStringLiteral("password")), qPrintable(senza.errori));

        const QString pgpass = casa.filePath(QStringLiteral(".pgpass"));
        {
            QFile f(pgpass);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The fields are host, port, database, user and password. The three wildcards match
            // whatever address the private server has; the role name must match exactly.
            f.write("*:*:*:cifrato:" + segreta + "\n");
            // On Unix libpq ignores a .pgpass that group or others can read, and the second run
            // would then fail like the first.
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const Esecuzione con = esegui(argomenti, casa.path());
        QCOMPARE(con.stato, 0);
        QVERIFY2(con.uscita.contains(QStringLiteral("Copiati 1 punti di 1")), qPrintable(con.uscita));
        QVERIFY(!con.uscita.contains(QString::fromLatin1(segreta)) &&
                !con.errori.contains(QString::fromLatin1(segreta)));
        // Without Hidden the iterator would pass over names that begin with a dot, and a password
        // written there would go unnoticed.
        QDirIterator tutti(casa.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (tutti.hasNext()) {
            const QString f = tutti.next();
            // The test itself put the password in this file.
            if (f == pgpass)
                continue;
            QFile letto(f);
            QVERIFY(letto.open(QIODevice::ReadOnly));
            QVERIFY2(!letto.readAll().contains(segreta), qPrintable(f));
        }
    }

    // --database-condiviso at start-up: the database window shows the
    // shared database; a refused connection ends the program, not silently
    // on the file.
    void avvioSulDatabaseCondiviso()
    {
        const QString nome = nuovoDatabase();
        QTemporaryDir casa;
        // A listing with a station line and no points is enough here.
        const QString listato = casa.filePath(QStringLiteral("stazione.zeqcp"));
        {
            QFile f(listato);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Stazione: S2;   X=Nord: 1,000;  Y=Est: 2,000\r\n");
        }
        // esegui removes QT_QPA_PLATFORM; the offscreen platform lets the windows exist without a
        // display.
        const QMap<QString, QString> prova{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                           {QStringLiteral("ZEQOMBREX_PROVA_PACCHETTO"), QStringLiteral("1")}};
        const Esecuzione e = esegui(
            {QStringLiteral("--database-condiviso"), m_pg.connessione(PostgresPrivato::Superutente, nome), listato},
            casa.path(), prova);
        QCOMPARE(e.stato, 0);
        QVERIFY2(e.uscita.contains(QStringLiteral("suggerimento=Database condiviso: ") + nome),
                 qPrintable(e.uscita + e.errori));
        // Same listing and same variables as before; only the database name differs, and no such
        // database was created.
        const Esecuzione no =
            esegui({QStringLiteral("--database-condiviso"),
                    m_pg.connessione(PostgresPrivato::Superutente, QStringLiteral("inesistente")), listato},
                   casa.path(), prova);
        QCOMPARE(no.stato, 1);
        QVERIFY2(no.errori.contains(QStringLiteral("Impossibile aprire il database condiviso")), qPrintable(no.errori));
        // The first run printed this text for the window, so its absence shows that the program
        // stopped before that point.
        QVERIFY(!no.uscita.contains(QStringLiteral("suggerimento=")));
    }

    // --copia-punti without --database-condiviso is wrong usage. x.zqpt does not exist either, but
    // a missing file gives status 1 in copia, so the 2 shows that the arguments themselves were
    // refused. Help that was asked for goes to standard output with status 0, the usage after a
    // mistake to standard error.
    void usoSbagliato()
    {
        QTemporaryDir casa;
        const Esecuzione e = esegui({QStringLiteral("--copia-punti"), QStringLiteral("x.zqpt")}, casa.path());
        QCOMPARE(e.stato, 2);
        QVERIFY(e.errori.contains(QStringLiteral("uso:")));
        const Esecuzione aiuto = esegui({QStringLiteral("--help")}, casa.path());
        QCOMPARE(aiuto.stato, 0);
        QVERIFY(aiuto.uscita.contains(QStringLiteral("--copia-punti")));
    }
};

// The windows belong to the child process; the test itself needs no QGuiApplication and so no
// display.
QTEST_GUILESS_MAIN(TestCopiaPunti)
#include "tst_copiapunti.moc"
