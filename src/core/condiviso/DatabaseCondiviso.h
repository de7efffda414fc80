#pragma once

#include "database/ArchivioPunti.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct pg_conn;

// The firm's known points on a PostgreSQL server, reached through libpq.
//
// The connection is what libpq understands: "service=NAME" (pg_service.conf)
// or a connection string (host, port, dbname, user, sslmode...).  libpq
// finds the password by its own means (.pgpass, the service file, PGPASSWORD);
// only when the server asks for one that libpq has not got is it asked for,
// and then it stays in this object's memory (for reconnecting) and is wiped
// when the object goes.  Nothing here writes it anywhere.  TLS is as the
// connection's sslmode says (libpq's default: "prefer").
//
// On opening, the schema is created when missing (table zeq_punti: name
// unique, X, Y, sheet, note, who added the point and when; zeq_schema holds
// its version and, when set, the points' coordinate system), upgraded when
// older, and refused when newer.  With PostGIS in the database and the
// coordinate system set, the table also carries a point geometry for GIS.  The server
// holds the same rules as the point dialog: a name of at most 20 and a note
// of at most 40 characters without control characters, a sheet 0..255.
//
// Every failure throws Errore in Italian: a missing right names it (INSERT,
// DELETE, SELECT on zeq_punti); a connection gone says so, and the object
// then refuses everything until riconnetti().
class DatabaseCondiviso : public QObject, public ArchivioPunti
{
    Q_OBJECT
public:
    static constexpr int VersioneSchema = 4;
    static inline const char *const Tabella = "zeq_punti";

    // Asked for the password with a line naming user and server; nullopt
    // gives up.
    using ChiediPassword = std::function<std::optional<QByteArray>(const QString &richiesta)>;

    // Whether a connection text carries a password (password=..., or a URI's
    // user:password@): the command line refuses one, which any user of the
    // machine could read in the process list.
    static bool haPassword(const QString &connessione);

    // Connects and prepares the schema; throws Errore on any refusal.
    static std::unique_ptr<DatabaseCondiviso> apri(const QString &connessione, const ChiediPassword &chiedi = {});
    ~DatabaseCondiviso() override;

    // "dbname su host:porta (utente user, TLS|senza TLS)".
    QString descrizione() const override;
    bool connessa() const;
    // Connects again after a loss, with the same parameters; throws Errore
    // when the server still cannot be reached.
    void riconnetti();

    bool aggiungi(const TRecordPunto &record) override;
    bool cancella(const QString &nome) override;
    std::optional<TRecordPunto> cerca(const QString &nome) override;
    std::size_t aggiungiTutti(const std::vector<TRecordPunto> &record) override;
    void aggiungiNuovi(const std::vector<TRecordPunto> &record) override;
    std::vector<TRecordPunto> leggiTutti() override;

    // The import itself: COPY into a temporary table, then the new names into
    // zeq_punti, in one transaction.  After each block of points sent,
    // avanzamento (when given) hears how many have gone.
    // With soloNuovi a name present refuses them all (aggiungiNuovi);
    // otherwise those present (or earlier in the list) are skipped, and,
    // with saltati given, named there in the list's order.
    std::size_t aggiungiTutti(const std::vector<TRecordPunto> &record,
                              const std::function<void(std::size_t)> &avanzamento, bool soloNuovi = false,
                              QStringList *saltati = nullptr);

    // The grid's view of the table: how many points, and a page of them in an
    // order, without reading the rest.
    // Ties in the order of addition; NomeFoglio: by name, equal names by
    // sheet; FoglioNome: by sheet, equal sheets by name.
    enum class Ordine { Inserimento, Nome, Foglio, NomeFoglio, FoglioNome };
    struct Riga
    {
        QString nome;
        double x = 0, y = 0;
        int foglio = 0;
        QString note;
    };
    qint64 conta();
    std::vector<Riga> pagina(Ordine ordine, qint64 inizio, int quante);

    // The server process serving this connection (the fault tests stop it).
    int pidServer() const;

    // A point as the file's record keeps it.
    static TRecordPunto recordDi(const Riga &riga);
    // Why a record may not go to the server (nullopt when it may): the
    // point dialog's rules on a record already made.
    static std::optional<QString> rifiutoRecord(const TRecordPunto &record);

signals:
    // A point added or deleted by anyone (this program too): LISTEN/NOTIFY.
    void cambiato();
    // The connection was lost.
    void perso(const QString &messaggio);

private:
    DatabaseCondiviso(pg_conn *conn, QByteArray connessione, QByteArray password);
    struct Risultato;
    Risultato esegui(const char *sql, const std::vector<QByteArray> &parametri, const char *diritto,
                     const QString &azione);
    void comando(const char *sql, const char *diritto = nullptr, const QString &azione = {});
    [[noreturn]] void fallisci(const char *diritto, const QString &azione, const QString &sqlstate,
                               const QString &messaggio);
    void preparaSchema();
    // Where the database has PostGIS and its administrator has set the
    // points' coordinate system (zeq_schema.srid, an EPSG code), the table
    // carries a point geometry (easting Y, northing X) computed from X and Y,
    // remade when the system changes; done by the table's owner only.
    void preparaGeometria();
    void ascolta();
    void leggiNotifiche();
    void notificheInCoda();

    pg_conn *m_conn;
    QByteArray m_connessione;
    QByteArray m_password;
    QSocketNotifier *m_notifiche = nullptr;
    bool m_perso = false;
};

namespace condiviso {

// Opens the shared database and puts it in use for every routine of the
// point database (the one in use before goes, once this one has opened).
std::shared_ptr<DatabaseCondiviso> usa(const QString &connessione,
                                       const DatabaseCondiviso::ChiediPassword &chiedi = {});
// The shared database in use; nullptr while the file is.
std::shared_ptr<DatabaseCondiviso> inUso();
// Back to the database file.
void tornaAlFile();

} // namespace condiviso
