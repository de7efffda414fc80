/*
 * Keeps surveyed points in the zeq_punti table of a PostgreSQL server and gives them back as
 * single records, a full list or ordered pages. Opening connects, brings the schema up to date,
 * then the geometry column, and last starts listening for changes; a reconnection repeats those
 * steps with the stored connection text and password. Ordinary statements pass through esegui
 * (one, with parameters) or comando (several at once): both refuse while m_perso is set and leave
 * errors to fallisci, which throws. Change notices come through the socket notifier or along with
 * a command's answer, and both ways end in the signal cambiato.
 */
#include "condiviso/DatabaseCondiviso.h"

#include "base/Errore.h"

#include <QSocketNotifier>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>

namespace {

// Gives each PGresult a single owner that clears it on every way out, exceptions included. A bare
// PtrRisultato(PQexec(...)) frees the answer on the spot, which is how the ROLLBACKs below drop
// theirs.
struct LiberaRisultato
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using PtrRisultato = std::unique_ptr<PGresult, LiberaRisultato>;

// Swallows the server's notices, which libpq would otherwise print on stderr: DROP COLUMN IF
// EXISTS, for one, raises a notice when the column is not there.
void zittisci(void *, const char *) {}

// For libpq's own strings: a null pointer becomes an empty text, and trimming takes off the
// newline that ends libpq's error messages. Values of the table go through Risultato::testo
// instead, which keeps their spaces.
QString testo(const char *c)
{
    return c ? QString::fromUtf8(c).trimmed() : QString();
}

// The schema, step by step: step n takes version n-1 to version n.
const char *const Passi[] = {
    // 1: the points and the rules the point dialog keeps.
    R"(CREATE TABLE zeq_schema (versione integer NOT NULL);
       INSERT INTO zeq_schema VALUES (0);
       CREATE TABLE zeq_punti (
         id bigserial PRIMARY KEY,
         nome varchar(20) NOT NULL UNIQUE CHECK (nome !~ '[\x01-\x1f\x7f]'),
         x double precision NOT NULL CHECK (x > '-Infinity' AND x < 'Infinity'),
         y double precision NOT NULL CHECK (y > '-Infinity' AND y < 'Infinity'),
         foglio smallint NOT NULL DEFAULT 0 CHECK (foglio BETWEEN 0 AND 255),
         note varchar(40) NOT NULL DEFAULT '' CHECK (note !~ '[\x01-\x1f\x7f]')))",
    // 2: who added each point and when; names and notes that the file's
    // code page can hold (what another client adds too; rows of an older
    // table are left as they are); the grid's two orders (the name's
    // key, a-z taken as A-Z, kept in a column so that a page anywhere in the
    // order is found in the index alone); a notice to every listening window
    // after each change.
    R"(ALTER TABLE zeq_punti ADD COLUMN autore text NOT NULL DEFAULT current_user,
                            ADD COLUMN creato timestamptz NOT NULL DEFAULT now();
       ALTER TABLE zeq_punti ADD COLUMN chiave text COLLATE "C" GENERATED ALWAYS AS
         (translate(nome, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')) STORED;
       CREATE INDEX zeq_punti_per_nome ON zeq_punti (chiave, id);
       ALTER TABLE zeq_punti ADD CONSTRAINT zeq_punti_cp1252
         CHECK (convert_to(nome, 'WIN1252') IS NOT NULL AND convert_to(note, 'WIN1252') IS NOT NULL) NOT VALID;
       CREATE INDEX zeq_punti_per_foglio ON zeq_punti (foglio, id);
       CREATE FUNCTION zeq_punti_avvisa() RETURNS trigger LANGUAGE plpgsql AS
         $$BEGIN PERFORM pg_notify('zeq_punti', TG_OP); RETURN NULL; END$$;
       CREATE TRIGGER zeq_punti_avvisa AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON zeq_punti
         FOR EACH STATEMENT EXECUTE FUNCTION zeq_punti_avvisa())",
    // 3: the coordinate system of the points, for the geometry a server
    // with PostGIS carries (set by the database's administrator: never
    // guessed).
    R"(ALTER TABLE zeq_schema ADD COLUMN srid integer)",
    // 4: the name's key in the file grid's order, the code page's bytes:
    // on a UTF-8 server each of the code page's characters from 0x80 to
    // 0x9F (the euro sign, the curly quotes...) stands for the code point
    // of its byte, so that comparing the text compares those bytes; on a
    // server in the code page itself its bytes are compared as they are.
    // The grid's orders after one sort and then the other: a sort keeps
    // among its ties the order shown before it, as the file's grid does.
    R"(DO $$
       DECLARE
         da text := 'abcdefghijklmnopqrstuvwxyz';
         a text := 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
         coppia integer[];
       BEGIN
         IF current_setting('server_encoding') = 'UTF8' THEN
           FOREACH coppia SLICE 1 IN ARRAY ARRAY[[128, 8364], [130, 8218], [131, 402], [132, 8222], [133, 8230],
               [134, 8224], [135, 8225], [136, 710], [137, 8240], [138, 352], [139, 8249], [140, 338], [142, 381],
               [145, 8216], [146, 8217], [147, 8220], [148, 8221], [149, 8226], [150, 8211], [151, 8212],
               [152, 732], [153, 8482], [154, 353], [155, 8250], [156, 339], [158, 382], [159, 376]] LOOP
             da := da || chr(coppia[2]);
             a := a || chr(coppia[1]);
           END LOOP;
         END IF;
         EXECUTE format('ALTER TABLE zeq_punti DROP COLUMN chiave, ADD COLUMN chiave text COLLATE "C" '
                        'GENERATED ALWAYS AS (translate(nome, %L, %L)) STORED', da, a);
       END$$;
       CREATE INDEX zeq_punti_per_nome ON zeq_punti (chiave, id);
       CREATE INDEX zeq_punti_per_nome_foglio ON zeq_punti (chiave, foglio, id);
       CREATE INDEX zeq_punti_per_foglio_nome ON zeq_punti (foglio, chiave, id))",
};
// A step added without raising VersioneSchema, or the reverse, does not compile. preparaSchema
// relies on this when it uses the version found as the index of the first step to run.
static_assert(std::size(Passi) == DatabaseCondiviso::VersioneSchema);

// The columns of an order, the number of addition last: the rows that tie
// keep the order they were added in.
const char *ordineSql(DatabaseCondiviso::Ordine o)
{
    // The answers are fixed texts, so pagina may join them into its SQL. Each ends with id, which
    // is unique, so no two rows ever tie and consecutive pages neither repeat nor miss a row of an
    // unchanged table.
    switch (o) {
    case DatabaseCondiviso::Ordine::Nome:
        return "chiave, id";
    case DatabaseCondiviso::Ordine::Foglio:
        return "foglio, id";
    case DatabaseCondiviso::Ordine::NomeFoglio:
        return "chiave, foglio, id";
    case DatabaseCondiviso::Ordine::FoglioNome:
        return "foglio, chiave, id";
    case DatabaseCondiviso::Ordine::Inserimento:
        break;
    }
    return "id";
}

QByteArray numero(double v)
{
    return QByteArray::number(v, 'g', 17);
}

// A field of COPY's text form.
void campoCopia(QByteArray &riga, const QByteArray &valore)
{
    // In COPY's text form a tab ends a field, a newline ends a row and a backslash opens an
    // escape, so a note reading \N would arrive as NULL if it were sent bare. Going byte by byte
    // is right for UTF-8, where the bytes of a multi-byte character are all 0x80 or above.
    for (char c : valore) {
        switch (c) {
        case '\\':
            riga += "\\\\";
            break;
        case '\t':
            riga += "\\t";
            break;
        case '\n':
            riga += "\\n";
            break;
        case '\r':
            riga += "\\r";
            break;
        default:
            riga += c;
        }
    }
}

bool haControlli(const QString &t)
{
    // The same range as the CHECKs on nome and note, plus U+0000, which a PostgreSQL text cannot
    // hold at all. Characters from U+0080 up pass.
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Connects with the user's text expanded in place of dbname, so every form
// libpq knows works.  Before it, so that the text's own values win: a
// server that does not answer is given up after 10 s, and over TCP a
// network cut is noticed within 20 s instead of the system's minutes.
// After it: the program's name for the server's list, UTF-8, and a
// password asked for.
PGconn *connettiA(const QByteArray &conninfo, const QByteArray &password)
{
    // Keys and values pair up by position, so both arrays must change together. The list ends at
    // the first null key: with a null password it simply stops after client_encoding, while an
    // empty but non-null password is still passed.
    const char *chiavi[] = {"connect_timeout",
                            "tcp_user_timeout",
                            "dbname",
                            "fallback_application_name",
                            "client_encoding",
                            password.isNull() ? nullptr : "password",
                            nullptr};
    // The two limits are in different units: connect_timeout counts seconds, tcp_user_timeout
    // milliseconds.
    const char *valori[] = {"10", "20000", conninfo.constData(), "zeqombrex", "UTF8", password.constData(), nullptr};
    // The final 1 asks libpq to expand dbname as a connection string. The caller owns the PGconn
    // even when the connection failed, and must end it with PQfinish.
    return PQconnectdbParams(chiavi, valori, 1);
}

} // namespace

// An answer in text form with its readers. It owns the PGresult and can be moved but not copied;
// rows and columns count from 0.
struct DatabaseCondiviso::Risultato
{
    PtrRisultato r;
    int righe() const { return PQntuples(r.get()); }
    QString testo(int riga, int colonna) const
    {
        // Takes the length from libpq and trims nothing, so a name with spaces at its ends comes
        // back exactly as stored and still matches in cerca and cancella.
        return QString::fromUtf8(PQgetvalue(r.get(), riga, colonna), PQgetlength(r.get(), riga, colonna));
    }
    // A NULL field reads as an empty string and so as 0, here and in intero. Where NULL has its
    // own meaning, as for srid, the caller asks PQgetisnull first.
    double reale(int riga, int colonna) const { return QByteArray(PQgetvalue(r.get(), riga, colonna)).toDouble(); }
    qint64 intero(int riga, int colonna) const { return QByteArray(PQgetvalue(r.get(), riga, colonna)).toLongLong(); }
    // Rows inserted, deleted or updated; for a SELECT, the rows returned. That is why the import
    // that lists the skipped names cannot take its count from here.
    qint64 toccate() const { return QByteArray(PQcmdTuples(r.get())).toLongLong(); }
};

bool DatabaseCondiviso::haPassword(const QString &connessione)
{
    char *errore = nullptr;
    // Looks only at what the text itself spells out: a password from PGPASSWORD, .pgpass or a
    // service file does not count. "host=a password=b" gives true and "password=" gives false. A
    // text that does not parse yields a null list, so the loop never starts and the answer is
    // false.
    PQconninfoOption *opzioni = PQconninfoParse(connessione.toUtf8().constData(), &errore);
    PQfreemem(errore);
    bool trovata = false;
    for (PQconninfoOption *o = opzioni; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            trovata = true;
    PQconninfoFree(opzioni);
    return trovata;
}

std::unique_ptr<DatabaseCondiviso> DatabaseCondiviso::apri(const QString &connessione, const ChiediPassword &chiedi)
{
    const QByteArray conninfo = connessione.trimmed().toUtf8();
    {
        char *errore = nullptr;
        // Parsed once just to validate it. Given to dbname directly, a text with no "=" that is
        // not a URI would be taken as a plain database name, and a typing mistake would surface
        // only as a database that does not exist.
        PQconninfoOption *opzioni = PQconninfoParse(conninfo.constData(), &errore);
        if (!opzioni) {
            const QString perche = testo(errore);
            PQfreemem(errore);
            throw Errore(QStringLiteral("La connessione al database condiviso non è valida: %1").arg(perche));
        }
        PQconninfoFree(opzioni);
    }
    const auto connetti = [&conninfo](const QByteArray &password) { return connettiA(conninfo, password); };
    QByteArray password;
    // The first attempt carries a null password, leaving libpq to its own sources.
    PGconn *conn = connetti(password);
    // True only when the server demanded a password and none was available. A stored password that
    // is wrong does not lead to the question: it ends in the error below.
    if (PQstatus(conn) == CONNECTION_BAD && PQconnectionNeedsPassword(conn) && chiedi) {
        // Built before PQfinish, because PQuser and PQhost return pointers into the connection's
        // own memory.
        const QString richiesta =
            QStringLiteral("Password dell'utente %1 sul server %2").arg(testo(PQuser(conn)), testo(PQhost(conn)));
        PQfinish(conn);
        std::optional<QByteArray> data = chiedi(richiesta);
        if (!data)
            throw Errore(QStringLiteral("Database condiviso non aperto: nessuna password"));
        password = std::move(*data);
        // A null array would leave the password key out again, as if nothing had been answered;
        // the empty one records that an empty password was given.
        if (password.isNull())
            password = QByteArray("");
        conn = connetti(password);
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection and has to be copied before PQfinish frees it.
        const QString perche = testo(PQerrorMessage(conn));
        PQfinish(conn);
        password.fill('\0');
        throw Errore(QStringLiteral("Impossibile aprire il database condiviso: %1").arg(perche));
    }
    // From here the object owns the connection, so if one of the preparations throws, the
    // destructor closes it. The constructor is private, which is why make_unique cannot be used.
    std::unique_ptr<DatabaseCondiviso> db(new DatabaseCondiviso(conn, conninfo, std::move(password)));
    // The schema must come first: preparaGeometria reads zeq_schema.srid and looks up zeq_punti,
    // and either would be missing in a new database.
    db->preparaSchema();
    db->preparaGeometria();
    db->ascolta();
    return db;
}

DatabaseCondiviso::DatabaseCondiviso(pg_conn *conn, QByteArray connessione, QByteArray password)
    : m_conn(conn), m_connessione(std::move(connessione)), m_password(std::move(password))
{
    // The processor belongs to the PGconn, not to this object, so riconnetti has to set it again
    // on the new connection.
    PQsetNoticeProcessor(m_conn, zittisci, nullptr);
}

DatabaseCondiviso::~DatabaseCondiviso()
{
    // The notifier goes before PQfinish closes the socket it watches. It has no parent object, so
    // it must be deleted by hand.
    delete m_notifiche;
    PQfinish(m_conn);
    m_password.fill('\0');
}

QString DatabaseCondiviso::descrizione() const
{
    const QString host = testo(PQhost(m_conn));
    // A Unix socket's folder says nothing to the user: the machine's own.
    const QString dove = host.startsWith(QLatin1Char('/')) ? QStringLiteral("questo computer") : host;
    return QStringLiteral("%1 su %2:%3 (utente %4, %5)")
        .arg(testo(PQdb(m_conn)), dove, testo(PQport(m_conn)), testo(PQuser(m_conn)),
             PQsslInUse(m_conn) ? QStringLiteral("cifrata TLS") : QStringLiteral("non cifrata"));
}

bool DatabaseCondiviso::connessa() const
{
    // Asks nothing of the server: it tells the last state known here. A cut line shows only after
    // a command or the notifier has run into it.
    return !m_perso && PQstatus(m_conn) == CONNECTION_OK;
}

int DatabaseCondiviso::pidServer() const
{
    return PQbackendPID(m_conn);
}

void DatabaseCondiviso::riconnetti()
{
    // The old connection is given up before the new one is tried, so a failed attempt leaves
    // m_conn on a dead connection. It is still a valid object for PQstatus, PQerrorMessage and
    // PQfinish, and riconnetti can be called again.
    delete m_notifiche;
    m_notifiche = nullptr;
    PQfinish(m_conn);
    m_conn = connettiA(m_connessione, m_password);
    PQsetNoticeProcessor(m_conn, zittisci, nullptr);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_perso = true;
        throw Errore(
            QStringLiteral("Il database condiviso non risponde ancora: %1").arg(testo(PQerrorMessage(m_conn))));
    }
    // Cleared before the preparations, because esegui and comando refuse to work while it is set.
    m_perso = false;
    preparaSchema();
    preparaGeometria();
    ascolta();
}

void DatabaseCondiviso::fallisci(const char *diritto, const QString &azione, const QString &sqlstate,
                                 const QString &messaggio)
{
    // The loss of the connection is tested before anything else, since it decides the state of the
    // whole object. SQLSTATE class 08 covers connection errors, and codes starting with 57P cover
    // a server shutting down or ending the session.
    if (PQstatus(m_conn) != CONNECTION_OK || sqlstate.startsWith(QLatin1String("08")) ||
        sqlstate.startsWith(QLatin1String("57P"))) {
        const bool giaPerso = m_perso;
        m_perso = true;
        const QString t =
            QStringLiteral("Il database condiviso non risponde (%1): i punti mostrati restano in sola lettura "
                           "finché non ci si riconnette")
                .arg(messaggio);
        // The signal goes out only on the change from connected to lost, so a window is told once;
        // the exception is thrown every time.
        if (!giaPerso)
            emit perso(t);
        throw Errore(t);
    }
    // 42501 is insufficient privilege. When the caller named no right, the error goes on to the
    // general message at the end.
    if (sqlstate == QLatin1String("42501") && diritto)
        throw Errore(QStringLiteral("L'utente %1 non ha il diritto %2 sulla tabella zeq_punti: %3 non è permesso")
                         .arg(testo(PQuser(m_conn)), QString::fromLatin1(diritto), azione));
    // 23505, a unique violation, must be tested before the whole class 23 below, which would
    // otherwise take it.
    if (sqlstate == QLatin1String("23505"))
        throw Errore(
            QStringLiteral("Un nome è già presente nel database condiviso (%1): nessun punto aggiunto").arg(messaggio));
    // The other integrity errors: a sheet of 300, for example, breaks its CHECK with 23514. A name
    // longer than varchar(20) is 22001, not class 23, and gets the general message.
    if (sqlstate.startsWith(QLatin1String("23")))
        throw Errore(QStringLiteral("Il database condiviso rifiuta il punto (%1): %2").arg(azione, messaggio));
    throw Errore(QStringLiteral("Errore del database condiviso (%1): %2").arg(azione, messaggio));
}

DatabaseCondiviso::Risultato DatabaseCondiviso::esegui(const char *sql, const std::vector<QByteArray> &parametri,
                                                       const char *diritto, const QString &azione)
{
    if (m_perso)
        throw Errore(QStringLiteral("Il database condiviso non è connesso: riconnettersi per %1").arg(azione));
    // Only pointers are gathered: the bytes stay in parametri, which outlives the call. An empty
    // QByteArray still gives a pointer to a terminated empty string, so an empty note is sent as
    // '' and never as NULL.
    std::vector<const char *> valori;
    for (const QByteArray &p : parametri)
        valori.push_back(p.constData());
    // The server infers the parameter types, and everything travels as text. The extended protocol
    // used here accepts one statement only; a text with several goes to comando.
    PtrRisultato r(PQexecParams(m_conn, sql, int(valori.size()), nullptr, valori.data(), nullptr, nullptr, 0));
    // A null result means libpq itself could not send or allocate. It is treated as a fatal error,
    // and the message then comes from the connection.
    const ExecStatusType stato = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (stato != PGRES_COMMAND_OK && stato != PGRES_TUPLES_OK) {
        const QString sqlstate = r ? testo(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)) : QString();
        const QString messaggio = r ? testo(PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY)) : QString();
        fallisci(diritto, azione, sqlstate, messaggio.isEmpty() ? testo(PQerrorMessage(m_conn)) : messaggio);
    }
    notificheInCoda();
    return Risultato{std::move(r)};
}

void DatabaseCondiviso::notificheInCoda()
{
    // A notice that arrived with a command's answer is already read off the
    // socket, which will not wake the notifier for it: said from here, once
    // control is back in the event loop (the grid may be asking for a page).
    bool arrivata = false;
    // Empties the queue, so any number of notices that came with one answer lead to a single
    // cambiato.
    while (PGnotify *n = PQnotifies(m_conn)) {
        arrivata = true;
        PQfreemem(n);
    }
    if (arrivata)
        QMetaObject::invokeMethod(this, &DatabaseCondiviso::cambiato, Qt::QueuedConnection);
}

void DatabaseCondiviso::comando(const char *sql, const char *diritto, const QString &azione)
{
    if (m_perso)
        throw Errore(QStringLiteral("Il database condiviso non è connesso"));
    // Several statements in one go: the simple protocol.
    PtrRisultato r(PQexec(m_conn, sql));
    // PQexec returns the last statement's result, or that of the one that failed, after which the
    // rest of the text is not run.
    const ExecStatusType stato = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (stato != PGRES_COMMAND_OK && stato != PGRES_TUPLES_OK) {
        const QString sqlstate = r ? testo(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)) : QString();
        const QString messaggio = r ? testo(PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY)) : QString();
        // A failed statement leaves a transaction to be ended.
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            PtrRisultato(PQexec(m_conn, "ROLLBACK"));
        fallisci(diritto, azione.isEmpty() ? QStringLiteral("preparazione") : azione, sqlstate,
                 messaggio.isEmpty() ? testo(PQerrorMessage(m_conn)) : messaggio);
    }
    notificheInCoda();
}

void DatabaseCondiviso::preparaSchema()
{
    // Returns -1 when zeq_schema does not exist. to_regclass answers NULL for a missing table
    // instead of failing, which matters on the second call: an error there would abort the open
    // transaction.
    const auto versione = [this]() -> int {
        const QString azione = QStringLiteral("leggere la versione dello schema");
        if (PQgetisnull(esegui("SELECT to_regclass('zeq_schema')", {}, nullptr, azione).r.get(), 0, 0))
            return -1;
        const Risultato r = esegui("SELECT max(versione) FROM zeq_schema", {}, "SELECT", azione);
        return r.righe() && !PQgetisnull(r.r.get(), 0, 0) ? int(r.intero(0, 0)) : 0;
    };
    const auto troppoNuovo = [](int v) {
        return Errore(QStringLiteral("Il database condiviso ha lo schema versione %1, più recente della %2 che questo "
                                     "programma conosce: aggiornare il programma")
                          .arg(QString::number(v), QString::number(VersioneSchema)));
    };
    // The usual case, a schema already up to date, ends here without opening a transaction or
    // taking the lock.
    int v = versione();
    if (v == VersioneSchema)
        return;
    if (v > VersioneSchema)
        throw troppoNuovo(v);
    // Two desks starting at once: one prepares, the other waits and finds it done.
    comando("BEGIN; SELECT pg_advisory_xact_lock(7206541)");
    try {
        // Read again now that the lock is held, as another desk may have done the work during the
        // wait. If so the loop below has nothing to run and COMMIT just releases the lock.
        v = versione();
        if (v > VersioneSchema)
            throw troppoNuovo(v);
        // With no schema v is -1 and all the steps run from Passi[0]. From version 2, Passi[2] and
        // Passi[3] run, recording versions 3 and 4.
        for (int passo = std::max(v, 0); passo < VersioneSchema; ++passo) {
            comando(Passi[passo], "CREATE", QStringLiteral("creare o aggiornare lo schema"));
            // Written in the same transaction as the step itself, so a failure leaves neither a
            // half-made schema nor a version that does not match it.
            esegui("UPDATE zeq_schema SET versione = $1", {QByteArray::number(passo + 1)}, "UPDATE",
                   QStringLiteral("aggiornare lo schema"));
        }
        comando("COMMIT");
    } catch (...) {
        // comando has already rolled back when its own statement failed, whereas esegui leaves the
        // transaction open; hence the check.
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PtrRisultato(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

void DatabaseCondiviso::preparaGeometria()
{
    const QString azione = QStringLiteral("preparare la geometria dei punti");
    const Risultato r =
        esegui("SELECT (SELECT srid FROM zeq_schema LIMIT 1),"
               " EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'postgis'),"
               " EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'zeq_punti'::regclass AND attname = 'geom'"
               "   AND NOT attisdropped),"
               " pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = 'zeq_punti'::regclass), 'USAGE')",
               {}, "SELECT", azione);
    const bool conSrid = !PQgetisnull(r.r.get(), 0, 0);
    const qint64 srid = conSrid ? r.intero(0, 0) : 0;
    const bool postgis = r.testo(0, 1) == QLatin1String("t");
    const bool haGeometria = r.testo(0, 2) == QLatin1String("t");
    const bool proprietario = r.testo(0, 3) == QLatin1String("t");
    // Without the extension the geometry type does not exist, and only the owner may alter the
    // table. Other users carry on with the table as it is, and no error is raised.
    if (!postgis || !proprietario)
        return;
    if (haGeometria && conSrid) {
        // The geometry's system as the column declares it.
        const Risultato g = esegui("SELECT srid FROM geometry_columns WHERE f_table_schema = current_schema() "
                                   "AND f_table_name = 'zeq_punti' AND f_geometry_column = 'geom'",
                                   {}, "SELECT", azione);
        if (g.righe() && g.intero(0, 0) == srid)
            return;
    }
    // What remains needs work: a column in another system is remade, a column with no srid set is
    // only dropped, and a missing column with srid set is created. Dropping the column takes its
    // index with it.
    if (!haGeometria && !conSrid)
        return;
    // Made again in the system now set (or dropped when none is): a
    // column computed from X and Y, so no client can make them disagree.
    comando("BEGIN; SELECT pg_advisory_xact_lock(7206541); ALTER TABLE zeq_punti DROP COLUMN IF EXISTS geom", "ALTER",
            azione);
    try {
        if (conSrid) {
            // A type modifier in ALTER TABLE cannot be a $1 parameter, so the number is written
            // into the text; coming from an integer, it can hold nothing but digits and a sign.
            const QByteArray n = QByteArray::number(srid);
            const QByteArray sql = "ALTER TABLE zeq_punti ADD COLUMN geom geometry(Point, " + n +
                                   ") GENERATED ALWAYS AS (ST_SetSRID(ST_MakePoint(y, x), " + n +
                                   ")) STORED; CREATE INDEX zeq_punti_geom ON zeq_punti USING gist (geom)";
            comando(sql.constData(), "ALTER", azione);
        }
        // The drop and the new column become visible together, so other sessions never find the
        // table between the two.
        comando("COMMIT", nullptr, azione);
    } catch (...) {
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PtrRisultato(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

void DatabaseCondiviso::ascolta()
{
    // The channel must be the one that the trigger function of schema step 2 names in pg_notify.
    comando("LISTEN zeq_punti");
    delete m_notifiche;
    // Tied to the socket of the current connection, so every new connection needs a new notifier.
    m_notifiche = new QSocketNotifier(PQsocket(m_conn), QSocketNotifier::Read);
    connect(m_notifiche, &QSocketNotifier::activated, this, &DatabaseCondiviso::leggiNotifiche);
}

void DatabaseCondiviso::leggiNotifiche()
{
    // PQconsumeInput takes the waiting bytes off the socket. Without it the socket would stay
    // readable, and the notifier would fire again and again with PQnotifies finding nothing.
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        // A closed socket also counts as readable, so the notifier would keep firing. It stays off
        // until riconnetti replaces it.
        m_notifiche->setEnabled(false);
        if (!m_perso) {
            m_perso = true;
            emit perso(QStringLiteral("Il database condiviso non risponde (%1): i punti mostrati restano in sola "
                                      "lettura finché non ci si riconnette")
                           .arg(testo(PQerrorMessage(m_conn))));
        }
        return;
    }
    bool arrivata = false;
    while (PGnotify *n = PQnotifies(m_conn)) {
        arrivata = true;
        PQfreemem(n);
    }
    // Emitted directly, unlike in notificheInCoda: this slot runs from the event loop, not in the
    // middle of someone's query.
    if (arrivata)
        emit cambiato();
}

TRecordPunto DatabaseCondiviso::recordDi(const Riga &riga)
{
    TRecordPunto r;
    r.setNome(riga.nome);
    r.setX(riga.x);
    r.setY(riga.y);
    // The cast loses nothing for rows of the table, whose CHECK keeps the sheet within 0..255.
    r.setFoglio(static_cast<std::uint8_t>(riga.foglio));
    r.setNote(riga.note);
    return r;
}

std::optional<QString> DatabaseCondiviso::rifiutoRecord(const TRecordPunto &r)
{
    if (haControlli(r.Nome()))
        return QStringLiteral("il nome contiene caratteri di controllo");
    // The table refuses the same values: PostgreSQL sorts NaN above Infinity, so x < 'Infinity'
    // shuts out both. Checking here gives a message that names the point.
    if (!std::isfinite(r.X()) || !std::isfinite(r.Y()))
        return QStringLiteral("una coordinata non è un numero");
    if (haControlli(r.Note()))
        return QStringLiteral("le note contengono caratteri di controllo");
    return std::nullopt;
}

bool DatabaseCondiviso::aggiungi(const TRecordPunto &record)
{
    if (const auto no = rifiutoRecord(record))
        throw Errore(QStringLiteral("Il punto %1 non può andare nel database condiviso: %2").arg(record.Nome(), *no));
    const Risultato r = esegui("INSERT INTO zeq_punti (nome, x, y, foglio, note) VALUES ($1, $2, $3, $4, $5) "
                               "ON CONFLICT (nome) DO NOTHING",
                               {record.Nome().toUtf8(), numero(record.X()), numero(record.Y()),
                                QByteArray::number(record.Foglio()), record.Note().toUtf8()},
                               "INSERT", QStringLiteral("aggiungere punti"));
    // A name already stored inserts no row and gives false, not an error. The skipped insert may
    // still use up an id, so ids can have gaps: they serve for order, not for counting.
    return r.toccate() == 1;
}

bool DatabaseCondiviso::cancella(const QString &nome)
{
    const Risultato r =
        esegui("DELETE FROM zeq_punti WHERE nome = $1", {nome.toUtf8()}, "DELETE", QStringLiteral("cancellare punti"));
    // The comparison is on nome as written, capitals included; chiave serves only for sorting. As
    // nome is unique, at most one row goes.
    return r.toccate() > 0;
}

std::optional<TRecordPunto> DatabaseCondiviso::cerca(const QString &nome)
{
    const Risultato r = esegui("SELECT nome, x, y, foglio, note FROM zeq_punti WHERE nome = $1", {nome.toUtf8()},
                               "SELECT", QStringLiteral("leggere i punti"));
    if (!r.righe())
        return std::nullopt;
    // The columns of the SELECT follow the order of Riga's members, which this initialisation
    // depends on; leggiTutti and pagina do the same.
    return recordDi({r.testo(0, 0), r.reale(0, 1), r.reale(0, 2), int(r.intero(0, 3)), r.testo(0, 4)});
}

std::size_t DatabaseCondiviso::aggiungiTutti(const std::vector<TRecordPunto> &record)
{
    return aggiungiTutti(record, {});
}

void DatabaseCondiviso::aggiungiNuovi(const std::vector<TRecordPunto> &record)
{
    // The count is not needed: with soloNuovi either every point goes in or an exception leaves
    // none.
    aggiungiTutti(record, {}, true);
}

std::size_t DatabaseCondiviso::aggiungiTutti(const std::vector<TRecordPunto> &record,
                                             const std::function<void(std::size_t)> &avanzamento, bool soloNuovi,
                                             QStringList *saltati)
{
    if (record.empty())
        return 0;
    // The whole list is checked before the transaction opens, so a bad point at the end costs no
    // transfer and leaves nothing to undo.
    for (const TRecordPunto &r : record)
        if (const auto no = rifiutoRecord(r))
            throw Errore(QStringLiteral("Il punto %1 non può andare nel database condiviso: %2: nessun punto aggiunto")
                             .arg(r.Nome(), *no));
    const QString azione = QStringLiteral("importare punti");
    // COPY cannot skip names already present, so the points land first in a table of this
    // session's own. Its column n numbers them as they arrive and so keeps the list's order for
    // the inserts below.
    comando("BEGIN; CREATE TEMP TABLE zeq_arrivo (n bigserial, nome text, x float8, y float8, foglio smallint, "
            "note text) ON COMMIT DROP",
            "TEMPORARY", azione);
    try {
        {
            PtrRisultato r(PQexec(m_conn, "COPY zeq_arrivo (nome, x, y, foglio, note) FROM STDIN"));
            if (PQresultStatus(r.get()) != PGRES_COPY_IN)
                fallisci(nullptr, azione, testo(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)),
                         testo(PQerrorMessage(m_conn)));
        }
        QByteArray blocco;
        constexpr std::size_t PerBlocco = 8192;
        std::size_t inviati = 0;
        bool ok = true;
        for (std::size_t i = 0; i < record.size() && ok; ++i) {
            const TRecordPunto &r = record[i];
            campoCopia(blocco, r.Nome().toUtf8());
            blocco += '\t';
            blocco += numero(r.X());
            blocco += '\t';
            blocco += numero(r.Y());
            blocco += '\t';
            blocco += QByteArray::number(r.Foglio());
            blocco += '\t';
            campoCopia(blocco, r.Note().toUtf8());
            blocco += '\n';
            // Sends full blocks and the last partial one. With 20000 points it sends after 8192,
            // 16384 and 20000, and avanzamento hears those three numbers.
            if ((i + 1) % PerBlocco == 0 || i + 1 == record.size()) {
                ok = PQputCopyData(m_conn, blocco.constData(), int(blocco.size())) == 1;
                blocco.clear();
                inviati = i + 1;
                if (ok && avanzamento)
                    avanzamento(inviati);
            }
        }
        if (ok)
            ok = PQputCopyEnd(m_conn, nullptr) == 1;
        // Sending only hands over bytes; whether the server accepted the rows is known from this
        // result.
        PtrRisultato fine(PQgetResult(m_conn));
        const QString sqlstate = testo(PQresultErrorField(fine.get(), PG_DIAG_SQLSTATE));
        const QString messaggio = testo(PQresultErrorField(fine.get(), PG_DIAG_MESSAGE_PRIMARY));
        const bool copiato = ok && PQresultStatus(fine.get()) == PGRES_COMMAND_OK;
        // libpq accepts no further command until PQgetResult has returned null, so the rest is
        // drained even after an error, before anything is thrown.
        while (PGresult *altro = PQgetResult(m_conn))
            PQclear(altro);
        if (!copiato)
            fallisci(nullptr, azione, sqlstate, messaggio.isEmpty() ? testo(PQerrorMessage(m_conn)) : messaggio);
        if (soloNuovi) {
            // Looks for the names first so that the message can list them, up to 20. A name stored
            // between this query and the insert, or repeated within the list, is still caught by
            // the unique constraint.
            const Risultato presenti = esegui("SELECT DISTINCT a.nome FROM zeq_arrivo a JOIN zeq_punti p USING (nome) "
                                              "ORDER BY 1 LIMIT 20",
                                              {}, "SELECT", azione);
            if (presenti.righe()) {
                QStringList nomi;
                for (int i = 0; i < presenti.righe(); ++i)
                    nomi << presenti.testo(i, 0);
                throw Errore(QStringLiteral("Nel frattempo sono stati memorizzati nel database condiviso i punti %1: "
                                            "nessun punto aggiunto")
                                 .arg(nomi.join(QStringLiteral(", "))));
            }
        }
        // Without ON CONFLICT a name that arrives meanwhile (or twice in the
        // list) fails the whole insert.
        std::size_t aggiunti = 0;
        if (saltati && !soloNuovi) {
            // The names skipped, said by the insert itself: a colleague's
            // stored meanwhile is among them.  A point is added when it is
            // the first of its name in the list and its name went in.
            const Risultato r = esegui("WITH nuovi AS (INSERT INTO zeq_punti (nome, x, y, foglio, note) "
                                       "SELECT nome, x, y, foglio, note FROM zeq_arrivo ORDER BY n "
                                       "ON CONFLICT (nome) DO NOTHING RETURNING nome) "
                                       "SELECT a.nome FROM (SELECT nome, n, row_number() OVER (PARTITION BY nome "
                                       "ORDER BY n) AS k FROM zeq_arrivo) a "
                                       "WHERE a.k > 1 OR NOT EXISTS (SELECT 1 FROM nuovi WHERE nuovi.nome = a.nome) "
                                       "ORDER BY a.n",
                                       {}, "INSERT", azione);
            // With the list A, B, A and B already stored, only the first A goes in. B is missing
            // from nuovi and the second A has k = 2, so saltati receives B, A.
            for (int i = 0; i < r.righe(); ++i)
                *saltati << r.testo(i, 0);
            // The statement returns the skipped rows, so those added are the difference: in the
            // same example 3 - 2 = 1.
            aggiunti = record.size() - std::size_t(r.righe());
        } else {
            const Risultato r = esegui(soloNuovi ? "INSERT INTO zeq_punti (nome, x, y, foglio, note) "
                                                   "SELECT nome, x, y, foglio, note FROM zeq_arrivo ORDER BY n"
                                                 : "INSERT INTO zeq_punti (nome, x, y, foglio, note) "
                                                   "SELECT nome, x, y, foglio, note FROM zeq_arrivo ORDER BY n "
                                                   "ON CONFLICT (nome) DO NOTHING",
                                       {}, "INSERT", azione);
            aggiunti = static_cast<std::size_t>(r.toccate());
        }
        // Also drops zeq_arrivo and lets the trigger's notice go out, since PostgreSQL delivers
        // notices at commit. The VACUUM has to come after it, because it cannot run inside a
        // transaction; its result is ignored, the points being stored already.
        comando("COMMIT", nullptr, azione);
        // After many new rows, the map of pages all visible lets the grid's
        // pages come from the indexes alone at once, rather than when the
        // server's autovacuum gets to it.  Only the table's owner may: for
        // the others it waits for autovacuum.
        if (aggiunti >= 10000)
            PtrRisultato(PQexec(m_conn, "VACUUM (ANALYZE) zeq_punti"));
        return aggiunti;
    } catch (...) {
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PtrRisultato(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

std::vector<TRecordPunto> DatabaseCondiviso::leggiTutti()
{
    const Risultato r = esegui("SELECT nome, x, y, foglio, note FROM zeq_punti ORDER BY id", {}, "SELECT",
                               QStringLiteral("leggere i punti"));
    std::vector<TRecordPunto> punti;
    punti.reserve(std::size_t(r.righe()));
    for (int i = 0; i < r.righe(); ++i)
        punti.push_back(recordDi({r.testo(i, 0), r.reale(i, 1), r.reale(i, 2), int(r.intero(i, 3)), r.testo(i, 4)}));
    return punti;
}

qint64 DatabaseCondiviso::conta()
{
    const Risultato r = esegui("SELECT count(*) FROM zeq_punti", {}, "SELECT", QStringLiteral("leggere i punti"));
    return r.intero(0, 0);
}

std::vector<DatabaseCondiviso::Riga> DatabaseCondiviso::pagina(Ordine ordine, qint64 inizio, int quante)
{
    // The page's numbers first, from the order's index alone (skipping
    // rows there is cheap), then their points.
    const QByteArray colonne = ordineSql(ordine);
    QByteArray esterno = colonne;
    // A plain text replacement, which works because none of the three column names contains
    // another: "chiave, foglio, id" becomes "s.chiave, s.foglio, s.id". The prefix is needed
    // because s and t share these names, and the outer ORDER BY because a join does not keep the
    // order of its input.
    esterno.replace("chiave", "s.chiave").replace("foglio", "s.foglio").replace("id", "s.id");
    const QByteArray sql = "SELECT t.nome, t.x, t.y, t.foglio, t.note FROM (SELECT " + colonne +
                           " FROM zeq_punti ORDER BY " + colonne +
                           " OFFSET $1 LIMIT $2) s JOIN zeq_punti t USING (id) "
                           "ORDER BY " +
                           esterno;
    // inizio counts the rows to skip: 200 with quante 50 gives the 201st to the 250th. Past the
    // end the page is short or empty, without an error.
    const Risultato r = esegui(sql.constData(), {QByteArray::number(inizio), QByteArray::number(quante)}, "SELECT",
                               QStringLiteral("leggere i punti"));
    std::vector<Riga> righe;
    righe.reserve(std::size_t(r.righe()));
    for (int i = 0; i < r.righe(); ++i)
        righe.push_back({r.testo(i, 0), r.reale(i, 1), r.reale(i, 2), int(r.intero(i, 3)), r.testo(i, 4)});
    return righe;
}

namespace condiviso {

std::shared_ptr<DatabaseCondiviso> usa(const QString &connessione, const DatabaseCondiviso::ChiediPassword &chiedi)
{
    // If opening throws, the next line is not reached and the archive in use stays as it was.
    std::shared_ptr<DatabaseCondiviso> db = DatabaseCondiviso::apri(connessione, chiedi);
    database::impostaArchivio(db);
    return db;
}

std::shared_ptr<DatabaseCondiviso> inUso()
{
    // Null both when no shared archive is set and when the one set is of another type.
    return std::dynamic_pointer_cast<DatabaseCondiviso>(database::archivioCondiviso());
}

void tornaAlFile()
{
    // Whoever still holds the pointer from usa or inUso keeps the object and its connection alive;
    // the connection closes when the last holder lets go.
    database::impostaArchivio(nullptr);
}

} // namespace condiviso
