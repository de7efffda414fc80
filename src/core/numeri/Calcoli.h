#pragma once

// Survey computations: cartesian <-> polar relative to a station.
// X is north, Y is east; angles are in gon (400 to the turn), clockwise
// from north.  Everything is computed in 80-bit extended precision.

using Esteso = long double;
static_assert(sizeof(Esteso) >= 10, "the conversions need the x87 extended type");

struct TPuntoXY
{
    Esteso X = 0;
    Esteso Y = 0;
};

struct TPolare
{
    Esteso Distanza = 0;
    Esteso Angolo = 0; // gon
};

// The extended value nearest to pi.
inline constexpr Esteso PiGreco = 3.14159265358979323846264338327950288L;

// Distance and angle of P seen from S.  Throws Errore on floating-point
// overflow, invalid operation or division by zero.
TPolare CartesianePolari(TPuntoXY S, TPuntoXY P);

// The point at P.Distanza and P.Angolo (0 <= Angolo < 400) from S.
// Outside that range the result is the station itself.
TPuntoXY PolariCartesiane(TPuntoXY S, TPolare P);

// Gon to radians after taking off whole half turns (so 200 stays 200), in
// constant time whatever the angle.  An infinite angle gives NaN.
Esteso GonInRadianti(Esteso gon);
