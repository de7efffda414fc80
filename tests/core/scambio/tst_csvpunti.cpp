// Known points in and out of CSV: the reader against what spreadsheets and
// other programs write, the dialog's checks on every line, the writer read
// back by our reader and by Python's csv module, and the batch append.

#include "base/Avvisi.h"
#include "scambio/CsvPunti.h"
#include "database/DatabasePunti.h"
#include "base/Errore.h"
#include "scambio/EsportaListato.h"
#include "LimiteFile.h"
#include "listato/Listato.h"
#include "PuntiSuFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <limits>

Q_DECLARE_METATYPE(PuntoNoto)

namespace {

QByteArray cp1252(const char *utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

QList<PuntoNoto> puntiDi(const std::vector<TRecordPunto> &record)
{
    QList<PuntoNoto> p;
    for (const TRecordPunto &r : record)
        p << puntoDi(r);
    return p;
}

QStringList scartateDi(const csvPunti::Importazione &imp)
{
    QStringList s;
    for (const csvPunti::RigaScartata &r : imp.scartate)
        s << QStringLiteral("%1: %2").arg(r.riga).arg(r.motivo);
    return s;
}

QByteArray byteDi(const std::vector<TRecordPunto> &record)
{
    QByteArray b;
    for (const TRecordPunto &r : record)
        b.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    return b;
}

// Debian's interpreter, where python3-* packages install, whatever else
// the PATH offers first.
QString python()
{
    const QString debian = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : debian;
}

const QString TestoX = QStringLiteral("Verificare il valore di X Nord");
const QString TestoY = QStringLiteral("Verificare il valore di Y Est");
const QString TestoFoglio = QStringLiteral("Il numero del foglio non è valido");

} // namespace

class TestCsvPunti : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void importa_data();
    void importa();
    void controlliDelDialogo_data();
    void controlliDelDialogo();
    void bufferComeIlDialogo();
    void nonCsv_data();
    void nonCsv();
    void esportaEReimporta();
    void esportaLettoDaPython();
    void listatoLettoDaPython();
    void aggiuntaMultipla();
    void aggiuntaMultiplaFallita_data();
    void aggiuntaMultiplaFallita();
    void aggiuntaMultiplaFileOccupato();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_avvisi;
};

void TestCsvPunti::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    avvisi::impostaGestoreErrori([this](const QString &t) { m_avvisi << t; });
}

void TestCsvPunti::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    database::impostaCartella(m_dir->path());
    m_avvisi.clear();
}

void TestCsvPunti::importa_data()
{
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QList<PuntoNoto>>("punti");
    QTest::addColumn<QStringList>("scartate");
    QTest::addColumn<QString>("formato"); // codifica, separatore, decimale, intestazione

    const QList<PuntoNoto> due = {{QStringLiteral("P1"), 100.5, 200.25, 0, QString()},
                                  {QStringLiteral("P2"), -1, 0.125, 0, QString()}};
    QTest::newRow("foglio italiano, senza intestazione")
        << QByteArray("P1;100,5;200,25\r\nP2;-1;0,125\r\n") << due << QStringList() << "UTF-8 ; , no";
    QTest::newRow("virgola e punto decimale, LF")
        << QByteArray("P1,100.5,200.25\nP2,-1,0.125\n") << due << QStringList() << "UTF-8 , . no";
    QTest::newRow("tabulazione, CR, punto decimale")
        << QByteArray("P1\t100.5\t200.25\rP2\t-1\t0.125") << due << QStringList() << "UTF-8 \t . no";
    QTest::newRow("punto e virgola con punto decimale")
        << QByteArray("P1;100.5;200.25\nP2;-1;0.125\n") << due << QStringList() << "UTF-8 ; . no";
    QTest::newRow("migliaia raggruppate")
        << QByteArray("P1;100,5;200,25\nP2;-1;0,125\nP3;4.987.654,321;1.234\n")
        << (due + QList<PuntoNoto>{{QStringLiteral("P3"), 4987654.321, 1234, 0, QString()}}) << QStringList()
        << "UTF-8 ; , no";

    QTest::newRow("intestazione in altro ordine, colonne in più")
        << QByteArray("\xEF\xBB\xBF"
                      "Codice;EST;Nord;PUNTO;Descrizione;Foglio\r\n"
                      "a;200,25;100,5;P1;\"prima; con \"\"virgolette\"\"\";12\r\n")
        << QList<PuntoNoto>{{QStringLiteral("P1"), 100.5, 200.25, 12, QStringLiteral("prima; con \"virgolette\"")}}
        << QStringList() << "UTF-8 ; , sì";
    QTest::newRow("intestazione inglese")
        << QByteArray("name,x,y,sheet,note\nP1,100.5,200.25,3,ok\n")
        << QList<PuntoNoto>{{QStringLiteral("P1"), 100.5, 200.25, 3, QStringLiteral("ok")}} << QStringList()
        << "UTF-8 , . sì";
    QTest::newRow("Windows-1252 con accenti")
        << (cp1252("Città;1;2;7;è già\r\n") + QByteArray("Q\x80;3;4\r\n"))
        << QList<PuntoNoto>{{QStringLiteral("Città"), 1, 2, 7, QStringLiteral("è già")},
                            {QStringLiteral("Q€"), 3, 4, 0, QString()}}
        << QStringList() << "Windows-1252 ; , no";
    // A point called "E" is data, not a header naming the east column.
    QTest::newRow("nome che sembra un'intestazione")
        << QByteArray("E;1;2\n") << QList<PuntoNoto>{{QStringLiteral("E"), 1, 2, 0, QString()}} << QStringList()
        << "UTF-8 ; , no";

    // Line numbers count the file's lines, a quoted line end included;
    // blank lines and rows of empty fields are passed over.
    QTest::newRow("righe scartate con il loro numero")
        << QByteArray("Nome;X;Y;Foglio;Note\n"
                      "P1;100,5;200,25\n"
                      "\n"
                      "\"due\nrighe\";abc;1\n"
                      ";;;;\n"
                      "P2;-1;0,125\n"
                      "lungo_ventuno_caratt;1;\n"
                      "P3;1;2;256\n"
                      "P4;1.234,5.6;2\n")
        << due
        << QStringList{QStringLiteral("4: Il nome contiene caratteri di controllo"), QStringLiteral("8: ") + TestoY,
                       QStringLiteral("9: ") + TestoFoglio, QStringLiteral("10: ") + TestoX}
        << "UTF-8 ; , sì";
}

void TestCsvPunti::importa()
{
    QFETCH(QByteArray, dati);
    QFETCH(QList<PuntoNoto>, punti);
    QFETCH(QStringList, scartate);
    QFETCH(QString, formato);

    const csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto());
    QCOMPARE(puntiDi(imp.record), punti);
    QCOMPARE(scartateDi(imp), scartate);
    const QString visto = QStringLiteral("%1 %2 %3 %4")
                              .arg(imp.codifica, QString(imp.separatore), QString(imp.decimale),
                                   imp.intestazione ? QStringLiteral("sì") : QStringLiteral("no"));
    QCOMPARE(visto, formato);
}

void TestCsvPunti::controlliDelDialogo_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<QString>("motivo");
    const QString nome21 = QString(21, QLatin1Char('n'));
    const QString nota41 = QString(41, QLatin1Char('t'));
    QTest::newRow("nome di 20 caratteri") << QString(20, QLatin1Char('n')) + QStringLiteral(";1;2") << QString();
    QTest::newRow("nome di 21 caratteri")
        << nome21 + QStringLiteral(";1;2") << QStringLiteral("La lunghezza del nome non può superare 20 caratteri");
    QTest::newRow("nome vuoto") << QStringLiteral(";1;2") << QString();
    QTest::newRow("nome fuori codifica") << QStringLiteral("Łódź;1;2")
                                         << QStringLiteral(
                                                "Il nome contiene caratteri che il database non può memorizzare");
    QTest::newRow("nome con tabulazione")
        << QStringLiteral("A\tB;1;2") << QStringLiteral("Il nome contiene caratteri di controllo");
    QTest::newRow("X vuota") << QStringLiteral("P;;2") << TestoX;
    QTest::newRow("X solo segno") << QStringLiteral("P;-;2") << TestoX;
    QTest::newRow("Y lettere") << QStringLiteral("P;1;abc") << TestoY;
    QTest::newRow("Y con esponente") << QStringLiteral("P;1;1,5E3") << QString();
    QTest::newRow("X oltre i double") << QStringLiteral("P;1E400;2") << QStringLiteral("Overflow in virgola mobile");
    QTest::newRow("foglio vuoto vale 0") << QStringLiteral("P;1;2;;") << QString();
    QTest::newRow("foglio 255") << QStringLiteral("P;1;2;255") << QString();
    QTest::newRow("foglio 256") << QStringLiteral("P;1;2;256") << TestoFoglio;
    QTest::newRow("foglio negativo") << QStringLiteral("P;1;2;-1") << TestoFoglio;
    QTest::newRow("foglio decimale") << QStringLiteral("P;1;2;1,5") << TestoFoglio;
    QTest::newRow("foglio oltre 32 bit") << QStringLiteral("P;1;2;4294967296") << TestoFoglio;
    QTest::newRow("nota di 40 caratteri") << QStringLiteral("P;1;2;0;") + QString(40, QLatin1Char('t')) << QString();
    QTest::newRow("nota di 41 caratteri") << QStringLiteral("P;1;2;0;") + nota41
                                          << QStringLiteral("La lunghezza delle note non può superare 40 caratteri");
    QTest::newRow("nota con a capo") << QStringLiteral("P;1;2;0;\"due\nrighe\"")
                                     << QStringLiteral("Le note contengono caratteri di controllo");
    QTest::newRow("nota fuori codifica") << QStringLiteral("P;1;2;0;→")
                                         << QStringLiteral(
                                                "Le note contengono caratteri che il database non può memorizzare");
}

// Each line meets the checks of "Inserimento nuovo punto", with its words.
void TestCsvPunti::controlliDelDialogo()
{
    QFETCH(QString, riga);
    QFETCH(QString, motivo);
    // A good line first, so the separator is found whatever the line holds.
    const csvPunti::Importazione imp = csvPunti::importa(("A;1;2\n" + riga + "\n").toUtf8(), TRecordPunto());
    QCOMPARE(scartateDi(imp), motivo.isEmpty() ? QStringList() : QStringList{QStringLiteral("2: ") + motivo});
    QCOMPARE(qsizetype(imp.record.size()), motivo.isEmpty() ? 2 : 1);
}

// The records carry the buffer's meaningless bytes as the dialog leaves
// them: from the starting buffer, then from each line in turn, a refused
// line's passed fields included.
void TestCsvPunti::bufferComeIlDialogo()
{
    TRecordPunto iniziale;
    iniziale.setNome(QStringLiteral("NOMELUNGHISSIMO"));
    iniziale.setNote(QStringLiteral("una nota piuttosto lunga"));
    iniziale.byte[22] = 0x5A;
    iniziale.byte[85] = 0xA5;

    const csvPunti::Importazione imp =
        csvPunti::importa(QByteArray("AB;1;2;3;corta\nUNNOMELUNGO;x;2\nC;5;6\n"), iniziale);
    QCOMPARE(imp.record.size(), size_t(2));
    const TRecordPunto &primo = imp.record[0];
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(primo.byte.data()), 16), QByteArray("\x02"
                                                                                           "ABMELUNGHISSIMO",
                                                                                           16));
    QCOMPARE(primo.byte[22], quint8(0x5A));
    QCOMPARE(primo.byte[85], quint8(0xA5));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(primo.byte.data()) + 41, 12), QByteArray("\x05"
                                                                                                "cortaota pi"));
    // The refused line wrote its name before its X failed.
    const TRecordPunto &secondo = imp.record[1];
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(secondo.byte.data()), 12), QByteArray("\x01"
                                                                                             "CNNOMELUNGO"));
    QCOMPARE(puntoDi(secondo), (PuntoNoto{QStringLiteral("C"), 5, 6, 0, QString()}));
    QCOMPARE(byteDi({imp.buffer}), byteDi({secondo}));
}

void TestCsvPunti::nonCsv_data()
{
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QString>("inizio");
    QByteArray binario;
    for (int i = 0; i < 600; ++i)
        binario.append(char(i * 37 % 256));
    QTest::newRow("vuoto") << QByteArray() << "Il file è vuoto";
    QTest::newRow("solo BOM e righe vuote") << QByteArray("\xEF\xBB\xBF\r\n\r\n") << "Il file è vuoto";
    QTest::newRow("binario") << binario << "Il file non è un file di testo CSV";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "Il file non è un file di testo CSV";
    QTest::newRow("una colonna") << QByteArray("uno\ndue\ntre\n") << "Il file non è un CSV di punti";
    QTest::newRow("due colonne") << QByteArray("P1;1\nP2;2\n") << "Il file non è un CSV di punti";
    QTest::newRow("intestazione senza Y") << QByteArray("nome;x;quota\nP1;1;2\n") << "L'intestazione del file";
    QTest::newRow("BOM con UTF-8 rotto") << QByteArray("\xEF\xBB\xBFP1;1;2\nP\xE8;3;4\n") << "Il file dichiara";
    QTest::newRow("solo intestazione") << QByteArray("nome;x;y\n") << "Il file non contiene punti";
}

// Whatever is no CSV of points gets one message and no points.
void TestCsvPunti::nonCsv()
{
    QFETCH(QByteArray, dati);
    QFETCH(QString, inizio);
    try {
        csvPunti::importa(dati, TRecordPunto());
        QFAIL("nessun errore");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().startsWith(inizio), qPrintable(e.testo()));
    }
}

// Export then import gives the identical records, the awkward doubles
// included; a negative zero comes back as zero, as a field's "-0" reads.
void TestCsvPunti::esportaEReimporta()
{
    QList<PuntoNoto> punti = {
        {QStringLiteral("P1"), 4987654.321, 1512345.678, 0, QStringLiteral("vertice")},
        {QStringLiteral("Città; \"q\""), 0.1, -0.30000000000000004, 255, QStringLiteral(" spazi ai lati ")},
        {QString(), 0, -0.0, 1, QString()},
        {QStringLiteral("estremi"), std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 2,
         QStringLiteral("a;b \"c\"")},
        {QStringLiteral("piccoli"), 1e-5, -123456789012345678.0, 3, QStringLiteral("€")},
    };
    QRandomGenerator caso(12);
    for (int i = 0; i < 2000; ++i) {
        const double x = std::bit_cast<double>(caso.generate64() & 0x7FEFFFFFFFFFFFFFull);
        punti << PuntoNoto{QStringLiteral("R%1").arg(i), x, (caso.generateDouble() - 0.5) * 1e7, i % 256, QString()};
    }
    std::vector<TRecordPunto> record;
    for (const PuntoNoto &p : punti)
        record.push_back(recordDi(p));

    const QByteArray csv = csvPunti::esporta(record);
    QVERIFY(csv.startsWith("\xEF\xBB\xBFNome;X;Y;Foglio;Note\r\n"));
    QVERIFY(csv.contains("\r\nP1;4987654,321;1512345,678;0;vertice\r\n"));
    const csvPunti::Importazione imp = csvPunti::importa(csv, TRecordPunto());
    QCOMPARE(scartateDi(imp), QStringList());
    QCOMPARE(imp.record.size(), record.size());
    for (size_t i = 0; i < record.size(); ++i) {
        QCOMPARE(puntoDi(imp.record[i]), punti[qsizetype(i)]);
        const auto bit = [](double v) { return std::bit_cast<quint64>(v == 0 ? 0.0 : v); };
        QCOMPARE(std::bit_cast<quint64>(imp.record[i].X()), bit(record[i].X()));
        QCOMPARE(std::bit_cast<quint64>(imp.record[i].Y()), bit(record[i].Y()));
    }
}

// Python's csv module reads the export as we mean it.
void TestCsvPunti::esportaLettoDaPython()
{
    const QList<PuntoNoto> punti = {{QStringLiteral("P1"), 1234.5, -12.3456, 7, QStringLiteral("è già")},
                                    {QStringLiteral("A;\"B\""), 0.0001, 1e20, 0, QStringLiteral("due\nrighe")}};
    std::vector<TRecordPunto> record;
    for (const PuntoNoto &p : punti)
        record.push_back(recordDi(p));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("punti.csv"));
    scriviFile(file, csvPunti::esporta(record));

    const QString py = python();
    QVERIFY2(!py.isEmpty(), "python3 non trovato");
    QProcess p;
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import csv, json, sys\n"
                                "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                 file});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonArray righe = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QCOMPARE(righe.size(), 3);
    const auto testi = [](const QJsonValue &v) {
        QStringList s;
        for (const QJsonValue &c : v.toArray())
            s << c.toString();
        return s;
    };
    QCOMPARE(testi(righe[0]), (QStringList{"Nome", "X", "Y", "Foglio", "Note"}));
    QCOMPARE(testi(righe[1]), (QStringList{"P1", "1234,5", "-12,3456", "7", QStringLiteral("è già")}));
    QCOMPARE(testi(righe[2]), (QStringList{"A;\"B\"", "0,0001", "1e+20", "0", "due\nrighe"}));
}

// The listing's station and points, one row each, with the listing's own
// values; separator lines leave nothing.
void TestCsvPunti::listatoLettoDaPython()
{
    const QStringList righe = {
        listato::rigaStazione(QStringLiteral("S1"), 1000, -2.5), listato::rigaSeparatore(),
        listato::rigaPuntoPolare(QStringLiteral("P1"), QStringLiteral("141,421"), QStringLiteral("50,0000")),
        listato::rigaSeparatore(),
        listato::rigaPuntoPolare(QStringLiteral("P \"2\""), QStringLiteral("0,000"), QStringLiteral("399,9999"))};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listato.csv"));
    scriviFile(file, esportaListato::csv(righe));

    QProcess p;
    p.start(python(), {QStringLiteral("-c"),
                       QStringLiteral("import csv, json, sys\n"
                                      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                      "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                       file});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QByteArray json = p.readAllStandardOutput();
    const QList<QStringList> attese = {{"Tipo", "Nome", "X=Nord / Distanza", "Y=Est / Angolo"},
                                       {"Stazione", "S1", "1000,000", "-2,500"},
                                       {"Punto", "P1", "141,421", "50,0000"},
                                       {"Punto", "P \"2\"", "0,000", "399,9999"}};
    QList<QStringList> lette;
    for (const QJsonValue &r : QJsonDocument::fromJson(json).array())
        lette << r.toVariant().toStringList();
    QCOMPARE(lette, attese);
}

// One opening appends what one AggiungiPunto per record would, byte for
// byte, after a cut-short tail too.
void TestCsvPunti::aggiuntaMultipla()
{
    std::vector<TRecordPunto> record;
    for (int i = 0; i < 60; ++i) {
        TRecordPunto r;
        r.setNome(QStringLiteral("N%1").arg(i));
        r.setX(i * 1.5);
        r.setY(-i);
        r.setFoglio(std::uint8_t(i));
        r.byte[83] = std::uint8_t(i); // filler bytes travel too
        record.push_back(r);
    }
    const QByteArray prima = byteDi({recordDi({QStringLiteral("A"), 1, 2, 3, QStringLiteral("x")})}) + "coda";

    scriviFile(database::percorso(), prima);
    for (const TRecordPunto &r : record)
        AggiungiPunto(r);
    const QByteArray unoAllaVolta = leggiFile(database::percorso());

    scriviFile(database::percorso(), prima);
    QVERIFY(AggiungiPunti(record));
    QCOMPARE(leggiFile(database::percorso()), unoAllaVolta);
    QCOMPARE(unoAllaVolta.size(), qsizetype(61 * 88));
    QVERIFY(m_avvisi.isEmpty());

    const auto letti = LeggiPunti();
    QVERIFY(letti);
    QCOMPARE(byteDi(*letti), unoAllaVolta);
}

void TestCsvPunti::aggiuntaMultiplaFallita_data()
{
    QTest::addColumn<int>("coda");
    QTest::addColumn<int>("spazio");
    QTest::newRow("disco pieno") << 0 << 0;
    QTest::newRow("a metà dei record") << 0 << 88 * 50 + 40;
    QTest::newRow("dopo una coda tagliata") << 30 << 10;
}

// A write that stops part-way leaves the file exactly as it was.
void TestCsvPunti::aggiuntaMultiplaFallita()
{
    QFETCH(int, coda);
    QFETCH(int, spazio);
    const QByteArray prima = byteDi({recordDi({QStringLiteral("A"), 1, 2, 3, QString()}),
                                     recordDi({QStringLiteral("B"), 4, 5, 6, QString()})}) +
                             QByteArray(coda, '\x5a');
    scriviFile(database::percorso(), prima);
    std::vector<TRecordPunto> record(100, recordDi({QStringLiteral("Nuovo"), 7, 8, 9, QString()}));

    QString errore;
    {
        LimiteFile limite(rlim_t(prima.size() + spazio));
        try {
            AggiungiPunti(record);
        } catch (const Errore &e) {
            errore = e.testo();
        }
    }
    QCOMPARE(errore, QStringLiteral("Stream write error"));
    QCOMPARE(leggiFile(database::percorso()), prima);
    QVERIFY(m_avvisi.isEmpty());
}

void TestCsvPunti::aggiuntaMultiplaFileOccupato()
{
    const QByteArray prima = byteDi({recordDi({QStringLiteral("A"), 1, 2, 3, QString()})});
    scriviFile(database::percorso(), prima);
    auto tenuto = ApriDatabase();
    QVERIFY(tenuto);
    QVERIFY(!AggiungiPunti({recordDi({QStringLiteral("B"), 1, 2, 3, QString()})}));
    QVERIFY(!LeggiPunti());
    const QString testo = QString::fromLatin1(TestoErroreApertura);
    QCOMPARE(m_avvisi, (QStringList{testo, testo}));
    tenuto.reset();
    QCOMPARE(leggiFile(database::percorso()), prima);
}

QTEST_GUILESS_MAIN(TestCsvPunti)
#include "tst_csvpunti.moc"
