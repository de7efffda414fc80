// A survey network's drawing as data, without widgets: which sightings and
// legs an adjusted network gives, the fixed points told apart, the
// ellipses' exaggeration and outline, the scale on paper, and what a frame
// of the sketch shows of it.
#include "poligonale/Poligonale.h"
#include "schizzo/Schizzo.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace schizzo;

namespace {

poligonale::PuntoRisultato punto(const char *nome, Esteso x, Esteso y, bool noto, bool stazione, Esteso a = 0,
                                 Esteso b = 0, Esteso angolo = 0)
{
    poligonale::PuntoRisultato p;
    p.nome = QString::fromLatin1(nome);
    p.xy = TPuntoXY{x, y};
    p.noto = noto;
    p.stazione = stazione;
    p.ellisseA = a;
    p.ellisseB = b;
    p.ellisseAngolo = angolo;
    return p;
}

// A short traverse A - S1 - S2 - B, known A and B, S1 also sighting the
// new point P and the known point Q; A and S1 see each other both ways, S1
// sights P twice, with a distance besides.  Q carries an ellipse of its own
// (as an outcome could), which a fixed point never shows.
poligonale::Esito rete()
{
    poligonale::Esito e;
    e.punti = {punto("A", 1000, 2000, true, true),
               punto("S1", 1000, 2100, false, true, 0.004L, 0.002L, 50),
               punto("S2", 1050, 2180, false, true, 0.006L, 0.003L, 120),
               punto("B", 1040, 2260, true, true),
               punto("P", 980, 2150, false, false, 0.003L, 0.001L, 300),
               punto("Q", 1100, 2100, true, false, 0.5L, 0.5L, 0)};
    rilievo::Rete &r = e.rete.rete;
    for (int s : {0, 1, 2, 3})
        r.messe.push_back({s, 0});
    const auto misura = [&](rilievo::TipoOsservazione t, int messa, int verso) {
        rilievo::MisuraRete m;
        m.tipo = t;
        m.messa = messa;
        m.punto = verso;
        r.misure.push_back(m);
    };
    using enum rilievo::TipoOsservazione;
    misura(Direzione, 0, 1);
    misura(Distanza, 0, 1);
    misura(Direzione, 1, 0); // the same leg from its other end
    misura(Direzione, 1, 4);
    misura(Direzione, 1, 4); // P again
    misura(Distanza, 1, 4);
    misura(Direzione, 1, 5);
    misura(Direzione, 1, 2);
    misura(Direzione, 2, 1);
    misura(Direzione, 2, 3);
    misura(Direzione, 3, 2);
    e.figure.vertici = {QStringLiteral("A"), QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("B")};
    return e;
}

int indice(const SchemaRete &s, const QString &nome)
{
    for (size_t i = 0; i < s.punti.size(); ++i)
        if (s.punti[i].nome == nome)
            return int(i);
    return -1;
}

QStringList coppie(const SchemaRete &s, const std::vector<std::pair<int, int>> &linee)
{
    QStringList r;
    for (const auto &[da, a] : linee)
        r << s.punti[size_t(da)].nome + QLatin1Char('-') + s.punti[size_t(a)].nome;
    return r;
}

} // namespace

class TestSchemaRete : public QObject
{
    Q_OBJECT

private slots:
    void visualiLatiNoti();
    void ingrandimento_data();
    void ingrandimento();
    void contorno_data();
    void contorno();
    void legenda_data();
    void legenda();
    void scalaSuCarta_data();
    void scalaSuCarta();
    void fotogramma();
    void fotogrammaAltrove();
};

// Every pair of points sighted is one line, however many times and from
// whichever end; the legs follow the traverse; the stations and the fixed
// points are told; a fixed point has no ellipse.
void TestSchemaRete::visualiLatiNoti()
{
    const SchemaRete s = schemaRete(rete());
    QCOMPARE(coppie(s, s.visuali), (QStringList{"A-S1", "S1-P", "S1-Q", "S1-S2", "S2-B"}));
    QCOMPARE(coppie(s, s.lati), (QStringList{"A-S1", "S1-S2", "S2-B"}));
    QCOMPARE(s.punti[size_t(indice(s, "S1"))].terreno, QPointF(2100, 1000)); // east, north
    QVERIFY(s.punti[size_t(indice(s, "A"))].noto && s.punti[size_t(indice(s, "A"))].stazione);
    QVERIFY(!s.punti[size_t(indice(s, "P"))].noto && !s.punti[size_t(indice(s, "P"))].stazione);
    QCOMPARE(s.punti[size_t(indice(s, "Q"))].ellisseA, 0.0);
    QCOMPARE(s.punti[size_t(indice(s, "S2"))].ellisseA, 0.006);
    // The longer side 260 m, the largest new semi-axis 6 mm: at most
    // 260 / 30 / 0.006 = 1444 times, the round 1000.
    QCOMPARE(s.ingrandimento, 1000.0);

    // The drawing the sketch shows: the stations in the network's order,
    // the other points apart, none with a line of its own.
    const Disegno d = daRete(s);
    QStringList stazioni;
    d.perOgniStazione([&](const Elemento &e) { stazioni << e.nome; });
    QCOMPARE(stazioni, (QStringList{"A", "S1", "S2", "B"}));
    QCOMPARE(d.punti.size(), size_t(2));
    for (const Elemento &e : d.punti)
        QCOMPARE(e.daStazione, -1);
    QVERIFY(d.rete);
    QVERIFY(nota(d).isEmpty());
}

void TestSchemaRete::ingrandimento_data()
{
    QTest::addColumn<double>("lato"); // m, the network's longer side (north-south)
    QTest::addColumn<double>("aMax"); // m, the largest semi-axis
    QTest::addColumn<double>("atteso");
    QTest::newRow("rotondo in basso") << 100.0 << 0.004 << 500.0;    // 833
    QTest::newRow("esatto") << 150.0 << 0.005 << 1000.0;             // 1000 on the dot
    QTest::newRow("appena sotto") << 149.0 << 0.005 << 500.0;        // 993
    QTest::newRow("cinque") << 300.0 << 2.0 << 5.0;                  // 5 on the dot
    QTest::newRow("ellisse già grande") << 10.0 << 1.0 << 1.0;       // 0.33: never shrunk
    QTest::newRow("punti in un luogo solo") << 0.0 << 0.001 << 20.0; // the side taken as 1 m: 33
    QTest::newRow("nessuna ellisse") << 100.0 << 0.0 << 1.0;
}

// A round factor, the largest ellipse drawn at most a thirtieth of the
// network's longer side and more than two fifths of that (the next round
// figure is at most 2.5 times as large).
void TestSchemaRete::ingrandimento()
{
    QFETCH(double, lato);
    QFETCH(double, aMax);
    QFETCH(double, atteso);
    std::vector<PuntoSchema> p(3);
    p[0].terreno = QPointF(500, 1000);
    p[1].terreno = QPointF(500 + lato / 2, 1000 + lato);
    p[2].terreno = QPointF(500 + lato / 4, 1000 + lato / 2);
    p[2].ellisseA = aMax;
    p[1].ellisseA = aMax / 3;
    const double k = ingrandimentoEllissi(p);
    QCOMPARE(k, atteso);
    if (k > 1) {
        const double drawn = aMax * k, limite = std::max(lato, 1.0) * FrazioneEllisse;
        QVERIFY(drawn <= limite * (1 + 1e-9));
        QVERIFY(drawn > limite / 2.5);
    }
}

void TestSchemaRete::contorno_data()
{
    QTest::addColumn<double>("angolo"); // gon, the major axis from north
    QTest::addColumn<QPointF>("verso"); // (east, north) of the major axis
    const double r = std::sqrt(0.5);
    QTest::newRow("nord") << 0.0 << QPointF(0, 1);
    QTest::newRow("nord-est") << 50.0 << QPointF(r, r);
    QTest::newRow("est") << 100.0 << QPointF(1, 0);
    QTest::newRow("sud-est") << 150.0 << QPointF(r, -r);
    QTest::newRow("ovest, oltre 200") << 300.0 << QPointF(-1, 0);
}

// The outline lies on the ellipse of the exaggerated axes about the point,
// its farthest vertex along the bearing, its nearest across it; closed.
void TestSchemaRete::contorno()
{
    QFETCH(double, angolo);
    QFETCH(QPointF, verso);
    PuntoSchema p;
    p.terreno = QPointF(2000, 5000);
    p.ellisseA = 0.004;
    p.ellisseB = 0.001;
    p.ellisseAngolo = angolo;
    const double k = 500, a = 2, b = 0.5;
    const std::vector<QPointF> c = contornoEllisse(p, k);
    QVERIFY(c.size() > 16);
    QCOMPARE(c.front(), c.back());
    const QPointF across(verso.y(), -verso.x());
    double lontano = 0, vicino = 1e9;
    QPointF piuLontano;
    for (const QPointF &q : c) {
        const QPointF d = q - p.terreno;
        const double u = d.x() * verso.x() + d.y() * verso.y(), v = d.x() * across.x() + d.y() * across.y();
        QVERIFY2(std::abs(u * u / (a * a) + v * v / (b * b) - 1) < 1e-9, qPrintable(QString::number(u)));
        const double r = std::hypot(d.x(), d.y());
        if (r > lontano) {
            lontano = r;
            piuLontano = d;
        }
        vicino = std::min(vicino, r);
    }
    QVERIFY(std::abs(lontano - a) < 1e-9);
    QVERIFY(std::abs(std::abs(piuLontano.x() * verso.x() + piuLontano.y() * verso.y()) - a) < 1e-9);
    QVERIFY(std::abs(vicino - b) < 1e-9);

    p.ellisseA = p.ellisseB = 0; // a fixed point
    QVERIFY(contornoEllisse(p, k).empty());
}

void TestSchemaRete::legenda_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("lato");
    QTest::addColumn<QString>("testo");
    QTest::newRow("ingrandite") << 0.004 << 100.0 << "Ellissi d'errore standard ingrandite 500 volte";
    QTest::newRow("grandi") << 1.0 << 10.0 << "Ellissi d'errore standard in scala, non ingrandite";
    QTest::newRow("nessun punto nuovo") << 0.0 << 100.0 << "Nessuna ellisse d'errore: nessun punto nuovo compensato";
}

// The factor is written on every drawing of the network: never "1 volte",
// never a factor where nothing is drawn.
void TestSchemaRete::legenda()
{
    QFETCH(double, a);
    QFETCH(double, lato);
    QFETCH(QString, testo);
    SchemaRete s;
    s.punti.resize(2);
    s.punti[1].terreno = QPointF(0, lato);
    s.punti[1].ellisseA = a;
    s.ingrandimento = ingrandimentoEllissi(s.punti);
    QCOMPARE(s.legenda(), testo);
}

void TestSchemaRete::scalaSuCarta_data()
{
    QTest::addColumn<double>("est");
    QTest::addColumn<double>("nord");
    QTest::addColumn<double>("denominatore");
    QTest::addColumn<double>("barra"); // m, at most 40 mm
    // On 180 x 230 mm: 100 m east need 1:556, the next round scale 1:1000.
    QTest::newRow("est decide") << 100.0 << 50.0 << 1000.0 << 25.0;
    // 560 m north on 230 mm: 1:2435, up to 1:2500.
    QTest::newRow("nord decide, 2,5") << 100.0 << 560.0 << 2500.0 << 100.0;
    QTest::newRow("un solo luogo: un metro") << 0.0 << 0.0 << 10.0 << 0.25;
}

void TestSchemaRete::scalaSuCarta()
{
    QFETCH(double, est);
    QFETCH(double, nord);
    QFETCH(double, denominatore);
    QFETCH(double, barra);
    SchemaRete s;
    s.punti.resize(2);
    s.punti[0].terreno = QPointF(3000, 7000);
    s.punti[1].terreno = QPointF(3000 + est, 7000 + nord);
    const double d = denominatoreSchema(s, 180, 230);
    QCOMPARE(d, denominatore);
    // The network fits at that scale.
    QVERIFY(est * 1000 / d <= 180 && nord * 1000 / d <= 230);
    QCOMPARE(metriBarraSchema(d, 40), barra);
}

// A frame of the sketch: the sightings as lines, the legs, one outline per
// new point about its place, a mark on each fixed point, and the legend
// as an overlay no name goes under.
void TestSchemaRete::fotogramma()
{
    const Disegno d = daRete(schemaRete(rete()));
    Vista v(QSizeF(800, 600));
    v.adatta(d.limiti());
    const Fotogramma f = componi(d, v);
    QCOMPARE(f.linee.size(), d.rete->visuali.size());
    QCOMPARE(f.lati.size(), size_t(3));
    QCOMPARE(f.ellissi.size(), size_t(3)); // S1, S2, P
    QCOMPARE(f.noti.size(), size_t(3));    // A, B, Q
    for (const auto &e : f.ellissi) {
        // About one of the new points, as far from it as the exaggerated
        // semi-axes say.
        QPointF centro;
        for (size_t i = 0; i + 1 < e.size(); ++i) // the first vertex is repeated at the end
            centro += e[i];
        centro /= double(e.size() - 1);
        bool vicino = false;
        for (const char *n : {"S1", "S2", "P"}) {
            const PuntoSchema &p = d.rete->punti[size_t(indice(*d.rete, n))];
            vicino = vicino || QLineF(centro, v.aSchermo(p.terreno)).length() < p.ellisseA * 1000 * v.scala() * 0.1;
        }
        QVERIFY(vicino);
    }
    QCOMPARE(f.legenda, QStringLiteral("Ellissi d'errore standard ingrandite 1000 volte"));
    QVERIFY(!f.riquadroLegenda.isEmpty());
    QVERIFY(QRectF(QPointF(0, 0), v.dimensione()).contains(f.riquadroLegenda));
    QVERIFY(!f.riquadroLegenda.intersects(f.riquadroBarra));
    const std::vector<QRectF> sopra = f.sopraposti();
    QVERIFY(std::find(sopra.begin(), sopra.end(), f.riquadroLegenda) != sopra.end());
    for (const Fotogramma::Etichetta &e : f.etichette)
        QVERIFY2(!e.rettangolo.intersects(f.riquadroLegenda), qPrintable(e.testo));

    // A drawing of a listing states no exaggeration.
    Disegno listato;
    listato.haStazione = true;
    listato.stazione.terreno = QPointF(0, 0);
    QVERIFY(componi(listato, v).legenda.isEmpty());
}

// Looking elsewhere: nothing of the network is drawn, but the factor stays
// written.
void TestSchemaRete::fotogrammaAltrove()
{
    const Disegno d = daRete(schemaRete(rete()));
    Vista v(QSizeF(800, 600));
    v.adatta(QRectF(QPointF(90000, 90000), QSizeF(10, 10)));
    const Fotogramma f = componi(d, v);
    QVERIFY(f.linee.empty() && f.lati.empty() && f.ellissi.empty() && f.noti.empty());
    QVERIFY(!f.legenda.isEmpty());
}

QTEST_GUILESS_MAIN(TestSchemaRete)
#include "tst_schemarete.moc"
