/*
 * Formats the result of an orientation, free station or resection as a summary, table rows and
 * station coordinates, and works out the text of a single sighted point from a typed reading and
 * distance. testoRisultato only converts figures already computed, while testoOsservato applies
 * the same result to new input. Angles go through rounding that keeps them below a full turn.
 */
#include "rilievo/TestoRisultato.h"

#include "numeri/NumeriTesto.h"
#include "rilievo/TestoCompensazione.h"

#include <QStringList>

namespace rilievo {

namespace {

// The extended value nearest to 399.9999, the worksheet's largest angle.
constexpr Esteso AngoloMassimo = 399.9999L;

// Gives the bare number, with the unit left to the caller: whole millimetres for the table cells,
// one decimal for the σ and the RMS in the summary.
QString mm(Esteso metri, int decimali = 0)
{
    return numeri::fisso(metri * 1000, decimali);
}

QString cc(Esteso gon)
{
    return numeri::fisso(gon * CcPerGon, 1);
}

QString riepilogo(const Risultato &r)
{
    QStringList righe;
    switch (r.metodo) {
    case Metodo::Orientamento:
        righe << QStringLiteral("Orientamento su stazione nota");
        break;
    case Metodo::StazioneLibera:
        righe << QStringLiteral("Stazione libera (minimi quadrati su letture e distanze)");
        break;
    case Metodo::IntersezioneInversa:
        // Three directions fix exactly three unknowns, X, Y and ω, so nothing is left to adjust;
        // from four points on it is a least-squares solution.
        righe << (r.usati == 3 ? QStringLiteral("Intersezione inversa su tre punti (soluzione esatta)")
                               : QStringLiteral("Intersezione inversa (minimi quadrati sulle letture)"));
        break;
    }
    QString omega = QStringLiteral("Correzione di orientamento ω = %1 gon").arg(angoloGiro(r.omega, 4));
    if (r.sigmaOmega)
        omega += QStringLiteral("   σ = %1 cc").arg(cc(*r.sigmaOmega));
    righe << omega;
    // In a plain orientation the station is given, not computed, so its coordinates are left out
    // of the summary.
    if (r.metodo != Metodo::Orientamento) {
        QString x = QStringLiteral("Stazione: X=Nord %1").arg(numeri::fisso(r.stazione.X, 3));
        if (r.sigmaX)
            x += QStringLiteral(" (σ %1 mm)").arg(mm(*r.sigmaX, 1));
        x += QStringLiteral("   Y=Est %1").arg(numeri::fisso(r.stazione.Y, 3));
        if (r.sigmaY)
            x += QStringLiteral(" (σ %1 mm)").arg(mm(*r.sigmaY, 1));
        righe << x;
    }
    if (r.metodo == Metodo::StazioneLibera) {
        QString s = QStringLiteral("Fattore di scala %1").arg(numeri::fisso(r.scala, 6));
        // Three cases: a fixed scale, a free one with its σ, and a free one for which no σ is
        // available.
        if (!r.scalaLibera)
            s += QStringLiteral(" (fisso)");
        else if (r.sigmaScala)
            s += QStringLiteral(" (libero, σ %1 ppm)").arg(numeri::fisso(*r.sigmaScala * 1e6L, 1));
        else
            s += QStringLiteral(" (libero)");
        righe << s;
    }
    QString usati = QStringLiteral("Punti noti usati: %1; ridondanza: %2")
                        .arg(QString::number(r.usati), QString::number(r.ridondanza));
    if (r.rms)
        usati += QStringLiteral("; RMS %1 mm").arg(mm(*r.rms, 1));
    righe << usati;
    return righe.join(QLatin1Char('\n'));
}

} // namespace

TestoRisultato testoRisultato(const Risultato &r)
{
    TestoRisultato t;
    t.riepilogo = riepilogo(r);
    if (!r.fuoriTolleranza.isEmpty())
        t.fuoriTolleranza = QStringLiteral("Fuori tolleranza:\n") + r.fuoriTolleranza.join(QLatin1Char('\n'));
    t.righe.reserve(r.righe.size());
    for (const EsitoRiferimento &e : r.righe) {
        TestoEsito riga;
        riga.angoloDirezione = angoloGiro(e.angoloDirezione, 4);
        riga.correzione = angoloGiro(e.correzione, 4);
        riga.residuo = cc(e.residuo);
        riga.trasversale = mm(e.trasversale);
        if (e.residuoX)
            riga.residuoX = mm(*e.residuoX);
        if (e.residuoY)
            riga.residuoY = mm(*e.residuoY);
        // The flags are copied from the result, not derived from the rounded strings, so rounding
        // to whole millimetres cannot change what is marked.
        riga.trasversaleFuori = e.trasversaleFuori;
        riga.residuoXFuori = e.residuoXFuori;
        riga.residuoYFuori = e.residuoYFuori;
        t.righe.push_back(riga);
    }
    t.stazioneX = numeri::fisso(r.stazione.X, 4);
    t.stazioneY = numeri::fisso(r.stazione.Y, 4);
    return t;
}

std::optional<TestoOsservato> testoOsservato(const Risultato &r, TPuntoXY stazione, const QString &Hz,
                                             const QString &distanza)
{
    Esteso lettura, d;
    // The order matters: lettura is compared only once prova has succeeded. A reading of 0 is
    // accepted, 400 is not.
    if (!numeri::prova(Hz, lettura) || lettura < 0 || lettura >= 400 || !numeri::prova(distanza, d))
        return std::nullopt;
    const TPolare p = polareOsservata(r, lettura, d);
    TestoOsservato t;
    t.angolo = numeri::fisso(p.Angolo, 4);
    // Rounding can reach the full turn: 399.99996 becomes "400,0000", which reads back above the
    // limit and is shown as 0.
    if (numeri::leggi(t.angolo) > AngoloMassimo)
        t.angolo = numeri::fisso(0, 4);
    // At a scale of exactly 1 the typed distance is kept as it stands, so "12,3456" does not lose
    // its fourth decimal.
    t.distanza = r.scala == 1 ? distanza : numeri::fisso(p.Distanza, 3);
    // Computed from the texts just made, not from p, so the coordinates agree with the angle and
    // distance shown. Both strings must be final by now.
    const TPuntoXY punto = PolariCartesiane(stazione, {numeri::leggi(t.distanza), numeri::leggi(t.angolo)});
    t.X = numeri::fisso(punto.X, 3);
    t.Y = numeri::fisso(punto.Y, 3);
    return t;
}

} // namespace rilievo
