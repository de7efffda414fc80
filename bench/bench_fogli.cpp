// Figures for the computations and the worksheet listing files:
// conversions per second, "Apri" and "Salva" of a 100,000-line listing with
// the listing shown, "Apri" of the largest listing file accepted as one
// line, and start-up to the main window shown.
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/app/FormMain.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/widget/ListaRighe.h"
#include "listato/Listato.h"
#include "numeri/Calcoli.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

namespace {

void aspettaEsposta(QWidget *w)
{
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer avvio;
    avvio.start();
    Applicazione app(argc, argv);
    creaFinestreProgramma();
    FormMain->show();
    aspettaEsposta(FormMain);
    std::printf("avvio fino alla finestra principale: %.1f ms\n", ms(avvio));

    // Conversions, both directions, on varied inputs.
    constexpr int Giri = 2'000'000;
    volatile Esteso somma = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Giri; ++i) {
        const TPolare p = CartesianePolari({1000.0L + i, 2000.0L}, {1234.5L, 2500.0L - i});
        somma = somma + p.Angolo;
    }
    std::printf("CartesianePolari: %.2f milioni al secondo\n", Giri / (t.nsecsElapsed() / 1e9) / 1e6);
    t.restart();
    for (int i = 0; i < Giri; ++i) {
        const TPuntoXY p = PolariCartesiane({1000.0L, 2000.0L}, {250.5L, Esteso(i % 400) + 0.25L});
        somma = somma + p.X;
    }
    std::printf("PolariCartesiane: %.2f milioni al secondo\n", Giri / (t.nsecsElapsed() / 1e9) / 1e6);

    // A 100,000-line listing: open it into the shown worksheet, then save it.
    QTemporaryDir dir;
    QStringList righe{listato::rigaStazione(QStringLiteral("S1"), 1250.5L, -320.25L)};
    for (int i = 1; righe.size() < 100'000; ++i) {
        righe << listato::rigaSeparatore();
        righe << listato::rigaPuntoPolare(QStringLiteral("P%1").arg(i), QStringLiteral("98,641"),
                                          QStringLiteral("150,0000"));
    }
    const QString sorgente = dir.filePath(QStringLiteral("grande.zeqcp"));
    listato::salva(sorgente, righe);

    FormCartPolar->show();
    aspettaEsposta(FormCartPolar);
    t.restart();
    FormCartPolar->apriListato(sorgente);
    FormCartPolar->ListBox1->scrollToBottom();
    QCoreApplication::processEvents();
    std::printf("Apri di %d righe (elenco mostrato): %.1f ms (obiettivo < 500 ms)\n", FormCartPolar->ListBox1->conta(),
                ms(t));
    t.restart();
    FormCartPolar->salvaListato(dir.filePath(QStringLiteral("copia.zeqcp")));
    std::printf("Salva di %d righe: %.1f ms (obiettivo < 500 ms)\n", FormCartPolar->ListBox1->conta(), ms(t));

    // The largest file "Apri" accepts, as one line: shown (cut at the
    // listing's edge) like any other.
    const QString lunga = dir.filePath(QStringLiteral("lunga.zeqcp"));
    {
        QFile f(lunga);
        const QByteArray riga = "Stazione: " + QByteArray(listato::DimensioneMassima - 10, '7');
        if (!f.open(QIODevice::WriteOnly) || f.write(riga) != riga.size())
            qFatal("cannot write %s", qPrintable(lunga));
    }
    t.restart();
    FormCartPolar->apriListato(lunga);
    FormCartPolar->ListBox1->repaint();
    QCoreApplication::processEvents();
    std::printf("Apri di una riga di %lld caratteri (elenco mostrato): %.1f ms (obiettivo < 1000 ms)\n",
                static_cast<long long>(listato::DimensioneMassima), ms(t));
    return 0;
}
