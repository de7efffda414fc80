#pragma once

// The a priori precision of a total station set-up: how well the instrument
// measures a direction and a distance and how well instrument and target
// stand over their marks.  It weighs every observation of an adjustment
// (rilievo/Compensazione.h) and is stated beside its results.
//
// The variance model (the usual one of the adjustment textbooks for a
// direction and a distance between a centred instrument and a centred
// target; formulas and sources in docs/sviluppo.md), d the horizontal
// distance, σi and σt the two centrings:
//
//   direction  σ² = σdir² + (σi² + σt²) / d²     (radians²)
//   distance   σ² = a² + (b·d)² + σi² + σt²      (metres²)
//
// Each observation is taken as independent of the others.

#include "numeri/Calcoli.h"

#include <QString>
#include <optional>

class QSettings;

namespace rilievo {

struct PrecisioneStrumento
{
    Esteso direzioneCc = 3;            // σ of a direction, cc
    Esteso distanzaMm = 2;             // constant part of a distance's σ, mm
    Esteso distanzaPpm = 2;            // part proportional to the distance, ppm
    Esteso centramentoStrumentoMm = 1; // instrument over its mark, mm
    Esteso centramentoSegnaleMm = 1;   // target over its point, mm

    bool operator==(const PrecisioneStrumento &) const = default;
};

// σ of a direction sighted over the horizontal distance d (metres), in
// radians; of a horizontal distance d, in metres.
Esteso sigmaDirezione(const PrecisioneStrumento &p, Esteso distanza);
Esteso sigmaDistanza(const PrecisioneStrumento &p, Esteso distanza);

// Why a precision cannot weigh observations (a figure negative, not finite,
// or a direction's or a distance's σ of zero, which would make the
// observations exact); nullopt when it can.
std::optional<QString> precisioneNonValida(const PrecisioneStrumento &p);

// "Precisione a priori: direzioni 3 cc; distanze 2 mm + 2 ppm; centramento
// dello strumento 1 mm, del segnale 1 mm", in the user's decimal separator.
QString testoPrecisione(const PrecisioneStrumento &p);

// Four figures (direction cc, distance mm, ppm, centring mm of instrument
// and target alike) or five (the two centrings apart), separated by blanks,
// semicolons or a slash, each with the user's or a plain decimal point:
// "3 2 2 1", "3;2;2;1;0,5".  Throws Errore with the reason otherwise.
PrecisioneStrumento leggiPrecisione(const QString &testo);

// The precision the user last set, remembered in the settings under
// "precisione/…"; the defaults where none was set or what was stored is
// not a valid precision.
PrecisioneStrumento precisioneRicordata(const QSettings &impostazioni);
void ricordaPrecisione(QSettings &impostazioni, const PrecisioneStrumento &p);

} // namespace rilievo
