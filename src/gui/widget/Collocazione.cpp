/*
 * Centres by the client rectangle; a window without a screen stays put.
 */
#include "gui/widget/Collocazione.h"

#include <QScreen>
#include <QWidget>

void centraSulloSchermo(QWidget *finestra)
{
    if (QScreen *s = finestra->screen())
        finestra->move(s->availableGeometry().center() - finestra->rect().center());
}
