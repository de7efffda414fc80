/*
 * Turns one instrument set-up into the text lines of a listing. The observations are first split
 * into sightings of known points and new points; the known ones fix the orientation and, if
 * needed, the station's position, and each new point is then computed from there. Numbers are
 * turned into text and read back before use, so the listed coordinates agree with the rounded
 * texts and not with the full-precision values.
 */
#include "rilievo/ListatoStrumento.h"

#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>

namespace rilievo {

namespace {

// The worksheet's largest angle.
constexpr Esteso AngoloMassimo = 399.9999L;

} // namespace

SuddivisioneStazione suddividi(const MessaInStazione &s, const CercaNoto &noto)
{
    SuddivisioneStazione d;
    d.nome = s.nome;
    // Coordinates carried by the set-up win over the lookup, and an unnamed station is not looked
    // up.
    if (s.coordinate)
        d.stazione = TPuntoXY{s.coordinate->x, s.coordinate->y};
    else if (!s.nome.isEmpty())
        d.stazione = noto(s.nome);
    for (const Osservazione &o : s.osservazioni) {
        LetturaStrumento l;
        l.nome = o.punto;
        l.Hz = o.hz;
        if (const auto dh = o.distanzaOrizzontale())
            l.distanza = *dh;
        l.riga = o.riga;
        // A known point counts as a reference even without a distance, since its reading alone can
        // orient. A sighting bearing the station's own name is kept out of the references.
        if (o.punto != s.nome && noto(o.punto))
            d.riferimenti.push_back(l);
        else if (l.distanza)
            d.osservati.push_back(l);
        else
            d.esclusi << QStringLiteral("Riga %1: punto %2 senza distanza, non se ne calcolano le coordinate")
                             .arg(o.riga)
                             .arg(o.punto);
    }
    return d;
}

// True does not promise a listing: listatoStazione still throws when the station has no
// coordinates and there are no references to compute them from.
bool orientabile(const SuddivisioneStazione &s, const MessaInStazione &m, bool giaOrientate)
{
    return !s.riferimenti.empty() || m.correzioneOrientamento || giaOrientate;
}

ListatoStazione listatoStazione(const MessaInStazione &m, const CercaNoto &noto, bool giaOrientate)
{
    const SuddivisioneStazione s = suddividi(m, noto);
    const QString chi = m.nome.isEmpty() ? QStringLiteral("senza nome") : m.nome;
    ListatoStazione l;
    l.nome = m.nome;
    // References take precedence over the file's own correction, which is read only when there are
    // none.
    if (!s.riferimenti.empty()) {
        std::vector<Riferimento> rr;
        // The dereference relies on noto answering as it did in suddividi, so the lookup must stay
        // stable during the call.
        for (const LetturaStrumento &r : s.riferimenti)
            rr.push_back({r.nome, *noto(r.nome), r.Hz, r.distanza, true});
        if (s.stazione) {
            l.risultato = orienta(*s.stazione, rr);
        } else {
            // A single measured distance selects the free station, which then demands one from
            // every reference; with none at all, the resection works from the readings and needs
            // three points.
            const bool distanze =
                std::any_of(rr.begin(), rr.end(), [](const Riferimento &r) { return bool(r.distanza); });
            l.risultato = distanze ? stazioneLibera(rr) : intersezioneInversa(rr);
        }
        l.omega = l.risultato->omega;
    } else if (!s.stazione) {
        throw Errore(QStringLiteral("Stazione %1: le coordinate non sono né nel file né nel database e non ci sono "
                                    "punti noti per calcolarle")
                         .arg(chi));
    } else if (m.correzioneOrientamento) {
        l.omega = *m.correzioneOrientamento;
    } else if (!giaOrientate) {
        throw Errore(QStringLiteral("Stazione %1: nessun punto noto e nessun orientamento nel file, le letture non "
                                    "sono orientate")
                         .arg(chi));
    }
    // The station's texts as the window writes them: as known, or the free
    // station's to four decimals.
    if (s.stazione && (!l.risultato || l.risultato->metodo == Metodo::Orientamento)) {
        l.testoX = numeri::generale(double(s.stazione->X));
        l.testoY = numeri::generale(double(s.stazione->Y));
    } else {
        // Without a known station the result is set here, because the branch with neither
        // references nor station has thrown.
        l.testoX = numeri::fisso(l.risultato->stazione.X, 4);
        l.testoY = numeri::fisso(l.risultato->stazione.Y, 4);
    }
    const TPuntoXY stazione{numeri::leggi(l.testoX), numeri::leggi(l.testoY)};
    l.righe.reserve(2 * qsizetype(s.osservati.size()) + 1);
    l.righe << listato::rigaStazione(m.nome, stazione.X, stazione.Y);
    for (const LetturaStrumento &o : s.osservati) {
        TPolare p;
        if (l.risultato) {
            p = polareOsservata(*l.risultato, o.Hz, *o.distanza);
        } else {
            // With circles already set to bearings omega is still 0, so the reading is only
            // reduced to one turn.
            p.Angolo = riduciGiro(o.Hz + l.omega);
            p.Distanza = *o.distanza;
        }
        // The texts the worksheet gets and the point those texts give there.
        QString angolo = numeri::fisso(p.Angolo, 4);
        Esteso a = numeri::leggi(angolo);
        // For example 399.99996 is written as 400.0000, reads back as 400 and becomes 0.0000.
        if (a > AngoloMassimo) { // 399,99995 and up is 0,0000
            angolo = numeri::fisso(0, 4);
            a = 0;
        }
        const QString distanza = (!l.risultato || l.risultato->scala == 1) ? numeri::generale(double(*o.distanza))
                                                                           : numeri::fisso(p.Distanza, 3);
        const TPuntoXY punto = PolariCartesiane(stazione, {numeri::leggi(distanza), a});
        l.righe << listato::rigaSeparatore()
                << listato::rigaPuntoCartesiano(o.nome, numeri::fisso(punto.X, 3), numeri::fisso(punto.Y, 3));
        l.testi.push_back({o.nome, distanza, angolo});
        ++l.punti;
    }
    return l;
}

// The number ordine enters only the fallback name: "A/1" gives "A_1.zeqpc", while a blank name
// with ordine 3 gives "stazione-3.zeqpc".
QString nomeFileListato(const QString &stazione, int ordine)
{
    QString n = stazione.trimmed();
    for (QChar &c : n)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c.unicode() < 32)
            c = u'_';
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        n = QStringLiteral("stazione-%1").arg(ordine);
    return n + QStringLiteral(".zeqpc");
}

} // namespace rilievo
