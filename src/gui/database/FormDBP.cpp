#include "gui/database/FormDBP.h"

#include "base/Errore.h"
#include "condiviso/CopiaPunti.h"
#include "condiviso/ModelloCondiviso.h"
#include "database/ControlloPunto.h"
#include "database/DatabasePunti.h"
#include "file/FileAtomico.h"
#include "file/LetturaFile.h"
#include "gui/database/AnteprimaImportazione.h"
#include "gui/database/AperturaCondivisa.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/trasforma/DialogoSistema.h"
#include "gui/trasforma/FormRototraslazione.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Icone.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "gui/widget/Suggerimenti.h"
#include "gui/widget/TastiDialogo.h"
#include "numeri/NumeriTesto.h"
#include "scambio/CsvPunti.h"
#include "scambio/Dxf.h"
#include "trasforma/Applicazione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>

#include <algorithm>

TFormDBP *FormDBP = nullptr;

TFormDBP::TFormDBP(QWidget *genitore)
    : QDialog(genitore, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                            Qt::WindowCloseButtonHint),
      m_cornice(QRect(168, 188, 725, 440))
{
    setObjectName(QStringLiteral("FormDBP"));
    setWindowTitle(QStringLiteral("Database punti noti"));
    setWindowIcon(icone::icona(QStringLiteral("databasepunti")));
    setFont(caratteri::msSansSerif(12));
    m_cornice.applica(this);

    // Bevels first so that they stay behind the buttons they frame.
    Bevel1 = new Smussatura(QStringLiteral("Bevel1"), Smussatura::Forma::Cornice, this);
    Bevel1->setGeometry(544, 8, 161, 265);
    Bevel2 = new Smussatura(QStringLiteral("Bevel2"), Smussatura::Forma::Cornice, this);
    Bevel2->setGeometry(544, 352, 161, 49);

    SGrid = new GrigliaPunti(QStringLiteral("SGrid"), this);
    SGrid->setGeometry(8, 8, 521, 393);
    suggerimenti::testoInteroCelle(SGrid);

    BitBtn1 = pulsanteChiudi(QStringLiteral("BitBtn1"), this);
    BitBtn1->setGeometry(568, 360, 107, 33);
    auto figura = [this](const char *nome, const char *testo, const char *icona, int alto) {
        auto *b = new PulsanteFigura(QLatin1String(nome), QString::fromUtf8(testo), QLatin1String(icona), this, true);
        b->setGeometry(552, alto, 145, 57);
        return b;
    };
    BBtnAggiungi = figura("BBtnAggiungi", "Aggiungi", "aggiungi", 16);
    BtnTrasferStaz = figura("BtnTrasferStaz", "Trasferisci a stazione", "trasferiscistazione", 80);
    BitBtn3BtnTrasferPunt = figura("BitBtn3BtnTrasferPunt", "Trasferisci a punto", "trasferiscipunto", 144);
    BtnCancella = figura("BtnCancella", "Cancella", "cancella", 208);
    BtnOrdinaNome = pulsante(QStringLiteral("BtnOrdinaNome"), QStringLiteral("Ordina per nome"), this);
    BtnOrdinaNome->setGeometry(544, 280, 161, 25);
    BtnOrdinaFoglio = pulsante(QStringLiteral("BtnOrdinaFoglio"), QStringLiteral("Ordina per foglio"), this);
    BtnOrdinaFoglio->setGeometry(544, 312, 161, 25);

    setTabOrder(SGrid, BitBtn1);
    setTabOrder(BitBtn1, BBtnAggiungi);
    setTabOrder(BBtnAggiungi, BtnTrasferStaz);
    setTabOrder(BtnTrasferStaz, BitBtn3BtnTrasferPunt);
    setTabOrder(BitBtn3BtnTrasferPunt, BtnCancella);
    setTabOrder(BtnCancella, BtnOrdinaNome);
    setTabOrder(BtnOrdinaNome, BtnOrdinaFoglio);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    collega(BBtnAggiungi, &QPushButton::clicked, this, &TFormDBP::BBtnAggiungiClick);
    collega(BtnTrasferStaz, &QPushButton::clicked, this, &TFormDBP::BtnTrasferStazClick);
    collega(BitBtn3BtnTrasferPunt, &QPushButton::clicked, this, &TFormDBP::BitBtn3BtnTrasferPuntClick);
    collega(BtnCancella, &QPushButton::clicked, this, &TFormDBP::BtnCancellaClick);
    collega(BtnOrdinaNome, &QPushButton::clicked, this, &TFormDBP::BtnOrdinaNomeClick);
    collega(BtnOrdinaFoglio, &QPushButton::clicked, this, &TFormDBP::BtnOrdinaFoglioClick);
    // The sketch of the known points follows the file.
    collega(this, &TFormDBP::grigliaRicaricata, this, [this] {
        if (FormSchizzo *s = FormSchizzo::di(this))
            s->databaseCambiato();
    });

    SGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    collega(SGrid, &QWidget::customContextMenuRequested, this, &TFormDBP::SGridContextMenu);
}

void TFormDBP::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_cornice.correggi(this);
    // A window restored from the task bar is shown again by the window
    // system; only a real showing rereads the file.
    if (!e->spontaneous())
        protetto([this] { FormShow(); });
}

void TFormDBP::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isVisible() || m_dimensioneLetta < 0)
        return;
    const QFileInfo info(database::percorso());
    if (info.size() != m_dimensioneLetta || info.lastModified() != m_tempoLetto)
        protetto([this] { CaricaGriglia(); });
}

void TFormDBP::keyPressEvent(QKeyEvent *e)
{
    // The close button is no cancel button: only it and the frame close.
    if (!invioEscSenzaPredefiniti(this, e))
        QDialog::keyPressEvent(e);
}

void TFormDBP::FormShow()
{
    SGrid->modello()->impostaIntestazione({QStringLiteral("Nome"), QStringLiteral("X=Nord"), QStringLiteral("Y=Est"),
                                           QStringLiteral("Foglio"), QStringLiteral("Note")});
    if (const auto db = condiviso::inUso())
        SGrid->setToolTip(QStringLiteral("Database condiviso: %1").arg(db->descrizione()));
    else
        SGrid->setToolTip(QStringLiteral("File del database: %1").arg(QDir::toNativeSeparators(database::percorso())));
    CaricaGriglia();
}

void TFormDBP::CaricaGriglia()
{
    if (caricaCondiviso())
        return;
    // The header and one empty row, whatever follows; the old records go
    // before the new ones are read.
    SGrid->modelloFile()->impostaRecord({});
    SGrid->selezionaRiga(0);

    // Those that follow the file hear of every reload, a failed one too.
    std::unique_ptr<FileDatabase> file = ApriDatabaseOSegnala();
    {
        const QFileInfo info(database::percorso());
        m_dimensioneLetta = info.size();
        m_tempoLetto = info.lastModified();
    }
    if (!file) {
        emit grigliaRicaricata();
        return;
    }
    // The records go to the grid as read, in one block; a read error on a
    // damaged file still leaves the records read before it.  PuntoCorrente
    // ends as the last record read, as when they pass through it one by one.
    QByteArray record;
    auto mostra = [this, &record] {
        if (record.isEmpty())
            return;
        ModelloGriglia *m = SGrid->modelloFile();
        m->impostaRecord(std::move(record));
        PuntoCorrente = m->record(m->numeroRecord() - 1);
        SGrid->selezionaRiga(0);
    };
    try {
        file->leggiTutti(record);
    } catch (...) {
        file.reset();
        mostra();
        emit grigliaRicaricata();
        throw;
    }
    file.reset();
    mostra();
    emit grigliaRicaricata();
}

bool TFormDBP::caricaCondiviso()
{
    const std::shared_ptr<DatabaseCondiviso> db = condiviso::inUso();
    if ((m_condiviso ? m_condiviso->database() : nullptr) != db.get()) {
        ModelloCondiviso *nuovo = db ? new ModelloCondiviso(db, this) : nullptr;
        // The sketch followed the other store's grid and its selection: the
        // next "Mostra schizzo dei punti" makes it afresh.
        if (FormSchizzo *s = FormSchizzo::di(this)) {
            s->hide();
            // No longer this window's sketch from now on; gone once control
            // is back in the event loop.
            s->setParent(nullptr);
            s->deleteLater();
        }
        SGrid->usaModello(nuovo);
        delete m_condiviso;
        m_condiviso = nuovo;
        if (db) {
            // A colleague's point (or one of this program's other windows')
            // shows at once; the selection stays on its row.
            collega(db.get(), &DatabaseCondiviso::cambiato, m_condiviso, [this, d = db.get()] {
                if (!isVisible() || !d->connessa())
                    return;
                try {
                    CaricaGriglia();
                } catch (const Errore &) {
                    // A server gone meanwhile is said by the caption, in
                    // place of the rows it would have given; any other
                    // refusal is reported.
                    if (d->connessa())
                        throw;
                    aggiornaStato();
                }
            });
            connect(db.get(), &DatabaseCondiviso::perso, m_condiviso, [this] { aggiornaStato(); });
        }
    }
    aggiornaStato();
    if (!db)
        return false;
    // Lost: the rows shown stay, read-only, and the error that told of the
    // loss is the one the user sees.
    if (!db->connessa()) {
        emit grigliaRicaricata();
        return true;
    }
    const int riga = SGrid->rigaSelezionata();
    try {
        m_condiviso->ricarica();
    } catch (...) {
        // What the grid showed stays, read-only.
        aggiornaStato();
        emit grigliaRicaricata();
        throw;
    }
    SGrid->selezionaRiga(std::clamp(riga, 0, std::max(m_condiviso->numeroRecord() - 1, 0)));
    emit grigliaRicaricata();
    return true;
}

void TFormDBP::aggiornaStato()
{
    const std::shared_ptr<DatabaseCondiviso> db = condiviso::inUso();
    const bool scrivibile = !db || db->connessa();
    if (!db)
        setWindowTitle(QStringLiteral("Database punti noti"));
    else if (db->connessa())
        setWindowTitle(QStringLiteral("Database punti noti - condiviso: %1").arg(db->descrizione()));
    else
        setWindowTitle(QStringLiteral("Database punti noti - condiviso: %1 - NON CONNESSO (sola lettura: "
                                      "\"Riconnetti database condiviso\" nel menu della griglia)")
                           .arg(db->descrizione()));
    BBtnAggiungi->setEnabled(scrivibile);
    BtnCancella->setEnabled(scrivibile);
}

void TFormDBP::apriDatabaseCondiviso()
{
    if (aperturaCondivisa::chiediEApri(this))
        FormShow();
}

void TFormDBP::apriDatabaseLocale()
{
    condiviso::tornaAlFile();
    FormShow();
}

void TFormDBP::riconnettiCondiviso()
{
    if (const auto db = condiviso::inUso()) {
        try {
            db->riconnetti();
        } catch (...) {
            aggiornaStato();
            throw;
        }
    }
    CaricaGriglia();
}

namespace {

// The points an import or a copy passed over at the last moment: names
// stored in the destination since its preview.
void avvisaSaltati(const QStringList &saltati)
{
    if (saltati.isEmpty())
        return;
    constexpr int Mostrati = 20;
    QString elenco = saltati.mid(0, Mostrati).join(QStringLiteral(", "));
    if (saltati.size() > Mostrati)
        elenco += QStringLiteral("…");
    const QString quanti = saltati.size() == 1
                               ? QStringLiteral("1 punto non è stato aggiunto")
                               : QStringLiteral("%1 punti non sono stati aggiunti").arg(saltati.size());
    messaggi::tipizzato(messaggi::Tipo::Avviso,
                        QStringLiteral("%1: nel frattempo il database ha già un punto con lo stesso nome (%2).")
                            .arg(quanti, elenco),
                        QMessageBox::Ok);
}

} // namespace

void TFormDBP::copiaNelCondiviso()
{
    const std::shared_ptr<DatabaseCondiviso> db = condiviso::inUso();
    if (!db)
        return;
    const QString percorso = dialoghiFile::apri(this, QStringLiteral("Database punti"), QStringLiteral("zqpt"),
                                                QStringLiteral("Copia nel database condiviso"));
    if (percorso.isEmpty())
        return;
    // The import's preview and checks; the server holds each name once.
    std::vector<TRecordPunto> record;
    {
        const std::vector<TRecordPunto> punti = copiaPunti::leggiFile(percorso);
        const std::vector<csvPunti::ChiaveNome> presenti = copiaPunti::nomi(db->leggiTutti());
        AnteprimaImportazione anteprima({QStringLiteral("Copia nel database condiviso"),
                                         QDir::toNativeSeparators(percorso), db->descrizione(), false,
                                         [&](bool doppi) { return copiaPunti::confronta(punti, presenti, doppi); }},
                                        this);
        if (anteprima.exec() != QDialog::Accepted)
            return;
        record = anteprima.prendiRecord();
    }
    // All or none, as the import: a colleague's name stored since the
    // preview refuses the copy and names it.
    try {
        db->aggiungiNuovi(record);
    } catch (...) {
        CaricaGriglia();
        throw;
    }
    CaricaGriglia();
}

void TFormDBP::copiaInLocale()
{
    const std::shared_ptr<DatabaseCondiviso> db = condiviso::inUso();
    if (!db)
        return;
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("Database punti"), QStringLiteral("zqpt"),
                                                 QStringLiteral("Copia in un database locale"));
    if (percorso.isEmpty())
        return;
    // A file may hold a name twice: the user may ask for them all.
    std::vector<TRecordPunto> record;
    bool doppi = false;
    {
        const std::vector<csvPunti::ChiaveNome> presenti = copiaPunti::nomiFile(percorso);
        const std::vector<TRecordPunto> punti = db->leggiTutti();
        AnteprimaImportazione anteprima(
            {QStringLiteral("Copia in un database locale"), db->descrizione(), QDir::toNativeSeparators(percorso),
             true, [&](bool d) { return copiaPunti::confronta(punti, presenti, d); }},
            this);
        if (anteprima.exec() != QDialog::Accepted)
            return;
        doppi = anteprima.importazione().lettura.importaDoppi;
        record = anteprima.prendiRecord();
    }
    avvisaSaltati(copiaPunti::aggiungiAlFile(percorso, record, doppi));
}

// The commands receive this name and not the row number, so sorting the grid does not change which
// point they ask for.
QString TFormDBP::nomeSelezionato() const
{
    return SGrid->modello()->cella(SGrid->rigaSelezionata(), 0);
}

void TFormDBP::BBtnAggiungiClick()
{
    // A refusal (a shared database's name already present) still shows
    // the points as they are now.
    try {
        if (FormAggiungi->exec() == QDialog::Accepted)
            AggiungiPunto(PuntoCorrente);
    } catch (...) {
        CaricaGriglia();
        throw;
    }
    CaricaGriglia();
}

bool TFormDBP::recordSelezionato(TRecordPunto &record, qint64 &numero) const
{
    const auto *m = SGrid->modello();
    const int riga = SGrid->rigaSelezionata();
    numero = m->numeroNelFile(riga);
    if (numero < 0)
        return false;
    record = m->record(riga);
    return true;
}

bool TFormDBP::recordDelFile(TRecordPunto &record)
{
    qint64 numero = 0;
    if (!recordSelezionato(record, numero)) {
        // A shared database's rows are the server's as last read; it holds
        // each name once.
        const int riga = SGrid->rigaSelezionata();
        if (!condiviso::inUso() || riga < 0 || riga >= SGrid->modello()->numeroRecord())
            return false;
        record = SGrid->modello()->record(riga);
        return true;
    }
    // The file, not the grid, has the last word: changed under the window,
    // it is read again and the user told, before anything is transferred.
    try {
        return VerificaRecord(numero, record);
    } catch (const Errore &) {
        CaricaGriglia();
        throw;
    }
}

void TFormDBP::BtnCancellaClick()
{
    // The selected record, by its place in the file: among points of one
    // name, the one the user chose.  A shared database has no places: there
    // the name goes, which the server holds once.
    TRecordPunto record;
    qint64 numero = 0;
    try {
        if (recordSelezionato(record, numero))
            CancellaRecord(numero, record);
        else if (condiviso::inUso())
            CancellaPunto(nomeSelezionato());
    } catch (...) {
        CaricaGriglia();
        throw;
    }
    CaricaGriglia();
}

void TFormDBP::BtnTrasferStazClick()
{
    TRecordPunto record;
    if (!recordDelFile(record))
        return;
    emit stazioneScelta(record.Nome(), numeri::generale(record.X()), numeri::generale(record.Y()));
}

void TFormDBP::BitBtn3BtnTrasferPuntClick()
{
    // Only the cartesian-to-polar worksheet has point coordinates to fill.
    if (NomeChiamante != QLatin1String("FormCartPolar")) {
        messaggi::semplice(QStringLiteral("Impossibile trasferire il punto"));
        return;
    }
    TRecordPunto record;
    if (!recordDelFile(record))
        return;
    emit puntoScelto(record.Nome(), numeri::generale(record.X()), numeri::generale(record.Y()));
}

void TFormDBP::BtnOrdinaNomeClick()
{
    // Works on the grid's model alone. The next CaricaGriglia shows the records in the order they
    // are read from the file again.
    SGrid->modello()->ordinaPerNome();
}

void TFormDBP::BtnOrdinaFoglioClick()
{
    SGrid->modello()->ordinaPerFoglio();
}

void TFormDBP::SGridContextMenu(const QPoint &posizione)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuGriglia"));
    costruisciMenuGriglia(menu);
    // The grid is a scroll area, whose menu position is given in viewport coordinates, so the
    // viewport has to do the mapping and not the grid itself.
    menu.exec(SGrid->viewport()->mapToGlobal(posizione));
}

void TFormDBP::costruisciMenuGriglia(QMenu &menu)
{
    const auto voce = [&](const QString &testo, void (TFormDBP::*comando)()) {
        collega(menu.addAction(testo), &QAction::triggered, this, comando);
    };
    voce(QStringLiteral("Importa punti da CSV…"), &TFormDBP::importaPuntiCsv);
    voce(QStringLiteral("Esporta punti in CSV…"), &TFormDBP::esportaPuntiCsv);
    voce(QStringLiteral("Esporta punti in DXF…"), &TFormDBP::esportaPuntiDxf);
    voce(QStringLiteral("Mostra schizzo dei punti"), &TFormDBP::mostraSchizzoPunti);
    voce(QStringLiteral("Nomi ripetuti…"), &TFormDBP::nomiRipetuti);
    voce(QStringLiteral("Rototraslazione…"), &TFormDBP::rototraslazione);
    voce(QStringLiteral("Sistema di coordinate…"), &TFormDBP::sistemaDiCoordinate);
    voce(QStringLiteral("Converti in altro sistema…"), &TFormDBP::convertiInAltroSistema);
    voce(QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"), &TFormDBP::esportaPuntiGis);
    voce(QStringLiteral("Importa punti da GeoPackage / Shapefile / GeoJSON…"), &TFormDBP::importaPuntiGis);
    menu.addSeparator();
    voce(QStringLiteral("Apri database condiviso…"), &TFormDBP::apriDatabaseCondiviso);
    const std::shared_ptr<DatabaseCondiviso> db = condiviso::inUso();
    if (db && !db->connessa())
        voce(QStringLiteral("Riconnetti database condiviso"), &TFormDBP::riconnettiCondiviso);
    voce(QStringLiteral("Apri database locale"), &TFormDBP::apriDatabaseLocale);
    menu.actions().constLast()->setEnabled(db != nullptr);
    voce(QStringLiteral("Copia nel database condiviso…"), &TFormDBP::copiaNelCondiviso);
    menu.actions().constLast()->setEnabled(db && db->connessa());
    voce(QStringLiteral("Copia in un database locale…"), &TFormDBP::copiaInLocale);
    menu.actions().constLast()->setEnabled(db && db->connessa());
}

void TFormDBP::importaPuntiGis()
{
    const QString percorso =
        dialoghiFile::apri(this,
                           QStringList{QStringLiteral("GeoPackage, Shapefile, GeoJSON (*.gpkg *.shp *.geojson *.json)"),
                                       QStringLiteral("Tutti i file (*)")},
                           QStringLiteral("Importa punti da GeoPackage / Shapefile / GeoJSON"));
    if (percorso.isEmpty())
        return;
    // Into the database's system first; then the CSV import's preview,
    // checks and refusals.
    if (std::optional<QByteArray> csv = puntiGisComeCsv(percorso))
        importaDati(std::move(*csv), QFileInfo(percorso).fileName());
}

void TFormDBP::esportaPuntiGis()
{
    esportaDatabaseGis(this);
}

void TFormDBP::sistemaDiCoordinate()
{
    scegliSistemaDatabase(this);
}

void TFormDBP::convertiInAltroSistema()
{
    // The selected rows, or the whole file: the user says which.
    const auto record = LeggiPunti();
    if (!record)
        return;
    auto *m = SGrid->modello();
    std::vector<TRecordPunto> scelti;
    for (const QModelIndex &i : SGrid->selectionModel()->selectedRows())
        if (i.row() < m->numeroRecord())
            scelti.push_back(m->record(i.row()));
    if (!scelti.empty() && scelti.size() < record->size()) {
        const QMessageBox::StandardButton r = messaggi::domanda(
            messaggi::Tipo::Conferma, QStringLiteral("Convertire i punti selezionati o tutto il database?"),
            {{QMessageBox::Yes, QStringLiteral("Selezionati (%1)").arg(QString::number(scelti.size()))},
             {QMessageBox::YesToAll, QStringLiteral("Tutto il database (%1)").arg(QString::number(record->size()))},
             {QMessageBox::Cancel, QStringLiteral("Annulla")}},
            QMessageBox::Yes);
        if (r == QMessageBox::YesToAll)
            scelti = *record;
        else if (r != QMessageBox::Yes)
            return;
    } else {
        scelti = *record;
    }
    convertiDatabase(this, scelti);
}

void TFormDBP::rototraslazione()
{
    // The selected rows' records move; the frame is every other record of
    // the file, where the same names stand for the map's points.
    auto *m = SGrid->modello();
    std::vector<TRecordPunto> daMuovere;
    for (const QModelIndex &i : SGrid->selectionModel()->selectedRows())
        if (i.row() < m->numeroRecord())
            daMuovere.push_back(m->record(i.row()));
    if (daMuovere.empty())
        throw Errore(QStringLiteral("Selezionare nella griglia i punti da trasformare"));
    FormRototraslazione::mostra(this, QStringLiteral("selezione del database"), trasforma::puntiDaRecord(daMuovere),
                                daMuovere);
}

void TFormDBP::nomiRipetuti()
{
    auto *m = SGrid->modello();
    QHash<QString, int> conti;
    for (int r = 0; r < m->numeroRecord(); ++r)
        ++conti[m->record(r).Nome()];
    QStringList ripetuti;
    for (auto i = conti.cbegin(); i != conti.cend(); ++i)
        if (i.value() > 1)
            ripetuti << i.key();
    if (ripetuti.isEmpty()) {
        messaggi::tipizzato(messaggi::Tipo::Informazione, QStringLiteral("Nel database ogni nome compare una volta."),
                            QMessageBox::Ok);
        return;
    }
    std::sort(ripetuti.begin(), ripetuti.end());
    m->ordinaPerNome();
    for (int r = 0; r < m->numeroRecord(); ++r)
        if (m->record(r).Nome() == ripetuti.first()) {
            SGrid->selezionaRiga(r);
            break;
        }
    constexpr int Mostrati = 30;
    QStringList righe;
    for (const QString &n : ripetuti.mid(0, Mostrati))
        righe << QStringLiteral("%1 (%2 volte)").arg(n, QString::number(conti.value(n)));
    if (ripetuti.size() > Mostrati)
        righe << QStringLiteral("…");
    messaggi::tipizzato(messaggi::Tipo::Avviso,
                        QStringLiteral("Nel database %1 nomi compaiono più volte:\n%2\nLa griglia è ordinata per "
                                       "nome: selezionare il punto da togliere e usare \"Cancella\".")
                            .arg(QString::number(ripetuti.size()), righe.join(QLatin1Char('\n'))),
                        QMessageBox::Ok);
}

void TFormDBP::importaPuntiCsv()
{
    const QString percorso = dialoghiFile::apri(this,
                                                QStringList{QStringLiteral("File CSV (*.csv)"),
                                                            QStringLiteral("File di testo (*.txt *.tsv)"),
                                                            QStringLiteral("Tutti i file (*)")},
                                                QStringLiteral("Importa punti da CSV"));
    if (!percorso.isEmpty())
        importaDaFile(percorso);
}

void TFormDBP::importaDaFile(const QString &percorso)
{
    // As "Apri" reads a listing: a regular file only, within a size, and a
    // pipe named in the dialog never blocks the window.
    QByteArray dati =
        leggiFileRegolare(percorso, csvPunti::DimensioneMassima, QStringLiteral("importato come CSV di punti"));
    importaDati(std::move(dati), QFileInfo(percorso).fileName());
}

void TFormDBP::importaDati(QByteArray dati, const QString &nomeFile)
{
    // The database's names, sorted, for the points already present; read a
    // record at a time rather than kept whole.
    std::vector<csvPunti::ChiaveNome> presenti;
    {
        const std::unique_ptr<FileDatabase> db = ApriDatabaseOSegnala();
        if (!db)
            return;
        while (!db->allaFine())
            presenti.push_back(csvPunti::chiaveNome(db->leggi()));
    }
    std::sort(presenti.begin(), presenti.end());

    // Each line as if typed into the new point dialog, from its buffer.  The
    // preview keeps the file's bytes and the points to add, and goes (with
    // them) before the grid reloads.  The file is read once, here; the
    // preview reads it again only when a setting is changed.
    std::vector<TRecordPunto> record;
    TRecordPunto buffer;
    bool importaDoppi = false;
    {
        // A file small enough is read whole, once, before the preview shows;
        // a larger one shows its first lines at once while the preview checks
        // the whole of it aside.
        std::unique_ptr<AnteprimaImportazione> anteprima;
        if (dati.size() > AnteprimaImportazione::SogliaControlloASparte) {
            const csvPunti::Lettura lettura = csvPunti::analizza(dati);
            anteprima = std::make_unique<AnteprimaImportazione>(std::move(dati), lettura, PuntoCorrente, presenti,
                                                                nomeFile, this);
        } else {
            QString rifiuto;
            csvPunti::Importazione letta = csvPunti::primaLettura(dati, PuntoCorrente, presenti, &rifiuto);
            anteprima = std::make_unique<AnteprimaImportazione>(std::move(dati), std::move(letta), rifiuto,
                                                                PuntoCorrente, presenti, nomeFile, this);
        }
        if (anteprima->exec() != QDialog::Accepted)
            return;
        record = anteprima->prendiRecord();
        buffer = anteprima->importazione().buffer;
        importaDoppi = anteprima->importazione().lettura.importaDoppi;
    }
    std::vector<csvPunti::ChiaveNome>().swap(presenti);
    // The names are checked again under the lock of the append: another
    // copy may have added some of them since the preview (unless the user
    // asked for names already present to be added all the same).
    QStringList saltati;
    try {
        if (importaDoppi ? AggiungiPunti(record) : AggiungiPuntiNuovi(record, saltati))
            PuntoCorrente = buffer;
    } catch (...) {
        CaricaGriglia();
        throw;
    }
    std::vector<TRecordPunto>().swap(record);
    CaricaGriglia();
    avvisaSaltati(saltati);
}

void TFormDBP::esportaPuntiCsv()
{
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("File CSV"), QStringLiteral("csv"),
                                                 QStringLiteral("Esporta punti in CSV"));
    if (percorso.isEmpty())
        return;
    if (const auto record = LeggiPunti()) {
        if (const QString rifiuto = controlloPunto::rifiutoEsportazione(*record); !rifiuto.isEmpty())
            throw Errore(rifiuto);
        scriviFileAtomico(percorso, [&](QIODevice &file) { csvPunti::esporta(file, *record); });
    }
}

void TFormDBP::esportaPuntiDxf()
{
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("Disegno DXF"), QStringLiteral("dxf"),
                                                 QStringLiteral("Esporta punti in DXF"));
    if (percorso.isEmpty())
        return;
    const auto record = LeggiPunti();
    if (!record)
        return;
    if (const QString rifiuto = controlloPunto::rifiutoEsportazione(*record); !rifiuto.isEmpty())
        throw Errore(rifiuto);
    std::vector<dxf::PuntoDisegno> punti;
    punti.reserve(record->size());
    for (const TRecordPunto &r : *record)
        punti.push_back({r.Nome(), r.X(), r.Y()});
    scriviFileAtomico(percorso, [&](QIODevice &file) { dxf::disegno(file, punti); });
}

void TFormDBP::mostraSchizzoPunti()
{
    FormSchizzo::mostraDatabase(this, SGrid);
}
