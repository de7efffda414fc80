// The shared database at a million points (or the sizes given), beside the
// same on the local file: the import (COPY in one transaction; the file's
// AggiungiPunti), the database window shown with its grid, each sort,
// scrolling to the last row, "Aggiungi" with the grid open (the point and
// the grid's reload), and the CSV export.  The server is a private one
// (initdb in a temporary folder, a Unix socket), as the tests start it;
// its own processor time is not in the "cpu" figure, which is this
// process's.  The reference is `cat` reading the database file.
//
//   bench_condiviso [--dati DIR] [points ...]
#include "Misure.h"
#include "PostgresPrivato.h"
#include "condiviso/DatabaseCondiviso.h"
#include "database/DatabasePunti.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "scambio/CsvPunti.h"

#include <QBuffer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

std::vector<TRecordPunto> punti(int n)
{
    QRandomGenerator caso(42);
    std::vector<TRecordPunto> v;
    v.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        TRecordPunto r;
        // Unique names (the shared database holds each once), in no order.
        r.setNome(QStringLiteral("P%1-%2").arg(QString::number(caso.bounded(1000000)), QString::number(i)));
        r.setX(caso.generateDouble() * 2e6 - 1e6);
        r.setY(caso.generateDouble() * 2e6 - 1e6);
        r.setFoglio(static_cast<std::uint8_t>(caso.bounded(256)));
        r.setNote(QStringLiteral("nota del punto %1").arg(i).left(int(caso.bounded(41))));
        v.push_back(r);
    }
    return v;
}

misure::Tempo misura(const std::function<void()> &azione)
{
    QElapsedTimer t;
    const double cpu = misure::tempoCpu();
    t.start();
    azione();
    QCoreApplication::processEvents();
    return {t.nsecsElapsed() / 1e6, misure::tempoCpu() - cpu, misure::piccoMb()};
}

void grigliaPiena(int n)
{
    if (FormDBP->SGrid->modello()->numeroRecord() != n) {
        std::fprintf(stderr, "the grid shows %d points, not %d\n", FormDBP->SGrid->modello()->numeroRecord(), n);
        std::exit(1);
    }
}

// Every figure for one store; the shared database when condiviso.
void misuraStore(const std::string &store, const std::vector<TRecordPunto> &lista, const misure::Tempo &cat)
{
    const int n = int(lista.size());
    const std::string pre = store + " " + std::to_string(n) + " ";
    misure::riga(pre + "import", misura([&] {
                     if (!AggiungiPunti(lista))
                         std::exit(1);
                 }),
                 "cat", cat);
    FormDBP->hide();
    misure::riga(pre + "grid shown", misura([] { FormDBP->show(); }), "cat", cat, "< 1000 ms");
    grigliaPiena(n);
    misure::riga(pre + "sort by name", misura([] { FormDBP->BtnOrdinaNome->click(); }), "cat", cat);
    QScrollBar *barra = FormDBP->SGrid->verticalScrollBar();
    misure::riga(pre + "scroll to the last row", misura([barra] { barra->setValue(barra->maximum()); }), "cat", cat);
    misure::riga(pre + "sort by sheet", misura([] { FormDBP->BtnOrdinaFoglio->click(); }), "cat", cat);
    // Each sheet's points stay by name; a name sort now keeps the sheets
    // among its ties.
    misure::riga(pre + "sort by name after the sheet", misura([] { FormDBP->BtnOrdinaNome->click(); }), "cat", cat);
    TRecordPunto nuovo;
    nuovo.setNome(QStringLiteral("NUOVO"));
    misure::riga(pre + "Aggiungi, grid open", misura([&nuovo] {
                     AggiungiPunto(nuovo);
                     FormDBP->CaricaGriglia();
                 }),
                 "cat", cat);
    grigliaPiena(n + 1);
    misure::riga(pre + "export CSV", misura([] {
                     QBuffer b;
                     b.open(QIODevice::WriteOnly);
                     csvPunti::esporta(b, *LeggiPunti());
                 }),
                 "cat", cat);
    FormDBP->hide();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> dimensioni = misure::argomenti(argc, argv, true).punti;
    if (dimensioni.empty())
        dimensioni = {1000000};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    PostgresPrivato pg;
    if (!pg.avvia()) {
        std::fprintf(stderr, "%s\n", qPrintable(pg.errore()));
        return 1;
    }
    creaFinestreProgramma();
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");
    int k = 0;
    for (int n : dimensioni) {
        const std::vector<TRecordPunto> lista = punti(n);
        QTemporaryDir cartella;
        QByteArray byte;
        for (const TRecordPunto &r : lista)
            byte.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
        const QString riferimento = cartella.filePath(QStringLiteral("riferimento.zqpt"));
        misure::scriviFile(riferimento, byte);
        byte = {};
        const misure::Tempo cat = misure::cat(riferimento);
        database::impostaCartella(cartella.path());
        condiviso::tornaAlFile();
        misuraStore("file", lista, cat);
        const QString nome = QStringLiteral("bench%1").arg(++k);
        if (!pg.psql(QStringLiteral("CREATE DATABASE ") + nome)) {
            std::fprintf(stderr, "%s\n", qPrintable(pg.errore()));
            return 1;
        }
        condiviso::usa(pg.connessione(PostgresPrivato::Superutente, nome));
        misuraStore("server", lista, cat);
        condiviso::tornaAlFile();
    }
    return 0;
}
