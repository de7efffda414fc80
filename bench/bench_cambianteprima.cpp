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
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// As a spreadsheet saves it: header, ";" and decimal comma, CR LF; one name
// in fifty repeated.
QByteArray csvItaliano(int quanti)
{
    QRandomGenerator caso(11);
    QByteArray t("Nome;X;Y;Foglio;Note\r\n");
    t.reserve(qsizetype(quanti) * 56);
    for (int i = 0; i < quanti; ++i) {
        t += 'P' + QByteArray::number(i % 50 == 49 ? i - 1 : i) + ';' +
             QByteArray::number(4900000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',') + ';' +
             QByteArray::number(1500000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',') + ';' +
             QByteArray::number(i % 256) + ";caposaldo " + QByteArray::number(i) + "\r\n";
    }
    return t;
}

double cpuProcesso()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

// Five runs of a change, each with the events it leaves behind.
misure::Tempo cambio(const std::function<void(int)> &cambia)
{
    std::vector<misure::Tempo> tempi;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuProcesso();
        cambia(i);
        QCoreApplication::processEvents();
        tempi.push_back({t.nsecsElapsed() / 1e6, cpuProcesso() - cpu, misure::piccoMb()});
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
    QString csv = argomenti.file(QStringLiteral("punti.csv"));
    const int righe = argomenti.punti.empty() ? 120000 : argomenti.punti.front();
    if (csv.isEmpty()) {
        csv = cartella.filePath(QStringLiteral("punti.csv"));
        misure::scriviFile(csv, csvItaliano(righe));
    }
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
    const auto letti = [&] { return anteprima.importazione().record.size() + anteprima.importazione().scartate.size(); };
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
