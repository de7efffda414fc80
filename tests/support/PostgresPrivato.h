#pragma once

// A PostgreSQL server of the test's own: a cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder (no TCP
// port at all), started here and stopped when the object goes.  The
// machine's own server, if any, is never touched.  PostgreSQL refuses to run
// as root: run as root (a CI container), the server runs as the system user
// "postgres" that the postgresql package makes, and the folder is handed to
// it.
//
// Local connections are trusted, except for the role "cifrato", which must
// give its password (SCRAM): the test of what the program keeps of one.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

class PostgresPrivato
{
public:
    static inline const QString Superutente = QStringLiteral("zeq");
    static inline const QString Database = QStringLiteral("zeq");
    static constexpr int Porta = 5432; // names the socket only

    // As root the folder is made in /tmp, which the user postgres can always
    // reach (a TMPDIR under /root it could not).
    PostgresPrivato()
        : m_cartella((::geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath()) + QStringLiteral("/zeq-pg-XXXXXX"))
    {
    }

    ~PostgresPrivato()
    {
        if (m_server && m_server->state() != QProcess::NotRunning) {
            // SIGINT: the fast shutdown.
            ::kill(pid_t(m_server->processId()), SIGINT);
            if (!m_server->waitForFinished(20000)) {
                m_server->kill();
                m_server->waitForFinished(5000);
            }
        }
    }

    const QString &errore() const { return m_errore; }
    QString cartellaSocket() const { return m_cartella.path(); }
    // A libpq connection string to the test database as role (the superuser
    // by default).
    QString connessione(const QString &ruolo = Superutente, const QString &database = Database) const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(cartellaSocket(), QString::number(Porta), database, ruolo);
    }

    bool avvia()
    {
        if (!m_cartella.isValid())
            return fallito(QStringLiteral("cartella temporanea non creata"));
        m_bin = cartellaProgrammi();
        if (m_bin.isEmpty())
            return fallito(QStringLiteral("initdb non trovato (pacchetto postgresql; scripts/install-deps.sh)"));
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw)
                return fallito(QStringLiteral("utente postgres mancante: il server non gira come root"));
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
            if (::chown(QFile::encodeName(m_cartella.path()).constData(), m_uid, m_gid) != 0)
                return fallito(QStringLiteral("cartella non ceduta all'utente postgres"));
        }
        const QString dati = m_cartella.path() + QStringLiteral("/dati");
        QProcess initdb;
        prepara(initdb);
        initdb.setProcessChannelMode(QProcess::MergedChannels);
        initdb.start(m_bin + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), dati, QStringLiteral("-U"), Superutente, QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--auth-local=trust"),
                      QStringLiteral("--auth-host=reject"), QStringLiteral("--no-sync")});
        if (!initdb.waitForFinished(120000) || initdb.exitCode() != 0)
            return fallito(QStringLiteral("initdb: ") + QString::fromLocal8Bit(initdb.readAll()));
        {
            QFile hba(dati + QStringLiteral("/pg_hba.conf"));
            if (!hba.open(QIODevice::ReadOnly))
                return fallito(QStringLiteral("pg_hba.conf illeggibile"));
            const QByteArray resto = hba.readAll();
            hba.close();
            if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return fallito(QStringLiteral("pg_hba.conf non scrivibile"));
            hba.write("local all cifrato scram-sha-256\n" + resto);
        }
        m_server = std::make_unique<QProcess>();
        prepara(*m_server);
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        m_server->start(m_bin + QStringLiteral("/postgres"),
                        {QStringLiteral("-D"), dati, QStringLiteral("-k"), m_cartella.path(), QStringLiteral("-p"),
                         QString::number(Porta), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                         QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                         QStringLiteral("max_connections=30")});
        if (!m_server->waitForStarted(10000))
            return fallito(QStringLiteral("postgres non parte: ") + m_server->errorString());
        for (int i = 0; i < 300; ++i) {
            if (psql(QStringLiteral("SELECT 1"), QStringLiteral("postgres")))
                return psql(QStringLiteral("CREATE DATABASE ") + Database, QStringLiteral("postgres"));
            if (m_server->state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        m_server->waitForFinished(100);
        return fallito(QStringLiteral("il server non risponde: ") + QString::fromLocal8Bit(m_server->readAll()));
    }

    // Runs SQL as the superuser (psql, stopping at the first error); false
    // with errore() on failure.
    bool psql(const QString &sql, const QString &database = Database)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The SQL is UTF-8 whatever the test's locale.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        p.setProcessEnvironment(env);
        p.start(m_bin + QStringLiteral("/psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("-h"), cartellaSocket(), QStringLiteral("-p"), QString::number(Porta),
                 QStringLiteral("-U"), Superutente, QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_errore = QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    }

private:
    static QString cartellaProgrammi()
    {
        const QStringList versioni =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = versioni.rbegin(); it != versioni.rend(); ++it) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        return {};
    }

    void prepara(QProcess &p) const
    {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        const bool cambia = ::geteuid() == 0;
        p.setWorkingDirectory(m_cartella.path());
        // The server goes with the test, even when the test dies.
        p.setChildProcessModifier([uid, gid, cambia] {
            if (cambia) {
                ::setgroups(0, nullptr);
                if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
            }
            ::prctl(PR_SET_PDEATHSIG, SIGINT);
        });
    }

    bool fallito(const QString &perche)
    {
        m_errore = perche;
        return false;
    }

    QTemporaryDir m_cartella;
    QString m_bin;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    std::unique_ptr<QProcess> m_server;
    QString m_errore;
};
