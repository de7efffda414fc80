/*
 * Settles what Enter and Escape do in a window: Escape is consumed without effect, Enter becomes a
 * click on the focused push button.
 */
#include "gui/widget/TastiDialogo.h"

#include <QKeyEvent>
#include <QPushButton>

bool invioEscSenzaPredefiniti(QWidget *finestra, QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        e->accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The result is not needed: Enter is consumed even when another widget, or none, has the
        // focus; qobject_cast accepts null.
        invioPremePulsante(finestra->focusWidget(), e);
        e->accept();
        return true;
    default:
        return false;
    }
}

bool invioPremePulsante(QWidget *w, const QKeyEvent *e)
{
    auto *b = qobject_cast<QPushButton *>(w);
    if (!b)
        return false;
    if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        b->click();
    return true;
}
