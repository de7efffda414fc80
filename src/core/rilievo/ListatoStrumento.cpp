/*
 * Turns the set-ups read from an instrument file into polar survey listings, one listing file for
 * each set-up that can be computed. Data goes from salvaListati to listatoStazione, which sorts
 * the sightings with suddividi, checks distances to known points, adjusts or orients the station,
 * then builds rows from the rounded texts. Known points come through the caller's noto lookup. A
 * station that cannot be computed throws Errore, which salvaListati catches one station at a time,
 * so the others are still written. attribuisciVisatePrecedenti edits the data in place, so it must
 * run before the listings if its changes are to count.
 */
#include "rilievo/ListatoStrumento.h"

#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace rilievo {

namespace {

// The worksheet's largest angle.
constexpr Esteso AngoloMassimo = 399.9999L;

} // namespace

// Gives a warning text when the two pairs lie too far apart, nothing when they agree. The distance
// between the pairs is compared, not each coordinate: 3 mm in X and 4 mm in Y count as 5 mm.
std::optional<QString> coordinateDiscordi(const QString &nome, TPuntoXY database, TPuntoXY file)
{
    // The 1e-9 added to the limit below absorbs binary rounding, which can make a difference of
    // exactly 1 mm come out slightly larger.
    const Esteso scarto = std::hypot(database.X - file.X, database.Y - file.Y);
    // The pairs as written to the mm: 1 mm apart is still the same point.
    if (scarto <= ScartoNoti + 1e-9L)
        return std::nullopt;
    return QStringLiteral("Punto %1: coordinate diverse nel database (X=Nord %2, Y=Est %3) e nel file (X=Nord %4, "
                          "Y=Est %5), %6 mm: si usano quelle del database.")
        .arg(nome, numeri::fisso(database.X, 3), numeri::fisso(database.Y, 3), numeri::fisso(file.X, 3),
             numeri::fisso(file.Y, 3), numeri::fisso(scarto * 1000, 0));
}

// Compares each measured distance with the one from the coordinates. References that are inactive
// or have no distance count neither as good nor as out, so an empty result means nothing was
// checked, not that everything agreed.
ControlloDistanze controllaDistanze(TPuntoXY stazione, const std::vector<Riferimento> &riferimenti, Zona zona)
{
    ControlloDistanze c;
    for (const Riferimento &r : riferimenti) {
        if (!r.attivo || !r.distanza)
            continue;
        const Esteso calcolata = std::hypot(r.punto.X - stazione.X, r.punto.Y - stazione.Y);
        // Positive when the measured distance is the longer one: 50.12 against 50.00 gives +0.12.
        // The sign is kept for the message; only the size is tested.
        const Esteso scarto = *r.distanza - calcolata;
        // The tolerance depends on the computed distance, so a gross error in the measured one
        // cannot widen its own limit.
        const Esteso ammessa = tolleranza(zona, calcolata);
        if (std::abs(scarto) <= ammessa) {
            ++c.buone;
            continue;
        }
        c.fuori << QStringLiteral("%1: distanza misurata %2 m, dalle coordinate %3 m: differenza %4 m oltre la "
                                  "tolleranza di %5 m")
                       .arg(r.nome, numeri::fisso(*r.distanza, 3), numeri::fisso(calcolata, 3),
                            numeri::fisso(scarto, 3), numeri::fisso(ammessa, 3));
    }
    return c;
}

namespace {

QString puntiNoti(size_t n)
{
    return n == 1 ? QStringLiteral("1 punto noto") : QStringLiteral("%1 punti noti").arg(n);
}

// The file's own coordinates win over the lookup, the same order suddividi follows. A station
// without a name is not looked up.
std::optional<TPuntoXY> coordinateStazione(const MessaInStazione &s, const CercaNoto &noto)
{
    if (s.coordinate)
        return TPuntoXY{s.coordinate->x, s.coordinate->y};
    if (!s.nome.isEmpty())
        return noto(s.nome);
    return std::nullopt;
}

} // namespace

// Moves sightings recorded at the end of one set-up to the next one, when they were written before
// the block of the station they belong to. Only neighbouring set-ups are compared.
void attribuisciVisatePrecedenti(DatiStrumento &dati, const CercaNoto &noto)
{
    if (dati.formato == Formato::Sdr33)
        return;
    for (size_t i = 1; i < dati.stazioni.size(); ++i) {
        MessaInStazione &prima = dati.stazioni[i - 1];
        MessaInStazione &dopo = dati.stazioni[i];
        const std::optional<TPuntoXY> nuova = coordinateStazione(dopo, noto);
        // Without coordinates for the later station there is nothing to test the distances
        // against, so the pair is left as it is.
        if (!nuova)
            continue;
        const std::optional<TPuntoXY> vecchia = coordinateStazione(prima, noto);
        const auto adatta = [](TPuntoXY da, TPuntoXY a, double misurata) {
            const Esteso d = std::hypot(a.X - da.X, a.Y - da.Y);
            return std::abs(misurata - d) <= tolleranza(Zona::Urbana, d);
        };
        // Readings before the file's first station block: a set-up of no
        // station at all, whose sightings to known points can be only the
        // block's, measured distance or not.
        const bool senzaBlocco = prima.nome.isEmpty() && !prima.coordinate && !prima.altezzaStrumento;
        size_t quante = 0;
        // Walks backwards from the last sighting and stops at the first that does not qualify, so
        // only an unbroken run at the end moves and the order of the rest is untouched.
        for (auto it = prima.osservazioni.rbegin(); it != prima.osservazioni.rend(); ++it) {
            // A sighting of the later station itself is treated as not known and ends the run: its
            // distance from that station would be zero and prove nothing.
            const std::optional<TPuntoXY> p = it->punto == dopo.nome ? std::nullopt : noto(it->punto);
            const std::optional<double> d = it->distanzaOrizzontale();
            if (!p || it->riga > dopo.riga)
                break;
            // A measured distance must fit the later station and, where the earlier one has
            // coordinates, must not fit that one too. If both stations give 50.00 m for a measured
            // 50.00 m, the sighting stays. Without a distance it moves only when there was no
            // earlier block.
            if (d ? !adatta(*nuova, *p, *d) || (vecchia && adatta(*vecchia, *p, *d)) : !senzaBlocco)
                break;
            ++quante;
        }
        if (quante == 0)
            continue;
        auto &os = prima.osservazioni;
        const auto inizio = os.end() - std::ptrdiff_t(quante);
        // The names are collected before the move below, which may leave the source strings empty.
        QStringList nomi;
        for (auto it = inizio; it != os.end(); ++it)
            nomi << QStringLiteral("%1 (riga %2)").arg(it->punto, QString::number(it->riga));
        // Inserted at the front because these lines come before the block in the file; the run
        // keeps its own order.
        dopo.osservazioni.insert(dopo.osservazioni.begin(), std::make_move_iterator(inizio),
                                 std::make_move_iterator(os.end()));
        // Moving leaves the emptied elements in place, so they must be erased or the earlier
        // set-up would keep blank sightings.
        os.erase(inizio, os.end());
        dopo.avvisi << QStringLiteral("Visate scritte prima del blocco della stazione, attribuite a questa stazione "
                                      "perché le distanze misurate concordano con le sue coordinate: %1.")
                           .arg(nomi.join(QStringLiteral(", ")));
    }
}

// Sorts the sightings three ways: known points become references, with or without a distance;
// other points need a distance to be computed; the rest are listed as excluded with their line.
SuddivisioneStazione suddividi(const MessaInStazione &s, const CercaNoto &noto)
{
    SuddivisioneStazione d;
    d.nome = s.nome;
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
        // The station's own name is not accepted as a reference even when known, since a direction
        // from a point to itself has no meaning. With a distance it falls among the observed
        // points.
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

// Tells whether some source of orientation exists, matching the cases of listatoStazione. True
// does not promise a listing: missing coordinates or distances out of tolerance still make that
// function throw.
bool orientabile(const SuddivisioneStazione &s, const MessaInStazione &m, bool giaOrientate)
{
    return !s.riferimenti.empty() || m.correzioneOrientamento || giaOrientate;
}

QString esitoTestBreve(const Compensazione &c)
{
    const SoluzioneRete &s = c.soluzione;
    const QString sigma0 = s.sigma0 ? numeri::fisso(*s.sigma0, 2) : QString();
    switch (s.test) {
    case EsitoTest::NonControllabile:
        // No test was possible, so the text is empty and EsitoSalvataggio::riga leaves it out.
        return {};
    case EsitoTest::Superato:
        return QStringLiteral("test χ² superato (σ0 = %1)").arg(sigma0);
    case EsitoTest::RespintoAlto:
        return QStringLiteral("test χ² NON superato, misure peggiori della precisione a priori (σ0 = %1)").arg(sigma0);
    case EsitoTest::RespintoBasso:
        return QStringLiteral("test χ² non superato per eccesso di accordo, precisione a priori pessimistica "
                              "(σ0 = %1)")
            .arg(sigma0);
    }
    return {};
}

QString erroreBreve(const Compensazione &c)
{
    const SoluzioneRete &s = c.soluzione;
    // A located error takes precedence over the general message. Its value is an index into
    // c.osservazioni, so that list must keep the order the solution was computed with.
    if (s.probabileErrore) {
        const OsservazioneCompensata &o = c.osservazioni[size_t(*s.probabileErrore)];
        return QStringLiteral("probabile errore grossolano: %1 verso %2")
            .arg(o.tipo == TipoOsservazione::Direzione ? QStringLiteral("la direzione") : QStringLiteral("la distanza"),
                 o.punto);
    }
    if (s.erroreNonLocalizzabile)
        return QStringLiteral("residui oltre il valore critico, errore non localizzabile");
    return {};
}

// Tries the sources of orientation in a fixed order: known points, then the file's own correction,
// then readings declared already oriented. Known points win even when the file carries a
// correction. Throws Errore when no case applies.
ListatoStazione listatoStazione(const MessaInStazione &m, const CercaNoto &noto, bool giaOrientate,
                                const PrecisioneStrumento &precisione)
{
    const SuddivisioneStazione s = suddividi(m, noto);
    const QString chi = m.nome.isEmpty() ? QStringLiteral("senza nome") : m.nome;
    ListatoStazione l;
    l.nome = m.nome;
    if (!s.riferimenti.empty()) {
        MessaDaCompensare messa;
        messa.stazione = s.stazione;
        messa.precisione = precisione;
        // suddividi accepts a reference only after noto has found it, so the value is taken
        // without a test. This relies on noto giving the same answer both times.
        for (const LetturaStrumento &r : s.riferimenti)
            messa.riferimenti.push_back({r.nome, *noto(r.nome), r.Hz, r.distanza, true});
        const std::vector<Riferimento> &rr = messa.riferimenti;
        ControlloDistanze controllo;
        // A station without coordinates has nothing to compare distances with beforehand. Where it
        // has them, a single distance out of tolerance refuses the whole station before any
        // adjustment.
        if (s.stazione) {
            controllo = controllaDistanze(*s.stazione, rr);
            if (!controllo.fuori.isEmpty())
                throw Errore(QStringLiteral("Stazione %1: orientamento non controllato, le distanze misurate non "
                                            "concordano con le coordinate: %2")
                                 .arg(chi, controllo.fuori.join(QStringLiteral("; "))));
        }
        Compensazione c = compensa(messa);
        l.risultato = risultatoCompensato(c, messa);
        switch (c.metodo) {
        case Metodo::Orientamento:
            l.come = QStringLiteral("orientata su ") + puntiNoti(rr.size());
            break;
        case Metodo::StazioneLibera:
            l.come = QStringLiteral("stazione libera su ") + puntiNoti(rr.size());
            break;
        case Metodo::IntersezioneInversa:
            l.come = QStringLiteral("intersezione inversa su ") + puntiNoti(rr.size());
            break;
        }
        // These two entries are the only controls recorded. If neither applies the list stays
        // empty and the saved station is reported as having no control.
        if (controllo.buone > 0)
            l.controlli << QStringLiteral("distanze misurate a %1 punti noti entro la tolleranza").arg(controllo.buone);
        if (l.risultato->ridondanza > 0)
            l.controlli << QStringLiteral("ridondanza %1").arg(l.risultato->ridondanza);
        l.test = esitoTestBreve(c);
        l.errore = erroreBreve(c);
        // Only measurements worse than expected set this flag; agreement that is too good appears
        // in the text alone.
        l.testRespinto = c.soluzione.test == EsitoTest::RespintoAlto;
        // Moved only after the test and error texts have been taken from c, which must not be read
        // afterwards.
        l.compensazione = std::move(c);
        l.omega = l.risultato->omega;
    } else if (!s.stazione) {
        throw Errore(QStringLiteral("Stazione %1: le coordinate non sono né nel file né nel database e non ci sono "
                                    "punti noti per calcolarle")
                         .arg(chi));
    } else if (m.correzioneOrientamento) {
        l.omega = *m.correzioneOrientamento;
        l.come = m.puntoOrientamento.isEmpty()
                     ? QStringLiteral("orientata dal file")
                     : QStringLiteral("orientata dal file sul punto %1").arg(m.puntoOrientamento);
    } else if (giaOrientate) {
        l.come = QStringLiteral("letture già orientate");
    } else {
        throw Errore(QStringLiteral("Stazione %1: nessun punto noto e nessun orientamento nel file, le letture non "
                                    "sono orientate")
                         .arg(chi));
    }
    // The station's texts as the window writes them: as known, or the free
    // station's to four decimals; and the numbers the worksheet reads from
    // those texts.
    const bool nota = s.stazione && (!l.risultato || l.risultato->metodo == Metodo::Orientamento);
    // l.risultato is read only when nota is false. Then either the station has no coordinates, and
    // only the branch with references gets here without throwing, or a result exists with another
    // method. A new branch above must keep this true.
    const numeri::Scritto x =
        nota ? numeri::generaleLetto(double(s.stazione->X)) : numeri::fissoLetto(l.risultato->stazione.X, 4);
    const numeri::Scritto y =
        nota ? numeri::generaleLetto(double(s.stazione->Y)) : numeri::fissoLetto(l.risultato->stazione.Y, 4);
    l.testoX = x.testo;
    l.testoY = y.testo;
    const TPuntoXY stazione{x.valore, y.valore};
    // One row for the station and two for each point, separator and point: 3 points make 7 rows.
    l.righe.reserve(2 * qsizetype(s.osservati.size()) + 1);
    l.righe << listato::rigaStazione(m.nome, stazione.X, stazione.Y);
    for (const LetturaStrumento &o : s.osservati) {
        TPolare p;
        if (l.risultato) {
            p = polareOsservata(*l.risultato, o.Hz, *o.distanza);
        } else {
            // The sum can pass a full turn, as with 350 + 100 = 450 gon, hence the reduction.
            p.Angolo = riduciGiro(o.Hz + l.omega);
            p.Distanza = *o.distanza;
        }
        // The texts the worksheet gets and the point those texts give there.
        numeri::Scritto angolo = numeri::fissoLetto(p.Angolo, 4);
        // The test is on the rounded value, not on p.Angolo: 399.99996 is below the turn, but to
        // four decimals it would read 400.0000.
        if (angolo.valore > AngoloMassimo) // 399,99995 and up is 0,0000
            angolo = {numeri::fisso(0, 4), 0};
        // With no scale to apply the distance is written as measured; otherwise the scaled one
        // goes out to the millimetre.
        const numeri::Scritto distanza = (!l.risultato || l.risultato->scala == 1)
                                             ? numeri::generaleLetto(double(*o.distanza))
                                             : numeri::fissoLetto(p.Distanza, 3);
        const TPuntoXY punto = PolariCartesiane(stazione, {distanza.valore, angolo.valore});
        l.righe << listato::rigaSeparatore()
                << listato::rigaPuntoCartesiano(o.nome, numeri::fisso(punto.X, 3), numeri::fisso(punto.Y, 3));
        l.testi.push_back({o.nome, distanza.testo, angolo.testo});
        ++l.punti;
    }
    return l;
}

QString EsitoSalvataggio::riga() const
{
    if (!salvato())
        return QStringLiteral("%1: non salvata: %2").arg(stazione, motivo);
    // The texts are filled in by one arg call, so a percent sign and digit inside a station name
    // is not taken for a placeholder.
    QString esito =
        QStringLiteral("%1: %2, %3 in %4; %5")
            .arg(stazione, come,
                 punti == 1 ? QStringLiteral("1 punto") : QString::number(punti) + QStringLiteral(" punti"), file,
                 controlli.isEmpty() ? QStringLiteral("SENZA CONTROLLO (nessuna ridondanza)")
                                     : QStringLiteral("controlli: ") + controlli.join(QStringLiteral(", ")));
    for (const QString &parte : {test, errore})
        if (!parte.isEmpty())
            esito += QStringLiteral("; ") + parte;
    return esito;
}

// Returns one outcome per station in the order of the data, failed ones included. Only Errore is
// caught; another exception ends the whole run.
std::vector<EsitoSalvataggio> salvaListati(const DatiStrumento &dati, const CercaNoto &noto, const QString &cartella,
                                           const std::function<bool(int)> &giaOrientate,
                                           const PrecisioneStrumento &precisione)
{
    std::vector<EsitoSalvataggio> esiti;
    // Names are fixed for all stations beforehand, so a station that fails still holds its name.
    // If the first of two stations called A fails, the second is still written as A-2.zeqpc.
    const QStringList nomi = nomiFileListati(dati);
    for (size_t i = 0; i < dati.stazioni.size(); ++i) {
        const MessaInStazione &s = dati.stazioni[i];
        EsitoSalvataggio e;
        e.stazione = s.nome.isEmpty() ? QStringLiteral("(senza nome)") : s.nome;
        try {
            // An empty giaOrientate counts as false; calling it without this test would throw.
            const ListatoStazione l = listatoStazione(s, noto, giaOrientate && giaOrientate(int(i)), precisione);
            const QString &nome = nomi[qsizetype(i)];
            listato::salva(QDir(cartella).filePath(nome), l.righe);
            // Filled only after the file is written, so a failure leaves these fields untouched
            // and sets just the reason.
            e.file = nome;
            e.come = l.come;
            e.controlli = l.controlli;
            e.test = l.test;
            e.errore = l.errore;
            e.testRespinto = l.testRespinto;
            e.punti = l.punti;
        } catch (const Errore &err) {
            e.motivo = err.testo();
        }
        esiti.push_back(std::move(e));
    }
    return esiti;
}

QStringList nomiFileListati(const DatiStrumento &dati)
{
    QStringList nomi;
    QSet<QString> presi;
    for (size_t i = 0; i < dati.stazioni.size(); ++i) {
        const QString primo = nomeFileListato(dati.stazioni[i].nome, int(i) + 1);
        // Repeats are numbered from 2: A, A, A give A.zeqpc, A-2.zeqpc, A-3.zeqpc. The suffix
        // starts from primo each time, so numbers do not pile up, and a number already taken by a
        // station really called A-2 is skipped.
        QString nome = primo;
        // A station set up twice: the second listing beside the first.
        for (int n = 2; presi.contains(nome); ++n)
            nome = QFileInfo(primo).completeBaseName() + QStringLiteral("-%1.zeqpc").arg(n);
        presi.insert(nome);
        nomi << nome;
    }
    return nomi;
}

QString nomeFileListato(const QString &stazione, int ordine)
{
    QString n = stazione.trimmed();
    // Separators and other characters that file systems refuse become underscores, so A/1 gives
    // A_1.zeqpc and not a file in a folder A.
    for (QChar &c : n)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c.unicode() < 32)
            c = u'_';
    // A name of blanks only is empty after trimming; the position in the file, counted from 1 by
    // nomiFileListati, then stands in for it, as in stazione-3.zeqpc.
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        n = QStringLiteral("stazione-%1").arg(ordine);
    return n + QStringLiteral(".zeqpc");
}

} // namespace rilievo
