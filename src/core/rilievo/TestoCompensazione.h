#pragma once

// A station adjustment's results as text for the window and the command
// line: the a priori precision, the global test and the likely blunder in
// words, one table of the unknowns (value, σ) and one of the observations
// (residual, standardized residual, redundancy number, smallest detectable
// blunder; marked where beyond the critical value).  Text only, in the
// user's decimal separator.

#include "rilievo/Compensazione.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace rilievo {

struct RigaIncognita
{
    QString nome;   // "X=Nord", "Y=Est", "ω", "Scala"
    QString valore; // m four decimals, gon four decimals in 0..399,9999, factor six decimals
    QString sigma;  // mm, cc one decimal; ppm one decimal
};

struct RigaOsservazione
{
    QString punto;
    QString tipo;             // "Direzione" or "Distanza"
    QString misura;           // reading in gon (four decimals) or distance in m (three)
    QString residuo;          // cc or mm, one decimal, with the unit
    QString standardizzato;   // two decimals; empty where not checked or left out
    QString ridondanza;       // two decimals; empty where left out
    QString minimoRilevabile; // cc or mm, one decimal; empty where not checked
    bool usata = true;
    bool oltreLimite = false;     // shown in red
    bool probabileErrore = false; // the one data snooping names
};

struct TestoCompensazione
{
    QString metodo;
    QString precisione; // "Precisione a priori: …"
    QString test;       // the global test in words
    QString errore;     // the likely blunder, or that none stands out; empty without redundancy
    QString ellisse;    // free station: the station's error ellipse
    std::vector<RigaIncognita> incognite;
    std::vector<RigaOsservazione> osservazioni; // as the adjustment's, same order
    QStringList avvisi;

    // Everything above as lines of plain text (the tables aligned in
    // columns separated by blanks): what the command line prints.
    QString comeTesto() const;
};

// Column headings of the two tables.
QStringList intestazioneIncognite();
QStringList intestazioneOsservazioni();

TestoCompensazione testoCompensazione(const Compensazione &c);

// The global test's outcome in words (σ0, vᵀPv and its interval, what the
// outcome means for the σ), for one set-up or a network.
QString testoTestGlobale(const SoluzioneRete &s);

// What data snooping says when it names no observation (none beyond the
// critical value, or several equal), for one set-up or a network.
QString testoSenzaErroreNominato(const SoluzioneRete &s);

// Lines of a table with each column as wide as its widest cell: the first
// left-aligned, the others right-aligned, two blanks between.
QStringList colonneAllineate(const std::vector<QStringList> &righe);

// A direction (gon) with the given decimals, always in 0 <= a < 400: what
// rounds to 400 is shown as 0.
QString angoloGiro(Esteso gon, int decimali);

} // namespace rilievo
