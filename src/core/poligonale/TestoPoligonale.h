#pragma once

// The report of a survey network ("Relazione di calcolo") as text: the
// summary with the a priori precision, the global test and the likely
// blunder in words; the traverse's classic figures, each against its
// tolerance in words; the table of the points (X, Y, σ, error ellipse,
// checked or not) and the table of the observations (residual,
// standardized residual, redundancy number, marked beyond the critical
// value); what was left out.  Text only, in the user's decimal separator:
// the PDF and the window lay the same strings out.

#include "poligonale/Poligonale.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace poligonale {

struct Tabella
{
    QString titolo;
    QStringList intestazione;
    std::vector<QStringList> righe;
    std::vector<bool> evidenziate; // per row: beyond the limits (shown in red)
};

struct TestoPoligonale
{
    QString titolo;
    QStringList riepilogo; // file, counts, precision, test, blunder
    QStringList figure;    // the traverse, or why there is none
    QString esito;         // the outcome in one sentence
    Tabella punti;
    Tabella osservazioni;
    QStringList avvisi; // warnings, then what was left out

    // Everything above as lines of plain text, the tables aligned.
    QString comeTesto() const;
};

TestoPoligonale testoPoligonale(const Esito &e, const QString &nomeFile);

// The listing of each station with its points, as "x y name" lines of the
// adjusted coordinates (one file per station beside the report): the
// station first, then every point its set-up sighted.
struct ListatoStazionePoligonale
{
    QString stazione;
    QStringList righe;
};
std::vector<ListatoStazionePoligonale> listatiPoligonale(const Esito &e);

// The same listings as the polar-to-cartesian worksheet takes them through
// "Aggiungi al listato", one per set-up (as rete.rete.messe): the station
// at its adjusted coordinates (four decimals), then each of the points of
// its listing above as a distance and a direction angle from it.  Those
// texts carry as few decimals as give, computed back in the worksheet from
// the station's texts, the point's adjusted coordinates to the millimetre,
// the very lines of the listing above.  The one place where no texts can:
// a direction between 399,9999 gon, the worksheet's largest angle, and the
// full turn, far enough for that sliver to cross a millimetre; such a
// point is not esatto and goes in at the nearer of the two.
struct PuntoPolarePoligonale
{
    QString nome, distanza, angolo;
    bool esatto = true;
};
struct StazionePolarePoligonale
{
    QString stazione, x, y;
    std::vector<PuntoPolarePoligonale> punti;
};
std::vector<StazionePolarePoligonale> listatiPolari(const Esito &e);

} // namespace poligonale
