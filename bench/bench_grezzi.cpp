// A total station's raw file of 100,000 observations (Leica GSI-16, one
// set-up on three known points): read, the set-up oriented on the known
// points, and every observed point turned into coordinates and a line of
// the polar-to-cartesian listing, set beside the time `cat` takes to read
// the same file to /dev/null.  Goal: under 1 s in all.
#include "Misure.h"
#include "listato/Listato.h"
#include "numeri/Calcoli.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/Orientamento.h"
#include "rilievo/Osservazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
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
    return QByteArray(indice) + info + (valore < 0 ? '-' : '+')
           + QByteArray::number(std::abs(valore)).rightJustified(16, '0');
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
        f.byte += nome(i, n) + ' ' + parola("21", ".322", std::llround(hz * 1e5)) + ' '
                  + parola("22", ".322", 10000000) + ' ' + parola("31", "..06", std::llround(dist * 1e4)) + ' '
                  + parola("87", "..16", 15000) + " \r\n";
    };
    f.byte += nome(0, "S1") + ' ' + parola("84", "..16", 30000000) + ' ' + parola("85", "..16", 50000000) + ' '
              + parola("88", "..16", 15500) + " \r\n";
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
    if (posix_spawnp(&pid, "cat", &azioni, nullptr, argomenti, environ) != 0 || waitpid(pid, &stato, 0) != pid
        || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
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

    std::vector<double> cat, lettura, orientamento, listato, totale, cpu;
    qsizetype righe = 0;
    double residuo = 0;
    for (int r = 0; r < Ripetizioni; ++r) {
        cat.push_back(tempoCat(percorso));
        const double cpu0 = misure::tempoCpu();
        QElapsedTimer t;
        t.start();
        const rilievo::DatiStrumento d = rilievo::leggiDatiStrumento(percorso);
        const double t1 = t.nsecsElapsed() / 1e6;

        // The observations to known points are the references, the rest observed.
        const rilievo::MessaInStazione &s = d.stazioni.at(0);
        std::vector<rilievo::Riferimento> riferimenti;
        std::vector<const rilievo::Osservazione *> osservati;
        osservati.reserve(s.osservazioni.size());
        for (const rilievo::Osservazione &o : s.osservazioni) {
            const auto noto = prova.noti.constFind(o.punto);
            if (noto != prova.noti.cend())
                riferimenti.push_back({o.punto, *noto, o.hz, o.distanzaOrizzontale(), true});
            else
                osservati.push_back(&o);
        }
        const TPuntoXY stazione{s.coordinate->x, s.coordinate->y};
        const rilievo::Risultato ris = rilievo::orienta(stazione, riferimenti);
        const double t2 = t.nsecsElapsed() / 1e6;

        // Each observed point as the worksheet's listing holds it.
        QStringList lista;
        lista.reserve(2 * qsizetype(osservati.size()) + 1);
        lista << listato::rigaStazione(s.nome, stazione.X, stazione.Y);
        for (const rilievo::Osservazione *o : osservati) {
            const TPolare p = rilievo::polareOsservata(ris, o->hz, *o->distanzaOrizzontale());
            const TPuntoXY punto = PolariCartesiane(stazione, p);
            lista << listato::rigaSeparatore()
                  << listato::rigaPuntoCartesiano(o->punto, numeri::fisso(punto.X, 3), numeri::fisso(punto.Y, 3));
        }
        const double t3 = t.nsecsElapsed() / 1e6;
        lettura.push_back(t1);
        orientamento.push_back(t2 - t1);
        listato.push_back(t3 - t2);
        totale.push_back(t3);
        cpu.push_back(misure::tempoCpu() - cpu0);
        righe = lista.size();
        residuo = double(ris.omega) - 37.1234;
    }
    std::printf("raw file, %d observations (GSI-16, %.1f MB), %lld listing lines, omega off by %.1e gon\n",
                NumeroOsservazioni, prova.byte.size() / 1e6, static_cast<long long>(righe), residuo);
    misure::stampa("cat to /dev/null", cat, 0);
    misure::stampa("read (GSI-16)", lettura, 0);
    misure::stampa("orient on 3 known points", orientamento, 0);
    misure::stampa("coordinates and listing lines", listato, 0);
    misure::stampa("read, orient, listing", totale, 1000);
    // On a shared machine the wall time waits for other processes too.
    misure::stampa("  the same, processor time", cpu, 1000);
    std::printf("  read, orient, listing: %.1f x cat\n", misure::mediana(totale) / misure::mediana(cat));
    return 0;
}
