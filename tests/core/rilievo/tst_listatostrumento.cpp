// From an instrument's set-up to a polar-to-cartesian listing: references
// found by name orient it, the other observations become point lines whose
// coordinates match what the instrument itself computed; a set-up with no
// reference is refused unless the file orients it or the user says the
// readings are oriented.

#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/ListatoStrumento.h"

#include <QHash>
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

// Each point line's coordinates against those the instrument wrote.
void comeLoStrumento(const ListatoStazione &l, const MessaInStazione &m, double tolleranza, int attese)
{
    int confrontate = 0;
    for (const QString &riga : l.righe) {
        if (!riga.startsWith(QLatin1String("Punto: ")))
            continue;
        const listato::Campi c = listato::EstraiCampi(riga);
        for (const Osservazione &o : m.osservazioni)
            if (o.punto == c.campo1 && o.coordinate) {
                QVERIFY2(std::abs(double(numeri::leggi(c.campo2)) - o.coordinate->x) <= tolleranza, qPrintable(riga));
                QVERIFY2(std::abs(double(numeri::leggi(c.campo3)) - o.coordinate->y) <= tolleranza, qPrintable(riga));
                ++confrontate;
            }
    }
    QCOMPARE(confrontate, attese);
}

} // namespace

class TestListatoStrumento : public QObject
{
    Q_OBJECT

private slots:
    void orientatoSuiPuntiNoti();
    void senzaOrientamento();
    void orientamentoDelFile();
    void stazioneLibera();
    void stazioneLiberaConUnaSolaDirezione();
    void comeIlFoglio_data();
    void comeIlFoglio();
    void nomiDeiFile_data();
    void nomiDeiFile();
};

void TestListatoStrumento::orientatoSuiPuntiNoti()
{
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-stazioni.gsi"));
    const MessaInStazione &s1 = d.stazioni[0];
    const ListatoStazione l = listatoStazione(s1, tra({{"K1", {1197.538, 2031.287}}}), false);
    QVERIFY(l.risultato);
    QCOMPARE(l.risultato->metodo, Metodo::Orientamento);
    QVERIFY(std::abs(double(l.omega)) < 0.0005 || std::abs(double(l.omega) - 400) < 0.0005);
    // The station line, then the three observed points; K1 is the reference.
    QCOMPARE(l.punti, 3);
    QCOMPARE(l.righe.size(), 7);
    QCOMPARE(l.righe[0], listato::rigaStazione("S1", 1000, 2000));
    QCOMPARE(l.righe[1], listato::rigaSeparatore());
    comeLoStrumento(l, s1, 0.0015, 3); // the instrument's 1 mm and the listing's 1 mm rounding
}

void TestListatoStrumento::senzaOrientamento()
{
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-stazioni.gsi"));
    const MessaInStazione &s2 = d.stazioni[1];
    const CercaNoto nessuno = tra({});
    QVERIFY(!orientabile(suddividi(s2, nessuno), s2, false));
    try {
        listatoStazione(s2, nessuno, false);
        QFAIL("a set-up with no reference was taken as oriented");
    } catch (const Errore &e) {
        QVERIFY(e.testo().contains("le letture non sono orientate"));
    }
    // The circle was set to bearings in the field: so it is.
    const ListatoStazione l = listatoStazione(s2, nessuno, true);
    QVERIFY(!l.risultato);
    QCOMPARE(l.punti, 2);
    comeLoStrumento(l, s2, 0.0015, 2);
}

void TestListatoStrumento::orientamentoDelFile()
{
    // SDR33: the backsight record's bearing orients the set-up, with no
    // known point in the database.
    const DatiStrumento d = leggiDatiStrumento(dati("sdr33-stazioni.sdr"));
    const MessaInStazione &s1 = d.stazioni[0];
    const ListatoStazione l = listatoStazione(s1, tra({}), false);
    QVERIFY(!l.risultato);
    QVERIFY(std::abs(double(l.omega) - 25.25) < 1e-9);
    QCOMPARE(l.punti, 4); // K1 is no known point here: an observed one
    comeLoStrumento(l, s1, 0.0015, 3);
}

void TestListatoStrumento::stazioneLibera()
{
    // The station is neither in the file nor known: free, on K1 and 101..103
    // given as known at the instrument's own coordinates.
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-stazioni.gsi"));
    MessaInStazione s = d.stazioni[0];
    s.coordinate.reset();
    QHash<QString, TPuntoXY> noti;
    for (const Osservazione &o : s.osservazioni)
        if (o.punto != "103")
            noti.insert(o.punto, {o.coordinate->x, o.coordinate->y});
    const ListatoStazione l = listatoStazione(s, tra(noti), false);
    QCOMPARE(l.risultato->metodo, Metodo::StazioneLibera);
    QVERIFY(std::abs(double(l.risultato->stazione.X) - 1000) < 0.002);
    QVERIFY(std::abs(double(l.risultato->stazione.Y) - 2000) < 0.002);
    QCOMPARE(l.punti, 1);
    comeLoStrumento(l, s, 0.003, 1);
}

// A known point sighted without a distance is one more direction of the
// free station: listed, not refused, and adjusted with the precision given.
void TestListatoStrumento::stazioneLiberaConUnaSolaDirezione()
{
    const DatiStrumento d = leggiDatiStrumento(dati("gsi8-stazioni.gsi"));
    MessaInStazione s = d.stazioni[0];
    s.coordinate.reset();
    QHash<QString, TPuntoXY> noti;
    for (Osservazione &o : s.osservazioni) {
        if (o.punto == "103")
            continue;
        noti.insert(o.punto, {o.coordinate->x, o.coordinate->y});
        if (o.punto == "101") {
            o.inclinata.reset();
            o.orizzontale.reset();
        }
    }
    const PrecisioneStrumento p{5, 3, 2, 1, 1};
    const ListatoStazione l = listatoStazione(s, tra(noti), false, p);
    QCOMPARE(l.risultato->metodo, Metodo::StazioneLibera);
    QVERIFY(std::abs(double(l.risultato->stazione.X) - 1000) < 0.002);
    QVERIFY(std::abs(double(l.risultato->stazione.Y) - 2000) < 0.002);
    QVERIFY(l.compensazione);
    QCOMPARE(l.compensazione->precisione, p);
    bool direzione101 = false, distanza101 = false;
    for (const OsservazioneCompensata &o : l.compensazione->osservazioni)
        if (o.punto == "101") {
            direzione101 = direzione101 || (o.tipo == TipoOsservazione::Direzione && o.usata);
            distanza101 = distanza101 || o.tipo == TipoOsservazione::Distanza;
        }
    QVERIFY(direzione101);
    QVERIFY(!distanza101);
    comeLoStrumento(l, s, 0.003, 1);
}

// Every listing of the raw files is what the worksheet makes of the texts
// it gets: the station line from the station's texts as read there, each
// point line from its distance and angle texts read there, to the last
// digit; on known stations, free stations and readings already oriented.
void TestListatoStrumento::comeIlFoglio_data()
{
    QTest::addColumn<QString>("file");
    for (const char *f :
         {"gsi8-libera-prima.gsi", "gsi8-stazioni.gsi", "poligonale-chiusa.gsi", "poligonale-collegata.gsi",
          "stazioni-libere.gsi", "sdr33-gradi.sdr", "sdr33-noti.sdr", "sdr33-numerici.sdr", "sdr33-stazioni.sdr"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestListatoStrumento::comeIlFoglio()
{
    QFETCH(QString, file);
    const DatiStrumento d = leggiDatiStrumento(dati(qPrintable(file)));
    enum Modo { StazioneNota, StazioneLibera, LettureOrientate };
    int listati = 0;
    for (Modo modo : {StazioneNota, StazioneLibera, LettureOrientate})
        for (MessaInStazione s : d.stazioni) {
            // Known points: those the file carries and the coordinates it
            // gives the observations; with the readings oriented, the station
            // only.
            QHash<QString, TPuntoXY> noti;
            for (const PuntoNoto &p : d.puntiNoti)
                if (modo != LettureOrientate || p.nome == s.nome)
                    noti.insert(p.nome, {p.coordinate.x, p.coordinate.y});
            if (modo != LettureOrientate)
                for (const Osservazione &o : s.osservazioni)
                    if (o.coordinate && o.punto != s.nome)
                        noti.insert(o.punto, {o.coordinate->x, o.coordinate->y});
            if (modo == StazioneLibera)
                s.coordinate.reset();
            ListatoStazione l;
            try {
                l = listatoStazione(s, tra(noti), modo == LettureOrientate);
            } catch (const Errore &) {
                continue;
            }
            ++listati;
            const TPuntoXY stazione{numeri::leggi(l.testoX), numeri::leggi(l.testoY)};
            QCOMPARE(l.righe.value(0), listato::rigaStazione(s.nome, stazione.X, stazione.Y));
            QCOMPARE(l.righe.size(), 2 * qsizetype(l.testi.size()) + 1);
            for (size_t i = 0; i < l.testi.size(); ++i) {
                const PuntoListato &p = l.testi[i];
                const TPuntoXY punto = PolariCartesiane(stazione, {numeri::leggi(p.distanza), numeri::leggi(p.angolo)});
                QCOMPARE(l.righe[qsizetype(2 * i + 2)],
                         listato::rigaPuntoCartesiano(p.nome, numeri::fisso(punto.X, 3), numeri::fisso(punto.Y, 3)));
            }
        }
    QVERIFY2(listati > 0, "no set-up of the file listed");
}

void TestListatoStrumento::nomiDeiFile_data()
{
    QTest::addColumn<QString>("stazione");
    QTest::addColumn<QString>("file");
    QTest::newRow("semplice") << "S1"
                              << "S1.zeqpc";
    QTest::newRow("barra") << "A/B"
                           << "A_B.zeqpc";
    QTest::newRow("vuoto") << ""
                           << "stazione-2.zeqpc";
    QTest::newRow("punti") << ".."
                           << "stazione-2.zeqpc";
}

void TestListatoStrumento::nomiDeiFile()
{
    QFETCH(QString, stazione);
    QFETCH(QString, file);
    QCOMPARE(nomeFileListato(stazione, 2), file);
}

QTEST_GUILESS_MAIN(TestListatoStrumento)
#include "tst_listatostrumento.moc"
