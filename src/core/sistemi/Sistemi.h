#pragma once

// Coordinate systems through PROJ: the short list Italian surveyors meet,
// any EPSG code, the operation PROJ picks between two of them with its
// stated accuracy, and the points converted.  X is north (or the latitude)
// and Y east (or the longitude, decimal degrees) whatever the EPSG axis
// order, as everywhere in the program.
//
// A database file's system lives beside it ("Database.zqpt.sistema"), never
// inside its records; without that file the points are in a local frame.

#include "numeri/Calcoli.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace sistemi {

// "locale, nessun sistema": the points are in a frame of their own.
extern const QString TestoLocale;

struct Sistema
{
    QString codice; // "EPSG:6707"
    QString nome;   // as the list shows it
    bool geografico = false;
};

// The systems of Italian maps, in the order the list shows them.
const std::vector<Sistema> &elenco();

// A system by its code ("EPSG:6707", "epsg:6707" or "6707"): the code in its
// normal form, PROJ's name, whether geographic.  Throws Errore for a code
// PROJ does not know, or a system that is no plane projected or 2D
// geographic one (a vertical or 3D system is no place for X and Y).
Sistema descrivi(const QString &codice);

// The operation PROJ picks from one system to another, as the user must see
// it before converting.
struct Operazione
{
    QString nome;
    // Metres; nullopt when PROJ states none (a "ballpark" shift).
    std::optional<double> accuratezza;
    // Operations better than the one picked that need grids this machine
    // lacks: "operation: grid" each.
    QStringList griglieMancanti;
    // True when the accuracy is unknown or worse than 1 m: the user must say
    // yes first.
    bool richiedeConferma() const;
    // "Operazione: …; accuratezza: 0,1 m" and what is missing.
    QString descrizione() const;
};

// A conversion between two systems.  Throws Errore on construction when
// either system is unknown or no operation can be built.
class Conversione
{
public:
    Conversione(const QString &da, const QString &a);
    ~Conversione();
    Conversione(const Conversione &) = delete;
    Conversione &operator=(const Conversione &) = delete;

    const Sistema &sorgente() const;
    const Sistema &destinazione() const;
    const Operazione &operazione() const;
    // One point; throws Errore naming it when PROJ cannot convert it.
    TPuntoXY converti(TPuntoXY p, const QString &nome = {}) const;

private:
    struct Stato;
    std::unique_ptr<Stato> m;
};

// The file beside the database that names its system.
QString percorsoSistema(const QString &percorsoDatabase);
// The code stored beside the database; nullopt for a local frame (no file).
// Throws Errore for a file whose content is no code PROJ knows: the points'
// system is then unknown, which must not read as "local".
std::optional<QString> leggiSistema(const QString &percorsoDatabase);
// Writes (atomically) or, for nullopt, removes the file.
void scriviSistema(const QString &percorsoDatabase, const std::optional<QString> &codice);

} // namespace sistemi
