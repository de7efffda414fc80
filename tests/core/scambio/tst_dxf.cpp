// DXF for CAD, read back by an independent reader (ezdxf): every point at
// its coordinates on its layer, every name beside it, nothing else.

#include "scambio/Dxf.h"
#include "base/Errore.h"
#include "scambio/EsportaListato.h"
#include "listato/Listato.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Reads the file with ezdxf, strict about its bytes, and prints its version,
// code page, layers, the audit's errors and every model-space entity (a
// point's coordinates also as the bits of their doubles).
const char *const Lettore = R"(
import json, struct, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1], errors='strict')
audit = doc.audit()
out = {'versione': doc.dxfversion, 'codifica': doc.encoding,
       'strati': sorted(l.dxf.name for l in doc.layers),
       'errori': [str(e.message) for e in audit.errors], 'entita': []}
for e in doc.modelspace():
    d = {'tipo': e.dxftype(), 'strato': e.dxf.layer}
    if e.dxftype() == 'POINT':
        d['x'], d['y'] = e.dxf.location.x, e.dxf.location.y
        d['bit'] = [struct.pack('<d', v).hex() for v in (e.dxf.location.x, e.dxf.location.y)]
    elif e.dxftype() == 'TEXT':
        d['x'], d['y'], d['testo'], d['altezza'] = e.dxf.insert.x, e.dxf.insert.y, e.dxf.text, e.dxf.height
    out['entita'].append(d)
print(json.dumps(out))
)";

// One model-space entity as the Python script reports it. The script writes the text only for
// TEXT, so testo stays empty for a POINT, and an entity of a third type arrives with x and y at 0
// but with its type, which confronta then rejects.
struct Entita
{
    QString tipo, strato;
    double x = 0, y = 0;
    QString testo;
};

// The interpreter under /usr/bin wins over one found on PATH, because a python3-ezdxf package from
// the distribution serves that one and a python3 earlier on PATH may not see it. The result is
// empty when neither exists, which initTestCase turns into a failure.
QString python()
{
    const QString debian = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : debian;
}

// Goes through a real file and a separate process, and returns the JSON object the script prints.
// On failure it fills *errore and returns an empty object. On success it leaves *errore untouched,
// so callers pass in an empty string and test that it is still empty.
QJsonObject leggiConEzdxf(const QByteArray &dxf, QString *errore)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("disegno.dxf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(dxf) != dxf.size()) {
        *errore = QStringLiteral("file non scritto");
        return {};
    }
    // QFile buffers its writes: without closing first, the child process could read a file that is
    // still short.
    f.close();
    QProcess p;
    // With -c the script itself takes no place among the arguments, so the path arrives as
    // sys.argv[1].
    p.start(python(), {QStringLiteral("-c"), QString::fromLatin1(Lettore), file});
    // A Python exception, such as a byte the strict decoder refuses, ends the process with a
    // non-zero code, and its traceback on standard error becomes the message. An interpreter that
    // fails to start or runs past 60 seconds ends here too.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *errore = QStringLiteral("ezdxf non legge il file (pacchetto python3-ezdxf; scripts/install-deps.sh): ") +
                  QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    // json.dumps escapes everything outside ASCII by default, so accented names and the euro sign
    // come back whole whatever encoding the child uses for its output.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QList<Entita> entitaDi(const QJsonObject &o)
{
    QList<Entita> e;
    // The order of the array is the order of the entities in the drawing, and confronta depends on
    // it.
    for (const QJsonValue &v : o[QStringLiteral("entita")].toArray()) {
        const QJsonObject d = v.toObject();
        e << Entita{d[QStringLiteral("tipo")].toString(), d[QStringLiteral("strato")].toString(),
                    d[QStringLiteral("x")].toDouble(), d[QStringLiteral("y")].toDouble(),
                    d[QStringLiteral("testo")].toString()};
    }
    return e;
}

// Checks the entities against the points: a POINT at (east, north) and,
// for a named point, its TEXT right after it on the names' layer, up and
// right of the point by less than two text heights.
void confronta(const QList<Entita> &entita, const std::vector<dxf::PuntoDisegno> &punti, const QStringList &stratiPunto,
               const QStringList &stratiNome)
{
    // k advances apart from i, because a named point takes two entities and a nameless one takes
    // one. The four mixed points of puntiDelDatabase, one of them nameless, give seven.
    qsizetype k = 0;
    for (size_t i = 0; i < punti.size(); ++i) {
        const dxf::PuntoDisegno &p = punti[i];
        QVERIFY2(k < entita.size(), "mancano entità");
        const Entita &punto = entita[k++];
        QCOMPARE(punto.tipo, QStringLiteral("POINT"));
        // The two layer lists run parallel to punti, so they need an entry for each point, even
        // for one without a name.
        QCOMPARE(punto.strato, stratiPunto[qsizetype(i)]);
        // East is x and north is y. QCOMPARE on doubles allows a relative difference of about
        // 1e-12; the bit-for-bit check is in valoriEstremi.
        QCOMPARE(punto.x, p.est);
        QCOMPARE(punto.y, p.nord);
        if (p.nome.isEmpty())
            continue;
        QVERIFY2(k < entita.size(), "manca un nome");
        const Entita &nome = entita[k++];
        QCOMPARE(nome.tipo, QStringLiteral("TEXT"));
        QCOMPARE(nome.strato, stratiNome[qsizetype(i)]);
        QCOMPARE(nome.testo, p.nome);
        const double dx = nome.x - p.est, dy = nome.y - p.nord;
        QVERIFY2(dx > 0 && dy >= 0 && dx < 2 * dxf::AltezzaTesto && dy < 2 * dxf::AltezzaTesto,
                 qPrintable(QStringLiteral("nome di %1 a %2, %3 dal punto").arg(p.nome).arg(dx).arg(dy)));
    }
    // Catches entities left over after the last point. A failed check returns only from this
    // function and not from the test, so both callers make it their last statement.
    QCOMPARE(k, entita.size());
}

} // namespace

class TestDxf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void puntiDelDatabase_data();
    void puntiDelDatabase();
    void listato();
    void listatoIllegibile();
    void valoriEstremi_data();
    void valoriEstremi();
    void valoreNonFinito();
};

// Under the Italian locale the decimal separator is a comma, so a coordinate formatted through the
// default locale would spoil the drawing and show up here. When this function fails, Qt Test runs
// none of the others.
void TestDxf::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QVERIFY2(!python().isEmpty(), "python3 non trovato");
}

void TestDxf::puntiDelDatabase_data()
{
    // The number of generated points; a negative value selects the fixed list of odd ones instead.
    QTest::addColumn<int>("quanti");
    QTest::newRow("nessun punto") << 0;
    QTest::newRow("punti vari") << -1;
    QTest::newRow("mille punti") << 1000;
}

void TestDxf::puntiDelDatabase()
{
    QFETCH(int, quanti);
    std::vector<dxf::PuntoDisegno> punti;
    if (quanti < 0) {
        // The fields are name, north, east. The euro sign exists in Windows-1252 but not in
        // Latin-1, so it tells the two encodings apart, and the third point has no name and must
        // get no TEXT.
        punti = {{QStringLiteral("P1"), 4987654.321, 1512345.678},
                 {QStringLiteral("Città è"), -0.1, 1e-7},
                 {QString(), 12, 34},
                 {QStringLiteral("€ 5%"), 0.30000000000000004, -1e9}};
    }
    // Does nothing for 0 and for -1. Each point lies a millimetre north and a metre and a half
    // west of the one before: R999 is at 5000000.999, 1498501.5.
    for (int i = 0; i < quanti; ++i)
        punti.push_back({QStringLiteral("R%1").arg(i), 5000000 + i * 0.001, 1500000 - i * 1.5});

    QString errore;
    const QJsonObject letto = leggiConEzdxf(dxf::disegno(punti), &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    // AC1009 is the identifier of the R12 format.
    QCOMPARE(letto[QStringLiteral("versione")].toString(), QStringLiteral("AC1009"));
    QCOMPARE(letto[QStringLiteral("codifica")].toString(), QStringLiteral("cp1252"));
    QCOMPARE(letto[QStringLiteral("errori")].toArray(), QJsonArray());
    const QStringList strati = letto[QStringLiteral("strati")].toVariant().toStringList();
    // STAZIONE is expected even though this drawing has no station: the layers are declared
    // whether used or not.
    for (const char *s : {"PUNTI", "NOMI", "STAZIONE"})
        QVERIFY2(strati.contains(QLatin1String(s)), s);
    confronta(entitaDi(letto), punti, QStringList(qsizetype(punti.size()), QStringLiteral("PUNTI")),
              QStringList(qsizetype(punti.size()), QStringLiteral("NOMI")));
}

// The polar-to-cartesian listing: the station on its own layer, then the
// points, at the coordinates the lines show.
void TestDxf::listato()
{
    const QStringList righe = {
        listato::rigaStazione(QStringLiteral("S1"), 1000, -2.5), listato::rigaSeparatore(),
        listato::rigaPuntoCartesiano(QStringLiteral("P1"), QStringLiteral("1100,125"), QStringLiteral("-2,500")),
        listato::rigaSeparatore(),
        listato::rigaPuntoCartesiano(QStringLiteral("P2"), QStringLiteral("-0,001"), QStringLiteral("12345678,900"))};
    QString errore;
    const QJsonObject letto = leggiConEzdxf(esportaListato::dxf(righe), &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(letto[QStringLiteral("errori")].toArray(), QJsonArray());
    // The same values as numbers, still north before east: the decimal commas of the lines must
    // have been understood.
    const std::vector<dxf::PuntoDisegno> attesi = {{QStringLiteral("S1"), 1000, -2.5},
                                                   {QStringLiteral("P1"), 1100.125, -2.5},
                                                   {QStringLiteral("P2"), -0.001, 12345678.9}};
    // The station comes first, and its name shares its own layer instead of going to NOMI.
    confronta(entitaDi(letto), attesi, {"STAZIONE", "PUNTI", "PUNTI"}, {"STAZIONE", "NOMI", "NOMI"});
}

void TestDxf::listatoIllegibile()
{
    // Lines count from 1 and separators count too: the station is 1, the separator 2 and the point
    // with "abc" 3, the number the message must give.
    const QStringList righe = {listato::rigaStazione(QStringLiteral("S1"), 0, 0), listato::rigaSeparatore(),
                               QStringLiteral("Punto: P1;      X=Nord: abc;      Y=Est: 1,000")};
    try {
        esportaListato::dxf(righe);
        QFAIL("nessun errore");
    } catch (const Errore &e) {
        QCOMPARE(e.testo(),
                 QStringLiteral("La riga 3 del listato non contiene coordinate valide: nessun file scritto"));
    }
}

void TestDxf::valoriEstremi_data()
{
    QTest::addColumn<double>("nord");
    QTest::addColumn<double>("est");
    using L = std::numeric_limits<double>;
    QTest::newRow("il double più grande") << L::max() << -L::max();
    QTest::newRow("il subnormale più piccolo") << L::denorm_min() << -L::denorm_min();
    // The two zeros compare equal as doubles; only the comparison of bits tells them apart.
    QTest::newRow("meno zero") << -0.0 << 0.0;
    QTest::newRow("il normale più piccolo") << L::min() << -L::min();
    // In plain decimal notation this takes 301 digits before the point.
    QTest::newRow("1E300, oltre il vecchio buffer") << 1e300 << -1e300;
    // Doubles of this size are 0.125 apart, so the first value is really stored as
    // 999999999999999.875.
    QTest::newRow("appena sotto 1E15 e sopra") << 999999999999999.9 << 1e15;
    // These are neighbouring doubles: a digit too few in the text would merge them.
    QTest::newRow("appena sotto 1E-4 e sopra") << 0.0001 << 0.000099999999999999991;
    // The first value needs 17 significant digits to be read back exactly; the second is three
    // times the smallest subnormal.
    QTest::newRow("cifre scomode") << 0.30000000000000004 << 5e-324 * 3;
}

// Every finite double reaches the drawing bit for bit, through a strict
// reader and its audit, with a header free of stray bytes.
void TestDxf::valoriEstremi()
{
    QFETCH(double, nord);
    QFETCH(double, est);
    // The second point swaps the values, so each is written once as a north and once as an east.
    const std::vector<dxf::PuntoDisegno> punti = {{QStringLiteral("A"), nord, est}, {QStringLiteral("B"), est, nord}};
    const QByteArray disegno = dxf::disegno(punti);
    for (char c : disegno)
        QVERIFY2(c == '\r' || c == '\n' || (c >= ' ' && c <= '~'), "byte estraneo nel file");
    QString errore;
    const QJsonObject letto = leggiConEzdxf(disegno, &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(letto[QStringLiteral("errori")].toArray(), QJsonArray());
    // The eight bytes in memory order, as hex. They match the script's '<d' packing on a
    // little-endian machine: 1.0 gives 000000000000f03f on both sides.
    const auto bit = [](double v) { return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(&v), 8).toHex()); };
    QStringList visti, attesi;
    for (const QJsonValue &v : letto[QStringLiteral("entita")].toArray())
        if (v[QStringLiteral("tipo")].toString() == QLatin1String("POINT"))
            visti << v[QStringLiteral("bit")].toVariant().toStringList().join(QLatin1Char(' '));
    // East before north, the order in which the script packs x and y.
    for (const dxf::PuntoDisegno &p : punti)
        attesi << bit(p.est) + QLatin1Char(' ') + bit(p.nord);
    QCOMPARE(visti, attesi);
}

void TestDxf::valoreNonFinito()
{
    // The value goes in as the east, beside a valid north. One bad coordinate is enough to refuse
    // the whole drawing, and the message names the point.
    for (double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        try {
            dxf::disegno({{QStringLiteral("P9"), 1, v}});
            QFAIL("nessun errore");
        } catch (const Errore &e) {
            QCOMPARE(e.testo(),
                     QStringLiteral("Il punto «P9» ha una coordinata che non è un numero: nessun file scritto"));
        }
    }
}

QTEST_GUILESS_MAIN(TestDxf)
#include "tst_dxf.moc"
