// "Stampa in scala…" of the sketch window, on a CUPS daemon of the test's
// own whose queue keeps each job's document: read back with pdftotext,
// points 10 m apart on the ground are 10 m / scale apart on the paper that
// comes out, and what the printer cannot give (a paper, its border) is said
// before anything is sent.
#include "Ambiente.h"
#include "CupsPrivato.h"
#include "LetturaFoglio.h"
#include "Modali.h"
#include "SchizzoInScala.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/fogli/FoglioLavoro.h"
#include "gui/schizzo/EsportaSchizzo.h"
#include "gui/schizzo/FormEsportaInScala.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

class TestStampaInScala : public QObject
{
    Q_OBJECT
public:
    TestStampaInScala(CupsPrivato &cups, bool avviato) : m_cups(cups), m_avviato(avviato) {}

private slots:
    void initTestCase();
    void cleanup();
    void distanzeSullaCarta_data();
    void distanzeSullaCarta();
    void stampanteSenzaQuelCheServe_data();
    void stampanteSenzaQuelCheServe();

private:
    // Opens the sketch of a station with P1, P2 10 m east of it and P3 10 m
    // north of it, and chooses "Stampa in scala…" with these settings; the
    // dialog's button must read "Stampa".
    void stampa(const QString &scala, int carta, int orientamento);

    CupsPrivato &m_cups;
    bool m_avviato;
    QByteArray m_esportato;
};

void TestStampaInScala::initTestCase()
{
    QVERIFY2(m_avviato, qPrintable(m_cups.errore()));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext not found (package poppler-utils; scripts/install-deps.sh)");
}

void TestStampaInScala::cleanup()
{
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    FormCartPolar->ListBox1->svuota();
    FormCartPolar->RigaStazione.clear();
    FormCartPolar->hide();
}

void TestStampaInScala::stampa(const QString &scala, int carta, int orientamento)
{
    FoglioLavoro *f = FormCartPolar;
    QVERIFY(attivaFinestra(f));
    puntiDieciMetri(f, "P1", "P2", "P3");
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    QVERIFY(QTest::qWaitForWindowActive(s));
    QString pulsante, titolo;
    modali::quandoAperto([&](QWidget *w) {
        auto *d = qobject_cast<FormEsportaInScala *>(w);
        if (!d)
            return false;
        titolo = d->windowTitle();
        pulsante = d->BtnEsporta->objectName() + QLatin1Char(' ') + d->BtnEsporta->text();
        d->ComboScala->setCurrentText(scala);
        d->ComboCarta->setCurrentIndex(carta);
        d->ComboOrientamento->setCurrentIndex(orientamento);
        // The same sheet as a file, to compare the paper with.
        schizzo::ImpostazioniScala impostazioni;
        QString motivo;
        if (d->impostazioni(impostazioni, motivo))
            m_esportato =
                foglioInScala(s->Tela->disegno(), schizzo::PaginaInScala(impostazioni, s->Tela->vista().centro()),
                              CartiglioScala{d->titolo(), QDate::currentDate()}, QStringLiteral("pdf"));
        clic(d->BtnEsporta);
        return true;
    });
    QVERIFY(comandoDelMenu(s, QStringLiteral("Stampa in scala…")));
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(titolo, QStringLiteral("Stampa in scala"));
    QCOMPARE(pulsante, QStringLiteral("BtnStampa Stampa"));
    s->close();
}

void TestStampaInScala::distanzeSullaCarta_data()
{
    QTest::addColumn<QString>("scala");
    QTest::addColumn<int>("orientamento"); // 0 portrait, 1 landscape
    QTest::addColumn<double>("mmAttesi");  // 10 m on the paper
    QTest::newRow("1:500 A4 verticale") << "1:500" << 0 << 20.0;
    QTest::newRow("1:200 A4 orizzontale") << "1:200" << 1 << 50.0;
}

// The queue's printable area leaves 12.7 mm at the top and bottom, more
// than the sheet's own white border: the surveyor is told, answers
// "Stampa", and the sheet comes out whole in scale.
void TestStampaInScala::distanzeSullaCarta()
{
    QFETCH(QString, scala);
    QFETCH(int, orientamento);
    QFETCH(double, mmAttesi);
    const int prima = int(m_cups.documenti().size());
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    stampa(scala, 0, orientamento);
    const messaggi::Riquadro domanda = messaggi::ultimoRiquadro();
    QVERIFY2(domanda.testo.startsWith(QStringLiteral("La stampante zeq non stampa entro 12,7 mm dal bordo")),
             qPrintable(domanda.testo));
    QVERIFY(domanda.testo.contains(QStringLiteral("La scala non cambia.")));
    QTRY_COMPARE_WITH_TIMEOUT(int(m_cups.documenti().size()), prima + 1, 60000);

    const Lettura l = leggiPdf(m_cups.documenti().last());
    for (const char *n : {"P1", "P2", "P3", "S1"})
        QVERIFY2(l.parole.count(QString::fromLatin1(n)), n);
    // The paper as it comes out: A4, maybe turned by the queue for a
    // landscape sheet; the distances do not change with the turn.
    const QSizeF foglio = l.foglio.transposed().width() < l.foglio.width() ? l.foglio.transposed() : l.foglio;
    QVERIFY2(std::abs(foglio.width() - 210) < 0.5 && std::abs(foglio.height() - 297) < 0.5,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(l.foglio.width()).arg(l.foglio.height())));
    // Names of equal width (no kerning between their letters), so that a
    // word's corner stands at the same place from its start however the
    // queue turns the page.
    const QPointF a = l.parole.at(QStringLiteral("P1")), b = l.parole.at(QStringLiteral("P2")),
                  c = l.parole.at(QStringLiteral("P3"));
    const QPointF est = b - a, nord = c - a;
    const double lungoEst = std::hypot(est.x(), est.y()), lungoNord = std::hypot(nord.x(), nord.y());
    qInfo("%s: 10 m east %.4f mm, 10 m north %.4f mm (expected %.4f)", QTest::currentDataTag(), lungoEst, lungoNord,
          mmAttesi);
    QVERIFY2(std::abs(lungoEst - mmAttesi) < 0.01, qPrintable(QString::number(lungoEst, 'f', 4)));
    QVERIFY2(std::abs(lungoNord - mmAttesi) < 0.01, qPrintable(QString::number(lungoNord, 'f', 4)));
    // At right angles.
    QVERIFY(std::abs(est.x() * nord.x() + est.y() * nord.y()) < 0.01 * mmAttesi);

    // Upright, every word where "Esporta in scala…" puts it: the sheet's
    // corner is the paper's, not the printable area's.
    if (orientamento == 0) {
        QTemporaryDir cartella;
        QFile file(cartella.filePath(QStringLiteral("foglio.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(m_esportato) == m_esportato.size());
        file.close();
        const Lettura foglio = leggiPdf(file.fileName());
        for (const char *n : {"P1", "P2", "P3"}) {
            const QPointF d = l.parole.at(QString::fromLatin1(n)) - foglio.parole.at(QString::fromLatin1(n));
            QVERIFY2(std::hypot(d.x(), d.y()) < 0.05,
                     qPrintable(QStringLiteral("%1: %2, %3 mm").arg(n).arg(d.x()).arg(d.y())));
        }
    }
}

void TestStampaInScala::stampanteSenzaQuelCheServe_data()
{
    QTest::addColumn<int>("carta");
    QTest::addColumn<int>("risposta"); // to the question on the border
    QTest::addColumn<QString>("atteso");
    QTest::newRow("bordo: annulla") << 0 << int(QMessageBox::No)
                                    << QStringLiteral("La stampante zeq non stampa entro 12,7 mm");
    QTest::newRow("foglio A3 mancante") << 1 << int(QMessageBox::Ok)
                                        << QStringLiteral(
                                               "La stampante zeq non ha il foglio A3: scegliere un altro foglio");
}

// Nothing is sent: the surveyor said no, or the paper is not there (a
// smaller one would not be in scale with the settings chosen).
void TestStampaInScala::stampanteSenzaQuelCheServe()
{
    QFETCH(int, carta);
    QFETCH(int, risposta);
    QFETCH(QString, atteso);
    const int lavori = m_cups.lavori();
    const int prima = int(m_cups.documenti().size());
    messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(risposta));
    stampa(QStringLiteral("1:500"), carta, 0);
    QVERIFY2(messaggi::ultimoRiquadro().testo.startsWith(atteso), qPrintable(messaggi::ultimoRiquadro().testo));
    QTest::qWait(500);
    QCOMPARE(m_cups.lavori(), lavori);
    QCOMPARE(int(m_cups.documenti().size()), prima);
}

int main(int argc, char **argv)
{
    CupsPrivato cups; // before the application, so Qt asks this daemon
    qputenv("QT_QPA_PLATFORM", "offscreen");
    datiUtenteDiProva();
    Applicazione app(argc, argv);
    localeItaliano();
    const bool avviato = cups.avvia();
    creaFinestreProgramma();
    TestStampaInScala test(cups, avviato);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stampainscala.moc"
