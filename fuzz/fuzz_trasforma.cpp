// The points to move read from any listing bytes (as "Rototraslazione" reads
// a worksheet's listing), then each model fitted on them against a rotated,
// scaled and shifted copy.  A refusal is an Errore; whatever is accepted
// gives finite parameters and a copy the model brings back within a
// millimetre where the points spread over a metre at least.
#include "Verifica.h"
#include "base/Errore.h"
#include "listato/Listato.h"
#include "trasforma/Applicazione.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QStringList righe =
        listato::decodificaFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::vector<trasforma::PuntoNominato> punti;
    try {
        punti = trasforma::puntiDaListato(righe);
    } catch (const Errore &) {
        return 0;
    }
    std::vector<trasforma::Coppia> coppie;
    for (const trasforma::PuntoNominato &p : punti) {
        if (!std::isfinite(p.punto.X) || !std::isfinite(p.punto.Y) || std::abs(p.punto.X) > 1e7L ||
            std::abs(p.punto.Y) > 1e7L)
            return 0;
        const TPuntoXY m{1000 + 0.6L * p.punto.X - 0.8L * p.punto.Y, -500 + 0.8L * p.punto.X + 0.6L * p.punto.Y};
        coppie.push_back({p.nome, p.punto, m, true});
    }
    for (trasforma::Modello modello :
         {trasforma::Modello::Rigida, trasforma::Modello::Similitudine, trasforma::Modello::Affine}) {
        try {
            const trasforma::Risultato r = trasforma::stima(modello, coppie);
            VERIFICA(std::isfinite(r.a) && std::isfinite(r.b) && std::isfinite(r.c) && std::isfinite(r.d));
            VERIFICA(std::isfinite(r.tx) && std::isfinite(r.ty));
            VERIFICA(r.righe.size() == coppie.size());
            Esteso estensione = 0;
            for (const trasforma::Coppia &c : coppie)
                estensione = std::max(estensione,
                                      std::hypot(c.locale.X - r.baricentroLocale.X, c.locale.Y - r.baricentroLocale.Y));
            if (estensione < 1)
                continue; // tiny spreads are ill-conditioned
            if (modello == trasforma::Modello::Affine && coppie.size() < 4)
                continue;
            for (const trasforma::Residuo &e : r.righe)
                VERIFICA(std::hypot(e.dX, e.dY) < 1e-3L);
        } catch (const Errore &) {
        }
    }
    return 0;
}
