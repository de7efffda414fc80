/*
 * Fills a drop-down with a swatch, a name and a number for each colour; the number, kept as item
 * data, is what selects an entry and what is read back.
 */
#include "gui/widget/SceltaColore.h"

#include <QPainter>

namespace {

QIcon campione(qint32 c)
{
    QPixmap pm(20, 12);
    QPainter p(&pm);
    // 255 gives (255, 0, 0), red; 65280 gives (0, 255, 0), green.
    p.fillRect(pm.rect(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    p.setPen(Qt::black);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

} // namespace

SceltaColore::SceltaColore(const QString &nome, QWidget *genitore) : QComboBox(genitore)
{
    setObjectName(nome);
    setEditable(false);
    setMaxVisibleItems(16);
    setIconSize(QSize(20, 12));
}

void SceltaColore::impostaColori(const QList<Colore> &colori)
{
    clear();
    for (const Colore &c : colori)
        addItem(campione(c.valore), c.nome, c.valore);
}

void SceltaColore::impostaColore(qint32 colore)
{
    // A value not in the list makes findData() return -1, which clears the selection, and colore()
    // then answers -1.
    setCurrentIndex(findData(colore));
}

qint32 SceltaColore::colore() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}
