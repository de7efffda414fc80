#pragma once

// Timing and reporting that the benchmarks share.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace misure {

// Milliseconds of processor time this thread has used.
inline double tempoCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds of one run of azione, with the events it leaves behind
// (relayout and repaint) processed.
inline double conEventi(const std::function<void()> &azione)
{
    QElapsedTimer t;
    t.start();
    azione();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One line of figures: least, median and most, and the goal when there is one.
inline void stampa(const char *cosa, std::vector<double> tempi, double obiettivo)
{
    std::sort(tempi.begin(), tempi.end());
    std::printf("%-38s min %8.1f ms  median %8.1f ms  max %8.1f ms", cosa, tempi.front(), tempi[tempi.size() / 2],
                tempi.back());
    if (obiettivo > 0)
        std::printf("  (goal < %.0f ms)", obiettivo);
    std::printf("\n");
}

// The benchmark cannot go on without its file.
inline void scriviFile(const QString &percorso, const QByteArray &dati)
{
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dati) != dati.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(percorso));
        std::exit(1);
    }
}

// What one run took: wall and processor milliseconds, peak resident MB.
struct Tempo
{
    double ms = 0;
    double cpu = 0;
    double mb = 0;
};

// Each figure's median over the runs.
inline Tempo mediana(const std::vector<Tempo> &tempi)
{
    std::vector<double> ms, cpu, mb;
    for (const Tempo &t : tempi) {
        ms.push_back(t.ms);
        cpu.push_back(t.cpu);
        mb.push_back(t.mb);
    }
    return {mediana(ms), mediana(cpu), mediana(mb)};
}

// This process's peak resident memory so far, in MB.
inline double piccoMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024.0;
}

// One run of a program (found on PATH), its output to /dev/null; started
// with posix_spawn, which costs far less than QProcess's set-up, so that the
// figure is close to the program's own work.  The processor time and peak
// memory are the child's own (wait4).
inline Tempo comando(const std::vector<std::string> &argomenti)
{
    std::vector<char *> argv;
    for (const std::string &a : argomenti)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid;
    int stato = 0;
    rusage uso{};
    if (posix_spawnp(&pid, argv[0], &azioni, nullptr, argv.data(), environ) != 0 ||
        wait4(pid, &stato, 0, &uso) != pid || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    posix_spawn_file_actions_destroy(&azioni);
    const double cpu =
        (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
    return {ms, cpu, uso.ru_maxrss / 1024.0};
}

// The median of three runs of `cat file >/dev/null`, the file in the page
// cache: what the disk and the machine allow for reading it.
inline Tempo cat(const QString &file)
{
    std::vector<Tempo> t;
    for (int i = 0; i < 3; ++i)
        t.push_back(comando({"cat", QFile::encodeName(file).toStdString()}));
    return mediana(t);
}

// The median of three runs of sqlite3's .import of the CSV (its header
// line gives the columns) into a table of a new database file in
// `cartella`: what a surveyor's own tool would take for the same file.
inline Tempo sqliteImporta(const QString &csv, char separatore, const QString &cartella)
{
    const QString db = cartella + QStringLiteral("/riferimento.sqlite");
    std::vector<Tempo> t;
    for (int i = 0; i < 3; ++i) {
        QFile::remove(db);
        t.push_back(comando({"sqlite3", QFile::encodeName(db).toStdString(), ".mode csv",
                             std::string(".separator ") + (separatore == ';' ? "\";\"" : std::string(1, separatore)),
                             ".import " + QFile::encodeName(csv).toStdString() + " punti"}));
    }
    QFile::remove(db);
    return mediana(t);
}

// Processor milliseconds of the whole process, every thread.
inline double cpuProcesso()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

// Points as a spreadsheet saves them for the import's preview: header, ";"
// and decimal comma, CR LF; with doppioOgni, the name of every doppioOgni-th
// line is the line's before.
inline QByteArray csvAnteprima(int quanti, quint32 seme, int doppioOgni = 0)
{
    QRandomGenerator caso(seme);
    QByteArray t("Nome;X;Y;Foglio;Note\r\n");
    t.reserve(qsizetype(quanti) * 56);
    for (int i = 0; i < quanti; ++i) {
        const bool doppio = doppioOgni > 0 && i % doppioOgni == doppioOgni - 1;
        t += 'P' + QByteArray::number(doppio ? i - 1 : i) + ';' +
             QByteArray::number(4900000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',') + ';' +
             QByteArray::number(1500000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',') + ';' +
             QByteArray::number(i % 256) + ";caposaldo " + QByteArray::number(i) + "\r\n";
    }
    return t;
}

// One figure in the form every benchmark prints:
//   NAME: WALL ms (cpu CPU ms), rss MB, x REFERENCE
// the ratio being processor time to the reference's, measured in the same
// run; the goal, when there is one, after it.
inline void riga(const std::string &nome, const Tempo &t, const char *riferimento, const Tempo &rif,
                 const char *obiettivo = nullptr)
{
    std::printf("%s: %.1f ms (cpu %.1f ms), rss %.1f MB, %.2f x %s (%.1f ms cpu)", nome.c_str(), t.ms, t.cpu, t.mb,
                t.cpu / std::max(rif.cpu, 0.1), riferimento, rif.cpu);
    if (obiettivo)
        std::printf("  [goal %s]", obiettivo);
    std::printf("\n");
    std::fflush(stdout);
}

// The command line every benchmark takes: `--dati DIR` (the user's own
// files to measure on, each benchmark naming those it uses; generated data
// for any that is absent) and, where the benchmark has sizes, numbers of
// points (each at least 100).
struct Argomenti
{
    QString dati;
    std::vector<int> punti;

    // DIR/nome when --dati names a folder holding it, else empty.
    QString file(const QString &nome) const
    {
        if (dati.isEmpty())
            return {};
        const QString p = QDir(dati).filePath(nome);
        return QFileInfo(p).isFile() ? p : QString();
    }
};

// DIR/nome from --dati; else the file `genera` makes of the number of points
// asked for (`quanti` without one), written into `cartella`.
inline QString fileDaMisurare(const Argomenti &a, const QString &nome, const QDir &cartella, int quanti,
                              const std::function<QByteArray(int)> &genera)
{
    QString percorso = a.file(nome);
    if (percorso.isEmpty()) {
        percorso = cartella.filePath(nome);
        scriviFile(percorso, genera(a.punti.empty() ? quanti : a.punti.front()));
    }
    return percorso;
}

inline Argomenti argomenti(int argc, char **argv, bool conPunti = false)
{
    Argomenti a;
    const auto uso = [&] {
        std::fprintf(stderr, "usage: %s [--dati DIR]%s\n", argv[0],
                     conPunti ? " [points ...] (each at least 100)" : "");
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dati") == 0) {
            if (++i == argc || !QFileInfo(QString::fromLocal8Bit(argv[i])).isDir())
                uso();
            a.dati = QString::fromLocal8Bit(argv[i]);
        } else if (conPunti && std::atoi(argv[i]) >= 100) {
            a.punti.push_back(std::atoi(argv[i]));
        } else {
            uso();
        }
    }
    return a;
}

} // namespace misure
