// Points in and out at 100,000 and 1,000,000 points (the import also at
// 3,000,000): a spreadsheet's CSV in Italian format imported from the file
// to the records appended (read, checked, appended: the import's own work)
// and through the database window (the same, with the preview shown and the
// grid reloaded), and the database exported as CSV and as DXF through the
// grid's menu commands.  Each run is a process of
// its own, so that its peak memory is its own; each time is also given as
// a ratio to `cat` of the same file (the import's input, the export's
// output), which is what the disk and the machine allow, and the import's
// to sqlite3's .import of the same file.  `--dati DIR`: the CSV to import
// (DIR/punti.csv, ";" separated) and the database to export
// (DIR/Database.zqpt) instead of the generated ones, at their one size.
#include "Misure.h"
#include "database/DatabasePunti.h"
#include "file/LetturaFile.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/database/FormDBP.h"
#include "gui/widget/DialoghiFile.h"
#include "scambio/CsvPunti.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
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
    const QString csv = argc > 4 ? QString::fromLocal8Bit(argv[4]) : cartella + QStringLiteral("/punti.csv");
    Applicazione app(argc, argv);
    database::impostaCartella(cartella);
    creaFinestreProgramma();
    double ms = 0;
    const double cpu = misure::tempoCpu();
    if (cosa == "importa") {
        accettaAnteprima();
        ms = misure::conEventi([&] { FormDBP->importaDaFile(csv); });
    } else if (cosa == "nucleo") {
        // What the window's import does from the file to the records
        // appended, without the window: the file read, the database's
        // names, the points read and checked, appended.
        QElapsedTimer t;
        t.start();
        const QByteArray dati = leggiFileRegolare(csv, csvPunti::DimensioneMassima, QStringLiteral("importato"));
        std::vector<csvPunti::ChiaveNome> presenti;
        {
            const std::unique_ptr<FileDatabase> db = ApriDatabase();
            while (!db->allaFine())
                presenti.push_back(csvPunti::chiaveNome(db->leggi()));
        }
        std::sort(presenti.begin(), presenti.end());
        csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto(), presenti);
        if (!AggiungiPunti(imp.record))
            return 1;
        ms = t.nsecsElapsed() / 1e6;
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

using Esito = misure::Tempo;

// Runs this program on one phase and gives its time and peak resident memory.
Esito esegui(const char *programma, const char *cosa, const QString &cartella, const QString &csv = {})
{
    int tubo[2];
    if (pipe(tubo) != 0)
        std::exit(1);
    const QByteArray c = QFile::encodeName(cartella), f = QFile::encodeName(csv);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], 1);
        close(tubo[0]);
        if (f.isEmpty())
            execl(programma, programma, "--fase", cosa, c.constData(), static_cast<char *>(nullptr));
        else
            execl(programma, programma, "--fase", cosa, c.constData(), f.constData(), static_cast<char *>(nullptr));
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

void riga(const char *cosa, qint64 quanti, const std::vector<Esito> &esiti, const char *riferimento,
          const misure::Tempo &rif, const char *obiettivo)
{
    misure::riga(std::string(cosa) + ' ' + std::to_string(quanti), misure::mediana(esiti), riferimento, rif, obiettivo);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--fase") == 0)
        return fase(argc, argv);

    const misure::Argomenti argomenti = misure::argomenti(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    const QString dir = cartella.path();
    const Esito vuoto = esegui(argv[0], "nulla", dir);
    std::printf("%d runs each, medians; an idle window peaks at %.1f MB\n", Ripetizioni, vuoto.mb);
    const QString csvUtente = argomenti.file(QStringLiteral("punti.csv"));
    const QString dbUtente = argomenti.file(QStringLiteral("Database.zqpt"));
    const bool utente = !argomenti.dati.isEmpty();
    const std::vector<int> dimensioni = utente ? std::vector<int>{0} : std::vector<int>{100000, 1000000, 3000000};
    double nucleoMilione = 0;
    for (int quanti : dimensioni) {
        const bool milione = quanti == 1000000, tre = quanti == 3000000;
        QString csv = csvUtente;
        if (csv.isEmpty()) {
            if (utente)
                quanti = 100000;
            csv = dir + QStringLiteral("/punti.csv");
            misure::scriviFile(csv, csvItaliano(quanti));
        }
        std::vector<Esito> importa, nucleo, esportaCsv, esportaDxf;
        qint64 importati = 0;
        for (const char *modo : {"nucleo", "importa"})
            for (int i = 0; i < Ripetizioni; ++i) {
                misure::scriviFile(dir + QStringLiteral("/Database.zqpt"), QByteArray());
                (modo[0] == 'n' ? nucleo : importa).push_back(esegui(argv[0], modo, dir, csv));
                const qint64 n = QFile(dir + QStringLiteral("/Database.zqpt")).size() / 88;
                if (i > 0 && n != importati) {
                    std::fprintf(stderr, "the two imports did not add the same points\n");
                    return 1;
                }
                importati = n;
            }
        if (!utente && importati != quanti - quanti / 1000) {
            std::fprintf(stderr, "the import did not add the points\n");
            return 1;
        }
        const misure::Tempo sqlite = misure::sqliteImporta(csv, ';', dir);
        riga("CSV import, file to records appended", importati, nucleo, "sqlite3 .import", sqlite,
             milione ? "<= 0.7 x sqlite3 .import" : nullptr);
        if (milione)
            nucleoMilione = misure::mediana(nucleo).cpu;
        if (tre)
            std::printf("CSV import 3M over 1M: %.2f x  [goal <= 3.2 x]\n",
                        misure::mediana(nucleo).cpu / std::max(nucleoMilione, 0.1));
        riga("CSV import through the window, to the grid reloaded", importati, importa, "sqlite3 .import", sqlite,
             nullptr);
        riga("CSV import through the window, to the grid reloaded", importati, importa, "cat", misure::cat(csv),
             nullptr);
        if (tre)
            continue; // the exports are measured up to a million
        if (dbUtente.isEmpty())
            misure::scriviFile(dir + QStringLiteral("/Database.zqpt"), databaseDi(utente ? 100000 : quanti));
        else if (!QFile::remove(dir + QStringLiteral("/Database.zqpt")) ||
                 !QFile::copy(dbUtente, dir + QStringLiteral("/Database.zqpt")))
            return 1;
        const qint64 esportati = QFile(dir + QStringLiteral("/Database.zqpt")).size() / 88;
        for (int i = 0; i < Ripetizioni; ++i) {
            esportaCsv.push_back(esegui(argv[0], "csv", dir));
            esportaDxf.push_back(esegui(argv[0], "dxf", dir));
        }
        riga("CSV export", esportati, esportaCsv, "cat", misure::cat(dir + QStringLiteral("/uscita.csv")),
             milione ? "<= 800 ms cpu" : nullptr);
        riga("DXF export", esportati, esportaDxf, "cat", misure::cat(dir + QStringLiteral("/uscita.dxf")),
             milione ? "<= 1500 ms cpu" : nullptr);
    }
    return 0;
}
