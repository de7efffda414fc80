// The "Poligonale" window: opened from the polar-to-cartesian worksheet's
// listing menu beside "Rilievo celerimetrico…" and from the main window's
// menu; a traverse's file shows its outcome, the tables (the blunder's row
// red) and the drawing; the report and the listings saved; a file that is
// no raw file leaves the window as it was; a refusal leaves no stale figures;
// the network opens in the sketch, drawn as the report draws it, and follows
// the window's computations; each station's listing goes into the worksheet
// as the survey window sends a set-up's.

#include "Ambiente.h"
#include "DatiStrumento.h"
#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gui/app/FormMain.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/poligonale/RelazionePdf.h"
#include "gui/schizzo/EsportaSchizzo.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "schizzo/Tavolozza.h"
#include "poligonale/TestoPoligonale.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

class TestFinestraPoligonale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dalMenu();
    void traverso();
    void errore();
    void memorizza();
    void fileNonLeggibile();
    void precisioneNonValida();
    void databaseDiscorde_data();
    void databaseDiscorde();
    void schizzoDellaRete();
    void aggiungiAlListato_data();
    void aggiungiAlListato();
    void stazionePerStazione_data();
    void stazionePerStazione();
    void sospesaNonVaNelListato();

private:
    QTemporaryDir m_cartella;
};

void TestFinestraPoligonale::initTestCase()
{
    database::impostaCartella(m_cartella.path());
}

void TestFinestraPoligonale::cleanupTestCase()
{
    database::impostaCartella(QString());
}

void TestFinestraPoligonale::dalMenu()
{
    QMenu menu;
    FormPolarCart->costruisciMenuListato(menu);
    QStringList voci;
    for (QAction *a : menu.actions())
        voci << a->text();
    const qsizetype rilievo = voci.indexOf(QStringLiteral("Rilievo celerimetrico…"));
    QVERIFY(rilievo >= 0);
    QCOMPARE(voci.value(rilievo + 1), QStringLiteral("Poligonale…"));
    menu.actions()[rilievo + 1]->trigger();
    FormPoligonale *f = FormPolarCart->findChild<FormPoligonale *>();
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->windowTitle(), QStringLiteral("Poligonale"));
    f->hide();

    QAction *principale = FormMain->findChild<QAction *>(QStringLiteral("AzionePoligonale"));
    QVERIFY(principale && FormMain->actions().contains(principale));
    principale->trigger();
    QVERIFY(f->isVisible());                    // the one window
    QCOMPARE(f->parentWidget(), FormPolarCart); // beside the worksheet whose listing it fills
    f->hide();
}

void TestFinestraPoligonale::traverso()
{
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    dialoghiFile::impostaProssimoNome(dati("poligonale-collegata.gsi"));
    f->BtnApri->click();
    QVERIFY2(f->LabelEsito->text().contains(QStringLiteral("Esito: accettabile")), qPrintable(f->LabelEsito->text()));
    QVERIFY(f->LabelEsito->text().contains(QStringLiteral("Chiusura angolare")));
    QCOMPARE(f->GrigliaPunti->rowCount(), 11);
    QCOMPARE(f->GrigliaOsservazioni->rowCount(), 26);
    QVERIFY(f->BtnSalva->isEnabled());

    const QString pdf = m_cartella.filePath(QStringLiteral("relazione.pdf"));
    dialoghiFile::impostaProssimoNome(pdf);
    f->BtnSalva->click();
    QVERIFY(QFile::exists(pdf));
    // S2's listing: its station line, then S1 and S3 (a separator and a point line each).
    QCOMPARE(listato::carica(m_cartella.filePath(QStringLiteral("S2.zeqpc"))).size(), 5);
    QVERIFY(f->grab().width() > 0);
}

void TestFinestraPoligonale::errore()
{
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    f->apriFile(dati("poligonale-errore.gsi"));
    QVERIFY(f->LabelEsito->text().contains(QStringLiteral("Probabile errore grossolano")));
    bool rossa = false;
    for (int r = 0; r < f->GrigliaOsservazioni->rowCount(); ++r)
        if (f->GrigliaOsservazioni->item(r, 0)->text() == QStringLiteral("S2") &&
            f->GrigliaOsservazioni->item(r, 1)->text() == QStringLiteral("Q") &&
            f->GrigliaOsservazioni->item(r, 2)->text() == QStringLiteral("Direzione"))
            rossa = f->GrigliaOsservazioni->item(r, 4)->foreground().color() == QColor(200, 0, 0);
    QVERIFY(rossa);
}

void TestFinestraPoligonale::memorizza()
{
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    // A hanging traverse not insisted on gives nothing to store.
    f->CheckInsisti->setChecked(false);
    f->apriFile(dati("poligonale-sospesa.gsi"));
    QVERIFY(!f->BtnMemorizza->isEnabled());
    QVERIFY_THROWS_EXCEPTION(Errore, f->memorizza());
    QVERIFY(LeggiPunti()->empty());

    f->apriFile(dati("poligonale-collegata.gsi"));
    QVERIFY(f->BtnMemorizza->isEnabled());
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->BtnMemorizza->click();
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Punti memorizzati nel database: 7.")),
             qPrintable(messaggi::ultimoRiquadro().testo));
    const auto punti = LeggiPunti();
    QVERIFY(punti);
    QStringList nomi;
    for (const TRecordPunto &r : *punti) {
        nomi << r.Nome();
        for (const poligonale::PuntoRisultato &p : f->esito()->punti)
            if (p.nome == r.Nome())
                QVERIFY(std::abs(r.X() - double(p.xy.X)) < 0.0005 && std::abs(r.Y() - double(p.xy.Y)) < 0.0005);
    }
    nomi.sort();
    QCOMPARE(nomi, (QStringList{"P1", "P2", "P3", "P4", "S1", "S2", "S3"})); // the known ones are not stored again
    // A second time: nothing stored twice.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->BtnMemorizza->click();
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Punti memorizzati nel database: 0.")));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Già presenti nel database")));
    QCOMPARE(LeggiPunti()->size(), size_t(7));
    for (const QString &n : nomi) // the next cases start from the empty database
        CancellaPunto(n);
}

void TestFinestraPoligonale::fileNonLeggibile()
{
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    f->apriFile(dati("poligonale-collegata.gsi"));
    const QString prima = f->LabelFile->text();
    QFile altro(m_cartella.filePath(QStringLiteral("nota.gsi")));
    QVERIFY(altro.open(QIODevice::WriteOnly));
    altro.write("non sono un file grezzo\n");
    altro.close();
    dialoghiFile::impostaProssimoNome(altro.fileName());
    messaggi::azzeraUltimoRiquadro();
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->BtnApri->click(); // the error report, and nothing else
    QVERIFY(!messaggi::ultimoRiquadro().testo.isEmpty());
    QCOMPARE(f->LabelFile->text(), prima);
    QCOMPARE(f->GrigliaOsservazioni->rowCount(), 26);
}

// A known point both in the database and in the file: the database's pair
// is used, and where the two are more than 1 mm apart the window says so,
// above the tabs and in the report's text, as the command line does.
void TestFinestraPoligonale::databaseDiscorde_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("detto");
    QTest::newRow("X e Y scambiate") << "RA" << 1890.0 << 5310.0 << true;
    QTest::newRow("un metro a nord") << "B" << 5042.903 << 2609.538 << true;
    QTest::newRow("mezzo millimetro") << "A" << 5000.0005 << 2000.0 << false;
}

void TestFinestraPoligonale::databaseDiscorde()
{
    QFETCH(QString, nome);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, detto);
    TRecordPunto r;
    r.setNome(nome);
    r.setX(x);
    r.setY(y);
    AggiungiPunto(r);
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    f->apriFile(dati("poligonale-collegata.gsi"));
    CancellaPunto(nome); // the next cases start from the empty database
    const QString riga = QStringLiteral("Punto %1: coordinate diverse nel database").arg(nome);
    QCOMPARE(f->LabelEsito->text().contains(riga), detto);
    QCOMPARE(poligonale::testoPoligonale(*f->esito(), QStringLiteral("x")).avvisi.join(u'\n').contains(riga), detto);
    for (const poligonale::PuntoRisultato &p : f->esito()->punti)
        if (p.nome == nome)
            QVERIFY(std::abs(double(p.xy.X) - x) < 1e-6 && std::abs(double(p.xy.Y) - y) < 1e-6);
}

void TestFinestraPoligonale::precisioneNonValida()
{
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    f->apriFile(dati("poligonale-collegata.gsi"));
    f->EditPrecisione->setText(QStringLiteral("tre"));
    messaggi::azzeraUltimoRiquadro();
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->BtnCalcola->click();
    QVERIFY(!messaggi::ultimoRiquadro().testo.isEmpty());
    // The figures of before stay, for the precision they were computed with.
    QCOMPARE(f->GrigliaOsservazioni->rowCount(), 26);
    f->EditPrecisione->setText(QStringLiteral("3 2 2 1"));
}

namespace {

// Pixels of the ellipses' red in an image of the sketch.
int pixelEllisse(const QImage &immagine)
{
    const QColor rosso(QRgb(schizzo::tavolozza::Ellisse));
    int n = 0;
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = 0; x < immagine.width(); ++x) {
            const QColor c = immagine.pixelColor(x, y);
            n += std::abs(c.red() - rosso.red()) < 25 && c.green() < 40 && c.blue() < 40;
        }
    return n;
}

// The worksheet emptied, as "Nuova Stazione" answered Ok does.
void svuotaFoglio()
{
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    FormPolarCart->LMDButton1Click();
    FormPolarCart->hide();
}

// What the worksheet must hold once it has a set-up's listing: its station
// where the window put it, then the listing written beside the report.
QStringList listatoAtteso(const poligonale::Esito &e, int messa)
{
    const auto polari = poligonale::listatiPolari(e);
    const auto righe = poligonale::listatiPoligonale(e)[size_t(messa)].righe;
    return QStringList{listato::rigaStazione(polari[size_t(messa)].stazione, numeri::leggi(polari[size_t(messa)].x),
                                             numeri::leggi(polari[size_t(messa)].y))} +
           righe.mid(1);
}

} // namespace

void TestFinestraPoligonale::schizzoDellaRete()
{
    {
        // Nothing computed: the entry is there, disabled, and the command
        // refuses with the reason.
        FormPoligonale vuota;
        QMenu menu;
        vuota.costruisciMenuDisegno(menu);
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions()[0]->text(), QStringLiteral("Schizzo della rete…"));
        QVERIFY(!menu.actions()[0]->isEnabled());
        QVERIFY_THROWS_EXCEPTION(Errore, vuota.mostraSchizzo());
        QVERIFY(!FormSchizzo::di(&vuota));
    }

    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart);
    f->EditPrecisione->setText(QStringLiteral("3 2 2 1"));
    f->apriFile(dati("poligonale-collegata.gsi"));
    QMenu menu;
    f->costruisciMenuDisegno(menu);
    QVERIFY(menu.actions()[0]->isEnabled());
    menu.actions()[0]->trigger();
    FormSchizzo *s = FormSchizzo::di(f);
    QVERIFY(s && s->isVisible());
    QCOMPARE(s->windowTitle(), QStringLiteral("Schizzo"));

    // Every station of the network a station of the sketch, the others its
    // points; one ellipse per new point and a mark on each fixed one; the
    // factor the report's drawing states, written on the sketch.
    const schizzo::Disegno &d = s->Tela->disegno();
    QVERIFY(d.rete);
    int stazioni = 0, noti = 0, nuovi = 0;
    for (const poligonale::PuntoRisultato &p : f->esito()->punti) {
        stazioni += p.stazione;
        noti += p.noto;
        nuovi += !p.noto;
    }
    QCOMPARE(int(d.quanteStazioni()), stazioni);
    QCOMPARE(int(d.punti.size()), int(f->esito()->punti.size()) - stazioni);
    const relazionePoligonale::ScalaDisegno report = relazionePoligonale::scalaDisegno(*f->esito(), 180, 230);
    QCOMPARE(d.rete->ingrandimento, double(report.ingrandimento));
    QVERIFY(report.ingrandimento > 1);
    const schizzo::Fotogramma fotogramma = schizzo::componi(d, s->Tela->vista());
    QCOMPARE(int(fotogramma.ellissi.size()), nuovi);
    QCOMPARE(int(fotogramma.noti.size()), noti);
    QCOMPARE(fotogramma.lati.size(), size_t(f->esito()->figure.vertici.size() - 1));
    QCOMPARE(
        fotogramma.legenda,
        QStringLiteral("Ellissi d'errore standard ingrandite %1 volte").arg(numeri::fisso(report.ingrandimento, 0)));
    QVERIFY(pixelEllisse(s->Tela->immagine()) > 50);
    QVERIFY(s->LabelNota->text().isEmpty());

    // Zoomed in, then computed again with a coarser precision: the view
    // stays, the ellipses are the new ones.
    const QPointF centro(s->Tela->width() / 2.0, s->Tela->height() / 2.0);
    QWheelEvent rotella(centro, s->Tela->mapToGlobal(centro), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(s->Tela, &rotella);
    QVERIFY(s->Tela->vistaMossa());
    const double scala = s->Tela->vista().scala();
    const double primaA = d.rete->punti[2].ellisseA;
    f->EditPrecisione->setText(QStringLiteral("6 4 4 2"));
    f->BtnCalcola->click();
    QCOMPARE(s->Tela->vista().scala(), scala);
    const schizzo::Disegno &dopo = s->Tela->disegno();
    QVERIFY(dopo.rete);
    for (size_t i = 0; i < dopo.rete->punti.size(); ++i)
        if (!f->esito()->punti[i].noto)
            QCOMPARE(dopo.rete->punti[i].ellisseA, double(f->esito()->punti[i].ellisseA));
    QVERIFY(dopo.rete->punti[2].ellisseA > 1.5 * primaA);

    // The sheet to scale draws the network too, the factor in its title block.
    const QString svg = m_cartella.filePath(QStringLiteral("rete.svg"));
    schizzo::ImpostazioniScala i;
    i.denominatore = 1000;
    ::esportaInScala(svg, dopo, schizzo::PaginaInScala(i, dopo.limiti().center()),
                     CartiglioScala{s->titoloProposto(), QDate(2027, 1, 1)});
    QFile foglio(svg);
    QVERIFY(foglio.open(QIODevice::ReadOnly));
    const QByteArray testo = foglio.readAll();
    QVERIFY(testo.contains("ingrandite"));
    QVERIFY(testo.contains("#c80000"));

    // A file that cannot be adjusted (no known point): no stale network
    // in the sketch either.
    QFile grezzo(dati("poligonale-collegata.gsi"));
    QVERIFY(grezzo.open(QIODevice::ReadOnly));
    QByteArray senzaNoti;
    for (const QByteArray &riga : grezzo.readAll().split('\n'))
        if (!riga.contains("81..18"))
            senzaNoti += riga + '\n';
    QFile altro(m_cartella.filePath(QStringLiteral("senza-noti.gsi")));
    QVERIFY(altro.open(QIODevice::WriteOnly));
    altro.write(senzaNoti);
    altro.close();
    QVERIFY_THROWS_EXCEPTION(Errore, f->apriFile(altro.fileName()));
    QVERIFY(!s->Tela->disegno().rete);
    QVERIFY(s->Tela->disegno().punti.empty());

    // Gone with its window.
    f->hide();
    QVERIFY(!s->isVisible());
    f->EditPrecisione->setText(QStringLiteral("3 2 2 1"));
}

void TestFinestraPoligonale::aggiungiAlListato_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("messa");
    QTest::addColumn<QString>("stazione");
    QTest::newRow("collegata, sul punto noto di partenza") << "poligonale-collegata.gsi" << 0 << "A";
    QTest::newRow("collegata, stazione intermedia") << "poligonale-collegata.gsi" << 2 << "S2";
    QTest::newRow("collegata, sul punto noto d'arrivo") << "poligonale-collegata.gsi" << 4 << "B";
    QTest::newRow("chiusa") << "poligonale-chiusa.gsi" << 3 << "S3";
    QTest::newRow("stazioni libere") << "stazioni-libere.gsi" << 1 << "F2";
}

// The station chosen beside the button into an empty worksheet: every point
// of its listing computed there from the texts sent, to the millimetre of
// the listing saved beside the report; the worksheet in front, the last
// line chosen; the selector on the next station.
void TestFinestraPoligonale::aggiungiAlListato()
{
    QFETCH(QString, file);
    QFETCH(int, messa);
    QFETCH(QString, stazione);
    svuotaFoglio();
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart, FormPolarCart);
    f->CheckInsisti->setChecked(false);
    f->apriFile(dati(file.toUtf8().constData()));
    QVERIFY(f->BtnAggiungi->isEnabled());
    QCOMPARE(f->ComboListato->count(), int(f->esito()->rete.rete.messe.size()));
    f->ComboListato->setCurrentIndex(messa);
    QVERIFY2(f->ComboListato->currentText().startsWith(stazione + QStringLiteral(" (")),
             qPrintable(f->ComboListato->currentText()));
    messaggi::azzeraUltimoRiquadro();
    clic(f->BtnAggiungi);
    QVERIFY2(messaggi::ultimoRiquadro().testo.isEmpty(), qPrintable(messaggi::ultimoRiquadro().testo));
    const QStringList righe = FormPolarCart->ListBox1->righe();
    QCOMPARE(righe, listatoAtteso(*f->esito(), messa));
    QVERIFY(righe.size() > 1);
    QCOMPARE(FormPolarCart->EditNomeStaz->text(), stazione);
    QVERIFY(FormPolarCart->isVisible());
    QCOMPARE(FormPolarCart->ListBox1->currentIndex().row(), int(righe.size()) - 1);
    const int prossima = std::min(messa + 1, f->ComboListato->count() - 1);
    QCOMPARE(f->ComboListato->currentIndex(), prossima);
    f->calcola(); // computed again, the choice stays
    QCOMPARE(f->ComboListato->currentIndex(), prossima);
    f->hide();
}

void TestFinestraPoligonale::stazionePerStazione_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("nuova stazione") << int(QMessageBox::Ok);
    QTest::newRow("listato tenuto") << int(QMessageBox::Cancel);
}

// The button again, on the next station: the worksheet's own question; Ok
// and the listing is the next station's, Cancel and it stays as it was.
void TestFinestraPoligonale::stazionePerStazione()
{
    QFETCH(int, risposta);
    svuotaFoglio();
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart, FormPolarCart);
    f->apriFile(dati("poligonale-collegata.gsi"));
    f->ComboListato->setCurrentIndex(1);
    clic(f->BtnAggiungi);
    const QStringList prima = FormPolarCart->ListBox1->righe();
    QCOMPARE(prima, listatoAtteso(*f->esito(), 1));
    QCOMPARE(f->ComboListato->currentIndex(), 2);
    messaggi::impostaProssimaRisposta(QMessageBox::StandardButton(risposta));
    clic(f->BtnAggiungi);
    QCOMPARE(messaggi::ultimoRiquadro().testo, FoglioLavoro::TestoNuovaStazione);
    QCOMPARE(FormPolarCart->ListBox1->righe(), risposta == QMessageBox::Ok ? listatoAtteso(*f->esito(), 2) : prima);
    f->hide();
}

// A hanging traverse not insisted on gives nothing to the worksheet, as it
// gives nothing to the database; insisted on, it does.
void TestFinestraPoligonale::sospesaNonVaNelListato()
{
    svuotaFoglio();
    FormPoligonale *f = FormPoligonale::mostra(FormPolarCart, FormPolarCart);
    f->CheckInsisti->setChecked(false);
    f->apriFile(dati("poligonale-sospesa.gsi"));
    QVERIFY(!f->BtnAggiungi->isEnabled());
    QVERIFY(!f->ComboListato->isEnabled());
    QVERIFY_THROWS_EXCEPTION(Errore, f->aggiungiAlListato(0));
    QVERIFY(FormPolarCart->ListBox1->righe().isEmpty());

    f->CheckInsisti->setChecked(true);
    f->calcola();
    QVERIFY(f->BtnAggiungi->isEnabled());
    f->aggiungiAlListato(1);
    QCOMPARE(FormPolarCart->ListBox1->righe(), listatoAtteso(*f->esito(), 1));
    f->CheckInsisti->setChecked(false);
    f->hide();
}

ZEQ_TEST_MAIN(TestFinestraPoligonale)
#include "tst_finestrapoligonale.moc"
