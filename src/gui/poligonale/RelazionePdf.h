#pragma once

// The report of a survey network ("Relazione di calcolo") as a PDF: the
// summary, the traverse's figures and the outcome; the network drawn to
// scale (stations, known and new points, the sightings, each point's
// standard error ellipse exaggerated by a stated factor, a scale bar and
// north); the tables of the points and of the observations, the rows
// beyond the limits in red.  The text is the core's (TestoPoligonale).

#include "poligonale/Poligonale.h"
#include "poligonale/TestoPoligonale.h"

#include <QByteArray>
#include <QString>

class QPainter;
class QRectF;

namespace relazionePoligonale {

// The bytes of the PDF.
QByteArray pdf(const poligonale::Esito &esito, const poligonale::TestoPoligonale &testo);

// The same written to the path through the atomic writer (the old file
// stays whole on any failure); throws Errore naming the file and the step.
void scriviPdf(const QString &percorso, const poligonale::Esito &esito, const poligonale::TestoPoligonale &testo);

// The scale of the drawing, a round figure (1, 2, 2.5, 5 times a power of
// ten) such that the network fits the area (width and height in
// millimetres), and the ellipses' exaggeration, the network's own
// (schizzo::SchemaRete): the same on every drawing of it.
struct ScalaDisegno
{
    Esteso denominatore = 1;  // 1 : denominatore
    Esteso ingrandimento = 1; // of the ellipses
};
ScalaDisegno scalaDisegno(const poligonale::Esito &esito, Esteso larghezzaMm, Esteso altezzaMm);

// The network drawn into the rectangle (device units, unitaPerMm device
// units per millimetre), as the PDF shows it.
void disegnaRete(QPainter &p, const QRectF &area, double unitaPerMm, const poligonale::Esito &esito);

} // namespace relazionePoligonale
