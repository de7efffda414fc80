// The shared database against a real PostgreSQL server of the test's own:
// schema versions, the point operations and their rules, two connections at
// once, the server's rights, the import in one transaction (and the server
// killed in the middle of one), notices between desks, passwords, and the
// grid's pages in the file grid's orders.
#include "PostgresPrivato.h"
#include "base/Errore.h"
#include "condiviso/CopiaPunti.h"
#include "condiviso/DatabaseCondiviso.h"
#include "condiviso/ModelloCondiviso.h"
#include "database/DatabasePunti.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <signal.h>
#include <thread>

namespace {

TRecordPunto punto(const QString &nome, double x, double y, int foglio = 0, const QString &note = {})
{
    TRecordPunto r;
    r.setNome(nome);
    r.setX(x);
    r.setY(y);
    r.setFoglio(std::uint8_t(foglio));
    r.setNote(note);
    return r;
}

QStringList nomi(const std::vector<TRecordPunto> &punti)
{
    QStringList n;
    for (const TRecordPunto &p : punti)
        n << p.Nome();
    return n;
}

// The schemas earlier versions of the program left on the server, each with
// points of its time.
const QString Versione1 = QStringLiteral(
    "CREATE TABLE zeq_schema (versione integer NOT NULL);"
    "INSERT INTO zeq_schema VALUES (1);"
    "CREATE TABLE zeq_punti (id bigserial PRIMARY KEY,"
    " nome varchar(20) NOT NULL UNIQUE CHECK (nome !~ '[\\x01-\\x1f\\x7f]'),"
    " x double precision NOT NULL CHECK (x > '-Infinity' AND x < 'Infinity'),"
    " y double precision NOT NULL CHECK (y > '-Infinity' AND y < 'Infinity'),"
    " foglio smallint NOT NULL DEFAULT 0 CHECK (foglio BETWEEN 0 AND 255),"
    " note varchar(40) NOT NULL DEFAULT '' CHECK (note !~ '[\\x01-\\x1f\\x7f]'));"
    "INSERT INTO zeq_punti (nome, x, y, foglio) VALUES ('\u00e9', 1, 1, 2), ('\u20ac', 2, 2, 1);");
// Author and time, the name's key (the text's UTF-8 bytes, a-z as A-Z), the
// two indexes of the grid, the notices.
const QString Versione2 = QString(Versione1).replace(QStringLiteral("VALUES (1)"), QStringLiteral("VALUES (2)")) +
                          QStringLiteral(
                              "ALTER TABLE zeq_punti ADD COLUMN autore text NOT NULL DEFAULT current_user,"
                              " ADD COLUMN creato timestamptz NOT NULL DEFAULT now();"
                              "ALTER TABLE zeq_punti ADD COLUMN chiave text COLLATE \"C\" GENERATED ALWAYS AS"
                              " (translate(nome, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')) STORED;"
                              "CREATE INDEX zeq_punti_per_nome ON zeq_punti (chiave, id);"
                              "ALTER TABLE zeq_punti ADD CONSTRAINT zeq_punti_cp1252 CHECK (convert_to(nome, "
                              "'WIN1252') IS NOT NULL AND convert_to(note, 'WIN1252') IS NOT NULL) NOT VALID;"
                              "CREATE INDEX zeq_punti_per_foglio ON zeq_punti (foglio, id);"
                              "CREATE FUNCTION zeq_punti_avvisa() RETURNS trigger LANGUAGE plpgsql AS"
                              " $$BEGIN PERFORM pg_notify('zeq_punti', TG_OP); RETURN NULL; END$$;"
                              "CREATE TRIGGER zeq_punti_avvisa AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON"
                              " zeq_punti FOR EACH STATEMENT EXECUTE FUNCTION zeq_punti_avvisa();"
                              "INSERT INTO zeq_punti (nome, x, y, foglio) VALUES ('b', 3, 3, 2), ('B', 4, 4, 1);");
// The points' coordinate system.
const QString Versione3 = QString(Versione2).replace(QStringLiteral("VALUES (2)"), QStringLiteral("VALUES (3)")) +
                          QStringLiteral("ALTER TABLE zeq_schema ADD COLUMN srid integer;"
                                         "INSERT INTO zeq_punti (nome, x, y, foglio) VALUES ('a', 5, 5, 1);");

// The same points on the server and as the file's bytes.
QByteArray suEntrambi(DatabaseCondiviso &db, const std::vector<TRecordPunto> &lista)
{
    QByteArray byte;
    for (const TRecordPunto &r : lista)
        byte.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    if (db.aggiungiTutti(lista) != lista.size())
        qFatal("punti non aggiunti");
    return byte;
}

// The first cell where two grids differ; empty where they show the same.
QString differenza(const ModelloPunti &a, const ModelloPunti &b)
{
    if (a.numeroRecord() != b.numeroRecord())
        return QStringLiteral("righe %1 / %2").arg(QString::number(a.numeroRecord()), QString::number(b.numeroRecord()));
    for (int r = 0; r < a.numeroRecord(); ++r)
        for (int c = 0; c < ModelloPunti::Colonne; ++c)
            if (a.cella(r, c) != b.cella(r, c))
                return QStringLiteral("riga %1 colonna %2: %3 / %4")
                    .arg(QString::number(r), QString::number(c), a.cella(r, c), b.cella(r, c));
    return {};
}

QString messaggioDi(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Errore &e) {
        return e.testo();
    }
    return {};
}

} // namespace

class TestCondiviso : public QObject
{
    Q_OBJECT

    PostgresPrivato m_pg;
    int m_database = 0;

    // A database of its own for each test, so none sees another's points.
    QString nuovoDatabase(const QString &sql = {})
    {
        const QString nome = QStringLiteral("prova%1").arg(++m_database);
        if (!m_pg.psql(QStringLiteral("CREATE DATABASE ") + nome))
            qFatal("%s", qPrintable(m_pg.errore()));
        if (!sql.isEmpty() && !m_pg.psql(sql, nome))
            qFatal("%s", qPrintable(m_pg.errore()));
        return nome;
    }
    std::unique_ptr<DatabaseCondiviso> apri(const QString &database,
                                            const QString &ruolo = PostgresPrivato::Superutente)
    {
        return DatabaseCondiviso::apri(m_pg.connessione(ruolo, database));
    }

private slots:
    void initTestCase() { QVERIFY2(m_pg.avvia(), qPrintable(m_pg.errore())); }
    void cleanup() { database::impostaArchivio(nullptr); }

    void schema_data()
    {
        QTest::addColumn<QString>("prima");
        QTest::addColumn<QStringList>("puntiDopo");
        QTest::addColumn<QString>("rifiuto");
        // The points by name and then by sheet after the upgrade, as the
        // file's grid orders them: the code page's bytes (the euro sign
        // 0x80 before e acute 0xE9), the ties in the order of addition or
        // of the sheets.
        QTest::addColumn<QStringList>("perNome");
        QTest::addColumn<QStringList>("perNomeEFoglio");
        QTest::newRow("vuoto: creato") << QString() << QStringList() << QString() << QStringList() << QStringList();
        // The first version had neither author nor time: its points stay and
        // gain them.
        QTest::newRow("versione 1: aggiornato")
            << QStringLiteral("CREATE TABLE zeq_schema (versione integer NOT NULL);"
                              "INSERT INTO zeq_schema VALUES (1);"
                              "CREATE TABLE zeq_punti (id bigserial PRIMARY KEY, nome varchar(20) NOT NULL UNIQUE,"
                              " x double precision NOT NULL, y double precision NOT NULL,"
                              " foglio smallint NOT NULL DEFAULT 0, note varchar(40) NOT NULL DEFAULT '');"
                              "INSERT INTO zeq_punti (nome, x, y) VALUES ('V1', 1, 2), ('V2', 3, 4);")
            << QStringList{QStringLiteral("V1"), QStringLiteral("V2")} << QString()
            << QStringList{QStringLiteral("V1"), QStringLiteral("V2")}
            << QStringList{QStringLiteral("V1"), QStringLiteral("V2")};
        const QString e = QStringLiteral("\u00e9"), euro = QStringLiteral("\u20ac");
        QTest::newRow("versione 1 con i vincoli: aggiornato")
            << Versione1 << QStringList{e, euro} << QString() << QStringList{euro, e} << QStringList{euro, e};
        QTest::newRow("versione 2: aggiornato")
            << Versione2 << QStringList{e, euro, QStringLiteral("b"), QStringLiteral("B")} << QString()
            << QStringList{QStringLiteral("b"), QStringLiteral("B"), euro, e}
            << QStringList{QStringLiteral("B"), QStringLiteral("b"), euro, e};
        QTest::newRow("versione 3: aggiornato")
            << Versione3 << QStringList{e, euro, QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")}
            << QString() << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B"), euro, e}
            << QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("b"), euro, e};
        QTest::newRow("versione futura: rifiutato")
            << QStringLiteral("CREATE TABLE zeq_schema (versione integer NOT NULL); INSERT INTO zeq_schema VALUES (9);")
            << QStringList() << QStringLiteral("schema versione 9, più recente della %1").arg(DatabaseCondiviso::VersioneSchema)
            << QStringList() << QStringList();
    }
    void schema()
    {
        QFETCH(QString, prima);
        QFETCH(QStringList, puntiDopo);
        QFETCH(QString, rifiuto);
        QFETCH(QStringList, perNome);
        QFETCH(QStringList, perNomeEFoglio);
        const QString nome = nuovoDatabase(prima);
        std::unique_ptr<DatabaseCondiviso> db;
        const QString messaggio = messaggioDi([&] { db = apri(nome); });
        if (!rifiuto.isEmpty()) {
            QVERIFY2(messaggio.contains(rifiuto), qPrintable(messaggio));
            // Nothing was changed on the way.
            QVERIFY(
                m_pg.psql(QStringLiteral("DO $$BEGIN IF (SELECT versione FROM zeq_schema) <> 9 OR "
                                         "to_regclass('zeq_punti') IS NOT NULL THEN RAISE 'toccato'; END IF; END$$"),
                          nome));
            return;
        }
        QVERIFY2(messaggio.isEmpty(), qPrintable(messaggio));
        QCOMPARE(nomi(db->leggiTutti()), puntiDopo);
        const auto pagina = [&](DatabaseCondiviso::Ordine ordine) {
            QStringList n;
            for (const DatabaseCondiviso::Riga &r : db->pagina(ordine, 0, 100))
                n << r.nome;
            return n;
        };
        QCOMPARE(pagina(DatabaseCondiviso::Ordine::Nome), perNome);
        QCOMPARE(pagina(DatabaseCondiviso::Ordine::FoglioNome).size(), perNome.size());
        QCOMPARE(pagina(DatabaseCondiviso::Ordine::NomeFoglio), perNomeEFoglio);
        QVERIFY(db->aggiungi(punto(QStringLiteral("NUOVO"), 5, 6)));
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN IF (SELECT versione FROM zeq_schema) <> %1 OR EXISTS (SELECT 1 "
                                         "FROM zeq_punti WHERE autore IS NULL OR creato IS NULL) THEN RAISE 'schema'; "
                                         "END IF; END$$")
                              .arg(DatabaseCondiviso::VersioneSchema),
                          nome));
        // A second opening finds the schema ready.
        QVERIFY(apri(nome)->cerca(QStringLiteral("NUOVO")));
    }

    // With PostGIS the points carry a geometry once the administrator has
    // named their coordinate system (never guessed), easting Y and northing
    // X, remade when the system changes; a role that only reads opens the
    // database all the same.
    void geometria()
    {
        const QString nome = nuovoDatabase(QStringLiteral("CREATE EXTENSION postgis"));
        auto db = apri(nome);
        QVERIFY(db->aggiungi(punto(QStringLiteral("G"), 5012345.5, 1523456.25)));
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN IF EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = "
                                         "'zeq_punti'::regclass AND attname = 'geom') THEN RAISE 'indovinato'; END IF; "
                                         "END$$"),
                          nome));
        for (const int srid : {6875, 3003}) {
            QVERIFY(m_pg.psql(QStringLiteral("UPDATE zeq_schema SET srid = %1").arg(srid), nome));
            db = apri(nome);
            QVERIFY(db->aggiungi(punto(QStringLiteral("H%1").arg(srid), 10, 20)));
            QVERIFY2(m_pg.psql(QStringLiteral("DO $$BEGIN IF (SELECT ST_X(geom) FROM zeq_punti WHERE nome = 'G') <> "
                                              "1523456.25 OR (SELECT ST_Y(geom) FROM zeq_punti WHERE nome = 'G') <> "
                                              "5012345.5 OR (SELECT ST_SRID(geom) FROM zeq_punti WHERE nome = 'G') <> "
                                              "%1 OR (SELECT count(*) FROM zeq_punti WHERE geom IS NULL) > 0 "
                                              "THEN RAISE 'geometria'; END IF; END$$")
                                   .arg(srid),
                               nome),
                     qPrintable(m_pg.errore()));
        }
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN CREATE ROLE lettore LOGIN; EXCEPTION WHEN duplicate_object THEN "
                                         "NULL; END$$; GRANT SELECT ON zeq_punti, zeq_schema TO lettore;"
                                         "UPDATE zeq_schema SET srid = 6875"),
                          nome));
        QCOMPARE(apri(nome, QStringLiteral("lettore"))->conta(), 3);
    }

    // Values come back bit for bit; names are unique and compared exactly;
    // the server holds the point dialog's rules even for other clients.
    void operazioni()
    {
        const QString nome = nuovoDatabase();
        auto db = apri(nome);
        const double x = 0.1 + 0.2, y = -1234567.000000001;
        QVERIFY(db->aggiungi(punto(QStringLiteral("PF01/12"), x, y, 255, QStringLiteral("chiodo \\ tab"))));
        QVERIFY(!db->aggiungi(punto(QStringLiteral("PF01/12"), 1, 1)));
        QVERIFY(db->aggiungi(punto(QStringLiteral("pf01/12"), 1, 1)));
        const auto r = db->cerca(QStringLiteral("PF01/12"));
        QVERIFY(r);
        QCOMPARE(r->X(), x);
        QCOMPARE(r->Y(), y);
        QCOMPARE(int(r->Foglio()), 255);
        QCOMPARE(r->Note(), QStringLiteral("chiodo \\ tab"));
        QVERIFY(!db->cerca(QStringLiteral("PF01/1")));
        QVERIFY(db->cancella(QStringLiteral("pf01/12")));
        QVERIFY(!db->cancella(QStringLiteral("pf01/12")));

        QVERIFY(!m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES (E'a\\tb', 1, 2)"), nome));
        QVERIFY(!m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y, foglio) VALUES ('a', 1, 2, 256)"), nome));
        QVERIFY(!m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('123456789012345678901', 1, 2)"),
                           nome));
        QVERIFY(!m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('a', 'NaN', 2)"), nome));
        // A name the file's code page lacks could never be transferred as it is.
        QVERIFY(!m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y) VALUES ('Ω1', 1, 2)"), nome));
        QVERIFY(m_pg.psql(QStringLiteral("INSERT INTO zeq_punti (nome, x, y, note) VALUES ('àé€1', 1, 2, '€')"), nome));
        QCOMPARE(db->cerca(QStringLiteral("àé€1"))->Note(), QStringLiteral("€"));
        QVERIFY(db->cancella(QStringLiteral("àé€1")));

        // Through the routines every window uses.
        database::impostaArchivio(std::move(db));
        AggiungiPunto(punto(QStringLiteral("P2"), 1, 2));
        QVERIFY(messaggioDi([] {
                    AggiungiPunto(punto(QStringLiteral("P2"), 3, 4));
                }).contains(QStringLiteral("Il punto P2 è già presente")));
        TRecordPunto trovato;
        QVERIFY(CercaPunto(QStringLiteral("P2"), trovato));
        QCOMPARE(trovato.X(), 1.0);
        CancellaPunto(QStringLiteral("P2"));
        QVERIFY(
            messaggioDi([] { CancellaPunto(QStringLiteral("P2")); }).contains(QStringLiteral("già stato cancellato")));
        QCOMPARE(nomi(*LeggiPunti()), QStringList{QStringLiteral("PF01/12")});
    }

    // Two desks adding the same name at the same moment: one wins, the
    // other hears the name is there.
    void stessoNomeInsieme()
    {
        const QString nome = nuovoDatabase();
        auto a = apri(nome);
        auto b = apri(nome);
        for (int giro = 0; giro < 20; ++giro) {
            const QString n = QStringLiteral("G%1").arg(giro);
            std::atomic<int> pronti = 0;
            bool esitoA = false, esitoB = false;
            const auto corri = [&](DatabaseCondiviso *db, bool &esito, double x) {
                ++pronti;
                while (pronti < 2) {
                }
                esito = db->aggiungi(punto(n, x, x));
            };
            std::thread ta(corri, a.get(), std::ref(esitoA), 1.0);
            std::thread tb(corri, b.get(), std::ref(esitoB), 2.0);
            ta.join();
            tb.join();
            QVERIFY2(esitoA != esitoB, qPrintable(n));
            QCOMPARE(a->cerca(n)->X(), esitoA ? 1.0 : 2.0);
        }
    }

    void dirittiDelServer_data()
    {
        QTest::addColumn<int>("comando");
        QTest::addColumn<QString>("diritto");
        QTest::newRow("aggiungi") << 0 << QStringLiteral("diritto INSERT");
        QTest::newRow("cancella") << 1 << QStringLiteral("diritto DELETE");
        QTest::newRow("importa") << 2 << QStringLiteral("diritto INSERT");
    }
    // A role that may only read looks points up; changing is refused by
    // the server and said in Italian, naming the right.
    void dirittiDelServer()
    {
        QFETCH(int, comando);
        QFETCH(QString, diritto);
        const QString nome = nuovoDatabase();
        apri(nome)->aggiungi(punto(QStringLiteral("A"), 1, 2));
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN CREATE ROLE lettore LOGIN; EXCEPTION WHEN duplicate_object THEN "
                                         "NULL; END$$; GRANT SELECT ON zeq_punti, zeq_schema TO lettore"),
                          nome));
        auto db = apri(nome, QStringLiteral("lettore"));
        QCOMPARE(db->cerca(QStringLiteral("A"))->Y(), 2.0);
        QCOMPARE(db->pagina(DatabaseCondiviso::Ordine::Nome, 0, 10).size(), std::size_t(1));
        const QString m = messaggioDi([&] {
            if (comando == 0)
                db->aggiungi(punto(QStringLiteral("B"), 1, 2));
            else if (comando == 1)
                db->cancella(QStringLiteral("A"));
            else
                db->aggiungiTutti({punto(QStringLiteral("B"), 1, 2)});
        });
        QVERIFY2(m.contains(QStringLiteral("L'utente lettore non ha il ") + diritto), qPrintable(m));
        QVERIFY(db->connessa());
        QCOMPARE(nomi(db->leggiTutti()), QStringList{QStringLiteral("A")});
    }

    // All the new names or none; names present (on the server or earlier in
    // the list) are skipped and counted.
    void importazione()
    {
        const QString nome = nuovoDatabase();
        auto db = apri(nome);
        db->aggiungi(punto(QStringLiteral("C"), 0, 0));
        const std::vector<TRecordPunto> lista{punto(QStringLiteral("B"), 1, 1), punto(QStringLiteral("C"), 9, 9),
                                              punto(QStringLiteral("tab\\x"), 2, 2, 3, QStringLiteral("nota \\t")),
                                              punto(QStringLiteral("B"), 8, 8), punto(QStringLiteral("A"), 3, 3)};
        QCOMPARE(db->aggiungiTutti(lista), std::size_t(3));
        QCOMPARE(nomi(db->leggiTutti()), (QStringList{QStringLiteral("C"), QStringLiteral("B"),
                                                      QStringLiteral("tab\\x"), QStringLiteral("A")}));
        QCOMPARE(db->cerca(QStringLiteral("B"))->X(), 1.0);
        QCOMPARE(db->cerca(QStringLiteral("C"))->X(), 0.0);
        QCOMPARE(db->cerca(QStringLiteral("tab\\x"))->Note(), QStringLiteral("nota \\t"));

        // The same list into another database, with the names skipped said
        // in the list's order: the server's and the one repeated.
        auto altro = apri(nuovoDatabase());
        altro->aggiungi(punto(QStringLiteral("C"), 0, 0));
        QStringList saltati;
        QCOMPARE(altro->aggiungiTutti(lista, {}, false, &saltati), std::size_t(3));
        QCOMPARE(saltati, (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
        QCOMPARE(nomi(altro->leggiTutti()), nomi(db->leggiTutti()));

        // The routine the windows use adds all or none: a name a colleague
        // stored since the window looked refuses the lot, naming it.
        database::impostaArchivio(std::shared_ptr<DatabaseCondiviso>(apri(nome)));
        const QString presente = messaggioDi([] {
            AggiungiPunti({punto(QStringLiteral("NUOVO"), 1, 1), punto(QStringLiteral("B"), 5, 5)});
        });
        QVERIFY2(presente.contains(QStringLiteral("i punti B: nessun punto aggiunto")), qPrintable(presente));
        const QString doppio = messaggioDi([] {
            AggiungiPunti({punto(QStringLiteral("NUOVO"), 1, 1), punto(QStringLiteral("NUOVO"), 5, 5)});
        });
        QVERIFY2(doppio.contains(QStringLiteral("nessun punto aggiunto")), qPrintable(doppio));
        QVERIFY(!db->cerca(QStringLiteral("NUOVO")));

        // One bad record refuses the whole list before anything is sent.
        TRecordPunto rotto = punto(QStringLiteral("R"), 1, 1);
        rotto.byte[1] = '\t';
        const QString m = messaggioDi([&] { db->aggiungiTutti({punto(QStringLiteral("D"), 1, 1), rotto}); });
        QVERIFY2(m.contains(QStringLiteral("caratteri di controllo")), qPrintable(m));
        QCOMPARE(db->conta(), 4);
    }

    // The server process killed in the middle of a 100,000-point import:
    // the table as before, the loss said, and a reconnection that works.
    void serverUccisoDuranteImportazione()
    {
        const QString nome = nuovoDatabase();
        auto db = apri(nome);
        db->aggiungi(punto(QStringLiteral("PRIMA"), 1, 1));
        std::vector<TRecordPunto> lista;
        for (int i = 0; i < 100000; ++i)
            lista.push_back(punto(QStringLiteral("K%1").arg(i), i, -i));
        QSignalSpy perso(db.get(), &DatabaseCondiviso::perso);
        const int pid = db->pidServer();
        const QString m = messaggioDi([&] {
            db->aggiungiTutti(lista, [pid](std::size_t inviati) {
                if (inviati == 8192 * 2)
                    ::kill(pid, SIGKILL);
            });
        });
        QVERIFY2(m.contains(QStringLiteral("non risponde")), qPrintable(m));
        QCOMPARE(perso.count(), 1);
        QVERIFY(!db->connessa());
        QVERIFY(messaggioDi([&] { db->conta(); }).contains(QStringLiteral("non è connesso")));
        // The server recovers from the crash of one of its processes.
        QString ultimo;
        for (int i = 0; i < 100 && !db->connessa(); ++i) {
            ultimo = messaggioDi([&] { db->riconnetti(); });
            if (!db->connessa())
                QThread::msleep(100);
        }
        QVERIFY2(db->connessa(), qPrintable(ultimo));
        QCOMPARE(nomi(db->leggiTutti()), QStringList{QStringLiteral("PRIMA")});
        QCOMPARE(db->aggiungiTutti(lista), lista.size());
    }

    // A colleague's point reaches an open connection within a second.
    void avvisoDaUnCollega()
    {
        const QString nome = nuovoDatabase();
        auto mio = apri(nome);
        auto collega = apri(nome);
        QSignalSpy cambiato(mio.get(), &DatabaseCondiviso::cambiato);
        collega->aggiungi(punto(QStringLiteral("DEL COLLEGA"), 1, 2));
        QVERIFY(cambiato.wait(1000));
        cambiato.clear();
        QVERIFY(m_pg.psql(QStringLiteral("DELETE FROM zeq_punti"), nome));
        QVERIFY(cambiato.wait(1000));

        // A notice read together with the answer to a command of ours (the
        // grid asking for a page) is not lost.
        cambiato.clear();
        collega->aggiungi(punto(QStringLiteral("ALTRO"), 1, 2));
        QThread::msleep(300);
        QCOMPARE(mio->conta(), 1);
        QVERIFY(cambiato.wait(1000));
    }

    // The password is asked only when libpq has none, and a wrong one is
    // refused with the server's reason.
    void password()
    {
        const QString nome = nuovoDatabase();
        apri(nome);
        QVERIFY(m_pg.psql(QStringLiteral("DO $$BEGIN CREATE ROLE cifrato LOGIN PASSWORD 'S3greta!x'; EXCEPTION WHEN "
                                         "duplicate_object THEN NULL; END$$; GRANT SELECT ON zeq_punti, zeq_schema "
                                         "TO cifrato"),
                          nome));
        const QString conn = m_pg.connessione(QStringLiteral("cifrato"), nome);
        QVERIFY(messaggioDi([&] { DatabaseCondiviso::apri(conn); }).contains(QStringLiteral("password")));
        QStringList richieste;
        const auto chiedi = [&](const QByteArray &risposta) {
            return [&richieste, risposta](const QString &r) -> std::optional<QByteArray> {
                richieste << r;
                return risposta;
            };
        };
        QVERIFY(messaggioDi([&] {
                    DatabaseCondiviso::apri(conn, chiedi("sbagliata"));
                }).contains(QStringLiteral("Impossibile aprire il database condiviso")));
        auto db = DatabaseCondiviso::apri(conn, chiedi("S3greta!x"));
        QCOMPARE(richieste.size(), 2);
        QVERIFY2(richieste.last().contains(QStringLiteral("cifrato")), qPrintable(richieste.last()));
        QVERIFY(!db->descrizione().contains(QStringLiteral("S3greta")));
        QVERIFY(db->descrizione().contains(QStringLiteral("non cifrata")));
        // Reconnecting needs no second asking.
        db->riconnetti();
        QCOMPARE(richieste.size(), 2);
    }

    // The grid's pages in the same orders as the file's grid shows.
    void pagineNegliOrdiniDelFile()
    {
        const QString nome = nuovoDatabase();
        auto db = std::shared_ptr<DatabaseCondiviso>(apri(nome));
        std::vector<TRecordPunto> lista;
        const QStringList nomiPunti{"b2", "A", "ab", "AB", "a", "Z", "_x", "b10", "B1", "10", "9"};
        for (int i = 0; i < 600; ++i)
            lista.push_back(
                punto(nomiPunti[i % nomiPunti.size()] + (i < nomiPunti.size() ? QString() : QString::number(i)), i, i,
                      (i * 7) % 5));
        const QByteArray byte = suEntrambi(*db, lista);
        ModelloGriglia file(nullptr);
        file.impostaRecord(byte);
        ModelloCondiviso server(db, nullptr);
        QAbstractItemModelTester tester(&server);
        server.ricarica();
        QCOMPARE(server.rowCount(), 600);
        const auto uguali = [&] { return differenza(file, server); };
        QCOMPARE(uguali(), QString());
        file.ordinaPerFoglio();
        server.ordinaPerFoglio();
        QCOMPARE(uguali(), QString());
        file.ordinaPerNome();
        server.ordinaPerNome();
        QCOMPARE(uguali(), QString());
        // A colleague's point: counted again on reload.
        db->aggiungi(punto(QStringLiteral("0"), 1, 1));
        server.ricarica();
        QCOMPARE(server.numeroRecord(), 601);
        QCOMPARE(server.cella(0, 0), QStringLiteral("0"));
    }

    // Rows that tie, by name (names differing only in case) and by sheet,
    // after one sort and then the other: the server's grid shows row for
    // row what the file's grid shows for the same points, names of the code
    // page beyond ASCII in its byte order.
    void pariComeNelFile_data()
    {
        QTest::addColumn<QString>("ordini"); // n: by name, f: by sheet
        for (const char *o : {"n", "f", "nf", "fn", "nfn", "fnf", "nn", "ff", "fnnf"})
            QTest::newRow(o) << QString::fromLatin1(o);
    }
    void pariComeNelFile()
    {
        QFETCH(QString, ordini);
        static QString nome;
        static std::shared_ptr<DatabaseCondiviso> db;
        static QByteArray byte;
        if (!db) {
            nome = nuovoDatabase();
            db = std::shared_ptr<DatabaseCondiviso>(apri(nome));
            const QStringList nomiPunti{"ab",           "AB",         "Ab",         "aB",         "a",
                                        "A",            "\u20ac",     "\u00e9",     "\u00c9",     "\u0160x",
                                        "\u0161x",      "\u201cq",    "\u2122",     "\u00ff",     "_",
                                        "z",            "Z",          "\u0152",     "\u0153",     "\u00e0"};
            std::vector<TRecordPunto> lista;
            QSet<QString> visti;
            for (int i = 0; i < 200; ++i) {
                const QString n =
                    nomiPunti[i % nomiPunti.size()] + (i < nomiPunti.size() ? QString() : QString::number(i % 7));
                if (!visti.contains(n))
                    lista.push_back(punto(n, i, -i, (i * 5) % 3, QString::number(i)));
                visti.insert(n);
            }
            byte = suEntrambi(*db, lista);
        }
        ModelloGriglia file(nullptr);
        file.impostaRecord(byte);
        ModelloCondiviso server(db, nullptr);
        server.ricarica();
        for (const QChar o : ordini) {
            if (o == QLatin1Char('n')) {
                file.ordinaPerNome();
                server.ordinaPerNome();
            } else {
                file.ordinaPerFoglio();
                server.ordinaPerFoglio();
            }
        }
        QCOMPARE(differenza(file, server), QString());
    }

    // The copy's preview in the import's terms: a point the rules refuse,
    // names the destination holds, names repeated in the list, with and
    // without copying those all the same.
    void confronto_data()
    {
        QTest::addColumn<bool>("doppi");
        QTest::addColumn<QStringList>("copiati");
        QTest::addColumn<QStringList>("doppiDetti"); // number:name:present
        QTest::newRow("doppi saltati") << false << QStringList{"A", "C", "a"}
                                       << QStringList{"2:P:1", "5:A:0", "6:P:1"};
        QTest::newRow("doppi copiati") << true << QStringList{"A", "P", "C", "A", "P", "a"}
                                       << QStringList{"2:P:1", "5:A:0", "6:P:1"};
    }
    void confronto()
    {
        QFETCH(bool, doppi);
        QFETCH(QStringList, copiati);
        QFETCH(QStringList, doppiDetti);
        TRecordPunto rotto = punto(QStringLiteral("RX"), 1, 1);
        rotto.byte[2] = '\t';
        const std::vector<TRecordPunto> punti{punto(QStringLiteral("A"), 1, 1), punto(QStringLiteral("P"), 2, 2),
                                              punto(QStringLiteral("C"), 3, 3), rotto,
                                              punto(QStringLiteral("A"), 4, 4), punto(QStringLiteral("P"), 5, 5),
                                              punto(QStringLiteral("a"), 6, 6)};
        const csvPunti::Importazione imp =
            copiaPunti::confronta(punti, copiaPunti::nomi({punto(QStringLiteral("P"), 0, 0)}), doppi);
        QCOMPARE(nomi(imp.record), copiati);
        QCOMPARE(imp.lettura.importaDoppi, doppi);
        QCOMPARE(imp.scartate.size(), std::size_t(1));
        QCOMPARE(imp.scartate[0].riga, 4);
        QVERIFY2(imp.scartate[0].motivo.contains(QStringLiteral("caratteri di controllo")),
                 qPrintable(imp.scartate[0].motivo));
        QStringList detti;
        for (const csvPunti::Doppio &d : imp.doppi)
            detti << QStringLiteral("%1:%2:%3").arg(QString::number(d.riga), csvPunti::testoNome(d.nome),
                                                    QString::number(int(d.nelDatabase)));
        QCOMPARE(detti, doppiDetti);
    }

    // Into a database file: created when missing, the names it holds by
    // now checked again (unless asked for all) and named; a damaged file
    // refused as it is.
    void aggiuntaAlFile()
    {
        QTemporaryDir cartella;
        const QString percorso = cartella.filePath(QStringLiteral("copia.zqpt"));
        QCOMPARE(copiaPunti::nomiFile(percorso).size(), std::size_t(0));
        QVERIFY(!QFile::exists(percorso));
        const std::vector<TRecordPunto> punti{punto(QStringLiteral("A"), 1, 1), punto(QStringLiteral("B"), 2, 2)};
        QCOMPARE(copiaPunti::aggiungiAlFile(percorso, punti, false), QStringList());
        QCOMPARE(nomi(copiaPunti::leggiFile(percorso)), (QStringList{"A", "B"}));
        QCOMPARE(copiaPunti::aggiungiAlFile(percorso, {punto(QStringLiteral("C"), 3, 3), punti[1], punti[0]}, false),
                 (QStringList{"B", "A"}));
        QCOMPARE(copiaPunti::aggiungiAlFile(percorso, punti, true), QStringList());
        QCOMPARE(nomi(copiaPunti::leggiFile(percorso)), (QStringList{"A", "B", "C", "A", "B"}));
        QCOMPARE(copiaPunti::nomiFile(percorso).size(), std::size_t(5));
        {
            QFile f(percorso);
            QVERIFY(f.open(QIODevice::Append));
            f.write("mezzo");
        }
        const qint64 prima = QFileInfo(percorso).size();
        for (const auto &prova : std::vector<std::function<void()>>{
                 [&] { copiaPunti::aggiungiAlFile(percorso, punti, false); },
                 [&] { copiaPunti::nomiFile(percorso); }, [&] { copiaPunti::leggiFile(percorso); }}) {
            const QString m = messaggioDi(prova);
            QVERIFY2(m.contains(QStringLiteral("danneggiato")), qPrintable(m));
        }
        QCOMPARE(QFileInfo(percorso).size(), prima);
        const QString m = messaggioDi([&] { copiaPunti::leggiFile(cartella.filePath(QStringLiteral("no.zqpt"))); });
        QVERIFY2(m.contains(QStringLiteral("non esiste")), qPrintable(m));
    }
};

QTEST_GUILESS_MAIN(TestCondiviso)
#include "tst_condiviso.moc"
