#pragma once

class QWidget;

// Where windows go on the screen.

// Moves a window to the middle of the available area of its screen.
void centraSulloSchermo(QWidget *finestra);
