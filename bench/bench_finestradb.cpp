// The database window on large databases: showing it (FormShow until the
// grid is filled and painted), each sort, "Cancella" with its reload,
// scrolling the grid from top to bottom and back, and peak memory.
//
//   bench_finestradb              100,000 and 1,000,000 points side by side
//   bench_finestradb N [M ...]    those sizes
//
// Each size runs in a process of its own (the program started again with
// --punti N), so that its peak memory is its own.  Every time is also given
// as a ratio to `cat` reading the same file in the same process, so that
// runs on a busy machine can be compared; the peak memory as a ratio to the
// file's size.
#include "Misure.h"
#include "database/DatabasePunti.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/widget/Controlli.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Ripetizioni = 5;
// Scrollbar positions from the top to the bottom, and as many back.
constexpr int PassiScorrimento = 300;

double piccoMB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss * 1024.0 / 1e6; // kibibytes on Linux; MB of 10^6 bytes
}

// Names repeat (many equal keys) and come in no order; sheets 0..255.
// Written in blocks, so that making the file adds nothing to the peak.
void scriviDatabase(const QString &percorso, int punti)
{
    QRandomGenerator caso(42);
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(percorso));
        std::exit(1);
    }
    QByteArray blocco;
    for (int i = 0; i < punti; ++i) {
        TRecordPunto r;
        r.setNome(QStringLiteral("P%1").arg(caso.bounded(punti / 2 + 1)));
        r.setX(caso.generateDouble() * 2e6 - 1e6);
        r.setY(caso.generateDouble() * 2e6 - 1e6);
        r.setFoglio(static_cast<std::uint8_t>(caso.bounded(256)));
        r.setNote(QStringLiteral("nota del punto %1").arg(i).left(int(caso.bounded(41))));
        blocco.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
        if (blocco.size() >= (1 << 20) || i == punti - 1) {
            if (f.write(blocco) != blocco.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(percorso));
                std::exit(1);
            }
            blocco.clear();
        }
    }
}

double tempoCat(const QString &percorso)
{
    return misure::cat(percorso).ms;
}

void verificaRighe(int punti)
{
    if (FormDBP->SGrid->model()->rowCount() != punti) {
        std::fprintf(stderr, "grid holds %d rows, not %d\n", FormDBP->SGrid->model()->rowCount(), punti);
        std::exit(1);
    }
}

// One size, in this process: prints "name<TAB>value" lines for the parent.
int misuraUnaDimensione(int argc, char **argv, int punti)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    scriviDatabase(database::percorso(), punti);
    creaFinestreProgramma();
    const double primaDelCarico = piccoMB();
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");

    std::map<std::string, double> cifre;
    std::vector<double> cat;
    for (int k = 0; k < Ripetizioni; ++k)
        cat.push_back(tempoCat(database::percorso()));
    cifre["cat"] = misure::mediana(cat);

    std::vector<double> mostra;
    for (int k = 0; k < Ripetizioni; ++k) {
        FormDBP->hide();
        mostra.push_back(misure::conEventi([] { FormDBP->show(); }));
        verificaRighe(punti);
    }
    cifre["mostra"] = misure::mediana(mostra);
    cifre["mostra_prima"] = mostra.front();

    std::vector<double> perNome, perFoglio, nomePoiFoglio;
    for (int k = 0; k < Ripetizioni; ++k) {
        FormDBP->CaricaGriglia();
        QCoreApplication::processEvents();
        perNome.push_back(misure::conEventi([] { FormDBP->BtnOrdinaNome->click(); }));
        nomePoiFoglio.push_back(misure::conEventi([] { FormDBP->BtnOrdinaFoglio->click(); }));
        FormDBP->CaricaGriglia();
        QCoreApplication::processEvents();
        perFoglio.push_back(misure::conEventi([] { FormDBP->BtnOrdinaFoglio->click(); }));
    }
    cifre["nome"] = misure::mediana(perNome);
    cifre["foglio"] = misure::mediana(perFoglio);
    cifre["nomefoglio"] = misure::mediana(nomePoiFoglio);

    // Dragging the scroll bar's thumb from top to bottom and back: each step
    // moves the grid and repaints all of it at once.
    FormDBP->CaricaGriglia();
    QCoreApplication::processEvents();
    QScrollBar *barra = FormDBP->SGrid->verticalScrollBar();
    // Wall time, and the thread's own processor time: on a machine shared
    // with other work, the wall time of so short a step also holds the
    // waits for a processor.
    std::vector<double> passi, passiCpu;
    for (int k = 0; k <= 2 * PassiScorrimento; ++k) {
        const int verso = k <= PassiScorrimento ? k : 2 * PassiScorrimento - k;
        const int valore = static_cast<int>(qint64(barra->maximum()) * verso / PassiScorrimento);
        const double cpu0 = misure::tempoCpu();
        QElapsedTimer t;
        t.start();
        barra->setValue(valore);
        FormDBP->SGrid->viewport()->repaint();
        passi.push_back(t.nsecsElapsed() / 1e6);
        passiCpu.push_back(misure::tempoCpu() - cpu0);
    }
    if (barra->value() != 0 || barra->maximum() < punti - 20) {
        std::fprintf(stderr, "scroll bar at %d of %d\n", barra->value(), barra->maximum());
        return 1;
    }
    cifre["scorri_mediana"] = misure::mediana(passi);
    cifre["scorri_max"] = *std::max_element(passi.begin(), passi.end());
    cifre["scorri_cpu_mediana"] = misure::mediana(passiCpu);
    cifre["scorri_cpu_max"] = *std::max_element(passiCpu.begin(), passiCpu.end());

    std::vector<double> cancella;
    for (int k = 0; k < Ripetizioni; ++k) {
        FormDBP->SGrid->selezionaRiga(punti / 2 + k);
        cancella.push_back(misure::conEventi([] { FormDBP->BtnCancella->click(); }));
        verificaRighe(punti - k - 1);
    }
    cifre["cancella"] = misure::mediana(cancella);

    cifre["picco"] = piccoMB();
    cifre["base"] = primaDelCarico;
    cifre["fileMB"] = double(punti) * TRecordPunto::Dimensione / 1e6;
    database::impostaCartella(QString());
    for (const auto &[nome, valore] : cifre)
        std::printf("%s\t%.3f\n", nome.c_str(), valore);
    return 0;
}

struct Riga
{
    const char *chiave;
    const char *testo;
    double obiettivo; // at the largest size; 0 when there is none
    bool memoria = false;
};

const Riga Casi[] = {
    {"mostra", "window shown (FormShow, grid painted)", 500},
    {"mostra_prima", "  the first showing in the process", 500},
    {"cancella", "\"Cancella\" with reload", 300},
    {"nome", "\"Ordina per nome\" (file order)", 500},
    {"foglio", "\"Ordina per foglio\" (file order)", 500},
    {"nomefoglio", "\"Ordina per foglio\" (after by name)", 500},
    {"scorri_mediana", "scrolling, one repaint: median", 16},
    {"scorri_max", "scrolling, one repaint: max", 16},
    {"scorri_cpu_mediana", "  the same in processor time: median", 16},
    {"scorri_cpu_max", "  the same in processor time: max", 16},
    {"picco", "peak memory, MB", 200, true},
    {"base", "  of which before the first load, MB", 0, true},
};

int confronta(const char *programma, const std::vector<int> &dimensioni)
{
    std::vector<std::map<QString, double>> risultati;
    for (int punti : dimensioni) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(programma), {QStringLiteral("--punti"), QString::number(punti)});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "the run on %d points failed\n", punti);
            return 1;
        }
        std::map<QString, double> cifre;
        for (const QByteArray &riga : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parti = riga.split('\t');
            if (parti.size() == 2)
                cifre[QString::fromLatin1(parti[0])] = parti[1].toDouble();
        }
        risultati.push_back(cifre);
    }

    std::printf("database window, median of %d runs; times in ms and as a ratio to cat of the same file,\n"
                "memory in MB and as a ratio to the file's size; goals at the largest size\n",
                Ripetizioni);
    std::printf("%-40s", "points");
    for (int punti : dimensioni)
        std::printf(" %19d", punti);
    std::printf("  %-8s\n", "goal");
    std::printf("%-40s", "file, MB / cat, ms");
    for (const auto &c : risultati)
        std::printf(" %9.1f %9.1f", c.at(QStringLiteral("fileMB")), c.at(QStringLiteral("cat")));
    std::printf("\n");
    bool tutti = true;
    for (const Riga &r : Casi) {
        std::printf("%-40s", r.testo);
        for (const auto &c : risultati) {
            const double v = c.at(QString::fromLatin1(r.chiave));
            const double rif = r.memoria ? c.at(QStringLiteral("fileMB")) : c.at(QStringLiteral("cat"));
            std::printf(" %9.1f %8.2fx", v, v / rif);
        }
        if (r.obiettivo > 0) {
            const bool fatto = risultati.back().at(QString::fromLatin1(r.chiave)) < r.obiettivo;
            tutti = tutti && fatto;
            std::printf("  < %-5.0f %s", r.obiettivo, fatto ? "met" : "NOT MET");
        }
        std::printf("\n");
    }
    std::printf("%s\n", tutti ? "every goal met" : "some goal not met");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--punti")
        return misuraUnaDimensione(argc, argv, std::atoi(argv[2]));
    std::vector<int> dimensioni = misure::argomenti(argc, argv, true).punti;
    if (dimensioni.empty())
        dimensioni = {100000, 1000000};
    QCoreApplication app(argc, argv);
    return confronta(argv[0], dimensioni);
}
