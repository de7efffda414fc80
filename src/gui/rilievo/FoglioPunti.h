#pragma once

#include "rilievo/Osservazioni.h"
#include "rilievo/Precisione.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What the network window ("Poligonale") is opened on from a set-up window:
// a raw file, or the set-ups typed there (descrizione names them, avvisi
// go with the outcome; incogniti are names the database holds only because
// the set-up window stored them from those very set-ups: unknowns of the
// network, not fixed points); adjusted with that a priori precision.
struct ReteDaAprire
{
    QString percorso; // empty: the typed set-ups
    rilievo::DatiStrumento messe;
    QString descrizione;
    QStringList avvisi;
    QStringList incogniti;
    rilievo::PrecisioneStrumento precisione;
};

// What a set-up window needs of the worksheet its readings go to, and all it
// knows of it: the station taken into the worksheet's fields, then each
// point computed and appended to the listing as a user typing it would.
class FoglioPunti
{
public:
    // The window the set-up windows stand beside and close with.
    virtual QWidget *finestra() = 0;
    // The station into the station fields.  When the listing belongs to
    // another station the worksheet asks its "Nuova Stazione" question
    // first; false when the user kept the listing, and nothing changed.
    virtual bool prendiStazione(const QString &nome, const QString &x, const QString &y) = 0;
    // One point measured from that station, as "Calcola" and "Nuovo Punto"
    // take it from the fields; a point the worksheet refuses is reported
    // by it and not added.
    virtual void aggiungiPunto(const QString &nome, const QString &distanza, const QString &angolo) = 0;
    // Once the points are in: the worksheet shown in front (also when the
    // set-up window was opened without it), the lines added since the
    // station was taken in view, the last of them selected.
    virtual void mostraAggiunti() = 0;
    // The network window beside this worksheet, its listings going to it.
    // A file that cannot be read throws Errore.
    virtual void apriPoligonale(const ReteDaAprire &rete) = 0;

protected:
    ~FoglioPunti() = default;
};

namespace foglioPunti {

struct PuntoPolare
{
    QString nome;
    QString distanza;
    QString angolo;
};

// A set-up's station and points into the worksheet: nothing (false) when
// the user keeps the listing of another station.
bool riempi(FoglioPunti &foglio, const QString &nome, const QString &x, const QString &y,
            const QList<PuntoPolare> &punti);

} // namespace foglioPunti
