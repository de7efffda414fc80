/*
 * Walks one parsed survey from stations down to their observations, then the known points, then
 * the refused lines, and aborts through VERIFICA at the first value that breaks a bound.
 */
#pragma once

#include "Verifica.h"
#include "rilievo/Osservazioni.h"

#include <cmath>

// What every raw file reader promises of what it read: each value within
// its word's range, refused lines in file order with a reason.
inline void verificaDatiStrumento(const rilievo::DatiStrumento &d)
{
    using namespace rilievo;
    // An absent value passes; only a stored NaN or infinity fails.
    const auto finito = [](const std::optional<double> &v) { return !v || std::isfinite(*v); };
    const auto coordinata = [&](const Coordinate &c) {
        VERIFICA(std::isfinite(c.x) && std::isfinite(c.y) && finito(c.quota));
    };
    for (const MessaInStazione &s : d.stazioni) {
        VERIFICA(s.riga >= 1);
        if (s.coordinate)
            coordinata(*s.coordinate);
        VERIFICA(finito(s.altezzaStrumento));
        // Half-open range: 399.9 passes, 400 must already have become 0, and NaN fails the
        // comparison.
        if (s.correzioneOrientamento)
            VERIFICA(*s.correzioneOrientamento >= 0 && *s.correzioneOrientamento < 400);
        for (const Osservazione &o : s.osservazioni) {
            VERIFICA(o.riga >= 1 && !o.punto.isEmpty());
            VERIFICA(o.hz >= 0 && o.hz < 400);
            // Unlike hz, the upper end is included here.
            if (o.v)
                VERIFICA(*o.v >= 0 && *o.v <= 400);
            // A zero distance fails, so "not measured" has to be an empty optional.
            if (o.inclinata)
                VERIFICA(std::isfinite(*o.inclinata) && *o.inclinata > 0);
            if (o.orizzontale)
                VERIFICA(std::isfinite(*o.orizzontale) && *o.orizzontale > 0);
            // Only finiteness is asked of this result, not its sign.
            const std::optional<double> dh = o.distanzaOrizzontale();
            if (dh)
                VERIFICA(std::isfinite(*dh));
            VERIFICA(finito(o.altezzaPrisma));
            if (o.coordinate)
                coordinata(*o.coordinate);
        }
    }
    for (const PuntoNoto &p : d.puntiNoti) {
        VERIFICA(p.riga >= 1 && !p.nome.isEmpty());
        coordinata(p.coordinate);
    }
    // Starting from 0 with a strict comparison forces the first line to be at least 1 and rejects
    // repeats: 3 then 3 aborts.
    qint64 ultima = 0;
    for (const RigaScartata &r : d.scartate) {
        VERIFICA(r.riga > ultima && !r.motivo.isEmpty());
        ultima = r.riga;
    }
}
