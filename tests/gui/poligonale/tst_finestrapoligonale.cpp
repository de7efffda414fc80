// The "Poligonale" window: opened from the polar-to-cartesian worksheet's
// listing menu beside "Rilievo celerimetrico…" and from the main window's
// menu; a traverse's file shows its outcome, the tables (the blunder's row
// red) and the drawing; the report and the listings saved; a file that is
// no raw file leaves the window as it was; a refusal leaves no stale figures.

#include "Ambiente.h"
#include "DatiStrumento.h"
#include "database/DatabasePunti.h"
#include "gui/app/FormMain.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"

#include <QAction>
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
