// Sokkia SDR33 raw files: the units record, set-ups with their backsight
// bearing, target heights, observations in both faces, coordinates of
// observed and of known points, the records refused with their line.  The
// coordinates the instrument wrote after each observation are the check
// that the readings and the orientation are put together right.

#include "base/Errore.h"
#include "numeri/Calcoli.h"
#include "rilievo/Osservazioni.h"
#include "rilievo/Sdr33.h"

#include "DatiStrumento.h"

#include <QTest>

#include <cmath>

using namespace rilievo;

namespace {

bool vicini(double a, double b, double tolleranza = 1e-9)
{
    return std::abs(a - b) <= tolleranza;
}

} // namespace

class TestSdr33 : public QObject
{
    Q_OBJECT

private slots:
    void stazioniOrientamentoEFacce();
    void coordinateDelloStrumento();
    void gradiEstNordOrizzonte();
    void orizzonteNelleDueFacce();
    void milEPiedi();
    void righeRifiutate();
    void nonSdr();
};

void TestSdr33::stazioniOrientamentoEFacce()
{
    const DatiStrumento d = leggiDatiStrumento(dati("sdr33-stazioni.sdr"));
    QCOMPARE(d.formato, Formato::Sdr33);
    QVERIFY2(d.scartate.empty(), qPrintable(d.scartate.empty() ? QString() : d.scartate.front().motivo));
    QCOMPARE(d.stazioni.size(), size_t(2));

    const MessaInStazione &s1 = d.stazioni[0];
    QCOMPARE(s1.nome, QStringLiteral("S1"));
    QCOMPARE(s1.riga, 4);
    QCOMPARE(s1.coordinate->x, 5000.0);
    QCOMPARE(s1.coordinate->y, 3000.0);
    QCOMPARE(s1.coordinate->quota.value(), 50.0);
    QCOMPARE(s1.altezzaStrumento.value(), 1.45);
    QCOMPARE(s1.nota, QStringLiteral("STAZIONE"));
    // Backsight K1 at bearing 37.5 read 12.25 on the circle.
    QCOMPARE(s1.puntoOrientamento, QStringLiteral("K1"));
    QVERIFY(vicini(s1.correzioneOrientamento.value(), 25.25));

    QStringList nomi;
    for (const Osservazione &o : s1.osservazioni)
        nomi << o.punto;
    QCOMPARE(nomi, QStringList({"K1", "P101", "P102", "P103"}));
    const Osservazione &k1 = s1.osservazioni[0];
    QCOMPARE(k1.hz, 12.25);
    QCOMPARE(k1.v.value(), 100.5);
    QCOMPARE(k1.inclinata.value(), 150.0);
    QCOMPARE(k1.altezzaPrisma.value(), 1.6);
    QCOMPARE(k1.riga, 7);
    QVERIFY(!k1.coordinate);

    // P102 in face II (line 14) averaged with face I (line 10); the note
    // record after it goes with it.
    const Osservazione *p102 = cerca(d, "P102");
    QVERIFY(p102->dueFacce);
    QCOMPARE(p102->riga, 10);
    QVERIFY(vicini(p102->hz, 250.5005));
    QVERIFY(vicini(*p102->v, 101.0003));
    QVERIFY(vicini(*p102->inclinata, 60.2502));
    QCOMPARE(p102->nota, QStringLiteral("CODICE muro di cinta"));

    // 08 right after an observation: the instrument's coordinates of it; any
    // other 08: a known point the file carries.
    QVERIFY(cerca(d, "P101")->coordinate);
    QCOMPARE(d.puntiNoti.size(), size_t(1));
    QCOMPARE(d.puntiNoti[0].nome, QStringLiteral("K1"));
    QCOMPARE(d.puntiNoti[0].coordinate.x, 5100.5);
    QCOMPARE(d.puntiNoti[0].coordinate.y, 3080.25);
    QCOMPARE(d.puntiNoti[0].riga, 16);

    const MessaInStazione &s2 = d.stazioni[1];
    QCOMPARE(s2.nome, QStringLiteral("S2"));
    QVERIFY(!s2.correzioneOrientamento);
    QCOMPARE(s2.osservazioni.size(), size_t(1));
    QCOMPARE(s2.osservazioni[0].altezzaPrisma.value(), 1.6); // the 03 record still holds
}

void TestSdr33::coordinateDelloStrumento()
{
    // Each point from the station by its horizontal distance and its circle
    // reading turned by the backsight's correction falls within 1 mm of the
    // coordinates the instrument wrote; so in the file of numeric names too.
    for (const char *file : {"sdr33-stazioni.sdr", "sdr33-numerici.sdr"}) {
        const DatiStrumento d = leggiDatiStrumento(dati(file));
        int confrontati = 0;
        for (const MessaInStazione &s : d.stazioni)
            for (const Osservazione &o : s.osservazioni) {
                if (!o.coordinate)
                    continue;
                TPolare p;
                p.Distanza = *o.distanzaOrizzontale();
                p.Angolo = std::fmod(o.hz + *s.correzioneOrientamento, 400.0);
                const TPuntoXY c = PolariCartesiane(TPuntoXY{s.coordinate->x, s.coordinate->y}, p);
                QVERIFY2(vicini(double(c.X), o.coordinate->x, 0.001), qPrintable(o.punto));
                QVERIFY2(vicini(double(c.Y), o.coordinate->y, 0.001), qPrintable(o.punto));
                ++confrontati;
            }
        QCOMPARE(confrontati, 3);
    }
}

void TestSdr33::gradiEstNordOrizzonte()
{
    const DatiStrumento d = leggiDatiStrumento(dati("sdr33-gradi.sdr"));
    QVERIFY(d.scartate.empty());
    const MessaInStazione &s = d.stazioni.at(0);
    // East written first: 3000 is the east.
    QCOMPARE(s.coordinate->x, 5000.0);
    QCOMPARE(s.coordinate->y, 3000.0);
    const Osservazione &o = s.osservazioni.at(0);
    QVERIFY(vicini(o.hz, 123.4567, 0.5e-8 * 400 / 360));
    // 5.4 degrees above the horizon is 94 gon from the zenith.
    QVERIFY(vicini(*o.v, 94.0));
    QCOMPARE(d.puntiNoti.at(0).coordinate.x, 5020.0);
    QCOMPARE(d.puntiNoti.at(0).coordinate.y, 3010.0);
    QVERIFY(!d.puntiNoti.at(0).coordinate.quota);
}

// Vertical angles from the horizon: the zenith angle is 100 - a reduced to
// the turn, so that face II (a near 200, or written negative) and angles
// below the horizon (a near 400) are read and their faces averaged, with
// the index error taken out as the two faces give it.
void TestSdr33::orizzonteNelleDueFacce()
{
    const DatiStrumento d = leggiDatiStrumento(dati("sdr33-orizzonte.sdr"));
    QVERIFY2(d.scartate.empty(), qPrintable(d.scartate.empty() ? QString() : d.scartate.front().motivo));
    const Osservazione *p1 = cerca(d, "P1");
    const Osservazione *p2 = cerca(d, "P2");
    QVERIFY(p1 && p2);
    QCOMPARE(d.stazioni.at(0).osservazioni.size(), size_t(2));
    // P1: 4,5 above the horizon in face I (zenith 95,5), 195,4996 in face II
    // (zenith 304,5004, that is 95,4996 in face I).
    QVERIFY(p1->dueFacce && p2->dueFacce);
    QVERIFY(vicini(*p1->v, 95.4998));
    QVERIFY(vicini(p1->hz, 50.0005));
    QVERIFY(vicini(*p1->inclinata, 100.0001));
    // P2: 3,2 below the horizon written 396,8 (zenith 103,2), face II written
    // -196,8004 (zenith 296,8004, that is 103,1996).
    QVERIFY(vicini(*p2->v, 103.1998));
    QVERIFY(vicini(p2->hz, 120.0003));
}

void TestSdr33::milEPiedi()
{
    const DatiStrumento d = leggiDatiStrumento(dati("sdr33-mil-piedi.sdr"));
    // Coordinates in feet depend on which foot: refused.
    QCOMPARE(d.scartate.size(), size_t(1));
    QCOMPARE(d.scartate[0].riga, 4);
    QVERIFY(d.scartate[0].motivo.contains("piedi"));
    // The observation is read all the same, in a set-up named by it.
    QCOMPARE(d.stazioni.size(), size_t(1));
    QCOMPARE(d.stazioni[0].nome, QStringLiteral("A"));
    QVERIFY(!d.stazioni[0].coordinate);
    const Osservazione &o = d.stazioni[0].osservazioni.at(0);
    QVERIFY(vicini(o.hz, 123.4567));
    QVERIFY(vicini(*o.v, 100.0));
    QVERIFY(vicini(*o.inclinata, 328.084 * 0.3048));
    QVERIFY(vicini(*o.altezzaPrisma, 5 * 0.3048));
}

void TestSdr33::righeRifiutate()
{
    const DatiStrumento d = leggiDatiStrumento(dati("sdr33-rotto.sdr"));
    struct Attesa
    {
        qint64 riga;
        const char *motivo;
    };
    const Attesa attese[] = {
        {4, "non è un numero"},
        {5, "fuori dall'angolo giro"},
        {6, "osservazione MC non letta"},
        {7, "osservazione ridotta non letta"},
        {8, "stazione S9, che non è quella in uso"},
        {9, "non è un record SDR"},
        {10, "coordinate incomplete"},
        {11, "distanza negativa"},
    };
    QCOMPARE(d.scartate.size(), std::size(attese));
    for (size_t i = 0; i < std::size(attese); ++i) {
        QCOMPARE(d.scartate[i].riga, attese[i].riga);
        QVERIFY2(d.scartate[i].motivo.contains(QString::fromUtf8(attese[i].motivo)), qPrintable(d.scartate[i].motivo));
    }
    QCOMPARE(d.stazioni.size(), size_t(1));
    QCOMPARE(d.stazioni[0].osservazioni.size(), size_t(1));
    QCOMPARE(d.stazioni[0].osservazioni[0].punto, QStringLiteral("P6"));
}

void TestSdr33::nonSdr()
{
    // A header alone, or one with unknown units, reads nothing: no raw file.
    QVERIFY_THROWS_EXCEPTION(Errore, leggiDatiStrumento(QByteArray("00NMSDR33 V04-04.02\r\n")));
    // Without the units record every angle would be a guess: refused.
    const QByteArray osservazione = "09F1" + QByteArray("S1").rightJustified(16) + QByteArray("P1").rightJustified(16) +
                                    QByteArray("100.0").leftJustified(16) + QByteArray("100.0").leftJustified(16) +
                                    QByteArray("10.0").leftJustified(16);
    const DatiStrumento d = leggiSdr33("00NMSDR33 V04-04.02     16-Dec-26 10:00 311111\r\n" + osservazione + "\r\n");
    QCOMPARE(d.scartate.size(), size_t(1));
    QVERIFY(d.scartate[0].motivo.contains("unità degli angoli"));
}

QTEST_GUILESS_MAIN(TestSdr33)
#include "tst_sdr33.moc"
