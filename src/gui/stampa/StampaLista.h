#pragma once

class ListaRighe;

// Prints a worksheet listing: asks first, shows the print settings, then
// prints heading and lines on the default printer.  A job that cannot begin
// throws Errore, for the application's error report.
void StampaLista(ListaRighe *ListBox);
