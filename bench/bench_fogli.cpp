// Figures for the computations and the worksheet listing files:
// conversions, "Apri" and "Salva" of a 100,000-line listing with the
// listing shown, "Apri" of the largest listing file accepted as one line,
// and start-up to the main window shown, each in one line beside its
// reference measured in the same run: the bare formulas for the
// conversions, `cat` of the file for the listings, a bare Qt window's
// start-up for the program's.  `--dati DIR`: DIR/listato.zeqcp (or
// .zeqpc) opened and saved instead of the generated listing.
#include "Misure.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/app/FormMain.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/ListaRighe.h"
#include "listato/Listato.h"
#include "numeri/Calcoli.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Wall and processor time of azione.
misure::Tempo tempo(const std::function<void()> &azione)
{
    const double cpu = misure::tempoCpu();
    QElapsedTimer t;
    t.start();
    azione();
    return {ms(t), misure::tempoCpu() - cpu, misure::piccoMb()};
}

// A process started from scratch until its window is shown: this program
// (--avvio) or a bare Qt window (--nuda), median of five.
misure::Tempo avvio(const char *programma, const char *come)
{
    std::vector<misure::Tempo> t;
    for (int i = 0; i < 5; ++i)
        t.push_back(misure::comando({programma, come}));
    return misure::mediana(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && std::strcmp(argv[1], "--nuda") == 0) {
        QApplication app(argc, argv);
        QWidget w;
        w.resize(400, 300);
        w.show();
        aspettaEsposta(&w);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--avvio") == 0) {
        Applicazione app(argc, argv);
        creaFinestreProgramma();
        FormMain->show();
        aspettaEsposta(FormMain);
        return 0;
    }
    const misure::Argomenti argomenti = misure::argomenti(argc, argv);
    const misure::Tempo nuda = avvio(argv[0], "--nuda");
    misure::riga("start-up to the main window shown", avvio(argv[0], "--avvio"), "a bare Qt window's", nuda);

    Applicazione app(argc, argv);
    creaFinestreProgramma();
    FormMain->show();
    aspettaEsposta(FormMain);

    // Conversions, both directions, on varied inputs, beside the bare
    // formulas (hypot and atan2, sine and cosine) on the same numbers.
    constexpr int Giri = 2'000'000;
    volatile Esteso somma = 0;
    const misure::Tempo formuleCp = tempo([&] {
        for (int i = 0; i < Giri; ++i) {
            const Esteso dx = 1234.5L - (1000.0L + i), dy = 2500.0L - i - 2000.0L;
            somma = somma + std::hypot(dx, dy) + std::atan2(dy, dx);
        }
    });
    misure::riga("CartesianePolari, 2,000,000", tempo([&] {
                     for (int i = 0; i < Giri; ++i) {
                         const TPolare p = CartesianePolari({1000.0L + i, 2000.0L}, {1234.5L, 2500.0L - i});
                         somma = somma + p.Angolo;
                     }
                 }),
                 "hypot and atan2", formuleCp);
    const misure::Tempo formulePc = tempo([&] {
        for (int i = 0; i < Giri; ++i) {
            const Esteso a = (Esteso(i % 400) + 0.25L) * 3.14159265358979323846L / 200;
            somma = somma + 1000.0L + 250.5L * std::cos(a) + 2000.0L + 250.5L * std::sin(a);
        }
    });
    misure::riga("PolariCartesiane, 2,000,000", tempo([&] {
                     for (int i = 0; i < Giri; ++i) {
                         const TPuntoXY p = PolariCartesiane({1000.0L, 2000.0L}, {250.5L, Esteso(i % 400) + 0.25L});
                         somma = somma + p.X;
                     }
                 }),
                 "sin and cos", formulePc);

    // A 100,000-line listing (or the user's): open it into the shown
    // worksheet, then save it.
    QTemporaryDir dir;
    QString sorgente = argomenti.file(QStringLiteral("listato.zeqcp"));
    QString polari = argomenti.file(QStringLiteral("listato.zeqpc"));
    if (sorgente.isEmpty() && polari.isEmpty()) {
        QStringList righe{listato::rigaStazione(QStringLiteral("S1"), 1250.5L, -320.25L)};
        for (int i = 1; righe.size() < 100'000; ++i) {
            righe << listato::rigaSeparatore();
            righe << listato::rigaPuntoPolare(QStringLiteral("P%1").arg(i), QStringLiteral("98,641"),
                                              QStringLiteral("150,0000"));
        }
        sorgente = dir.filePath(QStringLiteral("grande.zeqcp"));
        listato::salva(sorgente, righe);
    }
    const auto apriESalva = [&](auto *foglio, const QString &file) {
        foglio->show();
        aspettaEsposta(foglio);
        const misure::Tempo apri = tempo([&] {
            foglio->apriListato(file);
            foglio->ListBox1->scrollToBottom();
            QCoreApplication::processEvents();
        });
        const std::string righe = ' ' + std::to_string(foglio->ListBox1->conta()) + " lines";
        misure::riga("Apri, listing shown," + righe, apri, "cat", misure::cat(file), "< 500 ms");
        const QString copia = dir.filePath(QStringLiteral("copia.") + QFileInfo(file).suffix());
        const misure::Tempo salva = tempo([&] { foglio->salvaListato(copia); });
        misure::riga("Salva," + righe, salva, "cat", misure::cat(copia), "< 500 ms");
        foglio->hide();
    };
    if (!sorgente.isEmpty())
        apriESalva(FormCartPolar, sorgente);
    if (!polari.isEmpty())
        apriESalva(FormPolarCart, polari);

    // The largest file "Apri" accepts, as one line: shown (cut at the
    // listing's edge) like any other.
    const QString lunga = dir.filePath(QStringLiteral("lunga.zeqcp"));
    {
        QFile f(lunga);
        const QByteArray riga = "Stazione: " + QByteArray(listato::DimensioneMassima - 10, '7');
        if (!f.open(QIODevice::WriteOnly) || f.write(riga) != riga.size())
            qFatal("cannot write %s", qPrintable(lunga));
    }
    FormCartPolar->show();
    aspettaEsposta(FormCartPolar);
    const misure::Tempo unaRiga = tempo([&] {
        FormCartPolar->apriListato(lunga);
        FormCartPolar->ListBox1->repaint();
        QCoreApplication::processEvents();
    });
    misure::riga("Apri, one line of " + std::to_string(listato::DimensioneMassima) + " characters", unaRiga, "cat",
                 misure::cat(lunga), "< 1000 ms");
    return 0;
}
