/*
 * Keyboard rule for a window without a default button: Escape is swallowed, Enter clicks the
 * focused push button unless Shift, Ctrl or Alt is held, and other keys are left to the caller.
 */
#include "TastiDialogo.h"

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
        if (auto *b = qobject_cast<QPushButton *>(finestra->focusWidget());
            b && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            b->click();
        e->accept();
        return true;
    default:
        return false;
    }
}
