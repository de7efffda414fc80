/*
 * Takes one instrument set-up typed or loaded into a dialog, orients it on known points and hands
 * the computed points on to the worksheet, the database or the network window. An edit reaches
 * ricalcola, which runs calcola: the reference grid is read, the set-up adjusted, and result,
 * tables and warnings written back into the same widgets. Those write-backs run under
 * m_riempiendo, which keeps them from starting another computation. m_risultato, m_compensazione
 * and m_righeRiferimenti belong together and describe the last computation; the commands recompute
 * through pronto before they use them.
 */
#include "gui/rilievo/FormRilievo.h"

#include "base/Errore.h"
#include "database/ControlloPunto.h"
#include "gui/rilievo/FoglioPunti.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/TestoCompensazione.h"
#include "rilievo/TestoRisultato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointF>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace rilievo;

namespace {

// The extended value nearest to 399.9999, the worksheet's largest angle.
constexpr Esteso AngoloMassimo = 399.9999L;

const QString Rosso = QStringLiteral("color: #c00000");

// A line of the adjustment written only where it changes: a style sheet set
// again re-polishes the label and lays the window out anew, a cost that
// every keystroke in a field would pay.
void scriviRiga(QLabel *l, const QString &testo, const QString &suggerimento, bool rosso)
{
    if (l->text() != testo)
        l->setText(testo);
    if (l->toolTip() != suggerimento)
        l->setToolTip(suggerimento);
    if (const QString stile = rosso ? Rosso : QString(); l->styleSheet() != stile)
        l->setStyleSheet(stile);
    // isVisibleTo the parent gives the label's own shown or hidden state even while the whole
    // window is hidden, where isVisible would say false. The comparison is true when a label with
    // no text is showing or one with text is hidden, and then the state is turned over.
    if (l->isVisibleTo(l->parentWidget()) == testo.isEmpty())
        l->setVisible(!testo.isEmpty());
}

// Cell editors: the program's own field, with the numeric key filter in the
// number columns and the database's names offered in the name column.
class EditorCelle : public QStyledItemDelegate
{
public:
    // The names come as a function and not as a list: the grids are built in the constructor,
    // before the database is first read, and the function is called when an editor opens, so the
    // editor offers what m_noti holds at that moment.
    EditorCelle(QList<int> numeriche, int colonnaNome, std::function<QStringList()> nomi, QObject *genitore)
        : QStyledItemDelegate(genitore), m_numeriche(std::move(numeriche)), m_colonnaNome(colonnaNome),
          m_nomi(std::move(nomi))
    {
    }

    QWidget *createEditor(QWidget *genitore, const QStyleOptionViewItem &, const QModelIndex &indice) const override
    {
        auto *campo = new CampoTesto(QStringLiteral("EditCella"), genitore);
        if (m_numeriche.contains(indice.column()))
            campo->impostaFiltro(filtroNumerico);
        // A colonnaNome of -1 matches no column, which is how a grid asks for no completion at
        // all.
        if (indice.column() == m_colonnaNome) {
            auto *completamento = new QCompleter(m_nomi(), campo);
            // Case matters here as it does in the lookup of the name in m_noti: a proposal
            // differing in case from the typed text would be another point.
            completamento->setCaseSensitivity(Qt::CaseSensitive);
            campo->setCompleter(completamento);
        }
        return campo;
    }

private:
    QList<int> m_numeriche;
    int m_colonnaNome;
    std::function<QStringList()> m_nomi;
};

// The adjustment's tables ask for little height: they take what the window
// has left, and a tall wish of theirs would make the window taller than
// the screen.
class TabellaCompatta : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    QSize sizeHint() const override { return {QTableWidget::sizeHint().width(), 60}; }
};

// Makes a grid with headings and no rows; the rows, with their items and flags, are added by
// aggiungiRigaRiferimento and aggiungiRigaOsservato. The number of columns is that of the
// headings, so these must be listed in the order of the column constants (RNome, RX… or ONome,
// OHz…) the rest of the code indexes the cells with.
QTableWidget *griglia(const QString &nome, const QStringList &intestazioni, QWidget *genitore)
{
    auto *g = new QTableWidget(0, int(intestazioni.size()), genitore);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(intestazioni);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Fitted to the rows in view and a few more: every row at each change
    // of a cell freezes the window on a set-up of thousands of points.
    g->horizontalHeader()->setResizeContentsPrecision(0);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click or a key opens a cell at once. The computed columns are kept from editing by the
    // flags of their items, not by the grid, so a new computed column needs its flag cleared where
    // the rows are made.
    g->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return g;
}

// While many cells change, the columns are not fitted at each one (that
// measures the rows again each time); once, at the end.
class ScritturaGriglie
{
public:
    // The former resize mode is not remembered: the end of the guard sets ResizeToContents, the
    // mode griglia and the adjustment's tables are created with. Two guards alive on one grid
    // would switch the fitting back on when the inner one ends, with the outer still writing.
    explicit ScritturaGriglie(std::initializer_list<QTableWidget *> griglie) : m_griglie(griglie)
    {
        for (QTableWidget *g : m_griglie)
            g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    }
    // In a destructor, so that the columns are fitted again also when the writing is left by an
    // exception. The grids are borrowed and must outlive the guard.
    ~ScritturaGriglie()
    {
        for (QTableWidget *g : m_griglie)
            g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }

private:
    std::vector<QTableWidget *> m_griglie;
};

// A reading filled from a file is shown to the worksheet's decimals (gon 4,
// metres 3) and keeps its full value here while the cell shows that text.
constexpr int RuoloPieno = Qt::UserRole + 3;
// The text scriviLettura put in the cell. It tells whether the full value still holds: once the
// cell's text differs from it, the user has typed something else.
constexpr int RuoloMostrato = Qt::UserRole + 4;

// The text a cell stands for, trimmed, and empty for a cell without an item. Readings must be
// taken through here and not from the item's text, or those filled from a file would lose the
// decimals the cell does not show: a cell showing 12.3457 may stand for 12.345678.
QString testoCella(const QTableWidget *g, int riga, int colonna)
{
    const QTableWidgetItem *i = g->item(riga, colonna);
    if (!i)
        return QString();
    const QString t = i->text().trimmed();
    // The roles are not cleared when the user edits the cell; they just stop matching. Typing the
    // shown text back therefore brings the full value back too.
    if (const QVariant pieno = i->data(RuoloPieno); pieno.isValid() && i->data(RuoloMostrato).toString() == t)
        return pieno.toString();
    return t;
}

// The cell filled with v shown to that many decimals, v kept whole.
void scriviLettura(QTableWidgetItem *i, std::optional<Esteso> v, int decimali)
{
    // No reading leaves the cell empty, which the readers of the grids take as not measured. A
    // zero would be read as a true value.
    if (!v) {
        i->setText(QString());
        return;
    }
    // Rounding by scaling: with 4 decimals 12.345678 becomes 123456.78, rounded 123457, shown
    // 12.3457. With 3 decimals 45.6789 is shown as 45.679.
    const double scala = std::pow(10.0, decimali);
    const QString pieno = numeri::generale(double(*v));
    const QString mostrato = numeri::generale(std::round(double(*v) * scala) / scala);
    // A value that loses nothing by the rounding needs no second copy: without the roles
    // testoCella returns the shown text, which is the value itself.
    if (pieno != mostrato) {
        i->setData(RuoloPieno, pieno);
        i->setData(RuoloMostrato, mostrato);
    }
    i->setText(mostrato);
}

// A reference row filled from an instrument's file keeps, on its name cell,
// the name and the coordinates the file carries for it.
constexpr int RuoloNomeFile = Qt::UserRole + 1;
// The observations of a reference row left out by "Togli e ricalcola": a
// flag for its direction, one for its distance.
constexpr int RuoloEscluse = Qt::UserRole + 5;
// Single bits, so that one integer on the row's name cell holds both: 1 the direction out, 2 the
// distance out, 3 both. Kept on the cell, the flags go away with their row and stay with it when
// other rows are removed.
constexpr int DirezioneEsclusa = 1, DistanzaEsclusa = 2;
int bitOsservazione(TipoOsservazione t)
{
    return t == TipoOsservazione::Direzione ? DirezioneEsclusa : DistanzaEsclusa;
}
// Held as a QPointF whose x is X (north) and y is Y (east), thus in double precision. notoDelFile
// reads it back in that order.
constexpr int RuoloNotoFile = Qt::UserRole + 2;

// Those coordinates, while the row still names the file's point: a name
// typed over it is looked up in the database only.
std::optional<TPuntoXY> notoDelFile(const QTableWidget *g, int riga)
{
    // The present name is compared with the one the file gave at each call, and nothing is erased
    // when they differ: a row renamed and then named as before has the file's coordinates again.
    const QTableWidgetItem *i = g->item(riga, FormRilievo::RNome);
    if (!i || !i->data(RuoloNotoFile).isValid() || i->data(RuoloNomeFile).toString() != i->text().trimmed())
        return std::nullopt;
    const QPointF p = i->data(RuoloNotoFile).toPointF();
    return TPuntoXY{p.x(), p.y()};
}

// Turns a text into a number or throws an Errore that quotes it. "cosa" opens the message and
// should say where the text stands (a grid row, a field), because calcola shows the message as it
// is in place of the results.
Esteso leggiCampo(const QString &testo, const QString &cosa)
{
    Esteso v;
    if (!numeri::prova(testo, v))
        throw Errore(QStringLiteral("%1: \"%2\" non è un numero").arg(cosa, testo));
    return v;
}

// A circle reading in gon, from 0 included to 400 excluded: 400 is refused and not turned into 0,
// and a negative reading is not brought round the circle.
Esteso leggiLettura(const QString &testo, const QString &cosa)
{
    const Esteso Hz = leggiCampo(testo, cosa);
    if (Hz < 0 || Hz >= 400)
        throw Errore(QStringLiteral("%1: la lettura Hz deve essere compresa tra 0 e 399,9999").arg(cosa));
    return Hz;
}

} // namespace

// Shows a text of up to 8 lines whole, and a longer one as its first 7 lines and a line counting
// the rest, with the whole text in the tooltip. The label thus stays within 8 lines of text,
// besides the wrapping of long ones, and a long list of warnings cannot push the tables out of the
// window.
void FormRilievo::impostaRighe(QLabel *etichetta, const QString &testo)
{
    constexpr qsizetype Massimo = 8;
    const QStringList righe = testo.split(QLatin1Char('\n'));
    if (righe.size() <= Massimo) {
        etichetta->setText(testo);
        etichetta->setToolTip(QString());
        return;
    }
    etichetta->setText(righe.mid(0, Massimo - 1).join(QLatin1Char('\n')) + QLatin1Char('\n') +
                       QStringLiteral("… e altre %1 righe (tutte nel suggerimento)").arg(righe.size() - Massimo + 1));
    etichetta->setToolTip(testo);
}

// One window for each worksheet: an earlier one is looked for among the direct children of the
// worksheet's window, where the constructor puts it by taking that window as parent. The parent
// also owns the form, so the caller must not delete what it gets.
FormRilievo *FormRilievo::perFoglio(FoglioPunti *foglio)
{
    if (auto *esistente = foglio->finestra()->findChild<FormRilievo *>(QString(), Qt::FindDirectChildrenOnly))
        return esistente;
    return new FormRilievo(foglio);
}

// Showing a hidden form passes through showEvent, which reads the database and computes. On a form
// already open show does nothing, and the two calls after it bring the window to the front.
void FormRilievo::mostraPer(FoglioPunti *foglio)
{
    FormRilievo *f = perFoglio(foglio);
    f->show();
    f->raise();
    f->activateWindow();
}

// Builds the widgets, connects them and then puts in the blank rows and the remembered precision.
// These last write to widgets already connected, but under m_riempiendo, so nothing is computed
// here; the first computation comes with showEvent.
FormRilievo::FormRilievo(FoglioPunti *foglio)
    : QDialog(foglio->finestra(),
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      m_foglio(foglio)
{
    setObjectName(QStringLiteral("FormRilievo"));
    setWindowTitle(QStringLiteral("Rilievo celerimetrico"));
    setModal(false);
    resize(1240, 930);

    auto *principale = new QVBoxLayout(this);

    // Station.
    auto *gruppoStazione = new QGroupBox(QStringLiteral("Stazione"), this);
    auto *gs = new QGridLayout(gruppoStazione);
    EditNomeStaz = new CampoTesto(QStringLiteral("EditNomeStaz"), gruppoStazione);
    EditStazX = new CampoTesto(QStringLiteral("EditStazX"), gruppoStazione);
    EditStazY = new CampoTesto(QStringLiteral("EditStazY"), gruppoStazione);
    for (CampoTesto *c : {EditStazX, EditStazY})
        c->impostaFiltro(filtroNumerico);
    CheckLibera = new QCheckBox(QStringLiteral("Stazione libera (coordinate da calcolare)"), gruppoStazione);
    CheckLibera->setObjectName(QStringLiteral("CheckLibera"));
    CheckScala = new QCheckBox(QStringLiteral("Scala libera"), gruppoStazione);
    CheckScala->setObjectName(QStringLiteral("CheckScala"));
    gs->addWidget(new QLabel(QStringLiteral("Nome stazione"), gruppoStazione), 0, 0);
    gs->addWidget(EditNomeStaz, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("X=NORD"), gruppoStazione), 0, 2);
    gs->addWidget(EditStazX, 0, 3);
    gs->addWidget(new QLabel(QStringLiteral("Y=EST"), gruppoStazione), 0, 4);
    gs->addWidget(EditStazY, 0, 5);
    gs->addWidget(CheckLibera, 1, 1, 1, 3);
    gs->addWidget(CheckScala, 1, 4, 1, 2);
    principale->addWidget(gruppoStazione);

    // Reads m_noti when called, not now: the map is still to be filled at this point and is filled
    // anew by each caricaDatabase.
    const auto nomiNoti = [this] { return QStringList(m_noti.keyBegin(), m_noti.keyEnd()); };

    // References.
    auto *gruppoRif =
        new QGroupBox(QStringLiteral("Punti noti (togliere la spunta per escludere una riga dal calcolo)"), this);
    auto *gr = new QVBoxLayout(gruppoRif);
    GrigliaRiferimenti =
        griglia(QStringLiteral("GrigliaRiferimenti"),
                {QStringLiteral("Nome"), QStringLiteral("X=Nord"), QStringLiteral("Y=Est"), QStringLiteral("Hz (gon)"),
                 QStringLiteral("Distanza"), QStringLiteral("Angolo di direzione"), QStringLiteral("Correzione (gon)"),
                 QStringLiteral("Residuo (cc)"), QStringLiteral("Scost. trasv. (mm)"), QStringLiteral("Residuo X (mm)"),
                 QStringLiteral("Residuo Y (mm)")},
                gruppoRif);
    // The view does not take ownership of a delegate; the grid passed as its parent is what
    // deletes it.
    GrigliaRiferimenti->setItemDelegate(new EditorCelle({RHz, RDistanza}, RNome, nomiNoti, GrigliaRiferimenti));
    gr->addWidget(GrigliaRiferimenti);
    auto *righeRif = new QHBoxLayout;
    auto *btnNuovoRif = pulsante(QStringLiteral("BtnNuovoRiferimento"), QStringLiteral("Nuova riga"), gruppoRif);
    auto *btnTogliRif = pulsante(QStringLiteral("BtnTogliRiferimento"), QStringLiteral("Elimina riga"), gruppoRif);
    righeRif->addWidget(btnNuovoRif);
    righeRif->addWidget(btnTogliRif);
    righeRif->addStretch();
    gr->addLayout(righeRif);
    principale->addWidget(gruppoRif, 3);

    // Results.
    auto *gruppoRis = new QGroupBox(QStringLiteral("Risultati"), this);
    auto *gv = new QVBoxLayout(gruppoRis);
    LabelRisultati = new QLabel(gruppoRis);
    LabelRisultati->setObjectName(QStringLiteral("LabelRisultati"));
    LabelRisultati->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gv->addWidget(LabelRisultati);
    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Tolleranza"), gruppoRis));
    ComboTolleranza = new QComboBox(gruppoRis);
    ComboTolleranza->setObjectName(QStringLiteral("ComboTolleranza"));
    // The zone travels as an integer in the item's data, and calcola casts it back. The first item
    // added to an empty combo becomes the current one, so Urbana has to stay first to agree with
    // the note below, which calls the urban zones the default.
    for (Zona z : {Zona::Urbana, Zona::ExtraurbanaPianeggiante, Zona::ExtraurbanaSfavorevole})
        ComboTolleranza->addItem(descrizioneZona(z), int(z));
    riga->addWidget(ComboTolleranza);
    riga->addStretch();
    gv->addLayout(riga);
    auto *fonte = new QLabel(QStringLiteral("Tolleranze dell'Istruzione per il rilievo catastale di aggiornamento "
                                            "(norme generali), d = distanza dalla stazione; predefinita: zone urbane."),
                             gruppoRis);
    fonte->setWordWrap(true);
    gv->addWidget(fonte);
    LabelAvvisi = new QLabel(gruppoRis);
    LabelAvvisi->setObjectName(QStringLiteral("LabelAvvisi"));
    LabelAvvisi->setWordWrap(true);
    gv->addWidget(LabelAvvisi);
    LabelFuori = new QLabel(gruppoRis);
    LabelFuori->setObjectName(QStringLiteral("LabelFuori"));
    LabelFuori->setStyleSheet(Rosso);
    LabelFuori->setWordWrap(true);
    gv->addWidget(LabelFuori);
    // Shown by calcola while some measured distance disagrees with the coordinates. Its tick lets
    // the set-up through despite them, and riempi takes the tick off, so that a confirmation given
    // for one set-up does not pass to the next one loaded.
    CheckConferma = new QCheckBox(QStringLiteral("Confermo l'orientamento nonostante le distanze"), gruppoRis);
    CheckConferma->setObjectName(QStringLiteral("CheckConferma"));
    CheckConferma->setVisible(false);
    gv->addWidget(CheckConferma);
    gv->addStretch();

    // The adjustment, beside the results: the precision it weighs the
    // observations with, the test and the likely blunder in words, the two
    // tables.
    auto *gruppoComp = new QGroupBox(QStringLiteral("Compensazione e precisione a priori"), this);
    GruppoCompensazione = gruppoComp;
    auto *gc = new QVBoxLayout(gruppoComp);
    auto *rigaPrec = new QHBoxLayout;
    rigaPrec->addWidget(new QLabel(QStringLiteral("Direzioni"), gruppoComp));
    // Adds the field and then the label to the row, so the order of the calls is the order on the
    // screen. The "unit" text also introduces the following field: "cc; distanze" closes the first
    // and opens the second.
    const auto campoPrecisione = [&](const QString &nome, const QString &unita) {
        auto *c = new CampoTesto(nome, gruppoComp);
        c->impostaFiltro(filtroNumerico);
        c->setMaximumWidth(48);
        rigaPrec->addWidget(c);
        rigaPrec->addWidget(new QLabel(unita, gruppoComp));
        return c;
    };
    EditPrecDirezioni = campoPrecisione(QStringLiteral("EditPrecDirezioni"), QStringLiteral("cc; distanze"));
    EditPrecDistanzeMm = campoPrecisione(QStringLiteral("EditPrecDistanzeMm"), QStringLiteral("mm +"));
    EditPrecDistanzePpm = campoPrecisione(QStringLiteral("EditPrecDistanzePpm"), QStringLiteral("ppm; centramento"));
    EditPrecCentramento = campoPrecisione(QStringLiteral("EditPrecCentramento"), QStringLiteral("mm"));
    EditPrecDirezioni->setToolTip(QStringLiteral("σ di una direzione letta nelle due posizioni del cannocchiale"));
    EditPrecDistanzeMm->setToolTip(QStringLiteral("σ di una distanza: parte costante"));
    EditPrecDistanzePpm->setToolTip(QStringLiteral("σ di una distanza: parte proporzionale alla distanza"));
    EditPrecCentramento->setToolTip(QStringLiteral("Centramento dello strumento e del segnale, ciascuno"));
    rigaPrec->addStretch();
    BtnTogli = new QPushButton(QStringLiteral("Togli e ricalcola"), gruppoComp);
    BtnTogli->setObjectName(QStringLiteral("BtnTogli"));
    BtnTogli->setAutoDefault(false);
    BtnTogli->setToolTip(QStringLiteral("Esclude dal calcolo il probabile errore grossolano e ricalcola"));
    rigaPrec->addWidget(BtnTogli);
    gc->addLayout(rigaPrec);
    // Each line shown only while it has something to say, in a few words
    // (the whole of it in its tooltip).
    const auto etichetta = [&](const QString &nome) {
        auto *l = new QLabel(gruppoComp);
        l->setObjectName(nome);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setVisible(false);
        gc->addWidget(l);
        return l;
    };
    LabelTest = etichetta(QStringLiteral("LabelTest"));
    LabelErrore = etichetta(QStringLiteral("LabelErrore"));
    auto *tabelle = new QHBoxLayout;
    const auto tabella = [&](const QString &nome, const QStringList &intestazioni) {
        auto *t = new TabellaCompatta(0, int(intestazioni.size()), gruppoComp);
        t->setObjectName(nome);
        t->setHorizontalHeaderLabels(intestazioni);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        t->horizontalHeader()->setResizeContentsPrecision(0);
        t->verticalHeader()->setVisible(false);
        t->verticalHeader()->setDefaultSectionSize(20);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Down to the headings where the screen is short of room.
        t->setMinimumHeight(24);
        return t;
    };
    TabellaIncognite = tabella(QStringLiteral("TabellaIncognite"), intestazioneIncognite());
    TabellaOsservazioni = tabella(QStringLiteral("TabellaOsservazioni"), intestazioneOsservazioni());
    // Short headings (the full ones in their tooltips), the reading itself
    // in the tooltip of its kind: the figures that judge it in view.
    const QStringList brevi{QStringLiteral("Punto"),    QStringLiteral("Tipo"),      QStringLiteral("Misura"),
                            QStringLiteral("Residuo"),  QStringLiteral("Res. std."), QStringLiteral("Ridond."),
                            QStringLiteral("Min. ril.")};
    const QStringList intere = intestazioneOsservazioni();
    // Replaces the full headings by the short ones, with the full text as tooltip. The loop is
    // bounded by the table's columns as well, so a shorter intestazioneOsservazioni leaves the
    // extra short names unused.
    for (int k = 0; k < int(brevi.size()) && k < TabellaOsservazioni->columnCount(); ++k) {
        auto *testa = new QTableWidgetItem(brevi[k]);
        testa->setToolTip(intere.value(k));
        TabellaOsservazioni->setHorizontalHeaderItem(k, testa);
    }
    // Hidden and not removed: mostraCompensazione fills seven cells a row by position, so the
    // columns after this one keep their numbers. The reading is seen in the tooltip of column 1.
    TabellaOsservazioni->setColumnHidden(2, true);
    TabellaOsservazioni->setContextMenuPolicy(Qt::CustomContextMenu);
    TabellaOsservazioni->setToolTip(QStringLiteral("In rosso le misure oltre il valore critico; tasto destro su "
                                                   "una misura: \"Togli e ricalcola\" o \"Rimetti nel calcolo\""));
    // The unknowns' table as wide as its few rows need.
    TabellaIncognite->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    TabellaIncognite->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabelle->addWidget(TabellaIncognite, 0);
    tabelle->addWidget(TabellaOsservazioni, 1);
    gc->addLayout(tabelle, 1);

    auto *risultati = new QHBoxLayout;
    // Kept for ricalcola, which has to invalidate this layout too when the labels in the two
    // groups appear or vanish.
    m_rigaRisultati = risultati;
    risultati->addWidget(gruppoRis, 2);
    risultati->addWidget(gruppoComp, 3);
    principale->addLayout(risultati, 3);

    // Observed points.
    auto *gruppoOss = new QGroupBox(QStringLiteral("Punti osservati"), this);
    auto *go = new QVBoxLayout(gruppoOss);
    GrigliaOsservati =
        griglia(QStringLiteral("GrigliaOsservati"),
                {QStringLiteral("Nome"), QStringLiteral("Hz (gon)"), QStringLiteral("Distanza"),
                 QStringLiteral("Angolo di direzione"), QStringLiteral("X=Nord"), QStringLiteral("Y=Est")},
                gruppoOss);
    // No name column for the completion: the names here are those of the points being surveyed,
    // not ones to pick from the database.
    GrigliaOsservati->setItemDelegate(new EditorCelle({OHz, ODistanza}, -1, nomiNoti, GrigliaOsservati));
    // The tables take the room left, the observed points most of it.
    go->addWidget(GrigliaOsservati);
    auto *righeOss = new QHBoxLayout;
    auto *btnNuovoOss = pulsante(QStringLiteral("BtnNuovoOsservato"), QStringLiteral("Nuova riga"), gruppoOss);
    auto *btnTogliOss = pulsante(QStringLiteral("BtnTogliOsservato"), QStringLiteral("Elimina riga"), gruppoOss);
    righeOss->addWidget(btnNuovoOss);
    righeOss->addWidget(btnTogliOss);
    righeOss->addStretch();
    go->addLayout(righeOss);
    principale->addWidget(gruppoOss, 5);

    // Commands.
    auto *comandi = new QHBoxLayout;
    BtnCalcola = new QPushButton(QStringLiteral("Calcola"), this);
    BtnCalcola->setObjectName(QStringLiteral("BtnCalcola"));
    BtnAggiungi = new QPushButton(QStringLiteral("Aggiungi al listato"), this);
    BtnAggiungi->setObjectName(QStringLiteral("BtnAggiungi"));
    BtnMemorizza = new QPushButton(QStringLiteral("Memorizza nel database"), this);
    BtnMemorizza->setObjectName(QStringLiteral("BtnMemorizza"));
    BtnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    BtnChiudi->setObjectName(QStringLiteral("BtnChiudi"));
    BtnPoligonale = new QPushButton(QStringLiteral("Poligonale…"), this);
    BtnPoligonale->setObjectName(QStringLiteral("BtnPoligonale"));
    // A push button in a QDialog is autoDefault unless told otherwise, and Enter in a field would
    // press one. With this off Enter has no button to press until mostraRisultato makes
    // BtnAggiungi the default, with a result ready.
    for (QPushButton *b : {BtnCalcola, BtnAggiungi, BtnMemorizza, BtnChiudi, BtnPoligonale})
        b->setAutoDefault(false);
    comandi->addWidget(BtnCalcola);
    comandi->addWidget(BtnPoligonale);
    comandi->addStretch();
    comandi->addWidget(BtnAggiungi);
    comandi->addWidget(BtnMemorizza);
    comandi->addWidget(BtnChiudi);
    principale->addLayout(comandi);

    collega(BtnCalcola, &QPushButton::clicked, this, &FormRilievo::BtnCalcolaClick);
    collega(BtnAggiungi, &QPushButton::clicked, this, &FormRilievo::BtnAggiungiClick);
    collega(BtnMemorizza, &QPushButton::clicked, this, &FormRilievo::BtnMemorizzaClick);
    collega(BtnPoligonale, &QPushButton::clicked, this, &FormRilievo::BtnPoligonaleClick);
    // Closing a visible QDialog goes through reject, so this button too ends in the override
    // below, which forgets the typed set-ups.
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::close);
    collega(btnNuovoRif, &QPushButton::clicked, this, &FormRilievo::aggiungiRigaRiferimento);
    collega(btnNuovoOss, &QPushButton::clicked, this, &FormRilievo::aggiungiRigaOsservato);
    // With no current cell currentRow is -1 and removeRow does nothing. Removing a row does not
    // raise cellChanged, so the computation is asked for here; it also renews m_righeRiferimenti,
    // whose row numbers have shifted.
    collega(btnTogliRif, &QPushButton::clicked, this, [this] {
        GrigliaRiferimenti->removeRow(GrigliaRiferimenti->currentRow());
        ricalcola();
    });
    collega(btnTogliOss, &QPushButton::clicked, this, [this] {
        GrigliaOsservati->removeRow(GrigliaOsservati->currentRow());
        ricalcola();
    });
    // At the end of the editing and not at each letter: while "P12" is being typed, "P1" may be a
    // point of the database, and its coordinates would be put in the fields.
    collega(EditNomeStaz, &QLineEdit::editingFinished, this, &FormRilievo::nomeStazioneCambiato);
    for (CampoTesto *c : {EditStazX, EditStazY})
        collega(c, &QLineEdit::textChanged, this, [this] { ricalcola(); });
    // The state first: leaving the free station unticks the free scale and makes the coordinates
    // editable, and the computation then finds controls that agree with each other.
    collega(CheckLibera, &QCheckBox::toggled, this, [this] {
        aggiornaStato();
        ricalcola();
    });
    collega(CheckScala, &QCheckBox::toggled, this, [this] { ricalcola(); });
    for (CampoTesto *c : {EditPrecDirezioni, EditPrecDistanzeMm, EditPrecDistanzePpm, EditPrecCentramento})
        collega(c, &QLineEdit::textChanged, this, [this] { ricalcola(); });
    collega(BtnTogli, &QPushButton::clicked, this, &FormRilievo::BtnTogliClick);
    // For a table the position comes in the viewport's coordinates, which is what rowAt wants and
    // why the viewport maps it to the screen. Below the last row rowAt gives -1. The menu lives on
    // the stack, as exec returns when it closes.
    collega(TabellaOsservazioni, &QWidget::customContextMenuRequested, this, [this](const QPoint &punto) {
        const int riga = TabellaOsservazioni->rowAt(punto.y());
        if (riga < 0)
            return;
        QMenu menu(this);
        costruisciMenuOsservazione(menu, riga);
        if (!menu.isEmpty())
            menu.exec(TabellaOsservazioni->viewport()->mapToGlobal(punto));
    });
    collega(CheckConferma, &QCheckBox::toggled, this, [this] { ricalcola(); });
    collega(ComboTolleranza, &QComboBox::currentIndexChanged, this, [this] { ricalcola(); });
    collega(GrigliaRiferimenti, &QTableWidget::cellChanged, this, &FormRilievo::cellaRiferimentoCambiata);
    // Name, Hz and distance are the first three columns; those after ODistanza are written by the
    // computation and give no reason to repeat it.
    collega(GrigliaOsservati, &QTableWidget::cellChanged, this, [this](int, int colonna) {
        if (colonna <= ODistanza)
            ricalcola();
    });

    // Blank rows to type in. They cost nothing later: the readers of both grids skip a row whose
    // name, Hz and distance are all empty.
    for (int i = 0; i < 3; ++i)
        aggiungiRigaRiferimento();
    for (int i = 0; i < 5; ++i)
        aggiungiRigaOsservato();
    // Kept in m_precisione as well as written in the fields, because the fields do not hold all of
    // it: the target's own centring has no field, and leggiPrecisione takes it from here.
    m_precisione = precisioneRicordata();
    scriviPrecisione(m_precisione);
    aggiornaStato();
    svuotaRisultati(QStringLiteral("Inserire la stazione e i punti noti con le letture Hz."));
    aggiornaPoligonale();
}

// The database is read again at each show event, since points may have been stored while the
// window was hidden, and the set-up is computed with what was read.
void FormRilievo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    protetto([this] {
        caricaDatabase();
        ricalcola();
    });
}

// Fills m_noti, the known points by name, from the database. The file's time and length are noted
// before it is read: if it changes during the reading, calcola finds them different next time and
// reads again. A missing file counts as length -1, distinct from an empty one of length 0.
void FormRilievo::caricaDatabase()
{
    const QFileInfo info(database::percorso());
    m_databaseLetto = info.lastModified();
    m_databaseLungo = info.exists() ? info.size() : -1;
    // Emptied before the reading, so that if no points can be had the names of the former reading
    // are not taken as still known.
    m_noti.clear();
    const auto punti = LeggiPunti();
    if (!punti)
        return;
    // The first of each name, as finding one by name gives it.
    for (const TRecordPunto &r : *punti)
        if (!m_noti.contains(r.Nome()))
            m_noti.insert(r.Nome(), r);
}

// Appends a blank reference row, ticked, hence in the computation. Each column gets its item now,
// because other methods use item(row, column) without testing it. Appended at the end, the row
// leaves the row numbers in m_righeRiferimenti valid.
void FormRilievo::aggiungiRigaRiferimento()
{
    // The flag is put back to what it was and not to false: riempi calls this with the flag
    // already set, and clearing it here would let the rest of the filling start a computation at
    // each cell.
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    const int r = GrigliaRiferimenti->rowCount();
    GrigliaRiferimenti->insertRow(r);
    for (int c = 0; c < ColonneRiferimento; ++c) {
        auto *item = new QTableWidgetItem;
        if (c == RNome) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        } else if (c != RHz && c != RDistanza) {
            // The coordinates come from the database or the file and the remaining columns from
            // the computation; just the name, the reading and the distance are the user's to type.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        if (c != RNome)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GrigliaRiferimenti->setItem(r, c, item);
    }
    m_riempiendo = prima;
}

// The twin of aggiungiRigaRiferimento for the observed points: no tick, and the columns after
// ODistanza closed to editing because mostraRisultato fills them. The same saving of m_riempiendo
// applies.
void FormRilievo::aggiungiRigaOsservato()
{
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    const int r = GrigliaOsservati->rowCount();
    GrigliaOsservati->insertRow(r);
    for (int c = 0; c < ColonneOsservato; ++c) {
        auto *item = new QTableWidgetItem;
        if (c > ODistanza)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c != ONome)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GrigliaOsservati->setItem(r, c, item);
    }
    m_riempiendo = prima;
}

// Brings the controls into line with the kind of station. On a free station the coordinate fields
// show the computed position, so they are read-only; on a known one the scale cannot be freed, and
// its tick is taken off with the box disabled.
void FormRilievo::aggiornaStato()
{
    const bool libera = CheckLibera->isChecked();
    EditStazX->setReadOnly(libera);
    EditStazY->setReadOnly(libera);
    CheckScala->setEnabled(libera);
    if (!libera)
        CheckScala->setChecked(false);
}

// Puts the coordinates of a known station in the fields once its name is complete. On a free
// station the fields belong to the result and are left alone; a name not in the database leaves
// the typed coordinates as they are.
void FormRilievo::nomeStazioneCambiato()
{
    // The warnings loaded by riempi are about the station it set. Under another name they would be
    // shown for a set-up they do not concern.
    if (EditNomeStaz->text() != m_stazioneImpostata)
        m_avvisiStazione.clear();
    if (CheckLibera->isChecked())
        return;
    const auto trovato = m_noti.constFind(EditNomeStaz->text());
    if (trovato == m_noti.constEnd())
        return;
    EditStazX->setTesto(numeri::generale(trovato->X()));
    EditStazY->setTesto(numeri::generale(trovato->Y()));
}

// Any change of a reference cell arrives here, the tick of the name cell included, which is how
// ticking a row on or off starts a new computation. Changes made by the code itself stop at the
// flag.
void FormRilievo::cellaRiferimentoCambiata(int riga, int colonna)
{
    if (m_riempiendo)
        return;
    if (colonna == RNome) {
        // The coordinates come from the database, by the name (or from the
        // file the row was filled from, while it keeps the file's name).
        const bool prima = m_riempiendo;
        m_riempiendo = true;
        const auto trovato = m_noti.constFind(testoCella(GrigliaRiferimenti, riga, RNome));
        std::optional<TPuntoXY> p = notoDelFile(GrigliaRiferimenti, riga);
        // The database's coordinates replace the file's where both have the name, the same
        // precedence leggiRiferimenti and riempi give them; the grid thus shows the coordinates
        // the computation uses. With neither, p is empty and the two cells are cleared.
        if (trovato != m_noti.constEnd())
            p = TPuntoXY{trovato->X(), trovato->Y()};
        scriviCella(GrigliaRiferimenti, riga, RX, p ? numeri::generale(double(p->X)) : QString());
        scriviCella(GrigliaRiferimenti, riga, RY, p ? numeri::generale(double(p->Y)) : QString());
        m_riempiendo = prima;
    }
    if (colonna <= RDistanza)
        ricalcola();
}

// Writes a computed text without it being taken for the user's. Both the text and the colour raise
// cellChanged, hence the flag around the two.
void FormRilievo::scriviCella(QTableWidget *griglia, int riga, int colonna, const QString &testo, bool rosso)
{
    QTableWidgetItem *item = griglia->item(riga, colonna);
    if (!item)
        return;
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    item->setText(testo);
    // The colour is set also when the text is not red: the default brush removes the red an
    // earlier result may have left.
    item->setForeground(rosso ? QBrush(QColor(0xc0, 0, 0)) : QBrush());
    m_riempiendo = prima;
}

// Gives the non-blank reference rows in grid order, or throws at the first one it cannot read,
// naming it by its number from 1. With "righe", the grid row of each: if rows 0 and 2 are filled
// and 1 is blank, righe is {0, 2}. With "avvisi", a line for each point whose coordinates in the
// file and in the database disagree.
std::vector<Riferimento> FormRilievo::leggiRiferimenti(QStringList *avvisi, std::vector<int> *righe) const
{
    std::vector<Riferimento> rr;
    for (int r = 0; r < GrigliaRiferimenti->rowCount(); ++r) {
        const QString nome = testoCella(GrigliaRiferimenti, r, RNome);
        const QString hz = testoCella(GrigliaRiferimenti, r, RHz);
        const QString distanza = testoCella(GrigliaRiferimenti, r, RDistanza);
        if (nome.isEmpty() && hz.isEmpty() && distanza.isEmpty())
            continue;
        const QString riga = QStringLiteral("Punto noto alla riga %1").arg(r + 1);
        if (nome.isEmpty())
            throw Errore(QStringLiteral("%1: manca il nome").arg(riga));
        const auto trovato = m_noti.constFind(nome);
        const std::optional<TPuntoXY> dalFile = notoDelFile(GrigliaRiferimenti, r);
        if (trovato == m_noti.constEnd() && !dalFile)
            throw Errore(QStringLiteral("%1: \"%2\" non è nel database dei punti noti").arg(riga, nome));
        if (hz.isEmpty())
            throw Errore(QStringLiteral("%1: manca la lettura Hz").arg(riga));
        Riferimento rif;
        rif.nome = nome;
        // The database decides and the file's coordinates serve where the name is not in it. When
        // both are there the disagreement is reported, not resolved, and the computation goes on
        // with the database's.
        if (trovato != m_noti.constEnd()) {
            rif.punto = {trovato->X(), trovato->Y()};
            if (dalFile && avvisi)
                if (const auto linea = coordinateDiscordi(nome, rif.punto, *dalFile))
                    *avvisi << *linea;
        } else {
            rif.punto = *dalFile;
        }
        rif.Hz = leggiLettura(hz, riga);
        if (!distanza.isEmpty()) {
            rif.distanza = leggiCampo(distanza, riga);
            if (*rif.distanza <= 0)
                throw Errore(QStringLiteral("%1: la distanza deve essere positiva").arg(riga));
        }
        // An unticked row is returned all the same, marked as not active, so that its place in the
        // list and its row in the results are kept. It must still be readable: a bad number in it
        // stops the computation too.
        rif.attivo = GrigliaRiferimenti->item(r, RNome)->checkState() == Qt::Checked;
        rr.push_back(rif);
        if (righe)
            righe->push_back(r);
    }
    return rr;
}

// The station's X as text for the worksheet: the computed one to 4 decimals on a free station,
// otherwise what the user typed, untouched. puntiPronti and mostraRisultato read the number back
// from this same text, so that their points start from the station the worksheet is given.
QString FormRilievo::testoStazioneX() const
{
    return CheckLibera->isChecked() && m_risultato ? numeri::fisso(m_risultato->stazione.X, 4) : EditStazX->text();
}

QString FormRilievo::testoStazioneY() const
{
    return CheckLibera->isChecked() && m_risultato ? numeri::fisso(m_risultato->stazione.Y, 4) : EditStazY->text();
}

// The observed points ready to leave the window, as texts for the worksheet and as coordinates. It
// needs a result and throws without one. A half-filled row throws as well, unlike in
// mostraRisultato where it is just left empty: here an incomplete list must not go out in silence.
std::vector<FormRilievo::PuntoPronto> FormRilievo::puntiPronti() const
{
    if (!m_risultato)
        throw Errore(QStringLiteral("Nessun orientamento calcolato: completare la stazione e i punti noti"));
    // The station as the worksheet will read it from its fields.
    TPuntoXY stazione{numeri::leggi(testoStazioneX()), numeri::leggi(testoStazioneY())};
    std::vector<PuntoPronto> punti;
    for (int r = 0; r < GrigliaOsservati->rowCount(); ++r) {
        const QString nome = testoCella(GrigliaOsservati, r, ONome);
        const QString hz = testoCella(GrigliaOsservati, r, OHz);
        const QString distanza = testoCella(GrigliaOsservati, r, ODistanza);
        if (nome.isEmpty() && hz.isEmpty() && distanza.isEmpty())
            continue;
        const QString riga = QStringLiteral("Punto osservato alla riga %1").arg(r + 1);
        if (nome.isEmpty())
            throw Errore(QStringLiteral("%1: manca il nome").arg(riga));
        if (hz.isEmpty() || distanza.isEmpty())
            throw Errore(QStringLiteral("%1: mancano la lettura Hz o la distanza").arg(riga));
        const TPolare polare = polareOsservata(*m_risultato, leggiLettura(hz, riga), leggiCampo(distanza, riga));
        PuntoPronto p;
        p.nome = nome;
        // The texts the worksheet gets, and the point those very texts give
        // there: four decimals of angle, the distance as typed (scaled, when
        // the scale was freed, to the millimetre).
        numeri::Scritto angolo = numeri::fissoLetto(polare.Angolo, 4);
        // The test is made on the value after rounding: 399.99996 is written 400.0000, which
        // exceeds 399.9999 and becomes 0.0000; 399.99994 is written 399.9999 and stays.
        if (angolo.valore > AngoloMassimo) // 399,99995 and up is 0,0000
            angolo = {numeri::fisso(0, 4), 0};
        p.angolo = angolo.testo;
        p.distanza = m_risultato->scala == 1 ? distanza : numeri::fisso(polare.Distanza, 3);
        // From the texts and not from "polare": the rounded distance is read back and goes with
        // the rounded angle, so the point stored in the database is the one the worksheet computes
        // from the same figures.
        p.punto = PolariCartesiane(stazione, {numeri::leggi(p.distanza), angolo.valore});
        punti.push_back(p);
    }
    return punti;
}

// Leaves the window without a result and says why in its place. The result, the adjustment and the
// row numbers go together, because rigaOsservazione uses the last two as a pair.
void FormRilievo::svuotaRisultati(const QString &motivo)
{
    m_risultato.reset();
    m_compensazione.reset();
    m_righeRiferimenti.clear();
    for (QLabel *l : {LabelTest, LabelErrore})
        scriviRiga(l, QString(), QString(), false);
    GruppoCompensazione->setToolTip(testoPrecisione(m_precisione));
    BtnTogli->setEnabled(false);
    TabellaIncognite->setRowCount(0);
    TabellaOsservazioni->setRowCount(0);
    LabelRisultati->setText(motivo);
    LabelRisultati->setStyleSheet(QString());
    LabelAvvisi->clear();
    LabelFuori->clear();
    const ScritturaGriglie scrittura{GrigliaRiferimenti, GrigliaOsservati};
    // From RDirezione on, so the known coordinates in RX and RY stay: they depend on the name and
    // not on the computation.
    for (int r = 0; r < GrigliaRiferimenti->rowCount(); ++r)
        for (int c = RDirezione; c < ColonneRiferimento; ++c)
            scriviCella(GrigliaRiferimenti, r, c, QString());
    for (int r = 0; r < GrigliaOsservati->rowCount(); ++r)
        for (int c = ODirezione; c < ColonneOsservato; ++c)
            scriviCella(GrigliaOsservati, r, c, QString());
    // On a free station the two fields show a computed position, which no longer stands. On a
    // known station they hold what the user typed and are not touched.
    if (CheckLibera->isChecked()) {
        const bool prima = m_riempiendo;
        m_riempiendo = true;
        EditStazX->setTesto(QString());
        EditStazY->setTesto(QString());
        m_riempiendo = prima;
    }
    BtnAggiungi->setDefault(false);
    BtnAggiungi->setEnabled(false);
    // The known points carried by a file can be stored without any orientation, so with them the
    // button stays on even though there is no result.
    BtnMemorizza->setEnabled(!m_puntiFile.empty());
}

// The way into the computation for the edits and the commands: computes, has the window measured
// again, updates the network button and emits calcolato last, with everything in place. True means
// a result that may be used; false an error, nothing to compute, or a set-up held back for its
// distances.
bool FormRilievo::ricalcola()
{
    // During a filling nothing is computed, and the answer is whether an earlier result is there.
    // A filling has to clear the flag before it asks for the computation, as riempi does.
    if (m_riempiendo)
        return m_risultato.has_value();
    const bool esito = calcola();
    // The results' lines came and went: the two groups side by side are
    // measured again now, not at the next turn of the event loop, so that
    // the window's size asked meanwhile is that of what it shows.
    for (QWidget *g : {LabelRisultati->parentWidget(), static_cast<QWidget *>(GruppoCompensazione)}) {
        g->layout()->invalidate();
        g->updateGeometry();
    }
    m_rigaRisultati->invalidate();
    aggiornaPoligonale();
    emit calcolato();
    return esito;
}

// Reads the window, adjusts the set-up and shows the outcome. An Errore from a field, a grid row
// or the adjustment ends in the catch below, which empties the results and shows its text. A
// set-up held back is the one case that returns false with m_risultato filled: the figures are
// shown for the user to judge.
bool FormRilievo::calcola()
{
    // A point stored meanwhile (from the database window, another program)
    // is known at once.
    if (const QFileInfo info(database::percorso());
        info.lastModified() != m_databaseLetto || (info.exists() ? info.size() : -1) != m_databaseLungo)
        caricaDatabase();
    QStringList avvisi = m_avvisiStazione;
    // Emptied before anything can throw. pronto looks at this list first to explain a refusal, and
    // one left from the former computation would hide the true reason.
    m_distanzeDiscordi.clear();
    try {
        std::vector<int> righe;
        const std::vector<Riferimento> rr = leggiRiferimenti(&avvisi, &righe);
        if (rr.empty()) {
            svuotaRisultati(QStringLiteral("Inserire i punti noti con le letture Hz."));
            mostraAvvisi(avvisi);
            return false;
        }
        const PrecisioneStrumento precisione = leggiPrecisione();
        // Written to the settings when it has changed, not at each computation: this method runs
        // at each keystroke in a field. A precision that is not valid has thrown above and does
        // not replace the remembered one.
        if (precisione != m_precisione) {
            m_precisione = precisione;
            ricordaPrecisione(precisione);
        }
        // One adjustment for every way of setting up: on the known
        // station, or free with any mix of references with and without a
        // distance (directions alone: the resection).
        MessaDaCompensare messa;
        messa.riferimenti = rr;
        messa.precisione = precisione;
        messa.scalaLibera = CheckLibera->isChecked() && CheckScala->isChecked();
        // A copy for the check of the distances, from which those left out are removed: a distance
        // excluded by the user must not go on holding the set-up back. rr keeps them, since the
        // adjustment still lists an excluded observation.
        std::vector<Riferimento> distanzeUsate = rr;
        for (size_t i = 0; i < rr.size(); ++i) {
            // i counts the references read and righe[i] is the row in the grid; they differ as
            // soon as a blank row precedes. The flags are on the grid, while messa.escluse speaks
            // of the index in rr.
            const int escluse = GrigliaRiferimenti->item(righe[i], RNome)->data(RuoloEscluse).toInt();
            if (escluse & DirezioneEsclusa)
                messa.escluse.push_back({int(i), TipoOsservazione::Direzione});
            // The flag stays on the row when the user empties the distance cell, and then there is
            // no observation to exclude.
            if ((escluse & DistanzaEsclusa) && rr[i].distanza) {
                messa.escluse.push_back({int(i), TipoOsservazione::Distanza});
                distanzeUsate[i].distanza.reset();
            }
        }
        std::optional<ControlloDistanze> controllo;
        // The coordinates are read on a known station and not on a free one, whose fields may hold
        // the last computed position or nothing. The comparison of the distances needs a given
        // station too, so on a free one nothing can hold the set-up back.
        if (!CheckLibera->isChecked()) {
            const TPuntoXY stazione{leggiCampo(EditStazX->text(), QStringLiteral("Stazione, X=Nord")),
                                    leggiCampo(EditStazY->text(), QStringLiteral("Stazione, Y=Est"))};
            messa.stazione = stazione;
            // The distances measured to the references check the station
            // and the references' names: beyond the tolerance the set-up is
            // held back until the user confirms it.
            controllo = controllaDistanze(stazione, distanzeUsate, Zona(ComboTolleranza->currentData().toInt()));
            m_distanzeDiscordi = controllo->fuori;
        }
        Compensazione c = compensa(messa);
        Risultato r = risultatoCompensato(c, messa);
        // The summary's σ where something checks them; without redundancy
        // only the adjustment's table gives them, from the a priori
        // precision, with the word that nothing checks the result.
        if (r.ridondanza == 0) {
            r.sigmaX.reset();
            r.sigmaY.reset();
            r.sigmaOmega.reset();
            r.sigmaScala.reset();
        }
        if (controllo && controllo->buone > 0 && r.ridondanza == 0)
            r.avvisi << QStringLiteral("Controllo: distanze misurate a %1 punti noti entro la tolleranza.")
                            .arg(controllo->buone);
        applicaTolleranza(r, rr, Zona(ComboTolleranza->currentData().toInt()));
        // Added after the tolerances have been applied and before the result is stored and shown,
        // so that LabelFuori lists the disagreeing distances together with the rest.
        for (const QString &d : std::as_const(m_distanzeDiscordi))
            r.fuoriTolleranza << QStringLiteral("Distanza non concorde, %1").arg(d);
        // Stored before it is shown: on a free station mostraRisultato reads the station through
        // testoStazioneX and testoStazioneY, which look at m_risultato and would otherwise give
        // the texts of the fields.
        m_risultato = r;
        m_righeRiferimenti = righe;
        mostraRisultato(r);
        mostraCompensazione(c);
        mostraEscluse();
        // Moved at the end, because c is still read by mostraCompensazione above and is not to be
        // used after this line.
        m_compensazione = std::move(c);
        mostraAvvisi(avvisi + r.avvisi);
        CheckConferma->setVisible(!m_distanzeDiscordi.isEmpty());
        // Comes after mostraRisultato, which switches these buttons on. The figures stay in view,
        // but they can be neither added nor stored until the tick is given, and giving it runs
        // this method again.
        if (!m_distanzeDiscordi.isEmpty() && !CheckConferma->isChecked()) {
            BtnAggiungi->setEnabled(false);
            BtnMemorizza->setEnabled(false);
            BtnAggiungi->setDefault(false);
            return false;
        }
        return true;
    } catch (const Errore &e) {
        // The emptying first, then the red: svuotaRisultati also clears the label's style and
        // would take the colour off again.
        svuotaRisultati(e.testo());
        LabelRisultati->setStyleSheet(Rosso);
        mostraAvvisi(avvisi);
        CheckConferma->setVisible(false);
        return false;
    }
}

namespace {

QTableWidgetItem *cellaTabella(const QString &testo, bool destra)
{
    auto *i = new QTableWidgetItem(testo);
    if (destra)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

// Writes the adjustment into its labels and the two tables. It works on the argument and not on
// m_compensazione, which calcola sets afterwards and which here still holds the former adjustment.
void FormRilievo::mostraCompensazione(const Compensazione &c)
{
    const TestoCompensazione t = testoCompensazione(c);
    // The method and the precision in words in the group's tooltip (the
    // precision is the fields' line); the test and the likely blunder in a
    // line each, the whole of them in their tooltips.
    GruppoCompensazione->setToolTip(QStringLiteral("%1.\n%2.").arg(t.metodo, t.precisione));
    const SoluzioneRete &s = c.soluzione;
    // A rejection on either side counts, residuals too large or too small for the a priori
    // precision, and turns the line red.
    const bool respinto = s.test == EsitoTest::RespintoAlto || s.test == EsitoTest::RespintoBasso;
    QString test = esitoTestBreve(c);
    if (test.isEmpty())
        test = QStringLiteral("test χ² non eseguibile: nessuna ridondanza, nulla controlla le misure");
    scriviRiga(LabelTest, test.left(1).toUpper() + test.mid(1) + QLatin1Char('.'), t.test, respinto);
    QString errore = t.errore;
    // The likely blunder is an index into c.osservazioni. Its standardized residual is taken as
    // present, being what the blunder is found by. The short sentence goes in the line while the
    // full text stays in the tooltip; without a likely blunder the line is the full text itself.
    if (s.probabileErrore) {
        const OsservazioneCompensata &o = c.osservazioni[size_t(*s.probabileErrore)];
        errore = QStringLiteral("Probabile errore grossolano: %1 verso \"%2\" (residuo standardizzato %3).")
                     .arg(o.tipo == TipoOsservazione::Direzione ? QStringLiteral("la direzione")
                                                                : QStringLiteral("la distanza"),
                          o.punto, numeri::fisso(*o.esito.standardizzato, 2));
    }
    scriviRiga(LabelErrore, errore, t.errore, s.probabileErrore || s.erroreNonLocalizzabile);
    BtnTogli->setEnabled(s.probabileErrore.has_value());

    const ScritturaGriglie scrittura{TabellaIncognite, TabellaOsservazioni};
    // A copy, since the ellipse may be added as a row of its own. The presence of ellisseA is
    // taken to mean that the angle and ellisseB are there as well. The semi-axes are in metres and
    // shown in millimetres: 0.0042 becomes 4.2.
    std::vector<RigaIncognita> incognite = t.incognite;
    // A free station's error ellipse as one more row: the major axis's
    // direction, the two semi-axes.
    if (c.ellisseA)
        incognite.push_back({QStringLiteral("Ellisse"),
                             QStringLiteral("%1 gon").arg(numeri::fisso(*c.ellisseAngolo, 1)),
                             QStringLiteral("%1 / %2 mm")
                                 .arg(numeri::fisso(*c.ellisseA * 1000, 1), numeri::fisso(*c.ellisseB * 1000, 1))});
    TabellaIncognite->setRowCount(int(incognite.size()));
    for (int r = 0; r < int(incognite.size()); ++r) {
        const RigaIncognita &i = incognite[size_t(r)];
        // setItem hands the item to the table, which deletes the one it replaces; nothing is to be
        // freed here when the rows are written over.
        TabellaIncognite->setItem(r, 0, cellaTabella(i.nome, false));
        TabellaIncognite->setItem(r, 1, cellaTabella(i.valore, true));
        TabellaIncognite->setItem(r, 2, cellaTabella(i.sigma, true));
        if (i.nome == QStringLiteral("Ellisse"))
            for (int k = 0; k < 3; ++k)
                TabellaIncognite->item(r, k)->setToolTip(t.ellisse);
    }
    // The number of a row here is used as the index of the observation in m_compensazione by the
    // context menu. Sorting this table or leaving rows out of it would make the menu act on
    // another observation.
    TabellaOsservazioni->setRowCount(int(t.osservazioni.size()));
    for (int r = 0; r < int(t.osservazioni.size()); ++r) {
        const RigaOsservazione &o = t.osservazioni[size_t(r)];
        const QStringList celle{o.punto,          o.tipo,       o.misura,          o.residuo,
                                o.standardizzato, o.ridondanza, o.minimoRilevabile};
        for (int k = 0; k < celle.size(); ++k) {
            QTableWidgetItem *i = cellaTabella(celle[k], k >= 2);
            QStringList suggerimento;
            if (k == 1)
                suggerimento << o.misura;
            // Red comes before grey: an excluded observation that is beyond the limit is shown as
            // beyond the limit. The bold of the likely blunder is independent of both and adds to
            // them.
            if (o.oltreLimite)
                i->setForeground(QBrush(QColor(0xc0, 0, 0)));
            else if (!o.usata)
                i->setForeground(QBrush(QColor(0x80, 0x80, 0x80)));
            if (o.probabileErrore) {
                QFont f = i->font();
                f.setBold(true);
                i->setFont(f);
                suggerimento << QStringLiteral("Probabile errore grossolano: tasto destro, \"Togli e ricalcola\"");
            }
            i->setToolTip(suggerimento.join(QLatin1Char('\n')));
            TabellaOsservazioni->setItem(r, k, i);
        }
    }
}

// Reads the four fields, throwing on one that is not a number and on values precisioneNonValida
// refuses, with its reason. In calcola such an error takes the place of the results, like a bad
// reading.
PrecisioneStrumento FormRilievo::leggiPrecisione() const
{
    const auto campo = [](CampoTesto *c, const QString &cosa) {
        return leggiCampo(c->text().trimmed(), QStringLiteral("Precisione a priori, %1").arg(cosa));
    };
    PrecisioneStrumento p;
    p.direzioneCc = campo(EditPrecDirezioni, QStringLiteral("direzioni (cc)"));
    p.distanzaMm = campo(EditPrecDistanzeMm, QStringLiteral("distanze (mm)"));
    p.distanzaPpm = campo(EditPrecDistanzePpm, QStringLiteral("distanze (ppm)"));
    // An example of the two centrings: with 1 remembered for the instrument and 2 for the target,
    // a field still at 1 gives 1 and 2. Typing 3 gives 3 and 3, which calcola then remembers, so
    // going back to 1 gives 1 and 1.
    p.centramentoStrumentoMm = campo(EditPrecCentramento, QStringLiteral("centramento (mm)"));
    // One figure for both centrings, as typed; a target's of its own kept
    // while the instrument's is the one remembered with it.
    p.centramentoSegnaleMm = p.centramentoStrumentoMm == m_precisione.centramentoStrumentoMm
                                 ? m_precisione.centramentoSegnaleMm
                                 : p.centramentoStrumentoMm;
    if (const auto motivo = precisioneNonValida(p))
        throw Errore(QStringLiteral("Precisione a priori: %1").arg(*motivo));
    return p;
}

// Fills the fields without starting a computation for each of the four. The target's centring is
// not shown, so whoever calls this has to set m_precisione too, or that figure is lost.
void FormRilievo::scriviPrecisione(const PrecisioneStrumento &p)
{
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    EditPrecDirezioni->setTesto(numeri::generale(double(p.direzioneCc)));
    EditPrecDistanzeMm->setTesto(numeri::generale(double(p.distanzaMm)));
    EditPrecDistanzePpm->setTesto(numeri::generale(double(p.distanzaPpm)));
    EditPrecCentramento->setTesto(numeri::generale(double(p.centramentoStrumentoMm)));
    m_riempiendo = prima;
}

// Opens the settings under the same two names as ricordaPrecisione; changed in one place alone,
// what is stored would not be found again.
PrecisioneStrumento FormRilievo::precisioneRicordata()
{
    const QSettings impostazioni(QStringLiteral("zeqombrex"), QStringLiteral("zeqombrex"));
    return rilievo::precisioneRicordata(impostazioni);
}

void FormRilievo::ricordaPrecisione(const PrecisioneStrumento &p)
{
    QSettings impostazioni(QStringLiteral("zeqombrex"), QStringLiteral("zeqombrex"));
    rilievo::ricordaPrecisione(impostazioni, p);
}

// From an observation to its row in the grid, in two steps: the observation gives the index of its
// reference, and m_righeRiferimenti gives the row. With row 0 blank and rows 1 and 2 filled, the
// list is {1, 2} and reference 1 is row 2. It throws when no adjustment stands or the index is
// outside it.
int FormRilievo::rigaOsservazione(int osservazione) const
{
    if (!m_compensazione || osservazione < 0 || osservazione >= int(m_compensazione->osservazioni.size()))
        throw Errore(QStringLiteral("Nessuna misura scelta: ricalcolare la stazione"));
    const int riferimento = m_compensazione->osservazioni[size_t(osservazione)].riferimento;
    return m_righeRiferimenti.at(size_t(riferimento));
}

// Puts in italics the readings that were left out by command, with a tooltip telling how to put
// them back, and returns the others to normal. A change of font raises cellChanged like a change
// of text, hence the flag.
void FormRilievo::mostraEscluse()
{
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    for (int r = 0; r < GrigliaRiferimenti->rowCount(); ++r) {
        const int escluse = GrigliaRiferimenti->item(r, RNome)->data(RuoloEscluse).toInt();
        for (const auto &[colonna, bit] :
             {std::pair{int(RHz), DirezioneEsclusa}, std::pair{int(RDistanza), DistanzaEsclusa}}) {
            QTableWidgetItem *i = GrigliaRiferimenti->item(r, colonna);
            const bool esclusa = (escluse & bit) != 0;
            // Cells already in the right state are skipped, as this runs at each computation and
            // few of them change.
            if (i->font().italic() == esclusa)
                continue;
            QFont f = i->font();
            f.setItalic(esclusa);
            i->setFont(f);
            i->setToolTip(esclusa ? QStringLiteral("Esclusa dal calcolo con \"Togli e ricalcola\": \"Rimetti nel "
                                                   "calcolo\" dal menu della tabella della compensazione")
                                  : QString());
        }
    }
    m_riempiendo = prima;
}

// Marks the observation as left out on its row's name cell and computes again. The row and the bit
// are worked out first, since the new computation replaces the adjustment they come from. Without
// the flag the change of data would itself start a computation, and the call at the end a second
// one.
void FormRilievo::togliERicalcola(int osservazione)
{
    const int riga = rigaOsservazione(osservazione);
    const int bit = bitOsservazione(m_compensazione->osservazioni[size_t(osservazione)].tipo);
    QTableWidgetItem *nome = GrigliaRiferimenti->item(riga, RNome);
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    nome->setData(RuoloEscluse, nome->data(RuoloEscluse).toInt() | bit);
    m_riempiendo = prima;
    ricalcola();
}

// Takes one flag off and leaves the other: with both out (3), putting the direction back gives 3 &
// ~1 = 2, the distance still out.
void FormRilievo::rimettiNelCalcolo(int osservazione)
{
    const int riga = rigaOsservazione(osservazione);
    const int bit = bitOsservazione(m_compensazione->osservazioni[size_t(osservazione)].tipo);
    QTableWidgetItem *nome = GrigliaRiferimenti->item(riga, RNome);
    const bool prima = m_riempiendo;
    m_riempiendo = true;
    nome->setData(RuoloEscluse, nome->data(RuoloEscluse).toInt() & ~bit);
    // An observation may be unused because its row is unticked and not because of a flag. Ticking
    // the row covers that case, and brings back whatever else of the row carries no flag.
    nome->setCheckState(Qt::Checked);
    m_riempiendo = prima;
    ricalcola();
}

// The button is off without a likely blunder, but the condition is tested again before the
// optional is read. One observation goes at a time: the computation that follows may point to
// another, or to none.
void FormRilievo::BtnTogliClick()
{
    if (!m_compensazione || !m_compensazione->soluzione.probabileErrore)
        throw Errore(QStringLiteral("Nessun probabile errore grossolano da togliere"));
    togliERicalcola(*m_compensazione->soluzione.probabileErrore);
}

// Adds the one action that fits the row: take out for an observation in use, put back for one that
// is not. For a row with no observation the menu stays empty, and the caller then does not open
// it. The row is captured by value, as it is used after this method has returned.
void FormRilievo::costruisciMenuOsservazione(QMenu &menu, int riga)
{
    if (!m_compensazione || riga < 0 || riga >= int(m_compensazione->osservazioni.size()))
        return;
    const OsservazioneCompensata &o = m_compensazione->osservazioni[size_t(riga)];
    const QString cosa =
        QStringLiteral("%1 verso %2")
            .arg(o.tipo == TipoOsservazione::Direzione ? QStringLiteral("la direzione") : QStringLiteral("la distanza"),
                 o.punto);
    if (o.usata) {
        QAction *a = menu.addAction(QStringLiteral("Togli e ricalcola (%1)").arg(cosa));
        a->setObjectName(QStringLiteral("AzioneTogli"));
        collega(a, &QAction::triggered, this, [this, riga] { togliERicalcola(riga); });
    } else {
        QAction *a = menu.addAction(QStringLiteral("Rimetti nel calcolo (%1)").arg(cosa));
        a->setObjectName(QStringLiteral("AzioneRimetti"));
        collega(a, &QAction::triggered, this, [this, riga] { rimettiNelCalcolo(riga); });
    }
}

void FormRilievo::mostraAvvisi(const QStringList &righe)
{
    impostaRighe(LabelAvvisi, righe.join(QLatin1Char('\n')));
}

// Shows the result in the summary, the two grids and, on a free station, the coordinate fields,
// and switches the commands on. m_risultato must already be this result, because the station's
// texts are taken from it.
void FormRilievo::mostraRisultato(const Risultato &r)
{
    const TestoRisultato t = testoRisultato(r);
    LabelRisultati->setText(t.riepilogo);
    LabelRisultati->setStyleSheet(QString());
    impostaRighe(LabelFuori, t.fuoriTolleranza);

    const ScritturaGriglie scrittura{GrigliaRiferimenti, GrigliaOsservati};
    // The rows, in the order leggiRiferimenti took them.
    size_t i = 0;
    for (int riga = 0; riga < GrigliaRiferimenti->rowCount(); ++riga) {
        // Must be the same test of a blank row as in leggiRiferimenti. The rows of the result have
        // no row numbers and are dealt out in order to the non-blank ones; a different test would
        // write the residuals of one point beside another.
        const bool vuota = testoCella(GrigliaRiferimenti, riga, RNome).isEmpty() &&
                           testoCella(GrigliaRiferimenti, riga, RHz).isEmpty() &&
                           testoCella(GrigliaRiferimenti, riga, RDistanza).isEmpty();
        if (vuota || i >= t.righe.size())
            continue;
        const TestoEsito &e = t.righe[i++];
        scriviCella(GrigliaRiferimenti, riga, RDirezione, e.angoloDirezione);
        scriviCella(GrigliaRiferimenti, riga, RCorrezione, e.correzione);
        scriviCella(GrigliaRiferimenti, riga, RResiduo, e.residuo);
        scriviCella(GrigliaRiferimenti, riga, RTrasversale, e.trasversale, e.trasversaleFuori);
        scriviCella(GrigliaRiferimenti, riga, RResiduoX, e.residuoX, e.residuoXFuori);
        scriviCella(GrigliaRiferimenti, riga, RResiduoY, e.residuoY, e.residuoYFuori);
    }

    if (CheckLibera->isChecked()) {
        // Under the flag, because these fields are connected to the computation: a result written
        // there would otherwise start the next one.
        const bool prima = m_riempiendo;
        m_riempiendo = true;
        EditStazX->setTesto(t.stazioneX);
        EditStazY->setTesto(t.stazioneY);
        m_riempiendo = prima;
    }

    // Observed rows: each on its own, so that one unreadable row leaves the
    // others shown and itself empty.
    const TPuntoXY stazione{numeri::leggi(testoStazioneX()), numeri::leggi(testoStazioneY())};
    for (int riga = 0; riga < GrigliaOsservati->rowCount(); ++riga) {
        // An empty optional is a row that cannot be computed yet, blank or half typed; its three
        // cells are cleared, so no figure of an earlier reading stays beside the new one.
        const std::optional<TestoOsservato> o = testoOsservato(r, stazione, testoCella(GrigliaOsservati, riga, OHz),
                                                               testoCella(GrigliaOsservati, riga, ODistanza));
        scriviCella(GrigliaOsservati, riga, ODirezione, o ? o->angolo : QString());
        scriviCella(GrigliaOsservati, riga, OX, o ? o->X : QString());
        scriviCella(GrigliaOsservati, riga, OY, o ? o->Y : QString());
    }

    BtnAggiungi->setEnabled(true);
    BtnMemorizza->setEnabled(true);
    BtnAggiungi->setDefault(true);
}

// Reads the database even when its time and length look unchanged, which is the test calcola
// relies on; the button is thus the way to force a new reading.
void FormRilievo::BtnCalcolaClick()
{
    caricaDatabase();
    ricalcola();
}

// The gate before a command acts: computes with what the window holds now and returns if the
// result may be used, otherwise throws the reason.
void FormRilievo::pronto()
{
    if (ricalcola())
        return;
    // This case first: for a set-up held back LabelRisultati shows the summary of a computed
    // result, not a reason. In the other cases calcola has put the reason in that label.
    if (!m_distanzeDiscordi.isEmpty())
        throw Errore(QStringLiteral("Le distanze misurate non concordano con le coordinate dei punti noti: %1. "
                                    "Correggere i punti noti o confermare l'orientamento.")
                         .arg(m_distanzeDiscordi.join(QStringLiteral("; "))));
    throw Errore(LabelRisultati->text());
}

// Sends the observed points to the worksheet. They are prepared in full first, so that a bad row
// throws before the worksheet or the remembered set-ups have been touched.
void FormRilievo::BtnAggiungiClick()
{
    pronto();
    const std::vector<PuntoPronto> punti = puntiPronti();
    if (punti.empty())
        throw Errore(QStringLiteral("Nessun punto osservato da aggiungere al listato"));
    QList<foglioPunti::PuntoPolare> polari;
    for (const PuntoPronto &p : punti)
        polari.append({p.nome, p.distanza, p.angolo});
    // Remembered before the worksheet is asked, and whatever it answers: a user who keeps another
    // station's listing there still has this set-up for the network.
    ricordaMessa();
    foglioPunti::riempi(*m_foglio, EditNomeStaz->text(), testoStazioneX(), testoStazioneY(), polari);
}

// Stores points in three steps: the candidates are gathered (the file's known points, a computed
// station, the observed points), those the database already has or the check refuses are set
// aside, and the rest is added in one call. The message then accounts for the three groups.
void FormRilievo::BtnMemorizzaClick()
{
    struct Candidato
    {
        QString nome, x, y;
    };
    // Coordinates go in as texts to the millimetre, the form controlloPunto checks. The order
    // matters for a name that comes twice: the first is stored, so a known point of the file comes
    // before a computed one.
    std::vector<Candidato> candidati;
    // The file's own known points need no orientation; the computed ones do.
    for (const auto &[nome, p] : m_puntiFile)
        candidati.push_back({nome, numeri::fisso(p.X, 3), numeri::fisso(p.Y, 3)});
    QString senzaCalcolo;
    // riempi leaves one blank row at the end of the observed points, so more than one row means
    // there are points that are going to be left out, and the user is told. Without points of a
    // file ricalcola is not called here; pronto does it below.
    if (!m_puntiFile.empty() && !ricalcola() && GrigliaOsservati->rowCount() > 1)
        senzaCalcolo = QStringLiteral("I punti osservati non sono memorizzati: %1").arg(LabelRisultati->text());
    // With points of a file and no result these are stored alone. In the other cases pronto must
    // let the set-up through, and one held back for its distances throws here, before anything is
    // stored.
    if (m_puntiFile.empty() || m_risultato) {
        pronto();
        // With any method other than the plain orientation the station's position is itself a
        // result, and is stored as a point if it has a name.
        if (m_risultato->metodo != Metodo::Orientamento && !EditNomeStaz->text().isEmpty())
            candidati.push_back({EditNomeStaz->text(), numeri::fisso(m_risultato->stazione.X, 3),
                                 numeri::fisso(m_risultato->stazione.Y, 3)});
        for (const PuntoPronto &p : puntiPronti())
            candidati.push_back({p.nome, numeri::fisso(p.punto.X, 3), numeri::fisso(p.punto.Y, 3)});
    }
    if (candidati.empty())
        throw Errore(QStringLiteral("Nessun punto da memorizzare"));

    // Read again just before the comparison, so that a name added in the meantime by the database
    // window or another program is found and not stored twice.
    caricaDatabase();
    std::vector<TRecordPunto> nuovi;
    QStringList presenti, rifiutati;
    QSet<QString> nomiNuovi;
    for (const Candidato &c : candidati) {
        // The second test is for names repeated among the candidates themselves, which the
        // database does not know yet.
        if (m_noti.contains(c.nome) || nomiNuovi.contains(c.nome)) {
            presenti << c.nome;
            continue;
        }
        TRecordPunto record;
        if (const auto rifiuto =
                controlloPunto::controlla({c.nome, c.x, c.y, QStringLiteral("0"), QString()}, record)) {
            rifiutati << QStringLiteral("%1: %2").arg(c.nome, rifiuto->messaggio);
            continue;
        }
        nuovi.push_back(record);
        nomiNuovi.insert(c.nome);
    }
    if (!nuovi.empty() && !AggiungiPunti(nuovi))
        return; // the failure to open has been reported
    if (m_risultato)
        ricordaMessa();
    // Names that are in the database because of typed set-ups. They are passed to the network as
    // unknowns: taken as fixed points, results of these readings would be used to check the same
    // readings.
    if (m_fileStrumento.isEmpty())
        for (const TRecordPunto &r : nuovi)
            m_memorizzati << r.Nome();
    caricaDatabase();

    QStringList testo;
    testo << QStringLiteral("Punti memorizzati nel database: %1.").arg(nuovi.size());
    if (!presenti.isEmpty())
        testo << QStringLiteral("Già presenti nel database, non memorizzati: %1.")
                     .arg(presenti.join(QStringLiteral(", ")));
    if (!rifiutati.isEmpty())
        testo << QStringLiteral("Non memorizzati:") << rifiutati;
    if (!senzaCalcolo.isEmpty())
        testo << senzaCalcolo;
    messaggi::tipizzato(messaggi::Tipo::Informazione, testo.join(QLatin1Char('\n')), QMessageBox::Ok);
}

// Replaces the window's content with a set-up, such as one read from a file. It all happens under
// m_riempiendo, and one computation at the end serves the whole. No station in the set-up means a
// free station.
void FormRilievo::riempi(const Impostazione &impostazione)
{
    const auto testo = [](Esteso v) { return numeri::generale(double(v)); };
    caricaDatabase();
    m_riempiendo = true;
    m_stazioneImpostata = impostazione.nomeStazione;
    m_avvisiStazione = impostazione.avvisi;
    m_puntiFile = impostazione.puntiDelFile;
    CheckConferma->setChecked(false);
    EditNomeStaz->setTesto(impostazione.nomeStazione);
    CheckLibera->setChecked(!impostazione.stazione);
    // Called here and not left to the tick: setChecked raises no signal when the box is already in
    // that state.
    aggiornaStato();
    EditStazX->setTesto(impostazione.stazione ? testo(impostazione.stazione->X) : QString());
    EditStazY->setTesto(impostazione.stazione ? testo(impostazione.stazione->Y) : QString());
    // In an optional so that it can be ended before the computation, which puts guards of its own
    // on the same grids.
    std::optional<ScritturaGriglie> scrittura(
        std::in_place, std::initializer_list<QTableWidget *>{GrigliaRiferimenti, GrigliaOsservati});
    // Dropping the rows also drops what is kept on their cells: the exclusions, the full readings
    // and the file's coordinates of the former set-up.
    GrigliaRiferimenti->setRowCount(0);
    GrigliaOsservati->setRowCount(0);
    for (const Lettura &l : impostazione.riferimenti) {
        aggiungiRigaRiferimento();
        const int r = GrigliaRiferimenti->rowCount() - 1;
        GrigliaRiferimenti->item(r, RNome)->setText(l.nome);
        scriviLettura(GrigliaRiferimenti->item(r, RHz), l.Hz, 4);
        scriviLettura(GrigliaRiferimenti->item(r, RDistanza), l.distanza, 3);
        QTableWidgetItem *nome = GrigliaRiferimenti->item(r, RNome);
        if (l.notoNelFile) {
            nome->setData(RuoloNomeFile, l.nome);
            nome->setData(RuoloNotoFile, QPointF(double(l.notoNelFile->X), double(l.notoNelFile->Y)));
        }
        // As shown: the database's where it has the name, else the file's.
        std::optional<TPuntoXY> p = l.notoNelFile;
        if (const auto trovato = m_noti.constFind(l.nome); trovato != m_noti.constEnd())
            p = TPuntoXY{trovato->X(), trovato->Y()};
        // Written here because cellaRiferimentoCambiata, which does it for a typed name, returns
        // at once during a filling.
        if (p) {
            GrigliaRiferimenti->item(r, RX)->setText(testo(p->X));
            GrigliaRiferimenti->item(r, RY)->setText(testo(p->Y));
        }
    }
    for (const Lettura &l : impostazione.osservati) {
        aggiungiRigaOsservato();
        const int r = GrigliaOsservati->rowCount() - 1;
        GrigliaOsservati->item(r, ONome)->setText(l.nome);
        scriviLettura(GrigliaOsservati->item(r, OHz), l.Hz, 4);
        scriviLettura(GrigliaOsservati->item(r, ODistanza), l.distanza, 3);
    }
    // A blank row at the end of each grid to go on typing. BtnMemorizzaClick counts on the one of
    // the observed points when it looks for more than one row.
    aggiungiRigaRiferimento();
    aggiungiRigaOsservato();
    scrittura.reset();
    // Before the computation, which does nothing while the flag is set.
    m_riempiendo = false;
    ricalcola();
}

// ---- The network of the set-ups: "Poligonale…" -----------------------------

void FormRilievo::impostaFileStrumento(const QString &percorso, int messe)
{
    // Says whether the survey comes from a file, and with how many set-ups, or is typed, with an
    // empty path. The choice decides what the network button offers, and with a file ricordaMessa
    // stops collecting.
    m_fileStrumento = percorso;
    m_messeFile = messe;
    // The file's set-ups are the survey now; those typed before go.
    if (!percorso.isEmpty()) {
        m_messeBattute.clear();
        m_memorizzati.clear();
    }
    aggiornaPoligonale();
}

// The set-up now in the window in the form the network takes, or nothing when it has no result, no
// name, or is held back. What the network cannot take is not dropped in silence: it goes in the
// set-up's warnings, which BtnPoligonaleClick passes on.
std::optional<MessaInStazione> FormRilievo::messaInFinestra() const
{
    const QString nome = EditNomeStaz->text().trimmed();
    // A set-up held back (distances that disagree, not confirmed) is none.
    if (!m_risultato || nome.isEmpty() || (!m_distanzeDiscordi.isEmpty() && !CheckConferma->isChecked()))
        return std::nullopt;
    MessaInStazione s;
    s.nome = nome;
    Esteso x, y;
    // A free station gets no coordinates here, even though its fields show the computed ones: the
    // network is to find them from the observations.
    if (!CheckLibera->isChecked() && numeri::prova(EditStazX->text(), x) && numeri::prova(EditStazY->text(), y)) {
        s.coordinate = Coordinate{double(x), double(y), std::nullopt};
        // Known to the network only through the database, as a file's
        // station: coordinates typed for it are where it starts.
        if (!m_noti.contains(nome) && !m_memorizzati.contains(nome))
            s.avvisi << QStringLiteral("Stazione %1: le coordinate battute non sono nel database, nella rete valgono "
                                       "come valori iniziali e la stazione è calcolata")
                            .arg(nome);
    }
    if (CheckLibera->isChecked() && CheckScala->isChecked())
        s.avvisi << QStringLiteral("Stazione %1: la scala libera non si applica alla rete, le distanze valgono come "
                                   "misurate")
                        .arg(nome);
    std::vector<int> righe;
    std::vector<Riferimento> rr;
    try {
        // No list for the warnings: calcola has shown the disagreements between file and database
        // already, and here they would be repeated at each update of the button.
        rr = leggiRiferimenti(nullptr, &righe);
    } catch (const Errore &) {
        return std::nullopt; // the window shows why
    }
    for (size_t i = 0; i < rr.size(); ++i) {
        if (!rr[i].attivo)
            continue; // left out of the computation by the user, left out here
        // The exclusions made in this window hold in the network too, so an observation taken out
        // here as a blunder does not come back there.
        const int escluse = GrigliaRiferimenti->item(righe[i], RNome)->data(RuoloEscluse).toInt();
        if (escluse & DirezioneEsclusa) {
            // A distance alone is no observation of a set-up.
            if (rr[i].distanza && !(escluse & DistanzaEsclusa))
                s.avvisi << QStringLiteral("Stazione %1: la distanza verso %2, senza la sua direzione tolta dal "
                                           "calcolo, non entra nella rete")
                                .arg(nome, rr[i].nome);
            continue;
        }
        Osservazione o;
        o.punto = rr[i].nome;
        o.hz = double(rr[i].Hz);
        if (rr[i].distanza && !(escluse & DistanzaEsclusa))
            o.orizzontale = double(*rr[i].distanza);
        s.osservazioni.push_back(o);
    }
    // A point without a distance is accepted here, as a direction alone, where puntiPronti refuses
    // it: one set-up cannot place such a point, but directions from several can.
    for (int r = 0; r < GrigliaOsservati->rowCount(); ++r) {
        const QString punto = testoCella(GrigliaOsservati, r, ONome);
        const QString hz = testoCella(GrigliaOsservati, r, OHz);
        const QString distanza = testoCella(GrigliaOsservati, r, ODistanza);
        if (punto.isEmpty() && hz.isEmpty() && distanza.isEmpty())
            continue;
        Osservazione o;
        o.punto = punto;
        try {
            if (punto.isEmpty())
                throw Errore(QStringLiteral("manca il nome"));
            o.hz = double(leggiLettura(hz, punto));
            if (!distanza.isEmpty()) {
                const Esteso d = leggiCampo(distanza, punto);
                if (d <= 0)
                    throw Errore(QStringLiteral("la distanza deve essere positiva"));
                o.orizzontale = double(d);
            }
        } catch (const Errore &e) {
            // A row that cannot be read becomes a warning with its number and the reason, and the
            // others still go in; one bad point does not keep the station out of the network.
            s.avvisi << QStringLiteral("Stazione %1: il punto osservato alla riga %2 non entra nella rete (%3)")
                            .arg(nome, QString::number(r + 1), e.testo());
            continue;
        }
        s.osservazioni.push_back(o);
    }
    return s;
}

// Keeps the set-up for the network when its points are added or stored, so that the next one can
// be typed over it in the same window.
void FormRilievo::ricordaMessa()
{
    if (!m_fileStrumento.isEmpty())
        return; // the file's set-ups are the survey
    const std::optional<MessaInStazione> s = messaInFinestra();
    if (!s)
        return;
    // The same station typed again: the latest readings stand.
    std::erase_if(m_messeBattute, [&](const MessaInStazione &m) { return m.nome == s->nome; });
    m_messeBattute.push_back(*s);
    aggiornaPoligonale();
}

// The remembered set-ups together with the one in the window, which takes the place of a
// remembered one of the same name. It works on a copy: the set-up in the window may still change,
// and is kept for good by ricordaMessa.
DatiStrumento FormRilievo::messeBattute() const
{
    DatiStrumento d;
    d.stazioni = m_messeBattute;
    if (const std::optional<MessaInStazione> s = messaInFinestra()) {
        std::erase_if(d.stazioni, [&](const MessaInStazione &m) { return m.nome == s->nome; });
        d.stazioni.push_back(*s);
    }
    return d;
}

// Switches the network button and words its tooltip, after each computation and each change of the
// remembered set-ups. A network needs two set-ups; with typed ones, one remembered and another
// valid in the window are enough. The tooltip is also the text of the error in BtnPoligonaleClick,
// so it has to read as a reason.
void FormRilievo::aggiornaPoligonale()
{
    if (!m_fileStrumento.isEmpty()) {
        BtnPoligonale->setEnabled(m_messeFile > 1);
        BtnPoligonale->setToolTip(m_messeFile > 1
                                      ? QStringLiteral("Compensa insieme le %1 messe in stazione del file %2")
                                            .arg(QString::number(m_messeFile), QFileInfo(m_fileStrumento).fileName())
                                      : QStringLiteral("Il file %1 ha una sola messa in stazione")
                                            .arg(QFileInfo(m_fileStrumento).fileName()));
        return;
    }
    QStringList nomi;
    for (const MessaInStazione &s : messeBattute().stazioni)
        nomi << s.nome;
    BtnPoligonale->setEnabled(nomi.size() > 1);
    BtnPoligonale->setToolTip(
        nomi.size() > 1
            ? QStringLiteral("Compensa insieme le messe in stazione battute: %1").arg(nomi.join(QStringLiteral(", ")))
            : QStringLiteral("Servono almeno due messe in stazione: ciascuna entra con «Aggiungi al listato» o "
                             "«Memorizza nel database», poi si batte la successiva; chiudendo la finestra si "
                             "dimenticano (finora: %1)")
                  .arg(nomi.isEmpty() ? QStringLiteral("nessuna") : nomi.join(QStringLiteral(", "))));
}

// Escape, the close button and the window's own close pass here. The typed set-ups and the names
// stored from them are forgotten together, since those names are unknowns just for that network.
// The file, if one is set, is kept.
void FormRilievo::reject()
{
    m_messeBattute.clear();
    m_memorizzati.clear();
    aggiornaPoligonale();
    QDialog::reject();
}

// Opens the network window on the file, given by its path, or on the typed set-ups with their
// warnings, a description and the names to treat as unknowns. The number of set-ups is checked
// again here for a call that does not come from the button, which is off below two.
void FormRilievo::BtnPoligonaleClick()
{
    ReteDaAprire rete;
    rete.precisione = m_precisione;
    if (!m_fileStrumento.isEmpty()) {
        if (m_messeFile < 2)
            throw Errore(QStringLiteral("Il file %1 ha una sola messa in stazione: nessuna rete da compensare")
                             .arg(QFileInfo(m_fileStrumento).fileName()));
        rete.percorso = m_fileStrumento;
    } else {
        rete.messe = messeBattute();
        if (rete.messe.stazioni.size() < 2)
            throw Errore(BtnPoligonale->toolTip());
        QStringList nomi;
        for (const MessaInStazione &s : rete.messe.stazioni) {
            nomi << s.nome;
            rete.avvisi << s.avvisi;
        }
        rete.descrizione = QStringLiteral("battuto a mano (%1)").arg(nomi.join(QStringLiteral(", ")));
        // Said also in a warning: the user sees these points in the database and might expect them
        // to be held fixed in the network.
        rete.incogniti = m_memorizzati;
        if (!m_memorizzati.isEmpty())
            rete.avvisi << QStringLiteral("Punti memorizzati nel database da «Rilievo celerimetrico» con queste messe "
                                          "in stazione, incogniti della rete (non punti noti): %1")
                               .arg(m_memorizzati.join(QStringLiteral(", ")));
    }
    m_foglio->apriPoligonale(rete);
}
