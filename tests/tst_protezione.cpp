// The handler boundary: an error raised in a slot is reported where it
// happens and goes no further, whatever the slot's shape.
#include "Ambiente.h"
#include "Errore.h"
#include "Messaggi.h"
#include "Protezione.h"

#include <QPushButton>
#include <stdexcept>

namespace {

// Each slot counts the call before it throws, so the count shows that the slot ran even though it
// never returned normally.
class Ricevente : public QObject
{
public:
    int chiamate = 0;
    // Starts at -1, which no bool converts to, so a slot that never ran cannot be mistaken for one
    // that received false (0).
    int ultimo = -1;
    void senzaArgomenti()
    {
        ++chiamate;
        throw Errore(QStringLiteral("Errore del gestore"));
    }
    void conArgomento(bool premuto)
    {
        ++chiamate;
        ultimo = premuto;
    }
};

} // namespace

class TestProtezione : public QObject
{
    Q_OBJECT
private slots:
    void erroreRiportatoEFermato_data();
    void erroreRiportatoEFermato();
    void argomentiDelSegnale();
};

void TestProtezione::erroreRiportatoEFermato_data()
{
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("atteso");
    // The thrown texts of the first two rows lack the full stop that the expected ones carry; the
    // third already ends with one and must not gain a second.
    QTest::newRow("metodo") << 0 << QStringLiteral("Errore del gestore.");
    QTest::newRow("lambda, std::exception") << 1 << QStringLiteral("fuori intervallo.");
    QTest::newRow("testo che finisce con il punto") << 2 << QStringLiteral("Fine.");
}

void TestProtezione::erroreRiportatoEFermato()
{
    QFETCH(int, forma);
    QFETCH(QString, atteso);
    QPushButton pulsante;
    Ricevente r;
    if (forma == 0)
        collega(&pulsante, &QPushButton::clicked, &r, &Ricevente::senzaArgomenti);
    else if (forma == 1)
        collega(&pulsante, &QPushButton::clicked, &r, [&r] {
            ++r.chiamate;
            throw std::out_of_range("fuori intervallo");
        });
    else
        collega(&pulsante, &QPushButton::clicked, &r, [&r] {
            ++r.chiamate;
            throw Errore(QStringLiteral("Fine."));
        });

    // The reply has to be queued before the click, because the slot runs and the error is reported
    // before click() returns.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    pulsante.click(); // an exception leaving click() would end the test here
    QCOMPARE(r.chiamate, 1);
    // Nothing left waiting shows that the box really took the queued reply.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    const messaggi::Riquadro box = messaggi::ultimoRiquadro();
    QCOMPARE(box.titolo, QStringLiteral("Zeq Ombrex 1.2"));
    QCOMPARE(box.icona, QMessageBox::Critical);
    QCOMPARE(box.testo, atteso);
    QCOMPARE(box.pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestProtezione::argomentiDelSegnale()
{
    QPushButton pulsante;
    // A checkable button flips on each click, so clicked carries true first and false next, stored
    // as 1 and then 0.
    pulsante.setCheckable(true);
    Ricevente r;
    collega(&pulsante, &QPushButton::clicked, &r, &Ricevente::conArgomento);
    pulsante.click();
    QCOMPARE(r.ultimo, 1);
    pulsante.click();
    QCOMPARE(r.ultimo, 0);
    QCOMPARE(r.chiamate, 2);
    // A body that throws nothing makes protetto give a true result.
    QVERIFY(protetto([] {}));
}

ZEQ_TEST_MAIN(TestProtezione)
#include "tst_protezione.moc"
