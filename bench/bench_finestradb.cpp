// The database window on large databases: showing it (FormShow until the
// grid is filled and painted), each sort, "Cancella" with its reload,
// scrolling the grid from top to bottom and back, and peak memory.
//
//   bench_finestradb              100,000 and 1,000,000 points
//   bench_finestradb N [M ...]    those sizes
//   bench_finestradb --dati DIR   DIR/Database.zqpt, the user's own
//
// Each size runs in a process of its own (the program started again with
// --punti N), so that its peak memory is its own.  Every processor time is
// also given as a ratio to `cat` reading the same file in the same process,
// so that runs on a busy machine can be compared; the peak memory as a
// ratio to the file's size.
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
#include <functional>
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

// Wall and processor time of one action with the events it leaves.
misure::Tempo conEventi(const std::function<void()> &azione)
{
    const double cpu = misure::tempoCpu();
    const double ms = misure::conEventi(azione);
    return {ms, misure::tempoCpu() - cpu, 0};
}

void verificaRighe(int punti)
{
    if (FormDBP->SGrid->model()->rowCount() != punti) {
        std::fprintf(stderr, "grid holds %d rows, not %d\n", FormDBP->SGrid->model()->rowCount(), punti);
        std::exit(1);
    }
}

// One size, in this process: prints "name<TAB>value" lines for the parent.
int misuraUnaDimensione(int argc, char **argv, int punti, const QString &suo)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    if (suo.isEmpty()) {
        scriviDatabase(database::percorso(), punti);
    } else if (!QFile::copy(suo, database::percorso())) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(suo));
        return 1;
    } else {
        punti = int(QFile(suo).size() / TRecordPunto::Dimensione);
    }
    creaFinestreProgramma();
    const double primaDelCarico = piccoMB();
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");

    std::map<std::string, double> cifre;
    // Each figure's median wall time under its name, its processor time
    // under name_cpu.
    const auto mediane = [&](const std::string &nome, const std::vector<misure::Tempo> &tempi) {
        const misure::Tempo m = misure::mediana(tempi);
        cifre[nome] = m.ms;
        cifre[nome + "_cpu"] = m.cpu;
    };
    std::vector<misure::Tempo> cat;
    for (int k = 0; k < Ripetizioni; ++k)
        cat.push_back(misure::cat(database::percorso()));
    mediane("cat", cat);
    cifre["punti"] = punti;

    std::vector<misure::Tempo> mostra;
    for (int k = 0; k < Ripetizioni; ++k) {
        FormDBP->hide();
        mostra.push_back(conEventi([] { FormDBP->show(); }));
        verificaRighe(punti);
    }
    mediane("mostra", mostra);
    cifre["mostra_prima"] = mostra.front().ms;
    cifre["mostra_prima_cpu"] = mostra.front().cpu;

    std::vector<misure::Tempo> perNome, perFoglio, nomePoiFoglio;
    for (int k = 0; k < Ripetizioni; ++k) {
        FormDBP->CaricaGriglia();
        QCoreApplication::processEvents();
        perNome.push_back(conEventi([] { FormDBP->BtnOrdinaNome->click(); }));
        nomePoiFoglio.push_back(conEventi([] { FormDBP->BtnOrdinaFoglio->click(); }));
        FormDBP->CaricaGriglia();
        QCoreApplication::processEvents();
        perFoglio.push_back(conEventi([] { FormDBP->BtnOrdinaFoglio->click(); }));
    }
    mediane("nome", perNome);
    mediane("foglio", perFoglio);
    mediane("nomefoglio", nomePoiFoglio);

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
    cifre["scorri_mediana_cpu"] = misure::mediana(passiCpu);
    cifre["scorri_max_cpu"] = *std::max_element(passiCpu.begin(), passiCpu.end());

    std::vector<misure::Tempo> cancella;
    for (int k = 0; k < Ripetizioni; ++k) {
        FormDBP->SGrid->selezionaRiga(punti / 2 + k);
        cancella.push_back(conEventi([] { FormDBP->BtnCancella->click(); }));
        verificaRighe(punti - k - 1);
    }
    mediane("cancella", cancella);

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
    const char *obiettivo; // at the largest size; null when there is none
};

const Riga Casi[] = {
    {"mostra", "shown (FormShow, grid painted)", "< 500 ms"},
    {"mostra_prima", "shown, the first time in the process", "< 500 ms"},
    {"cancella", "\"Cancella\" with reload", "< 300 ms"},
    {"nome", "\"Ordina per nome\" (file order)", "< 500 ms"},
    {"foglio", "\"Ordina per foglio\" (file order)", "< 500 ms"},
    {"nomefoglio", "\"Ordina per foglio\" (after by name)", "< 500 ms"},
    {"scorri_mediana", "scrolling, one repaint, median", "< 16 ms"},
    {"scorri_max", "scrolling, one repaint, max", "< 16 ms"},
};

int confronta(const char *programma, const std::vector<int> &dimensioni, const QString &suo)
{
    std::printf("database window, median of %d runs; the processor time beside cat's of the same file\n", Ripetizioni);
    for (size_t d = 0; d < dimensioni.size(); ++d) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList argomenti = {QStringLiteral("--punti"), QString::number(dimensioni[d])};
        if (!suo.isEmpty())
            argomenti << suo;
        p.start(QString::fromLocal8Bit(programma), argomenti);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "the run on %d points failed\n", dimensioni[d]);
            return 1;
        }
        std::map<QString, double> c;
        for (const QByteArray &riga : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parti = riga.split('\t');
            if (parti.size() == 2)
                c[QString::fromLatin1(parti[0])] = parti[1].toDouble();
        }
        const auto v = [&](const char *chiave) { return c.at(QString::fromLatin1(chiave)); };
        const std::string punti = ' ' + std::to_string(qint64(v("punti")));
        const misure::Tempo cat{v("cat"), v("cat_cpu"), 0};
        const bool ultima = d + 1 == dimensioni.size();
        for (const Riga &r : Casi)
            misure::riga(std::string("database window ") + r.testo + punti,
                         {v(r.chiave), c.at(QString::fromLatin1(r.chiave) + QStringLiteral("_cpu")), v("picco")}, "cat",
                         cat, ultima ? r.obiettivo : nullptr);
        std::printf("database window peak memory%s: %.1f MB (%.2f x the file's %.1f MB; %.1f MB before the first "
                    "load)%s\n",
                    punti.c_str(), v("picco"), v("picco") / v("fileMB"), v("fileMB"), v("base"),
                    ultima ? "  [goal < 200 MB]" : "");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--punti")
        return misuraUnaDimensione(argc, argv, std::atoi(argv[2]),
                                   argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    const misure::Argomenti argomenti = misure::argomenti(argc, argv, true);
    const QString suo = argomenti.file(QStringLiteral("Database.zqpt"));
    std::vector<int> dimensioni = argomenti.punti;
    if (!suo.isEmpty())
        dimensioni = {0}; // the user's file, at its one size
    else if (dimensioni.empty())
        dimensioni = {100000, 1000000};
    QCoreApplication app(argc, argv);
    return confronta(argv[0], dimensioni, suo);
}
