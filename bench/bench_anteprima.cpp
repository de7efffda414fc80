// The CSV import's preview of a large file (5,000,000 lines by default): how
// long the file's detection takes, how long until the first rows are shown,
// and how long until the whole file is counted and checked (aside from the
// window, with its progress bar), with the peak memory of the process.  The
// reference is `cat` of the same file.  `--dati DIR`: DIR/punti.csv instead
// of the generated file; a number: the lines to generate.
#include "Misure.h"
#include "gui/app/Applicazione.h"
#include "gui/database/AnteprimaImportazione.h"
#include "scambio/CsvPunti.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>

#include <sys/resource.h>

namespace {

// As a spreadsheet saves it: header, ";" and decimal comma, CR LF.
QByteArray csvItaliano(int quanti)
{
    QRandomGenerator caso(7);
    QByteArray t("Nome;X;Y;Foglio;Note\r\n");
    t.reserve(qsizetype(quanti) * 56);
    for (int i = 0; i < quanti; ++i) {
        t += 'P' + QByteArray::number(i) + ';' +
             QByteArray::number(4900000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',') + ';' +
             QByteArray::number(1500000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',') + ';' +
             QByteArray::number(i % 256) + ";caposaldo " + QByteArray::number(i) + "\r\n";
    }
    return t;
}

// Processor milliseconds of the whole process, every thread.
double cpuProcesso()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const misure::Argomenti argomenti = misure::argomenti(argc, argv, true);
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    QString csv = argomenti.file(QStringLiteral("punti.csv"));
    const int righe = argomenti.punti.empty() ? 5000000 : argomenti.punti.front();
    if (csv.isEmpty()) {
        csv = cartella.filePath(QStringLiteral("punti.csv"));
        misure::scriviFile(csv, csvItaliano(righe));
    }
    const misure::Tempo cat = misure::cat(csv);
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QByteArray dati = f.readAll();
    const qint64 linee = dati.count('\n');

    QElapsedTimer t;
    t.start();
    double cpu = cpuProcesso();
    const csvPunti::Lettura lettura = csvPunti::analizza(dati);
    const misure::Tempo rilevamento{t.nsecsElapsed() / 1e6, cpuProcesso() - cpu, misure::piccoMb()};

    const std::vector<csvPunti::ChiaveNome> presenti;
    t.restart();
    cpu = cpuProcesso();
    AnteprimaImportazione anteprima(dati, lettura, TRecordPunto(), presenti, QStringLiteral("punti.csv"), nullptr);
    anteprima.show();
    QCoreApplication::processEvents();
    const misure::Tempo primeRighe{t.nsecsElapsed() / 1e6, cpuProcesso() - cpu, misure::piccoMb()};
    // The window's thread waits as the dialog's event loop would.
    while (anteprima.controlloInCorso()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    const misure::Tempo totale{t.nsecsElapsed() / 1e6, cpuProcesso() - cpu, misure::piccoMb()};
    if (anteprima.importazione().record.size() + anteprima.importazione().scartate.size() == 0) {
        std::fprintf(stderr, "the preview read nothing\n");
        return 1;
    }

    const std::string n = std::to_string(linee);
    misure::riga("CSV preview " + n + " lines, detection", rilevamento, "cat", cat);
    misure::riga("CSV preview " + n + " lines, first rows shown", primeRighe, "cat", cat, "< 2000 ms");
    misure::riga("CSV preview " + n + " lines, whole file checked", totale, "cat", cat);
    return 0;
}
