#pragma once

// A station set-up's results as "Rilievo celerimetrico" shows them: the
// summary under "Risultati", the lines beyond tolerance, each reference's
// values in its grid columns and each observed point's direction angle and
// coordinates.  Text only, in the user's decimal separator; the window puts
// it in place and colours in red what is marked beyond tolerance.

#include "numeri/Calcoli.h"
#include "rilievo/Orientamento.h"

#include <QString>
#include <optional>
#include <vector>

namespace rilievo {

// One reference's values, column by column.
struct TestoEsito
{
    QString angoloDirezione; // gon, four decimals
    QString correzione;      // single correction, gon, four decimals
    QString residuo;         // cc, one decimal
    QString trasversale;     // mm, whole
    QString residuoX;        // mm, whole; empty where the method gives none
    QString residuoY;
    // Beyond tolerance, as applicaTolleranza marked them: shown in red.
    bool trasversaleFuori = false;
    bool residuoXFuori = false;
    bool residuoYFuori = false;
};

struct TestoRisultato
{
    // Method, orientation correction, station (computed ones only), scale
    // (free station only) and the references used, one per line.
    QString riepilogo;
    // "Fuori tolleranza:" and the risultato's lines; empty when all within.
    QString fuoriTolleranza;
    std::vector<TestoEsito> righe; // one per row of the risultato, same order
    // The station as the fields of a free station show it: four decimals.
    QString stazioneX;
    QString stazioneY;
};

TestoRisultato testoRisultato(const Risultato &risultato);

// An observed point from its reading and distance as typed.
struct TestoOsservato
{
    // Direction angle, four decimals; what rounds beyond 399,9999 is 0,0000.
    QString angolo;
    // The distance as typed, or scaled and to the millimetre where the scale
    // is not 1.
    QString distanza;
    // From the station through those very texts, three decimals: what the
    // worksheet computes from them.
    QString X;
    QString Y;
};

// nullopt where the reading (0 <= Hz < 400) or the distance is not a number.
std::optional<TestoOsservato> testoOsservato(const Risultato &risultato, TPuntoXY stazione, const QString &Hz,
                                             const QString &distanza);

} // namespace rilievo
