// The sketch of many known points: opening it (reading the database file
// and measuring the names), then the time of each frame while zooming in
// about a point, panning, and zooming out again, painted in the window.
//
//   bench_schizzo              100,000 and 1,000,000 points, one after the other
//   bench_schizzo N [M ...]    those sizes
//   bench_schizzo --dati DIR   DIR/Database.zqpt, the user's own
//
// The medians come also in the one-line form, the opening beside `cat` of
// the database, each frame beside a blank frame of the same window.
#include "Misure.h"
#include "database/DatabasePunti.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double ObiettivoMs = 20;

// A town's worth of survey per 100,000 points: most points in clusters
// (buildings, roads), the rest spread over 20 km; more points cover a wider
// land with as many points to the square kilometre.
void scriviDatabase(const QString &percorso, int quantiPunti)
{
    QRandomGenerator caso(13);
    QByteArray dati;
    dati.reserve(qsizetype(quantiPunti) * TRecordPunto::Dimensione);
    const double lato = 20000 * std::sqrt(quantiPunti / 100000.0);
    std::vector<std::pair<double, double>> centri;
    for (int c = 0; c < std::max(1, quantiPunti / 250); ++c)
        centri.emplace_back(5000000 + caso.generateDouble() * lato, 1500000 + caso.generateDouble() * lato);
    for (int i = 0; i < quantiPunti; ++i) {
        TRecordPunto r;
        r.setNome(QStringLiteral("P%1").arg(i));
        if (i % 4 == 0) {
            r.setX(5000000 + caso.generateDouble() * lato);
            r.setY(1500000 + caso.generateDouble() * lato);
        } else {
            const auto &c = centri[caso.bounded(int(centri.size()))];
            r.setX(c.first + (caso.generateDouble() - 0.5) * 300);
            r.setY(c.second + (caso.generateDouble() - 0.5) * 300);
        }
        dati.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    }
    misure::scriviFile(percorso, dati);
}

// Processor time of this thread, kept beside the wall time: on a machine
// shared with other work the wall time also counts the waits for a core.
std::vector<double> *tempiCpu = nullptr;

double misura(const std::function<void()> &azione)
{
    QElapsedTimer t;
    const double inizio = misure::tempoCpu();
    t.start();
    azione();
    if (tempiCpu)
        tempiCpu->push_back(misure::tempoCpu() - inizio);
    return t.nsecsElapsed() / 1e6;
}

void ruota(QWidget *w, QPointF dove, int scatti)
{
    QWheelEvent e(dove, w->mapToGlobal(dove), QPoint(), QPoint(0, 120 * scatti), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

misure::Tempo tempo(const std::vector<double> &ms, const std::vector<double> &cpu)
{
    return {misure::mediana(ms), misure::mediana(cpu), misure::piccoMb()};
}

// A blank widget of the drawing area's size repainted: what any frame
// costs before a point is drawn.
misure::Tempo fotogrammaVuoto(QSize dimensione)
{
    QWidget vuoto;
    vuoto.resize(dimensione);
    vuoto.show();
    QCoreApplication::processEvents();
    std::vector<double> ms, cpu;
    for (int i = 0; i < 10; ++i) {
        const double c = misure::tempoCpu();
        QElapsedTimer t;
        t.start();
        vuoto.repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(misure::tempoCpu() - c);
    }
    return tempo(ms, cpu);
}

int misuraDimensione(int quantiPunti, const QString &suo)
{
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    if (suo.isEmpty())
        scriviDatabase(database::percorso(), quantiPunti);
    else if (!QFile::copy(suo, database::percorso()))
        return 1;
    else
        quantiPunti = int(QFile(suo).size() / TRecordPunto::Dimensione);
    FormDBP->show();
    QCoreApplication::processEvents();

    std::printf("\nsketch of %d known points, window drawing area 1000 x 700\n", quantiPunti);
    FormSchizzo *s = nullptr;
    std::vector<double> cpuApri;
    tempiCpu = &cpuApri;
    // The first opening, then closed and opened twice again (the window
    // kept, the file read anew): the median of the three.
    std::vector<double> aperture;
    for (int k = 0; k < 3; ++k) {
        if (s) {
            s->close();
            QCoreApplication::processEvents();
        }
        aperture.push_back(misura([&] {
            s = FormSchizzo::mostraDatabase(FormDBP, FormDBP->SGrid);
            s->resize(1000 + 12, 700 + 50);
            QCoreApplication::processEvents();
            s->Tela->repaint();
        }));
    }
    tempiCpu = nullptr;
    const std::string punti = ' ' + std::to_string(quantiPunti);
    misure::riga("sketch open (read, measure names, paint)" + punti, tempo(aperture, cpuApri), "cat of the database",
                 misure::cat(database::percorso()), quantiPunti >= 1000000 ? "<= 500 ms cpu" : nullptr);
    if (s->Tela->disegno().punti.size() != size_t(quantiPunti)) {
        std::fprintf(stderr, "the sketch holds %zu points\n", s->Tela->disegno().punti.size());
        return 1;
    }
    TelaSchizzo *t = s->Tela;
    std::printf("drawing area %d x %d\n", t->width(), t->height());
    t->adatta();
    std::vector<double> soloDati;
    for (int i = 0; i < 10; ++i)
        soloDati.push_back(misura([&] {
            schizzo::Vista v = t->vista();
            v.adatta(t->disegno().limiti());
            const auto f = schizzo::componi(t->disegno(), v);
            if (f.simboli.empty())
                std::exit(1);
        }));

    {
        const auto f = schizzo::componi(t->disegno(), t->vista());
        std::printf("fitted: %d points in view, %zu symbols, %zu names drawn\n", f.puntiVisibili, f.simboli.size(),
                    f.etichette.size());
    }

    // One frame: the input event and a synchronous repaint of the window.
    auto fotogramma = [t](const std::function<void()> &evento) {
        return misura([&] {
            evento();
            t->repaint();
        });
    };
    const QPointF centro(t->width() / 2.0, t->height() / 2.0);
    const QPointF fuoco(t->width() * 0.3, t->height() * 0.6);

    std::vector<double> fitted, dentro, sposta, fuori;
    std::vector<double> cpuFitted, cpuDentro, cpuSposta, cpuFuori;
    tempiCpu = &cpuFitted;
    for (int i = 0; i < 10; ++i)
        fitted.push_back(fotogramma([] {}));
    tempiCpu = &cpuDentro;
    for (int i = 0; i < 30; ++i)
        dentro.push_back(fotogramma([&] { ruota(t, fuoco, 1); }));
    // Panned at the closest zoom reached and then at a middle one.
    tempiCpu = &cpuSposta;
    for (int i = 0; i < 30; ++i)
        sposta.push_back(fotogramma([&] {
            QMouseEvent premi(QEvent::MouseButtonPress, centro, t->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            const QPointF a = centro + QPointF(35 * std::cos(i * 0.4), 35 * std::sin(i * 0.4));
            QMouseEvent muovi(QEvent::MouseMove, a, t->mapToGlobal(a), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent lascia(QEvent::MouseButtonRelease, a, t->mapToGlobal(a), Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier);
            QCoreApplication::sendEvent(t, &premi);
            QCoreApplication::sendEvent(t, &muovi);
            QCoreApplication::sendEvent(t, &lascia);
            if (i == 15)
                for (int k = 0; k < 12; ++k)
                    ruota(t, centro, -1);
        }));
    tempiCpu = &cpuFuori;
    for (int i = 0; i < 30; ++i)
        fuori.push_back(fotogramma([&] { ruota(t, fuoco, -1); }));

    // A new selection in the database window: the names looked up, the
    // highlight changed and the frame painted.
    tempiCpu = nullptr;
    std::vector<double> selezione;
    for (int i = 0; i < 5; ++i)
        selezione.push_back(misura([&] {
            t->evidenzia({QStringLiteral("P%1").arg(i * 7919), QStringLiteral("P%1").arg(i * 104729 % quantiPunti)});
            t->repaint();
        }));

    tempiCpu = nullptr;
    misure::stampa("frame data only, fitted (componi)", soloDati, 0);
    misure::stampa("new selection of two points", selezione, 0);
    std::printf("wall time per frame:\n");
    misure::stampa("  fitted (all points in view)", fitted, ObiettivoMs);
    misure::stampa("  zooming in (wheel)", dentro, ObiettivoMs);
    misure::stampa("  panning (drag)", sposta, ObiettivoMs);
    misure::stampa("  zooming out (wheel)", fuori, ObiettivoMs);
    std::vector<double> tutti;
    for (const auto *v : {&fitted, &dentro, &sposta, &fuori})
        tutti.insert(tutti.end(), v->begin(), v->end());
    misure::stampa("  every frame", tutti, ObiettivoMs);
    // Medians, in the one-line form.
    const misure::Tempo vuoto = fotogrammaVuoto(t->size());
    const bool milione = quantiPunti >= 1000000;
    misure::riga("sketch frame, all in view" + punti, tempo(fitted, cpuFitted), "a blank frame", vuoto,
                 milione ? "<= 20 ms" : nullptr);
    misure::riga("sketch frame, zooming in" + punti, tempo(dentro, cpuDentro), "a blank frame", vuoto);
    misure::riga("sketch frame, panning" + punti, tempo(sposta, cpuSposta), "a blank frame", vuoto);
    misure::riga("sketch frame, zooming out" + punti, tempo(fuori, cpuFuori), "a blank frame", vuoto);

    s->close();
    FormDBP->hide();
    QCoreApplication::processEvents();
    database::impostaCartella(QString());
    return 0;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const misure::Argomenti argomenti = misure::argomenti(argc, argv, true);
    const QString suo = argomenti.file(QStringLiteral("Database.zqpt"));
    std::vector<int> dimensioni = argomenti.punti;
    if (!suo.isEmpty())
        dimensioni = {0}; // the user's database, at its one size
    else if (dimensioni.empty())
        dimensioni = {100000, 1000000};
    Applicazione app(argc, argv);
    creaFinestreProgramma();
    for (int n : dimensioni)
        if (const int esito = misuraDimensione(n, suo))
            return esito;
    return 0;
}
