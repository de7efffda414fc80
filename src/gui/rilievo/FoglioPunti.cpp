#include "gui/rilievo/FoglioPunti.h"

namespace foglioPunti {

bool riempi(FoglioPunti &foglio, const QString &nome, const QString &x, const QString &y,
            const QList<PuntoPolare> &punti)
{
    if (!foglio.prendiStazione(nome, x, y))
        return false;
    for (const PuntoPolare &p : punti)
        foglio.aggiungiPunto(p.nome, p.distanza, p.angolo);
    // The worksheet to the front, for the user to see what was added.
    foglio.mostraAggiunti();
    return true;
}

} // namespace foglioPunti
