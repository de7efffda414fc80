#pragma once

#include <QString>

// The print settings the listing print-out uses.  Only the print settings
// dialog's OK writes them; they live in memory for the rest of the run.
struct RValoriStampa
{
    QString Font;          // typeface name as the font list shows it; empty: none chosen
    qint32 Size = 0;       // points; -1 when the size field held no whole number
    qint32 Color = 0;      // red in the lowest byte, then green, then blue; -1: none
    qint32 Interlinea = 0; // step from one printed line to the next, in printer dots
};

// Empty and zero at start.
extern RValoriStampa ValoriStampa;
