// The results of a station set-up as "Rilievo celerimetrico" shows them:
// the summary of each method, the lines beyond tolerance, each reference's
// values with the ones to show in red, and each observed point's direction
// angle and coordinates from its texts.  A refused computation throws before
// there is anything to show (tst_orientamento); the window shows the reason.

#include "numeri/Calcoli.h"
#include "rilievo/Orientamento.h"
#include "rilievo/TestoRisultato.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace rilievo;

Q_DECLARE_METATYPE(rilievo::Risultato)

namespace {

// A point at a given distance and direction angle from p.
TPuntoXY verso(TPuntoXY p, Esteso gon, Esteso distanza)
{
    const Esteso rad = gon * PiGreco / 200;
    return {p.X + distanza * std::cos(rad), p.Y + distanza * std::sin(rad)};
}

// A reference read by an instrument turned by omega, exactly.
Riferimento letto(const QString &nome, TPuntoXY stazione, TPuntoXY punto, Esteso omega)
{
    Riferimento r;
    r.nome = nome;
    r.punto = punto;
    r.Hz = riduciGiro(CartesianePolari(stazione, punto).Angolo - omega);
    return r;
}

// Five references 200 m away all round the origin, omega 50; the reading to
// PF03 is 0,125 gon off.  The mean takes a fifth of it: omega 49,975, the
// others 250 cc (79 mm across at 200 m) off it and PF03 -1000 cc (-314 mm).
// sigma = sqrt(sum d v^2 / 4 / sum d) = 0,025 gon; the RMS of the transverse
// offsets is sqrt((4 x 78,54^2 + 314,16^2) / 5) = 157,1 mm.  An urban area
// admits 310 mm at 200 m, an unfavourable one 500 mm.
Risultato cinqueAttorno(Zona zona)
{
    std::vector<Riferimento> rr;
    for (int i = 0; i < 5; ++i)
        rr.push_back(letto(QStringLiteral("PF0%1").arg(i), {0, 0}, verso({0, 0}, 80 * i, 200), 50));
    rr[3].Hz = riduciGiro(rr[3].Hz + 0.125L);
    Risultato r = orienta({0, 0}, rr);
    applicaTolleranza(r, rr, zona);
    return r;
}

// One reference, 500 m from the station (3-4-5): nothing redundant.  Its
// direction angle is atan(4/3) = 59,0334 gon; the residual is zero up to
// the last bit and shows without a sign.
Risultato unoSolo()
{
    return orienta({100, 100}, {letto(QStringLiteral("PF01"), {100, 100}, {400, 500}, 250.1234L)});
}

EsitoRiferimento esito(Esteso angolo, Esteso correzione, Esteso residuo, Esteso trasversale,
                       std::optional<Esteso> residuoX = {}, std::optional<Esteso> residuoY = {})
{
    EsitoRiferimento e;
    e.angoloDirezione = angolo;
    e.correzione = correzione;
    e.residuo = residuo;
    e.trasversale = trasversale;
    e.residuoX = residuoX;
    e.residuoY = residuoY;
    return e;
}

// A free station as least squares leave it: sigmas everywhere, a reference
// whose residual in X is beyond tolerance.
Risultato liberaFissa()
{
    Risultato r;
    r.metodo = Metodo::StazioneLibera;
    r.stazione = {5123.4567L, 2345.6781L};
    r.sigmaX = 0.00123L;
    r.sigmaY = 0.00187L;
    r.omega = 12.3456L;
    r.sigmaOmega = 0.00034L;
    r.usati = 2;
    r.ridondanza = 1;
    r.rms = 0.00456L;
    r.righe = {esito(88.12344L, 12.34562L, 0.00002L, 0.0004L, -0.012L, 0.0034L),
               esito(301.5L, 12.3455L, -0.00011L, -0.0021L, 0.4567L, -0.0004L)};
    r.righe[1].residuoXFuori = true;
    r.fuoriTolleranza << QStringLiteral("PF2: residuo in X 457 mm oltre la tolleranza di 310 mm");
    return r;
}

Risultato liberaScalaLibera(bool ridondante)
{
    Risultato r;
    r.metodo = Metodo::StazioneLibera;
    r.stazione = {1000.0004L, -250.5L};
    r.omega = 399.9876L;
    r.scalaLibera = true;
    r.usati = 2;
    if (ridondante) {
        r.scala = 0.9997L;
        r.sigmaScala = 0.0000123L;
        r.sigmaX = r.sigmaY = 0.0021L;
        r.sigmaOmega = 0.0001L;
        r.usati = 3;
        r.ridondanza = 2;
        r.rms = 0.0018L;
    } else {
        r.scala = 1.00012L;
    }
    return r;
}

Risultato intersezione(int usati)
{
    Risultato r;
    r.metodo = Metodo::IntersezioneInversa;
    r.stazione = {3587.5249L, 89562.4971L};
    r.omega = 200;
    r.usati = usati;
    // Four rows, one of them left out, whatever the number used.
    r.righe = {esito(10, 200, 0, 0), esito(110, 200, 0, 0), esito(210, 200, 0, 0), esito(310, 200.05L, 0.05L, 0.785L)};
    r.righe[3].attivo = false;
    if (usati > 3) {
        r.ridondanza = usati - 3;
        r.sigmaX = 0.0005L;
        r.sigmaY = 0.0007L;
        r.sigmaOmega = 0.00002L;
        r.rms = 0.0003L;
    }
    return r;
}

// A reference's texts in column order, the red ones marked with '!'.
QString colonne(const TestoEsito &e)
{
    const auto rosso = [](const QString &t, bool fuori) { return fuori ? t + QLatin1Char('!') : t; };
    return QStringList{e.angoloDirezione,
                       e.correzione,
                       e.residuo,
                       rosso(e.trasversale, e.trasversaleFuori),
                       rosso(e.residuoX, e.residuoXFuori),
                       rosso(e.residuoY, e.residuoYFuori)}
        .join(QStringLiteral(" | "));
}

} // namespace

class TestTestoRisultato : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void testoRisultato_data();
    void testoRisultato();
    void testoOsservato_data();
    void testoOsservato();
};

void TestTestoRisultato::testoRisultato_data()
{
    QTest::addColumn<Risultato>("risultato");
    QTest::addColumn<QString>("riepilogo");
    QTest::addColumn<QString>("fuori");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<QString>("stazione");

    const QStringList cinque = {
        "0,0000 | 50,0000 | 250,0 | 79 |  | ",   "80,0000 | 50,0000 | 250,0 | 79 |  | ",
        "160,0000 | 50,0000 | 250,0 | 79 |  | ", "240,0000 | 49,8750 | -1000,0 | -314! |  | ",
        "320,0000 | 50,0000 | 250,0 | 79 |  | ",
    };
    QStringList entro = cinque;
    entro[3].remove(QLatin1Char('!'));
    const QString riepilogoCinque = "Orientamento su stazione nota\n"
                                    "Correzione di orientamento ω = 49,9750 gon   σ = 250,0 cc\n"
                                    "Punti noti usati: 5; ridondanza: 4; RMS 157,1 mm";
    QTest::newRow("orientamento ridondante, una lettura oltre la tolleranza")
        << cinqueAttorno(Zona::Urbana) << riepilogoCinque
        << "Fuori tolleranza:\nPF03: scostamento trasversale -314 mm oltre la tolleranza di 310 mm" << cinque
        << "0,0000; 0,0000";
    QTest::newRow("orientamento ridondante, tutto entro la tolleranza")
        << cinqueAttorno(Zona::ExtraurbanaSfavorevole) << riepilogoCinque << "" << entro << "0,0000; 0,0000";

    QTest::newRow("orientamento su un solo punto")
        << unoSolo()
        << "Orientamento su stazione nota\n"
           "Correzione di orientamento ω = 250,1234 gon\n"
           "Punti noti usati: 1; ridondanza: 0"
        << "" << QStringList{"59,0334 | 250,1234 | 0,0 | 0 |  | "} << "100,0000; 100,0000";

    QTest::newRow("stazione libera, scala fissa")
        << liberaFissa()
        << "Stazione libera (minimi quadrati su letture e distanze)\n"
           "Correzione di orientamento ω = 12,3456 gon   σ = 3,4 cc\n"
           "Stazione: X=Nord 5123,457 (σ 1,2 mm)   Y=Est 2345,678 (σ 1,9 mm)\n"
           "Fattore di scala 1,000000 (fisso)\n"
           "Punti noti usati: 2; ridondanza: 1; RMS 4,6 mm"
        << "Fuori tolleranza:\nPF2: residuo in X 457 mm oltre la tolleranza di 310 mm"
        << QStringList{"88,1234 | 12,3456 | 0,2 | 0 | -12 | 3", "301,5000 | 12,3455 | -1,1 | -2 | 457! | 0"}
        << "5123,4567; 2345,6781";

    QTest::newRow("stazione libera, scala libera")
        << liberaScalaLibera(true)
        << "Stazione libera (minimi quadrati su letture e distanze)\n"
           "Correzione di orientamento ω = 399,9876 gon   σ = 1,0 cc\n"
           "Stazione: X=Nord 1000,000 (σ 2,1 mm)   Y=Est -250,500 (σ 2,1 mm)\n"
           "Fattore di scala 0,999700 (libero, σ 12,3 ppm)\n"
           "Punti noti usati: 3; ridondanza: 2; RMS 1,8 mm"
        << "" << QStringList{} << "1000,0004; -250,5000";
    QTest::newRow("stazione libera, scala libera senza ridondanza")
        << liberaScalaLibera(false)
        << "Stazione libera (minimi quadrati su letture e distanze)\n"
           "Correzione di orientamento ω = 399,9876 gon\n"
           "Stazione: X=Nord 1000,000   Y=Est -250,500\n"
           "Fattore di scala 1,000120 (libero)\n"
           "Punti noti usati: 2; ridondanza: 0"
        << "" << QStringList{} << "1000,0004; -250,5000";

    const QStringList quattroRighe = {"10,0000 | 200,0000 | 0,0 | 0 |  | ", "110,0000 | 200,0000 | 0,0 | 0 |  | ",
                                      "210,0000 | 200,0000 | 0,0 | 0 |  | ", "310,0000 | 200,0500 | 500,0 | 785 |  | "};
    QTest::newRow("intersezione inversa su tre punti (uno escluso)")
        << intersezione(3)
        << "Intersezione inversa su tre punti (soluzione esatta)\n"
           "Correzione di orientamento ω = 200,0000 gon\n"
           "Stazione: X=Nord 3587,525   Y=Est 89562,497\n"
           "Punti noti usati: 3; ridondanza: 0"
        << "" << quattroRighe << "3587,5249; 89562,4971";
    QTest::newRow("intersezione inversa ai minimi quadrati")
        << intersezione(4)
        << "Intersezione inversa (minimi quadrati sulle letture)\n"
           "Correzione di orientamento ω = 200,0000 gon   σ = 0,2 cc\n"
           "Stazione: X=Nord 3587,525 (σ 0,5 mm)   Y=Est 89562,497 (σ 0,7 mm)\n"
           "Punti noti usati: 4; ridondanza: 1; RMS 0,3 mm"
        << "" << quattroRighe << "3587,5249; 89562,4971";
}

void TestTestoRisultato::testoRisultato()
{
    QFETCH(Risultato, risultato);
    QFETCH(QString, riepilogo);
    QFETCH(QString, fuori);
    QFETCH(QStringList, righe);
    QFETCH(QString, stazione);
    const TestoRisultato t = rilievo::testoRisultato(risultato);
    QCOMPARE(t.riepilogo, riepilogo);
    QCOMPARE(t.fuoriTolleranza, fuori);
    QStringList mostrate;
    for (const TestoEsito &e : t.righe)
        mostrate << colonne(e);
    QCOMPARE(mostrate, righe);
    QCOMPARE(t.stazioneX + QStringLiteral("; ") + t.stazioneY, stazione);
}

// Station (1000; 1000).  The angle is the worksheet's: four decimals, and
// what would show as 400,0000 is 0,0000; the distance stays as typed unless
// the scale was freed; X and Y come from those two texts.
void TestTestoRisultato::testoOsservato_data()
{
    QTest::addColumn<double>("omega");
    QTest::addColumn<double>("scala");
    QTest::addColumn<QString>("Hz");
    QTest::addColumn<QString>("distanza");
    QTest::addColumn<QStringList>("atteso"); // angle, distance, X, Y; empty: not shown

    QTest::newRow("orientato") << 100.0 << 1.0 << "0"
                               << "100" << QStringList{"100,0000", "100", "1000,000", "1100,000"};
    QTest::newRow("oltre il giro") << 300.0 << 1.0 << "150"
                                   << "100" << QStringList{"50,0000", "100", "1070,711", "1070,711"};
    QTest::newRow("distanza come battuta") << 0.0 << 1.0 << "100"
                                           << "25,25" << QStringList{"100,0000", "25,25", "1000,000", "1025,250"};
    QTest::newRow("scala libera: al millimetro") << 0.0 << 0.9997 << "50"
                                                 << "400" << QStringList{"50,0000", "399,880", "1282,758", "1282,758"};
    QTest::newRow("399,99994 resta") << 0.0 << 1.0 << "399,99994"
                                     << "10" << QStringList{"399,9999", "10", "1010,000", "1000,000"};
    QTest::newRow("399,99996 è 0") << 0.0 << 1.0 << "399,99996"
                                   << "10" << QStringList{"0,0000", "10", "1010,000", "1000,000"};
    QTest::newRow("lettura 400") << 0.0 << 1.0 << "400"
                                 << "10" << QStringList{};
    QTest::newRow("lettura negativa") << 0.0 << 1.0 << "-0,0001"
                                      << "10" << QStringList{};
    QTest::newRow("lettura non numerica") << 0.0 << 1.0 << "abc"
                                          << "10" << QStringList{};
    QTest::newRow("senza lettura") << 0.0 << 1.0 << ""
                                   << "10" << QStringList{};
    QTest::newRow("senza distanza") << 0.0 << 1.0 << "12"
                                    << "" << QStringList{};
    QTest::newRow("distanza non numerica") << 0.0 << 1.0 << "12"
                                           << "1,2,3" << QStringList{};
}

void TestTestoRisultato::testoOsservato()
{
    QFETCH(double, omega);
    QFETCH(double, scala);
    QFETCH(QString, Hz);
    QFETCH(QString, distanza);
    QFETCH(QStringList, atteso);
    Risultato r;
    r.omega = omega;
    r.scala = scala;
    const std::optional<TestoOsservato> o = rilievo::testoOsservato(r, {1000, 1000}, Hz, distanza);
    QCOMPARE(o.has_value(), !atteso.isEmpty());
    if (o)
        QCOMPARE((QStringList{o->angolo, o->distanza, o->X, o->Y}), atteso);
}

QTEST_GUILESS_MAIN(TestTestoRisultato)
#include "tst_testorisultato.moc"
