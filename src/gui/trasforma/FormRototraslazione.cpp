/*
 * Builds a non-modal window that fits a plane transformation on the points common to two sets and
 * applies it to the points to move. Data runs one way: impostaPunti() stores the points,
 * caricaRiferimento() reads the database and pairs the two sets by name into m_coppie, and
 * ricalcola() turns the ticked pairs into m_risultato. The outputs to database, listing and CSV
 * start from mossi(), which applies that result to m_punti and throws when there is none. Grid row
 * r and m_coppie[r] are the same pair throughout, so the grid must keep the order in which it was
 * filled. m_riempiendo is true while code writes into the grid, which keeps the grid's own change
 * signal from starting another calculation.
 */
#include "gui/trasforma/FormRototraslazione.h"

#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "file/FileAtomico.h"
#include "file/LetturaFile.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "scambio/CsvPunti.h"
#include "trasforma/Applicazione.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace trasforma;

namespace {

// Residuals in red beyond the tolerance, as in "Rilievo celerimetrico".
const QColor Rosso(0xc0, 0, 0);

// The longest list a message box shows; the rest counted.
QString elenco(const QStringList &voci)
{
    // With 23 entries the text holds the first 20 and then "… e altri 3"; with 20 or fewer there
    // is no closing line, since mid() stops at the end of a shorter list. An empty list gives an
    // empty text.
    constexpr int Massimo = 20;
    QString testo = voci.mid(0, Massimo).join(QStringLiteral("\n"));
    if (voci.size() > Massimo)
        testo += QStringLiteral("\n… e altri %1").arg(QString::number(voci.size() - Massimo));
    return testo;
}

} // namespace

// Creates the window on the heap and shows it without waiting for it to close. WA_DeleteOnClose
// makes Qt delete the object once it is closed, so the returned pointer must not be kept beyond
// that, and the object must not live on the stack. The constructor has already run the first
// calculation when show() is called.
FormRototraslazione *FormRototraslazione::mostra(QWidget *genitore, const QString &origine,
                                                 std::vector<PuntoNominato> punti, std::vector<TRecordPunto> esclusi)
{
    auto *f = new FormRototraslazione(genitore, origine, std::move(punti), std::move(esclusi));
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

// Lays out the widgets, connects them and only then loads the points. The order matters at the
// end: the load fills the grid, reads both combos and sets the labels and the buttons, so these
// must exist by then.
FormRototraslazione::FormRototraslazione(QWidget *genitore, const QString &origine, std::vector<PuntoNominato> punti,
                                         std::vector<TRecordPunto> esclusi)
    : QDialog(genitore, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("FormRototraslazione"));
    setWindowTitle(QStringLiteral("Rototraslazione"));
    setModal(false);
    resize(980, 680);

    auto *v = new QVBoxLayout(this);
    auto *rigaOrigine = new QHBoxLayout;
    LabelOrigine = new QLabel(this);
    LabelOrigine->setObjectName(QStringLiteral("LabelOrigine"));
    rigaOrigine->addWidget(LabelOrigine, 1);
    BtnCaricaCsv = new QPushButton(QStringLiteral("Punti da CSV…"), this);
    BtnCaricaCsv->setObjectName(QStringLiteral("BtnCaricaCsv"));
    rigaOrigine->addWidget(BtnCaricaCsv);
    v->addLayout(rigaOrigine);
    LabelRiferimento = new QLabel(this);
    LabelRiferimento->setObjectName(QStringLiteral("LabelRiferimento"));
    LabelRiferimento->setWordWrap(true);
    v->addWidget(LabelRiferimento);

    GrigliaComuni = new QTableWidget(0, NumeroColonne, this);
    GrigliaComuni->setObjectName(QStringLiteral("GrigliaComuni"));
    GrigliaComuni->setHorizontalHeaderLabels(
        {QStringLiteral("Usa"), QStringLiteral("Nome"), QStringLiteral("X locale"), QStringLiteral("Y locale"),
         QStringLiteral("X=Nord rif."), QStringLiteral("Y=Est rif."), QStringLiteral("Scarto X"),
         QStringLiteral("Scarto Y"), QStringLiteral("Longitudinale"), QStringLiteral("Trasversale")});
    GrigliaComuni->verticalHeader()->hide();
    // Cell text cannot be edited, but the ticks in the first column still work: a checkable item
    // is toggled by its flags, not by the edit triggers.
    GrigliaComuni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrigliaComuni->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->addWidget(GrigliaComuni, 1);

    auto *scelte = new QHBoxLayout;
    scelte->addWidget(new QLabel(QStringLiteral("Modello"), this));
    ComboModello = new QComboBox(this);
    ComboModello->setObjectName(QStringLiteral("ComboModello"));
    // The enumerator travels as the item's data and ricalcola() reads it back with currentData(),
    // so the text and the order of the entries can change without touching the calculation. The
    // tolerance combo works the same way.
    for (Modello m : {Modello::Rigida, Modello::Similitudine, Modello::Affine})
        ComboModello->addItem(nomeModello(m), int(m));
    scelte->addWidget(ComboModello);
    scelte->addWidget(new QLabel(QStringLiteral("Tolleranza"), this));
    ComboTolleranza = new QComboBox(this);
    ComboTolleranza->setObjectName(QStringLiteral("ComboTolleranza"));
    for (rilievo::Zona z :
         {rilievo::Zona::Urbana, rilievo::Zona::ExtraurbanaPianeggiante, rilievo::Zona::ExtraurbanaSfavorevole})
        ComboTolleranza->addItem(rilievo::descrizioneZona(z), int(z));
    scelte->addWidget(ComboTolleranza, 1);
    v->addLayout(scelte);
    auto *fonte = new QLabel(QStringLiteral("Scarti: noto meno trasformato; longitudinale e trasversale rispetto alla "
                                            "direzione dal baricentro dei punti comuni, d = distanza dal baricentro."),
                             this);
    fonte->setWordWrap(true);
    v->addWidget(fonte);

    LabelRisultati = new QLabel(this);
    LabelRisultati->setObjectName(QStringLiteral("LabelRisultati"));
    LabelRisultati->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(LabelRisultati);
    LabelAvvisi = new QLabel(this);
    LabelAvvisi->setObjectName(QStringLiteral("LabelAvvisi"));
    LabelAvvisi->setWordWrap(true);
    v->addWidget(LabelAvvisi);
    LabelFuori = new QLabel(this);
    LabelFuori->setObjectName(QStringLiteral("LabelFuori"));
    LabelFuori->setWordWrap(true);
    LabelFuori->setStyleSheet(QStringLiteral("color: #c00000"));
    v->addWidget(LabelFuori);

    auto *pulsanti = new QHBoxLayout;
    // Creates a button, adds it to the row and names it. Push buttons in a QDialog are autoDefault
    // unless told otherwise; switching that off keeps Enter from choosing one of these, three of
    // which write data.
    auto pulsante = [&](const char *nome, const char *testo) {
        auto *b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        pulsanti->addWidget(b);
        return b;
    };
    BtnDatabase = pulsante("BtnDatabase", "Aggiungi al database");
    BtnListato = pulsante("BtnListato", "Salva come listato cartesiano…");
    BtnCsv = pulsante("BtnCsv", "Esporta in CSV…");
    pulsanti->addStretch();
    BtnChiudi = pulsante("BtnChiudi", "Chiudi");
    v->addLayout(pulsanti);

    // The signals are connected after the combos are filled. Adding the first entry to an empty
    // combo changes its current index, which would otherwise call ricalcola() before the window is
    // complete.
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::close);
    collega(BtnCaricaCsv, &QPushButton::clicked, this, &FormRototraslazione::caricaCsv);
    collega(BtnDatabase, &QPushButton::clicked, this, &FormRototraslazione::applicaAlDatabase);
    collega(BtnListato, &QPushButton::clicked, this, &FormRototraslazione::salvaListato);
    collega(BtnCsv, &QPushButton::clicked, this, &FormRototraslazione::esportaCsv);
    collega(ComboModello, &QComboBox::currentIndexChanged, this, &FormRototraslazione::ricalcola);
    collega(ComboTolleranza, &QComboBox::currentIndexChanged, this, &FormRototraslazione::ricalcola);
    // itemChanged also fires for text and colours set by code. Only a change in the tick column,
    // made while the grid is not being filled, starts a new calculation.
    collega(GrigliaComuni, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_riempiendo && item->column() == CUsa)
            ricalcola();
    });

    // Must come before impostaPunti(), which goes on to caricaRiferimento(), where these records
    // are taken out of the frame.
    m_esclusi = std::move(esclusi);
    impostaPunti(origine, std::move(punti));
}

// Replaces the points to move and rebuilds the rest from them: the pairs, the ticks (all set
// again) and the result. m_esclusi must already suit the new points, because the reload uses it at
// once.
void FormRototraslazione::impostaPunti(const QString &origine, std::vector<PuntoNominato> punti)
{
    m_punti = std::move(punti);
    LabelOrigine->setText(
        QStringLiteral("Punti da trasformare: %1 (%2)").arg(origine, QString::number(m_punti.size())));
    caricaRiferimento();
}

// Rereads the frame, pairs it with m_punti and refills the grid, then hands over to ricalcola().
// The old pairs and result are dropped first, so a failure on the way cannot leave a result that
// belongs to earlier points. If the database gives no records, the frame stays empty and the label
// shows 0 points.
void FormRototraslazione::caricaRiferimento()
{
    m_riferimento.clear();
    m_coppie.clear();
    m_risultato.reset();
    const QString file = QDir::toNativeSeparators(database::percorso());
    if (auto record = LeggiPunti()) {
        // Takes out one record for each excluded one, so a point to move is not paired with its
        // own record. Matching is exact on name, X, Y, sheet and notes. With two identical records
        // in the database and one of them excluded, one stays in the frame; an excluded record
        // that is no longer found is passed over.
        for (const TRecordPunto &e : m_esclusi) {
            const auto it = std::find_if(record->begin(), record->end(), [&](const TRecordPunto &r) {
                return r.Nome() == e.Nome() && r.X() == e.X() && r.Y() == e.Y() && r.Foglio() == e.Foglio() &&
                       r.Note() == e.Note();
            });
            if (it != record->end())
                record->erase(it);
        }
        m_riferimento = puntiDaRecord(*record);
    }
    LabelRiferimento->setText(QStringLiteral("Punti di riferimento: database %1 (%2 punti)")
                                  .arg(file, QString::number(m_riferimento.size())));
    // When the pairing throws, m_coppie is still empty and m_risultato already reset. The grid is
    // emptied to match, the reason takes the place of the results, and mossi() refuses until a
    // calculation succeeds.
    try {
        m_coppie = coppiePerNome(m_punti, m_riferimento);
    } catch (const Errore &e) {
        GrigliaComuni->setRowCount(0);
        LabelRisultati->setText(e.testo());
        LabelAvvisi->clear();
        LabelFuori->clear();
        return;
    }
    // Placing an item can itself signal itemChanged. Without the flag, the first tick would start
    // ricalcola() while the following rows still have no items, and it reads them without a null
    // check.
    m_riempiendo = true;
    GrigliaComuni->setRowCount(int(m_coppie.size()));
    for (int r = 0; r < int(m_coppie.size()); ++r) {
        const Coppia &c = m_coppie[size_t(r)];
        auto *usa = new QTableWidgetItem;
        usa->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        usa->setCheckState(Qt::Checked);
        GrigliaComuni->setItem(r, CUsa, usa);
        const QString testi[] = {c.nome, numeri::fisso(c.locale.X, 4), numeri::fisso(c.locale.Y, 4),
                                 numeri::fisso(c.mappa.X, 4), numeri::fisso(c.mappa.Y, 4)};
        // Relies on the order of the Colonna enum: k = 0 falls on CNome and k = 4 on CYMappa. The
        // residual columns then get empty items, because ricalcola() writes into existing items
        // and creates none.
        for (int k = 0; k < 5; ++k)
            GrigliaComuni->setItem(r, CNome + k, new QTableWidgetItem(testi[k]));
        for (int k = CdX; k < NumeroColonne; ++k)
            GrigliaComuni->setItem(r, k, new QTableWidgetItem);
    }
    m_riempiendo = false;
    ricalcola();
}

// Fits the chosen model to the ticked pairs, checks the residuals against the chosen tolerance and
// shows both. An Errore on the way clears the figures and shows its text instead. Since
// m_risultato is reset first and assigned last, it is either empty or the result of the present
// ticks and choices.
void FormRototraslazione::ricalcola()
{
    m_risultato.reset();
    // The ticks are copied from the grid into the pairs by row number. Unticked pairs stay in
    // m_coppie with attivo false rather than being removed, so rows and pairs keep matching.
    for (int r = 0; r < GrigliaComuni->rowCount() && size_t(r) < m_coppie.size(); ++r)
        m_coppie[size_t(r)].attivo = GrigliaComuni->item(r, CUsa)->checkState() == Qt::Checked;
    const auto modello = Modello(ComboModello->currentData().toInt());
    m_riempiendo = true;
    const auto svuota = [this](const QString &motivo) {
        for (int r = 0; r < GrigliaComuni->rowCount(); ++r)
            for (int k = CdX; k < NumeroColonne; ++k)
                GrigliaComuni->item(r, k)->setText(QString());
        LabelRisultati->setText(motivo);
        LabelAvvisi->clear();
        LabelFuori->clear();
    };
    try {
        // Thrown to land in the catch below, so that having no common point follows the same path
        // as a failed estimate.
        if (m_coppie.empty())
            throw Errore(QStringLiteral("Nessun punto comune: nessun nome dei punti da trasformare si trova nel "
                                        "database"));
        Risultato r = stima(modello, m_coppie);
        // Has to come before the loop and the labels, which read the fuori flags and the
        // fuoriTolleranza lines from r.
        applicaTolleranza(r, m_coppie, rilievo::Zona(ComboTolleranza->currentData().toInt()));
        for (int i = 0; i < GrigliaComuni->rowCount() && size_t(i) < r.righe.size(); ++i) {
            const Residuo &e = r.righe[size_t(i)];
            const Esteso valori[] = {e.dX, e.dY, e.longitudinale, e.trasversale};
            // The values follow the column order from CdX: k = 2, the longitudinal residual, falls
            // on CLong. An empty QBrush gives a cell its default colour back, so a row that was
            // red earlier does not stay red.
            for (int k = 0; k < 4; ++k) {
                QTableWidgetItem *item = GrigliaComuni->item(i, CdX + k);
                item->setText(numeri::fisso(valori[k], 4));
                item->setForeground(e.fuori ? QBrush(Rosso) : QBrush());
            }
        }
        LabelRisultati->setText(riepilogo(r, m_coppie));
        LabelAvvisi->setText(r.avvisi.join(QLatin1Char('\n')));
        LabelFuori->setText(r.fuoriTolleranza.join(QLatin1Char('\n')));
        // Moved only after the labels have read r, whose contents are gone from it afterwards.
        m_risultato = std::move(r);
    } catch (const Errore &e) {
        // Shown in place of the result, recomputed at the next change.
        svuota(e.testo());
    }
    m_riempiendo = false;
    // The outputs need both a result and at least one point to move. This also runs after a
    // failure, when m_risultato is empty and the three buttons go off.
    for (QPushButton *b : {BtnDatabase, BtnListato, BtnCsv})
        b->setEnabled(m_risultato.has_value() && !m_punti.empty());
}

// Applies the current result to the points as they were handed in. m_punti is left unchanged, so
// trying several models in turn does not add one movement to another.
std::vector<PuntoNominato> FormRototraslazione::mossi() const
{
    if (!m_risultato)
        throw Errore(QStringLiteral("Nessuna trasformazione calcolata"));
    return trasformati(*m_risultato, m_punti);
}

void FormRototraslazione::caricaCsv()
{
    const QString percorso = dialoghiFile::apri(this,
                                                QStringList{QStringLiteral("File CSV (*.csv)"),
                                                            QStringLiteral("File di testo (*.txt *.tsv)"),
                                                            QStringLiteral("Tutti i file (*)")},
                                                QStringLiteral("Punti da trasformare da CSV"));
    if (!percorso.isEmpty())
        caricaCsvDa(percorso);
}

// Reads and checks the file before touching the window: if reading fails or no point is usable,
// the exception leaves the earlier points, pairs and result in place. Lines that were not read are
// listed in a warning and the remaining points are still loaded.
void FormRototraslazione::caricaCsvDa(const QString &percorso)
{
    // By the CSV import's rules: a field that reads two ways, a name twice,
    // a line the new point checks refuse are named, never taken.
    const QByteArray dati =
        leggiFileRegolare(percorso, csvPunti::DimensioneMassima, QStringLiteral("letto come CSV di punti"));
    const csvPunti::Importazione imp = csvPunti::importa(dati, TRecordPunto());
    QStringList scarti;
    for (const csvPunti::RigaScartata &s : imp.scartate)
        scarti << QStringLiteral("riga %1: %2").arg(QString::number(s.riga), s.motivo);
    for (const csvPunti::Doppio &d : imp.doppi)
        scarti << QStringLiteral("riga %1: %2 ripetuto, non letto")
                      .arg(QString::number(d.riga), csvPunti::testoNome(d.nome));
    if (imp.record.empty())
        throw Errore(QStringLiteral("Il file %1 non contiene punti leggibili\n%2")
                         .arg(QFileInfo(percorso).fileName(), elenco(scarti)));
    if (!scarti.isEmpty())
        messaggi::tipizzato(
            messaggi::Tipo::Avviso,
            QStringLiteral("Dal file %1 sono stati letti %2 punti; righe non lette:\n%3")
                .arg(QFileInfo(percorso).fileName(), QString::number(imp.record.size()), elenco(scarti)),
            QMessageBox::Ok);
    // The file's points are no record of the database's: the frame is all of it.
    m_esclusi.clear();
    impostaPunti(QStringLiteral("file %1").arg(QFileInfo(percorso).fileName()), puntiDaRecord(imp.record));
}

// Adds the moved points to the database and reports what became of them. The records are read
// again here instead of using m_riferimento, which dates from the last load and lacks the excluded
// ones. Nothing is reported if the reading or the adding does not succeed.
void FormRototraslazione::applicaAlDatabase()
{
    const std::vector<PuntoNominato> punti = mossi();
    const auto presenti = LeggiPunti();
    if (!presenti)
        return;
    const Records r = inRecord(punti, *presenti);
    // With nothing to add the write is skipped, but the message still appears and says why, for
    // example 0 added and 5 already present.
    if (!r.record.empty() && !AggiungiPunti(r.record))
        return;
    QString testo = QStringLiteral("Punti aggiunti al database: %1").arg(QString::number(r.record.size()));
    if (!r.giaPresenti.isEmpty())
        testo += QStringLiteral("\n\nGià presenti, non aggiunti (%1):\n%2")
                     .arg(QString::number(r.giaPresenti.size()), elenco(r.giaPresenti));
    if (!r.rifiutati.isEmpty())
        testo +=
            QStringLiteral("\n\nRifiutati (%1):\n%2").arg(QString::number(r.rifiutati.size()), elenco(r.rifiutati));
    messaggi::tipizzato(r.giaPresenti.isEmpty() && r.rifiutati.isEmpty() ? messaggi::Tipo::Informazione
                                                                         : messaggi::Tipo::Avviso,
                        testo, QMessageBox::Ok);
}

void FormRototraslazione::salvaListato()
{
    // Computed before the file dialog, so a missing result is reported before the user is asked
    // for a name.
    const QStringList righe = listatoCartesiano(mossi());
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("Polari-Cartesiane"), QStringLiteral("zeqpc"),
                                                 QStringLiteral("Salva come listato"));
    if (!percorso.isEmpty())
        listato::salva(percorso, righe);
}

void FormRototraslazione::esportaCsv()
{
    // Unlike the database output, inRecord() gets no existing records here. A single refused point
    // stops the export before a name is asked, so the file holds the whole set or is not written.
    const Records r = inRecord(mossi());
    if (!r.rifiutati.isEmpty())
        throw Errore(
            QStringLiteral("Punti che il CSV non può contenere, nessun file scritto:\n%1").arg(elenco(r.rifiutati)));
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("File CSV"), QStringLiteral("csv"),
                                                 QStringLiteral("Esporta punti trasformati in CSV"));
    if (!percorso.isEmpty())
        scriviFileAtomico(percorso, [&](QIODevice &file) { csvPunti::esporta(file, r.record); });
}
