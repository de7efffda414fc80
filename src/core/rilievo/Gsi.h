#pragma once

#include "rilievo/Osservazioni.h"

#include <QByteArrayView>

// Leica GSI raw files, GSI-8 and GSI-16 (the lines that begin with "*"),
// as Leica and GeoMax total stations write them.
namespace rilievo {

// Reads every line; a line that cannot be read is refused with its reason.
DatiStrumento leggiGsi(const QByteArray &dati, OpzioniLettura opzioni = {});

// Whether a line (blanks around taken off) is made of GSI words.
bool sembraGsi(QByteArrayView riga);

} // namespace rilievo
