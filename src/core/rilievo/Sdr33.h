#pragma once

#include "rilievo/Osservazioni.h"

#include <QByteArrayView>

// Sokkia SDR raw files: SDR33 records (16-character point names) and the
// older SDR2x ones (4-character numeric names) they grew from.
namespace rilievo {

// Reads every line; a line that cannot be read is refused with its reason.
DatiStrumento leggiSdr33(const QByteArray &dati, OpzioniLettura opzioni = {});

// Whether a line is the header record ("00NM" and the SDR version).
bool sembraSdr33(QByteArrayView riga);

} // namespace rilievo
