// A large drawing schedati by place: a frame read through the index shows what
// reading every point shows (a dot near every point in the window, every
// highlighted point in red), at every level of thinning, and the point under
// the pointer is the same one.
#include "schizzo/Schizzo.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <vector>

using namespace schizzo;

namespace {

// A town's survey: most points in clusters of a few hundred metres, the
// rest spread; every 997th point highlighted.
Disegno citta(int quanti, bool indicizzato)
{
    QRandomGenerator caso(7);
    Disegno d;
    std::vector<QPointF> centri;
    for (int c = 0; c < quanti / 300; ++c)
        centri.emplace_back(1500000 + caso.generateDouble() * 20000, 5000000 + caso.generateDouble() * 20000);
    for (int i = 0; i < quanti; ++i) {
        Elemento e;
        e.nome = QStringLiteral("P%1").arg(i);
        const QPointF c = centri[size_t(caso.bounded(int(centri.size())))];
        e.terreno = i % 4 == 0 ? QPointF(1500000 + caso.generateDouble() * 20000, 5000000 + caso.generateDouble() * 20000)
                               : c + QPointF((caso.generateDouble() - 0.5) * 300, (caso.generateDouble() - 0.5) * 300);
        e.evidenziato = i % 997 == 0;
        d.punti.push_back(e);
    }
    if (indicizzato)
        d.indicizza();
    return d;
}

// Pixels from a point in the window to the nearest symbol of its colour,
// at most: a thinned symbol stands within a cell of 3 pixels, and a
// coarser level's point within a pixel and a half of those it replaces.
constexpr int Tolleranza = 6;

// The window points of d with no symbol of their colour within Tolleranza
// pixels in f.
int puntiSenzaSimbolo(const Disegno &d, const Vista &v, const Fotogramma &f)
{
    const QSize dim = v.dimensione().toSize();
    std::vector<std::uint8_t> coperto(size_t(dim.width()) * size_t(dim.height()), 0);
    for (const auto &s : f.simboli) {
        const int x = int(std::floor(s.schermo.x())), y = int(std::floor(s.schermo.y()));
        for (int yy = std::max(0, y - Tolleranza); yy <= std::min(dim.height() - 1, y + Tolleranza); ++yy)
            for (int xx = std::max(0, x - Tolleranza); xx <= std::min(dim.width() - 1, x + Tolleranza); ++xx)
                coperto[size_t(yy) * size_t(dim.width()) + size_t(xx)] |= s.evidenziato ? 2 : 1;
    }
    int mancanti = 0;
    for (const Elemento &e : d.punti) {
        const QPointF s = v.aSchermo(e.terreno);
        if (!(s.x() >= 0 && s.y() >= 0 && s.x() < dim.width() && s.y() < dim.height()))
            continue;
        if (!(coperto[size_t(s.y()) * size_t(dim.width()) + size_t(s.x())] & (e.evidenziato ? 2 : 1)))
            ++mancanti;
    }
    return mancanti;
}

} // namespace

class TestIndicePunti : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        tutti = citta(120000, false);
        schedati = citta(120000, true);
    }
    void comeSenzaIndice_data();
    void comeSenzaIndice();
    void evidenziatiCambiano();
    void puntoSottoIlPuntatore();
    void puntiInUnSoloLuogo_data();
    void puntiInUnSoloLuogo();

private:
    Disegno tutti, schedati;
};

void TestIndicePunti::comeSenzaIndice_data()
{
    QTest::addColumn<double>("ingrandimento"); // from the fitted view, about the centre
    QTest::addColumn<QPointF>("spostamento");  // pixels, after the zoom
    QTest::newRow("tutto in vista") << 1.0 << QPointF();
    QTest::newRow("da lontano") << 0.05 << QPointF();
    QTest::newRow("poco piu vicino") << 1.6 << QPointF(120, -40);
    QTest::newRow("un quartiere") << 12.0 << QPointF(-300, 200);
    QTest::newRow("un edificio") << 400.0 << QPointF(15, 15);
    QTest::newRow("meta fuori") << 2.0 << QPointF(600, 0);
    QTest::newRow("tutto fuori") << 3.0 << QPointF(5000, 5000);
}

void TestIndicePunti::comeSenzaIndice()
{
    QFETCH(double, ingrandimento);
    QFETCH(QPointF, spostamento);
    Vista v(QSizeF(800, 600));
    v.adatta(tutti.limiti());
    v.zoom(ingrandimento, QPointF(400, 300));
    v.sposta(spostamento);

    const Fotogramma semplice = componi(tutti, v), indicizzato = componi(schedati, v);
    QCOMPARE(puntiSenzaSimbolo(tutti, v, semplice), 0);
    QCOMPARE(puntiSenzaSimbolo(tutti, v, indicizzato), 0);
    // A coarser level counts the points its squares stand for: the same
    // but at the window's margin.
    QVERIFY2(std::abs(indicizzato.puntiVisibili - semplice.puntiVisibili) <= semplice.puntiVisibili / 100,
             qPrintable(QStringLiteral("%1 against %2").arg(indicizzato.puntiVisibili).arg(semplice.puntiVisibili)));
    QCOMPARE(indicizzato.affollato, semplice.affollato);
    // No more symbols than the thinning cells allow, and never a point
    // outside the window's margin.
    QVERIFY(indicizzato.simboli.size() <= size_t(2 * (800 + 40) * (600 + 40) / 4));
    for (const auto &s : indicizzato.simboli)
        QVERIFY(QRectF(-20, -20, 840, 640).contains(s.schermo));
    // Names do not overlap, and each belongs to a point drawn.
    for (size_t i = 0; i < indicizzato.etichette.size(); ++i)
        for (size_t j = i + 1; j < indicizzato.etichette.size(); ++j)
            QVERIFY(!indicizzato.etichette[i].rettangolo.intersects(indicizzato.etichette[j].rettangolo));
}

void TestIndicePunti::evidenziatiCambiano()
{
    Disegno d = citta(120000, true);
    Vista v(QSizeF(800, 600));
    v.adatta(d.limiti());
    v.zoom(0.5, QPointF(400, 300)); // a coarse level
    auto accesi = [&] {
        int n = 0;
        for (const auto &s : componi(d, v).simboli)
            n += s.evidenziato ? 1 : 0;
        return n;
    };
    QVERIFY(accesi() > 50);

    d.evidenziaSoltanto({5, 77777});
    QCOMPARE(accesi(), 2);
    QVERIFY(d.punti[5].evidenziato && !d.punti[997].evidenziato);
    QCOMPARE(puntiSenzaSimbolo(d, v, componi(d, v)), 0);
    d.evidenziaSoltanto({});
    QCOMPARE(accesi(), 0);
}

void TestIndicePunti::puntoSottoIlPuntatore()
{
    Vista v(QSizeF(800, 600));
    v.adatta(tutti.limiti());
    v.zoom(40, QPointF(400, 300));
    QRandomGenerator caso(3);
    int trovati = 0;
    for (int k = 0; k < 300; ++k) {
        // Half the time a few pixels from a point, half anywhere.
        const QPointF puntatore =
            k % 2 ? v.aSchermo(tutti.punti[size_t(caso.bounded(int(tutti.punti.size())))].terreno) +
                        QPointF(caso.bounded(10.0) - 5, caso.bounded(10.0) - 5)
                  : QPointF(caso.bounded(800.0), caso.bounded(600.0));
        const Elemento *atteso = schizzo::piuVicino(tutti, v, puntatore, 7);
        const Elemento *trovato = schizzo::piuVicino(schedati, v, puntatore, 7);
        QCOMPARE(trovato ? trovato->nome : QString(), atteso ? atteso->nome : QString());
        trovati += atteso ? 1 : 0;
    }
    QVERIFY(trovati > 30);
}

void TestIndicePunti::puntiInUnSoloLuogo_data()
{
    QTest::addColumn<QPointF>("passo"); // ground metres from one point to the next
    QTest::newRow("tutti nello stesso punto") << QPointF();
    QTest::newRow("su una linea est-ovest") << QPointF(0.01, 0);
    QTest::newRow("su una linea nord-sud") << QPointF(0, 0.01);
}

void TestIndicePunti::puntiInUnSoloLuogo()
{
    QFETCH(QPointF, passo);
    Disegno d;
    for (int i = 0; i < 60000; ++i) {
        Elemento e;
        e.nome = QStringLiteral("Q%1").arg(i);
        e.terreno = QPointF(1000, 2000) + passo * i;
        d.punti.push_back(e);
    }
    d.indicizza();
    QVERIFY(!d.indice.vuoto());
    Vista v(QSizeF(400, 300));
    v.adatta(d.limiti());
    for (double ingrandimento : {1.0, 1e-3, 1e3}) {
        Vista w = v;
        w.zoom(ingrandimento, QPointF(200, 150));
        const Fotogramma f = componi(d, w);
        QCOMPARE(puntiSenzaSimbolo(d, w, f), 0);
        QVERIFY(f.puntiVisibili <= 60000);
    }
    QVERIFY(schizzo::piuVicino(d, v, v.aSchermo(d.punti[0].terreno), 7));
    // Ground beyond the points, or not a number, holds nothing.
    int visitati = 0;
    d.indice.visita(QRectF(QPointF(5000, 5000), QSizeF(10, 10)), 0, [&](auto &&...) { ++visitati; });
    d.indice.visita(QRectF(QPointF(qQNaN(), 0), QSizeF(1e9, 1e9)), 0, [&](auto &&...) { ++visitati; });
    QCOMPARE(visitati, 0);
}

QTEST_GUILESS_MAIN(TestIndicePunti)
#include "tst_indicepunti.moc"
