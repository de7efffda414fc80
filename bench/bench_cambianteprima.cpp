// The CSV import's preview of a file below the size checked aside (120,000
// lines, some 6.6 MB, by default): how long each change the user makes takes
// until the counts and tables show it — another column for X, the decimal
// mark, the header row, the points with a name already present, the field
// separator — median of five changes each, with the peak memory of the
// process.  The reference is `cat` of the same file.  `--dati DIR`:
// DIR/punti.csv instead of the generated file (read whole only if below the
// threshold); a number: the lines to generate.
#include "Misure.h"
#include "gui/app/Applicazione.h"
#include "gui/database/AnteprimaImportazione.h"
#include "scambio/CsvPunti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Five runs of a change, each with the events it leaves behind.
misure::Tempo cambio(const std::function<void(int)> &cambia)
{
    std::vector<misure::Tempo> tempi;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = misure::cpuProcesso();
        cambia(i);
        QCoreApplication::processEvents();
        tempi.push_back({t.nsecsElapsed() / 1e6, misure::cpuProcesso() - cpu, misure::piccoMb()});
    }
    return misure::mediana(tempi);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const misure::Argomenti argomenti = misure::argomenti(argc, argv, true);
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    const QString csv = misure::fileDaMisurare(argomenti, QStringLiteral("punti.csv"), QDir(cartella.path()), 120000,
                                               [](int righe) { return misure::csvAnteprima(righe, 11, 50); });
    const misure::Tempo cat = misure::cat(csv);
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray dati = f.readAll();
    if (dati.size() > AnteprimaImportazione::SogliaControlloASparte) {
        std::fprintf(stderr, "the file is checked aside (above %lld bytes): this benchmark wants a smaller one\n",
                     (long long)AnteprimaImportazione::SogliaControlloASparte);
        return 2;
    }
    const std::string n = std::to_string(dati.count('\n'));

    const std::vector<csvPunti::ChiaveNome> presenti;
    QString rifiuto;
    csvPunti::Importazione letta = csvPunti::primaLettura(dati, TRecordPunto(), presenti, &rifiuto);
    AnteprimaImportazione anteprima(dati, std::move(letta), rifiuto, TRecordPunto(), presenti,
                                    QStringLiteral("punti.csv"), nullptr);
    anteprima.show();
    QCoreApplication::processEvents();
    const auto letti = [&] {
        return anteprima.importazione().record.size() + anteprima.importazione().scartate.size();
    };
    const size_t prima = letti();
    if (prima == 0) {
        std::fprintf(stderr, "the preview read nothing\n");
        return 1;
    }

    // Each change, then back, so that every run starts from the file's own reading.
    QComboBox *colonnaX = anteprima.ComboColonne[csvPunti::X];
    const int x = colonnaX->currentIndex();
    const misure::Tempo colonna = cambio([&](int i) { colonnaX->setCurrentIndex(i % 2 ? x : x + 3); });
    colonnaX->setCurrentIndex(x);
    const int decimale = anteprima.ComboDecimale->currentIndex();
    const int altro = anteprima.ComboDecimale->findData(QStringLiteral("."));
    const misure::Tempo segno =
        cambio([&](int i) { anteprima.ComboDecimale->setCurrentIndex(i % 2 ? decimale : altro); });
    anteprima.ComboDecimale->setCurrentIndex(decimale);
    const misure::Tempo intestazione = cambio([&](int) { anteprima.CheckIntestazione->toggle(); });
    if (anteprima.CheckIntestazione->isChecked() != true)
        anteprima.CheckIntestazione->toggle();
    const misure::Tempo doppi = cambio([&](int) { anteprima.CheckDoppi->toggle(); });
    if (anteprima.CheckDoppi->isChecked())
        anteprima.CheckDoppi->toggle();
    const int separatore = anteprima.ComboSeparatore->currentIndex();
    const int virgola = anteprima.ComboSeparatore->findData(QStringLiteral(","));
    const misure::Tempo campi =
        cambio([&](int i) { anteprima.ComboSeparatore->setCurrentIndex(i % 2 ? separatore : virgola); });
    anteprima.ComboSeparatore->setCurrentIndex(separatore);
    if (letti() != prima) {
        std::fprintf(stderr, "the preview did not come back to the file's own reading\n");
        return 1;
    }

    misure::riga("CSV preview " + n + " lines, another column for X", colonna, "cat", cat);
    misure::riga("CSV preview " + n + " lines, another decimal mark", segno, "cat", cat);
    misure::riga("CSV preview " + n + " lines, header row on or off", intestazione, "cat", cat);
    misure::riga("CSV preview " + n + " lines, repeated names in or out", doppi, "cat", cat);
    misure::riga("CSV preview " + n + " lines, another field separator", campi, "cat", cat);
    return 0;
}
