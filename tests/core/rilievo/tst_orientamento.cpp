#include "base/Errore.h"
#include "rilievo/Orientamento.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace rilievo;

namespace {

// Degrees, minutes, seconds (as GeoEasy prints them) in gon and back.
Esteso daSessagesimali(int gradi, int primi, int secondi)
{
    return (gradi + primi / Esteso(60) + secondi / Esteso(3600)) * 400 / 360;
}
Esteso inSecondi(Esteso gon)
{
    return gon * 360 / 400 * 3600;
}

Esteso inRad(Esteso gon)
{
    return gon * PiGreco / 200;
}

// A reading as a perfect instrument oriented by omega would give it.
Esteso lettura(TPuntoXY stazione, TPuntoXY punto, Esteso omega)
{
    return riduciGiro(CartesianePolari(stazione, punto).Angolo - omega);
}

// A reference with its reading only.
Riferimento letto(const QString &nome, TPuntoXY punto, Esteso Hz)
{
    Riferimento r;
    r.nome = nome;
    r.punto = punto;
    r.Hz = Hz;
    return r;
}

Riferimento esatto(const QString &nome, TPuntoXY stazione, TPuntoXY punto, Esteso omega, bool conDistanza = true)
{
    Riferimento r;
    r.nome = nome;
    r.punto = punto;
    r.Hz = lettura(stazione, punto, omega);
    if (conDistanza)
        r.distanza = CartesianePolari(stazione, punto).Distanza;
    return r;
}

// A point at a given distance and direction angle from p.
TPuntoXY verso(TPuntoXY p, Esteso gon, Esteso distanza)
{
    return {p.X + distanza * std::cos(inRad(gon)), p.Y + distanza * std::sin(inRad(gon))};
}

// Known points spread around the station: one in each of k equal sectors,
// turned and shifted at random within it, 100 to 600 m away.
std::vector<TPuntoXY> intorno(QRandomGenerator &g, TPuntoXY s, int k)
{
    const Esteso inizio = g.bounded(400.0);
    std::vector<TPuntoXY> punti;
    for (int j = 0; j < k; ++j) {
        const Esteso direzione = inizio + j * Esteso(400) / k + g.bounded(0.5) * 400 / k;
        punti.push_back(verso(s, riduciGiro(direzione), 100 + g.bounded(500.0)));
    }
    return punti;
}

// Normal deviate (Box-Muller) from the seeded generator.
double normale(QRandomGenerator &g)
{
    const double u1 = 1 - g.generateDouble(), u2 = g.generateDouble();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

QString testoErrore(const std::function<void()> &calcolo)
{
    try {
        calcolo();
    } catch (const Errore &e) {
        return e.testo();
    }
    return {};
}

constexpr Esteso DecimoMm = 0.0001L;
constexpr Esteso DecimoCc = 0.00001L;

// GeoEasy's demo data set (doc/reference_guide.rst): E, N there; X north, Y
// east here.
const TPuntoXY P11{2815.220, 91515.440};
const TPuntoXY P12{1475.280, 90661.580};
const TPuntoXY P13{3865.360, 84862.540};
const TPuntoXY P14{4415.080, 91164.160};
const TPuntoXY P15{347.660, 86808.180};
const TPuntoXY P231{2281.760, 88568.240};

} // namespace

class TestOrientamento : public QObject
{
    Q_OBJECT
private slots:
    void orientamentoGeoEasy_data();
    void orientamentoGeoEasy();
    void intersezioneInversaGeoEasy();
    void stazioneLiberaAMano();
    void casualiEsatti_data();
    void casualiEsatti();
    void casualiConRumore();
    void attraversoZero_data();
    void attraversoZero();
    void circonferenzaPericolosa_data();
    void circonferenzaPericolosa();
    void allineati();
    void senzaRidondanza();
    void pochiPunti_data();
    void pochiPunti();
    void rigaEsclusa();
    void scalaLibera();
    void tolleranzaCatastale_data();
    void tolleranzaCatastale();
    void tolleranzaSegnala();
    void puntoOsservato();
};

// Published: "Orientation" results of GeoEasy's reference guide, each the
// average orientation angle (to the second) and each reference's linear
// offset E at the target (to the digits printed).
void TestOrientamento::orientamentoGeoEasy_data()
{
    QTest::addColumn<int>("caso");
    QTest::newRow("stazione 11 su 12 e 14, 276-35-48") << 0;
    QTest::newRow("stazione 12 su 231 e 11, 58-10-16") << 1;
    QTest::newRow("stazione 231 su 15 e 13, 240-20-08") << 2;
}

void TestOrientamento::orientamentoGeoEasy()
{
    struct Caso
    {
        TPuntoXY stazione;
        std::vector<Riferimento> riferimenti;
        int gradi, primi, secondi;
        std::vector<double> E; // m, as printed
        int decimaliE;
    };
    const Caso casi[] = {
        {P11,
         {letto("12", P12, daSessagesimali(295, 54, 35)), letto("14", P14, daSessagesimali(71, 1, 11))},
         276,
         35,
         48,
         {0.010, -0.010},
         3},
        {P12,
         {letto("231", P231, daSessagesimali(232, 53, 54)), letto("11", P11, daSessagesimali(334, 20, 10))},
         58,
         10,
         16,
         {0.010, -0.010},
         3},
        {P231,
         {letto("15", P15, daSessagesimali(341, 58, 3)), letto("13", P13, daSessagesimali(52, 48, 11))},
         240,
         20,
         8,
         {-0.02, 0.02},
         2},
    };
    QFETCH(int, caso);
    const Caso &c = casi[caso];
    const Risultato r = orienta(c.stazione, c.riferimenti);
    const Esteso pubblicato = c.gradi * 3600 + c.primi * 60 + c.secondi;
    QVERIFY2(std::abs(inSecondi(r.omega) - pubblicato) <= 0.5L,
             qPrintable(QStringLiteral("omega %1\"").arg(double(inSecondi(r.omega)), 0, 'f', 2)));
    for (size_t i = 0; i < c.E.size(); ++i) {
        const double scala = std::pow(10.0, c.decimaliE);
        QCOMPARE(std::round(double(r.righe[i].trasversale) * scala) / scala, c.E[i]);
    }
    QCOMPARE(r.ridondanza, 1);
    QVERIFY(r.sigmaOmega);
}

// Published: GeoEasy's "Resection" of point 5001 from 14, 12 and 13:
// E 89562.497, N 3587.525.
void TestOrientamento::intersezioneInversaGeoEasy()
{
    const Risultato r = intersezioneInversa({letto("14", P14, daSessagesimali(175, 34, 56)),
                                             letto("12", P12, daSessagesimali(265, 25, 2)),
                                             letto("13", P13, daSessagesimali(26, 17, 24))});
    QCOMPARE(std::round(double(r.stazione.Y) * 1000) / 1000, 89562.497);
    QCOMPARE(std::round(double(r.stazione.X) * 1000) / 1000, 3587.525);
    QCOMPARE(r.ridondanza, 0);
    QVERIFY(!r.sigmaX);
}

// GeoEasy publishes no free station with its numbers; this one is worked by
// hand.  Station (100; 200), circle turned by 50 gon, four references 100 m
// away due north, east, south and west; the one to the south (0; 200)
// measured 1 cm long.  By symmetry the rotation stays and the station moves
// north by a quarter of the centimetre: X 100,0025, Y 200, omega 50.
// Residuals in X: -2,5 mm at three references, +7,5 mm at the south one;
// RMS sqrt((3 x 2,5^2 + 7,5^2) / 4) = 4,330 mm; sigma0^2 = 75 mm^2 / (8 - 3)
// = 15 mm^2 and sigma X = sqrt(15 / 4) = 1,936 mm.
void TestOrientamento::stazioneLiberaAMano()
{
    auto rif = [](const char *nome, TPuntoXY p, Esteso Hz, Esteso d) {
        Riferimento r = letto(QString::fromLatin1(nome), p, Hz);
        r.distanza = d;
        return r;
    };
    const Risultato r = stazioneLibera({rif("N", {200, 200}, 350, 100), rif("E", {100, 300}, 50, 100),
                                        rif("S", {0, 200}, 150, 100.01L), rif("W", {100, 100}, 250, 100)});
    QVERIFY(std::abs(r.stazione.X - 100.0025L) < 1e-9L);
    QVERIFY(std::abs(r.stazione.Y - 200) < 1e-9L);
    QVERIFY(std::abs(r.omega - 50) < 1e-9L);
    const Esteso attesiX[] = {-0.0025L, -0.0025L, 0.0075L, -0.0025L};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(std::abs(*r.righe[i].residuoX - attesiX[i]) < 1e-9L);
        QVERIFY(std::abs(*r.righe[i].residuoY) < 1e-9L);
    }
    QCOMPARE(r.ridondanza, 5);
    QVERIFY(std::abs(*r.rms - 0.004330127L) < 1e-9L);
    QVERIFY(std::abs(*r.sigmaX - 0.001936492L) < 1e-9L);
}

// Known station and orientation, exact readings: every method gives them
// back within a tenth of a millimetre and a tenth of a cc.
void TestOrientamento::casualiEsatti_data()
{
    QTest::addColumn<int>("metodo");
    QTest::addColumn<int>("minimo");
    QTest::newRow("orientamento") << int(Metodo::Orientamento) << 1;
    QTest::newRow("stazione libera") << int(Metodo::StazioneLibera) << 2;
    QTest::newRow("intersezione inversa") << int(Metodo::IntersezioneInversa) << 3;
}

void TestOrientamento::casualiEsatti()
{
    QFETCH(int, metodo);
    QFETCH(int, minimo);
    QRandomGenerator g(20261216 + metodo);
    for (int prova = 0; prova < 300; ++prova) {
        const TPuntoXY s{g.bounded(10000.0) + 1e6, g.bounded(10000.0) + 2e5};
        const Esteso omega = g.bounded(400.0);
        const int k = minimo + int(g.bounded(5));
        std::vector<Riferimento> rr;
        for (const TPuntoXY &p : intorno(g, s, k))
            rr.push_back(esatto(QString::number(rr.size() + 1), s, p, omega));
        Risultato r;
        switch (Metodo(metodo)) {
        case Metodo::Orientamento:
            r = orienta(s, rr);
            break;
        case Metodo::StazioneLibera:
            r = stazioneLibera(rr);
            break;
        case Metodo::IntersezioneInversa:
            r = intersezioneInversa(rr);
            break;
        }
        const QByteArray dove = QStringLiteral("prova %1, k %2: dX %3 dY %4 domega %5 cc")
                                    .arg(prova)
                                    .arg(k)
                                    .arg(double(r.stazione.X - s.X))
                                    .arg(double(r.stazione.Y - s.Y))
                                    .arg(double(scartoAngolare(r.omega - omega) * CcPerGon))
                                    .toUtf8();
        QVERIFY2(std::abs(r.stazione.X - s.X) < DecimoMm && std::abs(r.stazione.Y - s.Y) < DecimoMm, dove);
        QVERIFY2(std::abs(scartoAngolare(r.omega - omega)) < DecimoCc, dove);
        QCOMPARE(r.usati, k);
        for (const EsitoRiferimento &e : r.righe)
            QVERIFY2(std::abs(e.trasversale) < DecimoMm, dove);
    }
}

// Readings with 5 cc and distances with 3 mm of normal noise: the errors
// stay within the spread the noise allows, and the reported standard
// deviations describe them (the median error over its sigma is that of
// Student's t).
void TestOrientamento::casualiConRumore()
{
    const double sigmaHz = 5 / double(CcPerGon), sigmaD = 0.003;
    QRandomGenerator g(424242);
    for (int metodo = 0; metodo < 3; ++metodo) {
        std::vector<double> rapporti;
        for (int prova = 0; prova < 400; ++prova) {
            const TPuntoXY s{g.bounded(1000.0), g.bounded(1000.0)};
            const Esteso omega = g.bounded(400.0);
            const int k = 5;
            std::vector<Riferimento> rr;
            Esteso lontano = 0;
            for (const TPuntoXY &p : intorno(g, s, k)) {
                Riferimento r = esatto(QString::number(rr.size() + 1), s, p, omega);
                r.Hz = riduciGiro(r.Hz + sigmaHz * normale(g));
                *r.distanza += sigmaD * normale(g);
                lontano = std::max(lontano, CartesianePolari(s, p).Distanza);
                rr.push_back(r);
            }
            const Risultato r = metodo == 0   ? orienta(s, rr)
                                : metodo == 1 ? stazioneLibera(rr)
                                              : intersezioneInversa(rr);
            const Esteso dOmega = scartoAngolare(r.omega - omega);
            // No reference's noise moves the result more than four sigmas
            // of a single sighting of the farthest one.
            const Esteso limite = 4 * std::max<Esteso>(sigmaD, inRad(sigmaHz) * lontano);
            QVERIFY2(std::abs(r.stazione.X - s.X) < limite && std::abs(r.stazione.Y - s.Y) < limite,
                     qPrintable(QStringLiteral("metodo %1 prova %2").arg(metodo).arg(prova)));
            QVERIFY2(
                std::abs(dOmega) < 4 * sigmaHz,
                qPrintable(
                    QStringLiteral("metodo %1 prova %2: %3 cc").arg(metodo).arg(prova).arg(double(dOmega * CcPerGon))));
            QVERIFY(r.sigmaOmega && *r.sigmaOmega > 0);
            rapporti.push_back(double(std::abs(dOmega) / *r.sigmaOmega));
        }
        // The sigma comes from two to seven redundant observations, so the
        // ratio follows Student's t, whose tails are long: its median is
        // 0,67 with many, 0,82 with two.
        std::sort(rapporti.begin(), rapporti.end());
        const double mediana = rapporti[rapporti.size() / 2];
        QVERIFY2(mediana > 0.55 && mediana < 1.0,
                 qPrintable(QStringLiteral("metodo %1: mediana errore/sigma %2").arg(metodo).arg(mediana)));
    }
}

// Single corrections on both sides of 0/400 average on the circle.
void TestOrientamento::attraversoZero_data()
{
    QTest::addColumn<double>("omega");
    QTest::newRow("0,0003") << 0.0003;
    QTest::newRow("399,9997") << 399.9997;
    QTest::newRow("0") << 0.0;
    QTest::newRow("200") << 200.0;
}

void TestOrientamento::attraversoZero()
{
    QFETCH(double, omega);
    const TPuntoXY s{5000, 3000};
    // Readings 8 cc off either way: singles straddle the 0/400 seam.
    std::vector<Riferimento> rr;
    const Esteso scarti[] = {0.0008L, -0.0008L, 0.0008L, -0.0008L};
    const Esteso direzioni[] = {10, 110, 210, 310};
    for (int i = 0; i < 4; ++i) {
        Riferimento r = esatto(QString::number(i), s, verso(s, direzioni[i], 200), omega);
        r.Hz = riduciGiro(r.Hz + scarti[i]);
        rr.push_back(r);
    }
    for (const Risultato &r : {orienta(s, rr), stazioneLibera(rr), intersezioneInversa(rr)}) {
        QVERIFY2(std::abs(scartoAngolare(r.omega - omega)) < DecimoCc,
                 qPrintable(QStringLiteral("omega %1").arg(double(r.omega), 0, 'f', 6)));
        QVERIFY(r.omega >= 0 && r.omega < 400);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(r.righe[i].residuo + scarti[i]) < 0.0002L,
                     qPrintable(QStringLiteral("riga %1: %2 cc").arg(i).arg(double(r.righe[i].residuo * CcPerGon))));
    }
}

// Three references on a circle of 300 m; the station on it, or within a few
// metres of it, is refused; well inside or outside it is computed.
void TestOrientamento::circonferenzaPericolosa_data()
{
    QTest::addColumn<double>("raggioStazione"); // from the circle's centre, metres
    QTest::addColumn<bool>("rifiutata");
    QTest::newRow("sulla circonferenza") << 300.0 << true;
    QTest::newRow("1 m dentro") << 299.0 << true;
    QTest::newRow("5 m fuori") << 305.0 << true;
    QTest::newRow("al centro") << 0.0 << false;
    QTest::newRow("a metà raggio") << 150.0 << false;
    QTest::newRow("ben fuori") << 600.0 << false;
}

void TestOrientamento::circonferenzaPericolosa()
{
    QFETCH(double, raggioStazione);
    QFETCH(bool, rifiutata);
    const TPuntoXY centro{1000, 1000};
    const TPuntoXY a = verso(centro, 10, 300), b = verso(centro, 130, 300), c = verso(centro, 260, 300);
    const TPuntoXY s = verso(centro, 340, raggioStazione);
    for (bool quattro : {false, true}) {
        std::vector<Riferimento> rr = {esatto("A", s, a, 37), esatto("B", s, b, 37), esatto("C", s, c, 37)};
        if (quattro) // a fourth on the same circle changes nothing
            rr.push_back(esatto("D", s, verso(centro, 200, 300), 37));
        Risultato r;
        const QString errore = testoErrore([&] { r = intersezioneInversa(rr); });
        QCOMPARE(!errore.isEmpty(), rifiutata);
        if (rifiutata) {
            QVERIFY2(errore.contains("circonferenza pericolosa"), qPrintable(errore));
        } else {
            QVERIFY(std::abs(r.stazione.X - s.X) < DecimoMm && std::abs(r.stazione.Y - s.Y) < DecimoMm);
        }
        // With distances the circle is no danger.
        const Risultato libera = stazioneLibera(rr);
        QVERIFY(std::abs(libera.stazione.X - s.X) < DecimoMm && std::abs(libera.stazione.Y - s.Y) < DecimoMm);
    }
}

// References on one line: a resection off the line is sound, on it there is
// nothing to compute; free station and orientation do not mind.
void TestOrientamento::allineati()
{
    const TPuntoXY a{0, 0}, b{0, 200}, c{0, 500};
    const TPuntoXY fuori{-180, 260};
    const std::vector<Riferimento> rr = {esatto("A", fuori, a, 123.4567L), esatto("B", fuori, b, 123.4567L),
                                         esatto("C", fuori, c, 123.4567L)};
    const Risultato r = intersezioneInversa(rr);
    QVERIFY(std::abs(r.stazione.X - fuori.X) < DecimoMm && std::abs(r.stazione.Y - fuori.Y) < DecimoMm);
    QVERIFY(std::abs(scartoAngolare(r.omega - 123.4567L)) < DecimoCc);
    const Risultato l = stazioneLibera(rr);
    QVERIFY(std::abs(l.stazione.X - fuori.X) < DecimoMm && std::abs(l.stazione.Y - fuori.Y) < DecimoMm);

    const TPuntoXY sullaLinea{0, 800};
    const std::vector<Riferimento> linea = {esatto("A", sullaLinea, a, 10), esatto("B", sullaLinea, b, 10),
                                            esatto("C", sullaLinea, c, 10)};
    QVERIFY(testoErrore([&] { intersezioneInversa(linea); }).contains("circonferenza pericolosa"));
    const Risultato lineaLibera = stazioneLibera(linea);
    QVERIFY(std::abs(lineaLibera.stazione.Y - 800) < DecimoMm);
}

// Where nothing is redundant the result comes with no sigma and says so.
void TestOrientamento::senzaRidondanza()
{
    const TPuntoXY s{100, 100};
    const Riferimento uno = esatto("PF01", s, {400, 500}, 250.1234L);
    const Risultato o = orienta(s, {uno});
    QCOMPARE(o.ridondanza, 0);
    QVERIFY(std::abs(o.omega - 250.1234L) < DecimoCc);
    QVERIFY(!o.sigmaOmega && !o.rms);
    QVERIFY(o.avvisi.join(' ').contains("nulla controlla il risultato"));

    const std::vector<Riferimento> due = {uno, esatto("PF02", s, {-300, 50}, 250.1234L)};
    const Risultato l = stazioneLibera(due, true);
    QCOMPARE(l.ridondanza, 0);
    QVERIFY(!l.sigmaX && !l.sigmaOmega);
    QVERIFY(l.avvisi.join(' ').contains("nulla controlla il risultato"));
    // Fixed scale: the one check is the references' distance.
    const Risultato f = stazioneLibera(due);
    QCOMPARE(f.ridondanza, 1);
    QVERIFY(f.avvisi.join(' ').contains("distanza reciproca"));
    QVERIFY(std::abs(f.stazione.X - 100) < DecimoMm && std::abs(f.stazione.Y - 100) < DecimoMm);
}

void TestOrientamento::pochiPunti_data()
{
    QTest::addColumn<int>("metodo");
    QTest::addColumn<int>("attivi");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("orientamento senza punti") << 0 << 0 << "almeno un punto noto";
    QTest::newRow("stazione libera su uno") << 1 << 1 << "almeno due punti noti";
    QTest::newRow("intersezione inversa su due") << 2 << 2 << "almeno tre punti noti";
}

void TestOrientamento::pochiPunti()
{
    QFETCH(int, metodo);
    QFETCH(int, attivi);
    QFETCH(QString, messaggio);
    const TPuntoXY s{0, 0};
    std::vector<Riferimento> rr;
    for (int i = 0; i < 4; ++i) {
        rr.push_back(esatto(QString::number(i), s, verso(s, 100 * i + 20, 100), 0));
        rr.back().attivo = i < attivi;
    }
    const QString errore = testoErrore([&] {
        metodo == 0 ? orienta(s, rr) : metodo == 1 ? stazioneLibera(rr) : intersezioneInversa(rr);
    });
    QVERIFY2(errore.contains(messaggio), qPrintable(errore));
}

// A blunder left out weighs on nothing but still shows its discrepancy.
void TestOrientamento::rigaEsclusa()
{
    const TPuntoXY s{2000, 2000};
    std::vector<Riferimento> rr;
    for (int i = 0; i < 4; ++i)
        rr.push_back(esatto(QString::number(i), s, verso(s, 90 * i + 7, 150 + 50 * i), 12.5L));
    rr[2].Hz = riduciGiro(rr[2].Hz + 0.0500L); // 500 cc off
    *rr[2].distanza += 0.25;
    rr[2].attivo = false;
    for (const Risultato &r : {orienta(s, rr), stazioneLibera(rr), intersezioneInversa(rr)}) {
        QVERIFY(std::abs(r.omega - 12.5L) < DecimoCc);
        QVERIFY(std::abs(r.stazione.X - s.X) < DecimoMm && std::abs(r.stazione.Y - s.Y) < DecimoMm);
        QCOMPARE(r.usati, 3);
        QVERIFY(!r.righe[2].attivo);
        QVERIFY(std::abs(r.righe[2].residuo + 0.0500L) < DecimoCc);
    }
    const Risultato l = stazioneLibera(rr);
    QVERIFY(l.righe[2].residuoX && std::hypot(*l.righe[2].residuoX, *l.righe[2].residuoY) > 0.25);
    QVERIFY(l.rms && *l.rms < DecimoMm);
}

// Distances 300 ppm long: with the scale fixed they show as residuals, with
// it freed the scale takes them and the station comes back exactly.
void TestOrientamento::scalaLibera()
{
    const TPuntoXY s{500, 700};
    std::vector<Riferimento> rr;
    for (int i = 0; i < 4; ++i) {
        rr.push_back(esatto(QString::number(i), s, verso(s, 100 * i + 33, 200 + 100 * i), 321));
        *rr.back().distanza *= 1.0003L;
    }
    const Risultato libera = stazioneLibera(rr, true);
    QVERIFY(std::abs(libera.scala - 1 / 1.0003L) < 1e-10L);
    QVERIFY(std::abs(libera.stazione.X - s.X) < DecimoMm && std::abs(libera.stazione.Y - s.Y) < DecimoMm);
    QVERIFY(libera.sigmaScala && *libera.sigmaScala < 1e-9L);
    // An observed point at 400 m is brought back to its true distance.
    QVERIFY(std::abs(polareOsservata(libera, 0, 400 * 1.0003L).Distanza - 400) < DecimoMm);

    const Risultato fissa = stazioneLibera(rr);
    QCOMPARE(fissa.scala, Esteso(1));
    QVERIFY(*fissa.rms > 0.03); // 6 to 15 cm too long, spread over the fit
    QVERIFY(!fissa.sigmaScala);
}

void TestOrientamento::tolleranzaCatastale_data()
{
    QTest::addColumn<int>("zona");
    QTest::addColumn<double>("distanza");
    QTest::addColumn<double>("ammessa");
    QTest::newRow("urbana 100 m") << int(Zona::Urbana) << 100.0 << 0.18;
    QTest::newRow("urbana 299 m") << int(Zona::Urbana) << 299.0 << 0.4387;
    QTest::newRow("urbana 300 m") << int(Zona::Urbana) << 300.0 << 0.45;
    QTest::newRow("pianeggiante 200 m") << int(Zona::ExtraurbanaPianeggiante) << 200.0 << 0.37;
    QTest::newRow("pianeggiante 500 m") << int(Zona::ExtraurbanaPianeggiante) << 500.0 << 0.55;
    QTest::newRow("sfavorevole 50 m") << int(Zona::ExtraurbanaSfavorevole) << 50.0 << 0.20;
    QTest::newRow("sfavorevole 1000 m") << int(Zona::ExtraurbanaSfavorevole) << 1000.0 << 0.70;
}

void TestOrientamento::tolleranzaCatastale()
{
    QFETCH(int, zona);
    QFETCH(double, distanza);
    QFETCH(double, ammessa);
    QCOMPARE(std::round(double(tolleranza(Zona(zona), distanza)) * 1e6) / 1e6, ammessa);
}

// A reading 0,1 gon off at 200 m is 314 mm across the line: beyond the
// 310 mm of an urban area at that distance, named in the lines; the others
// stay within.
void TestOrientamento::tolleranzaSegnala()
{
    const TPuntoXY s{0, 0};
    std::vector<Riferimento> rr;
    for (int i = 0; i < 5; ++i)
        rr.push_back(esatto(QStringLiteral("PF0%1").arg(i), s, verso(s, 80 * i, 200), 50));
    // Four times the blunder, so that after the mean takes its share the
    // residual is still 0,1 gon.
    rr[3].Hz = riduciGiro(rr[3].Hz + 0.125L);
    Risultato r = orienta(s, rr);
    applicaTolleranza(r, rr, Zona::Urbana);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(r.righe[i].trasversaleFuori, i == 3);
    QCOMPARE(r.fuoriTolleranza.size(), 1);
    QVERIFY2(r.fuoriTolleranza[0].startsWith("PF03: scostamento trasversale -314 mm"),
             qPrintable(r.fuoriTolleranza[0]));
    QVERIFY(r.fuoriTolleranza[0].contains("310 mm"));
    applicaTolleranza(r, rr, Zona::ExtraurbanaSfavorevole); // 500 mm
    QVERIFY(r.fuoriTolleranza.isEmpty());
    QVERIFY(!r.righe[3].trasversaleFuori);
}

void TestOrientamento::puntoOsservato()
{
    Risultato r;
    r.omega = 0.2L;
    QVERIFY(std::abs(polareOsservata(r, 399.9L, 10).Angolo - 0.1L) < 1e-12L);
    r.omega = 399.9999L;
    QVERIFY(std::abs(polareOsservata(r, 0.0001L, 10).Angolo) < 1e-12L);
    QCOMPARE(polareOsservata(r, 0.0001L, 10).Distanza, Esteso(10));
}

QTEST_GUILESS_MAIN(TestOrientamento)
#include "tst_orientamento.moc"
