// The report of a survey network in words: what a cadastral reviewer reads
// for each outcome (accepted, a tolerance exceeded, a blunder, a hanging
// traverse, no traverse at all), and the listings beside it, also as the
// worksheet takes them in polar form.

#include "DatiStrumento.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "poligonale/TestoPoligonale.h"

#include <QHash>
#include <QTest>

using namespace rilievo;
using namespace poligonale;

namespace {

CercaNoto notiDelFile(const DatiStrumento &d)
{
    QHash<QString, TPuntoXY> noti;
    for (const PuntoNoto &p : d.puntiNoti)
        noti.insert(p.nome, {p.coordinate.x, p.coordinate.y});
    return [noti](const QString &n) -> std::optional<TPuntoXY> {
        const auto i = noti.constFind(n);
        return i == noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
    };
}

} // namespace

class TestTestoPoligonale : public QObject
{
    Q_OBJECT

private slots:
    void esiti_data();
    void esiti();
    void listati();
    void senzaRigheDelFile();
    void listatiPolari_data();
    void listatiPolari();
};

void TestTestoPoligonale::esiti_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Esteso>("direzioneCc"); // the a priori precision of a direction
    QTest::addColumn<bool>("insisti");
    QTest::addColumn<QStringList>("frasi");   // all in the text
    QTest::addColumn<QStringList>("assenti"); // none in it

    QTest::newRow("collegata accettabile")
        << "poligonale-collegata.gsi" << Esteso(3) << false
        << QStringList{"Poligonale aperta collegata agli estremi: A - S1 - S2 - S3 - B, orientata su RA e su RB.",
                       "Chiusura angolare: 0,3 cc su 5 angoli; tolleranza 56,9 cc",
                       "entro la tolleranza",
                       "Test globale χ² al 95 %: superato",
                       "Esito: accettabile",
                       "Precisione relativa: 1 : 273.476",
                       "Lati con più distanze misurate (andata e ritorno, ripetute): 4 su 4",
                       "longitudinale",
                       "Zone urbane"}
        << QStringList{"OLTRE", "NON", "Probabile errore"};
    QTest::newRow("chiusa, precisione troppo stretta")
        << "poligonale-chiusa.gsi" << Esteso(0.05) << false
        << QStringList{"Poligonale chiusa: A - S1 - S2 - S3 - A, orientata su RA.",
                       "Chiusura angolare: -2,6 cc su 4 angoli", "OLTRE la tolleranza", "NON superato",
                       "Esito: NON accettabile (test globale non superato; chiusura angolare oltre la tolleranza)"}
        << QStringList{"longitudinale"};
    QTest::newRow("errore grossolano") << "poligonale-errore.gsi" << Esteso(3) << false
                                       << QStringList{"Probabile errore grossolano: la direzione da \"S2\" verso \"Q\"",
                                                      "NON superato", "← probabile errore",
                                                      "Esito: NON accettabile (test globale non superato)"}
                                       << QStringList{"Esito: accettabile"};
    QTest::newRow("sospesa rifiutata") << "poligonale-sospesa.gsi" << Esteso(3) << false
                                       << QStringList{"Poligonale aperta sospesa: A - S1 - S2. NON CONTROLLATA.",
                                                      "Esito: RIFIUTATO",
                                                      "l'estremo \"S2\" non è un punto noto orientato"}
                                       << QStringList{"Chiusura angolare"};
    QTest::newRow("sospesa insistita") << "poligonale-sospesa.gsi" << Esteso(3) << true
                                       << QStringList{"NON CONTROLLATA", "Esito: NON accettabile",
                                                      "poligonale sospesa, non controllata", "stazioni non controllate"}
                                       << QStringList{"RIFIUTATO"};
    QTest::newRow("stazioni libere")
        << "stazioni-libere.gsi" << Esteso(3) << false
        << QStringList{"Nessuna poligonale riconosciuta (nessuna stazione ne vede un'altra: non è una poligonale)",
                       "2 messe in stazione su 2 stazioni; 8 punti, di cui 3 noti e 5 da calcolare",
                       "Esito: accettabile"}
        << QStringList{"Chiusura"};
}

void TestTestoPoligonale::esiti()
{
    QFETCH(QString, file);
    QFETCH(Esteso, direzioneCc);
    QFETCH(bool, insisti);
    QFETCH(QStringList, frasi);
    QFETCH(QStringList, assenti);
    const DatiStrumento d = leggiDatiStrumento(dati(file.toUtf8().constData()));
    Opzioni op;
    op.precisione.direzioneCc = direzioneCc;
    if (direzioneCc < 1)
        op.precisione.centramentoStrumentoMm = op.precisione.centramentoSegnaleMm = 0;
    op.insisti = insisti;
    const TestoPoligonale t = testoPoligonale(calcola(d, notiDelFile(d), op), file);
    const QString testo = t.comeTesto();
    for (const QString &f : frasi)
        QVERIFY2(testo.contains(f), qPrintable(f + QStringLiteral("\n---\n") + testo));
    for (const QString &f : assenti)
        QVERIFY2(!testo.contains(f), qPrintable(f + QStringLiteral("\n---\n") + testo));
    // Every point and every observation has its row; the red rows are those
    // beyond the limits.
    QCOMPARE(t.punti.righe.size(), t.punti.evidenziate.size());
    QCOMPARE(t.osservazioni.righe.size(), t.osservazioni.evidenziate.size());
    for (size_t i = 0; i < t.osservazioni.righe.size(); ++i)
        QCOMPARE(t.osservazioni.evidenziate[i], !t.osservazioni.righe[i].last().isEmpty());
}

void TestTestoPoligonale::listati()
{
    // One listing per set-up: its station, then the new points it sighted,
    // at their adjusted coordinates, as the worksheet reads them back.
    const DatiStrumento d = leggiDatiStrumento(dati("poligonale-collegata.gsi"));
    const Esito e = calcola(d, notiDelFile(d), {});
    const auto l = listatiPoligonale(e);
    QCOMPARE(int(l.size()), 5);
    QCOMPARE(l[1].stazione, QStringLiteral("S1"));
    const listato::RigaListato stazione = listato::leggiRiga(l[1].righe.first());
    QCOMPARE(stazione.tipo, listato::RigaListato::Tipo::Stazione);
    QCOMPARE(stazione.campi.campo1, QStringLiteral("S1"));
    QStringList nomi;
    for (qsizetype i = 2; i < l[1].righe.size(); i += 2) {
        const listato::RigaListato r = listato::leggiRiga(l[1].righe[i]);
        QCOMPARE(r.tipo, listato::RigaListato::Tipo::PuntoCartesiano);
        nomi << r.campi.campo1;
        for (const PuntoRisultato &p : e.punti)
            if (p.nome == r.campi.campo1)
                QVERIFY(std::abs(numeri::leggi(r.campi.campo2) - p.xy.X) < 0.0005L);
    }
    QCOMPARE(nomi, (QStringList{"S2", "P2"})); // A is known: not listed
}

// Set-ups typed by hand come from no file: the blunder and the observations
// named without a line number, never "line 0".
void TestTestoPoligonale::senzaRigheDelFile()
{
    const DatiStrumento d = leggiDatiStrumento(dati("poligonale-errore.gsi"));
    Esito e = calcola(d, notiDelFile(d), {});
    for (Origine &o : e.rete.origini)
        o.riga = 0;
    const TestoPoligonale t = testoPoligonale(e, QStringLiteral("battuto a mano"));
    const QString testo = t.comeTesto();
    QVERIFY2(testo.contains(QStringLiteral("Probabile errore grossolano: la direzione da \"S2\" verso \"Q\" (residuo "
                                           "standardizzato")),
             qPrintable(testo));
    QVERIFY(!testo.contains(QStringLiteral("riga 0")));
    const qsizetype colonna = t.osservazioni.intestazione.indexOf(QStringLiteral("Riga"));
    QVERIFY(colonna >= 0);
    for (const QStringList &r : t.osservazioni.righe)
        QCOMPARE(r[colonna], QString());
}

void TestTestoPoligonale::listatiPolari_data()
{
    QTest::addColumn<QString>("file"); // empty: the hand-made network below
    for (const char *f : {"poligonale-collegata.gsi", "poligonale-chiusa.gsi", "poligonale-punto-noto.gsi",
                          "poligonale-errore.gsi", "stazioni-libere.gsi"})
        QTest::newRow(f) << QString::fromLatin1(f);
    QTest::newRow("a un soffio dal nord, sul mezzo millimetro") << QString();
}

void TestTestoPoligonale::listatiPolari()
{
    // The worksheet computes each point from the texts it is given, the
    // station's and the point's, and writes it to the millimetre: that must
    // be the listing written beside the report, line for line.
    QFETCH(QString, file);
    // The hand-made network's point 5 km off, a hair short of north.
    const TPuntoXY L{5000.1234L + 5000, 2000.9877L - 5000 * std::tan(0.00003L * PiGreco / 200)};
    Esito e;
    if (!file.isEmpty()) {
        const DatiStrumento d = leggiDatiStrumento(dati(file.toUtf8().constData()));
        e = calcola(d, notiDelFile(d), {});
    } else {
        // A station whose texts round it; from there a point a hair west of
        // north (the direction rounds to 400, which the worksheet refuses),
        // one that the distance to the millimetre puts on the wrong one, a
        // known point, and one 5 km off in that sliver short of 400, where
        // neither 399,9999 nor 0 gives its millimetre.
        const TPuntoXY S{5000.12344L, 2000.98766L}; // 5000,1234 and 2000,9877 in the worksheet
        const Esteso piccolo = 100 * std::tan(0.00004L * PiGreco / 200);
        const TPuntoXY N{5100.3L, 2000.9877L - piccolo}, M{5000.1234L + 12.34449L, 2000.9877L};
        e.punti = {{QStringLiteral("S"), false, true, S},
                   {QStringLiteral("N"), false, false, N},
                   {QStringLiteral("M"), false, false, M},
                   {QStringLiteral("K"), true, false, {5100, 2100}},
                   {QStringLiteral("L"), false, false, L}};
        for (const PuntoRisultato &p : e.punti)
            e.rete.rete.punti.push_back({p.nome, p.xy, !p.noto});
        e.rete.rete.messe = {{0, 0}};
        for (int p = 1; p < 5; ++p)
            e.rete.rete.misure.push_back({TipoOsservazione::Direzione, 0, p, 0});
    }
    const auto cartesiani = listatiPoligonale(e);
    const auto polari = poligonale::listatiPolari(e);
    QCOMPARE(polari.size(), cartesiani.size());
    QVERIFY(!polari.empty());
    for (size_t m = 0; m < polari.size(); ++m) {
        const StazionePolarePoligonale &l = polari[m];
        QCOMPARE(l.stazione, cartesiani[m].stazione);
        const TPuntoXY S{numeri::leggi(l.x), numeri::leggi(l.y)};
        const TPuntoXY vero = e.punti[e.rete.rete.messe[m].stazione].xy;
        QVERIFY(std::abs(S.X - vero.X) <= 0.00005L && std::abs(S.Y - vero.Y) <= 0.00005L);
        QStringList righe, attese;
        for (size_t i = 0; i < l.punti.size(); ++i) {
            const PuntoPolarePoligonale &p = l.punti[i];
            const Esteso angolo = numeri::leggi(p.angolo);
            QVERIFY2(angolo >= 0 && angolo <= 399.9999L, qPrintable(p.angolo));
            const TPuntoXY Q = PolariCartesiane(S, {numeri::leggi(p.distanza), angolo});
            QCOMPARE(p.esatto, p.nome != QStringLiteral("L"));
            if (!p.esatto) {
                // The nearer of the two angles: within the sliver's half.
                const Esteso d = std::hypot(Q.X - L.X, Q.Y - L.Y);
                QVERIFY2(d > 0.0005L && d < 5000 * 0.00005L * PiGreco / 200, qPrintable(numeri::fisso(d, 5)));
                continue;
            }
            righe << listato::rigaSeparatore()
                  << listato::rigaPuntoCartesiano(p.nome, numeri::fisso(Q.X, 3), numeri::fisso(Q.Y, 3));
            attese << cartesiani[m].righe.mid(1 + 2 * qsizetype(i), 2);
        }
        QCOMPARE(righe, attese);
        QCOMPARE(cartesiani[m].righe.size(), 1 + 2 * qsizetype(l.punti.size()));
    }
    if (file.isEmpty()) {
        // The known point is no point of the listing; the others got the
        // decimals they needed, and no more where the worksheet's own do.
        QCOMPARE(polari[0].punti.size(), size_t(3));
        QCOMPARE(polari[0].x, numeri::fisso(5000.1234L, 4));
        QCOMPARE(polari[0].punti[0].angolo, numeri::fisso(0, 4));
        QCOMPARE(polari[0].punti[0].distanza, numeri::fisso(100.1766L, 3));
        QCOMPARE(polari[0].punti[1].distanza, numeri::fisso(12.3445L, 4));
    }
}

QTEST_GUILESS_MAIN(TestTestoPoligonale)
#include "tst_testopoligonale.moc"
