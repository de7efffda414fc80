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

// At start: each worksheet offers back the recovery copy of a listing that
// a session which ended without saving left behind.
void offriListatiNonSalvati();

// At the end of the program: each worksheet with an unsaved listing asks
// whether to save it, discard it or stay.  True when the program may end;
// the listings discarded then lose their recovery copies.
bool consentiUscita();
