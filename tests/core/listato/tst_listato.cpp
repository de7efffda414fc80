/*
 * Checks that station and point lines are built as text, split back into fields, and carried
 * through Windows-1252 files without loss. The format tests work in memory: lines made by the riga
 * functions go to EstraiCampi and leggiRiga, and raw bytes go to decodificaFile. The file tests go
 * through salva and carica in a fresh temporary directory and expect an Errore when a path, a
 * write or a size is refused. The default locale is the one piece of shared state, so it is set
 * again before each test.
 */
#include "base/Cp1252.h"
#include "base/Errore.h"
#include "LimiteFile.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestListato : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so the locale that
    // separatoreFuoriCodifica installs does not leak into the rows after it.
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void righe();
    void estraiCampi_data();
    void estraiCampi();
    void leggiRiga_data();
    void leggiRiga();
    void fineRiga_data();
    void fineRiga();
    void tuttiI256ByteSopravvivono();
    void salvataggioFallitoNonTocca();
    void discoPienoLasciaIlFilePrecedente();
    void fileIlleggibile();
    void dimensioneMassima();
    void separatoreFuoriCodifica_data();
    void separatoreFuoriCodifica();
};

void TestListato::righe()
{
    QCOMPARE(listato::rigaStazione(QStringLiteral("S1"), 1250.5L, -320.25L),
             QStringLiteral("Stazione: S1;   X=Nord: 1250,500;  Y=Est: -320,250"));
    // Numbers are padded on the left to six characters: "0,000" has five and gains a space,
    // "12,500" has six and gains none. An empty name still leaves its label and semicolon in
    // place.
    QCOMPARE(listato::rigaStazione(QString(), 0, 12.5L),
             QStringLiteral("Stazione: ;   X=Nord:  0,000;  Y=Est: 12,500"));
    // Dashes alternate with single spaces and the line ends on a dash: 45 dashes and the 44 gaps
    // between them make 89 characters.
    QCOMPARE(listato::rigaSeparatore().size(), 89);
    QVERIFY(listato::rigaSeparatore().startsWith(QStringLiteral("- - -")));
    QVERIFY(listato::rigaSeparatore().endsWith(QStringLiteral("- -")));
    QCOMPARE(listato::rigaSeparatore().count(QLatin1Char('-')), 45);
    QCOMPARE(listato::rigaPuntoPolare(QStringLiteral("P1"), QStringLiteral("98,641"), QStringLiteral("150,0000")),
             QStringLiteral("Punto: P1;      Distanza: 98,641;      Angolo: 150,0000"));
    QCOMPARE(listato::rigaPuntoCartesiano(QStringLiteral("P1"), QStringLiteral("1180,750"), QStringLiteral("-250,500")),
             QStringLiteral("Punto: P1;      X=Nord: 1180,750;      Y=Est: -250,500"));
}

void TestListato::estraiCampi_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<QStringList>("campi");
    QTest::newRow("stazione") << "Stazione: S1;   X=Nord: 1250,500;  Y=Est: -320,250"
                              << QStringList{"S1", "1250,500", "-320,250"};
    // Only one space after the colon belongs to the label. The padding space stays in the field,
    // so code that needs a number must accept a leading blank, as numeri::leggi does.
    QTest::newRow("stazione a zero") << "Stazione: ;   X=Nord:  0,000;  Y=Est:  0,000"
                                     << QStringList{"", " 0,000", " 0,000"};
    QTest::newRow("punto polare") << "Punto: P1;      Distanza: 98,641;      Angolo: 150,0000"
                                  << QStringList{"P1", "98,641", "150,0000"};
    QTest::newRow("punto cartesiano") << "Punto: P1;      X=Nord: 1180,750;      Y=Est: -250,500"
                                      << QStringList{"P1", "1180,750", "-250,500"};
    // A line with neither colon nor semicolon is not rejected: the first two fields are empty and
    // the third holds the text from index 3 on, here 86 of the 89 characters.
    QTest::newRow("separatore") << listato::rigaSeparatore() << QStringList{"", "", listato::rigaSeparatore().mid(3)};
    QTest::newRow("vuota") << "" << QStringList{"", "", ""};
    // The first field stops at the first semicolon, so ";B" is lost from the name, while the two
    // numbers are still found behind their own colons.
    QTest::newRow("nome con punto e virgola")
        << "Stazione: A;B;   X=Nord: 1,000;  Y=Est: 2,000" << QStringList{"A", "1,000", "2,000"};
    // Colons are counted from the start of the line. The one inside the name counts as the second,
    // so field two is "B", and field three starts after the colon of X=Nord and runs to the end of
    // the line.
    QTest::newRow("nome con due punti") << "Stazione: A: B;   X=Nord: 1,000;  Y=Est: 2,000"
                                        << QStringList{"A: B", "B", "1,000;  Y=Est: 2,000"};
}

void TestListato::estraiCampi()
{
    QFETCH(QString, riga);
    QFETCH(QStringList, campi);
    const listato::Campi c = listato::EstraiCampi(riga);
    QCOMPARE((QStringList{c.campo1, c.campo2, c.campo3}), campi);
}

void TestListato::leggiRiga_data()
{
    using Tipo = listato::RigaListato::Tipo;
    QTest::addColumn<QString>("riga");
    // The kind travels as an int, so the enum itself needs no support from the test data table.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QStringList>("etichette");
    QTest::newRow("stazione") << listato::rigaStazione(QStringLiteral("S1"), 1, 2) << int(Tipo::Stazione)
                              << QStringList{"X=Nord", "Y=Est"};
    QTest::newRow("punto polare") << listato::rigaPuntoPolare("P1", "98,641", "150,0000") << int(Tipo::PuntoPolare)
                                  << QStringList{"Distanza", "Angolo"};
    // This row has the same two labels as the station row, so the kind has to come from the start
    // of the line and not from the labels.
    QTest::newRow("punto cartesiano") << listato::rigaPuntoCartesiano("P1", "1,0", "2,0")
                                      << int(Tipo::PuntoCartesiano) << QStringList{"X=Nord", "Y=Est"};
    QTest::newRow("separatore") << listato::rigaSeparatore() << int(Tipo::Separatore) << QStringList{"", ""};
    QTest::newRow("altro testo") << "Nota: qualcosa" << int(Tipo::Altra) << QStringList{"", ""};
}

// Kind and labels come from the same reading as the fields.
void TestListato::leggiRiga()
{
    QFETCH(QString, riga);
    QFETCH(int, tipo);
    QFETCH(QStringList, etichette);
    const listato::RigaListato r = listato::leggiRiga(riga);
    QCOMPARE(int(r.tipo), tipo);
    QCOMPARE((QStringList{r.etichetta2, r.etichetta3}), etichette);
    const listato::Campi c = listato::EstraiCampi(riga);
    QCOMPARE((QStringList{r.campi.campo1, r.campi.campo2, r.campi.campo3}), (QStringList{c.campo1, c.campo2, c.campo3}));
}

void TestListato::fineRiga_data()
{
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QStringList>("righe");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("misti") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
    // Only CR followed by LF counts as one line end. In the reverse order each byte ends a line,
    // which puts an empty line between "a" and "b".
    QTest::newRow("LF CR sono due fini") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // A line end closes a line and does not open another: four line ends give four lines, with no
    // fifth empty one after the last.
    QTest::newRow("righe vuote") << QByteArray("\r\n\r\nx\r\n\r\n") << QStringList{"", "", "x", ""};
    QTest::newRow("senza fine") << QByteArray("solo") << QStringList{"solo"};
    QTest::newRow("vuoto") << QByteArray() << QStringList{};
    // The space after \xe9 also ends the hex escape, which would otherwise take in any hex digit
    // that followed it. Byte 0x80 has to decode to the euro sign.
    QTest::newRow("accenti") << QByteArray("perch\xe9 \x80") << QStringList{QStringLiteral("perché €")};
}

void TestListato::fineRiga()
{
    QFETCH(QByteArray, dati);
    QFETCH(QStringList, righe);
    QCOMPARE(listato::decodificaFile(dati), righe);
}

void TestListato::tuttiI256ByteSopravvivono()
{
    // Every byte but the two line ends, the five the code page leaves
    // undefined included, comes back unchanged through open and save.
    QByteArray riga;
    // Skipping LF (10) and CR (13) leaves 254 bytes, so a byte above 13 sits at its own value
    // minus 2. The checks on righe[0] below rely on that shift.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            riga.append(char(b));
    // The second line, bytes 0xD8 to 0xFF, shows that the split and the rejoin both keep the
    // order. The file ends in CR LF because the final comparison expects salva to end the last
    // line too.
    const QByteArray file = riga + "\r\n" + riga.right(40) + "\r\n";
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("tutti.zeqcp"));
    {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    const QStringList righe = listato::carica(percorso);
    QCOMPARE(righe.size(), 2);
    // 0x81 is undefined in the code page and maps to the code point of the same value, which lets
    // it be written back as the same byte.
    QCOMPARE(righe[0].at(0x81 - 2), QChar(0x81));
    QCOMPARE(righe[0].at(0x80 - 2), QChar(0x20AC));
    listato::salva(percorso, righe);
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), file);
    QVERIFY(cp1252::codificabile(righe[0]));
    QVERIFY(!cp1252::codificabile(QStringLiteral("ā")));
}

void TestListato::salvataggioFallitoNonTocca()
{
    // Saving into a folder that does not exist fails with a clear error;
    // saving over a directory too, and it stays as it was.
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(Errore, listato::salva(dir.filePath(QStringLiteral("manca/x.zeqcp")), {"a"}));
    const QString comeCartella = dir.filePath(QStringLiteral("cartella.zeqcp"));
    QVERIFY(QDir().mkdir(comeCartella));
    QVERIFY_THROWS_EXCEPTION(Errore, listato::salva(comeCartella, {"a"}));
    QVERIFY(QFileInfo(comeCartella).isDir());
}

void TestListato::discoPienoLasciaIlFilePrecedente()
{
    // The write stops part-way, as on a full disk: the error is reported
    // and the file being replaced keeps every byte it had.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("rilievo.zeqcp"));
    listato::salva(percorso, {QStringLiteral("Stazione: S1;   X=Nord:  0,000;  Y=Est:  0,000")});
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray prima = f.readAll();
    // Closed before the next save, so that the test itself does not hold open the file being
    // replaced.
    f.close();
    // Each line takes 89 characters plus CR LF, so 5000 lines need 455,000 bytes, well past the
    // 65,536 allowed below.
    const QStringList grande(5000, listato::rigaSeparatore());
    {
        // The inner braces end the life of limite before the file is read again.
        LimiteFile limite(64 * 1024);
        QVERIFY_THROWS_EXCEPTION(Errore, listato::salva(percorso, grande));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), prima);
    // A failed save must also leave no partial or temporary file beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"rilievo.zeqcp"});
}

void TestListato::fileIlleggibile()
{
    QTemporaryDir dir;
    try {
        listato::carica(dir.filePath(QStringLiteral("assente.zeqcp")));
        QFAIL("no error");
    } catch (const Errore &e) {
        QVERIFY(e.testo().contains(QStringLiteral("assente.zeqcp")));
    }
}

void TestListato::dimensioneMassima()
{
    // Up to the limit a file is read whole; one byte more and it is refused
    // before anything is read.
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("limite.zeqcp"));
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Growing the file fills it with zero bytes and no line ends, so it must load as one line with
    // one character per byte.
    QVERIFY(f.resize(listato::DimensioneMassima));
    f.close();
    const QStringList righe = listato::carica(percorso);
    QCOMPARE(righe.size(), 1);
    QCOMPARE(righe[0].size(), listato::DimensioneMassima);
    // The file is closed here, so resize works on it by name.
    QVERIFY(f.resize(listato::DimensioneMassima + 1));
    try {
        listato::carica(percorso);
        QFAIL("accepted");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().contains(QStringLiteral("troppo grande")), qPrintable(e.testo()));
    }
}

void TestListato::separatoreFuoriCodifica_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("arabo") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("persiano") << QLocale(QLocale::Persian, QLocale::Iran);
}

void TestListato::separatoreFuoriCodifica()
{
    // Where the locale's separator is missing from Windows-1252, a saved
    // station line still reads back to the numbers it was written from.
    QFETCH(QLocale, locale);
    // Guards the premise: if the locale data gave an encodable separator, the rest would pass
    // without testing anything.
    QVERIFY(!cp1252::codificabile(locale.decimalPoint()));
    QLocale::setDefault(locale);
    const QString riga = listato::rigaStazione(QStringLiteral("S1"), 1250.5L, -320.25L);
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("s.zeqcp"));
    listato::salva(percorso, {riga});
    const QStringList lette = listato::carica(percorso);
    // Equal text after the round trip shows that no character of the line was replaced during
    // encoding.
    QCOMPARE(lette, QStringList{riga});
    const listato::Campi c = listato::EstraiCampi(lette[0]);
    QCOMPARE(numeri::leggi(c.campo2), 1250.5L);
    QCOMPARE(numeri::leggi(c.campo3), -320.25L);
}

// The tests need an event loop at most and no display. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestListato)
#include "tst_listato.moc"
