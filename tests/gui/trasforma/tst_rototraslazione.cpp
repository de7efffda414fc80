// "Rototraslazione" as the user reaches it: from a listing's and from the
// database grid's context menu, the common points ticked and unticked, the
// moved points into the database, a CSV file and a cartesian listing.

#include "Ambiente.h"
#include "PuntiSuFile.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/trasforma/FormRototraslazione.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "scambio/CsvPunti.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The local survey and the map: a rotation of 50 gon and a shift into
// Gauss-Boaga-sized coordinates.  The map's D carries 30 cm on X.
constexpr double Ruota = 50 * 3.14159265358979323846 / 200;
constexpr double TX = 5034567.25, TY = 1512345.75;

QPointF inMappa(double x, double y)
{
    return {TX + x * std::cos(Ruota) - y * std::sin(Ruota), TY + x * std::sin(Ruota) + y * std::cos(Ruota)};
}

struct Locale
{
    const char *nome;
    double x, y;
};
const Locale Rilievo[] = {{"S", 0, 0},     {"A", 120, 10}, {"B", -35, 140}, {"C", -90, -80},
                          {"D", 60, -110}, {"N1", 15, 25}, {"N2", -40, 60}};

QList<PuntoNoto> mappa(bool errore)
{
    QList<PuntoNoto> p;
    for (const char *n : {"A", "B", "C", "D"}) {
        for (const Locale &l : Rilievo)
            if (qstrcmp(l.nome, n) == 0) {
                QPointF m = inMappa(l.x, l.y);
                if (errore && qstrcmp(n, "D") == 0)
                    m.rx() += 0.30;
                p.append({QString::fromLatin1(n), m.x(), m.y(), 12, QStringLiteral("fiduciale")});
            }
    }
    return p;
}

FormRototraslazione *apertaDa(QWidget *w)
{
    const auto finestre = w->findChildren<FormRototraslazione *>();
    return finestre.isEmpty() ? nullptr : finestre.last();
}

void esegui(QMenu &menu, const QString &testo)
{
    for (QAction *a : menu.actions())
        if (a->text() == testo)
            return a->trigger();
    QFAIL(qPrintable(QStringLiteral("voce assente: ") + testo));
}

} // namespace

class TestRototraslazione : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dalListato();
    void dallaSelezioneDelDatabase();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRototraslazione::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    database::impostaCartella(m_dir->path());
    messaggi::azzeraUltimoRiquadro();
}

void TestRototraslazione::cleanup()
{
    for (QWidget *w : {static_cast<QWidget *>(FormPolarCart), static_cast<QWidget *>(FormDBP)})
        for (FormRototraslazione *f : w->findChildren<FormRototraslazione *>())
            delete f;
    FormPolarCart->ListBox1->svuota();
    FormPolarCart->hide();
    FormDBP->hide();
    database::impostaCartella(QString());
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

void TestRototraslazione::dalListato()
{
    scriviDatabase(mappa(true));
    QStringList righe{listato::rigaStazione(QStringLiteral("S"), 0, 0)};
    for (const Locale &l : Rilievo)
        if (qstrcmp(l.nome, "S") != 0)
            righe << listato::rigaSeparatore()
                  << listato::rigaPuntoCartesiano(QString::fromLatin1(l.nome), numeri::fisso(l.x, 4),
                                                  numeri::fisso(l.y, 4));
    FormPolarCart->ListBox1->imposta(righe);
    FormPolarCart->show();

    QMenu menu;
    FormPolarCart->costruisciMenuListato(menu);
    esegui(menu, QStringLiteral("Rototraslazione…"));
    FormRototraslazione *f = apertaDa(FormPolarCart);
    QVERIFY(f);
    QVERIFY(f->LabelOrigine->text().contains(QLatin1String("(7)")));

    // The four common points, in the listing's order, all ticked; D is the
    // worst, in red and named beyond the tolerance.
    QCOMPARE(f->GrigliaComuni->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(f->GrigliaComuni->item(r, FormRototraslazione::CNome)->text(), QString(QChar('A' + r)));
        QCOMPARE(f->GrigliaComuni->item(r, FormRototraslazione::CUsa)->checkState(), Qt::Checked);
    }
    QVERIFY2(f->LabelRisultati->text().contains(QLatin1String("Scarto maggiore: D")),
             qPrintable(f->LabelRisultati->text()));
    QVERIFY(f->LabelFuori->text().startsWith(QLatin1String("D:")));
    QCOMPARE(f->GrigliaComuni->item(3, FormRototraslazione::CdX)->foreground().color(), QColor(0xc0, 0, 0));

    // D left out: the others fit to the micrometre, nothing red, the
    // rotation read in gon.
    f->GrigliaComuni->item(3, FormRototraslazione::CUsa)->setCheckState(Qt::Unchecked);
    QVERIFY(f->risultato());
    QCOMPARE(f->risultato()->usati, 3);
    QVERIFY(*f->risultato()->rms < 1e-6L);
    QVERIFY(f->LabelRisultati->text().contains(QLatin1String("Rotazione: 50,00000 gon")));
    QCOMPARE(f->GrigliaComuni->item(0, FormRototraslazione::CdX)->foreground().color(),
             f->GrigliaComuni->palette().color(QPalette::Text));
    QVERIFY(f->LabelFuori->text().contains(QLatin1String("D (escluso)")));

    // Into the database: the new points added with the map's coordinates,
    // the common ones listed as present and skipped.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    f->BtnDatabase->click();
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("aggiunti al database: 3")));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("A\nB\nC\nD")));
    const QList<PuntoNoto> dopo = leggiDatabase();
    QCOMPARE(dopo.size(), 7);
    for (int i = 4; i < 7; ++i) {
        const char *nome = i == 4 ? "S" : i == 5 ? "N1" : "N2";
        QCOMPARE(dopo[i].nome, QString::fromLatin1(nome));
        for (const Locale &l : Rilievo)
            if (qstrcmp(l.nome, nome) == 0) {
                const QPointF atteso = inMappa(l.x, l.y);
                QVERIFY(std::abs(dopo[i].x - atteso.x()) < 1e-6 && std::abs(dopo[i].y - atteso.y()) < 1e-6);
            }
    }

    // A CSV file and a cartesian listing of every point moved.
    const QString csv = m_dir->filePath(QStringLiteral("mossi.csv"));
    dialoghiFile::impostaProssimoNome(csv);
    f->BtnCsv->click();
    const csvPunti::Importazione letti = csvPunti::importa(leggiFile(csv), TRecordPunto());
    QCOMPARE(letti.record.size(), size_t(7));
    QCOMPARE(letti.record[6].Nome(), QStringLiteral("N2"));
    QVERIFY(std::abs(letti.record[6].X() - inMappa(-40, 60).x()) < 1e-6);

    const QString pc = m_dir->filePath(QStringLiteral("mossi.zeqpc"));
    dialoghiFile::impostaProssimoNome(pc);
    f->BtnListato->click();
    const QStringList listato = listato::carica(pc);
    QCOMPARE(listato.size(), 13);
    QVERIFY(listato[0].startsWith(QLatin1String("Stazione: S;")));
    QCOMPARE(listato::leggiRiga(listato[12]).campi.campo2, numeri::fisso(inMappa(-40, 60).x(), 4));
}

void TestRototraslazione::dallaSelezioneDelDatabase()
{
    // The local survey and the fiducials in one database, the common points
    // under the same names: the selected records move, the others are the
    // frame.
    QList<PuntoNoto> punti = mappa(false).mid(0, 3);
    for (const char *n : {"A", "B", "C", "N1"})
        for (const Locale &l : Rilievo)
            if (qstrcmp(l.nome, n) == 0)
                punti.append({QString::fromLatin1(n), l.x, l.y, 3, QStringLiteral("locale")});
    scriviDatabase(punti);
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));

    // Nothing selected: refused with the reason.
    QItemSelectionModel *s = FormDBP->SGrid->selectionModel();
    s->clearSelection();
    QMenu vuoto;
    FormDBP->costruisciMenuGriglia(vuoto);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(vuoto, QStringLiteral("Rototraslazione…"));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("Selezionare")));
    QVERIFY(!apertaDa(FormDBP));

    for (int r = 3; r < 7; ++r)
        s->select(FormDBP->SGrid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QMenu menu;
    FormDBP->costruisciMenuGriglia(menu);
    esegui(menu, QStringLiteral("Rototraslazione…"));
    FormRototraslazione *f = apertaDa(FormDBP);
    QVERIFY(f);
    QVERIFY2(f->LabelRiferimento->text().contains(QLatin1String("(3 punti)")),
             qPrintable(f->LabelRiferimento->text() + f->LabelOrigine->text()));
    QCOMPARE(f->GrigliaComuni->rowCount(), 3);
    f->ComboModello->setCurrentIndex(f->ComboModello->findData(int(trasforma::Modello::Similitudine)));
    QVERIFY(f->risultato());
    QCOMPARE(f->risultato()->ridondanza, 2);
    QVERIFY(f->LabelRisultati->text().contains(QLatin1String("Rotazione: 50,00000 gon")));

    // Two common points only: no redundancy, and the window says so.
    f->GrigliaComuni->item(2, FormRototraslazione::CUsa)->setCheckState(Qt::Unchecked);
    QCOMPARE(f->risultato()->ridondanza, 0);
    QVERIFY(f->LabelAvvisi->text().contains(QLatin1String("nulla li controlla")));
    // The affine needs a third: the reason in place of the result, nothing
    // to apply.
    f->ComboModello->setCurrentIndex(f->ComboModello->findData(int(trasforma::Modello::Affine)));
    QVERIFY(!f->risultato());
    QVERIFY(f->LabelRisultati->text().contains(QLatin1String("almeno 3")));
    QVERIFY(!f->BtnDatabase->isEnabled());
}

ZEQ_TEST_MAIN(TestRototraslazione)
#include "tst_rototraslazione.moc"
