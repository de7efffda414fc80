/*
 * Runs a print server that a test can fill with queues and whose output it can read back as PDF
 * files. The constructor only sets the environment; avvia() then writes the configuration, starts
 * the process, waits until it answers and adds the default queue, after which queues can be added,
 * removed and queried through the CUPS command-line tools. A printed job passes through the server
 * to a shell script that leaves it where documenti() looks. Whatever goes wrong during set-up or a
 * queue change passes through fallito(), which keeps the reason for errore(). The temporary folder
 * must outlive the process, so the destructor stops the daemon before the folder is removed.
 */
#pragma once

// A CUPS daemon of the test's own: configuration, spool, logs and socket in a
// temporary folder, reached through CUPS_SERVER, started and stopped here.
// The machine's own CUPS set-up is never touched.  Its queue "zeq" takes PDF
// and hands every job's document to a backend that stores it in a folder of
// the test as <job number>.pdf.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

class CupsPrivato
{
public:
    static inline const QString Coda = QStringLiteral("zeq");

    // The queue's page, in points: A4 with this printable area.
    static constexpr double LarghezzaPagina = 595, AltezzaPagina = 842;
    // These numbers must agree with the ImageableArea line of the printer description below, which
    // gives corners instead of margins: 18 36 577 806, where 577 = 595 - 18 and 806 = 842 - 36.
    static constexpr double MargineSinistro = 18, MargineBasso = 36, MargineDestro = 18, MargineAlto = 36;

    // Points the CUPS client library at the private daemon.  Call before the
    // QApplication exists: Qt's print support settles on a server when it
    // first asks for printers.
    CupsPrivato() : m_cartella(QDir::tempPath() + QStringLiteral("/zeq-cups-XXXXXX"))
    {
        // The CUPS library takes a value that begins with a slash as the path of a local socket,
        // not as a host name.
        qputenv("CUPS_SERVER", QFile::encodeName(socket()));
        // client.conf and lpoptions of the machine would name other servers
        // and other default printers.
        qputenv("CUPS_SERVERROOT", QFile::encodeName(m_cartella.path()));
        // Both variables can name a default printer ahead of the server's own, which would hide
        // the queue made here.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
    }

    ~CupsPrivato()
    {
        // Null when avvia() was not called or failed before creating the process.
        if (m_cupsd) {
            m_cupsd->terminate();
            // The daemon gets ten seconds to end by itself before it is killed. Waiting matters
            // because the folder with its spool and logs is deleted right after this body.
            if (!m_cupsd->waitForFinished(10000)) {
                m_cupsd->kill();
                m_cupsd->waitForFinished(5000);
            }
        }
    }

    // Linux limits the path of a local socket to about 108 bytes, so the folder name has to stay
    // short.
    QString socket() const { return m_cartella.path() + QStringLiteral("/cups.sock"); }
    QString cartellaLavori() const { return m_cartella.path() + QStringLiteral("/lavori"); }
    // Holds the latest failure and is not cleared by a later success, so it means something only
    // after a call has returned false.
    const QString &errore() const { return m_errore; }

    // Starts the daemon and adds the queue as the default destination.  On
    // failure errore() says why (with the daemon's own log).
    bool avvia()
    {
        if (!m_cartella.isValid())
            return fallito(QStringLiteral("cartella temporanea non creata"));
        // With a list of folders given, only those are searched and PATH is not. They are named
        // because an ordinary user's PATH often lacks them.
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return fallito(QStringLiteral("cupsd non trovato (pacchetto cups; scripts/install-deps.sh)"));
        // prepara() has already recorded the reason. The process object does not exist yet, so the
        // message then holds no daemon output.
        if (!prepara())
            return false;

        m_cupsd = std::make_unique<QProcess>();
        m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
        // The daemon goes with the test, even when the test dies.
        m_cupsd->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // -f keeps the daemon in the foreground, so that the process held here is the server
        // itself and can be stopped from here. -c and -s give it the two files written by
        // prepara() in place of the system's.
        m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), percorso("cupsd.conf"), QStringLiteral("-s"),
                               percorso("cups-files.conf")});
        if (!m_cupsd->waitForStarted(10000))
            return fallito(QStringLiteral("cupsd non parte: ") + m_cupsd->errorString());

        // The process exists long before it accepts requests. The pauses add up to 15 seconds (150
        // times 100 ms), plus the time the queries take.
        for (int i = 0; i < 150; ++i) {
            if (m_cupsd->state() != QProcess::Running)
                return fallito(QStringLiteral("cupsd è terminato subito"));
            QString uscita;
            // The socket file is checked first, which avoids starting lpstat while there is
            // nothing to connect to. The file alone does not prove that the server answers, so
            // lpstat must also say so.
            if (QFile::exists(socket()) && esegui(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &uscita) &&
                uscita.contains(QStringLiteral("is running")))
                return aggiungiCoda(Coda, true);
            QThread::msleep(100);
        }
        return fallito(QStringLiteral("cupsd non risponde su ") + socket());
    }

    bool aggiungiCoda(const QString &nome, bool predefinita)
    {
        QString uscita;
        // -E after -p enables the queue and lets it accept jobs. The scheme "salva" of the device
        // address selects the script of that name in bin/backend, and the rest of the address is
        // the folder it writes to.
        if (!esegui(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), nome, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("salva:") + cartellaLavori(), QStringLiteral("-P"), percorso("zeq.ppd")},
                    &uscita))
            return fallito(QStringLiteral("lpadmin -p non riuscito: ") + uscita);
        // The default is set by a second command once the queue exists. Without predefinita the
        // server's current default is left alone.
        if (predefinita && !esegui(QStringLiteral("lpadmin"), {QStringLiteral("-d"), nome}, &uscita))
            return fallito(QStringLiteral("lpadmin -d non riuscito: ") + uscita);
        return true;
    }

    // Deleting the default queue leaves the server with no default.
    bool rimuoviCoda(const QString &nome)
    {
        QString uscita;
        // fallito() returns false, so this expression records the message and gives the result at
        // once.
        return esegui(QStringLiteral("lpadmin"), {QStringLiteral("-x"), nome}, &uscita) ||
               fallito(QStringLiteral("lpadmin -x non riuscito: ") + uscita);
    }

    bool haCoda(const QString &nome)
    {
        QString uscita;
        // An unknown queue makes lpstat fail. That is a normal answer here, so errore() is left
        // unchanged.
        return esegui(QStringLiteral("lpstat"), {QStringLiteral("-p"), nome}, &uscita);
    }

    // Jobs the server has seen, whatever their state.
    int lavori()
    {
        QString uscita;
        esegui(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")}, &uscita);
        // lpstat prints one line for each job; dropping empty parts makes an empty output count as
        // 0 and not as 1.
        return uscita.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    }

    // Stored documents, by job number.
    QStringList documenti() const
    {
        // The backend writes to a hidden .tmp name and renames it at the end, so this filter
        // leaves out documents still being written.
        QFileInfoList file = QDir(cartellaLavori()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        std::sort(file.begin(), file.end(), [](const QFileInfo &a, const QFileInfo &b) {
            // Compared as numbers, because by text 10.pdf would come before 2.pdf.
            return a.completeBaseName().toInt() < b.completeBaseName().toInt();
        });
        QStringList percorsi;
        for (const QFileInfo &f : file)
            percorsi << f.absoluteFilePath();
        return percorsi;
    }

    // The daemon's error log, for failure messages.
    QString registro() const
    {
        // The log does not exist until the daemon has started. An empty result tells fallito() to
        // leave that section out.
        QFile f(percorso("log/error_log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Only the last 4000 bytes, where the latest errors are.
        return QString::fromLocal8Bit(f.readAll().right(4000));
    }

private:
    QString percorso(const char *nome) const { return m_cartella.path() + QLatin1Char('/') + QLatin1String(nome); }

    // Builds the message from the given reason, what the daemon has printed and the end of its
    // log. It returns false in every case, so callers can record and return in one statement.
    bool fallito(const QString &perche)
    {
        m_errore = QStringLiteral("CUPS privato: ") + perche;
        // readAll empties the buffer, so a second failure shows only what was printed since the
        // first.
        if (m_cupsd)
            m_errore += QStringLiteral("\n") + QString::fromLocal8Bit(m_cupsd->readAll());
        const QString log = registro();
        if (!log.isEmpty())
            m_errore += QStringLiteral("\n--- error_log ---\n") + log;
        return false;
    }

    static bool scrivi(const QString &percorso, const QByteArray &testo, QFile::Permissions permessi)
    {
        QFile f(percorso);
        // Each step runs only if the one before succeeded, and a partial write counts as a
        // failure.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(testo) == testo.size() &&
               f.setPermissions(permessi);
    }

    // Runs a command to its end and is true only for a normal exit with code 0. The output, errors
    // included, is handed over in every case, so uscita must not be null.
    bool esegui(const QString &programma, const QStringList &argomenti, QString *uscita)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programma, argomenti);
        // Also false when the program could not be started or is still running after 30 seconds.
        const bool finito = p.waitForFinished(30000);
        *uscita = QString::fromLocal8Bit(p.readAll());
        return finito && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The order matters: the folders must exist before the links and files that go into them, and
    // everything must be in place before the daemon reads its configuration.
    bool prepara()
    {
        const QString base = m_cartella.path();
        // Filters run as the daemon's unprivileged user: it must reach the spool.
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QDir d(base);
        // mkpath also creates the parents, so "bin/backend" provides the bin folder that the links
        // below need.
        for (const char *sotto : {"bin/backend", "spool/temp", "cache", "state", "log", "lavori"})
            if (!d.mkpath(QLatin1String(sotto)))
                return fallito(QStringLiteral("cartella %1 non creata").arg(QLatin1String(sotto)));

        // The system's filters and helpers, with our backend beside them.
        const QString serverBin = QStringLiteral("/usr/lib/cups");
        for (const char *sotto : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"}) {
            const QString origine = serverBin + QLatin1Char('/') + QLatin1String(sotto);
            // A helper folder the system lacks is passed over; only a link that cannot be made is
            // an error. The backend folder is not linked, so the script is the only backend this
            // server finds.
            if (QFileInfo::exists(origine) && !QFile::link(origine, percorso("bin/") + QLatin1String(sotto)))
                return fallito(QStringLiteral("collegamento a %1 non creato").arg(origine));
        }
        // Checked now because a missing filter would otherwise show only later, as a job that
        // yields no document.
        if (!QFileInfo::exists(serverBin + QStringLiteral("/filter/pdftopdf")))
            return fallito(QStringLiteral("filtro pdftopdf assente (pacchetto cups-filters)"));

        // Owner-only execution makes a root daemon run it as root, so it may
        // write into the test's folder.
        const QByteArray backend = "#!/bin/sh\n"
                                   "# salva:<folder> - stores each job's document as <folder>/<job>.pdf\n"
                                   "[ $# -eq 0 ] && { echo 'file salva \"Unknown\" \"Cartella di prova\"'; exit 0; }\n"
                                   "dir=${DEVICE_URI#salva:}\n"
                                   "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$dir/.$1.tmp\" || exit 1\n"
                                   "mv \"$dir/.$1.tmp\" \"$dir/$1.pdf\"\n";
        // Called without arguments, the script lists its device, as CUPS expects. For a job, the
        // first argument is the job number and the sixth the document's file; without a sixth the
        // document comes from standard input. Renaming within one folder makes the PDF appear
        // complete.
        if (!scrivi(percorso("bin/backend/salva"), backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return fallito(QStringLiteral("backend non scritto"));

        // The @ signs stand for the temporary folder and are all replaced further down, so a line
        // added here must not use that character for anything else.
        QByteArray files = QByteArrayLiteral("ServerRoot @\n"
                                             "ServerBin @/bin\n"
                                             "RequestRoot @/spool\n"
                                             "TempDir @/spool/temp\n"
                                             "CacheDir @/cache\n"
                                             "StateDir @/state\n"
                                             "AccessLog @/log/access_log\n"
                                             "ErrorLog @/log/error_log\n"
                                             "PageLog @/log/page_log\n"
                                             "Printcap @/state/printcap\n"
                                             "FileDevice No\n");
        if (::geteuid() != 0) {
            // Not root: filters and backend run as the user who runs the test.
            if (const passwd *pw = ::getpwuid(::geteuid()))
                files += QByteArray("User ") + pw->pw_name + '\n';
            // The user's own group becomes the administrators' group, since the daemon runs here
            // without root rights.
            if (const group *gr = ::getgrgid(::getegid()))
                files += QByteArray("Group ") + gr->gr_name + "\nSystemGroup " + gr->gr_name + '\n';
        }
        files.replace('@', QFile::encodeName(base));
        // Listen names only the local socket, so no network port is opened. No authentication is
        // asked for and the policy's limit covers all operations, which lets lpadmin add and
        // delete queues without a password prompt.
        const QByteArray conf =
            QByteArrayLiteral("LogLevel info\n"
                              "Listen ") +
            QFile::encodeName(socket()) +
            QByteArrayLiteral("\nBrowsing No\n"
                              "BrowseLocalProtocols none\n"
                              "WebInterface No\n"
                              "DefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        // A PDF printer: pdftopdf prepares the document, the backend gets it as is.
        const QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                               "*FormatVersion: \"4.3\"\n"
                               "*FileVersion: \"1.0\"\n"
                               "*LanguageVersion: English\n"
                               "*LanguageEncoding: ISOLatin1\n"
                               "*PCFileName: \"ZEQPDF.PPD\"\n"
                               "*Manufacturer: \"Zeq\"\n"
                               "*Product: \"(Zeq PDF)\"\n"
                               "*ModelName: \"Zeq PDF\"\n"
                               "*ShortNickName: \"Zeq PDF\"\n"
                               "*NickName: \"Zeq PDF\"\n"
                               "*PSVersion: \"(3010.000) 0\"\n"
                               "*LanguageLevel: \"3\"\n"
                               "*ColorDevice: True\n"
                               "*DefaultColorSpace: RGB\n"
                               "*FileSystem: False\n"
                               "*Throughput: \"1\"\n"
                               "*LandscapeOrientation: Plus90\n"
                               "*TTRasterizer: Type42\n"
                               "*cupsVersion: 2.4\n"
                               "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
                               "*OpenUI *PageSize/Media Size: PickOne\n"
                               "*OrderDependency: 10 AnySetup *PageSize\n"
                               "*DefaultPageSize: A4\n"
                               "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
                               "*CloseUI: *PageSize\n"
                               "*OpenUI *PageRegion/Media Size: PickOne\n"
                               "*OrderDependency: 10 AnySetup *PageRegion\n"
                               "*DefaultPageRegion: A4\n"
                               "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
                               "*CloseUI: *PageRegion\n"
                               "*DefaultImageableArea: A4\n"
                               "*ImageableArea A4/A4: \"18 36 577 806\"\n"
                               "*DefaultPaperDimension: A4\n"
                               "*PaperDimension A4/A4: \"595 842\"\n";
        // Readable by everyone, because a daemon started as root hands its work to an unprivileged
        // user.
        const auto rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!scrivi(percorso("cups-files.conf"), files, rw) || !scrivi(percorso("cupsd.conf"), conf, rw) ||
            !scrivi(percorso("zeq.ppd"), ppd, rw))
            return fallito(QStringLiteral("configurazione non scritta"));
        return true;
    }

    // Declared before the process, so it is destroyed after it: the files remain until the process
    // object is gone.
    QTemporaryDir m_cartella;
    // Created in avvia() only once the configuration is written; null until then, which fallito()
    // and the destructor check.
    std::unique_ptr<QProcess> m_cupsd;
    QString m_errore;
};
