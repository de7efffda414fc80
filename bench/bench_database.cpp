// The database routines on a file of 100,000 records (8.8 MB), each set
// beside the time `cat` takes to read the same file to /dev/null, and the
// cost of the one sync an append or a deletion makes.  `--dati DIR`:
// DIR/Database.zqpt instead (its first record deleted, its last found).
#include "Misure.h"
#include "database/DatabasePunti.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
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

// Median wall and processor milliseconds of op; prepara runs before each
// timing, untimed.
misure::Tempo misura(const std::function<void()> &op, const std::function<void()> &prepara = {})
{
    std::vector<misure::Tempo> tempi;
    for (int i = 0; i < Ripetizioni; ++i) {
        if (prepara)
            prepara();
        QElapsedTimer t;
        const double cpu = misure::tempoCpu();
        t.start();
        op();
        tempi.push_back({t.nsecsElapsed() / 1e6, misure::tempoCpu() - cpu, 0});
    }
    misure::Tempo m = misure::mediana(tempi);
    m.mb = misure::piccoMb();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    const misure::Argomenti argomenti = misure::argomenti(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    database::impostaCartella(dir.path());
    const QString percorso = database::percorso();

    // The user's database (DIR/Database.zqpt), or generated records.
    QByteArray originale;
    if (const QString suo = argomenti.file(QStringLiteral("Database.zqpt")); !suo.isEmpty()) {
        QFile f(suo);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(suo));
        originale = f.readAll();
        originale.truncate(originale.size() - originale.size() % TRecordPunto::Dimensione);
        if (originale.size() < 2 * TRecordPunto::Dimensione)
            qFatal("%s holds fewer than two records", qPrintable(suo));
    } else {
        originale.reserve(qsizetype(NumeroRecord) * TRecordPunto::Dimensione);
        for (int i = 0; i < NumeroRecord; ++i)
            originale += byteDi(recordProva(i));
    }
    const qsizetype numero = originale.size() / TRecordPunto::Dimensione;
    const auto recordIn = [&](qsizetype i) {
        TRecordPunto r;
        std::memcpy(r.byte.data(), originale.constData() + i * TRecordPunto::Dimensione, TRecordPunto::Dimensione);
        return r;
    };
    auto ripristina = [&] {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(originale) != originale.size() ||
            !f.flush() || ::fdatasync(f.handle()) != 0)
            qFatal("cannot write %s", qPrintable(percorso));
        // On disk already, so a timed operation syncs only what it wrote.
    };
    ripristina();

    const QByteArray percorsoLocale = QFile::encodeName(percorso);
    const misure::Tempo cat = misure::cat(percorso);

    TRecordPunto nuovo = recordProva(NumeroRecord);
    nuovo.setNome(QStringLiteral("NUOVO%1").arg(numero));
    const QString primo = recordIn(0).Nome();
    const QString ultimo = recordIn(numero - 1).Nome();
    struct Riga
    {
        const char *nome;
        misure::Tempo t;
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
    misure::Tempo sync;
    {
        const int fd = ::open(percorsoLocale.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            qFatal("cannot open");
        const QByteArray r = byteDi(nuovo);
        sync = misura([&] {
            if (::pwrite(fd, r.constData(), r.size(), originale.size()) != r.size() || ::fdatasync(fd) != 0)
                qFatal("sync failed");
        });
        const misure::Tempo scrittura = misura([&] {
            if (::pwrite(fd, r.constData(), r.size(), originale.size()) != r.size())
                qFatal("write failed");
        });
        ::close(fd);
        ripristina();
        sync.ms -= scrittura.ms;
        sync.cpu -= scrittura.cpu;
    }

    std::printf("database, %lld records (%.1f MB), median of %d runs\n", static_cast<long long>(numero),
                originale.size() / 1e6, Ripetizioni);
    const std::string quanti = ' ' + std::to_string(numero);
    for (const Riga &r : righe)
        misure::riga(std::string("database ") + r.nome + quanti, r.t, "cat", cat);
    // In each append and each deletion that moves a record.
    misure::riga("database one fdatasync" + quanti, sync, "cat", cat);
    return 0;
}
