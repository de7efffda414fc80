/*
 * Draws a table of points with thick cell borders and lets its owner swap the model behind it. The
 * constructor fixes row height, column widths and selection rules, and gives painting to a
 * delegate that draws the borders in place of Qt's own grid. usaModello carries the header across
 * and restores the widths, while rigaSelezionata and selezionaRiga turn the view's selection into
 * a plain row number and back.
 */
#include "gui/database/GrigliaPunti.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>

namespace {

// Grid lines two pixels wide between all cells: each cell gives up its right
// and bottom edge to the line.
class CellaConLinee : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &opzione, const QModelIndex &indice) const override
    {
        constexpr int s = GrigliaPunti::SpessoreLinee;
        QStyleOptionViewItem interna(opzione);
        // The content is laid out in the smaller rectangle so that text never runs under the
        // lines: a cell of 132 by 24 leaves 130 by 22.
        interna.rect = opzione.rect.adjusted(0, 0, -s, -s);
        QStyledItemDelegate::paint(p, interna, indice);
        const QColor linea = opzione.palette.color(QPalette::Mid);
        const QRect r = opzione.rect;
        // QRect::right() is the last pixel inside, hence the + 1: a cell from x 0, 132 wide, has
        // right() 131, and the line covers pixels 130 and 131.
        p->fillRect(r.right() - s + 1, r.top(), s, r.height(), linea);
        p->fillRect(r.left(), r.bottom() - s + 1, r.width(), s, linea);
    }
};

} // namespace

GrigliaPunti::GrigliaPunti(const QString &nome, QWidget *genitore)
    : QTableView(genitore), m_modello(new ModelloGriglia(this)), m_mostrato(m_modello)
{
    setObjectName(nome);
    setModel(m_modello);
    setItemDelegate(new CellaConLinee(this));
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A range of rows, by dragging or with Shift: never scattered rows.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking its cells.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QHeaderView *righe = verticalHeader();
    righe->hide();
    // Without this the style's own minimum could force rows taller than AltezzaRiga.
    righe->setMinimumSectionSize(0);
    righe->setDefaultSectionSize(AltezzaRiga);
    righe->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView *colonne = horizontalHeader();
    colonne->setSectionsMovable(false);
    colonne->setSectionsClickable(false);
    colonne->setHighlightSections(false);
    colonne->setStretchLastSection(false);
    colonne->setMinimumSectionSize(0);
    colonne->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colonne->setSectionResizeMode(QHeaderView::Fixed);
    colonne->setFixedHeight(AltezzaRiga);
    applicaLarghezze();
}

void GrigliaPunti::applicaLarghezze()
{
    static constexpr int larghezze[ModelloPunti::Colonne] = {132, 81, 85, 45, 230};
    for (int c = 0; c < ModelloPunti::Colonne; ++c)
        horizontalHeader()->resizeSection(c, larghezze[c]);
}

void GrigliaPunti::usaModello(ModelloPunti *modello)
{
    if (!modello)
        modello = m_modello;
    if (modello == m_mostrato)
        return;
    // The header is read from the model still on show, so this must come before m_mostrato
    // changes.
    modello->impostaIntestazione(m_mostrato->intestazione());
    m_mostrato = modello;
    // setModel also gives the view a new selection model: the old selection is gone, and
    // connections to the former selectionModel() do not follow.
    setModel(modello);
    applicaLarghezze();
}

int GrigliaPunti::rigaSelezionata() const
{
    int alta = INT_MAX;
    for (const QItemSelectionRange &r : selectionModel()->selection())
        alta = std::min(alta, r.top());
    if (alta != INT_MAX)
        return alta;
    const QModelIndex corrente = currentIndex();
    // Row 0 is returned even for an empty model, so a caller must check that the row exists.
    return corrente.isValid() ? corrente.row() : 0;
}

void GrigliaPunti::selezionaRiga(int riga)
{
    const QModelIndex i = m_mostrato->index(riga, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
