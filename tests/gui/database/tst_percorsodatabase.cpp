// Where the database file lives: in the user's data folder for an installed
// program, whoever runs it and whether or not its folder can be written;
// beside the executable for one run from its build folder or a folder of its
// own.
#include "Ambiente.h"
#include "SolaLettura.h"
#include "base/Avvisi.h"
#include "database/DatabasePunti.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

class TestPercorsoDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void doveSiCrea_data();
    void doveSiCrea();
    void cartellaDatiImpossibile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_programma; // stands in for the executable's folder
    QString m_dati;      // XDG_DATA_HOME
    QStringList m_avvisi;
};

void TestPercorsoDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_programma = m_dir->filePath(QStringLiteral("bin"));
    m_dati = m_dir->filePath(QStringLiteral("dati"));
    QVERIFY(QDir().mkpath(m_programma));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dati));
    database::impostaCartella(m_programma);
    m_avvisi.clear();
    avvisi::impostaGestoreErrori([this](const QString &t) { m_avvisi << t; });
}

void TestPercorsoDatabase::cleanup()
{
    database::impostaCartella(QString());
    m_dir.reset();
}

void TestPercorsoDatabase::doveSiCrea_data()
{
    QTest::addColumn<bool>("installato");
    QTest::addColumn<bool>("solaLettura");
    QTest::addColumn<bool>("nelleDati");
    QTest::newRow("cartella del programma scrivibile") << false << false << false;
    // Root runs an installed program with /usr/bin writable to it.
    QTest::newRow("installato, cartella scrivibile") << true << false << true;
    QTest::newRow("installato, cartella in sola lettura") << true << true << true;
}

// The first database action creates the file (and the data folder) in the
// one place; the other place stays untouched, the window's grid hint names
// the file, and the points read back.
void TestPercorsoDatabase::doveSiCrea()
{
    QFETCH(bool, installato);
    QFETCH(bool, solaLettura);
    QFETCH(bool, nelleDati);
    if (installato) {
        // What the package installs beside bin/.
        const QString voce = m_dir->filePath(QStringLiteral("share/applications/it.zeqombrex.ZeqOmbrex.desktop"));
        QVERIFY(QDir().mkpath(QFileInfo(voce).path()));
        QFile f(voce);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<CartellaSolaLettura> protezione;
    if (solaLettura) {
        protezione = std::make_unique<CartellaSolaLettura>(m_programma);
        if (!protezione->errore().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no read-only folder here: ") + protezione->errore()));
        QVERIFY(!QFile(m_programma + QStringLiteral("/prova")).open(QIODevice::WriteOnly));
    }
    const QString accanto = m_programma + QStringLiteral("/Database.zqpt");
    const QString neiDati = m_dati + QStringLiteral("/zeqombrex/Database.zqpt");
    const QString atteso = nelleDati ? neiDati : accanto;

    QCOMPARE(database::percorso(), atteso);
    QVERIFY(!QFile::exists(atteso));
    TRecordPunto r;
    r.setNome(QStringLiteral("Pilastro"));
    r.setX(12.5);
    AggiungiPunto(r);
    QCOMPARE(m_avvisi, QStringList());
    QVERIFY(QFile::exists(atteso));
    QCOMPARE(QFileInfo(atteso).size(), TRecordPunto::Dimensione);
    QVERIFY(!QFile::exists(nelleDati ? accanto : neiDati));
    if (!nelleDati)
        QVERIFY(!QFile::exists(m_dati));
    TRecordPunto trovato;
    QVERIFY(CercaPunto(QStringLiteral("Pilastro"), trovato));
    QCOMPARE(trovato.X(), 12.5);

    // The hint as the pointer resting on the grid shows it.
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
    QWidget *area = FormDBP->SGrid->viewport();
    const QPoint punto = area->rect().bottomRight() - QPoint(5, 5);
    QHelpEvent richiesta(QEvent::ToolTip, punto, area->mapToGlobal(punto));
    QApplication::sendEvent(area, &richiesta);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("File del database: ") + atteso);
    FormDBP->hide();
    QToolTip::hideText();
    QCOMPARE(m_avvisi, QStringList());
}

// A data folder that cannot be made gets the usual open-failure report and
// nothing is written anywhere.
void TestPercorsoDatabase::cartellaDatiImpossibile()
{
    const QString voce = m_dir->filePath(QStringLiteral("share/metainfo/it.zeqombrex.ZeqOmbrex.metainfo.xml"));
    QVERIFY(QDir().mkpath(QFileInfo(voce).path()));
    QFile installato(voce);
    QVERIFY(installato.open(QIODevice::WriteOnly));
    installato.close();
    QFile ostacolo(m_dati); // a plain file where the data folder should be
    QVERIFY(ostacolo.open(QIODevice::WriteOnly));
    ostacolo.close();

    TRecordPunto r;
    r.setNome(QStringLiteral("P"));
    AggiungiPunto(r);
    QCOMPARE(m_avvisi, QStringList{QString::fromLatin1(TestoErroreApertura)});
    QCOMPARE(QFileInfo(m_dati).size(), 0);
    QCOMPARE(QDir(m_programma).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

ZEQ_TEST_MAIN(TestPercorsoDatabase)
#include "tst_percorsodatabase.moc"
