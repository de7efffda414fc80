// A total station's raw file of 100,000 observations (Leica GSI-16, one
// set-up on three known points): read, the set-up oriented on the known
// points, and every observed point turned into coordinates and the lines of
// the polar-to-cartesian listing (rilievo::listatoStazione, what "Salva
// listati…" writes), set beside the time `cat` takes to read the same file
// to /dev/null.  `--dati DIR`: DIR/rilievo.gsi (or .sdr) instead, its
// first set-up oriented on the known points the file itself carries.
#include "Misure.h"
#include "base/Errore.h"
#include "numeri/Calcoli.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/Osservazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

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

} // namespace

int misura(int argc, char **argv);

int main(int argc, char **argv)
{
    try {
        return misura(argc, argv);
    } catch (const Errore &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.testo()));
        return 1;
    }
}

int misura(int argc, char **argv)
{
    const misure::Argomenti argomenti = misure::argomenti(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString percorso = argomenti.file(QStringLiteral("rilievo.gsi"));
    if (percorso.isEmpty())
        percorso = argomenti.file(QStringLiteral("rilievo.sdr"));
    File prova;
    if (percorso.isEmpty()) {
        prova = fileDiProva();
        percorso = dir.filePath("rilievo.gsi");
        misure::scriviFile(percorso, prova.byte);
    } else {
        QFile f(percorso);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        prova.byte = f.readAll();
        for (const rilievo::PuntoNoto &p : rilievo::leggiDatiStrumento(percorso).puntiNoti)
            prova.noti.insert(p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y});
    }

    std::vector<double> cat, lettura, listato, totale, cpu;
    std::vector<misure::Tempo> tempi;
    qsizetype righe = 0;
    double residuo = 0;
    for (int r = 0; r < Ripetizioni; ++r) {
        cat.push_back(misure::cat(percorso).ms);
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
        // A file of the user's without references is taken as oriented.
        const rilievo::ListatoStazione l = rilievo::listatoStazione(
            s, noto, !argomenti.dati.isEmpty() && !rilievo::orientabile(rilievo::suddividi(s, noto), s, false));
        const double t3 = t.nsecsElapsed() / 1e6;
        lettura.push_back(t1);
        listato.push_back(t3 - t1);
        totale.push_back(t3);
        cpu.push_back(misure::tempoCpu() - cpu0);
        tempi.push_back({t3, cpu.back(), misure::piccoMb()});
        righe = l.righe.size();
        residuo = double(l.omega) - (argomenti.dati.isEmpty() ? 37.1234 : 0);
    }
    std::printf("raw file, %.1f MB, %lld listing lines, omega %s %.4g gon\n", prova.byte.size() / 1e6,
                static_cast<long long>(righe), argomenti.dati.isEmpty() ? "off by" : "", residuo);
    misure::riga("raw file read, oriented, listed", misure::mediana(tempi), "cat", misure::cat(percorso),
                 argomenti.dati.isEmpty() ? "<= 400 ms cpu (100,000 GSI-16 observations)" : nullptr);
    misure::stampa("cat to /dev/null", cat, 0);
    misure::stampa("read (GSI-16)", lettura, 0);
    misure::stampa("orient, coordinates, listing lines", listato, 0);
    misure::stampa("read, orient, listing", totale, 1000);
    // On a shared machine the wall time waits for other processes too.
    misure::stampa("  the same, processor time", cpu, 1000);
    std::printf("  read, orient, listing: %.1f x cat\n", misure::mediana(totale) / misure::mediana(cat));
    return 0;
}
