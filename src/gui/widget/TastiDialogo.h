#pragma once

class QKeyEvent;
class QWidget;

// Enter and Escape in a window with neither a default nor a cancel button:
// Escape closes nothing (QDialog would reject), Enter presses only a push
// button that has the focus, and only without Shift, Ctrl or Alt.  Returns
// true when the key was one of the two and has been dealt with.
bool invioEscSenzaPredefiniti(QWidget *finestra, QKeyEvent *e);

// Enter on a push button presses it, unless Shift, Ctrl or Alt is held.
// Returns true when w is a push button: the key is then dealt with either way.
bool invioPremePulsante(QWidget *w, const QKeyEvent *e);
