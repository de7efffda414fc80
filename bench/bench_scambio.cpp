// Points in and out on 100,000 points: a spreadsheet's CSV in Italian
// format imported through the database window (read, checked, preview
// shown, appended, grid reloaded), and the database exported as CSV and as
// DXF through the grid's menu commands.
#include "app/Applicazione.h"
#include "scambio/CsvPunti.h"
#include "database/DatabasePunti.h"
#include "widget/DialoghiFile.h"
#include "scambio/Dxf.h"
#include "app/Finestre.h"
#include "database/FormDBP.h"
#include "Misure.h"

#include <QApplication>
#include <QDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int QuantiPunti = 100000;
constexpr int Ripetizioni = 5;

// As a spreadsheet saves it: header, ";" and decimal comma, Windows-1252,
// CR LF; one line in a thousand is bad.
QByteArray csvItaliano()
{
    QRandomGenerator caso(7);
    QString t = QStringLiteral("Nome;X;Y;Foglio;Note\r\n");
    for (int i = 0; i < QuantiPunti; ++i) {
        const QString x = QString::number(4900000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',');
        const QString y = QString::number(1500000 + caso.generateDouble() * 200000, 'f', 3).replace('.', ',');
        if (i % 1000 == 999)
            t += QStringLiteral("P%1;%2;non numero;1;\r\n").arg(i).arg(x);
        else
            t += QStringLiteral("P%1;%2;%3;%4;caposaldo è %5\r\n").arg(i).arg(x, y).arg(i % 256).arg(i);
    }
    return t.toLatin1();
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    creaFinestreProgramma();

    const QString csv = cartella.filePath(QStringLiteral("punti.csv"));
    const QByteArray dati = csvItaliano();
    misure::scriviFile(csv, dati);

    std::vector<double> lettura, aggiunta, importazione, esportaCsv, esportaDxf;
    for (int i = 0; i < Ripetizioni; ++i) {
        misure::scriviFile(database::percorso(), QByteArray());
        csvPunti::Importazione imp;
        lettura.push_back(misure::conEventi([&] { imp = csvPunti::importa(dati, TRecordPunto()); }));
        aggiunta.push_back(misure::conEventi([&] { AggiungiPunti(imp.record); }));
        if (imp.record.size() != size_t(QuantiPunti - QuantiPunti / 1000)) {
            std::fprintf(stderr, "unexpected count %zu\n", imp.record.size());
            return 1;
        }

        misure::scriviFile(database::percorso(), QByteArray());
        accettaAnteprima();
        importazione.push_back(misure::conEventi([&] { FormDBP->importaDaFile(csv); }));

        dialoghiFile::impostaProssimoNome(cartella.filePath(QStringLiteral("uscita.csv")));
        esportaCsv.push_back(misure::conEventi([&] { FormDBP->esportaPuntiCsv(); }));
        dialoghiFile::impostaProssimoNome(cartella.filePath(QStringLiteral("uscita.dxf")));
        esportaDxf.push_back(misure::conEventi([&] { FormDBP->esportaPuntiDxf(); }));
    }
    std::printf("%d points, %d runs each\n", QuantiPunti, Ripetizioni);
    misure::stampa("CSV read and checked (core)", lettura, 0);
    misure::stampa("batch append (core)", aggiunta, 0);
    misure::stampa("import: read, preview, append, reload", importazione, 2000);
    misure::stampa("export CSV (read database, write)", esportaCsv, 1000);
    misure::stampa("export DXF (read database, write)", esportaDxf, 1000);
    return 0;
}
