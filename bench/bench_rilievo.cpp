// "Rilievo celerimetrico" on a day's raw file of two set-ups of 5,000
// observations each (Leica GSI-16, three known points in the database):
// the core's reading of the file, opening it in the window (read, sorted,
// the tables filled, oriented and shown), switching from one set-up to the
// other, a keystroke in the station's X field and an edit of a reference's
// reading, each with the events it leaves processed.  Goal: each window
// step under 100 ms.  ZEQ_OSSERVAZIONI=N: N observations a set-up, one run.
#include "Misure.h"
#include "database/DatabasePunti.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/rilievo/ImportaStrumento.h"
#include "gui/widget/Controlli.h"
#include "rilievo/Osservazioni.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Writes a file with two set-ups, stores its three reference points in a database kept in a
// temporary folder, then drives the real window through its widgets and times each step. The
// folder must be set before the points are added, and the points added before the file is opened,
// so that the window finds them. Every edit is undone in the same round, so the next one starts
// from the same values.
const int PerStazione =
    qEnvironmentVariableIsSet("ZEQ_OSSERVAZIONI") ? qEnvironmentVariableIntValue("ZEQ_OSSERVAZIONI") : 5000;
// A reduced or enlarged run through the variable is done once instead of seven times.
const int Ripetizioni = qEnvironmentVariableIsSet("ZEQ_OSSERVAZIONI") ? 1 : 7;

QByteArray parola(const char *indice, const char *info, qint64 valore)
{
    return QByteArray(indice) + info + (valore < 0 ? '-' : '+') +
           QByteArray::number(std::abs(valore)).rightJustified(16, '0');
}

// The default file has 2 * 5001 = 10002 blocks, so the four digits wrap to 0000 near its end.
QByteArray nome(int blocco, const QByteArray &n)
{
    return "*11" + QByteArray::number(blocco % 10000).rightJustified(4, '0') + '+' + n.rightJustified(16, '0');
}

struct Stazione
{
    const char *nome;
    double x, y, omega;
};

// Entry k is the point named Kk both in the generated file and in the database; the two names must
// stay equal for the references to be recognised.
const TPuntoXY Noti[] = {{5200, 3000}, {5000, 3250}, {4800, 2900}};

QByteArray fileDiProva()
{
    QByteArray b;
    int blocco = 0;
    for (const Stazione &s : {Stazione{"S1", 5000, 3000, 37.1234}, Stazione{"S2", 5010, 3020, 112.5}}) {
        b += nome(++blocco, s.nome) + ' ' + parola("84", "..16", std::llround(s.y * 1e4)) + ' ' +
             parola("85", "..16", std::llround(s.x * 1e4)) + ' ' + parola("88", "..16", 15500) + " \r\n";
        const auto osservazione = [&](const QByteArray &n, double dist, double dir) {
            // Adding 400 before fmod keeps the reading from going negative. From S1 to K0 the
            // direction is 0, so the circle reads 0 - 37.1234 + 400 = 362.8766, written as
            // 36287660.
            const double hz = std::fmod(dir - s.omega + 400, 400);
            b += nome(++blocco, n) + ' ' + parola("21", ".322", std::llround(hz * 1e5)) + ' ' +
                 parola("22", ".322", 10000000) + ' ' + parola("31", "..06", std::llround(dist * 1e4)) + " \r\n";
        };
        for (int k = 0; k < 3; ++k) {
            // The references are computed from the true coordinates, without errors, so orienting
            // on them leads back to the set-up's omega.
            const TPolare p = CartesianePolari({s.x, s.y}, Noti[k]);
            osservazione("K" + QByteArray::number(k), double(p.Distanza), double(p.Angolo));
        }
        // Three of the observations are the references. With N of 3 or less this loop adds
        // nothing; the station's name in front keeps the points of the two set-ups distinct.
        for (int i = 0; i < PerStazione - 3; ++i)
            osservazione(QByteArray(s.nome) + "-" + QByteArray::number(i), 20 + 0.05 * i, std::fmod(i * 7.77, 400));
    }
    return b;
}

// sendEvent delivers at once and does not take ownership, so the events can live on the stack. The
// text is what a line edit inserts; Backspace acts by its key code and needs none.
void tasto(QWidget *w, Qt::Key k, const QString &testo)
{
    QKeyEvent giu(QEvent::KeyPress, k, Qt::NoModifier, testo);
    QCoreApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, k, Qt::NoModifier, testo);
    QCoreApplication::sendEvent(w, &su);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which chooses its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Applicazione app(argc, argv);
    creaFinestreProgramma();
    QTemporaryDir dir;
    // Set before any point is added, so that the test points go to the temporary folder.
    database::impostaCartella(dir.path());
    std::vector<TRecordPunto> noti;
    for (int k = 0; k < 3; ++k) {
        TRecordPunto r;
        r.setNome(QStringLiteral("K%1").arg(k));
        r.setX(double(Noti[k].X));
        r.setY(double(Noti[k].Y));
        noti.push_back(r);
    }
    AggiungiPunti(noti);
    const QString file = dir.filePath(QStringLiteral("giornata.gsi"));
    misure::scriviFile(file, fileDiProva());

    std::vector<double> lettura, apertura, cambio, tastoX, cella;
    for (int i = 0; i < Ripetizioni; ++i) {
        lettura.push_back(misure::conEventi([&] { rilievo::leggiDatiStrumento(file); }));
        apertura.push_back(misure::conEventi([&] { importaStrumento::apri(FormPolarCart, file); }));
        FormRilievo *f = FormRilievo::perFoglio(FormPolarCart);
        QComboBox *c = f->findChild<QComboBox *>(QStringLiteral("ComboStazioni"));
        // There and back gives two samples a round and leaves the first set-up shown for the edits
        // that follow.
        cambio.push_back(misure::conEventi([&] { c->setCurrentIndex(1); }));
        cambio.push_back(misure::conEventi([&] { c->setCurrentIndex(0); }));
        f->EditStazX->setFocus();
        // Puts the cursor at the end with nothing selected, so the 1 is appended instead of
        // replacing the value and Backspace then removes just that digit.
        f->EditStazX->end(false);
        tastoX.push_back(misure::conEventi([&] { tasto(f->EditStazX, Qt::Key_1, QStringLiteral("1")); }));
        tastoX.push_back(misure::conEventi([&] { tasto(f->EditStazX, Qt::Key_Backspace, QString()); }));
        QTableWidgetItem *hz = f->GrigliaRiferimenti->item(0, FormRilievo::RHz);
        // Kept so that the second edit puts the reading back; both changes are timed as samples.
        const QString prima = hz->text();
        cella.push_back(misure::conEventi([&] { hz->setText(prima + QLatin1Char('1')); }));
        cella.push_back(misure::conEventi([&] { hz->setText(prima); }));
    }
    std::printf("2 set-ups of %d observations each\n", PerStazione);
    misure::stampa("read (core)", lettura, 0);
    misure::stampa("open in the window", apertura, 100);
    misure::stampa("switch set-up", cambio, 100);
    misure::stampa("keystroke in station X", tastoX, 100);
    misure::stampa("edit of a reference's Hz", cella, 100);
    database::impostaCartella(QString());
    return 0;
}
