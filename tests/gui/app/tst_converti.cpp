// "--converti" as a script calls it: exit status, files written or left
// alone, and the figures against PROJ's own cs2cs (fixed here).

#include "PuntiSuFile.h"
#include "gui/app/RigaComando.h"
#include "scambio/CsvPunti.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Calls the command in this process with an argv like the one main receives. Returns its exit
// status, or -1 when converti gives no value because the arguments are not for it.
int esegui(const QStringList &argomenti)
{
    std::vector<QByteArray> testi{QByteArray("zeqombrex")};
    for (const QString &a : argomenti)
        testi.push_back(a.toLocal8Bit());
    // The pointers are taken only once testi is complete, and testi owns the bytes until the call
    // returns.
    std::vector<char *> argv;
    for (QByteArray &t : testi)
        argv.push_back(t.data());
    // argv ends with a null pointer, as in main, but the count passed below leaves it out.
    argv.push_back(nullptr);
    return rigaComando::converti(int(testi.size()), argv.data()).value_or(-1);
}

// Semicolons separate the fields and commas the decimals. X is the latitude, Y the longitude, and
// the point appears twice.
const QByteArray Geografiche = "Nome;X;Y\r\nRoma;41,9028;12,4964\r\nRoma;41,9028;12,4964\r\n";

} // namespace

class TestConverti : public QObject
{
    Q_OBJECT
private slots:
    void esiti_data();
    void esiti();
    void nonEConverti();
};

void TestConverti::esiti_data()
{
    QTest::addColumn<QStringList>("opzioni");
    QTest::addColumn<QString>("da");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QByteArray>("ingresso");
    QTest::addColumn<int>("esito");
    QTest::addColumn<double>("nord"); // 0: no file written
    QTest::addColumn<double>("est");
    // cs2cs EPSG:6706 EPSG:6707 gives 4644898.280516 790023.481208 for Rome.
    QTest::newRow("geografiche in UTM 32N") << QStringList{} << "EPSG:6706"
                                            << "6707" << Geografiche << 0 << 4644898.280516 << 790023.481208;
    // The same point in the opposite direction, so the result is in degrees and is held to the
    // finer tolerance in esiti.
    QTest::newRow("e ritorno") << QStringList{} << "EPSG:6707"
                               << "EPSG:6706" << QByteArray("Nome;X;Y\r\nRoma;4644898,280516;790023,481208\r\n") << 0
                               << 41.9028 << 12.4964;
    // Gauss-Boaga to RDN2008 without the national grid: 4 m, refused...
    QTest::newRow("Roma40 senza griglie")
        << QStringList{} << "EPSG:3003"
        << "EPSG:6707" << QByteArray("Nome;X;Y\r\nP;4640000;1790000\r\n") << 3 << 0.0 << 0.0;
    // ...unless accepted: cs2cs gives 4639988.596 789968.394.
    QTest::newRow("Roma40 accettato") << QStringList{"--accetta-precisione"} << "EPSG:3003"
                                      << "EPSG:6707" << QByteArray("Nome;X;Y\r\nP;4640000;1790000\r\n") << 0
                                      << 4639988.596 << 789968.394;
    QTest::newRow("codice ignoto") << QStringList{} << "EPSG:1"
                                   << "EPSG:6707" << Geografiche << 2 << 0.0 << 0.0;
    // Row A is readable, yet a single bad row makes the whole conversion end with 1 and no output.
    QTest::newRow("riga illeggibile") << QStringList{} << "EPSG:6706"
                                      << "EPSG:6707" << QByteArray("Nome;X;Y\r\nA;41,9;12,5\r\nB;41,9x;12,5\r\n") << 1
                                      << 0.0 << 0.0;
    // The length is given explicitly because the data starts with a zero byte, where a plain
    // literal would end.
    QTest::newRow("non un CSV") << QStringList{} << "EPSG:6706"
                                << "EPSG:6707" << QByteArray("\x00\x01\x02", 3) << 1 << 0.0 << 0.0;
}

void TestConverti::esiti()
{
    QFETCH(QStringList, opzioni);
    QFETCH(QString, da);
    QFETCH(QString, a);
    QFETCH(QByteArray, ingresso);
    QFETCH(int, esito);
    QFETCH(double, nord);
    QFETCH(double, est);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv")), out = dir.filePath(QStringLiteral("out.csv"));
    scriviFile(in, ingresso);
    QCOMPARE(esegui(QStringList{QStringLiteral("--converti"), da, a, in, out} + opzioni), esito);
    QCOMPARE(leggiFile(in), ingresso);
    // On a refusal not even an empty or partial output may be left behind.
    if (nord == 0) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    const csvPunti::Importazione letti = csvPunti::importa(leggiFile(out), TRecordPunto());
    QVERIFY(letti.scartate.empty());
    // Without this check the loop below would pass on a file with no records.
    QVERIFY(!letti.record.empty());
    // A value under 100 means degrees, where 1e-8 is about a millimetre on the ground; otherwise
    // the unit is the metre and the limit is 1 mm.
    const double tolleranza = nord < 100 ? 1e-8 : 0.001;
    for (const TRecordPunto &r : letti.record)
        QVERIFY2(std::abs(r.X() - nord) < tolleranza && std::abs(r.Y() - est) < tolleranza,
                 qPrintable(QStringLiteral("%1 %2").arg(r.X(), 0, 'f', 6).arg(r.Y(), 0, 'f', 6)));
}

void TestConverti::nonEConverti()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    scriviFile(in, Geografiche);
    // Other arguments are no business of --converti.
    QCOMPARE(esegui({in}), -1);
    // Wrong counts, and an output that is the input.
    QCOMPARE(esegui({QStringLiteral("--converti"), QStringLiteral("EPSG:6706"), in}), 2);
    // Naming the same file twice ends with 1, unlike the wrong count above, which ends with 2. The
    // content is compared afterwards to show that the input was not overwritten.
    QCOMPARE(esegui({QStringLiteral("--converti"), QStringLiteral("EPSG:6706"), QStringLiteral("EPSG:6707"), in, in}),
             1);
    QCOMPARE(leggiFile(in), Geografiche);
    QCOMPARE(esegui({QStringLiteral("--converti"), QStringLiteral("--help")}), 0);
}

// Runs on a QCoreApplication, so the conversion is exercised without a display.
QTEST_GUILESS_MAIN(TestConverti)
#include "tst_converti.moc"
