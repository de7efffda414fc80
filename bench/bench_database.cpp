// The database routines on a file of 100,000 records (8.8 MB), each set
// beside the time `cat` takes to read the same file to /dev/null, and the
// cost of the one sync an append or a deletion makes.
#include "Misure.h"
#include "database/DatabasePunti.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int NumeroRecord = 100000;
constexpr int Ripetizioni = 9;

TRecordPunto recordProva(int i)
{
    TRecordPunto r;
    r.setNome(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')));
    r.setX(5000000.0 + i * 0.001);
    r.setY(1500000.0 - i * 0.001);
    r.setFoglio(std::uint8_t(i % 256));
    r.setNote(QStringLiteral("caposaldo %1").arg(i));
    return r;
}

QByteArray byteDi(const TRecordPunto &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
}

// Median milliseconds of op; prepara runs before each timing, untimed.
double misura(const std::function<void()> &op, const std::function<void()> &prepara = {})
{
    std::vector<double> tempi;
    for (int i = 0; i < Ripetizioni; ++i) {
        if (prepara)
            prepara();
        QElapsedTimer t;
        t.start();
        op();
        tempi.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempi.begin(), tempi.end());
    return tempi[tempi.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    misure::argomenti(argc, argv); // no file of the user's to take: generated records only
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    database::impostaCartella(dir.path());
    const QString percorso = database::percorso();

    QByteArray originale;
    originale.reserve(qsizetype(NumeroRecord) * TRecordPunto::Dimensione);
    for (int i = 0; i < NumeroRecord; ++i)
        originale += byteDi(recordProva(i));
    auto ripristina = [&] {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(originale) != originale.size() ||
            !f.flush() || ::fdatasync(f.handle()) != 0)
            qFatal("cannot write %s", qPrintable(percorso));
        // On disk already, so a timed operation syncs only what it wrote.
    };
    ripristina();

    const QByteArray percorsoLocale = QFile::encodeName(percorso);
    const double cat = misure::cat(percorso).ms;

    const TRecordPunto nuovo = recordProva(NumeroRecord);
    const QString primo = recordProva(0).Nome();
    const QString ultimo = recordProva(NumeroRecord - 1).Nome();
    struct Riga
    {
        const char *nome;
        double ms;
    };
    std::vector<Riga> righe;
    righe.push_back({"append one", misura([&] { AggiungiPunto(nuovo); }, ripristina)});
    righe.push_back({"find the last", misura([&] {
                         TRecordPunto r;
                         if (!CercaPunto(ultimo, r))
                             qFatal("last record not found");
                     })});
    righe.push_back({"delete the first", misura([&] { CancellaPunto(primo); }, ripristina)});
    righe.push_back({"read all", misura([&] {
                         auto f = ApriDatabase();
                         if (!f)
                             qFatal("cannot open");
                         while (!f->allaFine())
                             PuntoCorrente = f->leggi();
                     })});

    // What the syncs cost: one record written at the end and synced, the
    // step an append and a deletion each add.
    double sync = 0;
    {
        const int fd = ::open(percorsoLocale.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            qFatal("cannot open");
        const QByteArray r = byteDi(nuovo);
        sync = misura([&] {
            if (::pwrite(fd, r.constData(), r.size(), originale.size()) != r.size() || ::fdatasync(fd) != 0)
                qFatal("sync failed");
        });
        const double scrittura = misura([&] {
            if (::pwrite(fd, r.constData(), r.size(), originale.size()) != r.size())
                qFatal("write failed");
        });
        ::close(fd);
        ripristina();
        sync -= scrittura;
    }

    std::printf("database, %d records (%.1f MB), median of %d runs\n", NumeroRecord, originale.size() / 1e6,
                Ripetizioni);
    std::printf("  %-18s %9.3f ms\n", "cat to /dev/null", cat);
    for (const Riga &r : righe)
        std::printf("  %-18s %9.3f ms   %5.2f x cat\n", r.nome, r.ms, r.ms / cat);
    std::printf("  %-18s %9.3f ms   (in each append and each deletion that moves a record)\n", "one fdatasync", sync);
    return 0;
}
