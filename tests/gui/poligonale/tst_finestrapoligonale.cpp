// The "Poligonale" window: opened from the polar-to-cartesian worksheet's
// listing menu beside "Rilievo celerimetrico…" and from the main window's
// menu; a traverse's file shows its outcome, the tables (the blunder's row
// red) and the drawing; the report and the listings saved; a file that is
// no raw file leaves the window as it was; a refusal leaves no stale figures.

#include "Ambiente.h"
#include "DatiStrumento.h"
#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gui/app/FormMain.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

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
    QVERIFY(f->isVisible()); // the one window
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

ZEQ_TEST_MAIN(TestFinestraPoligonale)
#include "tst_finestrapoligonale.moc"
