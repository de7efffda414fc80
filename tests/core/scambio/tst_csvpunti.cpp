// Known points in and out of CSV: the reader against what spreadsheets and
// other programs write, the dialog's checks on every line, the writer read
// back by our reader and by Python's csv module, and the batch append.

#include "LimiteFile.h"
#include "PuntiSuFile.h"
#include "base/Avvisi.h"
#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "listato/Listato.h"
#include "scambio/CsvPunti.h"
#include "scambio/EsportaListato.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

// Registers the point type with Qt's meta-type system, so that a QList of points can travel
// through a test table as a QVariant. It has to stand before the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(PuntoNoto)

namespace {

// Encodes through Latin-1, which has the same bytes as Windows-1252 except in the range 0x80 to
// 0x9F. Accented Italian letters come out right, but a euro sign would not: rows that need one
// append its byte 0x80 by hand.
QByteArray cp1252(const char *utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

// Compares points by what their fields mean: puntoDi leaves out the leftover bytes after a short
// name or note. Use byteDi when those bytes matter.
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
    // The reason goes in with the last arg call, so a "%1" inside its text could not be taken for
    // a placeholder.
    for (const csvPunti::RigaScartata &r : imp.scartate)
        s << QStringLiteral("%1: %2").arg(r.riga).arg(r.motivo);
    return s;
}

// Joins the records exactly as they lie in memory, filler and leftover bytes included, so two
// lists that show the same points can still differ here. A database file made of whole records has
// this same layout, which is why tests also write the result straight to disk.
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

// Every accepted point as "name x y" (values to 17 digits) and every
// refused line as "line: reason", in file order.
QStringList esitiDi(const csvPunti::Importazione &imp)
{
    QStringList e;
    for (const TRecordPunto &r : imp.record)
        e << QStringLiteral("%1 %2 %3")
                 .arg(r.Nome(), QString::number(r.X(), 'g', QLocale::FloatingPointShortest),
                      QString::number(r.Y(), 'g', QLocale::FloatingPointShortest));
    for (const csvPunti::RigaScartata &s : imp.scartate)
        e << QStringLiteral("%1: %2").arg(QString::number(s.riga), s.motivo);
    return e;
}

// The general texts for an X or Y that holds no number at all, such as an empty field, a lone "-"
// or "abc". A field that starts as a number but cannot be taken gets a message of its own that
// quotes it.
const QString TestoX = QStringLiteral("Verificare il valore di X Nord");
const QString TestoY = QStringLiteral("Verificare il valore di Y Est");
const QString TestoFoglio = QStringLiteral("Il numero del foglio non è valido");

} // namespace

// Each test works in a new folder of its own, and messages to the user are gathered in a list
// instead of being shown. Most tests give bytes to importa and compare the outcome as lists of
// text, so that a failure prints something readable; the last ones write a real database file and
// compare its bytes. The helpers that turn results into text are free functions in the unnamed
// namespaces, and the tables of rows sit in the functions ending in _data.
class TestCsvPunti : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void importa_data();
    void importa();
    void numeriDelFile_data();
    void numeriDelFile();
    void proveContraddittorie();
    void codifiche_data();
    void codifiche();
    void intestazioni_data();
    void intestazioni();
    void nomiGiaPresenti();
    void nomiGiaPresentiAMigliaia();
    void blocchiComeIlTestoIntero_data();
    void blocchiComeIlTestoIntero();
    void unaPassataComeDue_data();
    void unaPassataComeDue();
    // Runs over the same files as unaPassataComeDue, so a row added there is checked for the kept
    // records as well.
    void recordTenutiComeIByte_data() { unaPassataComeDue_data(); }
    void recordTenutiComeIByte();
    void coordinateComeFromChars();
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
    // Owns the folder that holds the test's database file. Putting a new one here deletes the
    // previous folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Filled by the handler that initTestCase installs. Tests that expect silence check that it is
    // empty, and aggiuntaMultiplaFileOccupato checks its exact contents.
    QStringList m_avvisi;
};

void TestCsvPunti::initTestCase()
{
    // Fixes the locale for the whole run, so that no result depends on the settings of the machine
    // the tests run on.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // The handler keeps a pointer to this object and stays installed for the whole run; the object
    // outlives every test function.
    avvisi::impostaGestoreErrori([this](const QString &t) { m_avvisi << t; });
}

// Qt Test calls this before each test function and before each row of a table, so rows cannot see
// one another's database or messages. The folder is created empty: a test that needs a database
// file writes it first.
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

    // The same two points are written in several formats below, so those rows differ in nothing
    // but separator, decimal mark and line ends. "100,5" can be nothing but a decimal, since a
    // group of thousands has three digits, and this settles the mark for the file.
    const QList<PuntoNoto> due = {{QStringLiteral("P1"), 100.5, 200.25, 0, QString()},
                                  {QStringLiteral("P2"), -1, 0.125, 0, QString()}};
    QTest::newRow("foglio italiano, senza intestazione")
        << QByteArray("P1;100,5;200,25\r\nP2;-1;0,125\r\n") << due << QStringList() << "UTF-8 ; , no";
    QTest::newRow("virgola e punto decimale, LF")
        << QByteArray("P1,100.5,200.25\nP2,-1,0.125\n") << due << QStringList() << "UTF-8 , . no";
    // A bare CR ends the line here and the last line has no end at all; both records must still
    // come out.
    QTest::newRow("tabulazione, CR, punto decimale")
        << QByteArray("P1\t100.5\t200.25\rP2\t-1\t0.125") << due << QStringList() << "UTF-8 \t . no";
    QTest::newRow("punto e virgola con punto decimale")
        << QByteArray("P1;100.5;200.25\nP2;-1;0.125\n") << due << QStringList() << "UTF-8 ; . no";
    // "4.987.654,321" holds both marks and so proves that "." groups thousands. That lets "1.234"
    // in the same line be read as 1234; without such a proof the field would be refused, as the
    // first row of numeriDelFile_data shows.
    QTest::newRow("migliaia raggruppate")
        << QByteArray("P1;100,5;200,25\nP2;-1;0,125\nP3;4.987.654,321;1.234\n")
        << (due + QList<PuntoNoto>{{QStringLiteral("P3"), 4987654.321, 1234, 0, QString()}}) << QStringList()
        << "UTF-8 ; , no";

    // Columns are found by their names: EST comes before Nord, so 200,25 must land in Y and 100,5
    // in X, and the unknown "Codice" column is passed over. Doubled quotes inside the description
    // become single ones and its ";" does not split the field. The byte order mark is a literal of
    // its own because "C" is a hexadecimal digit and would otherwise become part of the escape
    // before it.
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
    // Every accented byte here is invalid as UTF-8, since plain ASCII follows it. The second line
    // carries the euro sign as the raw byte 0x80, which cp1252 cannot produce, and it must read as
    // "€" and not as a control character.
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
                       QStringLiteral("9: ") + TestoFoglio,
                       QStringLiteral("10: X Nord: «1.234,5.6» usa «.», che in questo file non separa né i decimali "
                                      "(separati da «,») né le migliaia")}
        << "UTF-8 ; , sì";
    // "1,5"7 is neither 1,5 nor 1,57 for sure: the line is refused.
    QTest::newRow("testo dopo le virgolette di chiusura")
        << QByteArray("P1;100,5;200,25\nP9;\"1,5\"7;2\nP2;-1;0,125\n") << due
        << QStringList{QStringLiteral("2: Dopo le virgolette di chiusura di un campo c'è altro testo prima del "
                                      "separatore: il campo non si può leggere senza indovinare")}
        << "UTF-8 ; , no";
}

void TestCsvPunti::importa()
{
    QFETCH(QByteArray, dati);
    QFETCH(QList<PuntoNoto>, punti);
    QFETCH(QStringList, scartate);
    QFETCH(QString, formato);

    // Starts from a default record, so no leftover bytes come into play; bufferComeIlDialogo
    // covers those.
    const csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto());
    QCOMPARE(puntiDi(imp.record), punti);
    QCOMPARE(scartateDi(imp), scartate);
    // Puts what the reader found about the file into one string, in the order of the table's last
    // column: encoding, separator, decimal mark, header or not. A row can thus fail on a wrong
    // guess even when its points happen to come out right.
    const QString visto = QStringLiteral("%1 %2 %3 %4")
                              .arg(csv::nomeCodifica(imp.lettura.codifica), QString(imp.lettura.separatore),
                                   QString(imp.lettura.segni.decimale),
                                   imp.lettura.intestazione ? QStringLiteral("sì") : QStringLiteral("no"));
    QCOMPARE(visto, formato);
}

// An empty reason means that the line must be accepted. Limits are tested on both sides: names of
// 20 and 21 characters, sheets 255 and 256, notes of 40 and 41 characters.
void TestCsvPunti::controlliDelDialogo_data()
{
    QTest::addColumn<QString>("riga");
    QTest::addColumn<QString>("motivo");
    const QString nome21 = QString(21, QLatin1Char('n'));
    const QString nota41 = QString(41, QLatin1Char('t'));
    QTest::newRow("nome di 20 caratteri") << QString(20, QLatin1Char('n')) + QStringLiteral(";1;2") << QString();
    QTest::newRow("nome di 21 caratteri")
        << nome21 + QStringLiteral(";1;2") << QStringLiteral("La lunghezza del nome non può superare 20 caratteri");
    // A point without a name is accepted, unlike one without an X or a Y.
    QTest::newRow("nome vuoto") << QStringLiteral(";1;2") << QString();
    // "Ł" and "ź" have no byte in Windows-1252. A euro sign, which has one, is stored without
    // trouble in the rows of importa_data.
    QTest::newRow("nome fuori codifica") << QStringLiteral("Łódź;1;2")
                                         << QStringLiteral(
                                                "Il nome contiene caratteri che il database non può memorizzare");
    QTest::newRow("nome con tabulazione")
        << QStringLiteral("A\tB;1;2") << QStringLiteral("Il nome contiene caratteri di controllo");
    QTest::newRow("X vuota") << QStringLiteral("P;;2") << TestoX;
    QTest::newRow("X solo segno") << QStringLiteral("P;-;2") << TestoX;
    QTest::newRow("Y lettere") << QStringLiteral("P;1;abc") << TestoY;
    QTest::newRow("Y con esponente") << QStringLiteral("P;1;1,5E3") << QString();
    // 1E400 is beyond the largest double, about 1.8E308, and the message says so instead of using
    // the general text for X.
    QTest::newRow("X oltre i double")
        << QStringLiteral("P;1E400;2")
        << QStringLiteral("X Nord: «1E400» supera il massimo dei numeri in virgola mobile (overflow)");
    // The line has five fields, with both sheet and notes empty. An empty sheet counts as 0 and is
    // not an error, unlike "-1" or "1,5" below.
    QTest::newRow("foglio vuoto vale 0") << QStringLiteral("P;1;2;;") << QString();
    QTest::newRow("foglio 255") << QStringLiteral("P;1;2;255") << QString();
    QTest::newRow("foglio 256") << QStringLiteral("P;1;2;256") << TestoFoglio;
    QTest::newRow("foglio negativo") << QStringLiteral("P;1;2;-1") << TestoFoglio;
    QTest::newRow("foglio decimale") << QStringLiteral("P;1;2;1,5") << TestoFoglio;
    // 4294967296 is 2 to the 32nd: cut to 32 bits it would become 0, a valid sheet, so the check
    // has to see the whole number.
    QTest::newRow("foglio oltre 32 bit") << QStringLiteral("P;1;2;4294967296") << TestoFoglio;
    QTest::newRow("nota di 40 caratteri") << QStringLiteral("P;1;2;0;") + QString(40, QLatin1Char('t')) << QString();
    QTest::newRow("nota di 41 caratteri") << QStringLiteral("P;1;2;0;") + nota41
                                          << QStringLiteral("La lunghezza delle note non può superare 40 caratteri");
    // The quoted line end is legal CSV, so the reader passes it on and the check on the notes
    // refuses it. The record covers two lines of the file and is reported with the number of its
    // first, 2.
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
    // The line under test is the second of the file, hence the "2: " before the expected reason.
    QCOMPARE(scartateDi(imp), motivo.isEmpty() ? QStringList() : QStringList{QStringLiteral("2: ") + motivo});
    // The good first line must survive whatever happens to the second: two records if that is
    // accepted, one if it is refused.
    QCOMPARE(qsizetype(imp.record.size()), motivo.isEmpty() ? 2 : 1);
}

// The records carry the buffer's meaningless bytes as the dialog leaves
// them: from the starting buffer, then from each line in turn, a refused
// line's passed fields included.
void TestCsvPunti::bufferComeIlDialogo()
{
    // A long name and a long note leave plenty of old characters behind when shorter ones are
    // written over them. Bytes 22 and 85 lie outside the name (length byte and 20 characters, 0 to
    // 20) and the notes (length byte and 40 characters, from 41 to 81), so they must pass through
    // untouched.
    TRecordPunto iniziale;
    iniziale.setNome(QStringLiteral("NOMELUNGHISSIMO"));
    iniziale.setNote(QStringLiteral("una nota piuttosto lunga"));
    iniziale.byte[22] = 0x5A;
    iniziale.byte[85] = 0xA5;

    const csvPunti::Importazione imp =
        csvPunti::importa(QByteArray("AB;1;2;3;corta\nUNNOMELUNGO;x;2\nC;5;6\n"), iniziale);
    QCOMPARE(imp.record.size(), size_t(2));
    const TRecordPunto &primo = imp.record[0];
    // "AB" overwrites the first two letters of "NOMELUNGHISSIMO" and the length byte becomes 2;
    // the other thirteen letters stay. The expected text is split after \x02 because "A" and "B"
    // are hexadecimal digits and would be taken into the escape.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(primo.byte.data()), 16), QByteArray("\x02"
                                                                                           "ABMELUNGHISSIMO",
                                                                                           16));
    QCOMPARE(primo.byte[22], quint8(0x5A));
    QCOMPARE(primo.byte[85], quint8(0xA5));
    // The notes begin at byte 41 with their length. "corta" replaces "una n" of the old note, so
    // what follows it is "ota pi" from "nota piuttosto".
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(primo.byte.data()) + 41, 12), QByteArray("\x05"
                                                                                                "cortaota pi"));
    // The refused line wrote its name before its X failed.
    const TRecordPunto &secondo = imp.record[1];
    // "UNNOMELUNGO" reached the buffer before its line was refused for "x". Then "C" replaced its
    // first letter alone, which leaves "CNNOMELUNGO" with a length of 1.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(secondo.byte.data()), 12), QByteArray("\x01"
                                                                                             "CNNOMELUNGO"));
    // Seen through its fields the point is clean of all that: the sheet 3 and the note "corta" of
    // the first line do not carry over to a line that gives neither.
    QCOMPARE(puntoDi(secondo), (PuntoNoto{QStringLiteral("C"), 5, 6, 0, QString()}));
    // The import also returns the buffer as the last line left it, so that a further insertion can
    // start from the same bytes.
    QCOMPARE(byteDi({imp.buffer}), byteDi({secondo}));
}

// The decimal mark and the grouping come from the whole file; a field the
// file leaves open is refused with both its readings, never stored.
void TestCsvPunti::numeriDelFile_data()
{
    // Each expected list is in the form of esitiDi, points first and refusals after. A list with a
    // single entry beginning "errore: " means that the whole file is refused.
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QStringList>("esiti");
    const auto due = [](const char *motivo) { return QStringLiteral("2: ") + QString::fromUtf8(motivo); };

    QTest::newRow("virgola decimale: 123.456 si legge in due modi")
        << QByteArray("P1;100,5;200,25\nP2;123.456;1,5\n")
        << QStringList{"P1 100.5 200.25", due("X Nord: «123.456» si legge 123,456 oppure 123456: nulla nel file "
                                              "stabilisce se «.» separa i decimali o le migliaia")};
    QTest::newRow("virgola decimale e migliaia col punto provate")
        << QByteArray("P1;4.987.654,321;1.234\nP2;123.456;1,5\n")
        << QStringList{"P1 4987654.321 1234", "P2 123456 1.5"};
    // "100.5" on the second line settles the decimal mark for the first line too, since evidence
    // counts wherever it stands. That makes "1.234" a plain decimal, but says nothing about
    // whether "," groups thousands, so "1,234" stays open and its line is refused.
    QTest::newRow("punto decimale: 1,234 si legge in due modi")
        << QByteArray("P1;1,234;1.234\nP2;100.5;2.25\n")
        << QStringList{"P2 100.5 2.25", QStringLiteral("1: X Nord: «1,234» si legge 1,234 oppure 1234: nulla nel "
                                                       "file stabilisce se «,» separa i decimali o le migliaia")};
    // Two commas in "1,234,567.5" can be nothing but grouping, so "1,234" in the next field is
    // read as 1234.
    QTest::newRow("punto decimale e migliaia con la virgola provate")
        << QByteArray("P1\t1,234,567.5\t1,234\n") << QStringList{"P1 1234567.5 1234"};
    QTest::newRow("nessuna prova nel file")
        << QByteArray("P1;1,234;5\n")
        << QStringList{QStringLiteral("1: X Nord: «1,234» si legge 1,234 oppure 1234: nulla nel file stabilisce se "
                                      "«,» separa i decimali o le migliaia")};
    // Four or two digits after the mark cannot be a group of thousands, so each field proves by
    // itself that the comma is decimal.
    QTest::newRow("cifre dopo il segno diverse da tre")
        << QByteArray("P1;1,2345;12,34\n") << QStringList{"P1 1.2345 12.34"};
    // Grouped thousands have at most three digits before the first mark; "1234" has four, so the
    // comma that follows it must be decimal.
    QTest::newRow("più di tre cifre prima del segno") << QByteArray("P1;1234,567;5\n") << QStringList{"P1 1234.567 5"};
    QTest::newRow("zero davanti o nessuna cifra") << QByteArray("P1;0,123;,5\n") << QStringList{"P1 0.123 0.5"};
    // The exponent rules out grouping: the field is 1,234 times 1000, that is 1234, and the result
    // is not 1234000.
    QTest::newRow("esponente") << QByteArray("P1;1,234E3;5\n") << QStringList{"P1 1234 5"};
    // Both fields have the shape of grouped thousands, yet with the comma as separator and nothing
    // to the contrary they are read as decimals. The next row adds "1,234.5", which proves the
    // grouping, and the same "512,345" becomes 512345.
    QTest::newRow("virgola tra virgolette con la virgola separatore")
        << QByteArray("P1,\"512,345\",\"100,500\"\n") << QStringList{"P1 512.345 100.5"};
    QTest::newRow("virgola tra virgolette con migliaia provate")
        << QByteArray("P1,\"1,234.5\",\"512,345\"\n") << QStringList{"P1 1234.5 512345"};
    // Decimal commas without quotes split P1 into five fields. Under a header of three columns,
    // 512 and 345 would pass as X and Y, so the surplus alone is reason enough to refuse the line.
    // P2 has the right number of fields and is kept.
    QTest::newRow("virgole decimali non tra virgolette, con intestazione")
        << QByteArray("Nome,X,Y\nP1,512,345,100,500\nP2,512.5,100.25\n")
        << QStringList{"P2 512.5 100.25", QStringLiteral("2: La riga ha 5 campi, più delle 3 colonne "
                                                         "dell'intestazione: nessun campo viene tralasciato")};
    // With no header to count against, 512 and 345 could be X and Y, or the whole and decimal
    // parts of one X. The message gives both readings and nothing is stored.
    QTest::newRow("virgole decimali non tra virgolette, senza intestazione")
        << QByteArray("P1,512,345,100,500\n")
        << QStringList{QStringLiteral("1: Con «,» tra i campi, la riga si legge X = 512, Y = 345 oppure con la "
                                      "virgola decimale X = 512,345, Y = 100,…: nulla nel file stabilisce quale")};
    // Spreadsheets may pad lines with empty fields. These lose nothing and are accepted, while the
    // next row has text in the sixth field, and dropping it would lose data.
    QTest::newRow("campi in più vuoti") << QByteArray("P1;1;2;3;nota;;\n") << QStringList{"P1 1 2"};
    QTest::newRow("campi in più pieni")
        << QByteArray("P1;1;2;3;nota;altro\n")
        << QStringList{
               QStringLiteral("1: La riga ha 6 campi, più delle 5 colonne trovate: nessun campo viene tralasciato")};
    // "12.34,5" uses the proven marks, but with two digits in its last group. It is refused and
    // not read as 1234,5.
    QTest::newRow("migliaia raggruppate male")
        << QByteArray("P1;1.234.567,5;2\nP2;12.34,5;1\n")
        << QStringList{"P1 1234567.5 2", due("X Nord: «12.34,5» non ha le migliaia raggruppate a tre a tre da «.»")};
    // Fields that prove opposite marks: no reading is picked by counting.
    QTest::newRow("segni in conflitto")
        << QByteArray("P1;1,5;2\nP2;2.5;3\n")
        << QStringList{QStringLiteral("errore: Il file si contraddice sul separatore decimale: «,» alla riga 1, "
                                      "«.» alla riga 2. Scegliere il separatore decimale: finché "
                                      "non è scelto non si importa nulla.")};
    // The nearest double to 1E-400 is zero, so accepting the field would change its value without
    // a word.
    QTest::newRow("underflow")
        << QByteArray("P1;1E-400;2\n")
        << QStringList{
               QStringLiteral("1: X Nord: «1E-400» è sotto il minimo dei numeri in virgola mobile (underflow)")};
    // 1E-310 is not zero as a double, but it lies below the smallest normal one, about 2.2E-308,
    // where fewer bits are left for the digits. It is refused with a message that tells it apart
    // from the row above.
    QTest::newRow("subnormale") << QByteArray("P1;1E-310;2\n")
                                << QStringList{QStringLiteral(
                                       "1: X Nord: «1E-310» è sotto il minimo dei numeri in virgola mobile a piena "
                                       "precisione (underflow)")};
    QTest::newRow("overflow") << QByteArray("P1;1;-1,8E308\n")
                              << QStringList{QStringLiteral(
                                     "1: Y Est: «-1,8E308» supera il massimo dei numeri in virgola mobile (overflow)")};
    // The limit itself is allowed: P3 sits exactly on plus and minus 1E9, while P4 is a millimetre
    // over and refused. P2 is the largest double with a minus sign, so it does not overflow and it
    // is the survey limit that stops it.
    QTest::newRow("oltre il limite del rilievo")
        << QByteArray("P1;1E300;2\nP2;-1,7976931348623157E308;2\nP3;1000000000;-1000000000\nP4;1000000000,001;0\n")
        << QStringList{
               "P3 1e+09 -1e+09",
               QStringLiteral("1: X Nord: «1E300» è oltre ±1E9 m, più di quanto un rilievo possa misurare"),
               QStringLiteral("2: X Nord: «-1,7976931348623157E308» è oltre ±1E9 m, più di quanto un rilievo "
                              "possa misurare"),
               QStringLiteral("4: X Nord: «1000000000,001» è oltre ±1E9 m, più di quanto un rilievo possa misurare")};
    QTest::newRow("testo dopo il numero")
        << QByteArray("P1;12,5m;2\nP2;1;2 3\n")
        << QStringList{QStringLiteral("1: X Nord: «12,5m» ha del testo dopo il numero"),
                       QStringLiteral("2: Y Est: «2 3» ha del testo dopo il numero")};
    // Split by ";" the first field would end in text after its quotes: the
    // separator is the ",", though ";" splits as evenly.
    QTest::newRow("separatore che spiega le virgolette")
        << QByteArray("\"\",\"1.5\",\"2\",\"1\",\";\"\r\n\";b0 ;b;A\",\"0\",\"0\",\"0\",\"\"\r\n")
        << QStringList{" 1.5 2", ";b0 ;b;A 0 0"};
    QTest::newRow("virgolette mai chiuse")
        << QByteArray("P1;1;2\n\"P2;3;4\nP3;5;6\n")
        << QStringList{"P1 1 2", QStringLiteral("2: Le virgolette aperte in questa riga non si chiudono: il campo "
                                                "prenderebbe tutte le righe fino alla fine del file")};
    // Both ways of writing a negative zero are stored as plain zero; the loop at the end of
    // numeriDelFile checks the sign bit, which this text does not show.
    QTest::newRow("meno zero") << QByteArray("P1;-0;-0,0\n") << QStringList{"P1 0 0"};
    // More digits than a double can hold are rounded to the nearest value and not refused. The
    // first number is so close to the double written 0.1 that it reads back as 0.1.
    QTest::newRow("cifre oltre la precisione")
        << QByteArray("P1;0,1000000000000000055511151231257827;123456,78901234567890123\n")
        << QStringList{"P1 0.1 123456.78901234567"};
}

void TestCsvPunti::numeriDelFile()
{
    QFETCH(QByteArray, dati);
    QFETCH(QStringList, esiti);
    csvPunti::Importazione imp;
    // A file that contradicts itself is refused by an exception, not by an entry among the refused
    // lines. Its text is compared in the same column, so one table serves both outcomes, and the
    // test of the records below is skipped.
    try {
        imp = csvPunti::importa(dati, TRecordPunto());
    } catch (const Errore &e) {
        QCOMPARE(QStringList{QStringLiteral("errore: ") + e.testo()}, esiti);
        return;
    }
    QCOMPARE(esitiDi(imp), esiti);
    // What is stored never differs from a bitwise-signed zero of its own.
    for (const TRecordPunto &r : imp.record)
        QVERIFY(!std::signbit(r.X()) || r.X() != 0);
}

void TestCsvPunti::proveContraddittorie()
{
    // Two lines prove "." decimal ("1,234.5"), one proves "," ("1.234,5"):
    // a majority would store "1.234" on line 4 as 1.234 or 1234 by the
    // proportions.  Both readings are named with their lines, and nothing
    // is imported until the user picks one.
    const QByteArray dati("P1;1,234.5;2\nP2;1,234.5;3\nP3;1.234,5;4\nP4;1.234;5\n");
    csvPunti::Lettura l = csvPunti::analizza(dati);
    QVERIFY(l.segni.contraddetto);
    // The evidence is kept as line numbers, counted from 1, because the message must tell the user
    // where to look.
    QCOMPARE(l.segni.righePunto, (QList<qint64>{1, 2}));
    QCOMPARE(l.segni.righeVirgola, (QList<qint64>{3}));
    QString errore;
    // If importa did not throw, errore would stay empty and the check after this block would fail.
    try {
        csvPunti::importa(dati, l, TRecordPunto());
    } catch (const Errore &e) {
        errore = e.testo();
    }
    QVERIFY2(errore.contains(QStringLiteral("«,» alla riga 3, «.» alle righe 1, 2.")), qPrintable(errore));

    // The user says "." is the decimal mark and "," groups the thousands:
    // the lines that agree are read, the other is refused with its reason.
    l.segni = {QLatin1Char('.'), QLatin1Char(','), true};
    const csvPunti::Importazione imp = csvPunti::importa(dati, l, TRecordPunto());
    QCOMPARE(puntiDi(imp.record).size(), 3);
    QCOMPARE(imp.record[0].X(), 1234.5);
    QCOMPARE(imp.record[2].X(), 1.234);
    QCOMPARE(imp.scartate.size(), size_t(1));
    QCOMPARE(imp.scartate[0].riga, 3);
}

void TestCsvPunti::codifiche_data()
{
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QString>("codifica");
    QTest::addColumn<QStringList>("esiti");
    // The accents show whether the encoding was understood, and the decimal comma and the tabs
    // must survive it. The same text is written in each encoding, so the expected points stay the
    // same.
    const QString testo = QStringLiteral("Città\t1,5\t2\nPè\t3\t4\n");
    const QStringList attesi{"Città 1.5 2", "Pè 3 4"};
    // Writes the byte order mark and then each 16-bit unit by hand, low byte first or high byte
    // first. The result does not depend on the byte order of the machine running the test.
    const auto utf16 = [&](bool le) {
        QByteArray b = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : testo) {
            const char alto = char(c.unicode() >> 8), basso = char(c.unicode() & 0xFF);
            b.append(le ? basso : alto).append(le ? alto : basso);
        }
        return b;
    };
    QTest::newRow("UTF-8") << testo.toUtf8() << "UTF-8" << attesi;
    QTest::newRow("UTF-8 con BOM") << "\xEF\xBB\xBF" + testo.toUtf8() << "UTF-8" << attesi;
    QTest::newRow("UTF-16 LE (Testo Unicode di Excel)") << utf16(true) << "UTF-16 LE" << attesi;
    QTest::newRow("UTF-16 BE") << utf16(false) << "UTF-16 BE" << attesi;
    // Latin-1 and Windows-1252 agree on these letters. With no mark at the start, the bytes alone
    // must tell: 0xE0 followed by a tab is not valid UTF-8.
    QTest::newRow("Windows-1252") << testo.toLatin1() << "Windows-1252" << attesi;
    // One stray byte leaves the rest UTF-8: its line is refused and shown,
    // never the whole file turned into another code page.
    QTest::newRow("UTF-8 tranne una riga")
        << testo.toUtf8() + QByteArray("Q\xE8;5;6\n") << "UTF-8"
        << QStringList{"Città 1.5 2", "Pè 3 4",
                       QStringLiteral("3: La riga contiene byte che non sono UTF-8: se il file è in Windows-1252 "
                                      "sceglierne la codifica")};
}

void TestCsvPunti::codifiche()
{
    QFETCH(QByteArray, dati);
    QFETCH(QString, codifica);
    QFETCH(QStringList, esiti);
    const csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto());
    QCOMPARE(csv::nomeCodifica(imp.lettura.codifica), codifica);
    QCOMPARE(esitiDi(imp), esiti);
}

// The last column tells whether the header itself said which axis is which. Names like North and
// Est do; X and Y do not, and the convention that X is north applies.
void TestCsvPunti::intestazioni_data()
{
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QStringList>("esiti");
    QTest::addColumn<bool>("assiDaNomi");
    QTest::newRow("inglese, nord ed est") << QByteArray("Name,North,East,Sheet,Description\nP1,100.5,200.25,3,ok\n")
                                          << QStringList{"P1 100.5 200.25"} << true;
    // The units in round or square brackets must not keep a column from being recognised. East
    // comes first here, so 200,25 is Y and 100,5 is X.
    QTest::newRow("est prima del nord, unità") << QByteArray("Point;Easting (m);Northing [m];Code\nP1;200,25;100,5;x\n")
                                               << QStringList{"P1 100.5 200.25"} << true;
    // The points come out as in the rows above, but assiDaNomi is false: that X is north was
    // assumed, not read.
    QTest::newRow("id, X e Y: la convenzione X nord")
        << QByteArray("ID\tX (m)\tY (m)\nP1\t100.5\t200.25\n") << QStringList{"P1 100.5 200.25"} << false;
    QTest::newRow("maiuscole italiane") << QByteArray("PUNTO;NORD;EST;FOGLIO;NOTE\nP1;1;2;3;n\n")
                                        << QStringList{"P1 1 2"} << true;
}

void TestCsvPunti::intestazioni()
{
    QFETCH(QByteArray, dati);
    QFETCH(QStringList, esiti);
    QFETCH(bool, assiDaNomi);
    const csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto());
    QVERIFY(imp.lettura.intestazione);
    QCOMPARE(esitiDi(imp), esiti);
    QCOMPARE(imp.lettura.assiDaNomi, assiDaNomi);
}

// Names the database holds, and names an earlier line used, are passed
// over unless chosen, and listed either way.
void TestCsvPunti::nomiGiaPresenti()
{
    const QByteArray dati("A;1;2\nB;3;4\nA;5;6\nC;7;8\nC;9;10\n");
    // The key is made from a whole record, so the name is compared in the form in which the
    // database stores it.
    std::vector<csvPunti::ChiaveNome> presenti{csvPunti::chiaveNome(recordDi({QStringLiteral("C"), 0, 0, 0, {}}))};
    csvPunti::Lettura l = csvPunti::analizza(dati);
    csvPunti::Importazione imp = csvPunti::importa(dati, l, TRecordPunto(), presenti);
    // Of the two lines called A the first is kept. Both called C are passed over, because the
    // database already has one.
    QCOMPARE(esitiDi(imp), (QStringList{"A 1 2", "B 3 4"}));
    QStringList doppi;
    for (const csvPunti::Doppio &d : imp.doppi)
        doppi << QStringLiteral("%1 %2 %3")
                     .arg(QString::number(d.riga), csvPunti::testoNome(d.nome),
                          d.nelDatabase ? QStringLiteral("db") : QStringLiteral("file"));
    QCOMPARE(doppi, (QStringList{"3 A file", "4 C db", "5 C db"}));

    // With this choice every line becomes a point, but the list of repeated names keeps its three
    // entries, so the user can still be told about them.
    l.importaDoppi = true;
    imp = csvPunti::importa(dati, l, TRecordPunto(), presenti);
    QCOMPARE(esitiDi(imp), (QStringList{"A 1 2", "B 3 4", "A 5 6", "C 7 8", "C 9 10"}));
    QCOMPARE(imp.doppi.size(), size_t(3));
}

// Thousands of lines whose names differ only far into their twenty
// characters, by length, by case or by an accented letter: the points
// passed over are those a plain walk through the file finds.
void TestCsvPunti::nomiGiaPresentiAMigliaia()
{
    // A fixed seed gives the same names at every run, so a failure can be repeated.
    QRandomGenerator caso(21);
    // Five beginnings with 400 numbers each give at most 2000 different names for 20000 lines, so
    // most lines repeat an earlier one. The long beginnings share their first thirteen letters,
    // apart from case or an accent, and a comparison that stopped early would confuse them. The
    // longest names have 19 characters, 16 and 3.
    const QStringList radici = {QStringLiteral("ABCDEFGHIJKLM"), QStringLiteral("ABCDEFGHIJKLMNOP"),
                                QStringLiteral("abcdefghijklm"), QStringLiteral("ÈBCDEFGHIJKLM"), QString()};
    QStringList nomi;
    for (int i = 0; i < 20000; ++i) {
        QString n = radici[int(caso.bounded(radici.size()))] + QString::number(caso.bounded(400));
        nomi << n.left(TRecordPunto::MaxNome);
    }
    std::vector<csvPunti::ChiaveNome> presenti;
    QSet<QString> nelDatabase;
    for (int i = 0; i < 300; ++i) {
        const QString n = nomi[int(caso.bounded(nomi.size()))];
        nelDatabase.insert(n);
        presenti.push_back(csvPunti::chiaveNome(recordDi({n, 0, 0, 0, {}})));
    }
    // The keys are given to importa sorted and without repetitions, like the other lists of
    // present names in these tests.
    std::sort(presenti.begin(), presenti.end());
    presenti.erase(std::unique(presenti.begin(), presenti.end()), presenti.end());
    QByteArray dati;
    // X is the index of the line, so the points that come back tell by their coordinate which
    // lines were kept.
    for (int i = 0; i < nomi.size(); ++i)
        dati += nomi[i].toUtf8() + ';' + QByteArray::number(i) + ";1\n";

    QStringList attesi, tenuti;
    QSet<QString> visti;
    // The reference result, by the simplest method. The database is asked before the names already
    // seen, because a name in both must be reported as "db".
    for (int i = 0; i < nomi.size(); ++i) {
        const QString &n = nomi[i];
        if (nelDatabase.contains(n))
            attesi << QStringLiteral("%1 %2 db").arg(QString::number(i + 1), n);
        else if (visti.contains(n))
            attesi << QStringLiteral("%1 %2 file").arg(QString::number(i + 1), n);
        else
            tenuti << QString::number(i);
        visti.insert(n);
    }
    const csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto(), presenti);
    // Both outcomes are compared in full and in order: the lines passed over with their reason,
    // and the indexes of those kept.
    QStringList doppi, letti;
    for (const csvPunti::Doppio &d : imp.doppi)
        doppi << QStringLiteral("%1 %2 %3")
                     .arg(QString::number(d.riga), csvPunti::testoNome(d.nome),
                          d.nelDatabase ? QStringLiteral("db") : QStringLiteral("file"));
    for (const TRecordPunto &r : imp.record)
        letti << QString::number(r.X());
    QCOMPARE(doppi, attesi);
    QCOMPARE(letti, tenuti);
}

void TestCsvPunti::blocchiComeIlTestoIntero_data()
{
    // The encoding travels as an int, so the enumeration need not be registered as a meta-type;
    // the test casts it back.
    QTest::addColumn<int>("codifica");
    QTest::addColumn<QString>("separatore");
    for (auto [c, nome] :
         {std::pair{csv::Codifica::Utf8, "UTF-8"}, std::pair{csv::Codifica::Utf16LE, "UTF-16 LE"},
          std::pair{csv::Codifica::Utf16BE, "UTF-16 BE"}, std::pair{csv::Codifica::Windows1252, "Windows-1252"}})
        for (const char *sep : {";", ","})
            QTest::addRow("%s, «%s»", nome, sep) << int(c) << QString::fromLatin1(sep);
}

// A file read a block at a time gives the records the whole text gives,
// wherever the blocks end: inside quotes, between CR and LF, after quotes
// that open no field.
void TestCsvPunti::blocchiComeIlTestoIntero()
{
    QFETCH(int, codifica);
    QFETCH(QString, separatore);
    const QChar sep = separatore.front();
    // Holds the cases where a cut could do harm: CR LF inside and outside quotes, bare CR and bare
    // LF, doubled quotes, quotes in the middle of a field, which open nothing, an empty line, and
    // at the end a quote that is never closed. With "," as separator, the one inside "5,5" must
    // not split the field either.
    const QString testo = QStringLiteral("Nome;X;Y\r\n\"a;\r\nb\"\"c\";1;2\rP\"2;3\"x;\"\"\n\n\"\"\"q\r\"\";4\r\n"
                                         "è;\"5,5\";6\n\"aperto;7\n8")
                              .replace(QLatin1Char(';'), sep);
    const auto c = csv::Codifica(codifica);
    QByteArray dati;
    if (c == csv::Codifica::Utf8)
        dati = testo.toUtf8();
    else if (c == csv::Codifica::Windows1252)
        dati = testo.toLatin1();
    else
        for (QChar ch : testo) {
            const char alto = char(ch.unicode() >> 8), basso = char(ch.unicode() & 0xFF);
            dati.append(c == csv::Codifica::Utf16LE ? basso : alto).append(c == csv::Codifica::Utf16LE ? alto : basso);
        }
    // Writes out the line number and the count of quotes next to the fields, so a reader that
    // finds the right fields but loses count of the lines still fails.
    const auto elenco = [](const csv::Record &r) {
        return QString::number(r.riga) + QLatin1Char('|') + r.campi.join(QLatin1Char('|')) + QLatin1Char('|') +
               QString::number(r.virgolette);
    };
    QStringList attesi;
    for (const csv::Record &r : csv::leggi(testo, sep))
        attesi << elenco(r);
    // Twelve small sizes move the block ends through the text, between the two bytes of an "è" in
    // UTF-8 or of a UTF-16 unit as well. Size 0 is part of the contract: the reader must still
    // advance and reach the end.
    for (qsizetype blocco = 0; blocco < 12; ++blocco) {
        csv::LettoreFile lettore(dati, c, sep, blocco);
        QStringList letti;
        while (!lettore.fine())
            letti << elenco(lettore.prossimo());
        QCOMPARE(letti, attesi);
    }
}

namespace {

// Everything an import gives, or the refusal, as text to compare.
QStringList descrizione(const std::function<csvPunti::Importazione()> &importa)
{
    // The import is passed as a function so that its exception is caught here. A refusal gives a
    // list with one entry beginning "Errore: ", and the callers look at the first entry to tell
    // the two outcomes apart.
    csvPunti::Importazione imp;
    try {
        imp = importa();
    } catch (const Errore &e) {
        return {QStringLiteral("Errore: ") + e.testo()};
    }
    // The reading found is compared too, not just the points: marks, columns, and whether the
    // decimal mark is certain ("!") or assumed ("?"). Two imports could agree on the points and
    // still show the user different choices.
    const csvPunti::Lettura &l = imp.lettura;
    QStringList d = {QStringLiteral("lettura %1 %2 %3%4%5 %6 %7 %8 %9")
                         .arg(QString::number(int(l.codifica)), QString(l.separatore), QString(l.segni.decimale),
                              l.segni.migliaia.isNull() ? QStringLiteral("-") : QString(l.segni.migliaia),
                              l.segni.decimaleCerto ? QStringLiteral("!") : QStringLiteral("?"),
                              QString::number(l.intestazione), QString::number(l.assiDaNomi),
                              QString::number(l.importaDoppi),
                              QStringList({QString::number(l.colonne[0]), QString::number(l.colonne[1]),
                                           QString::number(l.colonne[2]), QString::number(l.colonne[3]),
                                           QString::number(l.colonne[4])})
                                  .join(QLatin1Char(',')))};
    // Hexadecimal of the whole records, so a difference in a leftover byte shows up even though
    // the fields look the same.
    d << QStringLiteral("record ") + QString::fromLatin1(byteDi(imp.record).toHex());
    d << QStringLiteral("buffer ") +
             QString::fromLatin1(
                 QByteArray(reinterpret_cast<const char *>(imp.buffer.byte.data()), TRecordPunto::Dimensione).toHex());
    d << scartateDi(imp);
    for (const csvPunti::Doppio &p : imp.doppi)
        d << QStringLiteral("doppio %1 %2 %3")
                 .arg(QString::number(p.riga), csvPunti::testoNome(p.nome), QString::number(p.nelDatabase));
    d << QStringLiteral("campi %1: ").arg(imp.numeroCampi) + imp.campiIntestazione.join(QLatin1Char('|'));
    QStringList righe;
    for (qint64 r : imp.rilevamento.righeNonUtf8)
        righe << QString::number(r);
    d << QStringLiteral("non UTF-8 %1 %2: ")
                 .arg(QString::number(imp.rilevamento.totaleRigheNonUtf8), QString::number(imp.rilevamento.bom)) +
             righe.join(QLatin1Char(','));
    return d;
}

// Each "%" in the text becomes the number of the pass, from 0, which keeps the names distinct:
// "P%;1\n" gives P0, P1 and so on. A text with two lines gives two lines per pass, so 1500 passes
// make 3000 lines.
QByteArray ripetuta(const char *riga, int volte)
{
    QByteArray t;
    for (int i = 0; i < volte; ++i)
        t += QByteArray(riga).replace("%", QByteArray::number(i));
    return t;
}

// The database's names the one-reading tests compare under: A, D1, P7.
std::vector<csvPunti::ChiaveNome> presentiDiProva()
{
    // P7 falls among the names that ripetuta generates, so most of the long files below also
    // contain a point already present. A and D1 serve the row with the header.
    std::vector<csvPunti::ChiaveNome> presenti;
    for (const char *n : {"A", "D1", "P7"}) {
        TRecordPunto r;
        r.setNome(QString::fromLatin1(n));
        presenti.push_back(csvPunti::chiaveNome(r));
    }
    std::sort(presenti.begin(), presenti.end());
    return presenti;
}

} // namespace

void TestCsvPunti::unaPassataComeDue_data()
{
    QTest::addColumn<QByteArray>("dati");
    // Past the first few thousand records, where the one reading first
    // guesses the marks, the file settles them: the same points all the same.
    QTest::newRow("decimale stabilito oltre l'inizio") << ripetuta("P%;1,234;5,678\r\n", 3000) + "Q;1,5;2,5\r\n";
    QTest::newRow("migliaia stabilite oltre l'inizio")
        << ripetuta("P%;100,5;200,25\n", 3000) + "Q;1.234.567,5;2\nR;1.234;5\n";
    // The first 2500 lines prove a decimal point and the next 3000 a decimal comma. A reader that
    // trusted the beginning would not notice the contradiction until far into the file.
    QTest::newRow("l'inizio col punto, il resto con la virgola")
        << ripetuta("P%;1.5;2.5\n", 2500) + ripetuta("Q%;1,5;2,5\n", 3000);
    // The beginning already contradicts itself, and the file goes on doing
    // so: the refusal names the whole file's lines, not the beginning's.
    QTest::newRow("contraddetto dall'inizio e oltre")
        << ripetuta("P%;1.234,5;2\nQ%;1,234.5;2\n", 1500) + ripetuta("R%;1.234,5;2\nS%;1,234.5;2\n", 500);
    // For thousands of lines the commas between the fields could also be decimal. The quoted "1,5"
    // after them is the evidence, and it has to act on the lines already read.
    QTest::newRow("virgola tra i campi, decimali tra virgolette più avanti")
        << ripetuta("P%,512,345\n", 2500) + "Q,\"1,5\",\"2,5\"\n" + ripetuta("R%,1,2\n", 10);
    // Covers both kinds of repetition: B is new, A and D1 are in the database and also occur twice
    // in the file.
    QTest::newRow("intestazione, doppi nel file e nel database")
        << QByteArray("Nome;Nord;Est;Foglio;Note\nA;1;2;3;x\nB;1;2\nA;5;6\nD1;7;8\nD1;9;9\n");
    QTest::newRow("solo l'intestazione") << QByteArray("Nome;X;Y\n");
    QTest::newRow("due campi soli") << ripetuta("P%;1\n", 3000);
    QTest::newRow("tre campi oltre l'inizio") << ripetuta("P%;1\n", 3000) + "Q;1;2\n";
    // Mixes a valid two-byte "è" with lone 0xE8 bytes, CR with CR LF, and an empty line, and ends
    // without a line end. The numbers of the lines that are not UTF-8 must be the same in both
    // ways of reading.
    QTest::newRow("UTF-8 con righe che non lo sono, CR")
        << QByteArray("P1;1;2\r\xc3\xa8;3;4\rP\xe8;5;6\r\rQ\xe8\xe8;7;8\r\nZ;9;9");
    QTest::newRow("Windows-1252") << ripetuta("P%;1,5;2,5;1;caposaldo \xe8\r\n", 100);
    QTest::newRow("UTF-16 LE") << QByteArray("\xff\xfeP\0;\0001\0;\0002\0\n\0", 16);
    // Quoted line ends and quotes at and around the blocks' ends.
    QByteArray virgolette;
    // Builds about two and a half megabytes. Every seventh record has a line end inside its
    // quotes, and some of the others have doubled quotes. As the numbers grow the records change
    // length, so the block ends fall at different points of them.
    for (int i = 0; virgolette.size() < 2500000; ++i)
        virgolette += i % 7 == 0    ? "\"P" + QByteArray::number(i) + "\r\nx\";\"1,5\";2\r\n"
                      : i % 11 == 0 ? "\"a\"\"b" + QByteArray::number(i) + "\";3;4\n"
                                    : "P" + QByteArray::number(i) + ";1,25;2,75;;nota lunga di riempimento\r\n";
    QTest::newRow("virgolette oltre i blocchi") << virgolette;
    QTest::newRow("virgolette mai chiuse") << ripetuta("P%;1;2\n", 3000) + "\"Q;3;4\nR;5;6\n";
}

// The one reading (importa without a Lettura) gives what analizza and then
// importa with its Lettura give, byte for byte, or the same refusal.
void TestCsvPunti::unaPassataComeDue()
{
    QFETCH(QByteArray, dati);
    // A buffer that is not blank: if one of the two ways started from an empty record, the
    // hexadecimal of the records would show it.
    TRecordPunto iniziale;
    iniziale.setNome(QStringLiteral("ZZ"));
    iniziale.setFoglio(9);
    const std::vector<csvPunti::ChiaveNome> presenti = presentiDiProva();
    // The reference: the file is analysed first, then read again with the marks and columns found.
    const QStringList due =
        descrizione([&] { return csvPunti::importa(dati, csvPunti::analizza(dati), iniziale, presenti); });
    QCOMPARE(descrizione([&] { return csvPunti::importa(dati, iniziale, presenti); }), due);
    // The preview's first reading: the same, or the import's own refusal
    // with the reading found.
    QString rifiuto;
    // When the import would be refused, primaLettura reports it through rifiuto instead of
    // throwing, so that the preview can still show the reading. The text must be the one the
    // two-step import gives, which is the first and only entry of due.
    const QStringList prima = descrizione([&] { return csvPunti::primaLettura(dati, iniziale, presenti, &rifiuto); });
    if (rifiuto.isEmpty())
        QCOMPARE(prima, due);
    else
        QCOMPARE(QStringLiteral("Errore: ") + rifiuto, due.front());
}

// The preview's changes read from the records kept give what reading the
// bytes again gives, for every choice the preview offers; the points with a
// name already present put in and taken out again as a new reading would.
void TestCsvPunti::recordTenutiComeIByte()
{
    QFETCH(QByteArray, dati);
    TRecordPunto iniziale;
    iniziale.setNome(QStringLiteral("ZZ"));
    const std::vector<csvPunti::ChiaveNome> presenti = presentiDiProva();
    // The choices below all start from this reading. A file that analizza refuses gives the
    // preview nothing to change, so the row ends there.
    csvPunti::Lettura trovata;
    try {
        trovata = csvPunti::analizza(dati);
    } catch (const Errore &) {
        return; // no CSV of points: nothing for a preview to change
    }
    // The file is split into fields once, with this encoding and this separator. The choices below
    // leave both alone, since a change of either would need the bytes again.
    const csvPunti::RecordDelFile file(dati, trovata.codifica, trovata.separatore);
    // analizza must reach the same reading from the kept records as from the bytes, not just
    // importa the same points.
    QCOMPARE(descrizione([&] { return csvPunti::importa(file, csvPunti::analizza(file), iniziale, presenti); }),
             descrizione([&] { return csvPunti::importa(dati, trovata, iniziale, presenti); }));
    struct Scelta
    {
        const char *nome;
        std::function<void(csvPunti::Lettura &)> cambia;
    };
    // The changes a user can make without splitting the file again: header, marks and columns. The
    // last one reads the notes from the name's field, so two columns share one field.
    const Scelta scelte[] = {
        {"come trovata", [](csvPunti::Lettura &) {}},
        {"intestazione cambiata", [](csvPunti::Lettura &l) { l.intestazione = !l.intestazione; }},
        {"punto decimale",
         [](csvPunti::Lettura &l) {
             l.segni = {QLatin1Char('.'), QChar(), true};
         }},
        {"virgola decimale, punto delle migliaia",
         [](csvPunti::Lettura &l) {
             l.segni = {QLatin1Char(','), QLatin1Char('.'), true};
         }},
        {"X e Y scambiate", [](csvPunti::Lettura &l) { std::swap(l.colonne[csvPunti::X], l.colonne[csvPunti::Y]); }},
        {"note nel campo del nome",
         [](csvPunti::Lettura &l) { l.colonne[csvPunti::Note] = l.colonne[csvPunti::Nome]; }},
    };
    for (const Scelta &c : scelte) {
        // Each choice starts from the reading found, so the changes do not add up.
        csvPunti::Lettura l = trovata;
        c.cambia(l);
        const QStringList daiByte = descrizione([&] { return csvPunti::importa(dati, l, iniziale, presenti); });
        QVERIFY2(descrizione([&] { return csvPunti::importa(file, l, iniziale, presenti); }) == daiByte, c.nome);
        // The same choice with repeated names let in, read afresh from the bytes. It is what
        // scegliDoppi must arrive at without a new reading.
        csvPunti::Lettura tutti = l;
        tutti.importaDoppi = true;
        const QStringList conDoppi = descrizione([&] { return csvPunti::importa(dati, tutti, iniziale, presenti); });
        // A refused import has no points to put in or take out; that the refusal is the same was
        // checked above.
        if (daiByte.front().startsWith(QLatin1String("Errore")))
            continue;
        csvPunti::Importazione imp = csvPunti::importa(file, l, iniziale, presenti);
        // Puts the repeated points in at their places. The comparison covers their order, the
        // buffer and the importaDoppi flag in the reading as well.
        csvPunti::scegliDoppi(imp, true);
        QVERIFY2(descrizione([&] { return imp; }) == conDoppi, c.nome);
        // Taking them out again must give back the first result exactly, so the user can switch to
        // and fro.
        csvPunti::scegliDoppi(imp, false);
        QVERIFY2(descrizione([&] { return imp; }) == daiByte, c.nome);
    }
}

// The coordinates read as the C++ library reads the same digits with a
// point, to the last bit: short ones, long ones, many decimals, the
// largest whole numbers a double holds exactly and just beyond.
void TestCsvPunti::coordinateComeFromChars()
{
    QRandomGenerator caso(38);
    QByteArray file;
    std::vector<double> attesi;
    // Takes the digits and how many of them are decimals, and writes both the line and its
    // reference value. "5" with 8 decimals has too few digits for the mark to go further left, so
    // it becomes ".5" and then "0.5".
    const auto aggiungi = [&](QByteArray cifre, int decimali) {
        if (decimali > 0)
            cifre.insert(cifre.size() - std::min<int>(decimali, int(cifre.size())), '.');
        if (cifre.startsWith('.'))
            cifre.prepend('0');
        if (caso.bounded(4) == 0)
            cifre.prepend('-');
        // The reference comes from the text with a point, before the comma replaces it in the
        // line. Values over 1E9 are left out because the import refuses them, and a negative zero
        // is expected as zero.
        double v = 0;
        std::from_chars(cifre.constData(), cifre.constData() + cifre.size(), v);
        if (std::fabs(v) > 1e9)
            return;
        attesi.push_back(v == 0 ? 0.0 : v);
        // The value has already been added, so the names start from P1 and match the line numbers.
        // The "0,5" in Y also proves the decimal comma on every line, without which an X like
        // "1,234" would be refused.
        file += 'P' + QByteArray::number(qulonglong(attesi.size())) + ';' + cifre.replace('.', ',') + ";0,5\n";
    };
    // 9007199254740992 is 2 to the 53rd, up to which a double holds every whole number; the next
    // one has to be rounded. The counts of decimals go past 22 because 10 to the 22nd is the
    // largest power of ten that a double holds exactly, so a quick division by it stops being
    // exact there.
    for (const char *c : {"9007199254740992", "9007199254740993", "900719925474099", "123456789012345678", "1",
                          "0000000000000000000000001", "5"})
        for (int d : {0, 8, 9, 15, 16, 17, 20, 22, 23, 25})
            aggiungi(c, d);
    // Random numbers of 1 to 20 digits with the mark anywhere, even before the first digit or
    // after the last. Twenty digits are more than a double can hold, so rounding is tested too.
    for (int i = 0; i < 200000; ++i) {
        QByteArray cifre;
        const int n = 1 + int(caso.bounded(20));
        for (int k = 0; k < n; ++k)
            cifre += char('0' + caso.bounded(10));
        aggiungi(cifre, int(caso.bounded(n + 1)));
    }
    // A decimal comma settled by the file, whatever the digits.
    file += "Q;0,5;1,25\n";
    const csvPunti::Importazione imp = csvPunti::importa(file, TRecordPunto());
    QCOMPARE(imp.scartate.size(), size_t(0));
    // One record more than the reference values, for the closing line Q. Since nothing was refused
    // and no name repeats, record i belongs to value i.
    QCOMPARE(imp.record.size(), attesi.size() + 1);
    // Compares the bits, because == would take a negative zero for a zero. A failure prints 17
    // digits, enough to tell any two doubles apart.
    for (size_t i = 0; i < attesi.size(); ++i)
        if (std::bit_cast<std::uint64_t>(imp.record[i].X()) != std::bit_cast<std::uint64_t>(attesi[i]))
            QFAIL(qPrintable(QStringLiteral("riga %1: %2 invece di %3")
                                 .arg(QString::number(i + 1), QString::number(imp.record[i].X(), 'g', 17),
                                      QString::number(attesi[i], 'g', 17))));
}

void TestCsvPunti::nonCsv_data()
{
    QTest::addColumn<QByteArray>("dati");
    QTest::addColumn<QString>("inizio");
    // 37 and 256 have no common factor, so 256 steps in a row go through every byte value once.
    // The 600 bytes thus include zeros and control characters at known places.
    QByteArray binario;
    for (int i = 0; i < 600; ++i)
        binario.append(char(i * 37 % 256));
    QTest::newRow("vuoto") << QByteArray() << "Il file è vuoto";
    // Something is in the file, but no record: it counts as empty and does not get the message for
    // a file that is no CSV.
    QTest::newRow("solo BOM e righe vuote") << QByteArray("\xEF\xBB\xBF\r\n\r\n") << "Il file è vuoto";
    QTest::newRow("binario") << binario << "Il file non è un file di testo CSV";
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "Il file non è un file di testo CSV";
    QTest::newRow("una colonna") << QByteArray("uno\ndue\ntre\n") << "Il file non è un CSV di punti";
    QTest::newRow("due colonne") << QByteArray("P1;1\nP2;2\n") << "Il file non è un CSV di punti";
    // The header is recognised by nome and x, and the missing Y is then an error of the header. It
    // is not taken for a line of data, nor is "quota" used in its place.
    QTest::newRow("intestazione senza Y") << QByteArray("nome;x;quota\nP1;1;2\n") << "L'intestazione del file";
    QTest::newRow("solo intestazione") << QByteArray("nome;x;y\n") << "Il file non contiene punti";
}

// Whatever is no CSV of points gets one message and no points.
void TestCsvPunti::nonCsv()
{
    QFETCH(QByteArray, dati);
    QFETCH(QString, inizio);
    // Every row must throw. If importa returns, QFAIL records the failure; otherwise the start of
    // the message is checked, which leaves the rest of the wording free to change.
    try {
        csvPunti::importa(dati, TRecordPunto());
        QFAIL("nessun errore");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().startsWith(inizio), qPrintable(e.testo()));
    }
}

// Export then import gives the identical records, the awkward doubles of
// the survey range included; a negative zero comes back as zero, as a
// field's "-0" reads.
void TestCsvPunti::esportaEReimporta()
{
    // The values sit at the edges of what the import accepts: exactly 1E9, the smallest normal
    // double with a minus sign, sheet 255, an empty name, and texts with separators, quotes and
    // outer spaces that must come back unchanged.
    QList<PuntoNoto> punti = {
        {QStringLiteral("P1"), 4987654.321, 1512345.678, 0, QStringLiteral("vertice")},
        {QStringLiteral("Città; \"q\""), 0.1, -0.30000000000000004, 255, QStringLiteral(" spazi ai lati ")},
        {QString(), 0, -0.0, 1, QString()},
        {QStringLiteral("estremi"), 1e9, -std::numeric_limits<double>::min(), 2, QStringLiteral("a;b \"c\"")},
        {QStringLiteral("piccoli"), 1e-5, -123456789.012345678, 3, QStringLiteral("€")},
    };
    QRandomGenerator caso(12);
    for (int i = 0; i < 2000; ++i) {
        // Any mantissa, magnitudes from 2^-1000 to 2^29.
        const quint64 esponente = 23 + caso.bounded(1029);
        // The mask keeps a random sign and the 52 bits of the mantissa, and the exponent is put
        // between them. Stored exponents go from 23 to 1051, which less 1023 means -1000 to 28, so
        // the value stays below 2 to the 29th, about 5.4E8, and within the 1E9 limit.
        const double x = std::bit_cast<double>((caso.generate64() & 0x800FFFFFFFFFFFFFull) | esponente << 52);
        punti << PuntoNoto{QStringLiteral("R%1").arg(i), x, (caso.generateDouble() - 0.5) * 1e7, i % 256, QString()};
    }
    std::vector<TRecordPunto> record;
    for (const PuntoNoto &p : punti)
        record.push_back(recordDi(p));

    const QByteArray csv = csvPunti::esporta(record);
    QVERIFY(csv.startsWith("\xEF\xBB\xBFNome;X;Y;Foglio;Note\r\n"));
    // The usual format: decimal comma, no grouping, and no quotes around a text that needs none.
    QVERIFY(csv.contains("\r\nP1;4987654,321;1512345,678;0;vertice\r\n"));
    const csvPunti::Importazione imp = csvPunti::importa(csv, TRecordPunto());
    QCOMPARE(scartateDi(imp), QStringList());
    QCOMPARE(imp.record.size(), record.size());
    for (size_t i = 0; i < record.size(); ++i) {
        QCOMPARE(puntoDi(imp.record[i]), punti[qsizetype(i)]);
        // The one change allowed on the way is a negative zero that becomes zero; all other values
        // must keep every bit.
        const auto bit = [](double v) { return std::bit_cast<quint64>(v == 0 ? 0.0 : v); };
        QCOMPARE(std::bit_cast<quint64>(imp.record[i].X()), bit(record[i].X()));
        QCOMPARE(std::bit_cast<quint64>(imp.record[i].Y()), bit(record[i].Y()));
    }

    // Alone in a file, millimetres under a thousand would read two ways:
    // the export writes them so that they read one.
    const QByteArray soli = csvPunti::esporta({recordDi({QStringLiteral("M"), 1.234, -512.345, 0, QString()})});
    // The added zero gives four decimals, which cannot be a group of thousands. "1,234" alone
    // would be refused as 1.234 or 1234, as in numeriDelFile.
    QVERIFY2(soli.contains("\r\nM;1,2340;-512,3450;0;\r\n"), soli.constData());
    QCOMPARE(puntiDi(csvPunti::importa(soli, TRecordPunto()).record),
             (QList<PuntoNoto>{{QStringLiteral("M"), 1.234, -512.345, 0, QString()}}));
}

// Python's csv module reads the export as we mean it.
void TestCsvPunti::esportaLettoDaPython()
{
    // The writer also takes values that our own import would refuse, such as 1E20, the largest
    // double and the smallest subnormal. An outside reader is therefore the one that can check
    // them.
    const QList<PuntoNoto> punti = {
        {QStringLiteral("P1"), 1234.5, -12.3456, 7, QStringLiteral("è già")},
        {QStringLiteral("A;\"B\""), 0.0001, 1e20, 0, QStringLiteral("due\nrighe")},
        {QStringLiteral("max"), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0, QString()},
        {QStringLiteral("min"), std::numeric_limits<double>::denorm_min(), -0.0, 0, QString()}};
    std::vector<TRecordPunto> record;
    for (const PuntoNoto &p : punti)
        record.push_back(recordDi(p));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("punti.csv"));
    scriviFile(file, csvPunti::esporta(record));

    const QString py = python();
    QVERIFY2(!py.isEmpty(), "python3 non trovato");
    QProcess p;
    // The encoding utf-8-sig drops the byte order mark, which would otherwise stick to "Nome". The
    // empty newline argument keeps Python from changing the line end inside the quoted note.
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import csv, json, sys\n"
                                "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                 file});
    // False if the interpreter does not start or is not done within 30 seconds; the test then
    // fails instead of hanging.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonArray righe = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    // The header and four points. The note with a line end inside its quotes must not make a sixth
    // row.
    QCOMPARE(righe.size(), 5);
    const auto testi = [](const QJsonValue &v) {
        QStringList s;
        for (const QJsonValue &c : v.toArray())
            s << c.toString();
        return s;
    };
    QCOMPARE(testi(righe[0]), (QStringList{"Nome", "X", "Y", "Foglio", "Note"}));
    QCOMPARE(testi(righe[1]), (QStringList{"P1", "1234,5", "-12,3456", "7", QStringLiteral("è già")}));
    QCOMPARE(testi(righe[2]), (QStringList{"A;\"B\"", "0,0001", "1E20", "0", "due\nrighe"}));
    QCOMPARE(testi(righe[3]), (QStringList{"max", "1,7976931348623157E308", "-1,7976931348623157E308", "0", ""}));
    // The writer keeps the sign of a negative zero; it is our import that turns "-0" into zero.
    QCOMPARE(testi(righe[4]), (QStringList{"min", "5E-324", "-0", "0", ""}));
    // Every value as Python's float reads it, bit for bit.
    for (qsizetype i = 0; i < punti.size(); ++i)
        for (int c : {1, 2}) {
            // The text goes to Python as an argument, the comma is replaced, and the double comes
            // back as the hexadecimal of its eight bytes. They are packed low byte first and
            // compared with the value as it lies in memory, which presumes a little-endian
            // machine. Row i + 1 skips the header.
            QProcess f;
            f.start(py, {QStringLiteral("-c"),
                         QStringLiteral("import struct, sys\n"
                                        "print(struct.pack('<d', float(sys.argv[1].replace(',', '.'))).hex())\n"),
                         testi(righe[i + 1])[c]});
            QVERIFY(f.waitForFinished(30000));
            const double v = c == 1 ? punti[i].x : punti[i].y;
            QCOMPARE(f.readAllStandardOutput().trimmed(),
                     QByteArray(reinterpret_cast<const char *>(&v), sizeof v).toHex());
        }
}

// The listing's station and points, one row each, with the listing's own
// values; separator lines leave nothing.
void TestCsvPunti::listatoLettoDaPython()
{
    // The lines are built with the functions of the listing itself, so the export is tested on the
    // text that the listing really holds. Angles and distances are already texts here, and must
    // come out with the same digits.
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
    // Five lines of the listing give three rows and the header. The same two columns hold north
    // and east for a station, distance and angle for a point.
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
    // Every field and one filler byte differ from record to record, so a record written twice,
    // skipped or out of place would show in the comparison.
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
    // One whole record of 88 bytes and four stray bytes, as an interrupted write could leave them.
    const QByteArray prima = byteDi({recordDi({QStringLiteral("A"), 1, 2, 3, QStringLiteral("x")})}) + "coda";

    scriviFile(database::percorso(), prima);
    // The reference: the file is opened and extended once per record. The same starting bytes are
    // then written again, so both ways begin alike.
    for (const TRecordPunto &r : record)
        AggiungiPunto(r);
    const QByteArray unoAllaVolta = leggiFile(database::percorso());

    scriviFile(database::percorso(), prima);
    QVERIFY(AggiungiPunti(record));
    QCOMPARE(leggiFile(database::percorso()), unoAllaVolta);
    // 61 records of 88 bytes are the old one and the sixty new. The four stray bytes are gone: the
    // first new record was written over them, which keeps every record on a multiple of 88.
    QCOMPARE(unoAllaVolta.size(), qsizetype(61 * 88));
    QVERIFY(m_avvisi.isEmpty());

    // Reading back needs no repair either: the bytes of the records are those of the file.
    const auto letti = LeggiPunti();
    QVERIFY(letti);
    QCOMPARE(byteDi(*letti), unoAllaVolta);
}

void TestCsvPunti::aggiuntaMultiplaFallita_data()
{
    // The first column is how many stray bytes follow the last whole record, the second how many
    // bytes the file may still grow before a write fails.
    QTest::addColumn<int>("coda");
    QTest::addColumn<int>("spazio");
    QTest::newRow("disco pieno") << 0 << 0;
    // Fifty records fit whole and the next stops after 40 of its 88 bytes, so both the whole and
    // the partial records have to be taken away again.
    QTest::newRow("a metà dei record") << 0 << 88 * 50 + 40;
    // New records start where the tail does, so 30 bytes of tail and 10 of growth let 40 bytes
    // through. By then the tail has been overwritten, and cutting the file to its old length would
    // not be enough: the old bytes must be put back.
    QTest::newRow("dopo una coda tagliata") << 30 << 10;
}

// A write that stops part-way leaves the file exactly as it was.
void TestCsvPunti::aggiuntaMultiplaFallita()
{
    QFETCH(int, coda);
    QFETCH(int, spazio);
    // Two good records, followed by as many stray bytes as the row asks for. The tail's bytes are
    // not zero, so a tail replaced by zeros would be noticed.
    const QByteArray prima = byteDi({recordDi({QStringLiteral("A"), 1, 2, 3, QString()}),
                                     recordDi({QStringLiteral("B"), 4, 5, 6, QString()})}) +
                             QByteArray(coda, '\x5a');
    scriviFile(database::percorso(), prima);
    std::vector<TRecordPunto> record(100, recordDi({QStringLiteral("Nuovo"), 7, 8, 9, QString()}));

    QString errore;
    {
        // The limit counts from the start of the file, hence the present size plus the room left.
        // The inner block ends it before the file is read back and before the other tests write
        // theirs.
        LimiteFile limite(rlim_t(prima.size() + spazio));
        try {
            AggiungiPunti(record);
        } catch (const Errore &e) {
            errore = e.testo();
        }
    }
    QCOMPARE(errore, QStringLiteral("Errore di scrittura del file database: il file è rimasto com'era"));
    QCOMPARE(leggiFile(database::percorso()), prima);
    // The failure is told by the exception alone. If the handler were called as well, the user
    // would see it twice.
    QVERIFY(m_avvisi.isEmpty());
}

void TestCsvPunti::aggiuntaMultiplaFileOccupato()
{
    const QByteArray prima = byteDi({recordDi({QStringLiteral("A"), 1, 2, 3, QString()})});
    scriviFile(database::percorso(), prima);
    // Holds the database open for the rest of the test, as another window or program would. While
    // it is held, adding gives false and reading gives nothing, and neither throws.
    auto tenuto = ApriDatabase();
    QVERIFY(tenuto);
    QVERIFY(!AggiungiPunti({recordDi({QStringLiteral("B"), 1, 2, 3, QString()})}));
    QVERIFY(!LeggiPunti());
    const QString testo = QString::fromLatin1(TestoErroreApertura);
    // One message for each of the two refused calls, with the same text.
    QCOMPARE(m_avvisi, (QStringList{testo, testo}));
    // Lets go of the file before it is read, so the last check sees what is really on disk: the
    // refused addition wrote nothing.
    tenuto.reset();
    QCOMPARE(leggiFile(database::percorso()), prima);
}

// Runs the tests with an application object that needs no display. The include after it is needed
// because the class with Q_OBJECT is declared in a .cpp file, so its generated code must be
// compiled in here.
QTEST_GUILESS_MAIN(TestCsvPunti)
#include "tst_csvpunti.moc"
