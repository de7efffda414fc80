// Raw files as instruments and their transfer programs write them: the
// serial frame around the lines, the three kinds of line end, names kept as
// written, heights left unmeasured; the layout of Leica's free station and
// resection programs (the sightings before the station block); a set-up
// oriented on one reference checked by the distance measured to it, and the
// outcome of saving every set-up's listing.

#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/ListatoStrumento.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace rilievo;

namespace {

QString dati(const char *nome)
{
    return QStringLiteral(ZEQ_DATI_RILIEVO "/") + QLatin1String(nome);
}

CercaNoto tra(QHash<QString, TPuntoXY> noti)
{
    return [noti](const QString &nome) -> std::optional<TPuntoXY> {
        const auto i = noti.constFind(nome);
        return i == noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
    };
}

// The known points a file carries, looked up by name.
CercaNoto delFile(const DatiStrumento &d)
{
    QHash<QString, TPuntoXY> noti;
    for (const PuntoNoto &p : d.puntiNoti)
        noti.insert(p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y});
    return tra(noti);
}

// Four lines: a station with its height unmeasured, a comment or header, a
// line no reader takes (line 4), an observation to point "0004"/"101".
const QByteArray Sdr = "00NMSDR33 V04-04.02     16-Dec-26 10:00 211111\n"
                       "10NMRILIEVO         121111\n"
                       "02TP            00015000.0000       3000.0000       50.0000         -----           \n"
                       "XX riga rotta\n"
                       "09F1            0001            000410.0000         100.0000        50.0000         \n";
const QByteArray Gsi = "110001+00000S01 84..10+00001000 85..10+00002000 88..10+--------\n"
                       "! scaricato dallo strumento\n"
                       "110002+00000101 21.102+05000000 22.102+10000000 31..00+00050000 87..10+--------\n"
                       "ZZZ\n";

// The same bytes with every LF turned into another line end.
QByteArray fineRiga(QByteArray b, const char *fine)
{
    return b.replace("\n", fine);
}

// What a listing's point lines give, by name.
QHash<QString, TPuntoXY> puntiDelListato(const QStringList &righe)
{
    QHash<QString, TPuntoXY> p;
    for (const QString &r : righe) {
        if (!r.startsWith(QLatin1String("Punto: ")))
            continue;
        const listato::Campi c = listato::EstraiCampi(r);
        p.insert(c.campo1, TPuntoXY{numeri::leggi(c.campo2), numeri::leggi(c.campo3)});
    }
    return p;
}

} // namespace

class TestScaricamenti : public QObject
{
    Q_OBJECT
private slots:
    void comeLoScrivonoGliStrumenti_data();
    void comeLoScrivonoGliStrumenti();
    void visatePrimaDelBloccoDiStazione_data();
    void visatePrimaDelBloccoDiStazione();
    void unSoloRiferimento_data();
    void unSoloRiferimento();
    void salvaListatiDice();
    void facceESerie_data();
    void facceESerie();
};

void TestScaricamenti::comeLoScrivonoGliStrumenti_data()
{
    QTest::addColumn<QByteArray>("byte");
    QTest::addColumn<QString>("stazione");
    QTest::addColumn<QString>("punto");

    const struct
    {
        const char *nome;
        QByteArray testo;
        const char *stazione, *punto;
    } file[] = {{"sdr", Sdr, "0001", "0004"},
                {"sdr stazione senza nome", QByteArray(Sdr).replace("0001", "    "), "", "0004"},
                {"gsi", Gsi, "S01", "101"}};
    for (const auto &f : file) {
        const QByteArray crlf = fineRiga(f.testo, "\r\n");
        QTest::addRow("%s LF", f.nome) << f.testo << f.stazione << f.punto;
        QTest::addRow("%s CR LF", f.nome) << crlf << f.stazione << f.punto;
        QTest::addRow("%s CR", f.nome) << fineRiga(f.testo, "\r") << f.stazione << f.punto;
        // The serial transfer's frame: STX, the lines, ETX and a checksum.
        QTest::addRow("%s STX ETX", f.nome) << QByteArray("\x02" + crlf +
                                                          "\x03"
                                                          "5C\r\n")
                                            << f.stazione << f.punto;
        QTest::addRow("%s STX ETX CR", f.nome)
            << QByteArray("\x02" + fineRiga(f.testo, "\r") + "\x03\x7f") << f.stazione << f.punto;
    }
}

// Every variant reads the same: one set-up, the names as written, the
// heights left unmeasured absent (their lines kept), and the refused line
// numbered as a text editor counts it.
void TestScaricamenti::comeLoScrivonoGliStrumenti()
{
    QFETCH(QByteArray, byte);
    QFETCH(QString, stazione);
    QFETCH(QString, punto);
    const DatiStrumento d = leggiDatiStrumento(byte);
    QCOMPARE(d.stazioni.size(), size_t(1));
    const MessaInStazione &s = d.stazioni[0];
    QCOMPARE(s.nome, stazione);
    QVERIFY(!s.altezzaStrumento);
    QCOMPARE(s.osservazioni.size(), size_t(1));
    QCOMPARE(s.osservazioni[0].punto, punto);
    QVERIFY(!s.osservazioni[0].altezzaPrisma);
    QCOMPARE(d.scartate.size(), size_t(1));
    QCOMPARE(d.scartate[0].riga, qint64(4));
}

void TestScaricamenti::visatePrimaDelBloccoDiStazione_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("stazione");
    QTest::addColumn<QStringList>("riferimenti");
    QTest::addColumn<QString>("rifiuto"); // part of the refusal; empty: listed
    QTest::addColumn<QString>("punto");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    // S1 is known but sighted nothing known itself; the reading to R1 after
    // its points is S2's (76.158 m from S2, 100 m from S1), those to R1 and
    // R2 after 201 are S3's.
    QTest::newRow("S1") << 0 << "S1" << QStringList{} << "non sono orientate"
                        << "" << 0.0 << 0.0;
    QTest::newRow("S2") << 1 << "S2" << QStringList{"R1"} << ""
                        << "201" << 1010.0 << 2030.0;
    QTest::newRow("S3") << 2 << "S3" << QStringList{"R1", "R2"} << ""
                        << "301" << 1050.0 << 2060.0;
}

void TestScaricamenti::visatePrimaDelBloccoDiStazione()
{
    QFETCH(int, indice);
    QFETCH(QString, stazione);
    QFETCH(QStringList, riferimenti);
    QFETCH(QString, rifiuto);
    QFETCH(QString, punto);
    QFETCH(double, x);
    QFETCH(double, y);

    DatiStrumento d = leggiDatiStrumento(dati("gsi8-libera-prima.gsi"));
    const CercaNoto noto = delFile(d);
    attribuisciVisatePrecedenti(d, noto);
    QCOMPARE(d.stazioni.size(), size_t(3));
    const MessaInStazione &m = d.stazioni[size_t(indice)];
    QCOMPARE(m.nome, stazione);
    QStringList nomi;
    for (const LetturaStrumento &l : suddividi(m, noto).riferimenti)
        nomi << l.nome;
    QCOMPARE(nomi, riferimenti);
    if (!riferimenti.isEmpty())
        QVERIFY2(!m.avvisi.isEmpty() && m.avvisi.join(u' ').contains(riferimenti.first()),
                 qPrintable(m.avvisi.join(u' ')));

    if (!rifiuto.isEmpty()) {
        try {
            listatoStazione(m, noto, false);
            QFAIL("listed");
        } catch (const Errore &e) {
            QVERIFY2(e.testo().contains(rifiuto), qPrintable(e.testo()));
        }
        return;
    }
    const ListatoStazione l = listatoStazione(m, noto, false);
    QVERIFY2(l.controllato(), qPrintable(l.come));
    const QHash<QString, TPuntoXY> p = puntiDelListato(l.righe);
    QVERIFY(p.contains(punto));
    QVERIFY2(std::abs(double(p[punto].X) - x) <= 0.001 && std::abs(double(p[punto].Y) - y) <= 0.001,
             qPrintable(l.righe.join(u'\n')));
}

void TestScaricamenti::unSoloRiferimento_data()
{
    QTest::addColumn<std::optional<double>>("distanza");
    QTest::addColumn<QString>("rifiuto");
    QTest::addColumn<bool>("controllato");

    // K at 39.931 m from the station.
    QTest::newRow("distanza che concorda") << std::optional<double>(39.95) << "" << true;
    QTest::newRow("distanza di un'altra stazione") << std::optional<double>(60.097) << "60,097" << false;
    QTest::newRow("senza distanza") << std::optional<double>() << "" << false;
}

// One reference orients a known station without redundancy: its measured
// distance is the only check; one that disagrees with the coordinates is
// refused with both distances, none at all is listed as unchecked.
void TestScaricamenti::unSoloRiferimento()
{
    QFETCH(std::optional<double>, distanza);
    QFETCH(QString, rifiuto);
    QFETCH(bool, controllato);
    MessaInStazione m;
    m.nome = QStringLiteral("S");
    m.coordinate = Coordinate{1000, 2000, {}};
    Osservazione k;
    k.punto = QStringLiteral("K");
    k.hz = 10;
    k.v = 100;
    k.inclinata = distanza;
    Osservazione p;
    p.punto = QStringLiteral("P");
    p.hz = 50;
    p.v = 100;
    p.inclinata = 12.5;
    m.osservazioni = {k, p};
    const CercaNoto noto = tra({{QStringLiteral("K"), TPuntoXY{1039.931L, 2000}}});
    try {
        const ListatoStazione l = listatoStazione(m, noto, false);
        QVERIFY2(rifiuto.isEmpty(), "listed");
        QCOMPARE(l.controllato(), controllato);
        QCOMPARE(l.punti, 1);
    } catch (const Errore &e) {
        QVERIFY2(!rifiuto.isEmpty(), qPrintable(e.testo()));
        QVERIFY2(e.testo().contains(rifiuto) && e.testo().contains(QStringLiteral("39,931")) &&
                     e.testo().contains(QStringLiteral("K")),
                 qPrintable(e.testo()));
    }
}

// Saving every set-up: one outcome each, with the reason of those not saved
// and the word for those saved without a check; only the saved ones on disk.
void TestScaricamenti::salvaListatiDice()
{
    QTemporaryDir cartella;
    DatiStrumento d = leggiDatiStrumento(dati("gsi8-libera-prima.gsi"));
    const CercaNoto noto = delFile(d);
    attribuisciVisatePrecedenti(d, noto);
    // S2 again, oriented on R1 with no distance: saved, unchecked.
    MessaInStazione senza = d.stazioni[1];
    senza.osservazioni.front().inclinata.reset();
    d.stazioni.push_back(senza);
    const std::vector<EsitoSalvataggio> e = salvaListati(d, noto, cartella.path());
    QCOMPARE(e.size(), size_t(4));
    QVERIFY(!e[0].salvato());
    QVERIFY2(e[0].riga().contains(QStringLiteral("non salvata")), qPrintable(e[0].riga()));
    QCOMPARE(e[1].file, QStringLiteral("S2.zeqpc"));
    QVERIFY2(!e[1].controlli.isEmpty(), qPrintable(e[1].riga()));
    QCOMPARE(e[2].file, QStringLiteral("S3.zeqpc"));
    QCOMPARE(e[3].file, QStringLiteral("S2-2.zeqpc"));
    QVERIFY(e[3].controlli.isEmpty());
    QVERIFY2(e[3].riga().contains(QStringLiteral("SENZA CONTROLLO")), qPrintable(e[3].riga()));
    QCOMPARE(QDir(cartella.path()).entryList(QDir::Files), QStringList({"S2-2.zeqpc", "S2.zeqpc", "S3.zeqpc"}));
}

namespace {

// A GSI-8 observation line: point, Hz and V in gon, slope distance in m.
QByteArray lettura(int blocco, const char *punto, double hz, double v, double d)
{
    return QStringLiteral("11%1+%2 21.102+%3 22.102+%4 31..00+%5\r\n")
        .arg(blocco, 4, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(punto).rightJustified(8, u'0'))
        .arg(qRound64(hz * 1e5), 8, 10, QLatin1Char('0'))
        .arg(qRound64(v * 1e5), 8, 10, QLatin1Char('0'))
        .arg(qRound64(d * 1000), 8, 10, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

void TestScaricamenti::facceESerie_data()
{
    QTest::addColumn<QByteArray>("byte");
    QTest::addColumn<QStringList>("punti");
    QTest::addColumn<QList<double>>("hz");
    QTest::addColumn<QString>("avviso"); // part of the set-up's avvisi; empty: none; "riga N": line N refused

    QTest::newRow("seconda faccia prima della prima")
        << lettura(1, "P1", 250.0, 300.0, 50) + lettura(2, "P1", 50.002, 100.0, 50.002) << QStringList{"P1"}
        << QList<double>{50.001} << "";
    // The circle turned by 30 gon between the two sets.
    QTest::newRow("due serie") << lettura(1, "A", 10, 100, 20) + lettura(2, "B", 110, 100, 30) +
                                      lettura(3, "C", 210, 100, 40) + lettura(4, "A", 40.001, 100, 20) +
                                      lettura(5, "B", 140, 100, 30) + lettura(6, "C", 239.999, 100, 40)
                               << QStringList{"A", "B", "C"} << QList<double>{10.0005, 110, 209.9995} << "2 serie";
    // Face II first, face I 1 gon off: a blunder, the later line refused.
    QTest::newRow("facce discordi, la seconda prima")
        << lettura(1, "P1", 250.0, 300.0, 50) + lettura(2, "P1", 51, 100.0, 50) << QStringList{"P1"}
        << QList<double>{50} << "riga 2";
    // Face II 120 gon from face I, 30 m longer: another target.
    QTest::newRow("numero riusato") << lettura(1, "P1", 50, 100, 50) + lettura(2, "P1", 370, 300, 80)
                                    << QStringList{"P1", "P1#2"} << QList<double>{50, 170} << "P1#2";
}

// Faces paired whatever their order, repeated sets averaged each with its
// own circle offset, a number used again for another target kept as a
// point of its own and said so; no line refused.
void TestScaricamenti::facceESerie()
{
    QFETCH(QByteArray, byte);
    QFETCH(QStringList, punti);
    QFETCH(QList<double>, hz);
    QFETCH(QString, avviso);
    const DatiStrumento d = leggiDatiStrumento(byte);
    QCOMPARE(d.stazioni.size(), size_t(1));
    const MessaInStazione &s = d.stazioni[0];
    if (avviso.startsWith(QLatin1String("riga "))) {
        // A refusal: the line named, the other reading kept.
        QCOMPARE(d.scartate.size(), size_t(1));
        QCOMPARE(QStringLiteral("riga %1").arg(d.scartate[0].riga), avviso);
        QVERIFY(d.scartate[0].motivo.contains(QStringLiteral("riga 1")));
        avviso.clear();
    } else {
        QVERIFY(d.scartate.empty());
    }
    QStringList nomi;
    for (const Osservazione &o : s.osservazioni)
        nomi << o.punto;
    QCOMPARE(nomi, punti);
    for (qsizetype i = 0; i < hz.size(); ++i)
        QVERIFY2(std::abs(s.osservazioni[size_t(i)].hz - hz[i]) < 1e-6, qPrintable(nomi[i]));
    QCOMPARE(s.avvisi.join(u' ').contains(avviso), true);
    QCOMPARE(s.avvisi.isEmpty(), avviso.isEmpty());
}

QTEST_GUILESS_MAIN(TestScaricamenti)
#include "tst_scaricamenti.moc"
