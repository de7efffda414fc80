/*
 * Turns the five figures of an instrument's a priori precision into the standard deviations of
 * directions and distances, and moves those figures between text, settings and the struct. campi
 * gives them a common numbering, which the parser, the settings functions and the check all use.
 * Both ways in, typed text and stored settings, end in precisioneNonValida: the first throws its
 * reason, the second falls back to the defaults.
 */
#include "rilievo/Precisione.h"

#include "base/Errore.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/Orientamento.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <cmath>

namespace rilievo {

namespace {

constexpr Esteso Mm = 0.001L;

// 3 cc are 0.0003 gon, about 4.71e-6 radians.
Esteso ccInRadianti(Esteso cc)
{
    return cc / CcPerGon * PiGreco / 200;
}

// The settings' keys, in the order leggiPrecisione takes the figures.
const char *const Chiavi[] = {"precisione/direzioneCc", "precisione/distanzaMm", "precisione/distanzaPpm",
                              "precisione/centramentoStrumentoMm", "precisione/centramentoSegnaleMm"};

// The index runs from 0 to 4 and is not checked. The order must match Chiavi and the order in
// which the figures are typed; changing one alone would swap values silently. The pointer leads
// into p, so callers holding a const precision work on a copy.
Esteso *campi(PrecisioneStrumento &p, int i)
{
    Esteso *c[] = {&p.direzioneCc, &p.distanzaMm, &p.distanzaPpm, &p.centramentoStrumentoMm, &p.centramentoSegnaleMm};
    return c[i];
}

QString cifra(Esteso v)
{
    // As few decimals as the figure needs, up to three.
    QString t = numeri::fisso(v, 3);
    const QChar separatore = numeri::separatoreDecimale();
    // Zeros are cut only behind a decimal separator, otherwise 10 would become 1. So 2.500 is
    // shown as 2.5 and 3.000 as 3.
    if (t.contains(separatore)) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(separatore))
            t.chop(1);
    }
    return t;
}

} // namespace

Esteso sigmaDirezione(const PrecisioneStrumento &p, Esteso distanza)
{
    const Esteso s = ccInRadianti(p.direzioneCc);
    const Esteso ci = p.centramentoStrumentoMm * Mm, ct = p.centramentoSegnaleMm * Mm;
    // The distance divides, so it must not be zero. With the default figures at 100 m the result
    // is about 1.49e-5 radians, or 9.5 cc: centring outweighs the 3 cc of the circle.
    return std::sqrt(s * s + (ci * ci + ct * ct) / (distanza * distanza));
}

Esteso sigmaDistanza(const PrecisioneStrumento &p, Esteso distanza)
{
    const Esteso a = p.distanzaMm * Mm, b = p.distanzaPpm * 1e-6L * distanza;
    const Esteso ci = p.centramentoStrumentoMm * Mm, ct = p.centramentoSegnaleMm * Mm;
    // With the defaults at 100 m the parts are 2 mm, 0.2 mm and twice 1 mm, which combine to about
    // 2.46 mm.
    return std::sqrt(a * a + b * b + ci * ci + ct * ct);
}

std::optional<QString> precisioneNonValida(const PrecisioneStrumento &p)
{
    PrecisioneStrumento copia = p;
    for (int i = 0; i < 5; ++i) {
        const Esteso v = *campi(copia, i);
        if (!std::isfinite(v) || v < 0)
            return QStringLiteral("La precisione a priori non può avere valori negativi o non numerici");
    }
    if (p.direzioneCc == 0)
        return QStringLiteral("La precisione a priori delle direzioni non può essere zero: le direzioni "
                              "sarebbero esatte");
    // One figure above zero among these four is enough, whereas the direction figure must be above
    // zero whatever the centrings are.
    if (p.distanzaMm == 0 && p.distanzaPpm == 0 && p.centramentoStrumentoMm == 0 && p.centramentoSegnaleMm == 0)
        return QStringLiteral("La precisione a priori delle distanze non può essere zero: le distanze "
                              "sarebbero esatte");
    return std::nullopt;
}

QString testoPrecisione(const PrecisioneStrumento &p)
{
    return QStringLiteral("Precisione a priori: direzioni %1 cc; distanze %2 mm + %3 ppm; centramento dello "
                          "strumento %4 mm, del segnale %5 mm")
        .arg(cifra(p.direzioneCc), cifra(p.distanzaMm), cifra(p.distanzaPpm), cifra(p.centramentoStrumentoMm),
             cifra(p.centramentoSegnaleMm));
}

PrecisioneStrumento leggiPrecisione(const QString &testo)
{
    // The comma is no separator here, because it can be the decimal sign of a figure.
    static const QRegularExpression separatori(QStringLiteral("[\\s;/]+"));
    const QStringList parti = testo.trimmed().split(separatori, Qt::SkipEmptyParts);
    if (parti.size() != 4 && parti.size() != 5)
        throw Errore(QStringLiteral("Precisione \"%1\": servono quattro valori (direzioni in cc, distanze in mm "
                                    "e in ppm, centramento in mm) o cinque (centramento dello strumento e del "
                                    "segnale distinti)")
                         .arg(testo));
    PrecisioneStrumento p;
    for (int i = 0; i < parti.size(); ++i) {
        QString parte = parti[i];
        parte.replace(u'.', numeri::separatoreDecimale());
        Esteso v;
        if (!numeri::prova(parte, v))
            throw Errore(QStringLiteral("Precisione \"%1\": \"%2\" non è un numero").arg(testo, parti[i]));
        *campi(p, i) = v;
    }
    if (parti.size() == 4)
        p.centramentoSegnaleMm = p.centramentoStrumentoMm;
    if (const auto motivo = precisioneNonValida(p))
        throw Errore(*motivo);
    return p;
}

PrecisioneStrumento precisioneRicordata(const QSettings &impostazioni)
{
    PrecisioneStrumento p;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const double v = impostazioni.value(QLatin1String(Chiavi[i])).toDouble(&ok);
        if (ok)
            *campi(p, i) = v;
    }
    // A missing or unreadable key keeps its own default, but one invalid figure discards all five.
    return precisioneNonValida(p) ? PrecisioneStrumento{} : p;
}

void ricordaPrecisione(QSettings &impostazioni, const PrecisioneStrumento &p)
{
    PrecisioneStrumento copia = p;
    // Nothing is checked on writing; an invalid precision would be stored and then replaced by the
    // defaults when read back.
    for (int i = 0; i < 5; ++i)
        impostazioni.setValue(QLatin1String(Chiavi[i]), double(*campi(copia, i)));
}

} // namespace rilievo
