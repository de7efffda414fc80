// libFuzzer target: the station adjustment on set-ups from arbitrary text.
// Line 1: the a priori precision as leggiPrecisione reads it (the defaults
// where it refuses); line 2: "N x y" (known station) or "L" (free), with an
// "S" for a freed scale; then one reference a line: "x y Hz [distance]".
// A set-up is adjusted or refused with an Errore, never a crash; what is
// adjusted keeps every figure finite and within its range, and so does its
// text and the set-up without its first observation.
#include "Verifica.h"
#include "base/Errore.h"
#include "rilievo/Compensazione.h"
#include "rilievo/TestoCompensazione.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using namespace rilievo;

void verifica(const Compensazione &c)
{
    VERIFICA(std::isfinite(c.stazione.X) && std::isfinite(c.stazione.Y));
    VERIFICA(c.omega >= 0 && c.omega < 400);
    VERIFICA(c.scala > 0 && std::isfinite(c.scala));
    for (const Incognita &i : c.incognite)
        VERIFICA(std::isfinite(i.sigma) && i.sigma >= 0);
    const SoluzioneRete &s = c.soluzione;
    VERIFICA(s.ridondanza == s.osservazioni - s.incognite && s.ridondanza >= 0);
    VERIFICA(std::isfinite(s.pvv) && s.pvv >= 0);
    VERIFICA(!s.probabileErrore || (*s.probabileErrore >= 0 && *s.probabileErrore < int(c.osservazioni.size())));
    for (const OsservazioneCompensata &o : c.osservazioni) {
        VERIFICA(std::isfinite(o.esito.residuo) && std::isfinite(o.esito.sigma) && o.esito.sigma > 0);
        VERIFICA(o.usata == bool(o.esito.ridondanza));
        if (o.esito.ridondanza)
            VERIFICA(*o.esito.ridondanza >= 0 && *o.esito.ridondanza <= 1);
        if (o.esito.standardizzato)
            VERIFICA(std::isfinite(*o.esito.standardizzato));
    }
    const TestoCompensazione t = testoCompensazione(c);
    VERIFICA(!t.comeTesto().isEmpty());
    VERIFICA(t.osservazioni.size() == c.osservazioni.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const QStringList righe =
        QString::fromLatin1(reinterpret_cast<const char *>(dati), qsizetype(n)).split(QLatin1Char('\n'));
    if (righe.size() < 2 || righe.size() > 42)
        return 0;
    MessaDaCompensare m;
    try {
        m.precisione = leggiPrecisione(righe[0]);
    } catch (const Errore &) {
    }
    const QStringList stazione = righe[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (stazione.isEmpty())
        return 0;
    m.scalaLibera = stazione.last() == QLatin1String("S");
    if (stazione[0] == QLatin1String("N")) {
        if (stazione.size() < 3)
            return 0;
        m.stazione = TPuntoXY{stazione[1].toDouble(), stazione[2].toDouble()};
    }
    for (int i = 2; i < righe.size(); ++i) {
        const QStringList v = righe[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (v.size() < 3)
            continue;
        Riferimento r;
        r.nome = QStringLiteral("R%1").arg(i);
        r.punto = {v[0].toDouble(), v[1].toDouble()};
        r.Hz = v[2].toDouble();
        if (v.size() > 3)
            r.distanza = v[3].toDouble();
        m.riferimenti.push_back(r);
    }
    try {
        const Compensazione c = compensa(m);
        verifica(c);
        if (!c.osservazioni.empty()) {
            try {
                verifica(togliERicalcola(m, c, 0));
            } catch (const Errore &) {
            }
        }
    } catch (const Errore &) {
    }
    return 0;
}
