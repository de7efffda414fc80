#pragma once

#include "gui/schizzo/DisegnaInScala.h"

#include <QString>

// A sheet to scale on the default printer.
namespace stampaInScala {

// The default printer's name, and what stands between it and a sheet
// printed whole: empty when the printer prints everything within the
// sheet's own white border, otherwise the sentence that says how much of
// the drawing would be left white.  Throws Errore with no default printer
// or when it has not the paper.
struct Verifica
{
    QString stampante;
    QString taglio;
};
Verifica verifica(const schizzo::ImpostazioniScala &impostazioni);

// One job on the default printer on the chosen paper and orientation,
// nothing scaled on the way (no fit to the printable area, by Qt or by
// CUPS): one metre on the ground is 1/scale metres on the paper.  Throws
// Errore as verifica() does, and when the job cannot begin or end.
void stampa(const schizzo::Disegno &d, const schizzo::PaginaInScala &pagina, const CartiglioScala &cartiglio);

} // namespace stampaInScala
