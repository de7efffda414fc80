#pragma once

#include "schizzo/Schizzo.h"

#include <QDate>
#include <QString>

class QPainter;

// What the title block of a sheet to scale says besides the scale and the
// paper.
struct CartiglioScala
{
    QString titolo; // the station or the file
    QDate data;
};

// Paints a sheet to scale on a device with pixelPerMm pixels to the
// millimetre, its top left at (0, 0): the frame with the grid labelled in
// metres, the points and the station, the north arrow, a scale bar and the
// title block.  Only the drawing: the caller makes the device and the file.
void disegnaInScala(QPainter &p, const schizzo::Disegno &d, const schizzo::PaginaInScala &pagina,
                    const CartiglioScala &cartiglio, double pixelPerMm);
