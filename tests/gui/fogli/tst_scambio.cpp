// Points in and out through the windows: the context menus of the listings
// and of the database grid, their file dialogs, the import preview and
// what each command writes.  The database file lives in a temporary folder.

#include "Ambiente.h"
#include "Modali.h"
#include "PuntiSuFile.h"
#include "gui/database/AnteprimaImportazione.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "scambio/CsvPunti.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

// An action without text, such as a separator, comes back as an empty string, so separators count
// when a menu is compared with its expected list.
QStringList testiDi(const QMenu &menu)
{
    QStringList t;
    for (const QAction *a : menu.actions())
        t << a->text();
    return t;
}

// Opens the widget's context menu as the platform does for the right
// button or the menu key, and gives back the texts the popup showed.
QStringList menuAperto(QAbstractScrollArea *area, QContextMenuEvent::Reason motivo)
{
    // The result is read as soon as sendEvent returns, so the popup must open and close inside
    // that call. A repeating timer does it: its ticks run in the popup's own event loop, take the
    // texts and close the menu, which lets sendEvent return.
    QStringList visti;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &visti] {
        // Until a popup is up activePopupWidget gives null and the tick does nothing; the next
        // one, 10 ms later, looks again.
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // Read before close(), since a menu may be gone once it has closed.
            visti = testiDi(*m);
            m->close();
            timer->stop();
            // The timer is inside its own timeout signal here, so it is deleted later, from the
            // event loop, rather than on the spot.
            timer->deleteLater();
        }
    });
    // Started before the event is sent: a menu that blocks would otherwise leave nobody to close
    // it.
    timer->start();
    const QPoint punto(10, 10);
    // The event goes to the viewport, the part of a scroll area that receives mouse events, with
    // the local and the global position of the same point.
    QContextMenuEvent e(motivo, punto, area->viewport()->mapToGlobal(punto));
    QApplication::sendEvent(area->viewport(), &e);
    return visti;
}

// Runs the menu entry with that text, as a click on it would.
void esegui(FoglioLavoro *f, const QString &testo)
{
    // The menu is built again at each call from the window's present state, then the matching
    // action is triggered directly, with no popup. trigger() runs the command to its end before it
    // returns, so the file name and the answers it will ask for must be queued before calling
    // this.
    QMenu menu;
    f->costruisciMenuListato(menu);
    for (QAction *a : menu.actions())
        if (a->text() == testo)
            return a->trigger();
    // QFAIL marks the test as failed and returns from this helper alone; the calling test goes on
    // with its next line.
    QFAIL(qPrintable(QStringLiteral("voce assente: ") + testo));
}

// The same for the database grid, whose menu comes from costruisciMenuGriglia; the type of the
// window passed picks the overload.
void esegui(TFormDBP *f, const QString &testo)
{
    QMenu menu;
    f->costruisciMenuGriglia(menu);
    for (QAction *a : menu.actions())
        if (a->text() == testo)
            return a->trigger();
    QFAIL(qPrintable(QStringLiteral("voce assente: ") + testo));
}

// These must match the menu entries character by character, the single "…" character included,
// because esegui looks an entry up by equality. The export tests also derive the expected dialog
// title from them.
const QString ImportaCsv = QStringLiteral("Importa punti da CSV…");
const QString EsportaCsv = QStringLiteral("Esporta punti in CSV…");
const QString EsportaDxf = QStringLiteral("Esporta punti in DXF…");
const QString ListatoCsv = QStringLiteral("Esporta listato in CSV…");
const QString StampaPdf = QStringLiteral("Esporta stampa in PDF…");

// Rows the user sees, from the model behind the grid. leggiDatabase reads the file instead, so
// comparing both shows whether the grid was reloaded.
int righeGriglia()
{
    return FormDBP->SGrid->model()->rowCount();
}

// Both indexes start at zero, and column 0 holds the point's name: after an import that brings the
// rows to three, the last name is at (2, 0).
QString cellaGriglia(int riga, int colonna)
{
    return FormDBP->SGrid->model()->index(riga, colonna).data().toString();
}

// What init puts in the database before each test. The values are name, X North, Y East, sheet and
// note; the name P1 comes back in the CSV of importa to make a duplicate.
const QList<PuntoNoto> Iniziali = {{QStringLiteral("P1"), 10, 20, 1, QStringLiteral("vecchio")}};

} // namespace

// Each test row gets a new folder and database from init, but the windows are global and shared by
// all of them. A worksheet's listing is not reset between tests, so a test that depends on its
// lines sets or empties it first.
class TestScambio : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuDeiListati_data();
    void menuDeiListati();
    void menuDellaGriglia_data();
    void menuDellaGriglia();
    void esportaListato_data();
    void esportaListato();
    void listatoVuoto();
    void importa_data();
    void importa();
    void importaComeIlDialogo();
    void importaNonCsv();
    void anteprimaModificabile();
    void anteprimaDoppiSenzaRileggere();
    void anteprimaProveContraddittorie();
    void anteprimaDiUnFileGrande();
    void nomeFileConPercento();
    void importaDaFifo();
    void esportaDatabase();
    void esportaDatabaseOltreIlLimite();
    void importaMentreUnAltraCopiaAggiunge_data();
    void importaMentreUnAltraCopiaAggiunge();
    void esportaDatabaseOccupato();

private:
    // Holds the database and the files a test writes. Replacing it in init deletes the previous
    // folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestScambio::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Comes before scriviDatabase, so that the starting points are written in the new folder and
    // not in the one just deleted.
    database::impostaCartella(m_dir->path());
    scriviDatabase(Iniziali);
    // Some tests take an empty last message as proof that no box appeared; a text left by the
    // previous test would make them fail.
    messaggi::azzeraUltimoRiquadro();
}

void TestScambio::cleanup()
{
    // A name or an answer still queued means that a dialog or a message the test expected did not
    // come. It would also be handed to the next test, so it is reported here, under the test it
    // belongs to.
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    FormDBP->hide();
    FormCartPolar->hide();
    FormPolarCart->hide();
}

void TestScambio::menuDeiListati_data()
{
    QTest::addColumn<QString>("foglio");
    QTest::addColumn<int>("motivo");
    QTest::addColumn<QStringList>("voci");
    // Two ways of opening the menu for two worksheets make four rows. The mouse and the keyboard
    // reason must both lead to the same entries.
    for (auto [motivo, nome] :
         {std::pair{QContextMenuEvent::Mouse, "tasto destro"}, std::pair{QContextMenuEvent::Keyboard, "tasto menu"}}) {
        QTest::addRow("cartesiane-polari, %s", nome)
            << "FormCartPolar" << int(motivo)
            << QStringList{ListatoCsv,
                           StampaPdf,
                           QStringLiteral("Mostra schizzo"),
                           QStringLiteral("Elimina riga"),
                           QStringLiteral("Rototraslazione…"),
                           QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…")};
        // The first six entries are those of the other worksheet in the same order; the DXF export
        // and the three after it are offered here alone.
        QTest::addRow("polari-cartesiane, %s", nome)
            << "FormPolarCart" << int(motivo)
            << QStringList{ListatoCsv,
                           StampaPdf,
                           QStringLiteral("Mostra schizzo"),
                           QStringLiteral("Elimina riga"),
                           QStringLiteral("Rototraslazione…"),
                           QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"),
                           EsportaDxf,
                           QStringLiteral("Rilievo celerimetrico…"),
                           QStringLiteral("Poligonale…"),
                           QStringLiteral("Importa dati strumento…")};
    }
}

void TestScambio::menuDeiListati()
{
    QFETCH(QString, foglio);
    QFETCH(int, motivo);
    QFETCH(QStringList, voci);
    // The rows carry the window's name as text, and it is turned into the window here, when the
    // test runs.
    FoglioLavoro *f = foglioDiNome(foglio);
    f->show();
    // The window must be on screen before the event is sent, since the popup's position is worked
    // out from the viewport's place on it.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // The whole list is compared, so an entry added, moved or renamed in the menu has to be
    // changed in the data rows too.
    QCOMPARE(menuAperto(f->ListBox1, QContextMenuEvent::Reason(motivo)), voci);
}

void TestScambio::menuDellaGriglia_data()
{
    QTest::addColumn<int>("motivo");
    QTest::newRow("tasto destro") << int(QContextMenuEvent::Mouse);
    QTest::newRow("tasto menu") << int(QContextMenuEvent::Keyboard);
}

void TestScambio::menuDellaGriglia()
{
    QFETCH(int, motivo);
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
    // The empty string is the separator between the commands on points and the four on shared and
    // local databases. Its place in the list is checked like that of any entry.
    QCOMPARE(
        menuAperto(FormDBP->SGrid, QContextMenuEvent::Reason(motivo)),
        (QStringList{ImportaCsv, EsportaCsv, EsportaDxf, QStringLiteral("Mostra schizzo dei punti"),
                     QStringLiteral("Nomi ripetuti…"), QStringLiteral("Rototraslazione…"),
                     QStringLiteral("Sistema di coordinate…"), QStringLiteral("Converti in altro sistema…"),
                     QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"),
                     QStringLiteral("Importa punti da GeoPackage / Shapefile / GeoJSON…"), QString(),
                     QStringLiteral("Apri database condiviso…"), QStringLiteral("Apri database locale"),
                     QStringLiteral("Copia nel database condiviso…"), QStringLiteral("Copia in un database locale…")}));
}

void TestScambio::esportaListato_data()
{
    QTest::addColumn<QString>("foglio");
    QTest::addColumn<QString>("voce");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QByteArray>("inizio");
    // Each row gives the first bytes of the file, not all of them. The CSV opens with the UTF-8
    // byte order mark; "\xBF" can be followed directly by "Tipo" because T is no hexadecimal digit
    // and ends the escape. The separator line of the listing leaves no row: "Punto" follows
    // "Stazione" at once. In this worksheet two headings are double, since the same columns hold a
    // station's coordinates and a point's distance and angle.
    QTest::newRow("CSV cartesiane-polari") << "FormCartPolar" << ListatoCsv << "File CSV (*.csv)"
                                           << QByteArray("\xEF\xBB\xBFTipo;Nome;X=Nord / Distanza;Y=Est / Angolo\r\n"
                                                         "Stazione;S1;1000,000;2000,000\r\nPunto;P1;");
    QTest::newRow("CSV polari-cartesiane")
        << "FormPolarCart" << ListatoCsv << "File CSV (*.csv)"
        << QByteArray("\xEF\xBB\xBFTipo;Nome;X=Nord;Y=Est\r\n"
                      "Stazione;S1;1000,000;2000,000\r\nPunto;P1;1100,000;2000,000\r\n");
    // 999 is the DXF group code for a comment; the library writes its name there at the head of
    // the drawing.
    QTest::newRow("DXF polari-cartesiane")
        << "FormPolarCart" << EsportaDxf << "Disegno DXF (*.dxf)" << QByteArray("999\r\ndxflib");
}

// Each command asks for the file under its own name and writes it there.
void TestScambio::esportaListato()
{
    QFETCH(QString, foglio);
    QFETCH(QString, voce);
    QFETCH(QString, filtro);
    QFETCH(QByteArray, inizio);
    FoglioLavoro *f = foglioDiNome(foglio);
    // The worksheets keep their points in different forms: distance and angle in one, X and Y in
    // the other. The point's values are passed as texts already formatted with a decimal comma,
    // while the station takes numbers.
    const QString seconda =
        foglio == QLatin1String("FormCartPolar")
            ? listato::rigaPuntoPolare(QStringLiteral("P1"), QStringLiteral("100,000"), QStringLiteral("0,0000"))
            : listato::rigaPuntoCartesiano(QStringLiteral("P1"), QStringLiteral("1100,000"),
                                           QStringLiteral("2000,000"));
    // Sets the lines straight into the list, with no fields filled in and no calculation, so the
    // test depends on the export alone.
    f->ListBox1->imposta({listato::rigaStazione(QStringLiteral("S1"), 1000, 2000), listato::rigaSeparatore(), seconda});

    const QString file = m_dir->filePath(QStringLiteral("uscita"));
    // Queued before the command runs; the command gets this name in place of a real dialog, and
    // ultimaRichiesta then tells what it had asked for.
    dialoghiFile::impostaProssimoNome(file);
    esegui(f, voce);
    const dialoghiFile::Richiesta r = dialoghiFile::ultimaRichiesta();
    QVERIFY(r.salvataggio);
    // The title is the menu entry without its ellipsis: "Esporta listato in CSV…" gives "Esporta
    // listato in CSV". A copy is made because remove() changes the string it is called on.
    QCOMPARE(r.titolo, QString(voce).remove(QStringLiteral("…")));
    QCOMPARE(r.filtro, filtro);
    QVERIFY2(leggiFile(file).startsWith(inizio), leggiFile(file).left(200).constData());
    // A successful export shows no message. This relies on init having cleared the last box.
    QVERIFY(messaggi::ultimoRiquadro().testo.isEmpty());

    // Cancelling the dialog writes nothing.
    QFile::remove(file);
    // An empty name stands for a dialog cancelled by the user. The file of the first run has just
    // been removed, so finding one now would mean that the cancelled command wrote it.
    dialoghiFile::impostaProssimoNome(QString());
    esegui(f, voce);
    QVERIFY(!QFile::exists(file));
}

void TestScambio::listatoVuoto()
{
    // The list is shared with the other tests and may still hold lines of an earlier one.
    FormPolarCart->ListBox1->svuota();
    // Refused before any file is asked for.
    dialoghiFile::impostaProssimoNome(m_dir->filePath(QStringLiteral("uscita")));
    for (const QString &voce : {ListatoCsv, EsportaDxf}) {
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        esegui(FormPolarCart, voce);
        QCOMPARE(messaggi::ultimoRiquadro().testo, QStringLiteral("Il listato è vuoto: non c'è nulla da esportare."));
        QCOMPARE(messaggi::ultimoRiquadro().icona, QMessageBox::Critical);
    }
    // One name was queued and two commands ran: if it is still there, neither of them opened the
    // file dialog.
    QCOMPARE(dialoghiFile::nomiInAttesa(), 1);
    // Takes the unused name out of the queue, which cleanup requires to be empty.
    dialoghiFile::apri(nullptr, QString(), QString());
}

void TestScambio::importa_data()
{
    // Two ways to accept and two to refuse, each by keyboard and by button. The text in the first
    // column selects the key or the button in the callback of importa.
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<bool>("aggiunge");
    QTest::newRow("Invio") << "invio" << true;
    QTest::newRow("Importa") << "importa" << true;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("Annulla") << "annulla" << false;
}

// The preview shows what would be added before anything is written;
// "Importa" (Enter) adds every accepted point in file order, Escape and
// "Annulla" add none.  The grid reloads from the file.
void TestScambio::importa()
{
    QFETCH(QString, risposta);
    QFETCH(bool, aggiunge);
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
    const QString file = m_dir->filePath(QStringLiteral("punti.csv"));
    scriviFile(file, QByteArray("Punto;Nord;Est;Foglio;Note\r\n"
                                "A1;1,5;2,5;3;prima\r\n"
                                "P1;4;5;;doppione\r\n"
                                "B2;x;7\r\n"
                                "C3;8;9;300\r\n"
                                "D4;-1;-2\r\n"));

    QString riepilogo;
    QStringList primi, scartate;
    bool predefinito = false;
    // Registered before the command, because the command does not return until the preview is
    // closed. The callback copies what it needs into local variables: the dialog is gone when the
    // comparisons are made, and QVERIFY's bare return would not fit a function that returns bool.
    // Returning false tells that the window is not the one expected.
    modali::quandoAperto([&](QWidget *w) {
        auto *d = qobject_cast<AnteprimaImportazione *>(w);
        if (!d)
            return false;
        riepilogo = d->Riepilogo->text();
        // Enter works through the default button, so it must be both the default and enabled; one
        // without the other would leave the key without effect.
        predefinito = d->BtnImporta->isDefault() && d->BtnImporta->isEnabled();
        for (int r = 0; r < d->TabellaPunti->model()->rowCount(); ++r)
            primi << d->TabellaPunti->model()->index(r, 0).data().toString() + QLatin1Char(' ') +
                         d->TabellaPunti->model()->index(r, 1).data().toString();
        for (int r = 0; r < d->TabellaScartate->model()->rowCount(); ++r)
            scartate << d->TabellaScartate->model()->index(r, 0).data().toString() + QStringLiteral(": ") +
                            d->TabellaScartate->model()->index(r, 1).data().toString();
        // The keys are sent to the dialog, not to a button, so that the dialog's own handling of
        // Enter and Escape is what gets tested.
        if (risposta == QLatin1String("invio"))
            QTest::keyClick(d, Qt::Key_Return);
        else if (risposta == QLatin1String("esc"))
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QTest::mouseClick(risposta == QLatin1String("importa") ? d->BtnImporta : d->BtnAnnulla, Qt::LeftButton);
        return true;
    });
    dialoghiFile::impostaProssimoNome(file);
    esegui(FormDBP, ImportaCsv);
    // Without this a preview that did not open would show up below as empty texts, with no hint of
    // the cause.
    QVERIFY(modali::tuttiEseguiti());

    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Importa punti da CSV"));
    QCOMPARE(dialoghiFile::ultimaRichiesta().filtro,
             QStringLiteral("File CSV (*.csv);;File di testo (*.txt *.tsv);;Tutti i file (*)"));
    QVERIFY(!dialoghiFile::ultimaRichiesta().salvataggio);
    QVERIFY(predefinito);
    // Five data lines, each counted once: two to add (A1, D4), two discarded (B2, C3) and one
    // skipped for its name (P1).
    QCOMPARE(riepilogo, QStringLiteral("File: punti.csv (UTF-8, separatore «;», decimali «,», con intestazione)\n"
                                       "Punti da aggiungere: 2\n"
                                       "Righe scartate: 2\n"
                                       "Punti con un nome già presente: 1 (P1), saltati"));
    QCOMPARE(primi, (QStringList{"A1 1,5", "D4 -1"}));
    QCOMPARE(scartate, (QStringList{"4: Verificare il valore di X Nord", "5: Il numero del foglio non è valido"}));

    // The point whose name the database holds is passed over: its buttons
    // would act on the old point.
    const QList<PuntoNoto> aggiunti = {{QStringLiteral("A1"), 1.5, 2.5, 3, QStringLiteral("prima")},
                                       {QStringLiteral("D4"), -1, -2, 0, QString()}};
    // The new points come after the existing ones, in file order. D4, which had neither sheet nor
    // note, is stored with sheet 0 and an empty note.
    QCOMPARE(leggiDatabase(), aggiunge ? Iniziali + aggiunti : Iniziali);
    if (aggiunge) {
        // One point at the start and two added make three rows, and the last is D4: the grid was
        // reloaded without the test asking for it.
        QCOMPARE(righeGriglia(), 3);
        QCOMPARE(cellaGriglia(2, 0), QStringLiteral("D4"));
    }
}

// The records are byte for byte those "Inserimento nuovo punto" writes
// for the same texts, typed one after the other, refusals included.
void TestScambio::importaComeIlDialogo()
{
    // Name, X, Y, sheet and note, in the order in which the CSV lines below give them. The rows
    // mix long texts, an X that is refused, empty sheets and notes, and a sheet of 255.
    const QList<QStringList> righe = {{"LUNGHISSIMO_NOME_20", "1,25", "2", "7", "una nota lunga davvero"},
                                      {"AB", "x", "3", "", ""},
                                      {"C", "-4", "5", "", "c"},
                                      {"D", "6", "7", "255", ""}};
    // The record both paths start from, with a name and two marked bytes. If either path leaves
    // part of the previous record in place, the marks end up in the file and the two results must
    // still agree on them.
    TRecordPunto iniziale;
    iniziale.setNome(QStringLiteral("BUFFER"));
    iniziale.byte[23] = 0x33;
    iniziale.byte[87] = 0x77;

    // PuntoCorrente is global and is the record appended after each accepted entry, so what one
    // row leaves in it is there when the next row begins.
    PuntoCorrente = iniziale;
    for (const QStringList &r : righe) {
        FormAggiungi->EditNome->setText(r[0]);
        FormAggiungi->EditX->setText(r[1]);
        FormAggiungi->EditY->setText(r[2]);
        FormAggiungi->EditFoglio->setText(r[3]);
        FormAggiungi->EditNote->setText(r[4]);
        // BitBtn1Click is called without running the dialog, so the result of the previous row
        // would still stand. Reset here, it says Accepted after the click if this row was
        // accepted, and the refused "AB" is not appended.
        FormAggiungi->setResult(QDialog::Rejected);
        // Each row meets a box answered with Yes; the row with X "x" needs one more, for the
        // refusal. cleanup checks that none of these answers is left over.
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        if (r[1] == QLatin1String("x"))
            messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        FormAggiungi->BitBtn1Click();
        if (FormAggiungi->result() == QDialog::Accepted)
            AggiungiPunto(PuntoCorrente);
    }
    // The whole file is kept, so the comparison also covers the starting points and whatever else
    // the file holds.
    const QByteArray dalDialogo = leggiFile(database::percorso());

    // The second run needs the same database and the same current record as the first; otherwise a
    // difference could come from the start and not from the import.
    scriviDatabase(Iniziali);
    PuntoCorrente = iniziale;
    // No heading line, so the fields are taken by position: name, X, Y, sheet, note.
    QByteArray csv;
    for (const QStringList &r : righe)
        csv += r.join(QLatin1Char(';')).toUtf8() + "\r\n";
    const QString file = m_dir->filePath(QStringLiteral("righe.csv"));
    scriviFile(file, csv);
    modali::quandoAperto([](QWidget *w) {
        auto *d = qobject_cast<AnteprimaImportazione *>(w);
        if (d)
            d->accept();
        return d != nullptr;
    });
    // Goes past the file dialog, which is why no name is queued; the preview still opens and the
    // callback above accepts it.
    FormDBP->importaDaFile(file);
    QVERIFY(modali::tuttiEseguiti());
    // Compared as hexadecimal so that a failure prints readable text instead of raw bytes.
    QCOMPARE(leggiFile(database::percorso()).toHex(), dalDialogo.toHex());
}

// No CSV at all: one message, no preview, nothing written.
void TestScambio::importaNonCsv()
{
    const QString file = m_dir->filePath(QStringLiteral("immagine.csv"));
    // 7 and 256 have no common factor, so 1000 steps of 7 go through all the byte values,
    // beginning with a zero byte.
    QByteArray binario;
    for (int i = 0; i < 1000; ++i)
        binario.append(char(i * 7));
    scriviFile(file, binario);
    const QByteArray prima = leggiFile(database::percorso());
    dialoghiFile::impostaProssimoNome(file);
    // A single answer for a single box: a second message would find the queue empty, and a missing
    // one would leave the answer for cleanup to report.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(FormDBP, ImportaCsv);
    QCOMPARE(messaggi::ultimoRiquadro().testo,
             QStringLiteral("Il file non è un file di testo CSV: non contiene punti leggibili."));
    QCOMPARE(leggiFile(database::percorso()), prima);
}

// The preview shows what it found and rereads the file at each change: the
// decimal mark settles the fields it left open, the names already present
// can be added anyway, a wrong column choice says why nothing reads.
// A file whose fields prove both decimal marks: the preview names both with
// their lines and imports nothing until the user picks one.
void TestScambio::anteprimaProveContraddittorie()
{
    const QByteArray dati("P1;1,234.5;2\nP2;1,234.5;3\nP3;1.234,5;4\n");
    const std::vector<csvPunti::ChiaveNome> nessuno; // outlives the dialog
    // The preview is built directly and not shown; its widgets can be read and changed all the
    // same, and each change is worked out before the call returns.
    AnteprimaImportazione d(dati, csvPunti::analizza(dati), TRecordPunto(), nessuno, QStringLiteral("misto.csv"),
                            nullptr);
    QCOMPARE(d.ComboDecimale->currentText(), QStringLiteral("non stabilito dal file"));
    QVERIFY2(d.Riepilogo->text().contains(QStringLiteral("«,» alla riga 3, «.» alle righe 1, 2")),
             qPrintable(d.Riepilogo->text()));
    // Not even the lines that agree with each other are taken while the decimal mark is open.
    QCOMPARE(d.importazione().record.size(), size_t(0));
    QVERIFY(!d.BtnImporta->isEnabled());

    d.ComboDecimale->setCurrentIndex(d.ComboDecimale->findData(QStringLiteral(".")));
    d.ComboMigliaia->setCurrentIndex(d.ComboMigliaia->findData(QStringLiteral(",")));
    QCOMPARE(d.importazione().record.size(), size_t(2));
    QCOMPARE(d.TabellaScartate->model()->rowCount(), 1);
    QVERIFY(d.BtnImporta->isEnabled());
}

// A large file: its first lines at once, the whole of it checked aside with
// a progress bar; "Importa" waits for the whole count, and "Interrompi"
// leaves nothing to import; accepting meanwhile waits for the check.
void TestScambio::anteprimaDiUnFileGrande()
{
    // The threshold is a static member shared by all previews. It is lowered so that this file is
    // surely checked aside, and the old value is kept to be put back.
    const qsizetype soglia = AnteprimaImportazione::SogliaControlloASparte;
    AnteprimaImportazione::SogliaControlloASparte = 1000;
    // Restores the threshold from its destructor, because a failing QVERIFY returns at once and a
    // plain assignment at the end would be skipped, leaving later tests with the lowered value.
    struct Ripristina
    {
        qsizetype s;
        ~Ripristina() { AnteprimaImportazione::SogliaControlloASparte = s; }
    } ripristina{soglia};
    QByteArray dati;
    const int n = 300000;
    // Line i gives point Pi with a comma decimal in both coordinates, for instance "P7;7,5;-7,25".
    // All the lines are valid and no name repeats, so the full count must be exactly n.
    for (int i = 0; i < n; ++i)
        dati += "P" + QByteArray::number(i) + ";" + QByteArray::number(i) + ",5;" + QByteArray::number(-i) + ",25\n";
    // Analysed once and used for all three previews, since the analysis does not depend on how the
    // check ends.
    const csvPunti::Lettura l = csvPunti::analizza(dati);
    const std::vector<csvPunti::ChiaveNome> nessuno; // outlives the dialog
    for (const bool interrompi : {false, true}) {
        AnteprimaImportazione d(dati, l, TRecordPunto(), nessuno, QStringLiteral("grande.csv"), nullptr);
        QVERIFY(d.controlloInCorso());
        QVERIFY(!d.BtnImporta->isEnabled());
        // The dialog is not shown, so isVisible() would be false for any of its widgets;
        // isHidden() tells whether the bar itself was hidden.
        QVERIFY(!d.BarraControllo->isHidden());
        QVERIFY2(d.Riepilogo->text().contains(QStringLiteral("Prime righe del file")), qPrintable(d.Riepilogo->text()));
        // While the check runs the table holds the first lines alone, as the summary says, and not
        // the points to be imported.
        QCOMPARE(d.TabellaPunti->model()->rowCount(), AnteprimaImportazione::RighePrimi);
        QCOMPARE(d.TabellaPunti->model()->index(0, 0).data().toString(), QStringLiteral("P0"));
        if (interrompi)
            d.BtnInterrompi->click();
        // Keeps the event loop running while it waits, which lets the end of the check reach the
        // dialog; the limit is 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!d.controlloInCorso(), 30000);
        QVERIFY(d.BarraControllo->isHidden());
        if (interrompi) {
            // An interrupted check leaves nothing, not the part already read: half a file must not
            // pass for the whole.
            QCOMPARE(d.importazione().record.size(), size_t(0));
            QVERIFY2(d.Riepilogo->text().contains(csvPunti::testoInterrotto()), qPrintable(d.Riepilogo->text()));
            QVERIFY(!d.BtnImporta->isEnabled());
        } else {
            QCOMPARE(d.importazione().record.size(), size_t(n));
            QVERIFY(d.Riepilogo->text().contains(QStringLiteral("Punti da aggiungere: %1\n").arg(n)));
            QVERIFY(d.BtnImporta->isEnabled());
        }
    }
    // Accepted while the check still runs (a caller's accept(), Enter):
    // the whole file, never its first lines alone.
    AnteprimaImportazione d(dati, l, TRecordPunto(), nessuno, QStringLiteral("grande.csv"), nullptr);
    QVERIFY(d.controlloInCorso());
    // No event loop is run by the test here, so accept() itself has to finish the check. When it
    // returns, the result must be the complete one, ready for the caller to append.
    d.accept();
    QVERIFY(!d.controlloInCorso());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.importazione().record.size(), size_t(n));
}

void TestScambio::anteprimaModificabile()
{
    // "1,234" can be 1.234 or 1234, and nothing else in the file decides between them, as the
    // other values are whole numbers. Q2 reads well but its name is in the list passed as already
    // present.
    const QString file = m_dir->filePath(QStringLiteral("ambiguo.txt"));
    scriviFile(file, QByteArray("Name\tX\tY\nP1\t1,234\t5\nQ2\t7\t6\n"));
    const QByteArray dati = leggiFile(file);
    // Only the name matters for the key; the zeros fill the rest of the record.
    const std::vector<csvPunti::ChiaveNome> presenti{
        csvPunti::chiaveNome(recordDi({QStringLiteral("Q2"), 0, 0, 0, {}}))};
    AnteprimaImportazione d(dati, csvPunti::analizza(dati), TRecordPunto(), presenti, QStringLiteral("ambiguo.txt"),
                            nullptr);
    QCOMPARE(d.ComboCodifica->currentText(), QStringLiteral("UTF-8"));
    QCOMPARE(d.ComboSeparatore->currentText(), QStringLiteral("tabulazione"));
    QCOMPARE(d.ComboDecimale->currentText(), QStringLiteral("non stabilito dal file"));
    QVERIFY(d.CheckIntestazione->isChecked());
    QCOMPARE(d.ComboColonne[csvPunti::X]->currentText(), QStringLiteral("campo 2: X"));
    QVERIFY(d.EtichettaAssi->text().contains(QStringLiteral("X è letta come Nord")));
    // P1 is discarded as ambiguous and Q2 is skipped as a duplicate, so nothing is left to import
    // and the button is off.
    QCOMPARE(d.importazione().record.size(), size_t(0));
    QCOMPARE(d.TabellaScartate->model()->rowCount(), 1);
    QVERIFY(d.TabellaScartate->model()->index(0, 1).data().toString().contains(QStringLiteral("1,234 oppure 1234")));
    QCOMPARE(d.TabellaDoppi->model()->index(0, 2).data().toString(), QStringLiteral("Nome già nel database: saltato"));
    QVERIFY(!d.BtnImporta->isEnabled());

    d.ComboDecimale->setCurrentIndex(d.ComboDecimale->findData(QStringLiteral(".")));
    QCOMPARE(d.TabellaScartate->model()->rowCount(), 1); // "1,234" is no decimal-point number without grouping
    // With "," as the grouping mark the same text reads as 1234, and the discarded line becomes a
    // point.
    d.ComboMigliaia->setCurrentIndex(d.ComboMigliaia->findData(QStringLiteral(",")));
    QCOMPARE(d.TabellaScartate->model()->rowCount(), 0);
    QCOMPARE(d.TabellaPunti->model()->index(0, 1).data().toString(), QStringLiteral("1234"));
    // The opposite reading takes two changes: comma for decimals, then an empty value for no
    // grouping. The table is checked after both, and the X is now 1.234, shown as "1,234".
    d.ComboDecimale->setCurrentIndex(d.ComboDecimale->findData(QStringLiteral(",")));
    d.ComboMigliaia->setCurrentIndex(d.ComboMigliaia->findData(QString()));
    QCOMPARE(d.TabellaPunti->model()->index(0, 1).data().toString(), QStringLiteral("1,234"));
    QVERIFY(d.BtnImporta->isEnabled());
    QVERIFY(d.Riepilogo->text().contains(QStringLiteral("Punti da aggiungere: 1\n")));

    // One new point and one with a known name make two; the summary still counts the duplicate but
    // says that it goes in.
    d.CheckDoppi->setChecked(true);
    QCOMPARE(d.importazione().record.size(), size_t(2));
    QVERIFY(d.Riepilogo->text().contains(QStringLiteral("Punti con un nome già presente: 1 (Q2), importati comunque")));

    // Without a column for X no line can give a point, so the summary must give the reason and the
    // button must be off.
    d.ComboColonne[csvPunti::X]->setCurrentIndex(0); // "nessuna"
    QVERIFY(d.Riepilogo->text().contains(QStringLiteral("non nomina le colonne")));
    QVERIFY(!d.BtnImporta->isEnabled());

    d.ComboSeparatore->setCurrentIndex(d.ComboSeparatore->findData(QStringLiteral(";")));
    QVERIFY(!d.BtnImporta->isEnabled());
    // Going back to the tab finds the columns again from the heading: X returns to field 2,
    // although it had been set to "nessuna" before the separator changed.
    d.ComboSeparatore->setCurrentIndex(d.ComboSeparatore->findData(QStringLiteral("\t")));
    QCOMPARE(d.ComboColonne[csvPunti::X]->currentText(), QStringLiteral("campo 2: X"));
}

// The points with a name already present put in and taken out by the box
// show what a preview opened with that choice shows: the same summary, the
// same points in the same order; a reading refused stays refused.
void TestScambio::anteprimaDoppiSenzaRileggere()
{
    // Seven points. With duplicates left out, both Q2 go because the name is in the database and
    // two of the three A go as repeats, leaving one A, B and C. With duplicates let in, all seven
    // remain in file order.
    const QByteArray dati("Nome;X;Y\nA;1;2\nQ2;3;4\nA;5;6\nB;7;8\nQ2;9;10\nC;11;12\nA;13;14\n");
    const std::vector<csvPunti::ChiaveNome> presenti{
        csvPunti::chiaveNome(recordDi({QStringLiteral("Q2"), 0, 0, 0, {}}))};
    const csvPunti::Lettura trovata = csvPunti::analizza(dati);
    // Two previews count as equal when the summary, the records byte by byte in their order, and
    // the outcome shown for the first duplicate are the same.
    const auto uguali = [](const AnteprimaImportazione &a, const AnteprimaImportazione &b) {
        const std::vector<TRecordPunto> &ra = a.importazione().record, &rb = b.importazione().record;
        return a.Riepilogo->text() == b.Riepilogo->text() && ra.size() == rb.size() &&
               std::equal(ra.begin(), ra.end(), rb.begin(),
                          [](const TRecordPunto &x, const TRecordPunto &y) { return x.byte == y.byte; }) &&
               a.TabellaDoppi->model()->index(0, 2).data() == b.TabellaDoppi->model()->index(0, 2).data();
    };
    AnteprimaImportazione d(dati, trovata, TRecordPunto(), presenti, QStringLiteral("doppi.csv"), nullptr);
    // The box is switched on, off and on again in the same dialog, so points put in must also come
    // out cleanly and go back to their former places.
    for (const bool doppi : {true, false, true}) {
        d.CheckDoppi->setChecked(doppi);
        csvPunti::Lettura l = trovata;
        l.importaDoppi = doppi;
        // The reference is a preview opened from the start with this choice, which gets there
        // without any switching.
        const AnteprimaImportazione nuova(dati, l, TRecordPunto(), presenti, QStringLiteral("doppi.csv"), nullptr);
        QVERIFY2(uguali(d, nuova), qPrintable(d.Riepilogo->text()));
    }
    QCOMPARE(d.importazione().record.size(), size_t(7));
    // With no X column there is nothing to read. Changing the box in this state must not bring
    // back the points of the earlier reading.
    d.ComboColonne[csvPunti::X]->setCurrentIndex(0); // "nessuna"
    d.CheckDoppi->setChecked(false);
    QVERIFY2(d.Riepilogo->text().contains(QStringLiteral("non nomina le colonne")), qPrintable(d.Riepilogo->text()));
    QVERIFY(!d.BtnImporta->isEnabled());
    // The value stored with a column entry is the field's index from zero, so 1 is the second
    // field, X. The box is now off, hence three points.
    d.ComboColonne[csvPunti::X]->setCurrentIndex(d.ComboColonne[csvPunti::X]->findData(1));
    QVERIFY2(d.Riepilogo->text().contains(QStringLiteral("Punti da aggiungere: 3\n")), qPrintable(d.Riepilogo->text()));
}

// A file name is text in every message, whatever "%" it holds.
void TestScambio::nomeFileConPercento()
{
    // All three are place markers for QString::arg. If the name were inserted first and other
    // values filled in afterwards, they would replace parts of the name.
    const QString file = m_dir->filePath(QStringLiteral("punti %1 %2 %L1.csv"));
    // One line that reads and one that does not, so that the summary has other numbers to fill in
    // besides the name.
    scriviFile(file, QByteArray("A;1;2\nB;x;3\n"));
    QString riepilogo;
    modali::quandoAperto([&](QWidget *w) {
        auto *d = qobject_cast<AnteprimaImportazione *>(w);
        if (!d)
            return false;
        riepilogo = d->Riepilogo->text();
        // Closed without importing, as the summary text is all that is needed.
        d->reject();
        return true;
    });
    FormDBP->importaDaFile(file);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(riepilogo, QStringLiteral("File: punti %1 %2 %L1.csv (UTF-8, separatore «;», decimali non stabiliti, "
                                       "senza intestazione)\n"
                                       "Punti da aggiungere: 1\n"
                                       "Righe scartate: 1\n"
                                       "Punti con un nome già presente: 0"));

    // A file that cannot be read names itself whole too.
    const QString assente = m_dir->filePath(QStringLiteral("manca %1 %2.csv"));
    dialoghiFile::impostaProssimoNome(assente);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(FormDBP, ImportaCsv);
    // Just the beginning is compared, up to the colon; the reason that follows depends on the
    // system.
    QVERIFY2(messaggi::ultimoRiquadro().testo.startsWith(QStringLiteral("Impossibile aprire il file ") + assente +
                                                         QStringLiteral(": ")),
             qPrintable(messaggi::ultimoRiquadro().testo));
}

// A pipe named in the dialog is refused at once, as "Apri" refuses it.
void TestScambio::importaDaFifo()
{
    // Opening a pipe to read blocks until somebody opens it to write, and here nobody does. The
    // kind of file must therefore be checked before it is read, or the program would hang.
    const QString fifo = m_dir->filePath(QStringLiteral("tubo.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    dialoghiFile::impostaProssimoNome(fifo);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esegui(FormDBP, ImportaCsv);
    QCOMPARE(messaggi::ultimoRiquadro().testo,
             QStringLiteral("Impossibile usare %1: non è un file regolare.").arg(fifo));
    QCOMPARE(leggiDatabase(), Iniziali);
}

// The database's points, read from the file, out as CSV (which reads back
// to the same records) and as DXF.
void TestScambio::esportaDatabase()
{
    // Large coordinates with three decimals, a sheet and an accented note in the first point; a
    // negative fraction, a very small value and empty fields in the second. All of it must come
    // back equal after being written as text.
    const QList<PuntoNoto> punti = {{QStringLiteral("P1"), 4987654.321, 1512345.678, 12, QStringLiteral("è")},
                                    {QStringLiteral("P2"), -0.1, 1e-7, 0, QString()}};
    scriviDatabase(punti);
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
    FormDBP->BtnOrdinaNomeClick(); // the grid's order is not the file's business

    const QString csv = m_dir->filePath(QStringLiteral("punti.csv"));
    dialoghiFile::impostaProssimoNome(csv);
    esegui(FormDBP, EsportaCsv);
    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Esporta punti in CSV"));
    QCOMPARE(dialoghiFile::ultimaRichiesta().filtro, QStringLiteral("File CSV (*.csv)"));
    QList<PuntoNoto> riletti;
    // Read back with the program's own CSV import, so that export and import are checked against
    // each other.
    for (const TRecordPunto &r : csvPunti::importa(leggiFile(csv), TRecordPunto()).record)
        riletti << puntoDi(r);
    QCOMPARE(riletti, punti);

    const QString dxf = m_dir->filePath(QStringLiteral("punti.dxf"));
    dialoghiFile::impostaProssimoNome(dxf);
    esegui(FormDBP, EsportaDxf);
    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Esporta punti in DXF"));
    QCOMPARE(dialoghiFile::ultimaRichiesta().filtro, QStringLiteral("Disegno DXF (*.dxf)"));
    const QByteArray disegno = leggiFile(dxf);
    // One POINT entity for each point in the database.
    QCOMPARE(disegno.count("\r\n  0\r\nPOINT\r\n"), 2);
    // In DXF code 10 is the horizontal axis and code 20 the vertical one. The drawing therefore
    // has East under 10 and North under 20, the reverse of the program's order, where X is North
    // and comes first.
    QVERIFY(disegno.contains("\r\n 10\r\n1512345.678\r\n 20\r\n4987654.321\r\n"));
}

// A database written before the range was checked where points enter may
// hold a point beyond any survey: neither export writes it, nor a file.
void TestScambio::esportaDatabaseOltreIlLimite()
{
    // P1 is within the limit and LONTANO, at about 1E11, is beyond it. One such point stops the
    // whole export: no file with P1 alone is written.
    scriviDatabase({{QStringLiteral("P1"), 1, 2, 0, QString()}, {QStringLiteral("LONTANO"), 99999999999.0, 5, 0, {}}});
    for (const QString &voce : {EsportaCsv, EsportaDxf}) {
        const QString file = m_dir->filePath(QStringLiteral("uscita"));
        // Here the name is asked for and used before the refusal, unlike an empty listing, which
        // is refused before the file dialog.
        dialoghiFile::impostaProssimoNome(file);
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        esegui(FormDBP, voce);
        QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("«LONTANO»")) &&
                     messaggi::ultimoRiquadro().testo.contains(QStringLiteral("oltre ±1E9 m")),
                 qPrintable(messaggi::ultimoRiquadro().testo));
        QVERIFY(!QFile::exists(file));
    }
}

void TestScambio::importaMentreUnAltraCopiaAggiunge_data()
{
    QTest::addColumn<bool>("doppi"); // "Importa anche i punti con un nome già presente"
    QTest::newRow("nomi ricontrollati") << false;
    QTest::newRow("doppi chiesti dall'utente") << true;
}

// While the preview is open another copy adds some of the same names: the
// names are checked again when the points are added, so each name is added
// once and the ones left out are named; asked for, duplicates go in.
void TestScambio::importaMentreUnAltraCopiaAggiunge()
{
    QFETCH(bool, doppi);
    // Replaces the starting point with an empty database, so the preview finds no duplicates and
    // the names read at the end come from this test alone.
    scriviDatabase({});
    FormDBP->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormDBP));
    const QString file = m_dir->filePath(QStringLiteral("punti.csv"));
    scriviFile(file, QByteArray("A1;1;2\r\nB2;3;4\r\nC3;5;6\r\n"));
    modali::quandoAperto([&](QWidget *w) {
        auto *d = qobject_cast<AnteprimaImportazione *>(w);
        if (!d)
            return false;
        // Set while the database is still empty, so at this moment the preview counts all three
        // points as new in both rows.
        d->CheckDoppi->setChecked(doppi);
        // The other copy, between the preview and the append.
        scriviDatabase({{QStringLiteral("B2"), 30, 40, 0, QString()}});
        QTest::mouseClick(d->BtnImporta, Qt::LeftButton);
        return true;
    });
    // A message is expected just when a point is left out; with duplicates asked for, nothing is
    // skipped and no box should appear.
    if (!doppi)
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    dialoghiFile::impostaProssimoNome(file);
    esegui(FormDBP, ImportaCsv);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QStringList nomi;
    for (const PuntoNoto &p : leggiDatabase())
        nomi << p.nome;
    if (doppi) {
        // The B2 of the other copy comes first because it was written before the append; then the
        // file's three points follow in their order.
        QCOMPARE(nomi, (QStringList{"B2", "A1", "B2", "C3"}));
        return;
    }
    // The preview had promised three points, but B2 has since been taken by the other copy, so two
    // are added and the message names the third.
    QCOMPARE(nomi, (QStringList{"B2", "A1", "C3"}));
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("1 punto non è stato aggiunto")) &&
                 messaggi::ultimoRiquadro().testo.contains(QStringLiteral("(B2)")),
             qPrintable(messaggi::ultimoRiquadro().testo));
}

void TestScambio::esportaDatabaseOccupato()
{
    // Keeps the database open until the test ends, so the exports inside the loop find it in use.
    // It must stay in scope for the whole loop.
    auto tenuto = ApriDatabase();
    QVERIFY(tenuto);
    for (const QString &voce : {EsportaCsv, EsportaDxf}) {
        const QString file = m_dir->filePath(QStringLiteral("uscita"));
        dialoghiFile::impostaProssimoNome(file);
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        esegui(FormDBP, voce);
        // Both exports read the points from the file and not from the grid, so they fail here
        // instead of writing what the grid still shows.
        QCOMPARE(messaggi::ultimoRiquadro().testo, QStringLiteral("Errore durante apertura file database"));
        QVERIFY(!QFile::exists(file));
    }
}

// The class with Q_OBJECT is defined in this source and not in a header, so the generated moc code
// has to be included after it, at the end.
ZEQ_TEST_MAIN(TestScambio)
#include "tst_scambio.moc"
