#pragma once

// The points to move, taken from where they are, and the moved points put
// where they go: a worksheet listing, the database, a CSV file.

#include "database/RecordPunto.h"
#include "trasforma/Trasformazione.h"

#include <QStringList>
#include <vector>

namespace trasforma {

// The station and every point of a listing in cartesian coordinates: a
// polar-to-cartesian listing's lines as they are, a cartesian-to-polar one's
// points from the station by their distance and direction angle.  Throws
// Errore naming the line whose numbers do not read.
std::vector<PuntoNominato> puntiDaListato(const QStringList &righe);

std::vector<PuntoNominato> puntiDaRecord(const std::vector<TRecordPunto> &record);
std::vector<PuntoNominato> trasformati(const Risultato &risultato, const std::vector<PuntoNominato> &punti);

// The moved points as records, through the new point dialog's checks.
struct Records
{
    std::vector<TRecordPunto> record;
    QStringList giaPresenti; // names the database already holds: skipped
    QStringList rifiutati;   // "name: reason" for a point the checks refuse
};
// `presenti`: the database's records (their names are skipped); empty for a
// CSV file, which takes every point the checks accept.
Records inRecord(const std::vector<PuntoNominato> &punti, const std::vector<TRecordPunto> &presenti = {});

// A polar-to-cartesian listing of the moved points: the first one (a
// listing's station) on the station line, the others as cartesian lines,
// with four decimals (the station line has its three).  Throws Errore
// without points.
QStringList listatoCartesiano(const std::vector<PuntoNominato> &punti);

} // namespace trasforma
