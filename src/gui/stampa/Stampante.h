#pragma once

#include "stampa/PaginaStampa.h"
#include "stampa/ValoriStampa.h"

#include <QColor>
#include <QPageLayout>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// The system's default printer, reached through Qt's CUPS support.
namespace stampante {

// The typefaces a job on the default printer can use, sorted by name; empty
// with no default printer.  Qt embeds the installed fonts into the job it
// sends, so these are the installed families.  Where fontconfig stands an
// Arial-compatible family in for Arial (Liberation Sans, say), "Arial" is
// listed too and prints in that family.
QStringList caratteri();

// The typefaces a PDF print-out can use, printer or not: the installed
// families, named as caratteri() names them.
QStringList caratteriPdf();

// The installed family a name from caratteri() prints in.
QString famigliaEffettiva(const QString &nome);

// The sizes the typeface offers: the usual list for scalable fonts, the
// sizes of the font itself for bitmap ones.
QList<int> dimensioni(const QString &nome);

// The page drawing itself, the same for every device: heading and listing as
// stampa::impagina lays them out for the device's printable height, further
// pages through the device.  The painter is active on the device.
void disegna(QPainter &p, QPagedPaintDevice &dispositivo, const QStringList &righe, const RValoriStampa &valori);

// One job on the default printer at 300 dots per inch.  Throws Errore when
// there is no default printer or the job cannot begin.
void stampa(const QStringList &righe, const RValoriStampa &valori);

// The page of a PDF print-out: the default printer's paper and printable
// area, so the file holds what "Stampa" would print; with no default
// printer, A4 with a quarter-inch border.
QPageLayout paginaPdf();

// The same pages as stampa(), at the same resolution, into a PDF file
// written through a temporary file and a rename.  Needs no printer.
// Throws Errore when the file cannot be written; an existing one is left
// untouched then.
void esportaPdf(const QString &percorso, const QStringList &righe, const RValoriStampa &valori);
// A colour as the settings store it (red in the lowest byte), for drawing.
QColor coloreDi(stampa::Colore c);

} // namespace stampante
