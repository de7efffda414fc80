#pragma once

// Creates the program's windows once, in the fixed order: main window,
// cartesian-to-polar and polar-to-cartesian worksheets, database window, new
// point dialog, print settings.  Each lives until the program ends and is
// reached through the global of its name.
void creaFinestreProgramma();
