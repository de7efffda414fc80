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
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const misure::Argomenti argomenti = misure::argomenti(argc, argv, true);
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    const QString csv = misure::fileDaMisurare(argomenti, QStringLiteral("punti.csv"), QDir(cartella.path()), 5000000,
                                               [](int righe) { return misure::csvAnteprima(righe, 7); });
    const misure::Tempo cat = misure::cat(csv);
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QByteArray dati = f.readAll();
    const qint64 linee = dati.count('\n');

    QElapsedTimer t;
    t.start();
    double cpu = misure::cpuProcesso();
    const csvPunti::Lettura lettura = csvPunti::analizza(dati);
    const misure::Tempo rilevamento{t.nsecsElapsed() / 1e6, misure::cpuProcesso() - cpu, misure::piccoMb()};

    const std::vector<csvPunti::ChiaveNome> presenti;
    t.restart();
    cpu = misure::cpuProcesso();
    AnteprimaImportazione anteprima(dati, lettura, TRecordPunto(), presenti, QStringLiteral("punti.csv"), nullptr);
    anteprima.show();
    QCoreApplication::processEvents();
    const misure::Tempo primeRighe{t.nsecsElapsed() / 1e6, misure::cpuProcesso() - cpu, misure::piccoMb()};
    // The window's thread waits as the dialog's event loop would.
    while (anteprima.controlloInCorso()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    const misure::Tempo totale{t.nsecsElapsed() / 1e6, misure::cpuProcesso() - cpu, misure::piccoMb()};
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
