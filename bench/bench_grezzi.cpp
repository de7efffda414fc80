// A total station's raw file of 100,000 observations (Leica GSI-16, one
// set-up on three known points): read, the set-up oriented on the known
// points, and every observed point turned into coordinates and the lines of
// the polar-to-cartesian listing (rilievo::listatoStazione, what "Salva
// listati…" writes), set beside the time `cat` takes to read the same file
// to /dev/null.  Goal: under 1 s in all.
#include "Misure.h"
#include "numeri/Calcoli.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/Osservazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

constexpr int NumeroOsservazioni = 100000;
constexpr int Ripetizioni = 5;

QByteArray parola(const char *indice, const char *info, qint64 valore)
{
    return QByteArray(indice) + info + (valore < 0 ? '-' : '+') +
           QByteArray::number(std::abs(valore)).rightJustified(16, '0');
}

QByteArray nome(int blocco, const QByteArray &n)
{
    return "*11" + QByteArray::number(blocco % 10000).rightJustified(4, '0') + '+' + n.rightJustified(16, '0');
}

// Station at (5000, 3000), circle off north by 37.1234 gon; three known
// points, then the observed ones on a spiral.
struct File
{
    QByteArray byte;
    QHash<QString, TPuntoXY> noti;
};

File fileDiProva()
{
    File f;
    const double omega = 37.1234;
    const auto osservazione = [&](int i, const QByteArray &n, double dist, double dir) {
        const double hz = std::fmod(dir - omega + 400, 400);
        f.byte += nome(i, n) + ' ' + parola("21", ".322", std::llround(hz * 1e5)) + ' ' +
                  parola("22", ".322", 10000000) + ' ' + parola("31", "..06", std::llround(dist * 1e4)) + ' ' +
                  parola("87", "..16", 15000) + " \r\n";
    };
    f.byte += nome(0, "S1") + ' ' + parola("84", "..16", 30000000) + ' ' + parola("85", "..16", 50000000) + ' ' +
              parola("88", "..16", 15500) + " \r\n";
    for (int k = 0; k < 3; ++k) {
        const QByteArray n = "K" + QByteArray::number(k);
        const double dir = 50 + 130 * k, dist = 200 + 50 * k;
        const double r = dir * M_PI / 200;
        f.noti.insert(QString::fromLatin1(n), TPuntoXY{5000 + dist * std::cos(r), 3000 + dist * std::sin(r)});
        osservazione(k + 1, n, dist, dir);
    }
    for (int i = 0; i < NumeroOsservazioni - 3; ++i)
        osservazione(i + 4, QByteArray::number(1000 + i), 5 + (i % 997) * 0.25, std::fmod(i * 0.137, 400));
    return f;
}

// Milliseconds of `cat file >/dev/null`, started with posix_spawn so that
// the figure is close to cat's own work.
double tempoCat(const QString &percorso)
{
    const QByteArray locale = QFile::encodeName(percorso);
    QElapsedTimer t;
    t.start();
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char *argomenti[] = {const_cast<char *>("cat"), const_cast<char *>(locale.constData()), nullptr};
    pid_t pid;
    int stato = 0;
    if (posix_spawnp(&pid, "cat", &azioni, nullptr, argomenti, environ) != 0 || waitpid(pid, &stato, 0) != pid ||
        !WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
        qFatal("cat failed");
    posix_spawn_file_actions_destroy(&azioni);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const File prova = fileDiProva();
    const QString percorso = dir.filePath("rilievo.gsi");
    misure::scriviFile(percorso, prova.byte);

    std::vector<double> cat, lettura, listato, totale, cpu;
    qsizetype righe = 0;
    double residuo = 0;
    for (int r = 0; r < Ripetizioni; ++r) {
        cat.push_back(tempoCat(percorso));
        const double cpu0 = misure::tempoCpu();
        QElapsedTimer t;
        t.start();
        const rilievo::DatiStrumento d = rilievo::leggiDatiStrumento(percorso);
        const double t1 = t.nsecsElapsed() / 1e6;

        // The observations to known points are the references, the rest
        // observed; then each point's listing lines, as "Salva listati…"
        // writes them and "Aggiungi al listato" makes them.
        const rilievo::MessaInStazione &s = d.stazioni.at(0);
        const rilievo::CercaNoto noto = [&](const QString &nome) -> std::optional<TPuntoXY> {
            const auto i = prova.noti.constFind(nome);
            return i == prova.noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
        };
        const rilievo::ListatoStazione l = rilievo::listatoStazione(s, noto, false);
        const double t3 = t.nsecsElapsed() / 1e6;
        lettura.push_back(t1);
        listato.push_back(t3 - t1);
        totale.push_back(t3);
        cpu.push_back(misure::tempoCpu() - cpu0);
        righe = l.righe.size();
        residuo = double(l.omega) - 37.1234;
    }
    std::printf("raw file, %d observations (GSI-16, %.1f MB), %lld listing lines, omega off by %.1e gon\n",
                NumeroOsservazioni, prova.byte.size() / 1e6, static_cast<long long>(righe), residuo);
    misure::stampa("cat to /dev/null", cat, 0);
    misure::stampa("read (GSI-16)", lettura, 0);
    misure::stampa("orient, coordinates, listing lines", listato, 0);
    misure::stampa("read, orient, listing", totale, 1000);
    // On a shared machine the wall time waits for other processes too.
    misure::stampa("  the same, processor time", cpu, 1000);
    std::printf("  read, orient, listing: %.1f x cat\n", misure::mediana(totale) / misure::mediana(cat));
    return 0;
}
