/*
 * Shows a sketch in a window of its own beside the window that owns it, drawn from a listing, a
 * database grid or a network. Each owner has one such window: the mostra functions look for it,
 * create it with a function that reads the source if there is none, then reload and show it. Every
 * reload goes through ricarica, which calls that function and hands the drawing to the canvas;
 * model signals and databaseCambiato lead there too. Saving, exporting and printing start from the
 * drawing and view the canvas holds at that moment.
 */
#include "gui/schizzo/FormSchizzo.h"

#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gui/schizzo/EsportaSchizzo.h"
#include "gui/schizzo/FormEsportaInScala.h"
#include "gui/schizzo/StampaInScala.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace schizzo;

namespace {

// Takes the names from column 0 of the selected rows, whichever column was clicked. selectedRows
// counts a row only when it is selected in full, so the grid should select by rows. A view without
// a model has no selection model and gives an empty set.
QSet<QString> nomiSelezionati(QAbstractItemView *griglia)
{
    QSet<QString> nomi;
    if (!griglia->selectionModel())
        return nomi;
    for (const QModelIndex &i : griglia->selectionModel()->selectedRows())
        nomi.insert(griglia->model()->index(i.row(), 0).data().toString());
    return nomi;
}

} // namespace

// The owner is the Qt parent, so it deletes this window, and Qt::Window still makes it a separate
// top-level one. Nothing is read here: the canvas stays without the source's drawing until
// ricarica runs.
FormSchizzo::FormSchizzo(QWidget *proprietario, std::function<std::optional<Disegno>()> fonte)
    : QWidget(proprietario, Qt::Window), m_proprietario(proprietario), m_fonte(std::move(fonte))
{
    setObjectName(QStringLiteral("FormSchizzo"));
    setWindowTitle(QStringLiteral("Schizzo"));
    setFont(caratteri::msSansSerif(13));
    resize(640, 520);

    Tela = new TelaSchizzo(this);
    BtnAdatta = new QPushButton(QStringLiteral("Adatta"), this);
    BtnAdatta->setObjectName(QStringLiteral("BtnAdatta"));
    BtnAdatta->setToolTip(QStringLiteral("Mostra tutti i punti (tasto Home)"));
    BtnSalvaImmagine = new QPushButton(QStringLiteral("Salva immagine…"), this);
    BtnSalvaImmagine->setObjectName(QStringLiteral("BtnSalvaImmagine"));
    BtnSalvaImmagine->setToolTip(QStringLiteral("PNG, SVG o PDF (Ctrl+S)"));
    LabelNota = new QLabel(this);
    LabelNota->setObjectName(QStringLiteral("LabelNota"));
    LabelNota->setFont(caratteri::msSansSerif(11, false));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnAdatta);
    pulsanti->addWidget(BtnSalvaImmagine);
    pulsanti->addWidget(LabelNota, 1);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(6, 6, 6, 6);
    colonna->addWidget(Tela, 1);
    colonna->addLayout(pulsanti);

    collega(BtnAdatta, &QPushButton::clicked, this, &FormSchizzo::BtnAdattaClick);
    collega(BtnSalvaImmagine, &QPushButton::clicked, this, &FormSchizzo::BtnSalvaImmagineClick);
    Tela->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew at each request and lives on the stack; exec blocks until it closes,
    // so it outlasts its use.
    collega(Tela, &QWidget::customContextMenuRequested, this, [this](const QPoint &posizione) {
        QMenu menu(this);
        costruisciMenu(menu);
        menu.exec(Tela->mapToGlobal(posizione));
    });

    // Beside its window, and gone with it.
    proprietario->installEventFilter(this);
}

// The empty name matches any name, so the type alone decides. Only direct children count, so a
// sketch belonging to a nested widget is not taken for this owner's. Null when none has been
// created yet.
FormSchizzo *FormSchizzo::di(QWidget *proprietario)
{
    return proprietario->findChild<FormSchizzo *>(QString(), Qt::FindDirectChildrenOnly);
}

// listato is used only when the window is created; later calls for the same owner reload from the
// first source. The stored function keeps the bare pointer, so the listing must outlive the
// window.
FormSchizzo *FormSchizzo::mostraListato(QWidget *proprietario, ListaRighe *listato)
{
    FormSchizzo *s = di(proprietario);
    if (!s) {
        s = new FormSchizzo(proprietario, [listato] { return std::optional(daListato(listato->righe())); });
        // "Apri" and "Nuova Stazione" replace the listing: a new drawing,
        // fitted; "Nuovo Punto" adds to it and keeps a view the user chose.
        QAbstractItemModel *m = listato->model();
        collega(m, &QAbstractItemModel::modelReset, s, [s] { s->ricarica(true); });
        collega(m, &QAbstractItemModel::rowsRemoved, s, [s] { s->ricarica(true); });
        collega(m, &QAbstractItemModel::rowsInserted, s, [s] { s->ricarica(false); });
        collega(m, &QAbstractItemModel::dataChanged, s, [s] { s->ricarica(false); });
    }
    // This source always returns a drawing, so the result needs no check, unlike in
    // mostraDatabase.
    s->ricarica(true);
    s->mostraAccanto();
    return s;
}

FormSchizzo *FormSchizzo::mostraDatabase(QWidget *proprietario, QAbstractItemView *griglia)
{
    FormSchizzo *s = di(proprietario);
    if (!s) {
        // Every reading takes the selection of that moment.
        // A database that cannot be opened is told as everywhere else, by
        // the typed box of the opening itself.
        s = new FormSchizzo(proprietario, [griglia]() -> std::optional<Disegno> {
            // The file is opened for this one reading and released on return, so the sketch does
            // not hold the database open between reloads.
            const std::unique_ptr<FileDatabase> file = ApriDatabaseOSegnala();
            if (!file)
                return std::nullopt;
            return daDatabase(*file, nomiSelezionati(griglia));
        });
        // Lets titoloProposto fall back on the database's file name.
        s->m_database = true;
        // Another selection: the same points, other ones in red.
        if (QItemSelectionModel *selezione = griglia->selectionModel())
            collega(selezione, &QItemSelectionModel::selectionChanged, s, [s, griglia] {
                if (s->isVisible())
                    s->Tela->evidenzia(nomiSelezionati(griglia));
            });
    }
    // When the database cannot be read, a new window stays hidden and an existing one keeps its
    // drawing.
    if (s->ricarica(true))
        s->mostraAccanto();
    return s;
}

FormSchizzo *FormSchizzo::mostraRete(QWidget *proprietario, std::function<std::optional<SchemaRete>()> rete)
{
    FormSchizzo *s = di(proprietario);
    if (!s)
        s = new FormSchizzo(proprietario, [rete = std::move(rete)]() -> std::optional<Disegno> {
            // No network gives an empty drawing rather than nullopt, so ricarica succeeds and
            // clears what was shown before.
            std::optional<SchemaRete> r = rete();
            return r ? daRete(std::move(*r)) : Disegno();
        });
    s->ricarica(true);
    s->mostraAccanto();
    return s;
}

// A hidden window skips the reading, since mostraDatabase reloads before it shows the window
// again.
void FormSchizzo::databaseCambiato()
{
    if (isVisible())
        ricarica(false);
}

// Returns false, with canvas and note untouched, when the source gives no drawing.
bool FormSchizzo::ricarica(bool adatta)
{
    std::optional<Disegno> disegno = m_fonte();
    if (!disegno)
        return false;
    // With adatta false, a view the user has moved is kept (false || !true), and one not moved is
    // fitted to the new drawing (false || !false).
    Tela->impostaDisegno(std::move(*disegno), adatta || !Tela->vistaMossa());
    // The drawing has been moved into the canvas, so the note is taken from there.
    LabelNota->setText(nota(Tela->disegno()));
    return true;
}

void FormSchizzo::BtnAdattaClick()
{
    Tela->adatta();
}

void FormSchizzo::BtnSalvaImmagineClick()
{
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("Immagine PNG, SVG o PDF"),
                                                 {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")},
                                                 QStringLiteral("Salva immagine"));
    if (percorso.isEmpty())
        return;
    // Stays empty for SVG and PDF, which TelaSchizzo::salva draws at the canvas's own size.
    QSize pixel;
    if (QFileInfo(percorso).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        // The size in pixels, the window's to begin with.
        QDialog dimensione(this);
        dimensione.setObjectName(QStringLiteral("FormDimensioneImmagine"));
        dimensione.setWindowTitle(QStringLiteral("Dimensione immagine"));
        auto *larghezza = new QSpinBox(&dimensione);
        larghezza->setObjectName(QStringLiteral("SpinLarghezza"));
        auto *altezza = new QSpinBox(&dimensione);
        altezza->setObjectName(QStringLiteral("SpinAltezza"));
        for (QSpinBox *s : {larghezza, altezza}) {
            // The same limits that immagine checks. The range must come before setValue: a spin
            // box starts with a maximum of 99 and would cut a width of 640 down to 99.
            s->setRange(TelaSchizzo::PixelMinimiImmagine, TelaSchizzo::PixelMassimiImmagine);
            s->setSuffix(QStringLiteral(" pixel"));
        }
        larghezza->setValue(Tela->width());
        altezza->setValue(Tela->height());
        auto *modulo = new QFormLayout(&dimensione);
        modulo->addRow(QStringLiteral("Larghezza"), larghezza);
        modulo->addRow(QStringLiteral("Altezza"), altezza);
        auto *pulsanti = new QDialogButtonBox(&dimensione);
        pulsanti->addButton(QStringLiteral("Salva"), QDialogButtonBox::AcceptRole)
            ->setObjectName(QStringLiteral("BtnSalva"));
        pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
        connect(pulsanti, &QDialogButtonBox::accepted, &dimensione, &QDialog::accept);
        connect(pulsanti, &QDialogButtonBox::rejected, &dimensione, &QDialog::reject);
        modulo->addRow(pulsanti);
        if (dimensione.exec() != QDialog::Accepted)
            return;
        // A size other than the canvas's makes immagine zoom by the smaller ratio: from 600 × 400
        // to 1200 × 1000 the ratios are 2 and 2.5, so it zooms by 2 and the taller side shows more
        // ground.
        pixel = QSize(larghezza->value(), altezza->value());
    }
    Tela->salva(percorso, pixel);
}

void FormSchizzo::costruisciMenu(QMenu &menu)
{
    QAction *a = menu.addAction(QStringLiteral("Esporta in scala…"));
    collega(a, &QAction::triggered, this, &FormSchizzo::esportaInScala);
    a = menu.addAction(QStringLiteral("Stampa in scala…"));
    collega(a, &QAction::triggered, this, &FormSchizzo::stampaInScala);
}

// Stations come first, then the database's file name, and otherwise the title is empty. One
// station S1 gives "Stazione S1"; five give "Stazioni S1, S2, S3, S4, …".
QString FormSchizzo::titoloProposto() const
{
    const Disegno &d = Tela->disegno();
    // Every station of the listing, the first few by name.
    constexpr int NomiNelTitolo = 4;
    QStringList nomi;
    // The visit goes through all the stations, but names past the fourth are dropped; the count is
    // asked of the drawing, not of this list.
    d.perOgniStazione([&](const Elemento &s) {
        if (nomi.size() < NomiNelTitolo)
            nomi << s.nome;
    });
    if (d.quanteStazioni() == 1)
        return QStringLiteral("Stazione ") + nomi.first();
    if (d.quanteStazioni() > 1)
        return QStringLiteral("Stazioni ") + nomi.join(QStringLiteral(", ")) +
               (d.quanteStazioni() > size_t(NomiNelTitolo) ? QStringLiteral(", …") : QString());
    if (m_database)
        return QFileInfo(database::percorso()).fileName();
    return {};
}

// Asks for the settings first and the path last, so cancelling either writes nothing. The sheet is
// centred on the middle of the current view. The call that writes the file needs its leading ::,
// because the bare name would find this member function.
void FormSchizzo::esportaInScala()
{
    FormEsportaInScala dialogo(Tela->vista().centro(), titoloProposto(), this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    ImpostazioniScala impostazioni;
    QString motivo;
    // The dialog checked the scale before it accepted; reading it again fills impostazioni, and a
    // failure would stop the export here.
    if (!dialogo.impostazioni(impostazioni, motivo))
        throw Errore(motivo);
    const QString percorso =
        dialoghiFile::salva(this, QStringLiteral("Documento PDF o SVG"), {QStringLiteral("pdf"), QStringLiteral("svg")},
                            QStringLiteral("Esporta in scala"));
    if (percorso.isEmpty())
        return;
    ::esportaInScala(percorso, Tela->disegno(), PaginaInScala(impostazioni, Tela->vista().centro()),
                     CartiglioScala{dialogo.titolo(), QDate::currentDate()});
}

// Follows the same steps as esportaInScala, with a check of the settings in place of the file's
// path.
void FormSchizzo::stampaInScala()
{
    FormEsportaInScala dialogo(Tela->vista().centro(), titoloProposto(), this, FormEsportaInScala::Uso::Stampa);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    ImpostazioniScala impostazioni;
    QString motivo;
    if (!dialogo.impostazioni(impostazioni, motivo))
        throw Errore(motivo);
    const stampaInScala::Verifica v = stampaInScala::verifica(impostazioni);
    // An empty taglio goes straight to printing; otherwise its text is shown and any answer but
    // Yes stops.
    if (!v.taglio.isEmpty() &&
        messaggi::domanda(messaggi::Tipo::Conferma, v.taglio + QStringLiteral("\nStampare comunque?"),
                          {{QMessageBox::Yes, QStringLiteral("Stampa")}, {QMessageBox::No, QStringLiteral("Annulla")}},
                          QMessageBox::No) != QMessageBox::Yes)
        return;
    stampaInScala::stampa(Tela->disegno(), PaginaInScala(impostazioni, Tela->vista().centro()),
                          CartiglioScala{dialogo.titolo(), QDate::currentDate()});
}

void FormSchizzo::mostraAccanto()
{
    // A window already on screen stays where the user put it.
    if (!isVisible()) {
        const QRect accanto = m_proprietario->frameGeometry();
        QPoint posizione(accanto.right() + 8, accanto.top());
        if (QScreen *schermo = m_proprietario->screen()) {
            const QRect libero = schermo->availableGeometry();
            // With free width 0 to 1919, an owner from 700 to 1500 and a sketch 640 wide, the
            // right side would need 1508 + 640 = 2148, so x becomes 700 - 640 - 8 = 52. An owner
            // starting at 300 would give -348, which is held at 0.
            if (posizione.x() + width() > libero.right())
                posizione.setX(std::max(libero.left(), accanto.left() - width() - 8));
            // The inner max keeps the upper bound from falling below the lower one when the sketch
            // is taller than the screen, a case std::clamp does not allow.
            posizione.setY(std::clamp(posizione.y(), libero.top(), std::max(libero.top(), libero.bottom() - height())));
        }
        move(posizione);
    }
    show();
    // For a window already visible show does nothing, so it is raised and activated in case
    // another covers it.
    raise();
    activateWindow();
}

void FormSchizzo::keyPressEvent(QKeyEvent *e)
{
    protetto([&] {
        // Home on the numeric keypad carries KeypadModifier, so that one is let through; with
        // Ctrl, Shift or Alt the key goes to the base class.
        if (e->key() == Qt::Key_Home && !(e->modifiers() & ~Qt::KeypadModifier))
            BtnAdattaClick();
        else if (e->matches(QKeySequence::Save))
            BtnSalvaImmagineClick();
        else
            QWidget::keyPressEvent(e);
    });
}

bool FormSchizzo::eventFilter(QObject *o, QEvent *e)
{
    // Hiding the owner hides the sketch, and showing the owner again does not bring it back; a
    // mostra call does. The event is only observed and still reaches the owner.
    if (o == m_proprietario && e->type() == QEvent::Hide)
        hide();
    return QWidget::eventFilter(o, e);
}
