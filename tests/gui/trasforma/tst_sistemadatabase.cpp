// The database's coordinate system through its window: chosen and stored
// beside the file, and the points converted into a new database file after
// the operation and its accuracy are shown.

#include "Ambiente.h"
#include "Modali.h"
#include "PuntiSuFile.h"
#include "gis/EsportaGis.h"
#include "gui/database/AnteprimaImportazione.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/trasforma/DialogoSistema.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "sistemi/Sistemi.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

void esegui(const QString &testo)
{
    QMenu menu;
    FormDBP->costruisciMenuGriglia(menu);
    for (QAction *a : menu.actions())
        if (a->text() == testo)
            return a->trigger();
    QFAIL(qPrintable(QStringLiteral("voce assente: ") + testo));
}

// Chooses `codice` in the next system dialog (by the list, or typed as
// another code) and accepts it.
void scegli(const QString &codice)
{
    modali::quandoAperto([codice](QWidget *w) {
        auto *d = qobject_cast<DialogoSistema *>(w);
        if (!d)
            return false;
        int i = d->ComboSistema->findData(codice);
        if (i < 0) {
            i = d->ComboSistema->count() - 1;
            d->EditCodice->setText(codice);
        }
        d->ComboSistema->setCurrentIndex(i);
        d->accept();
        return true;
    });
}

// Rome and Milan in RDN2008 / UTM 32N, as cs2cs gives them from their
// latitude and longitude.
const QList<PuntoNoto> InUtm = {{QStringLiteral("Roma"), 4644898.280516, 790023.481208, 1, QStringLiteral("a")},
                                {QStringLiteral("Milano"), 5034536.796129, 514853.495941, 2, QString()}};

} // namespace

class TestSistemaDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sistemaAccantoAlFile();
    void codiceMostrato_data();
    void codiceMostrato();
    void conversioneInUnNuovoFile();
    void datumSenzaGriglieChiedeConferma();
    void databaseLocaleRifiutato();
    void esportaGis();
    void importaGis();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSistemaDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    database::impostaCartella(m_dir->path());
    scriviDatabase(InUtm);
    messaggi::azzeraUltimoRiquadro();
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
    // The grid selects its first row on showing: no question of selection
    // or whole file unless a test makes one.
    FormDBP->SGrid->clearSelection();
}

void TestSistemaDatabase::cleanup()
{
    FormDBP->hide();
    database::impostaCartella(QString());
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
}

// The code field, greyed for a system of the list, shows that system's code;
// the example code only where a code is to be typed.
void TestSistemaDatabase::codiceMostrato_data()
{
    QTest::addColumn<QString>("voce");
    QTest::addColumn<bool>("attivo");
    QTest::addColumn<QString>("mostrato");
    QTest::newRow("Gauss-Boaga Ovest") << "EPSG:3003" << false << "EPSG:3003";
    QTest::newRow("UTM 33N") << "EPSG:6708" << false << "EPSG:6708";
    QTest::newRow("locale") << "" << false << "";
    QTest::newRow("altro codice") << "altro" << true << "EPSG:6707";
}

void TestSistemaDatabase::codiceMostrato()
{
    QFETCH(QString, voce);
    QFETCH(bool, attivo);
    QFETCH(QString, mostrato);
    DialogoSistema d(nullptr, QStringLiteral("Sistema"), std::nullopt, true);
    int indice = -1;
    for (int i = 0; i < d.ComboSistema->count(); ++i)
        if (voce == QLatin1String("altro") ? i == d.ComboSistema->count() - 1
            : voce.isEmpty()               ? i == 0
                                           : d.ComboSistema->itemData(i).toString() == voce)
            indice = i;
    QVERIFY(indice >= 0);
    d.ComboSistema->setCurrentIndex(indice);
    QCOMPARE(d.EditCodice->isEnabled(), attivo);
    QCOMPARE(d.EditCodice->text(), QString());
    QCOMPARE(d.EditCodice->placeholderText(), mostrato);
}

void TestSistemaDatabase::sistemaAccantoAlFile()
{
    const QByteArray prima = leggiFile(database::percorso());
    scegli(QStringLiteral("EPSG:6707"));
    esegui(QStringLiteral("Sistema di coordinate…"));
    QCOMPARE(sistemi::leggiSistema(database::percorso()), std::optional<QString>(QStringLiteral("EPSG:6707")));
    QCOMPARE(leggiFile(database::percorso()), prima); // the records untouched
    // Any code, typed.
    scegli(QStringLiteral("epsg:3065"));
    esegui(QStringLiteral("Sistema di coordinate…"));
    QCOMPARE(sistemi::leggiSistema(database::percorso()), std::optional<QString>(QStringLiteral("EPSG:3065")));
}

void TestSistemaDatabase::conversioneInUnNuovoFile()
{
    sistemi::scriviSistema(database::percorso(), QStringLiteral("EPSG:6707"));
    const QString nuovo = m_dir->filePath(QStringLiteral("geografiche.zqpt"));
    scegli(QStringLiteral("EPSG:6706"));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok); // the operation shown
    dialoghiFile::impostaProssimoNome(nuovo);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok); // done
    esegui(QStringLiteral("Converti in altro sistema…"));
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QLatin1String("2 punti convertiti")),
             qPrintable(messaggi::ultimoRiquadro().testo));

    // Latitude in X, longitude in Y; names, sheets and notes as they were.
    database::impostaCartella(m_dir->path()); // unchanged: the new file is apart
    QFile f(nuovo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray dati = f.readAll();
    QCOMPARE(dati.size(), 2 * TRecordPunto::Dimensione);
    const PuntoNoto roma = puntoDi(recordDaByte(dati.left(TRecordPunto::Dimensione)));
    const PuntoNoto milano = puntoDi(recordDaByte(dati.mid(TRecordPunto::Dimensione)));
    QCOMPARE(roma.nome, QStringLiteral("Roma"));
    QVERIFY(std::abs(roma.x - 41.9028) < 1e-8 && std::abs(roma.y - 12.4964) < 1e-8);
    QVERIFY(std::abs(milano.x - 45.4642) < 1e-8 && std::abs(milano.y - 9.19) < 1e-8);
    QCOMPARE(roma.foglio, 1);
    QCOMPARE(roma.note, QStringLiteral("a"));
    QCOMPARE(sistemi::leggiSistema(nuovo), std::optional<QString>(QStringLiteral("EPSG:6706")));
    QCOMPARE(leggiDatabase(), InUtm);

    // Part of the grid selected: the user says which, here the selection.
    const QString solo = m_dir->filePath(QStringLiteral("solo.zqpt"));
    FormDBP->SGrid->selectionModel()->select(FormDBP->SGrid->model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    scegli(QStringLiteral("EPSG:6706"));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    dialoghiFile::impostaProssimoNome(solo);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(QStringLiteral("Converti in altro sistema…"));
    QFile s(solo);
    QVERIFY(s.open(QIODevice::ReadOnly));
    const QByteArray uno = s.readAll();
    QCOMPARE(uno.size(), TRecordPunto::Dimensione);
    QCOMPARE(puntoDi(recordDaByte(uno)).nome, QStringLiteral("Milano"));
}

void TestSistemaDatabase::datumSenzaGriglieChiedeConferma()
{
    // To Gauss-Boaga: a datum change of metres without the national grid,
    // named before anything is written; "Annulla" writes nothing.
    sistemi::scriviSistema(database::percorso(), QStringLiteral("EPSG:6707"));
    scegli(QStringLiteral("EPSG:3003"));
    messaggi::impostaProssimaRisposta(QMessageBox::Cancel);
    esegui(QStringLiteral("Converti in altro sistema…"));
    const messaggi::Riquadro r = messaggi::ultimoRiquadro();
    QVERIFY2(r.testo.contains(QLatin1String("peggiore di 1 m")) || r.testo.contains(QLatin1String("sconosciuta")),
             qPrintable(r.testo));
    QVERIFY(r.testiPulsanti.contains(QStringLiteral("Converti comunque")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2); // the database and its system file
}

void TestSistemaDatabase::databaseLocaleRifiutato()
{
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(QStringLiteral("Converti in altro sistema…"));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("sistema locale")));
}

void TestSistemaDatabase::esportaGis()
{
    // The database in UTM out to KML: converted to WGS84 (1 m, no question)
    // and read back by GDAL's own reader.
    sistemi::scriviSistema(database::percorso(), QStringLiteral("EPSG:6707"));
    const QString kml = m_dir->filePath(QStringLiteral("punti.kml"));
    dialoghiFile::impostaProssimoNome(kml);
    esegui(QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"));
    QProcess ogr;
    ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-ro"), kml});
    if (!ogr.waitForStarted())
        QSKIP("ogrinfo is not installed");
    QVERIFY(ogr.waitForFinished());
    const QString testo = QString::fromUtf8(ogr.readAllStandardOutput());
    QVERIFY2(testo.contains(QLatin1String("Feature Count: 2")), qPrintable(testo));
    QVERIFY2(testo.contains(QLatin1String("POINT (12.4964")) || testo.contains(QLatin1String("POINT (12.4963")),
             qPrintable(testo));

    // A listing's points carry no system: it is asked, the database's
    // offered; a GeoPackage keeps it.
    FormPolarCart->ListBox1->imposta(
        {listato::rigaStazione(QStringLiteral("S"), 4644898.28, 790023.48), listato::rigaSeparatore(),
         listato::rigaPuntoCartesiano(QStringLiteral("P"), QStringLiteral("4644900,5"), QStringLiteral("790020,25"))});
    const QString gpkg = m_dir->filePath(QStringLiteral("listato.gpkg"));
    scegli(QStringLiteral("EPSG:6707"));
    dialoghiFile::impostaProssimoNome(gpkg);
    QMenu menu;
    FormPolarCart->costruisciMenuListato(menu);
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"))
            a->trigger();
    FormPolarCart->ListBox1->svuota();
    ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-ro"), gpkg});
    QVERIFY(ogr.waitForFinished());
    const QString g = QString::fromUtf8(ogr.readAllStandardOutput());
    QVERIFY2(g.contains(QLatin1String("POINT (790020.25 4644900.5)")), qPrintable(g));
    QVERIFY2(g.contains(QLatin1String("RDN2008 / UTM zone 32N")), qPrintable(g));

    // A local database: refused, no file.
    sistemi::scriviSistema(database::percorso(), std::nullopt);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("sistema locale")));
}

void TestSistemaDatabase::importaGis()
{
    // A GeoPackage in geographic RDN2008 into the database in UTM 32N:
    // converted (formulas only, asked with OK), then the CSV import's
    // preview; a name the database holds is passed over as there.
    sistemi::scriviSistema(database::percorso(), QStringLiteral("EPSG:6707"));
    TRecordPunto nuovo, doppio;
    nuovo.setNome(QStringLiteral("Nuovo"));
    nuovo.setX(41.9028);
    nuovo.setY(12.4964);
    nuovo.setFoglio(9);
    nuovo.setNote(QStringLiteral("da GIS"));
    doppio.setNome(QStringLiteral("Milano"));
    doppio.setX(45.4642);
    doppio.setY(9.19);
    const QString gpkg = m_dir->filePath(QStringLiteral("altrui.gpkg"));
    gis::esporta(gis::Formato::GeoPackage, gpkg, {nuovo, doppio}, QStringLiteral("EPSG:6706"));

    dialoghiFile::impostaProssimoNome(gpkg);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    modali::quandoAperto([](QWidget *w) {
        auto *d = qobject_cast<AnteprimaImportazione *>(w);
        if (d)
            d->accept();
        return d != nullptr;
    });
    esegui(QStringLiteral("Importa punti da GeoPackage / Shapefile / GeoJSON…"));
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("EPSG:6706")));
    const QList<PuntoNoto> dopo = leggiDatabase();
    QCOMPARE(dopo.size(), 3);
    QCOMPARE(dopo[2].nome, QStringLiteral("Nuovo"));
    QVERIFY2(std::abs(dopo[2].x - 4644898.2805) < 0.001 && std::abs(dopo[2].y - 790023.4812) < 0.001,
             qPrintable(toString(dopo[2])));
    QCOMPARE(dopo[2].foglio, 9);
    QCOMPARE(dopo[2].note, QStringLiteral("da GIS"));

    // A local database takes no file in a system.
    sistemi::scriviSistema(database::percorso(), std::nullopt);
    dialoghiFile::impostaProssimoNome(gpkg);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(QStringLiteral("Importa punti da GeoPackage / Shapefile / GeoJSON…"));
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QLatin1String("sistema locale")));
    QCOMPARE(leggiDatabase().size(), 3);
}

ZEQ_TEST_MAIN(TestSistemaDatabase)
#include "tst_sistemadatabase.moc"
