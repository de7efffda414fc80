/*
 * Passes error texts to one replaceable handler, or to stderr while none is set; installing an
 * empty handler restores stderr.
 */
#include "base/Avvisi.h"

#include <cstdio>

namespace avvisi {
namespace {
Gestore &gestore()
{
    static Gestore g;
    return g;
}
} // namespace

void erroreTipizzato(const QString &testo)
{
    if (gestore())
        gestore()(testo);
    else
        std::fprintf(stderr, "Error: %s\n", qPrintable(testo));
}

void impostaGestoreErrori(Gestore g)
{
    gestore() = std::move(g);
}

} // namespace avvisi
