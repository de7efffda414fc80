// Our readers against an independent one: Debian's Total Open Station
// (totalopenstation-cli-parser) reads the same fixtures.  GSI: for every
// observation, Hz, V, the distance and the target height agree to the
// file's last digit.  SDR33: its reader takes only the coordinate records
// (02TP, 08TP) with numeric names, not the observations; those agree.

#include "rilievo/Osservazioni.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

using namespace rilievo;

namespace {

QString dati(const QString &nome)
{
    return QStringLiteral(ZEQ_DATI_RILIEVO "/") + nome;
}

// What the other reader makes of a file, as GeoJSON features.
QJsonArray leggiConTops(const QString &file, const char *formato, bool grezzo)
{
    const QString cli = QStandardPaths::findExecutable("totalopenstation-cli-parser");
    if (cli.isEmpty())
        qFatal("totalopenstation-cli-parser is missing: scripts/install-deps.sh installs it");
    QProcess p;
    QStringList argomenti{"-i", file, "-f", QLatin1String(formato), "-t", "geojson"};
    if (grezzo)
        argomenti << "-r";
    p.start(cli, argomenti);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("totalopenstation-cli-parser failed on %s: %s", qPrintable(file), p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("features").toArray();
}

// An angle as that reader gives it (in the file's unit, sexagesimal as
// ddd.mmsss) in gon, and half the file's last digit in gon.
double inGon(double a, const QString &unita, double &mezzaCifra)
{
    if (unita == "gon") {
        mezzaCifra = 0.5e-5;
        return a;
    }
    if (unita == "deg") {
        mezzaCifra = 0.5e-5 * 400 / 360;
        return a * 400 / 360;
    }
    if (unita == "dms") {
        mezzaCifra = 0.05 / 3600 * 400 / 360;
        const double gradi = std::floor(a + 1e-9);
        const double mmsss = std::round((a - gradi) * 1e5);
        return (gradi + std::floor(mmsss / 1000) / 60 + std::fmod(mmsss, 1000) / 10 / 3600) * 400 / 360;
    }
    if (unita == "mil") {
        mezzaCifra = 0.5e-4 / 16;
        return a / 16;
    }
    qFatal("unexpected angle unit %s", qPrintable(unita));
}

// A length as that reader gives it (feet not turned into metres) in metres.
double inMetri(double l, const QString &unita, double &mezzaCifra)
{
    if (unita == "meter")
        return mezzaCifra = 0.5e-3, l;
    if (unita == "dmeter")
        return mezzaCifra = 0.5e-4, l;
    if (unita == "mmeter")
        return mezzaCifra = 0.5e-5, l;
    if (unita == "feet")
        return mezzaCifra = 0.5e-3 * 0.3048, l * 0.3048;
    if (unita == "dfeet")
        return mezzaCifra = 0.5e-4 * 0.3048, l * 0.3048;
    qFatal("unexpected length unit %s", qPrintable(unita));
}

} // namespace

class TestTotalOpenStation : public QObject
{
    Q_OBJECT

private slots:
    void gsi_data();
    void gsi();
    void sdr33Coordinate();
};

void TestTotalOpenStation::gsi_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("GSI-8, due stazioni") << "gsi8-stazioni.gsi";
    QTest::newRow("GSI-16, due facce") << "gsi16-facce.gsi";
    QTest::newRow("GSI-8, ogni unità") << "gsi8-unita.gsi";
}

void TestTotalOpenStation::gsi()
{
    QFETCH(QString, file);
    const QJsonArray tops = leggiConTops(dati(file), "leica_gsi", true);
    // Every reading as the file holds it, face II as read.
    OpzioniLettura opzioni;
    opzioni.mediaFacce = false;
    const DatiStrumento nostri = leggiDatiStrumento(dati(file), opzioni);
    QVERIFY(nostri.scartate.empty());
    std::vector<const Osservazione *> osservazioni;
    for (const MessaInStazione &s : nostri.stazioni)
        for (const Osservazione &o : s.osservazioni)
            osservazioni.push_back(&o);

    size_t i = 0;
    for (const QJsonValue &f : tops) {
        const QJsonObject p = f.toObject().value("properties").toObject();
        if (p.value("desc").toString() != "PO")
            continue;
        QVERIFY2(i < osservazioni.size(), "the other reader found more observations");
        const Osservazione &o = *osservazioni[i++];
        const QString chi = o.punto + QStringLiteral(" (riga %1)").arg(o.riga);
        QCOMPARE(o.punto, p.value("point_name").toString());

        double mezza = 0;
        const QString ua = p.value("angle_unit").toString();
        const double hz = inGon(p.value("angle").toDouble(), ua, mezza);
        QVERIFY2(std::abs(o.hz - hz) <= mezza, qPrintable(chi));
        const double v = inGon(p.value("z_angle").toDouble(), ua, mezza);
        QVERIFY2(std::abs(*o.v - v) <= mezza, qPrintable(chi));

        const QString ud = p.value("dist_unit").toString();
        const double d = inMetri(p.value("dist").toDouble(), ud, mezza);
        const std::optional<double> nostra = p.value("dist_type").toString() == "s" ? o.inclinata : o.orizzontale;
        QVERIFY2(nostra && std::abs(*nostra - d) <= mezza, qPrintable(chi));
        const double th = inMetri(p.value("th").toDouble(), ud, mezza);
        QVERIFY2(std::abs(*o.altezzaPrisma - th) <= mezza, qPrintable(chi));
    }
    QCOMPARE(i, osservazioni.size());
}

void TestTotalOpenStation::sdr33Coordinate()
{
    const QJsonArray tops = leggiConTops(dati("sdr33-numerici.sdr"), "sokkia_sdr33", false);
    const DatiStrumento nostri = leggiDatiStrumento(dati("sdr33-numerici.sdr"));
    QVERIFY(nostri.scartate.empty());
    // Ours: the stations' coordinates and those the instrument wrote for
    // each observation (the TP records it reads).
    QHash<QString, Coordinate> stazioni, punti;
    for (const MessaInStazione &s : nostri.stazioni) {
        // Ours keep the names as written ("00000001"); its are numbers.
        stazioni.insert(QString::number(s.nome.toInt()), *s.coordinate);
        for (const Osservazione &o : s.osservazioni)
            if (o.coordinate)
                punti.insert(QString::number(o.punto.toInt()), *o.coordinate);
    }
    QCOMPARE(tops.size(), stazioni.size() + punti.size());
    for (const QJsonValue &f : tops) {
        const QJsonObject o = f.toObject();
        const QString nome = QString::number(o.value("id").toInt());
        const QJsonArray c = o.value("geometry").toObject().value("coordinates").toArray();
        const auto &dove = stazioni.contains(nome) ? stazioni : punti;
        QVERIFY2(dove.contains(nome), qPrintable(nome));
        // Its x is the east, y the north; the fixture writes 4 decimals.
        QVERIFY2(std::abs(dove[nome].y - c[0].toDouble()) <= 0.5e-4, qPrintable(nome));
        QVERIFY2(std::abs(dove[nome].x - c[1].toDouble()) <= 0.5e-4, qPrintable(nome));
    }
}

QTEST_GUILESS_MAIN(TestTotalOpenStation)
#include "tst_totalopenstation.moc"
