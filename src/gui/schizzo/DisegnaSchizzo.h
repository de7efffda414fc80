#pragma once

#include "schizzo/Schizzo.h"

#include <QFont>

class QPainter;

// Paints one frame of the sketch on any device (window, image, SVG, PDF),
// in the device's pixels from (0, 0) to the view's size.
void disegnaSchizzo(QPainter &p, const schizzo::Disegno &d, const schizzo::Vista &v);

// The font of the names in the sketch; the canvas measures names with it.
QFont fontNomiSchizzo(bool grassetto = false);
