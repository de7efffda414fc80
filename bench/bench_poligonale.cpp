// A survey of 200 set-ups and 20,000 observations adjusted as one network
// (poligonale::calcola: the network built from the file's set-ups, the
// sparse normal equations solved to convergence, the statistics and the
// traverse's misclosures), beside the time to read the file (Leica GSI-16)
// and `cat` of the same file.  The set-ups are a traverse linked at both
// ends; each sights the stations behind and ahead (direction and distance)
// and 50 points, each of them shared with the next or the previous set-up.
// `--dati DIR`: DIR/poligonale.gsi instead, its known points those the file
// carries.
#include "Misure.h"
#include "poligonale/Poligonale.h"
#include "rilievo/Osservazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Generates a noisy but repeatable survey as GSI-16 text, unless the user gives a file, then reads
// and adjusts it in each round with separate timings for the two steps. The file carries
// coordinates for only four points, the two stations at the ends and the two outer marks they
// sight; the adjustment has to find the rest. The printed network figures come from the last
// round, the times are medians.
constexpr int Stazioni = 200;
constexpr int PuntiPerLato = 25; // seen from both ends of each leg
constexpr int Ripetizioni = 3;

// Writes one GSI-16 word: index, information characters, sign, then the absolute value padded to
// 16 digits. The sign is written apart so that the zeros fall after it: ("21", ".322", 1234567)
// gives 21.322+0000000001234567.
QByteArray parola(const char *indice, const char *info, qint64 valore)
{
    return QByteArray(indice) + info + (valore < 0 ? '-' : '+') +
           QByteArray::number(std::abs(valore)).rightJustified(16, '0');
}

// The block number has only four digits, so it wraps: block 12345 is written as 2345.
QByteArray nome(int blocco, const QByteArray &n)
{
    return "*11" + QByteArray::number(blocco % 10000).rightJustified(4, '0') + '+' + n.rightJustified(16, '0');
}

QByteArray fileDiProva()
{
    // The fixed seed gives the same errors and circle orientations in every run, which keeps the
    // times comparable.
    QRandomGenerator rng(7);
    const auto gauss = [&] {
        // Taking u1 as 1 minus a number in [0, 1) keeps it above zero, so the logarithm stays
        // finite.
        const double u1 = 1 - rng.generateDouble(), u2 = rng.generateDouble();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    };
    QHash<QByteArray, std::pair<double, double>> xy;
    // The stations on a zig-zag northwards, 150 m legs.
    for (int i = 0; i < Stazioni; ++i)
        xy.insert("S" + QByteArray::number(i), {10000 + 140.0 * i, 5000 + (i % 2 ? 50 : -50)});
    xy.insert("RA", {9500, 4700});
    xy.insert("RB", {10000 + 140.0 * Stazioni + 500, 5300});
    // Points belong to a leg, not to a station: P3_k lies beside the leg from S3 to S4. With 200
    // stations there are 199 legs and 4975 points, on alternate sides of the line.
    for (int i = 0; i + 1 < Stazioni; ++i)
        for (int k = 0; k < PuntiPerLato; ++k)
            xy.insert("P" + QByteArray::number(i) + "_" + QByteArray::number(k),
                      {10000 + 140.0 * i + 5 + 5.5 * k, 5000 + (k % 2 ? 30.0 + k : -30.0 - k)});
    QByteArray f;
    int blocco = 0;
    for (const QByteArray &n :
         {QByteArray("RA"), QByteArray("S0"), QByteArray("RB"), "S" + QByteArray::number(Stazioni - 1)}) {
        const auto [x, y] = xy.value(n);
        // Word 81 takes y and word 82 takes x, in units of 0.01 mm.
        f += nome(++blocco, n) + ' ' + parola("81", "..18", std::llround(y * 1e5)) + ' ' +
             parola("82", "..18", std::llround(x * 1e5)) + " \r\n";
    }
    for (int i = 0; i < Stazioni; ++i) {
        const QByteArray s = "S" + QByteArray::number(i);
        f += "*41" + QByteArray::number(++blocco % 10000).rightJustified(4, '0') + "+0000000000000002 42....+" +
             s.rightJustified(16, '0') + " \r\n";
        // Each set-up gets its own random circle zero, so its directions say nothing absolute
        // until the adjustment finds the orientation.
        const double omega = 400 * rng.generateDouble();
        QList<QByteArray> viste;
        viste << (i == 0 ? QByteArray("RA") : "S" + QByteArray::number(i - 1));
        viste << (i + 1 == Stazioni ? QByteArray("RB") : "S" + QByteArray::number(i + 1));
        // The leg behind and the leg ahead; the test drops legs -1 and 199, which do not exist. An
        // inner set-up thus has 52 sights and an end one 27, in all 200 * 2 + 199 * 50 = 10350.
        for (int lato : {i - 1, i})
            if (lato >= 0 && lato + 1 < Stazioni)
                for (int k = 0; k < PuntiPerLato; ++k)
                    viste << "P" + QByteArray::number(lato) + "_" + QByteArray::number(k);
        const auto [sx, sy] = xy.value(s);
        for (const QByteArray &p : viste) {
            const auto [px, py] = xy.value(p);
            const double d = std::hypot(px - sx, py - sy);
            // Adds an error with a standard deviation of 0.0003 gon. The difference of the two
            // angles can go down to about -600, so 800 is added before fmod, which would otherwise
            // keep a negative sign.
            double hz = std::atan2(py - sy, px - sx) * 200 / M_PI - omega + 3e-4 * gauss();
            hz = std::fmod(hz + 800, 400);
            f += nome(++blocco, p) + ' ' + parola("21", ".322", std::llround(hz * 1e5)) + ' ' +
                 parola("22", ".322", 10000000);
            // The outer marks are sighted by direction only; every other sight also gets a
            // distance with an error of 2 mm standard deviation.
            if (p != "RA" && p != "RB")
                f += ' ' + parola("32", "..18", std::llround((d + 0.002 * gauss()) * 1e5));
            f += " \r\n";
        }
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const misure::Argomenti argomenti = misure::argomenti(argc, argv);
    QTemporaryDir cartella;
    QString percorso = argomenti.file(QStringLiteral("poligonale.gsi"));
    if (percorso.isEmpty()) {
        percorso = cartella.filePath(QStringLiteral("poligonale.gsi"));
        misure::scriviFile(percorso, fileDiProva());
    }

    std::vector<misure::Tempo> lettura, compensazione;
    poligonale::Esito e;
    for (int r = 0; r < Ripetizioni; ++r) {
        QElapsedTimer t;
        t.start();
        double cpu0 = misure::tempoCpu();
        const rilievo::DatiStrumento d = rilievo::leggiDatiStrumento(percorso);
        lettura.push_back({t.nsecsElapsed() / 1e6, misure::tempoCpu() - cpu0, misure::piccoMb()});
        // Filled between the two measures: the reading is already recorded and the clock restarts
        // below, so this table counts in neither. The lookup refers to it and must not outlive the
        // round.
        QHash<QString, TPuntoXY> noti;
        for (const rilievo::PuntoNoto &p : d.puntiNoti)
            noti.insert(p.nome, {p.coordinate.x, p.coordinate.y});
        const rilievo::CercaNoto cerca = [&](const QString &n) -> std::optional<TPuntoXY> {
            const auto i = noti.constFind(n);
            return i == noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
        };
        t.restart();
        cpu0 = misure::tempoCpu();
        e = poligonale::calcola(d, cerca, {});
        compensazione.push_back({t.nsecsElapsed() / 1e6, misure::tempoCpu() - cpu0, misure::piccoMb()});
    }
    const misure::Tempo cat = misure::cat(percorso);
    // sigma0 may be absent and is then printed as 0. The angular misclosure goes from gon to cc:
    // 0.0012 gon is 12 cc.
    std::printf("%.1f MB file, %zu set-ups, %zu observations, %d unknowns, %d iterations, redundancy %d, sigma0 %.3Lf, "
                "angular misclosure %.2Lf cc, 1:%.0Lf\n",
                QFileInfo(percorso).size() / 1e6, e.rete.rete.messe.size(), e.rete.rete.misure.size(),
                e.soluzione.incognite, e.soluzione.iterazioni, e.soluzione.ridondanza,
                e.soluzione.sigma0 ? *e.soluzione.sigma0 : 0.0L, e.figure.chiusuraAngolare * 10000, e.figure.rapporto);
    misure::riga("raw file read (GSI-16)", misure::mediana(lettura), "cat", cat);
    misure::riga("network adjusted (" + std::to_string(e.rete.rete.messe.size()) + " set-ups, " +
                     std::to_string(e.rete.rete.misure.size()) + " observations)",
                 misure::mediana(compensazione), "cat", cat, "< 1000 ms");
    return 0;
}
