#include "gui/widget/SceltaCarattere.h"

#include "gui/widget/Caratteri.h"
#include "gui/widget/Suggerimenti.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The small symbol before a scalable (TrueType-like) font's name.
QIcon simboloScalabile()
{
    QPixmap pm(16, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(caratteri::famigliaDisponibile(QStringLiteral("Arial")));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::gray);
    p.drawText(QRect(0, 0, 12, 12), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
    p.setPen(Qt::black);
    p.drawText(QRect(4, 1, 12, 11), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
    return QIcon(pm);
}

} // namespace

SceltaCarattere::SceltaCarattere(const QString &nome, QWidget *genitore) : QComboBox(genitore)
{
    setObjectName(nome);
    setEditable(false);
    setMaxVisibleItems(16);
}

QStringList SceltaCarattere::caratteri() const
{
    QStringList nomi;
    for (int i = 0; i < count(); ++i)
        nomi << itemText(i);
    return nomi;
}

void SceltaCarattere::impostaCaratteri(const QStringList &caratteri)
{
    clear();
    const QIcon simbolo = simboloScalabile();
    for (const QString &carattere : caratteri) {
        const bool scalabile = QFontDatabase::isScalable(caratteri::famigliaEffettiva(carattere));
        addItem(scalabile ? simbolo : QIcon(), carattere);
        // Set in full, so nothing of the window's bold font shows through.
        QFont proprio(carattere);
        proprio.setPixelSize(13);
        proprio.setWeight(QFont::Normal);
        proprio.setItalic(false);
        setItemData(count() - 1, proprio, Qt::FontRole);
    }
    // Adding the first entry selects it; the selection is the caller's.
    setCurrentIndex(-1);
}

bool SceltaCarattere::event(QEvent *e)
{
    // The chosen name cut by the field's width: a hint with the whole name.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && testoTagliato()) {
        suggerimenti::mostra(static_cast<QHelpEvent *>(e)->globalPos(), currentText(), this);
        return true;
    }
    return QComboBox::event(e);
}

bool SceltaCarattere::testoTagliato() const
{
    QStyleOptionComboBox opzione;
    initStyleOption(&opzione);
    QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opzione, QStyle::SC_ComboBoxEditField, this);
    if (!opzione.currentIcon.isNull())
        campo.setLeft(campo.left() + iconSize().width() + 4);
    return fontMetrics().horizontalAdvance(currentText()) > campo.width();
}
