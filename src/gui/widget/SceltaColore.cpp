#include "widget/SceltaColore.h"

#include "stampa/PaginaStampa.h"
#include "stampa/Stampante.h"

#include <QPainter>

namespace {

QIcon campione(stampa::Colore c)
{
    QPixmap pm(20, 12);
    QPainter p(&pm);
    p.fillRect(pm.rect(), stampante::coloreDi(c));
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
    for (const stampa::ColoreBase &c : stampa::ColoriBase)
        addItem(campione(c.valore), QString::fromLatin1(c.nome), static_cast<qint32>(c.valore));
}

void SceltaColore::impostaColore(qint32 colore)
{
    setCurrentIndex(findData(colore));
}

qint32 SceltaColore::colore() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

