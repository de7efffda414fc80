#pragma once

// The sketch of a station and its points as data: what is drawn
// (Disegno.h; a survey network's drawing, SchemaRete.h), how the ground maps onto a window of pixels (Vista.h), and
// what one frame shows (Fotogramma.h).
#include "schizzo/Disegno.h"
#include "schizzo/Fotogramma.h"
#include "schizzo/Vista.h"
#include "schizzo/InScala.h"
#include "schizzo/SchemaRete.h"
