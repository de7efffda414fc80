/*
 * Takes over tool tip events so that the hints shown here share one display time. Two event
 * filters do it: Tempi answers for widgets that have a hint text, CelleIntere for a view's
 * viewport, where it first works out whether the cell under the pointer is cut. Both end in
 * mostra() and return true, which keeps the event from its usual handling.
 */
#include "gui/widget/Suggerimenti.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace suggerimenti {

void mostra(const QPoint &posizione, const QString &testo, QWidget *widget)
{
    QToolTip::showText(posizione, testo, widget, {}, Durata);
}

bool Tempi::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::ToolTip || !o->isWidgetType())
        return QObject::eventFilter(o, e);
    auto *w = static_cast<QWidget *>(o);
    // Passed on, so that a widget building its hint in its own event(), as SceltaCarattere does,
    // still receives it.
    if (w->toolTip().isEmpty())
        return QObject::eventFilter(o, e);
    mostra(static_cast<QHelpEvent *>(e)->globalPos(), w->toolTip(), w);
    return true;
}

namespace {

class CelleIntere : public QObject
{
public:
    explicit CelleIntere(QAbstractItemView *vista) : QObject(vista), m_vista(vista)
    {
        vista->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip || o != m_vista->viewport())
            return QObject::eventFilter(o, e);
        auto *aiuto = static_cast<QHelpEvent *>(e);
        // The event is the viewport's, so pos() is already in the coordinates indexAt() expects.
        // Away from any cell the index is invalid and its text empty, and the event passes on.
        const QModelIndex indice = m_vista->indexAt(aiuto->pos());
        const QString testo = indice.data(Qt::DisplayRole).toString();
        if (testo.isEmpty() || !tagliata(indice))
            return QObject::eventFilter(o, e);
        mostra(aiuto->globalPos(), testo, m_vista->viewport());
        return true;
    }

private:
    // Whether the cell shows less than its whole text: the part of it in
    // sight is narrower than the text, its picture and its margins.  (The
    // delegates' size hints will not do: a combo box's list gives the
    // entry's size, not the text's.)
    bool tagliata(const QModelIndex &indice) const
    {
        const QRect cella = m_vista->visualRect(indice);
        // right() is the last pixel inside, hence the - 1 and + 1: a cell from 60 to 139 in a
        // viewport 100 wide has 99 - 60 + 1 = 40 pixels in sight.
        const int visibile = std::min(cella.right(), m_vista->viewport()->width() - 1) - std::max(cella.left(), 0) + 1;
        const QVariant proprio = indice.data(Qt::FontRole);
        // A cell's font may set only some attributes; resolve() takes the others from the view's
        // font.
        const QFont font =
            proprio.canConvert<QFont>() ? proprio.value<QFont>().resolve(m_vista->font()) : m_vista->font();
        int serve = QFontMetrics(font).horizontalAdvance(indice.data(Qt::DisplayRole).toString());
        if (!indice.data(Qt::DecorationRole).isNull())
            serve += (m_vista->iconSize().isValid() ? m_vista->iconSize().width() : 16) + 4;
        serve += 2 * (m_vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_vista) + 1);
        return serve > visibile;
    }

    QAbstractItemView *m_vista;
};

} // namespace

void testoInteroCelle(QAbstractItemView *vista)
{
    new CelleIntere(vista);
}

} // namespace suggerimenti
