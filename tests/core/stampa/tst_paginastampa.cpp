#include "base/Costruzione.h"
#include "stampa/PaginaStampa.h"
#include "StampaAttesa.h"

#include <QTest>

using stampa::Testo;

namespace stampa {
char *toString(const Testo &t)
{
    return QTest::toString(QStringLiteral("p%1 (%2, %3) %4 %5pt #%6 \"%7\"")
                               .arg(t.pagina)
                               .arg(t.x)
                               .arg(t.y)
                               .arg(t.font)
                               .arg(t.punti)
                               .arg(t.colore, 6, 16, QLatin1Char('0'))
                               .arg(t.testo));
}
} // namespace stampa

namespace {

constexpr quint32 Nero = 0x000000, Blu = 0xFF0000, Marrone = 0x000080, BluMarino = 0x800000;

// Banner and title for a spacing of L.
QList<Testo> intestazione(qint64 L)
{
    return {{0, 200, 200, "Arial", 10, Blu, bannerAtteso()}, {0, 200, 200 + L, "Arial", 10, Marrone, TitoloAtteso}};
}

QStringList righe(int n)
{
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << QStringLiteral("Punto: P%1;      Distanza: %2,000;      Angolo: 0,0000").arg(i).arg(i * 10);
    return r;
}

// Listing lines from firstLine, page by page: { page, first y, how many }.
struct Tratto
{
    int pagina;
    qint64 y;
    int quante;
};
QList<Testo> elenco(const QStringList &r, const std::initializer_list<Tratto> &tratti, qint64 L, const QString &font,
                    int punti, quint32 colore)
{
    QList<Testo> t;
    int k = 0;
    for (const Tratto &tr : tratti)
        for (int i = 0; i < tr.quante; ++i, ++k)
            t.append({tr.pagina, 200, tr.y + i * L, font, punti, colore, r[k]});
    return t;
}

} // namespace

class TestPaginaStampa : public QObject
{
    Q_OBJECT
private slots:
    void testiFissi();
    void intestazioneSenzaDati_data();
    void intestazioneSenzaDati();
    void impagina_data();
    void impagina();
};

void TestPaginaStampa::testiFissi()
{
    QCOMPARE(stampa::testoTitolo(), TitoloAtteso);
    QCOMPARE(TitoloAtteso.size(), 54);
    QCOMPARE(stampa::testoIntestazione(), bannerAtteso());
}

void TestPaginaStampa::intestazioneSenzaDati_data()
{
    QTest::addColumn<QString>("editore");
    QTest::addColumn<QString>("sito");
    QTest::addColumn<QString>("banner");
    QTest::newRow("entrambi")
        << "Rossi Editore"
        << "https://rossi.it/"
        << QStringLiteral(" \u00A7----\u00A7   Rossi Editore -=[\u00A4]=- https://rossi.it/   \u00A7----\u00A7");
    QTest::newRow("senza sito") << "Rossi Editore"
                                << "" << QStringLiteral(" \u00A7----\u00A7   Rossi Editore   \u00A7----\u00A7");
    QTest::newRow("senza editore") << ""
                                   << "https://rossi.it/"
                                   << QStringLiteral(" \u00A7----\u00A7   https://rossi.it/   \u00A7----\u00A7");
    QTest::newRow("nessuno") << ""
                             << "" << QString();
}

// What the build does not have is left out, never printed as a made-up value
// or as an ornament around nothing.
void TestPaginaStampa::intestazioneSenzaDati()
{
    QFETCH(QString, editore);
    QFETCH(QString, sito);
    QFETCH(QString, banner);
    QCOMPARE(stampa::testoIntestazione(editore, sito), banner);
}

void TestPaginaStampa::impagina_data()
{
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<RValoriStampa>("valori");
    QTest::addColumn<qint64>("altezzaArea");
    QTest::addColumn<qint64>("altezzaRiga");
    QTest::addColumn<QList<Testo>>("attesi");

    const RValoriStampa avvio{"Arial", 14, 0, 100};
    const QStringList tre = righe(3);

    QTest::newRow("impostazioni di avvio confermate")
        << tre << avvio << qint64(3208) << qint64(68)
        << intestazione(100) + elenco(tre, {{0, 600, 3}}, 100, "Arial", 14, Nero);

    // Before the first OK: spacing 0 overprints everything at (200, 200);
    // the empty font leaves Arial, size 0 the printer's default size.
    QTest::newRow("prima del primo OK") << tre << RValoriStampa{} << qint64(3208) << qint64(50)
                                        << intestazione(0) + elenco(tre, {{0, 200, 3}}, 0, "Arial",
                                                                    stampa::DimensionePredefinita, Nero);

    QTest::newRow("elenco vuoto") << QStringList() << avvio << qint64(3208) << qint64(68) << intestazione(100);

    const QStringList spazi = {QStringLiteral("   rientrata"), QStringLiteral("coda   "), QString(),
                               QStringLiteral("  ")};
    QTest::newRow("spazi e righe vuote restano")
        << spazi << RValoriStampa{"DejaVu Serif", 20, qint32(BluMarino), 80} << qint64(3208) << qint64(90)
        << intestazione(80) + elenco(spazi, {{0, 520, 4}}, 80, "DejaVu Serif", 20, BluMarino);

    QTest::newRow("dimensione negativa e nessun colore")
        << tre << RValoriStampa{"Liberation Serif", -1, -1, 100} << qint64(3208) << qint64(50)
        << intestazione(100) + elenco(tre, {{0, 600, 3}}, 100, "Liberation Serif", stampa::DimensionePredefinita, Nero);

    // Lines at 600..900 end by 950 inside 1000; the fifth would start at
    // 1000 and goes on top of page 2, and so on.
    const QStringList nove = righe(9);
    QTest::newRow("pagina piena: si prosegue da 200")
        << nove << avvio << qint64(1000) << qint64(50)
        << intestazione(100) + elenco(nove, {{0, 600, 4}, {1, 200, 5}}, 100, "Arial", 14, Nero);

    // 900 + 100 = 1000 fits exactly; 1001 does not.
    QTest::newRow("riga che sta al punto")
        << righe(4) << avvio << qint64(1000) << qint64(100)
        << intestazione(100) + elenco(righe(4), {{0, 600, 4}}, 100, "Arial", 14, Nero);
    QTest::newRow("riga che sfora di un punto")
        << righe(4) << avvio << qint64(999) << qint64(100)
        << intestazione(100) + elenco(righe(4), {{0, 600, 3}, {1, 200, 1}}, 100, "Arial", 14, Nero);

    QTest::newRow("terza pagina") << righe(12) << avvio << qint64(700) << qint64(60)
                                  << intestazione(100) + elenco(righe(12),
                                                                {{0, 600, 1}, {1, 200, 5}, {2, 200, 5}, {3, 200, 1}},
                                                                100, "Arial", 14, Nero);

    // The first line does not fit below the heading: page 1 keeps the heading alone.
    QTest::newRow("intestazione sola sulla prima pagina")
        << righe(2) << avvio << qint64(620) << qint64(60)
        << intestazione(100) + elenco(righe(2), {{1, 200, 2}}, 100, "Arial", 14, Nero);

    // A spacing of 0 never moves down, so no page is added however many lines.
    const QStringList molte = righe(200);
    QTest::newRow("interlinea 0 sovrascrive su una pagina")
        << molte << RValoriStampa{"Arial", 14, 0, 0} << qint64(3208) << qint64(68)
        << intestazione(0) + elenco(molte, {{0, 200, 200}}, 0, "Arial", 14, Nero);

    // Typed and confirmed with Enter: a negative spacing climbs the page.
    QTest::newRow("interlinea negativa") << tre << RValoriStampa{"Arial", 14, 0, -50} << qint64(500) << qint64(68)
                                         << intestazione(-50) + elenco(tre, {{0, 0, 3}}, -50, "Arial", 14, Nero);

    // A line taller than the page still gets one page each, never a loop.
    QTest::newRow("riga più alta della pagina")
        << tre << RValoriStampa{"Arial", 999, 0, 5000} << qint64(3208) << qint64(4200)
        << intestazione(5000) + elenco(tre, {{1, 200, 1}, {2, 200, 1}, {3, 200, 1}}, 5000, "Arial", 999, Nero);

    // Far beyond 32 bits: 200 + 4 x 2e9 must not wrap round onto the page.
    QTest::newRow("interlinea enorme") << righe(2) << RValoriStampa{"Arial", 14, 0, 2000000000} << qint64(3208)
                                       << qint64(68)
                                       << intestazione(2000000000) + elenco(righe(2), {{1, 200, 1}, {2, 200, 1}},
                                                                            2000000000, "Arial", 14, Nero);
}

void TestPaginaStampa::impagina()
{
    QFETCH(QStringList, righe);
    QFETCH(RValoriStampa, valori);
    QFETCH(qint64, altezzaArea);
    QFETCH(qint64, altezzaRiga);
    QFETCH(QList<Testo>, attesi);
    QCOMPARE(stampa::impagina(righe, valori, altezzaArea, altezzaRiga), attesi);
}

QTEST_GUILESS_MAIN(TestPaginaStampa)
#include "tst_paginastampa.moc"
