#include "gui/widget/ListaRighe.h"

#include <QMouseEvent>
#include <QStringListModel>
#include <QStyledItemDelegate>

namespace {
// Every line 16 pixels high, as the listing was designed.  Only a line's
// first characters are measured and painted: laying out a whole line of any
// length costs as much as the line, while the listing never shows more than
// a screenful of it.
class AltezzaFissa : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        return {QStyledItemDelegate::sizeHint(o, i).width(), ListaRighe::AltezzaRiga};
    }

protected:
    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        if (o->text.size() > ListaRighe::CaratteriMostrati)
            o->text.truncate(ListaRighe::CaratteriMostrati);
    }
};
} // namespace

ListaRighe::ListaRighe(const QString &nome, QWidget *genitore)
    : QListView(genitore), m_modello(new QStringListModel(this))
{
    setObjectName(nome);
    setModel(m_modello);
    setItemDelegate(new AltezzaFissa(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

QStringList ListaRighe::righe() const
{
    return m_modello->stringList();
}

int ListaRighe::conta() const
{
    return m_modello->rowCount();
}

QString ListaRighe::riga(int i) const
{
    return m_modello->index(i).data().toString();
}

void ListaRighe::aggiungi(const QString &riga)
{
    const int n = m_modello->rowCount();
    m_modello->insertRows(n, 1);
    m_modello->setData(m_modello->index(n), riga);
    // The line just added is the one the user wants to see.
    scrollTo(m_modello->index(n));
}

void ListaRighe::imposta(const QStringList &righe)
{
    m_modello->setStringList(righe);
}

void ListaRighe::svuota()
{
    m_modello->setStringList({});
}

void ListaRighe::rimuovi(int primo, int quante)
{
    m_modello->removeRows(primo, quante);
}

int ListaRighe::indiceSelezionato() const
{
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
}

void ListaRighe::mouseDoubleClickEvent(QMouseEvent *e)
{
    QListView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit doppioClic();
}
