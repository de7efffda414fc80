/*
 * Turns the numeric results of a station adjustment into Italian sentences and string tables, and
 * those into one plain-text report. testoCompensazione fixes every unit and number of decimals
 * while it fills the struct of strings; comeTesto then only arranges these strings, so a window
 * and the command line show the same figures. The sentences on the global test and on an unnamed
 * blunder take just a SoluzioneRete, which lets them serve without a whole Compensazione. No state
 * is kept between calls.
 */
#include "rilievo/TestoCompensazione.h"

#include "numeri/NumeriTesto.h"

#include <algorithm>

namespace rilievo {

namespace {

QString cc(Esteso gon)
{
    return numeri::fisso(gon * CcPerGon, 1) + QStringLiteral(" cc");
}
QString mm(Esteso metri)
{
    return numeri::fisso(metri * 1000, 1) + QStringLiteral(" mm");
}
// Residuals and detectable blunders come in the unit of their observation, gon for a direction and
// metres for a distance, so the type has to choose the conversion.
QString nella(TipoOsservazione t, Esteso valore)
{
    return t == TipoOsservazione::Direzione ? cc(valore) : mm(valore);
}

QString metodo(const Compensazione &c)
{
    // Only observations in use count: a free station whose distances are all excluded is described
    // as an adjustment of directions.
    const bool distanze = std::any_of(c.osservazioni.begin(), c.osservazioni.end(),
                                      [](const auto &o) { return o.usata && o.tipo == TipoOsservazione::Distanza; });
    const QString misure = distanze ? QStringLiteral("(compensazione di direzioni e distanze)")
                                    : QStringLiteral("(compensazione delle direzioni)");
    switch (c.metodo) {
    case Metodo::Orientamento:
        return QStringLiteral("Orientamento su stazione nota ") + misure;
    case Metodo::StazioneLibera:
        return QStringLiteral("Stazione libera ") + misure;
    case Metodo::IntersezioneInversa:
        return QStringLiteral("Intersezione inversa (compensazione delle direzioni)");
    }
    // Reached only by a value outside the enumerators. Without a default, a compiler that checks
    // enum switches can point out a new method that has no text yet.
    return {};
}

} // namespace

QString testoTestGlobale(const SoluzioneRete &s)
{
    // Has to come before the formatting below, which dereferences sigma0 untested: every other
    // outcome must carry a value there.
    if (s.test == EsitoTest::NonControllabile)
        return QStringLiteral("Test globale χ²: non eseguibile. Nessuna ridondanza: nulla controlla le misure; le σ "
                              "vengono dalla sola precisione a priori.");
    const QString sigma0 = numeri::fisso(*s.sigma0, 2), pvv = numeri::fisso(s.pvv, 2),
                  basso = numeri::fisso(s.chi2Inferiore, 2), alto = numeri::fisso(s.chi2Superiore, 2),
                  f = QString::number(s.ridondanza);
    switch (s.test) {
    case EsitoTest::Superato:
        return QStringLiteral("Test globale χ² al 95 %: superato. Le misure concordano con la precisione a priori "
                              "(σ0 = %1; vᵀPv = %2 entro %3 … %4 con ridondanza %5).")
            .arg(sigma0, pvv, basso, alto, f);
    // Names only the upper bound, the one exceeded. The scaling of the σ it speaks of is not done
    // here, so this wording and the computation have to change together.
    case EsitoTest::RespintoAlto:
        return QStringLiteral("Test globale χ² al 95 %: NON superato. Le misure concordano peggio di quanto la "
                              "precisione a priori consente (σ0 = %1; vᵀPv = %2 oltre %3 con ridondanza %4): c'è un "
                              "errore grossolano, o la precisione dichiarata è troppo ottimistica. Le σ sono "
                              "moltiplicate per σ0.")
            .arg(sigma0, pvv, alto, f);
    case EsitoTest::RespintoBasso:
        return QStringLiteral("Test globale χ² al 95 %: NON superato. Le misure concordano meglio di quanto la "
                              "precisione a priori dice (σ0 = %1; vᵀPv = %2 sotto %3 con ridondanza %4): la "
                              "precisione dichiarata è troppo pessimistica. Le σ restano quelle della precisione "
                              "a priori.")
            .arg(sigma0, pvv, basso, f);
    // Already answered at the top; listed so that the switch covers the enum.
    case EsitoTest::NonControllabile:
        break;
    }
    return {};
}

namespace {

QString tipo(TipoOsservazione t)
{
    return t == TipoOsservazione::Direzione ? QStringLiteral("Direzione") : QStringLiteral("Distanza");
}
QString tipoMinuscolo(TipoOsservazione t)
{
    return t == TipoOsservazione::Direzione ? QStringLiteral("la direzione") : QStringLiteral("la distanza");
}

// Three outcomes, tested in this order: no redundancy gives an empty text, which comeTesto leaves
// out; a named blunder gives its point and value; otherwise the shared sentence says why none is
// named.
QString errore(const Compensazione &c)
{
    const SoluzioneRete &s = c.soluzione;
    if (s.ridondanza == 0)
        return {};
    const QString critico = numeri::fisso(s.valoreCritico, 2);
    if (s.probabileErrore) {
        // probabileErrore is an index into c.osservazioni, so the solution and the list must keep
        // the same order. The observation it names must also have a standardized residual,
        // dereferenced below without a test.
        const OsservazioneCompensata &o = c.osservazioni[*s.probabileErrore];
        return QStringLiteral("Probabile errore grossolano: %1 verso \"%2\" (residuo standardizzato %3 oltre il "
                              "valore critico %4, α = 0,1 %). \"Togli e ricalcola\" la esclude.")
            .arg(tipoMinuscolo(o.tipo), o.punto, numeri::fisso(*o.esito.standardizzato, 2), critico);
    }
    return testoSenzaErroreNominato(s);
}

} // namespace

// Does not look at probabileErrore: the caller makes sure beforehand that no observation is named.
QString testoSenzaErroreNominato(const SoluzioneRete &s)
{
    const QString critico = numeri::fisso(s.valoreCritico, 2);
    if (s.erroreNonLocalizzabile)
        return QStringLiteral("Residui standardizzati oltre il valore critico %1, uguali in più osservazioni: non si "
                              "può dire quale sia errata (serve più ridondanza).")
            .arg(critico);
    return QStringLiteral("Nessun residuo standardizzato oltre il valore critico %1 (α = 0,1 %).").arg(critico);
}

// Two passes: the first finds the widths, the second pads. The rows {"ω", "1,5"} and {"Scala",
// "12,25"} give two columns 5 wide, so "1,5" gets two blanks in front and ends under the last
// digit of "12,25". Rows may differ in length, since each is walked by its own size.
QStringList colonneAllineate(const std::vector<QStringList> &righe)
{
    std::vector<qsizetype> larghezza;
    for (const QStringList &r : righe)
        for (qsizetype i = 0; i < r.size(); ++i) {
            // i grows by one from 0, so it can be at most one past the known columns and a single
            // push_back is enough.
            if (qsizetype(larghezza.size()) <= i)
                larghezza.push_back(0);
            larghezza[i] = std::max(larghezza[i], r[i].size());
        }
    QStringList linee;
    for (const QStringList &r : righe) {
        QString l;
        for (qsizetype i = 0; i < r.size(); ++i)
            l += (i ? QStringLiteral("  ") : QString()) +
                 (i ? r[i].rightJustified(larghezza[i]) : r[i].leftJustified(larghezza[i]));
        linee << l.trimmed();
    }
    return linee;
}

QString angoloGiro(Esteso gon, int decimali)
{
    // The limit is tested on the rounded text read back, not on the number: 399.99996 is below
    // 400, but with four decimals it becomes "400,0000", which only the second reading catches and
    // turns into "0,0000".
    const QString t = numeri::fisso(riduciGiro(gon), decimali);
    return numeri::leggi(t) >= 400 ? numeri::fisso(0, decimali) : t;
}

QStringList intestazioneIncognite()
{
    return {QStringLiteral("Incognita"), QStringLiteral("Valore"), QStringLiteral("σ")};
}

// The order must match the cells comeTesto builds for each observation, because colonneAllineate
// pairs headings and values by position alone.
QStringList intestazioneOsservazioni()
{
    return {QStringLiteral("Punto"),          QStringLiteral("Osservazione"),   QStringLiteral("Misura"),
            QStringLiteral("Residuo"),        QStringLiteral("Res. standard."), QStringLiteral("Ridondanza"),
            QStringLiteral("Min. rilevabile")};
}

TestoCompensazione testoCompensazione(const Compensazione &c)
{
    TestoCompensazione t;
    t.metodo = metodo(c);
    t.precisione = testoPrecisione(c.precisione);
    t.test = testoTestGlobale(c.soluzione);
    t.errore = errore(c);
    // The unknowns keep the order of the adjustment. Each type has its own unit for σ, so a new
    // type needs its own case or it gets no row.
    for (const Incognita &i : c.incognite) {
        switch (i.tipo) {
        case Incognita::Tipo::X:
            t.incognite.push_back({QStringLiteral("X=Nord"), numeri::fisso(i.valore, 4), mm(i.sigma)});
            break;
        case Incognita::Tipo::Y:
            t.incognite.push_back({QStringLiteral("Y=Est"), numeri::fisso(i.valore, 4), mm(i.sigma)});
            break;
        case Incognita::Tipo::Omega:
            t.incognite.push_back({QStringLiteral("ω"), angoloGiro(i.valore, 4) + QStringLiteral(" gon"), cc(i.sigma)});
            break;
        case Incognita::Tipo::Scala:
            // The scale is a pure factor, so its σ is shown in parts per million: 0.0000123
            // becomes 12.3 ppm.
            t.incognite.push_back({QStringLiteral("Scala"), numeri::fisso(i.valore, 6),
                                   numeri::fisso(i.sigma * 1e6L, 1) + QStringLiteral(" ppm")});
            break;
        }
    }
    // ellisseA stands for all three values: the minor semi-axis and the angle are dereferenced
    // without a test of their own, so they must be set together.
    if (c.ellisseA)
        t.ellisse = QStringLiteral("Ellisse d'errore della stazione: semiassi %1 e %2, asse maggiore a %3 gon da "
                                   "Nord")
                        .arg(mm(*c.ellisseA), mm(*c.ellisseB), numeri::fisso(*c.ellisseAngolo, 1));
    // Counted by index because k is compared with probabileErrore below. Excluded observations
    // keep their row, so positions stay equal to those in the adjustment.
    for (int k = 0; k < int(c.osservazioni.size()); ++k) {
        const OsservazioneCompensata &o = c.osservazioni[k];
        RigaOsservazione r;
        r.punto = o.punto;
        r.tipo = tipo(o.tipo) + (o.usata ? QString() : QStringLiteral(" (esclusa)"));
        r.misura = o.tipo == TipoOsservazione::Direzione ? angoloGiro(o.osservato, 4) + QStringLiteral(" gon")
                                                         : numeri::fisso(o.osservato, 3) + QStringLiteral(" m");
        r.residuo = nella(o.tipo, o.esito.residuo);
        // A missing value leaves its string empty; comeTesto turns that into "-", so the columns
        // stay filled.
        if (o.esito.standardizzato)
            r.standardizzato = numeri::fisso(*o.esito.standardizzato, 2);
        if (o.esito.ridondanza)
            r.ridondanza = numeri::fisso(*o.esito.ridondanza, 2);
        if (o.esito.minimoRilevabile)
            r.minimoRilevabile = nella(o.tipo, *o.esito.minimoRilevabile);
        r.usata = o.usata;
        r.oltreLimite = o.esito.oltreLimite;
        // An empty optional equals no index, so without a named blunder the flag is false on every
        // row.
        r.probabileErrore = c.soluzione.probabileErrore == k;
        t.osservazioni.push_back(r);
    }
    t.avvisi = c.avvisi;
    return t;
}

// The ellipse and the blunder sentence are skipped when empty, so they leave no blank line; each
// warning becomes a line of its own at the end.
QString TestoCompensazione::comeTesto() const
{
    QStringList l{metodo, precisione};
    std::vector<QStringList> inc{intestazioneIncognite()};
    for (const RigaIncognita &r : incognite)
        inc.push_back({r.nome, r.valore, r.sigma});
    l << colonneAllineate(inc);
    if (!ellisse.isEmpty())
        l << ellisse;
    l << test;
    if (!errore.isEmpty())
        l << errore;
    // The asterisk joins the cell before the alignment, so it counts in the column width and the
    // later columns stay in line.
    std::vector<QStringList> oss{intestazioneOsservazioni()};
    for (const RigaOsservazione &r : osservazioni)
        oss.push_back({r.punto, r.tipo, r.misura, r.residuo + (r.oltreLimite ? QStringLiteral(" *") : QString()),
                       r.standardizzato.isEmpty() ? QStringLiteral("-") : r.standardizzato,
                       r.ridondanza.isEmpty() ? QStringLiteral("-") : r.ridondanza,
                       r.minimoRilevabile.isEmpty() ? QStringLiteral("-") : r.minimoRilevabile});
    l << colonneAllineate(oss);
    // The footnote appears only if some row carries the asterisk it explains.
    if (std::any_of(osservazioni.begin(), osservazioni.end(), [](const RigaOsservazione &r) { return r.oltreLimite; }))
        l << QStringLiteral("* residuo standardizzato oltre il valore critico");
    l << avvisi;
    return l.join(QLatin1Char('\n'));
}

} // namespace rilievo
