// The database window on the shared database of a private PostgreSQL
// server: opened and left from the grid's menu, the caption naming it, the
// grid read from the server, "Aggiungi", "Cancella" and the transfers, a
// colleague's points appearing, a read-only role refused, the server gone
// and the reconnection.
#include "Ambiente.h"
#include "Modali.h"
#include "PostgresPrivato.h"
#include "PuntiSuFile.h"
#include "condiviso/DatabaseCondiviso.h"
#include "gui/app/FormMain.h"
#include "gui/database/AnteprimaImportazione.h"
#include "gui/database/AperturaCondivisa.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <signal.h>
#include <thread>

namespace {

// Reads the names from the grid's model, top to bottom, and not from the database. So it gives
// what the window holds at that moment, in its present order, even when the server has since
// changed.
QStringList colonna0()
{
    QStringList n;
    ModelloPunti *m = FormDBP->SGrid->modello();
    for (int r = 0; r < m->numeroRecord(); ++r)
        n << m->cella(r, 0);
    return n;
}

// Runs the grid menu's entry of that text.
void voceMenu(const QString &testo)
{
    // The menu is built anew on each call and is not shown, so its entries follow the window's
    // state at the time of the call. QVERIFY2 and QFAIL in a helper return from the helper alone:
    // the failure is recorded, but the calling test runs on.
    QMenu menu;
    FormDBP->costruisciMenuGriglia(menu);
    for (QAction *a : menu.actions())
        if (a->text() == testo) {
            QVERIFY2(a->isEnabled(), qPrintable(testo));
            // The slot runs inside trigger(), along with the dialogs it opens, so whatever has to
            // answer them must be queued before voceMenu is called.
            a->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("voce mancante: ") + testo));
}

// Answers the next text dialog (the connection, the password) with testo.
void rispondiTesto(const QString &testo, QString *etichetta = nullptr)
{
    // The handler fits any QInputDialog. When two are queued, as for the connection and then the
    // password, their order of registration decides which text goes to which question.
    modali::quandoAperto([testo, etichetta](QWidget *w) {
        auto *d = qobject_cast<QInputDialog *>(w);
        if (!d)
            return false;
        // The label is copied before accept() closes the dialog. The string behind etichetta
        // belongs to the caller and must still exist when the dialog opens.
        if (etichetta)
            *etichetta = d->labelText();
        d->setTextValue(testo);
        d->accept();
        return true;
    });
}

// "Aggiungi" with the point typed and saved; rifiuto: an error box follows.
void aggiungiDalDialogo(const QString &nome, bool rifiuto = false)
{
    modali::quandoAperto([nome, rifiuto](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        FormAggiungi->EditNome->setText(nome);
        // The coordinates are typed with a decimal comma; comandi() then checks that the server
        // holds 4.25.
        FormAggiungi->EditX->setText(QStringLiteral("4,25"));
        FormAggiungi->EditY->setText(QStringLiteral("-4"));
        FormAggiungi->EditFoglio->setText(QStringLiteral("4"));
        FormAggiungi->EditNote->setText(QStringLiteral("nuovo"));
        // The answers are queued before the click because the boxes open inside it. With rifiuto
        // the Yes is used first and the Ok is left for the error box; an answer that no box takes
        // makes cleanup() fail.
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        if (rifiuto)
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        clic(FormAggiungi->BitBtn1);
        return true;
    });
    // The click comes after the handler is registered, since the dialog opens from it.
    clic(FormDBP->BBtnAggiungi);
}

} // namespace

// Runs its tests on one private server started in initTestCase(), with a new database for each
// test, so the rows of one are not seen by the next. Most tests open that database through
// apriCondiviso(), change it with psql or a second connection behind the window's back, and
// compare the grid with colonna0(). Dialog and message answers are queued before the action that
// needs them, and cleanup() checks that none is left. The server, the temporary folder and the
// application's windows are shared by the whole run.
class TestFinestraCondivisa : public QObject
{
    Q_OBJECT

    PostgresPrivato m_pg;
    QTemporaryDir m_cartella;
    // Goes up before each test and before each data row, as QtTest calls init() for both. It also
    // numbers the .zqpt files, which share one folder.
    int m_database = 0;
    QString m_nome;

    // Shows the window, queues the connection text for the given role and this test's database,
    // then triggers the menu entry. When it returns the question has been answered. On a database
    // just created, this opening also makes the zeq_ tables that the tests then fill with psql.
    void apriCondiviso(const QString &ruolo = PostgresPrivato::Superutente)
    {
        FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");
        FormDBP->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
        rispondiTesto(m_pg.connessione(ruolo, m_nome));
        voceMenu(QStringLiteral("Apri database condiviso…"));
        QVERIFY(modali::tuttiEseguiti());
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the test functions, which could do nothing without the
        // server.
        QVERIFY2(m_pg.avvia(), qPrintable(m_pg.errore()));
        database::impostaCartella(m_cartella.path());
    }
    void init()
    {
        // The first test gets finestra1. The name is lower case because PostgreSQL folds an
        // unquoted name to lower case in CREATE DATABASE, while a connection string is taken as
        // written.
        m_nome = QStringLiteral("finestra%1").arg(++m_database);
        QVERIFY2(m_pg.psql(QStringLiteral("CREATE DATABASE ") + m_nome), qPrintable(m_pg.errore()));
        // Forgets the last box, so that a text check cannot be met by a message from an earlier
        // test.
        messaggi::azzeraUltimoRiquadro();
    }
    void cleanup()
    {
        // Runs after a failed test too, and several tests end with the shared database still open,
        // so the return to the file is made here.
        condiviso::tornaAlFile();
        FormDBP->hide();
        QVERIFY2(modali::tuttiEseguiti(), "a window the test expected never opened");
        // An answer left over would be taken by a box of a later test, so it counts as a failure
        // of the test that queued it.
        QCOMPARE(messaggi::risposteInAttesa(), 0);
    }

    // The shared database in the window, and back to the file.
    void apriETornaAlFile()
    {
        scriviDatabase({{"LOCALE", 1, 2, 3, ""}});
        apriCondiviso();
        QVERIFY2(FormDBP->windowTitle().startsWith(QStringLiteral("Database punti noti - condiviso: ") + m_nome),
                 qPrintable(FormDBP->windowTitle()));
        // The new database has no points, so an empty grid also shows that LOCALE, from the file,
        // is gone from view.
        QCOMPARE(colonna0(), QStringList());
        QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y, foglio) VALUES ('S2', 1, 1, 2), "
                                         "('s1', 2, 2, 1), ('S3', 3, 3, 0)"),
                          m_nome));
        // Reloads at once instead of waiting for the server's notice, so the next check needs no
        // timeout.
        FormDBP->CaricaGriglia();
        // The rows come in the order they were inserted, neither by name nor by sheet.
        QCOMPARE(colonna0(), (QStringList{"S2", "s1", "S3"}));
        clic(FormDBP->BtnOrdinaNome);
        // The order ignores case: by character code both capital S names would come before s1.
        QCOMPARE(colonna0(), (QStringList{"s1", "S2", "S3"}));
        clic(FormDBP->BtnOrdinaFoglio);
        // By foglio the values are 0 for S3, 1 for s1 and 2 for S2.
        QCOMPARE(colonna0(), (QStringList{"S3", "s1", "S2"}));

        voceMenu(QStringLiteral("Apri database locale"));
        QCOMPARE(FormDBP->windowTitle(), QStringLiteral("Database punti noti"));
        QCOMPARE(colonna0(), QStringList{"LOCALE"});
    }

    // The question has room for a connection written out in full, so that
    // what is typed is seen whole, not only its tail.
    void connessioneInVista()
    {
        FormDBP->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
        // Both start at 0, which would satisfy the comparison below, so the check that the handler
        // ran has to come before it. Capturing them by reference works because the dialog opens
        // and closes inside voceMenu().
        int spazio = 0;
        int serve = 0;
        modali::quandoAperto([&](QWidget *w) {
            auto *d = qobject_cast<QInputDialog *>(w);
            if (!d)
                return false;
            auto *riga = d->findChild<QLineEdit *>();
            riga->setText(aperturaCondivisa::ConnessioneTipica);
            // Measured while the dialog is open and laid out. Both widths are in pixels: the
            // inside of the field, and the sample text in the field's own font.
            spazio = riga->contentsRect().width();
            serve = riga->fontMetrics().horizontalAdvance(aperturaCondivisa::ConnessioneTipica);
            d->reject();
            return true;
        });
        voceMenu(QStringLiteral("Apri database condiviso…"));
        QVERIFY(modali::tuttiEseguiti());
        QVERIFY2(spazio >= serve,
                 qPrintable(QStringLiteral("%1 < %2").arg(QString::number(spazio), QString::number(serve))));
        // Rejecting the question leaves the window on the file.
        QCOMPARE(FormDBP->windowTitle(), QStringLiteral("Database punti noti"));
    }

    // "Aggiungi", a name already there, "Cancella" of a point a colleague
    // just deleted, and the transfers, all against the server.
    void comandi()
    {
        apriCondiviso();
        aggiungiDalDialogo(QStringLiteral("N1"));
        QCOMPARE(colonna0(), QStringList{"N1"});
        // The block raises an error if x differs from 4.25, which makes psql() return false. The
        // value is thus compared on the server, not as the grid formats it.
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN IF (SELECT x FROM zeq_punti WHERE nome = 'N1') <> 4.25 THEN "
                                         "RAISE 'x'; END IF; END$$"),
                          m_nome));

        aggiungiDalDialogo(QStringLiteral("N1"), true);
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Il punto N1 è già presente")),
                 qPrintable(messaggi::ultimoRiquadro().testo));

        // The spy must exist before the click to record the signal. Its second argument carries x
        // as text, with the decimal comma.
        QSignalSpy stazione(FormDBP, &TFormDBP::stazioneScelta);
        FormDBP->SGrid->selezionaRiga(0);
        clic(FormDBP->BtnTrasferStaz);
        QCOMPARE(stazione.count(), 1);
        QCOMPARE(stazione.first().at(1).toString(), QStringLiteral("4,25"));

        // Deletes N1 from another session while its row is still selected in the grid. "Cancella"
        // below works on that selection.
        QVERIFY(m_pg.psql(QStringLiteral("DELETE FROM zeq_punti"), m_nome));
        // Before the notice reaches the window, the grid still shows it.
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        clic(FormDBP->BtnCancella);
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("già stato cancellato")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        // The refusal also refreshes the grid: the test makes no reload of its own, yet the stale
        // row is gone.
        QCOMPARE(colonna0(), QStringList());
    }

    // A colleague's point shows within a second.
    void puntoDiUnCollega()
    {
        apriCondiviso();
        // A second connection to the same database, opened by the test itself, plays the
        // colleague.
        auto collega = DatabaseCondiviso::apri(m_pg.connessione(PostgresPrivato::Superutente, m_nome));
        TRecordPunto r;
        r.setNome(QStringLiteral("DEL COLLEGA"));
        collega->aggiungi(r);
        // The QTRY macro keeps the event loop running while it waits, which lets the window take
        // in the change. No reload is asked for here, so the row can only come from the window's
        // own update.
        QTRY_COMPARE_WITH_TIMEOUT(colonna0(), QStringList{"DEL COLLEGA"}, 1000);
        collega->cancella(QStringLiteral("DEL COLLEGA"));
        QTRY_COMPARE_WITH_TIMEOUT(colonna0(), QStringList(), 1000);
    }

    // A role that may only read: the points are there, "Aggiungi" is refused
    // naming the missing right.
    void ruoloDiSolaLettura()
    {
        // Opened once as superuser so that the tables exist before the GRANT names them; a role
        // with only SELECT could not create them.
        QVERIFY(DatabaseCondiviso::apri(m_pg.connessione(PostgresPrivato::Superutente, m_nome)));
        // Roles belong to the whole server and not to one database, so an existing role is
        // accepted. The rights are on this database's tables and have to be granted here.
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN CREATE ROLE lettore LOGIN; EXCEPTION WHEN duplicate_object THEN "
                                         "NULL; END$$; GRANT SELECT ON zeq_punti, zeq_schema TO lettore;"
                                         "INSERT INTO zeq_punti (nome, x, y) VALUES ('R', 1, 2)"),
                          m_nome));
        apriCondiviso(QStringLiteral("lettore"));
        QCOMPARE(colonna0(), QStringList{"R"});
        aggiungiDalDialogo(QStringLiteral("NO"), true);
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("non ha il diritto INSERT")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        // The refused point must not stay in the grid as if it had been stored.
        QCOMPARE(colonna0(), QStringList{"R"});
    }

    // From the main window's menu too; a password libpq lacks is asked for,
    // naming the user, and a wrong one is refused with the server's reason.
    void menuPrincipaleEPassword()
    {
        QVERIFY(DatabaseCondiviso::apri(m_pg.connessione(PostgresPrivato::Superutente, m_nome)));
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN CREATE ROLE cifrato LOGIN PASSWORD 'Finestra-7'; EXCEPTION WHEN "
                                         "duplicate_object THEN NULL; END$$; GRANT SELECT ON zeq_punti, zeq_schema TO "
                                         "cifrato"),
                          m_nome));
        // The actions are looked up by object name; findChild gives null if one is renamed, which
        // the check below catches before they are used.
        QAction *apri = FormMain->findChild<QAction *>(QStringLiteral("AzioneDatabaseCondiviso"));
        QAction *locale = FormMain->findChild<QAction *>(QStringLiteral("AzioneDatabaseLocale"));
        QVERIFY(apri && locale);
        QString richiesta;
        // Three answers for one trigger, in the order they are needed: the connection, the wrong
        // password, then Ok on the error box.
        rispondiTesto(m_pg.connessione(QStringLiteral("cifrato"), m_nome));
        rispondiTesto(QStringLiteral("sbagliata"), &richiesta);
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        apri->trigger();
        QVERIFY(modali::tuttiEseguiti());
        QVERIFY2(richiesta.contains(QStringLiteral("cifrato")), qPrintable(richiesta));
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Impossibile aprire il database condiviso")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        // A refused opening leaves no shared database in use.
        QVERIFY(!condiviso::inUso());

        // The connection text carries no password, so the question must come again: the wrong one
        // was not kept. If it did not come, the second answer would stay queued and the check
        // below would fail.
        rispondiTesto(m_pg.connessione(QStringLiteral("cifrato"), m_nome));
        rispondiTesto(QStringLiteral("Finestra-7"));
        apri->trigger();
        QVERIFY(modali::tuttiEseguiti());
        QVERIFY(condiviso::inUso());
        QVERIFY(condiviso::inUso()->descrizione().contains(QStringLiteral("utente cifrato")));
        locale->trigger();
        QVERIFY(!condiviso::inUso());
    }

    // The sketch draws the server's points and follows the grid's selection,
    // also when it was first opened on the file.
    void schizzo()
    {
        scriviDatabase({{"LOCALE", 1, 2, 3, ""}});
        FormDBP->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
        // Opened first on the file's point; the same window must then pass to the server's points.
        FormDBP->mostraSchizzoPunti();
        apriCondiviso();
        QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('A', 0, 0), ('B', 10, 10), "
                                         "('C', 20, 0)"),
                          m_nome));
        QTRY_COMPARE_WITH_TIMEOUT(colonna0(), (QStringList{"A", "B", "C"}), 1000);
        FormDBP->mostraSchizzoPunti();
        FormSchizzo *s = FormSchizzo::di(FormDBP);
        QVERIFY(s);
        // Gives the names the sketch draws or, with soloAccesi, only the highlighted ones. They
        // are sorted so that the drawing order does not matter.
        const auto nomi = [s](bool soloAccesi) {
            QStringList n;
            for (const schizzo::Elemento &e : s->Tela->disegno().punti)
                if (!soloAccesi || e.evidenziato)
                    n << e.nome;
            n.sort();
            return n;
        };
        QCOMPARE(nomi(false), (QStringList{"A", "B", "C"}));
        // Row 1 is the second, B; the selection alone must light it in the sketch.
        FormDBP->SGrid->selezionaRiga(1);
        QCOMPARE(nomi(true), QStringList{"B"});
        // cleanup() hides only the database window, so the sketch is closed here.
        s->close();
    }

    // The CSV import on the server: the preview lists the names already
    // there and leaves them out; the rest arrive in one go.
    void importaCsv()
    {
        apriCondiviso();
        QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('GIA', 1, 1)"), m_nome));
        const QString csv = m_cartella.filePath(QStringLiteral("punti.csv"));
        {
            // The inner block closes the file, and so writes out its buffer, before the import
            // reads it.
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Fields are parted by semicolons and decimals use a comma, so 10,5 must arrive as
            // 10.5. GIA comes with 7;7 to show below that the stored 1 is not overwritten.
            f.write("P1;10,5;20;1;prima\r\nGIA;7;7;0;\r\nP2;11;21;2;\r\n");
        }
        modali::quandoAperto([](QWidget *w) {
            auto *d = qobject_cast<AnteprimaImportazione *>(w);
            if (d)
                d->accept();
            return d != nullptr;
        });
        FormDBP->importaDaFile(csv);
        QVERIFY(modali::tuttiEseguiti());
        QCOMPARE(colonna0(), (QStringList{"GIA", "P1", "P2"}));
        const auto p1 = condiviso::inUso()->cerca(QStringLiteral("P1"));
        QVERIFY(p1);
        QCOMPARE(p1->X(), 10.5);
        QCOMPARE(p1->Note(), QStringLiteral("prima"));
        QCOMPARE(condiviso::inUso()->cerca(QStringLiteral("GIA"))->X(), 1.0);
    }

    // The server's process killed in the middle of a 100,000-point import
    // from the window: nothing of it in the table, the loss said, and the
    // reconnection from the menu.
    void importazioneInterrotta()
    {
        apriCondiviso();
        QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('PRIMA', 1, 1)"), m_nome));
        const QString csv = m_cartella.filePath(QStringLiteral("centomila.csv"));
        {
            QByteArray righe;
            // The lines run K0;0,5;0;1; then K1;1,5;-1;1; and so on. The names are all different,
            // so no line is left out as a duplicate and the import is long enough to be caught
            // midway.
            for (int i = 0; i < 100000; ++i)
                righe += "K" + QByteArray::number(i) + ";" + QByteArray::number(i) + ",5;" + QByteArray::number(-i) +
                         ";1;\r\n";
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(righe);
        }
        // The process id is read before the import starts, while the connection is free.
        const int pid = condiviso::inUso()->pidServer();
        // Declared outside the handler so that it outlives it and can be joined below; destroying
        // a thread still joinable would end the program.
        std::thread uccisore;
        modali::quandoAperto([&uccisore, pid](QWidget *w) {
            auto *d = qobject_cast<AnteprimaImportazione *>(w);
            if (!d)
                return false;
            // The kill is timed on another thread because this one must go on to accept() and the
            // import. The 300 ms run from just before the confirmation.
            uccisore = std::thread([pid] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::kill(pid, SIGKILL);
            });
            d->accept();
            return true;
        });
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        // As the menu's handler runs it.
        protetto([&csv] { FormDBP->importaDaFile(csv); });
        uccisore.join();
        QVERIFY(modali::tuttiEseguiti());
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("non risponde")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        QVERIFY(FormDBP->windowTitle().contains(QStringLiteral("NON CONNESSO")));
        // When one server process is killed, PostgreSQL ends the other sessions and recovers,
        // refusing connections meanwhile. The query is therefore repeated for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_pg.psql(QStringLiteral("SELECT 1"), m_nome), 10000);
        // Only PRIMA may be left: the count is 1 if the whole import was undone, and any imported
        // row makes the block raise an error.
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN IF (SELECT count(*) FROM zeq_punti) <> 1 THEN RAISE 'resti'; "
                                         "END IF; END$$"),
                          m_nome));
        voceMenu(QStringLiteral("Riconnetti database condiviso"));
        QCOMPARE(colonna0(), QStringList{"PRIMA"});
    }

    // Points both ways between a file and the server through the import's
    // preview: the points, the names already present listed and skipped
    // (or, into a file, copied all the same when asked), a point the rules
    // refuse listed; nothing copied until the user confirms, and then all.
    void copieTraFileEServer_data()
    {
        QTest::addColumn<bool>("versoServer");
        QTest::addColumn<bool>("conferma");
        QTest::addColumn<bool>("doppi"); // the box ticked
        QTest::addColumn<QString>("riepilogo");
        QTest::addColumn<QStringList>("tabellaDoppi"); // name: reason
        QTest::addColumn<QStringList>("serverDopo");
        QTest::addColumn<QStringList>("fileDopo");
        const QStringList server{"S", "COMUNE"};
        // The records in file order, with F twice. RX stands for the record whose X is replaced by
        // a tab.
        const QStringList file{"F", "COMUNE", "RX", "F"};
        // Of the four records, the first F is copied, RX is discarded, and COMUNE and the second F
        // are skipped: 1, 1 and 2.
        QTest::newRow("nel server")
            << true << true << false
            << QStringLiteral("Punti da copiare: 1\nPunti scartati: 1\nPunti con un nome già presente: 2 (COMUNE, "
                              "F), saltati")
            << QStringList{"COMUNE: Nome già nella destinazione: saltato",
                           "F: Nome già in un punto precedente: saltato"}
            << QStringList{"S", "COMUNE", "F"} << file;
        QTest::newRow("nel server, annullata") << true << false << false << QStringLiteral("Punti da copiare: 1")
                                                << QStringList{} << server << file;
        // Towards the file, S is new and goes to the end, while COMUNE is skipped. The records
        // already in the file, the double F and RX included, stay as they were.
        QTest::newRow("nel file")
            << false << true << false
            << QStringLiteral("Punti da copiare: 1\nPunti scartati: 0\nPunti con un nome già presente: 1 "
                              "(COMUNE), saltati")
            << QStringList{"COMUNE: Nome già nella destinazione: saltato"} << server
            << QStringList{"F", "COMUNE", "RX", "F", "S"};
        // With the box ticked COMUNE counts among the points to copy, which makes 2, and is
        // appended after S as a second record of that name.
        QTest::newRow("nel file, anche i doppi")
            << false << true << true
            << QStringLiteral("Punti da copiare: 2\nPunti scartati: 0\nPunti con un nome già presente: 1 "
                              "(COMUNE), copiati comunque")
            << QStringList{"COMUNE: Nome già nella destinazione: copiato comunque"} << server
            << QStringList{"F", "COMUNE", "RX", "F", "S", "COMUNE"};
        QTest::newRow("nel file, annullata")
            << false << false << false << QStringLiteral("Punti da copiare: 1") << QStringList{} << server << file;
    }
    void copieTraFileEServer()
    {
        QFETCH(bool, versoServer);
        QFETCH(bool, conferma);
        QFETCH(bool, doppi);
        QFETCH(QString, riepilogo);
        QFETCH(QStringList, tabellaDoppi);
        QFETCH(QStringList, serverDopo);
        QFETCH(QStringList, fileDopo);
        apriCondiviso();
        QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('S', 1, 1), ('COMUNE', 2, 2)"),
                          m_nome));
        const QString file = m_cartella.filePath(QStringLiteral("mio%1.zqpt").arg(m_database));
        {
            // A name with a tab, which the point dialog refuses.
            QByteArray rotto = byteDi(recordDi({"RX", 1, 1, 0, ""}));
            // Byte 2 of the record holds the X of the name, so the name becomes R and a tab. It is
            // changed in the bytes because the dialog would not take it.
            rotto[2] = '\t';
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The two F records differ in their values, and only the first has a note, which shows
            // which of them was copied.
            f.write(byteDi(recordDi({"F", 5, 6, 7, "dal file"})) + byteDi(recordDi({"COMUNE", 9, 9, 0, ""})) + rotto +
                    byteDi(recordDi({"F", 8, 8, 0, ""})));
        }
        struct Visto
        {
            QString titolo, riepilogo, pulsante;
            // The starting values are chosen to fail: if the handler did not run, impostazioni
            // would still be true and the check on it would not pass.
            bool impostazioni = true, casella = false;
            QStringList primi, scartate, doppi;
        } visto;
        modali::quandoAperto([&](QWidget *w) {
            auto *d = qobject_cast<AnteprimaImportazione *>(w);
            if (!d)
                return false;
            // Ticked before anything is read, since the summary and the table of doubles change
            // their wording with it.
            if (doppi)
                d->CheckDoppi->setChecked(true);
            visto.titolo = d->windowTitle();
            visto.riepilogo = d->Riepilogo->text();
            visto.pulsante = d->BtnImporta->text();
            // isVisible() is true only while the dialog itself is shown, so it is read here and
            // not after it closes.
            visto.impostazioni = d->ComboSeparatore->isVisible() || d->EtichettaAssi->isVisible();
            visto.casella = d->CheckDoppi->isVisible();
            // Joins two columns of each row as "a: b", the form of the expected lists. For the
            // points they are name and note, for the discarded rows position and reason, for the
            // doubles name and reason.
            const auto righe = [](QTableView *t, int a, int b) {
                QStringList r;
                for (int i = 0; i < t->model()->rowCount(); ++i)
                    r << t->model()->index(i, a).data().toString() + QStringLiteral(": ") +
                             t->model()->index(i, b).data().toString();
                return r;
            };
            visto.primi = righe(d->TabellaPunti, 0, 4);
            visto.scartate = righe(d->TabellaScartate, 0, 1);
            visto.doppi = righe(d->TabellaDoppi, 1, 2);
            conferma ? d->accept() : d->reject();
            return true;
        });
        // Answers the file dialog that the menu entry opens before the preview.
        dialoghiFile::impostaProssimoNome(file);
        voceMenu(versoServer ? QStringLiteral("Copia nel database condiviso…")
                             : QStringLiteral("Copia in un database locale…"));
        QVERIFY(modali::tuttiEseguiti());
        QCOMPARE(visto.titolo, versoServer ? QStringLiteral("Copia nel database condiviso")
                                           : QStringLiteral("Copia in un database locale"));
        QVERIFY2(visto.riepilogo.contains(riepilogo), qPrintable(visto.riepilogo));
        QVERIFY2(visto.riepilogo.contains(QDir::toNativeSeparators(file)), qPrintable(visto.riepilogo));
        QCOMPARE(visto.pulsante, QStringLiteral("Copia"));
        QVERIFY(!visto.impostazioni);
        // Only a file may hold a name twice.
        QCOMPARE(visto.casella, !versoServer);
        // The rows that cancel give an empty list of doubles although the preview does show
        // COMUNE, so the tables are compared only when the copy is confirmed.
        if (conferma) {
            QCOMPARE(visto.doppi, tabellaDoppi);
            if (versoServer) {
                QCOMPARE(visto.primi, QStringList{"F: dal file"});
                QCOMPARE(visto.scartate.size(), 1);
                // The broken record is the third in the file, and the positions count from 1.
                QVERIFY2(visto.scartate[0].startsWith(QStringLiteral("3: ")) &&
                             visto.scartate[0].contains(QStringLiteral("caratteri di controllo")),
                         qPrintable(visto.scartate[0]));
            }
        }
        // Checks the direction not written to as well: a copy into the file must leave the
        // server's points unchanged.
        QCOMPARE(colonna0(), serverDopo);
        QStringList nomiFile;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray byte = f.readAll();
        // Reads the file in whole records of fixed size and stops before an incomplete tail; the
        // remainder check below proves there is none.
        for (qsizetype p = 0; p + TRecordPunto::Dimensione <= byte.size(); p += TRecordPunto::Dimensione) {
            TRecordPunto r;
            std::memcpy(r.byte.data(), byte.constData() + p, TRecordPunto::Dimensione);
            // Turns the tab back into X, so that the broken record reads RX as in the expected
            // lists.
            nomiFile << r.Nome().replace(QLatin1Char('\t'), QLatin1Char('X'));
        }
        QCOMPARE(nomiFile, fileDopo);
        QCOMPARE(f.size() % TRecordPunto::Dimensione, 0);
        if (versoServer && conferma)
            QCOMPARE(condiviso::inUso()->cerca(QStringLiteral("F"))->Note(), QStringLiteral("dal file"));
    }

    // A colleague's point stored under a name of the copy while its preview
    // is open: the copy is refused whole, naming it, and the grid shows the
    // table as it is.
    void copiaConUnNomeDelCollega()
    {
        apriCondiviso();
        const QString file = m_cartella.filePath(QStringLiteral("collega%1.zqpt").arg(m_database));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(byteDi(recordDi({"N1", 1, 1, 0, ""})) + byteDi(recordDi({"N2", 2, 2, 0, ""})));
        }
        // The insertion falls after the preview has found N2 free and before the confirmation, so
        // the clash can only appear when the copy is written.
        modali::quandoAperto([this](QWidget *w) {
            auto *d = qobject_cast<AnteprimaImportazione *>(w);
            if (!d)
                return false;
            m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('N2', 7, 7)"), m_nome);
            d->accept();
            return true;
        });
        dialoghiFile::impostaProssimoNome(file);
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        protetto([] { voceMenu(QStringLiteral("Copia nel database condiviso…")); });
        QVERIFY(modali::tuttiEseguiti());
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("N2: nessun punto aggiunto")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        // N1 was free, yet it must not be stored either: the copy goes in whole or not at all. The
        // N2 shown is the colleague's.
        QCOMPARE(colonna0(), QStringList{"N2"});
    }

    // The server's process for the window killed: the window says so,
    // keeps its rows and refuses changes; the menu reconnects.
    void serverPerso()
    {
        apriCondiviso();
        aggiungiDalDialogo(QStringLiteral("K"));
        QCOMPARE(colonna0(), QStringList{"K"});
        ::kill(condiviso::inUso()->pidServer(), SIGKILL);
        // The test does nothing here that uses the connection: the window must notice the loss by
        // itself while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(FormDBP->windowTitle().contains(QStringLiteral("NON CONNESSO")), 5000);
        QVERIFY(!FormDBP->BBtnAggiungi->isEnabled());
        QVERIFY(!FormDBP->BtnCancella->isEnabled());
        QCOMPARE(colonna0(), QStringList{"K"});
        // The server recovers from one process's crash in a moment.
        QTRY_VERIFY_WITH_TIMEOUT(m_pg.psql(QStringLiteral("SELECT 1"), m_nome), 10000);
        voceMenu(QStringLiteral("Riconnetti database condiviso"));
        QVERIFY(condiviso::inUso()->connessa());
        QVERIFY(FormDBP->BBtnAggiungi->isEnabled());
        QVERIFY(!FormDBP->windowTitle().contains(QStringLiteral("NON CONNESSO")));
        // K was stored before the kill, so it survives the server's recovery and is read again
        // after the reconnection.
        QCOMPARE(colonna0(), QStringList{"K"});
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so the moc output has to be included here,
// after the class, for its slots to be found and run.
ZEQ_TEST_MAIN(TestFinestraCondivisa)
#include "tst_finestracondivisa.moc"
