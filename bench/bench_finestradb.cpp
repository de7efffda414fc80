// The database window on a database of 100,000 points: showing it (FormShow
// until the grid is filled and painted), each sort, "Cancella" with its
// reload, and the process's peak memory.
#include "Applicazione.h"
#include "Controlli.h"
#include "DatabasePunti.h"
#include "Finestre.h"
#include "FormDBP.h"
#include "GrigliaPunti.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kPunti = 100000;
constexpr int kRipetizioni = 5;

double picco()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Names repeat (many equal keys) and come in no order; sheets 0..255.
void scriviDatabase(const QString &percorso)
{
    QRandomGenerator caso(42);
    QByteArray dati;
    dati.reserve(qsizetype(kPunti) * TRecordPunto::Dimensione);
    for (int i = 0; i < kPunti; ++i) {
        TRecordPunto r;
        r.setNome(QStringLiteral("P%1").arg(caso.bounded(50000)));
        r.setX(caso.generateDouble() * 2e6 - 1e6);
        r.setY(caso.generateDouble() * 2e6 - 1e6);
        r.setFoglio(static_cast<std::uint8_t>(caso.bounded(256)));
        r.setNote(QStringLiteral("nota del punto %1").arg(i).left(int(caso.bounded(41))));
        dati.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    }
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(percorso));
        std::exit(1);
    }
}

// Milliseconds of one run of azione, with the events it leaves behind
// (relayout and repaint of the grid) processed.
double misura(const std::function<void()> &azione)
{
    QElapsedTimer t;
    t.start();
    azione();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

void stampa(const char *cosa, std::vector<double> tempi, double obiettivo)
{
    std::sort(tempi.begin(), tempi.end());
    std::printf("%-34s min %8.1f ms  median %8.1f ms  max %8.1f ms", cosa, tempi.front(), tempi[tempi.size() / 2],
                tempi.back());
    if (obiettivo > 0)
        std::printf("  (goal < %.0f ms)", obiettivo);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    scriviDatabase(database::percorso());
    creaFinestreProgramma();
    const double primaDelCarico = picco();
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");

    std::printf("database window, %d points, %d runs each\n", kPunti, kRipetizioni);

    std::vector<double> mostra;
    for (int k = 0; k < kRipetizioni; ++k) {
        FormDBP->hide();
        mostra.push_back(misura([] { FormDBP->show(); }));
        if (FormDBP->SGrid->modello()->rowCount() != kPunti) {
            std::fprintf(stderr, "grid holds %d rows\n", FormDBP->SGrid->modello()->rowCount());
            return 1;
        }
    }
    stampa("show (FormShow, grid filled)", mostra, 500);

    std::vector<double> perNome, perFoglio, nomePoiFoglio;
    for (int k = 0; k < kRipetizioni; ++k) {
        FormDBP->CaricaGriglia();
        perNome.push_back(misura([] { FormDBP->BtnOrdinaNome->click(); }));
        nomePoiFoglio.push_back(misura([] { FormDBP->BtnOrdinaFoglio->click(); }));
        FormDBP->CaricaGriglia();
        perFoglio.push_back(misura([] { FormDBP->BtnOrdinaFoglio->click(); }));
    }
    stampa("Ordina per nome (file order)", perNome, 300);
    stampa("Ordina per foglio (file order)", perFoglio, 300);
    stampa("Ordina per foglio (after by name)", nomePoiFoglio, 300);

    std::vector<double> cancella;
    for (int k = 0; k < kRipetizioni; ++k) {
        FormDBP->SGrid->selezionaRiga(kPunti / 2 + k);
        cancella.push_back(misura([] { FormDBP->BtnCancella->click(); }));
    }
    stampa("Cancella with reload", cancella, 0);

    std::printf("peak memory: %.1f MB (%.1f MB before the first load; goal < 150 MB)\n", picco(), primaDelCarico);
    database::impostaCartella(QString());
    return 0;
}
