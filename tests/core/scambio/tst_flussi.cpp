// The exports written a block at a time: the very bytes of the file made in
// memory, in writes no larger than the block, and a device that stops
// taking bytes half way is an error, never a short file.

#include "LimiteFile.h"
#include "base/Errore.h"
#include "database/RecordPunto.h"
#include "file/FileAtomico.h"
#include "scambio/CsvPunti.h"
#include "scambio/Dxf.h"
#include "scambio/UscitaABlocchi.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Takes bytes until `limite`, then refuses them as a full disk would; keeps
// what it took and the largest single write.
class DispositivoLimitato final : public QIODevice
{
public:
    // limite is the total number of bytes accepted over the device's life, not the size of one
    // write.
    explicit DispositivoLimitato(qint64 limite) : m_limite(limite)
    {
        // Unbuffered makes each write of the caller reach writeData as it is; with QIODevice's
        // buffering in between, scritturaMassima would not measure the caller's blocks.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    QByteArray presi;
    qint64 scritturaMassima = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // All or nothing: a write that would pass the limit is refused whole, so with a limit of 1 a
    // first write of many bytes leaves presi empty. The size is noted before the refusal, so
    // refused writes count towards the maximum.
    qint64 writeData(const char *dati, qint64 n) override
    {
        scritturaMassima = std::max(scritturaMassima, n);
        if (presi.size() + n > m_limite) {
            // dispositivoCheCede looks for this very text in the Errore, to show that the device's
            // own reason reaches the caller.
            setErrorString(QStringLiteral("spazio esaurito sul dispositivo"));
            return -1;
        }
        presi.append(dati, n);
        return n;
    }

private:
    qint64 m_limite;
};

// A few thousand points of every kind the exports meet: long and empty
// names, accents, separators and quotes, coordinates from the subnormals
// to the largest doubles, negative zero, round and survey-like values.
std::vector<TRecordPunto> puntiVari()
{
    // The fixed seed gives the same points on every run, so a failure can be repeated.
    QRandomGenerator caso(2026);
    const double speciali[] = {0.0,
                               -0.0,
                               1.0,
                               -1.234,
                               1e15,
                               123456789.125,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               1e-5,
                               0.1 + 0.2};
    const QString nomi[] = {QString(),
                            QStringLiteral("P"),
                            QStringLiteral("città è già"),
                            QStringLiteral("a;b"),
                            QStringLiteral("\"virgolette\""),
                            QStringLiteral(" spazio "),
                            QString(TRecordPunto::MaxNome, QLatin1Char('N'))};
    std::vector<TRecordPunto> r(8000);
    for (int i = 0; i < int(r.size()); ++i) {
        TRecordPunto &p = r[size_t(i)];
        // Steps of 3 over seven names reach every one of them, since 3 and 7 have no common
        // factor: i = 9 takes nomi[2], the accented one.
        p.setNome(i % 3 == 0 ? nomi[i % std::size(nomi)] : QStringLiteral("P%1").arg(i));
        // k is 0 for X and 1 for Y, which puts the special values on different points for the two:
        // 1.0 is the X of point 22 and the Y of point 21.
        const auto valore = [&](int k) {
            if ((i + k) % 11 == 0)
                return speciali[(i / 11 + k) % std::size(speciali)];
            // A random fraction with a random binary exponent, from the subnormals to near the
            // largest double.
            if (i % 5 == 0)
                return std::ldexp(caso.generateDouble() - 0.5, int(caso.bounded(-1070, 1020)));
            // Survey-like values between 4900000 and 5100000, rounded to the millimetre.
            return std::round((4900000 + caso.generateDouble() * 200000) * 1000) / 1000;
        };
        p.setX(valore(0));
        p.setY(valore(1));
        p.setFoglio(std::uint8_t(i % 256));
        // Cut to the longest note a record holds; the semicolon and quotes are there for the CSV
        // export to deal with.
        p.setNote(i % 4 == 0 ? QString() : QStringLiteral("nota; \"%1\" è").arg(i).left(TRecordPunto::MaxNote));
    }
    return r;
}

// X goes in as the north and Y as the east, the field order of PuntoDisegno.
std::vector<dxf::PuntoDisegno> perDisegno(const std::vector<TRecordPunto> &record)
{
    std::vector<dxf::PuntoDisegno> p;
    for (const TRecordPunto &r : record)
        p.push_back({r.Nome(), r.X(), r.Y()});
    return p;
}

using Flusso = std::function<void(QIODevice &)>;
using InMemoria = std::function<QByteArray()>;

} // namespace

// Lets the two function types travel through QTest::addColumn and QFETCH. The declaration has to
// stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Flusso)
Q_DECLARE_METATYPE(InMemoria)

class TestFlussi : public QObject
{
    Q_OBJECT

private slots:
    void comeInMemoria_data();
    void comeInMemoria();
    void dispositivoCheCede_data();
    void dispositivoCheCede();
    void fileCheCede_data();
    void fileCheCede();

private:
    // Under plain private and not private slots, so Qt Test does not run it as a test.
    void formati();
};

// The rows shared by the three data functions. Each pairs an export written to a device with the
// one that returns the same bytes from memory.
void TestFlussi::formati()
{
    QTest::addColumn<Flusso>("flusso");
    QTest::addColumn<InMemoria>("inMemoria");
    // Static because the lambdas capture nothing and run after this function has returned; a local
    // vector would be gone by then. It also builds the 8000 points only once.
    static const std::vector<TRecordPunto> record = puntiVari();
    static const std::vector<dxf::PuntoDisegno> punti = perDisegno(record);
    static const dxf::PuntoDisegno stazione{QStringLiteral("S1 è"), 4950000.5, 1500000.25};
    QTest::newRow("punti in CSV") << Flusso([](QIODevice &d) { csvPunti::esporta(d, record); })
                                  << InMemoria([] { return csvPunti::esporta(record); });
    QTest::newRow("punti in DXF") << Flusso([](QIODevice &d) { dxf::disegno(d, punti); })
                                  << InMemoria([] { return dxf::disegno(punti); });
    QTest::newRow("punti e stazione in DXF") << Flusso([](QIODevice &d) { dxf::disegno(d, punti, stazione); })
                                             << InMemoria([] { return dxf::disegno(punti, stazione); });
}

void TestFlussi::comeInMemoria_data()
{
    formati();
}

void TestFlussi::comeInMemoria()
{
    QFETCH(Flusso, flusso);
    QFETCH(InMemoria, inMemoria);
    // With the largest possible limit the device refuses nothing and only records.
    DispositivoLimitato d(std::numeric_limits<qint64>::max());
    flusso(d);
    const QByteArray atteso = inMemoria();
    // Many blocks: every boundary between them crossed by some line.
    QVERIFY(atteso.size() > 4 * UscitaABlocchi::Dimensione);
    QVERIFY(d.presi == atteso);
    QVERIFY(d.scritturaMassima <= UscitaABlocchi::Dimensione);
}

void TestFlussi::dispositivoCheCede_data()
{
    formati();
}

void TestFlussi::dispositivoCheCede()
{
    QFETCH(Flusso, flusso);
    // From a refusal of the very first byte, through exactly one block accepted, to a stop further
    // into the data.
    for (const qint64 limite : {qint64(0), qint64(1), qint64(UscitaABlocchi::Dimensione), qint64(100000)}) {
        DispositivoLimitato d(limite);
        try {
            flusso(d);
            QFAIL(qPrintable(QStringLiteral("nessun errore con %1 byte accettati").arg(limite)));
        } catch (const Errore &e) {
            QVERIFY2(e.testo().contains(QStringLiteral("spazio esaurito sul dispositivo")), qPrintable(e.testo()));
        }
        QVERIFY(d.presi.size() <= limite);
    }
}

void TestFlussi::fileCheCede_data()
{
    formati();
}

// Through the atomic writer onto a disk that fills up: its error, naming
// the file, and the old file as it was.
void TestFlussi::fileCheCede()
{
    QFETCH(Flusso, flusso);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("uscita"));
    // Gives the failed write an earlier content to preserve.
    scriviFileAtomico(file, QByteArrayLiteral("vecchio"));
    try {
        // Lives only inside the try block, so it is already destroyed when the old file is read
        // back below.
        const LimiteFile limite(100 * 1024);
        scriviFileAtomico(file, flusso);
        QFAIL("nessun errore sul disco pieno");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().startsWith(QStringLiteral("Errore di scrittura del file %1: ").arg(file)),
                 qPrintable(e.testo()));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArrayLiteral("vecchio"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would make
    // the count 2.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_GUILESS_MAIN(TestFlussi)
#include "tst_flussi.moc"
