#pragma once

// Timing and reporting that the benchmarks share.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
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

} // namespace misure
