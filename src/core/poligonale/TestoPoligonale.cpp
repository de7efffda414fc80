/*
 * Renders a finished traverse adjustment as Italian report text and as station listings; the
 * adjustment itself is read, never changed. testoPoligonale fills a TestoPoligonale from one
 * Esito, with figure and errore supplying sentences and two loops the tables, and comeTesto later
 * joins those fields into a single string. listatiPoligonale and listatiPolari both walk the
 * set-ups and take their points from puntiDellaMessa, so the two outputs agree in content and
 * order. Points, set-ups and observations are addressed by index, so the vectors of the Esito, its
 * network and its solution must run in parallel.
 */
#include "poligonale/TestoPoligonale.h"

#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/TestoCompensazione.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <set>

namespace poligonale {

using namespace rilievo;

namespace {

// Takes metres: 0.0123 becomes 12.3 mm at the default single decimal. The linear tolerance asks
// for none.
QString mm(Esteso metri, int decimali = 1)
{
    return numeri::fisso(metri * 1000, decimali) + QStringLiteral(" mm");
}
// Takes gon, where one cc is a ten-thousandth of a gon: 0.0025 gon becomes 25.0 cc.
QString cc(Esteso gon)
{
    return numeri::fisso(gon * CcPerGon, 1) + QStringLiteral(" cc");
}
QString entro(bool fuori)
{
    return fuori ? QStringLiteral("OLTRE la tolleranza") : QStringLiteral("entro la tolleranza");
}
QString migliaia(Esteso n)
{
    // The locale is fixed to Italian, whatever the user's own. Resetting the number options keeps
    // the thousands separator, so 12345.6 is rounded and written 12.346.
    QLocale it(QLocale::Italian);
    it.setNumberOptions(QLocale::DefaultNumberOptions);
    return it.toString(qlonglong(std::llround(double(n))));
}

// Lines on the classic traverse. The first two types return from inside the switch because they
// have no closures to show; the connected and closed ones break out of it and share the closure
// lines that follow.
QStringList figure(const Esito &e)
{
    const FigurePoligonale &f = e.figure;
    QStringList l;
    switch (f.tipo) {
    case TipoPoligonale::Nessuna:
        l << QStringLiteral("Nessuna poligonale riconosciuta (%1): solo la compensazione rigorosa.").arg(f.motivo);
        return l;
    case TipoPoligonale::Sospesa:
        l << QStringLiteral("Poligonale aperta sospesa: %1. NON CONTROLLATA.")
                 .arg(f.vertici.join(QStringLiteral(" - ")))
          << QStringLiteral("Motivo: %1.").arg(f.motivo);
        return l;
    case TipoPoligonale::Collegata:
        l << QStringLiteral("Poligonale aperta collegata agli estremi: %1, orientata su %2 e su %3.")
                 .arg(f.vertici.join(QStringLiteral(" - ")), f.orientamentoInizio, f.orientamentoFine);
        break;
    case TipoPoligonale::Chiusa:
        l << QStringLiteral("Poligonale chiusa: %1, orientata su %2.")
                 .arg(f.vertici.join(QStringLiteral(" - ")), f.orientamentoInizio);
        break;
    }
    // The factor 3 in the sentence is fixed text, while the tolerance arrives already computed in
    // f. If the computation takes another factor, the wording has to follow by hand.
    l << QStringLiteral("Chiusura angolare: %1 su %2 angoli; tolleranza %3 (3 volte lo s.q.m. a priori della "
                        "chiusura): %4.")
             .arg(cc(f.chiusuraAngolare), QString::number(f.angoli), cc(f.tolleranzaAngolare), entro(f.angolareFuori));
    QString lineare = QStringLiteral("Chiusura lineare (dopo la ripartizione della chiusura angolare): %1 "
                                     "(in X %2, in Y %3")
                          .arg(mm(f.fL), mm(f.fX), mm(f.fY));
    // Only longitudinale is tested, yet trasversale is dereferenced too: whoever fills the figures
    // must set both or neither.
    if (f.longitudinale)
        lineare += QStringLiteral("; longitudinale %1, trasversale %2").arg(mm(*f.longitudinale), mm(*f.trasversale));
    l << lineare + QStringLiteral(").");
    l << QStringLiteral("Sviluppo %1 m; tolleranza lineare %2 (%3): %4.")
             .arg(numeri::fisso(f.lunghezza, 3), mm(f.tolleranzaLineare, 0), descrizioneZona(e.opzioni.zona),
                  entro(f.lineareFuori));
    // A ratio that is not positive stands for a null linear closure, for which no 1 : n can be
    // written.
    l << (f.rapporto > 0 ? QStringLiteral("Precisione relativa: 1 : %1.").arg(migliaia(f.rapporto))
                         : QStringLiteral("Precisione relativa: chiusura lineare nulla."));
    // misureLato holds the number of distances measured on each side: 2, 1, 2 is reported as 2
    // sides out of 3.
    const int reciproci = int(std::count_if(f.misureLato.begin(), f.misureLato.end(), [](int n) { return n > 1; }));
    if (reciproci > 0)
        l << QStringLiteral("Lati con più distanze misurate (andata e ritorno, ripetute): %1 su %2. Le figure "
                            "classiche usano la loro media; la compensazione rigorosa usa ogni misura.")
                 .arg(QString::number(reciproci), QString::number(f.misureLato.size()));
    return l;
}

// The sentence on the likely blunder. An empty string means there is no redundancy and so nothing
// to search; the caller then adds no line. Without a named observation the wording is left to
// testoSenzaErroreNominato.
QString errore(const Esito &e)
{
    const SoluzioneRete &s = e.soluzione;
    if (s.ridondanza == 0)
        return {};
    const QString critico = numeri::fisso(s.valoreCritico, 2);
    if (s.probabileErrore) {
        // One index serves three vectors: the network's observations, their origins in the file
        // and the adjusted results.
        const MisuraRete &m = e.rete.rete.misure[*s.probabileErrore];
        const QString da = e.rete.rete.punti[e.rete.rete.messe[m.messa].stazione].nome;
        const QString a = e.rete.rete.punti[m.punto].nome;
        // Set-ups typed by hand have no line of a file (0).
        const qint64 riga = e.rete.origini[*s.probabileErrore].riga;
        const QString dove = riga > 0 ? QStringLiteral("riga %1 del file; ").arg(riga) : QString();
        // compensaRete names an observation only if it has a standardized residual, which is what
        // makes the dereference below valid. The α = 0,1 % is plain text repeating AlfaSnooping =
        // 0.001 and must change with it. All the arguments go in with one arg call, so a point
        // name containing something like %5 is not expanded again.
        return QStringLiteral("Probabile errore grossolano: %1 da \"%2\" verso \"%3\" (%4residuo standardizzato %5 "
                              "oltre il valore critico %6, α = 0,1 %).")
            .arg(m.tipo == TipoOsservazione::Direzione ? QStringLiteral("la direzione") : QStringLiteral("la distanza"),
                 da, a, dove, numeri::fisso(*s.misure[*s.probabileErrore].standardizzato, 2), critico);
    }
    return testoSenzaErroreNominato(s);
}

} // namespace

// Builds the whole report from the Esito; nomeFile enters the title alone. Formatting happens here
// once, so what lays out the result receives finished strings.
TestoPoligonale testoPoligonale(const Esito &e, const QString &nomeFile)
{
    TestoPoligonale t;
    const Rete &R = e.rete.rete;
    const SoluzioneRete &s = e.soluzione;
    t.titolo = QStringLiteral("Relazione di calcolo: compensazione del rilievo %1").arg(nomeFile);
    int stazioni = 0, nuovi = 0;
    for (const PuntoRisultato &p : e.punti) {
        // The flags are added as 0 or 1. With 6 points of which 4 are not known, nuovi is 4 and
        // the sentence gives 6 - 4 = 2 known ones.
        stazioni += p.stazione;
        nuovi += !p.noto;
    }
    t.riepilogo << QStringLiteral("%1 messe in stazione su %2 stazioni; %3 punti, di cui %4 noti e %5 da calcolare; "
                                  "%6 osservazioni (direzioni e distanze), %7 incognite, ridondanza %8.")
                       .arg(QString::number(R.messe.size()), QString::number(stazioni), QString::number(e.punti.size()),
                            QString::number(e.punti.size() - nuovi), QString::number(nuovi),
                            QString::number(s.osservazioni), QString::number(s.incognite),
                            QString::number(s.ridondanza));
    t.riepilogo << testoPrecisione(R.precisione) + QLatin1Char('.');
    t.riepilogo << testoTestGlobale(s);
    if (const QString er = errore(e); !er.isEmpty())
        t.riepilogo << er;
    t.figure = figure(e);

    // The refusal comes first, so that a suspended traverse that was refused gets its own sentence
    // and not the list of reasons below.
    if (e.rifiutata)
        t.esito = QStringLiteral("Esito: RIFIUTATO. La poligonale è sospesa: nulla controlla le misure e i punti non "
                                 "vanno usati (calcolarla comunque solo insistendo).");
    else if (accettabile(e))
        t.esito = QStringLiteral("Esito: accettabile. Test globale superato, stazioni controllate, chiusure entro le "
                                 "tolleranze.");
    else {
        // The tests are independent, so several reasons may appear together. They spell out what
        // accettabile refused in one answer: a new condition there needs its own line here, or the
        // brackets would not mention it.
        QStringList perche;
        if (s.test != EsitoTest::Superato)
            perche << QStringLiteral("test globale non superato");
        if (e.figure.angolareFuori)
            perche << QStringLiteral("chiusura angolare oltre la tolleranza");
        if (e.figure.lineareFuori)
            perche << QStringLiteral("chiusura lineare oltre la tolleranza");
        if (e.figure.tipo == TipoPoligonale::Sospesa)
            perche << QStringLiteral("poligonale sospesa, non controllata");
        // Only stations count here. An unchecked point that is not a station is shown as irradiato
        // in the table and does not appear among the reasons.
        if (std::any_of(e.punti.begin(), e.punti.end(),
                        [](const PuntoRisultato &p) { return p.stazione && !p.controllato; }))
            perche << QStringLiteral("stazioni non controllate");
        t.esito = QStringLiteral("Esito: NON accettabile (%1).").arg(perche.join(QStringLiteral("; ")));
    }

    t.punti.titolo = QStringLiteral("Punti compensati (ellisse d'errore standard: semiassi a, b e direzione θ "
                                    "dell'asse maggiore; controllo: sì, NO per una stazione che nulla controlla, "
                                    "irradiato per un punto determinato dalle sole sue misure)");
    t.punti.intestazione = {QStringLiteral("Punto"),    QStringLiteral("Tipo"),  QStringLiteral("X=Nord"),
                            QStringLiteral("Y=Est"),    QStringLiteral("σX mm"), QStringLiteral("σY mm"),
                            QStringLiteral("a mm"),     QStringLiteral("b mm"),  QStringLiteral("θ gon"),
                            QStringLiteral("Controllo")};
    for (const PuntoRisultato &p : e.punti) {
        const QString tipo =
            p.noto ? QStringLiteral("noto") : (p.stazione ? QStringLiteral("stazione") : QStringLiteral("punto"));
        // Each row must have the ten cells of the heading. A known point has no precision of its
        // own, so its five cells from σX to θ stay empty and the last one says fisso.
        if (p.noto) {
            t.punti.righe.push_back({p.nome, tipo, numeri::fisso(p.xy.X, 4), numeri::fisso(p.xy.Y, 4), QString(),
                                     QString(), QString(), QString(), QString(), QStringLiteral("fisso")});
        } else {
            t.punti.righe.push_back(
                {p.nome, tipo, numeri::fisso(p.xy.X, 4), numeri::fisso(p.xy.Y, 4), numeri::fisso(p.sigmaX * 1000, 1),
                 numeri::fisso(p.sigmaY * 1000, 1), numeri::fisso(p.ellisseA * 1000, 1),
                 numeri::fisso(p.ellisseB * 1000, 1), numeri::fisso(p.ellisseAngolo, 1),
                 p.controllato ? QStringLiteral("sì")
                               : (p.stazione ? QStringLiteral("NO") : QStringLiteral("irradiato"))});
        }
        // Pushed once per row to stay parallel to righe. The mark goes to the rows whose last cell
        // is NO, not to irradiato ones.
        t.punti.evidenziate.push_back(!p.noto && !p.controllato && p.stazione);
    }

    t.osservazioni.titolo = QStringLiteral("Osservazioni: residuo v (compensato − misurato), residuo "
                                           "standardizzato w, numero di ridondanza r");
    t.osservazioni.intestazione = {QStringLiteral("Stazione"), QStringLiteral("Punto"), QStringLiteral("Tipo"),
                                   QStringLiteral("Misura"),   QStringLiteral("v"),     QStringLiteral("w"),
                                   QStringLiteral("r"),        QStringLiteral("Riga"),  QString()};
    // compensaRete returns one result for each observation, unused ones included, so i is valid
    // for the measures, the results and the origins alike.
    for (size_t i = 0; i < R.misure.size(); ++i) {
        const MisuraRete &m = R.misure[i];
        const MisuraCompensata &c = s.misure[i];
        const bool dir = m.tipo == TipoOsservazione::Direzione;
        const bool errato = s.probabileErrore && *s.probabileErrore == int(i);
        // The cells w and r are blank where the adjustment left them unset: both for an unused
        // observation, w alone for one whose redundancy is practically zero. The file line is
        // blank for a set-up typed by hand.
        t.osservazioni.righe.push_back(
            {R.punti[R.messe[m.messa].stazione].nome, R.punti[m.punto].nome,
             dir ? QStringLiteral("Direzione") : QStringLiteral("Distanza"),
             dir ? angoloGiro(m.valore, 5) : numeri::fisso(m.valore, 4), dir ? cc(c.residuo) : mm(c.residuo),
             c.standardizzato ? numeri::fisso(*c.standardizzato, 2) : QString(),
             c.ridondanza ? numeri::fisso(*c.ridondanza, 2) : QString(),
             e.rete.origini[i].riga > 0 ? QString::number(e.rete.origini[i].riga) : QString(),
             errato ? QStringLiteral("← probabile errore") : (c.oltreLimite ? QStringLiteral("oltre") : QString())});
        // The mark follows the critical value, so several rows can be highlighted while at most
        // one carries the arrow in its last cell.
        t.osservazioni.evidenziate.push_back(c.oltreLimite);
    }
    t.avvisi = e.avvisi;
    for (const QString &x : e.rete.escluse)
        t.avvisi << QStringLiteral("Escluso: ") + x;
    return t;
}

// Sections are separated by blank lines and the text ends with a newline. The block of warnings,
// with its blank line, is dropped when there are none.
QString TestoPoligonale::comeTesto() const
{
    QStringList l;
    l << titolo << QString() << riepilogo << QString() << figure << QString() << esito;
    for (const Tabella *tab : {&punti, &osservazioni}) {
        l << QString() << tab->titolo;
        // The heading goes in as the first row, so that the columns are aligned over titles and
        // data together.
        std::vector<QStringList> righe{tab->intestazione};
        righe.insert(righe.end(), tab->righe.begin(), tab->righe.end());
        l << colonneAllineate(righe);
    }
    if (!avvisi.isEmpty())
        l << QString() << avvisi;
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

// The points of a set-up's listing: every point it sighted that is not
// known, once, in the order of the observations.
std::vector<int> puntiDellaMessa(const Esito &e, int messa)
{
    std::vector<int> v;
    // insert reports true the first time a point is seen: sightings 7, 3, 7 give 7, 3. The vector
    // is kept beside the set because the set alone would lose the order of observation.
    std::set<int> visti;
    for (const MisuraRete &mis : e.rete.rete.misure)
        if (mis.messa == messa && !e.punti[mis.punto].noto && visti.insert(mis.punto).second)
            v.push_back(mis.punto);
    return v;
}

// The worksheet's largest angle.
constexpr Esteso AngoloMassimo = 399.9999L;

} // namespace

// One listing per set-up, not per station: a station occupied twice yields two listings with the
// same name.
std::vector<ListatoStazionePoligonale> listatiPoligonale(const Esito &e)
{
    std::vector<ListatoStazionePoligonale> v;
    const Rete &R = e.rete.rete;
    for (size_t m = 0; m < R.messe.size(); ++m) {
        const int S = R.messe[m].stazione;
        ListatoStazionePoligonale l;
        l.stazione = R.punti[S].nome;
        l.righe << listato::rigaStazione(l.stazione, e.punti[S].xy.X, e.punti[S].xy.Y);
        for (const int P : puntiDellaMessa(e, int(m)))
            l.righe << listato::rigaSeparatore()
                    << listato::rigaPuntoCartesiano(e.punti[P].nome, numeri::fisso(e.punti[P].xy.X, 3),
                                                    numeri::fisso(e.punti[P].xy.Y, 3));
        v.push_back(l);
    }
    return v;
}

std::vector<StazionePolarePoligonale> listatiPolari(const Esito &e)
{
    std::vector<StazionePolarePoligonale> v;
    const Rete &R = e.rete.rete;
    for (size_t m = 0; m < R.messe.size(); ++m) {
        const int S = R.messe[m].stazione;
        StazionePolarePoligonale l;
        l.stazione = R.punti[S].nome;
        l.x = numeri::fisso(e.punti[S].xy.X, 4);
        l.y = numeri::fisso(e.punti[S].xy.Y, 4);
        // The station as the worksheet reads it from those texts.
        const TPuntoXY stazione{numeri::leggi(l.x), numeri::leggi(l.y)};
        for (const int P : puntiDellaMessa(e, int(m))) {
            const TPuntoXY punto = e.punti[P].xy;
            const QString X = numeri::fisso(punto.X, 3), Y = numeri::fisso(punto.Y, 3);
            const TPolare polare = CartesianePolari(stazione, punto);
            PuntoPolarePoligonale p{e.punti[P].nome, {}, {}};
            // The worksheet's own decimals first (millimetres, tenths of a
            // milligon); more where those land the point on another
            // millimetre.  Past the last the point is within microns of the
            // adjusted one, on the other side of a half millimetre: exact
            // for any use.  A direction the worksheet cannot take (a hair
            // short of the full turn) is tried as its largest angle and as
            // north, the nearer kept where neither gives the millimetre.
            const auto prova = [&](const QString &distanza, const QString &angolo) {
                // Redoes the worksheet's computation and returns two things: whether both
                // coordinates print as the target millimetres, and how far the point lies from the
                // adjusted one.
                const TPuntoXY q = PolariCartesiane(stazione, {numeri::leggi(distanza), numeri::leggi(angolo)});
                return std::pair{numeri::fisso(q.X, 3) == X && numeri::fisso(q.Y, 3) == Y,
                                 std::hypot(q.X - punto.X, q.Y - punto.Y)};
            };
            // Negative means nothing has been tried yet, so the first attempt is stored whatever
            // its error.
            Esteso scarto = -1;
            p.esatto = false;
            for (const auto &[dDistanza, dAngolo] :
                 {std::pair{3, 4}, std::pair{4, 5}, std::pair{5, 6}, std::pair{6, 7}}) {
                const QString distanza = numeri::fisso(polare.Distanza, dDistanza);
                QStringList angoli{numeri::fisso(polare.Angolo, dAngolo)};
                // 399.99996 gon at four decimals reads 400.0000, over the limit, and is replaced
                // by the two candidates 399.9999 and 0.
                if (numeri::leggi(angoli[0]) > AngoloMassimo) { // the nearer first
                    angoli = {numeri::fisso(AngoloMassimo, 4), numeri::fisso(0, dAngolo)};
                    // The midpoint is 399.99995 gon: beyond it north is closer and goes first.
                    if (polare.Angolo > (AngoloMassimo + 400) / 2)
                        angoli.swapItemsAt(0, 1);
                }
                for (const QString &angolo : angoli) {
                    const auto [esatto, s] = prova(distanza, angolo);
                    // An exact pair replaces whatever was kept; an inexact one does so only if it
                    // comes nearer than the best so far.
                    if (esatto || scarto < 0 || s < scarto) {
                        p.distanza = distanza;
                        p.angolo = angolo;
                        scarto = s;
                    }
                    // An assignment, not a comparison: it records the outcome and leaves the loop
                    // on success. After the last failed attempt esatto stays false, with the
                    // nearest texts in place.
                    if ((p.esatto = esatto))
                        break;
                }
                if (p.esatto)
                    break;
            }
            l.punti.push_back(p);
        }
        v.push_back(l);
    }
    return v;
}

} // namespace poligonale
