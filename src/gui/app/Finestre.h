#pragma once

#include <QString>

// Creates the program's windows once, in the fixed order: main window,
// cartesian-to-polar and polar-to-cartesian worksheets, database window, new
// point dialog, print settings.  Each lives until the program ends and is
// reached through the global of its name.
void creaFinestreProgramma();

class FoglioLavoro;
class QWidget;

// The worksheet of that form name ("FormCartPolar", "FormPolarCart", as
// written); nullptr for any other.
FoglioLavoro *foglioDiNome(const QString &nome);

// Moves a window to the middle of the available area of its screen.
void centraSulloSchermo(QWidget *finestra);
