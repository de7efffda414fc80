/*
 * Turns a survey's set-ups into one network of points, orientations and observations, has it
 * adjusted, and computes the classic traverse figures from the same network. calcola drives the
 * sequence: costruisciRete finds starting values and numbers what can be placed, compensaRete
 * solves it, figurePoligonale reads the observations without using the solution, and the results
 * are then gathered point by point with their warnings. calcolaFile wraps calcola for raw files,
 * and accettabile judges a finished outcome. The parts are tied together by index: messaDi,
 * origini and stazione run parallel to the network's messe, misure and punti, so an entry added to
 * one list needs its partner in the other.
 */
#include "poligonale/Poligonale.h"

#include "base/Errore.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

namespace poligonale {

using namespace rilievo;

namespace {

// An observation whose redundancy is at or below this counts as unchecked. The margin above zero
// keeps rounding residue, say 1e-12 where the exact value is 0, from passing for a check.
constexpr Esteso RidondanzaControllo = 1e-6L;

Esteso inRadianti(Esteso gon)
{
    return gon * PiGreco / 200;
}

// X points north, so atan2 takes the Y difference first and the angle grows clockwise from north:
// from (0, 0) to (0, 10) it gives a quarter turn, 100 gon. The result is folded because atan2 is
// negative for points to the west.
Esteso azimut(TPuntoXY da, TPuntoXY a)
{
    return riduciGiro(std::atan2(a.Y - da.Y, a.X - da.X) * 200 / PiGreco);
}

Esteso distanza(TPuntoXY da, TPuntoXY a)
{
    return std::hypot(a.X - da.X, a.Y - da.Y);
}

// A sighting with its target reduced to a name index. Without a positive horizontal distance d
// stays empty and only the direction is used.
struct Vista
{
    int punto = 0;
    Esteso hz = 0;
    std::optional<Esteso> d;
    int osservazione = 0;
    qint64 riga = 0;
};

} // namespace

// Works in three passes: every name gets an index, coordinates and orientations spread until
// nothing changes, and what received a start is copied into the network under new, gapless
// indices. nomi, xy, noti and stazioni share the first index and must grow together.
ReteRilievo costruisciRete(const DatiStrumento &dati, const CercaNoto &noto, const PrecisioneStrumento &precisione)
{
    ReteRilievo r;
    r.rete.precisione = precisione;
    QHash<QString, int> indice;
    std::vector<QString> nomi;
    std::vector<std::optional<TPuntoXY>> xy;
    std::vector<bool> noti, stazioni;
    // Gives a name its index, creating it on first sight. The lookup therefore runs once per name,
    // and a point sighted from several set-ups is one point. With no lookup function every point
    // starts as unknown.
    const auto punto = [&](const QString &nome) {
        if (const auto i = indice.constFind(nome); i != indice.cend())
            return *i;
        const int i = int(nomi.size());
        indice.insert(nome, i);
        nomi.push_back(nome);
        const std::optional<TPuntoXY> c = noto ? noto(nome) : std::nullopt;
        xy.push_back(c);
        noti.push_back(bool(c));
        stazioni.push_back(false);
        return i;
    };

    const int n = int(dati.stazioni.size());
    // The value -1 marks a set-up left out for want of a name; later loops skip it by this sign.
    std::vector<int> stazioneDi(n, -1);
    std::vector<std::vector<Vista>> viste(n);
    for (int j = 0; j < n; ++j) {
        const MessaInStazione &s = dati.stazioni[j];
        if (s.nome.isEmpty()) {
            r.escluse
                << QStringLiteral("Messa in stazione della riga %1: senza nome della stazione, esclusa").arg(s.riga);
            continue;
        }
        stazioneDi[j] = punto(s.nome);
        stazioni[stazioneDi[j]] = true;
        for (int k = 0; k < int(s.osservazioni.size()); ++k) {
            const Osservazione &o = s.osservazioni[k];
            if (o.punto.isEmpty())
                continue;
            if (o.punto == s.nome) {
                r.escluse
                    << QStringLiteral("Riga %1: \"%2\" vede se stessa, esclusa").arg(QString::number(o.riga), s.nome);
                continue;
            }
            Vista v;
            v.punto = punto(o.punto);
            v.hz = o.hz;
            if (const auto d = o.distanzaOrizzontale(); d && *d > 0)
                v.d = *d;
            // The position in the set-up's own list, not in viste, since skipped observations make
            // the two differ.
            v.osservazione = k;
            v.riga = o.riga;
            viste[j].push_back(v);
        }
    }

    // Starting values, propagated from the known points.
    std::vector<std::optional<Esteso>> omega(n);
    bool daFile = false;
    // Set-ups are visited again as long as one gains an orientation, because each may place points
    // that another was waiting for. It ends because a set-up is oriented once at most and the
    // file's coordinates are consulted once.
    for (bool mosso = true; mosso;) {
        mosso = false;
        for (int j = 0; j < n; ++j) {
            const int S = stazioneDi[j];
            if (S < 0 || omega[j])
                continue;
            if (xy[S]) {
                // Oriented on a known point where it sights one, else on any
                // point with coordinates.
                const Vista *scelta = nullptr;
                // The first sighted point with coordinates is taken, and gives way only to the
                // first known one. With a computed P, then known K1 and K2, the choice is K1.
                for (const Vista &v : viste[j])
                    if (xy[v.punto] && (!scelta || (noti[v.punto] && !noti[scelta->punto])))
                        scelta = &v;
                // The orientation is what must be added to a reading to get a bearing: bearing 50
                // with reading 380 gives -330, folded to 70.
                if (scelta)
                    omega[j] = riduciGiro(azimut(*xy[S], *xy[scelta->punto]) - scelta->hz);
            } else {
                std::vector<Riferimento> conDistanza, direzioni;
                for (const Vista &v : viste[j])
                    if (xy[v.punto]) {
                        direzioni.push_back({nomi[v.punto], *xy[v.punto], v.hz, std::nullopt, true});
                        if (v.d)
                            conDistanza.push_back({nomi[v.punto], *xy[v.punto], v.hz, v.d, true});
                    }
                // A failed computation must not stop the whole network: the set-up stays without
                // orientation and is tried again in a later pass, when more of its points may have
                // coordinates. Two points with distance are preferred to three directions.
                try {
                    std::optional<Risultato> ris;
                    if (conDistanza.size() >= 2)
                        ris = stazioneLibera(conDistanza);
                    else if (direzioni.size() >= 3)
                        ris = intersezioneInversa(direzioni);
                    if (ris) {
                        xy[S] = ris->stazione;
                        omega[j] = ris->omega;
                    }
                } catch (const Errore &) {
                    // No start from this set-up yet: another may give one.
                }
            }
            if (!omega[j])
                continue;
            mosso = true;
            // Only points still without coordinates are filled, so known points and earlier starts
            // are never overwritten. From (100, 100) with bearing 100 gon and distance 50 the
            // point falls at (100, 150).
            for (const Vista &v : viste[j])
                if (v.d && !xy[v.punto]) {
                    const Esteso t = inRadianti(*omega[j] + v.hz);
                    xy[v.punto] = TPuntoXY{xy[S]->X + *v.d * std::cos(t), xy[S]->Y + *v.d * std::sin(t)};
                }
        }
        // Reached when the known points can give nothing more. The coordinates taken here leave
        // noti false, so the adjustment still treats these stations as unknowns; one more round
        // then spreads them.
        if (!mosso && !daFile) {
            // The stations' coordinates the instrument wrote, as a last start.
            daFile = true;
            for (int j = 0; j < n; ++j)
                if (stazioneDi[j] >= 0 && !xy[stazioneDi[j]] && dati.stazioni[j].coordinate) {
                    xy[stazioneDi[j]] = TPuntoXY{dati.stazioni[j].coordinate->x, dati.stazioni[j].coordinate->y};
                    mosso = true;
                }
        }
    }

    // Maps a name index to its network index, -1 for a point left out. If the second of three
    // names has no coordinates, the map is 0, -1, 1.
    std::vector<int> inRete(nomi.size(), -1);
    for (size_t i = 0; i < nomi.size(); ++i) {
        if (!xy[i]) {
            r.escluse << QStringLiteral("\"%1\": non determinato (mancano distanze o un collegamento ai punti noti), "
                                        "le sue misure sono escluse")
                             .arg(nomi[i]);
            continue;
        }
        inRete[i] = int(r.rete.punti.size());
        r.rete.punti.push_back({nomi[i], *xy[i], !noti[i]});
        r.stazione.push_back(stazioni[i]);
    }
    for (int j = 0; j < n; ++j) {
        const int S = stazioneDi[j];
        if (S < 0)
            continue;
        // A station can have coordinates and still lack an orientation, for instance when it
        // sights no point with coordinates; its readings would then have no direction to refer to.
        if (!omega[j] || inRete[S] < 0) {
            r.escluse << QStringLiteral("Messa in stazione su \"%1\" (riga %2): non collegata ai punti noti, esclusa")
                             .arg(nomi[S], QString::number(dati.stazioni[j].riga));
            continue;
        }
        // Observations refer to the set-up by its place among those kept, not by j; messaDi leads
        // back to the instrument's list.
        const int messa = int(r.rete.messe.size());
        r.rete.messe.push_back({inRete[S], *omega[j]});
        r.messaDi.push_back(j);
        for (const Vista &v : viste[j]) {
            if (inRete[v.punto] < 0)
                continue;
            // A sighting with a distance yields two observations, so its origin is recorded twice
            // to keep origini in step with misure.
            r.rete.misure.push_back({TipoOsservazione::Direzione, messa, inRete[v.punto], v.hz, true});
            r.origini.push_back({j, v.osservazione, v.riga});
            if (v.d) {
                r.rete.misure.push_back({TipoOsservazione::Distanza, messa, inRete[v.punto], *v.d, true});
                r.origini.push_back({j, v.osservazione, v.riga});
            }
        }
    }
    return r;
}

namespace {

// A set-up's mean direction and its distances to each point it sights.
struct Lettura
{
    // A running mean while readings arrive; it may leave the 0 to 400 range until it is folded at
    // the end.
    Esteso hz = 0;
    int direzioni = 0;
    std::vector<Esteso> distanze;
};

} // namespace

// Gathers the readings per set-up and target, checks that the stations form a chain, orders them,
// then carries bearings and legs along it. Each early return leaves the reason in motivo; once a
// type has been set, a return for missing readings must put it back to Nessuna.
FigurePoligonale figurePoligonale(const ReteRilievo &rete, const Opzioni &opzioni)
{
    FigurePoligonale f;
    const Rete &R = rete.rete;
    const int np = int(R.punti.size());
    // Per station point, its set-up (index in R.messe); two set-ups on one
    // station leave the classic figures out.
    std::vector<int> messaDi(np, -1);
    for (int m = 0; m < int(R.messe.size()); ++m) {
        const int S = R.messe[m].stazione;
        if (messaDi[S] >= 0) {
            f.motivo = QStringLiteral("più messe in stazione su \"%1\": le figure della poligonale vogliono una "
                                      "messa per vertice")
                           .arg(R.punti[S].nome);
            return f;
        }
        messaDi[S] = m;
    }
    std::vector<std::map<int, Lettura>> letture(R.messe.size());
    for (const MisuraRete &mis : R.misure) {
        Lettura &l = letture[mis.messa][mis.punto];
        // Each new reading moves the mean by its folded difference over the new count: 399.998
        // then 0.002 differ by 0.004, not -399.996, so the mean becomes 400.000 and is later
        // folded to 0. A plain average would give 200.
        if (mis.tipo == TipoOsservazione::Direzione) {
            // The mean of the readings about the first one (no wrap at 0/400).
            if (l.direzioni == 0)
                l.hz = mis.valore;
            else
                l.hz += scartoAngolare(mis.valore - l.hz) / (l.direzioni + 1);
            ++l.direzioni;
        } else {
            l.distanze.push_back(mis.valore);
        }
    }
    for (auto &m : letture)
        for (auto &[p, l] : m)
            l.hz = riduciGiro(l.hz);

    // The stations' graph: a leg where one sights the other.
    std::vector<std::vector<int>> vicini(np);
    // Adds the link in both lists at once, so looking in one is enough to avoid duplicates when
    // two stations sight each other.
    const auto lega = [&](int a, int b) {
        if (std::find(vicini[a].begin(), vicini[a].end(), b) == vicini[a].end()) {
            vicini[a].push_back(b);
            vicini[b].push_back(a);
        }
    };
    std::vector<int> stazioni;
    for (int m = 0; m < int(R.messe.size()); ++m) {
        const int S = R.messe[m].stazione;
        stazioni.push_back(S);
        for (const auto &[p, l] : letture[m])
            if (messaDi[p] >= 0)
                lega(S, p);
    }
    // Tested before the single stations so that a survey without any link gets this general reason
    // rather than one about its first station. It also holds for an empty list, so the code below
    // can count on at least one station.
    if (std::all_of(stazioni.begin(), stazioni.end(), [&](int s) { return vicini[s].empty(); })) {
        f.motivo = QStringLiteral("nessuna stazione ne vede un'altra: non è una poligonale");
        return f;
    }
    int estremi = 0;
    for (int s : stazioni) {
        if (vicini[s].empty() || vicini[s].size() > 2) {
            f.motivo = vicini[s].empty()
                           ? QStringLiteral("la stazione \"%1\" non vede né è vista dalle altre").arg(R.punti[s].nome)
                           : QStringLiteral("la stazione \"%1\" è collegata a più di due stazioni: una rete, non "
                                            "una poligonale")
                                 .arg(R.punti[s].nome);
            return f;
        }
        estremi += vicini[s].size() == 1;
    }
    // Each open chain contributes two ends, so four ends mean two separate chains. No ends leads
    // to the closed case below.
    if (estremi != 0 && estremi != 2) {
        f.motivo = QStringLiteral("le stazioni non formano una sola catena");
        return f;
    }
    // The known point (not a station) a station is oriented on, if any.
    const auto orientamento = [&](int s) -> int {
        if (R.punti[s].incognito)
            return -1;
        for (const MisuraRete &mis : R.misure)
            if (mis.messa == messaDi[s] && mis.tipo == TipoOsservazione::Direzione && !R.punti[mis.punto].incognito &&
                messaDi[mis.punto] < 0)
                return mis.punto;
        return -1;
    };
    // Walks the chain by always taking the neighbour it did not come from, which is unambiguous
    // because no station has more than two. It stops at a dead end or back at the start, so a
    // closed chain lists its first station twice: A, B, C, A.
    const auto cammino = [&](int inizio, int secondo) {
        std::vector<int> v{inizio};
        int prima = inizio, ora = secondo;
        while (true) {
            v.push_back(ora);
            if (ora == inizio)
                break;
            int dopo = -1;
            for (int w : vicini[ora])
                if (w != prima)
                    dopo = w;
            if (dopo < 0)
                break;
            prima = ora;
            ora = dopo;
        }
        return v;
    };
    std::vector<int> vertici;
    int rInizio = -1, rFine = -1;
    bool chiusa = false;
    if (estremi == 2) {
        std::vector<int> e;
        for (int s : stazioni)
            if (vicini[s].size() == 1)
                e.push_back(s);
        // The computation must start from an oriented end, so the ends are swapped when only the
        // second is one. If neither is, rInizio stays negative and the figures stop there.
        int a = e[0], b = e[1];
        if (orientamento(a) < 0 && orientamento(b) >= 0)
            std::swap(a, b);
        vertici = cammino(a, vicini[a][0]);
        rInizio = orientamento(a);
        rFine = orientamento(b);
        if (rInizio < 0) {
            f.motivo =
                QStringLiteral("nessun estremo della poligonale è un punto noto orientato su un altro punto noto");
            return f;
        }
        f.tipo = rFine >= 0 ? TipoPoligonale::Collegata : TipoPoligonale::Sospesa;
        if (rFine < 0)
            f.motivo = QStringLiteral("poligonale aperta: l'estremo \"%1\" non è un punto noto orientato, nulla "
                                      "controlla le misure")
                           .arg(R.punti[b].nome);
    } else {
        int a = -1;
        for (int s : stazioni)
            if (orientamento(s) >= 0) {
                a = s;
                break;
            }
        if (a < 0) {
            f.motivo = QStringLiteral("poligonale chiusa senza una stazione nota orientata su un punto noto");
            return f;
        }
        // Both neighbours exist here, since a closed chain has no ends. The one with the earlier
        // set-up comes second, which fixes the direction of travel.
        int secondo = vicini[a][0];
        if (messaDi[vicini[a][1]] < messaDi[secondo])
            secondo = vicini[a][1];
        vertici = cammino(a, secondo);
        rInizio = rFine = orientamento(a);
        chiusa = true;
        f.tipo = TipoPoligonale::Chiusa;
    }
    for (int v : vertici)
        f.vertici << R.punti[v].nome;
    f.orientamentoInizio = R.punti[rInizio].nome;
    if (rFine >= 0)
        f.orientamentoFine = R.punti[rFine].nome;

    // Legs: every distance measured from either end.
    const int lati = int(vertici.size()) - 1;
    // There is one leg fewer than vertices in both cases, because a closed chain repeats its first
    // vertex at the end.
    std::vector<Esteso> lato(lati);
    for (int i = 0; i < lati; ++i) {
        const int a = vertici[i], b = vertici[i + 1];
        std::vector<Esteso> d;
        // Distances from both ends go into one list and weigh the same: 100.002 and 100.004 from
        // one end and 100.000 from the other give 100.002.
        for (const auto &[da, verso] : {std::pair{a, b}, std::pair{b, a}}) {
            const auto l = letture[messaDi[da]].find(verso);
            if (l != letture[messaDi[da]].end())
                d.insert(d.end(), l->second.distanze.begin(), l->second.distanze.end());
        }
        if (d.empty()) {
            f.tipo = TipoPoligonale::Nessuna;
            f.motivo = QStringLiteral("il lato %1 - %2 non ha distanze misurate").arg(R.punti[a].nome, R.punti[b].nome);
            return f;
        }
        Esteso somma = 0;
        for (Esteso x : d)
            somma += x;
        lato[i] = somma / Esteso(d.size());
        f.misureLato.push_back(int(d.size()));
        f.lunghezza += lato[i];
    }
    // A leg can exist with a sight from one end only, or with a distance but no direction. The 0
    // returned then is a mere filler: callers must test manca before using any result. Only the
    // first gap is reported.
    const auto hz = [&](int da, int verso, bool &manca) -> Esteso {
        const auto l = letture[messaDi[da]].find(verso);
        if (l == letture[messaDi[da]].end() || l->second.direzioni == 0) {
            if (!manca)
                f.motivo = QStringLiteral("da \"%1\" non è stata letta la direzione verso \"%2\"")
                               .arg(R.punti[da].nome, R.punti[verso].nome);
            manca = true;
            return 0;
        }
        return l->second.hz;
    };

    // Bearings carried along: at the first vertex from its known reference,
    // at each next one from the leg behind (its bearing + 200).
    bool manca = false;
    std::vector<Esteso> azimutLato(lati);
    const TPuntoXY A = R.punti[vertici.front()].xy;
    Esteso indietro = azimut(A, R.punti[rInizio].xy), hzIndietro = hz(vertici[0], rInizio, manca);
    // Variances of the angles (radians²): two directions each.
    const auto varDir = [&](Esteso d) {
        const Esteso s = sigmaDirezione(opzioni.precisione, d);
        return s * s;
    };
    // Sums one variance per direction used. With two legs open between known orientations that
    // makes six: the starting reference, two per leg, and the closing reference, which is two for
    // each of three angles.
    Esteso varianza = varDir(distanza(A, R.punti[rInizio].xy));
    for (int i = 0; i < lati; ++i) {
        const Esteso avanti = hz(vertici[i], vertici[i + 1], manca);
        // The angle turned from the sight back to the sight forward is added to the bearing back:
        // bearing 50, reading back 10 and reading forward 130 give 170, and the next vertex looks
        // back along 370.
        azimutLato[i] = riduciGiro(indietro + avanti - hzIndietro);
        varianza += varDir(lato[i]);
        indietro = riduciGiro(azimutLato[i] + 200);
        // A hanging traverse's last vertex needs no sight back.
        if (i + 1 < lati || f.tipo != TipoPoligonale::Sospesa) {
            hzIndietro = hz(vertici[i + 1], vertici[i], manca);
            varianza += varDir(lato[i]);
        }
    }
    if (manca) {
        f.tipo = TipoPoligonale::Nessuna;
        return f;
    }
    // A hanging traverse keeps its vertices, legs and length, but has no second bearing to compare
    // with, so the misclosures stay at their defaults.
    if (f.tipo == TipoPoligonale::Sospesa)
        return f;
    const int B = vertici.back();
    const Esteso calcolato = riduciGiro(indietro + hz(B, rFine, manca) - hzIndietro);
    if (manca) {
        f.tipo = TipoPoligonale::Nessuna;
        return f;
    }
    varianza += varDir(distanza(R.punti[B].xy, R.punti[rFine].xy));
    // The folded difference keeps a small misclosure small across north: 0.003 computed against
    // 399.999 known gives 0.004.
    f.chiusuraAngolare = scartoAngolare(calcolato - azimut(R.punti[B].xy, R.punti[rFine].xy));
    // A closed traverse's first and last angles at its first vertex are one
    // angle (the reference's direction cancels): one direction less twice.
    if (chiusa)
        varianza -= 2 * varDir(distanza(A, R.punti[rInizio].xy));
    // A closed traverse of three legs has three angles; an open one of three legs has four
    // vertices, each with an angle.
    f.angoli = chiusa ? lati : lati + 1;
    // The summed variance is in radians squared, so its root is turned into gon to match the
    // misclosure.
    f.tolleranzaAngolare = FattoreTolleranzaAngolare * std::sqrt(varianza) * 200 / PiGreco;
    f.angolareFuori = std::abs(f.chiusuraAngolare) > f.tolleranzaAngolare;

    // The angular misclosure spread evenly over the angles, then the legs
    // summed: the linear misclosure.
    const Esteso c = -f.chiusuraAngolare / f.angoli;
    Esteso sX = 0, sY = 0;
    for (int i = 0; i < lati; ++i) {
        // Corrections accumulate with the angles passed. For a misclosure of 0.008 over four
        // angles c is -0.002: an open traverse's three legs get -0.002, -0.004 and -0.006. A
        // closed one's first leg gets none, because its starting vertex's angle is the one
        // completed on return.
        const Esteso t = inRadianti(azimutLato[i] + c * (chiusa ? i : i + 1));
        sX += lato[i] * std::cos(t);
        sY += lato[i] * std::sin(t);
    }
    // In a closed traverse this is the starting point again, so the sums themselves are the
    // misclosure.
    const TPuntoXY Bxy = R.punti[B].xy;
    f.fX = sX - (Bxy.X - A.X);
    f.fY = sY - (Bxy.Y - A.Y);
    f.fL = std::hypot(f.fX, f.fY);
    // Turns the misclosure into the chord's own axes; a closed traverse has no chord, so both
    // values stay empty. For a chord due east the longitudinal part is fY and the transverse part
    // is -fX.
    if (!chiusa) {
        const Esteso t = inRadianti(azimut(A, Bxy));
        f.longitudinale = f.fX * std::cos(t) + f.fY * std::sin(t);
        f.trasversale = -f.fX * std::sin(t) + f.fY * std::cos(t);
    }
    f.rapporto = f.fL > 0 ? f.lunghezza / f.fL : 0;
    f.tolleranzaLineare = tolleranza(opzioni.zona, f.lunghezza);
    f.lineareFuori = f.fL > f.tolleranzaLineare;
    return f;
}

// The checks come before the adjustment so that an impossible network ends with a clear message. A
// refused hanging traverse does not throw: its points are still filled in, and rifiutata tells the
// caller not to take them.
Esito calcola(const DatiStrumento &dati, const CercaNoto &noto, const Opzioni &opzioni)
{
    Esito e;
    e.opzioni = opzioni;
    e.rete = costruisciRete(dati, noto, opzioni.precisione);
    e.rete.rete.solutore = opzioni.solutore;
    if (e.rete.rete.messe.empty())
        throw Errore(
            QStringLiteral("Nessuna messa in stazione è collegata ai punti noti: non c'è nulla da compensare"));
    // Set-ups can be present without any known point, since the station coordinates in the file
    // may have started them.
    if (std::none_of(e.rete.rete.punti.begin(), e.rete.rete.punti.end(),
                     [](const PuntoRete &p) { return !p.incognito; }))
        throw Errore(QStringLiteral("Nessun punto noto: la rete non ha riferimento"));
    e.soluzione = compensaRete(e.rete.rete);
    e.figure = figurePoligonale(e.rete, opzioni);
    e.rifiutata = e.figure.tipo == TipoPoligonale::Sospesa && !opzioni.insisti;

    const Rete &R = e.rete.rete;
    // A point is checked when among its observations (to it, and from its
    // own set-up) the others check a direction and a distance, or two
    // directions: then both its coordinates are.
    std::vector<int> direzioni(R.punti.size()), distanze(R.punti.size());
    for (size_t i = 0; i < R.misure.size(); ++i) {
        const auto &r = e.soluzione.misure[i].ridondanza;
        // Observations left out of the adjustment, or without a redundancy above the threshold,
        // check nothing and are not counted.
        if (!R.misure[i].usata || !r || *r <= RidondanzaControllo)
            continue;
        auto &conta = R.misure[i].tipo == TipoOsservazione::Direzione ? direzioni : distanze;
        // An observation bears on both its ends, so it counts for the point sighted and for the
        // station it was made from.
        ++conta[R.misure[i].punto];
        ++conta[R.messe[R.misure[i].messa].stazione];
    }
    const auto controllato = [&](size_t i) { return direzioni[i] >= 1 && (distanze[i] >= 1 || direzioni[i] >= 2); };
    for (size_t i = 0; i < R.punti.size(); ++i) {
        PuntoRisultato p;
        p.nome = R.punti[i].nome;
        p.noto = !R.punti[i].incognito;
        p.stazione = e.rete.stazione[i];
        p.xy = e.soluzione.punti[i];
        const Esteso qxx = e.soluzione.varianzaX[i], qyy = e.soluzione.varianzaY[i], qxy = e.soluzione.covarianzaXY[i];
        p.sigmaX = std::sqrt(std::max(Esteso(0), qxx));
        p.sigmaY = std::sqrt(std::max(Esteso(0), qyy));
        // The ellipse's squared semi-axes are the eigenvalues of the covariance matrix, centre
        // plus and minus radius: qxx 5, qyy 2, qxy 2 give 3.5 and 2.5, hence 6 and 1. Rounding can
        // push a zero value slightly negative, so it is clamped before the root.
        const Esteso centro = (qxx + qyy) / 2, raggio = std::hypot((qxx - qyy) / 2, qxy);
        p.ellisseA = std::sqrt(std::max(Esteso(0), centro + raggio));
        p.ellisseB = std::sqrt(std::max(Esteso(0), centro - raggio));
        // Half the atan2 angle lies between -100 and 100 gon. An axis is the same after half a
        // turn, so adding 200 to the negatives brings it into 0 to 200. The values 5, 2 and 2 give
        // about 29.5 gon.
        Esteso angolo = std::atan2(2 * qxy, qxx - qyy) / 2 * 200 / PiGreco;
        if (angolo < 0)
            angolo += 200;
        p.ellisseAngolo = angolo;
        p.controllato = p.noto || controllato(i);
        e.punti.push_back(p);
    }
    // Only stations are warned about; an unchecked side shot just carries its flag.
    for (const PuntoRisultato &p : e.punti)
        if (p.stazione && !p.controllato)
            e.avvisi << QStringLiteral("La stazione \"%1\" non è controllata: le sue sole misure la determinano")
                            .arg(p.nome);
    if (e.figure.tipo == TipoPoligonale::Sospesa)
        e.avvisi << (opzioni.insisti ? QStringLiteral("Poligonale sospesa calcolata su richiesta: NON CONTROLLATA")
                                     : QStringLiteral("Poligonale sospesa: NON CONTROLLATA, rifiutata (per calcolarla "
                                                      "comunque occorre insistere)"));
    return e;
}

// Takes the data by value because attributing the sightings changes it, and the caller's copy must
// stay as read.
Esito calcolaFile(DatiStrumento dati, const CercaNoto &noto, const Opzioni &opzioni)
{
    // The number of warnings each set-up had beforehand. Those found past it afterwards are the
    // moves, which relies on set-ups keeping their positions and new warnings being appended.
    std::vector<qsizetype> prima;
    for (const MessaInStazione &s : dati.stazioni)
        prima.push_back(s.avvisi.size());
    attribuisciVisatePrecedenti(dati, noto);
    Esito e = calcola(dati, noto, opzioni);
    QStringList spostate;
    for (size_t j = 0; j < dati.stazioni.size(); ++j)
        for (qsizetype k = prima[j]; k < dati.stazioni[j].avvisi.size(); ++k)
            spostate << QStringLiteral("Stazione \"%1\": %2").arg(dati.stazioni[j].nome, dati.stazioni[j].avvisi[k]);
    // The moves go first, ahead of the warnings of the computation that used them.
    e.avvisi = spostate + e.avvisi;
    return e;
}

// Any test result other than Superato is refused. A hanging traverse is refused even when the user
// insisted, although rifiutata is then false. A network that is no traverse can pass, since its
// misclosure flags stay false, and unchecked points that are not stations do not count against it.
bool accettabile(const Esito &e)
{
    if (e.rifiutata || e.soluzione.test != EsitoTest::Superato)
        return false;
    if (e.figure.tipo == TipoPoligonale::Sospesa || e.figure.angolareFuori || e.figure.lineareFuori)
        return false;
    return std::none_of(e.punti.begin(), e.punti.end(),
                        [](const PuntoRisultato &p) { return p.stazione && !p.controllato; });
}

} // namespace poligonale
