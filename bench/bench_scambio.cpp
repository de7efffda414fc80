// Points in and out at 100,000 and 1,000,000 points: a spreadsheet's CSV in
// Italian format imported through the database window (read, checked,
// preview shown, appended, grid reloaded), and the database exported as CSV
// and as DXF through the grid's menu commands.  Each run is a process of
// its own, so that its peak memory is its own; each time is also given as
// a ratio to `cat` of the same file (the import's input, the export's
// output), which is what the disk and the machine allow.
#include "app/Applicazione.h"
#include "database/DatabasePunti.h"
#include "widget/DialoghiFile.h"
#include "app/Finestre.h"
#include "database/FormDBP.h"
#include "Misure.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Ripetizioni = 3;

// As a spreadsheet saves it: header, ";" and decimal comma, Windows-1252,
// CR LF; one line in a thousand is bad.
QByteArray csvItaliano(int quanti)
{
    QRandomGenerator caso(7);
    QByteArray t("Nome;X;Y;Foglio;Note\r\n");
    t.reserve(qsizetype(quanti) * 56);
    for (int i = 0; i < quanti; ++i) {
        const QByteArray x = QByteArray::number(4900000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',');
        const QByteArray y = QByteArray::number(1500000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',');
        t += 'P' + QByteArray::number(i) + ';' + x + ';';
        if (i % 1000 == 999)
            t += "non numero;1;\r\n";
        else
            t += y + ';' + QByteArray::number(i % 256) + ";caposaldo \xe8 " + QByteArray::number(i) + "\r\n";
    }
    return t;
}

QByteArray databaseDi(int quanti)
{
    QByteArray b;
    b.reserve(qsizetype(quanti) * TRecordPunto::Dimensione);
    for (int i = 0; i < quanti; ++i) {
        TRecordPunto r;
        r.setNome(QStringLiteral("P%1").arg(i));
        r.setX(4900000 + i * 0.125);
        r.setY(1500000 - i * 0.375);
        r.setFoglio(std::uint8_t(i % 256));
        r.setNote(QStringLiteral("caposaldo è %1").arg(i));
        b.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    }
    return b;
}

// Accepts the import preview as soon as it is up and painted.
void accettaAnteprima()
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            d && d->objectName() == QLatin1String("FormAnteprimaImportazione") && d->isVisible()) {
            d->repaint();
            d->accept();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// One measured run in this process: prints its milliseconds.
int fase(int argc, char **argv)
{
    const std::string cosa = argv[2];
    const QString cartella = QString::fromLocal8Bit(argv[3]);
    Applicazione app(argc, argv);
    database::impostaCartella(cartella);
    creaFinestreProgramma();
    double ms = 0;
    const double cpu = misure::tempoCpu();
    if (cosa == "importa") {
        accettaAnteprima();
        ms = misure::conEventi([&] { FormDBP->importaDaFile(cartella + QStringLiteral("/punti.csv")); });
    } else if (cosa == "csv") {
        dialoghiFile::impostaProssimoNome(cartella + QStringLiteral("/uscita.csv"));
        ms = misure::conEventi([&] { FormDBP->esportaPuntiCsv(); });
    } else if (cosa == "dxf") {
        dialoghiFile::impostaProssimoNome(cartella + QStringLiteral("/uscita.dxf"));
        ms = misure::conEventi([&] { FormDBP->esportaPuntiDxf(); });
    }
    std::printf("%.1f %.1f\n", ms, misure::tempoCpu() - cpu);
    return 0;
}

struct Esito
{
    double ms = 0;
    double cpu = 0; // processor time of the run: what a shared machine's load leaves out
    double mb = 0;
};

// Runs this program on one phase and gives its time and peak resident memory.
Esito esegui(const char *programma, const char *cosa, const QString &cartella)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        std::exit(1);
    const QByteArray c = QFile::encodeName(cartella);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], 1);
        close(tubo[0]);
        execl(programma, programma, "--fase", cosa, c.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(tubo[1]);
    std::string uscita;
    char buf[256];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0)
        uscita.append(buf, size_t(n));
    close(tubo[0]);
    int stato = 0;
    rusage uso{};
    wait4(pid, &stato, 0, &uso);
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
        std::fprintf(stderr, "phase %s failed\n", cosa);
        std::exit(1);
    }
    double ms = 0, cpu = 0;
    std::sscanf(uscita.c_str(), "%lf %lf", &ms, &cpu);
    return {ms, cpu, uso.ru_maxrss / 1024.0};
}

// The median of three runs of cat, the file in the page cache.
double cat(const QString &file)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer orologio;
        orologio.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("cat"), {file});
        p.waitForFinished(-1);
        t.push_back(orologio.nsecsElapsed() / 1e6);
    }
    return misure::mediana(t);
}

void riga(const char *cosa, int quanti, std::vector<Esito> esiti, double catMs, double base, double obiettivoMs,
          double obiettivoMb)
{
    std::vector<double> ms, cpu, mb;
    for (const Esito &e : esiti) {
        ms.push_back(e.ms);
        cpu.push_back(e.cpu);
        mb.push_back(e.mb);
    }
    const double m = misure::mediana(ms), c = misure::mediana(cpu), picco = misure::mediana(mb);
    std::printf("%-8s %9d  %8.1f ms (cpu %8.1f ms)  %6.1fx cat  peak %6.1f MB (%6.1f MB over an idle window)", cosa,
                quanti, m, c, m / std::max(catMs, 0.1), picco, picco - base);
    if (obiettivoMs > 0)
        std::printf("  goal < %.0f ms", obiettivoMs);
    if (obiettivoMb > 0)
        std::printf(", < %.0f MB", obiettivoMb);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--fase") == 0)
        return fase(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    const QString dir = cartella.path();
    const Esito vuoto = esegui(argv[0], "nulla", dir);
    std::printf("%d runs each; an idle window peaks at %.1f MB\n", Ripetizioni, vuoto.mb);
    for (int quanti : {100000, 1000000}) {
        const bool milione = quanti == 1000000;
        misure::scriviFile(dir + QStringLiteral("/punti.csv"), csvItaliano(quanti));
        std::vector<Esito> importa, esportaCsv, esportaDxf;
        for (int i = 0; i < Ripetizioni; ++i) {
            misure::scriviFile(dir + QStringLiteral("/Database.zqpt"), QByteArray());
            importa.push_back(esegui(argv[0], "importa", dir));
        }
        if (QFile(dir + QStringLiteral("/Database.zqpt")).size() != qint64(quanti - quanti / 1000) * 88) {
            std::fprintf(stderr, "the import did not add the points\n");
            return 1;
        }
        riga("import", quanti, importa, cat(dir + QStringLiteral("/punti.csv")), vuoto.mb, milione ? 3000 : 0,
             milione ? 300 : 0);
        misure::scriviFile(dir + QStringLiteral("/Database.zqpt"), databaseDi(quanti));
        for (int i = 0; i < Ripetizioni; ++i) {
            esportaCsv.push_back(esegui(argv[0], "csv", dir));
            esportaDxf.push_back(esegui(argv[0], "dxf", dir));
        }
        riga("CSV out", quanti, esportaCsv, cat(dir + QStringLiteral("/uscita.csv")), vuoto.mb, milione ? 1500 : 0, 0);
        riga("DXF out", quanti, esportaDxf, cat(dir + QStringLiteral("/uscita.dxf")), vuoto.mb, milione ? 2000 : 0, 0);
    }
    return 0;
}
