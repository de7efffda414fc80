#pragma once

#include "PaginaStampa.h"
#include "ValoriStampa.h"

#include <QColor>
#include <QStringList>

// The system's default printer, reached through Qt's CUPS support.
namespace stampante {

// The typefaces a job on the default printer can use, sorted by name; empty
// with no default printer.  Qt embeds the installed fonts into the job it
// sends, so these are the installed families.  Where fontconfig stands an
// Arial-compatible family in for Arial (Liberation Sans, say), "Arial" is
// listed too and prints in that family.
QStringList caratteri();

// The installed family a name from caratteri() prints in.
QString famigliaEffettiva(const QString &nome);

// The sizes the typeface offers: the usual list for scalable fonts, the
// sizes of the font itself for bitmap ones.
QList<int> dimensioni(const QString &nome);

// One job on the default printer at 300 dots per inch: heading and listing
// as stampa::impagina lays them out.  Throws Errore when there is no default
// printer or the job cannot begin.
void stampa(const QStringList &righe, const RValoriStampa &valori);

// A colour as the settings store it (red in the lowest byte), for drawing.
QColor coloreDi(stampa::Colore c);

} // namespace stampante
