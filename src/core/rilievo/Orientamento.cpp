#include "rilievo/Orientamento.h"

#include "base/Errore.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>

namespace rilievo {

namespace {

using Matrice = Eigen::Matrix<Esteso, Eigen::Dynamic, Eigen::Dynamic>;
using Vettore = Eigen::Matrix<Esteso, Eigen::Dynamic, 1>;
using Complesso = std::complex<Esteso>;

// Beyond this the position of a resection moves more than ten times the
// sighting distance per radian of direction error: the station sits so near
// the circle through the references that a reading error of a few cc moves
// it by centimetres to metres.  A good figure (references spread around the
// station) gives about 1.
constexpr Esteso SogliaPericolo = 10;

const QString NessunControllo =
    QStringLiteral("Nessuna ridondanza: nulla controlla il risultato (servono più punti noti).");

Esteso inRadianti(Esteso gon)
{
    return gon * PiGreco / 200;
}
Esteso inGon(Esteso radianti)
{
    return radianti * 200 / PiGreco;
}

void controllaValori(const std::vector<Riferimento> &riferimenti)
{
    for (const Riferimento &r : riferimenti) {
        const bool finiti = std::isfinite(r.punto.X) && std::isfinite(r.punto.Y) && std::isfinite(r.Hz) &&
                            (!r.distanza || std::isfinite(*r.distanza));
        if (!finiti)
            throw Errore(QStringLiteral("Valore non valido per il punto noto \"%1\"").arg(r.nome));
    }
}

std::vector<int> indiciAttivi(const std::vector<Riferimento> &riferimenti)
{
    std::vector<int> attivi;
    for (int i = 0; i < int(riferimenti.size()); ++i)
        if (riferimenti[i].attivo)
            attivi.push_back(i);
    return attivi;
}

// Each row's geometry from the station and its residual from omega.
void compilaRighe(Risultato &r, const std::vector<Riferimento> &riferimenti)
{
    r.righe.clear();
    for (const Riferimento &rif : riferimenti) {
        EsitoRiferimento e;
        e.attivo = rif.attivo;
        const TPolare p = CartesianePolari(r.stazione, rif.punto);
        e.distanza = p.Distanza;
        e.angoloDirezione = p.Angolo;
        e.correzione = riduciGiro(p.Angolo - rif.Hz);
        e.residuo = scartoAngolare(e.correzione - r.omega);
        e.trasversale = inRadianti(e.residuo) * e.distanza;
        r.righe.push_back(e);
    }
}

void controllaDistinti(const Risultato &r, const std::vector<Riferimento> &riferimenti)
{
    for (int i = 0; i < int(riferimenti.size()); ++i)
        if (riferimenti[i].attivo && r.righe[i].distanza == 0)
            throw Errore(QStringLiteral("Il punto noto \"%1\" coincide con la stazione").arg(riferimenti[i].nome));
}

// The orientation as the mean of the active rows' corrections, weighted by
// distance (the far reference fixes the direction better) and taken on the
// circle: each as its difference from the first, so that 399.9990 and
// 0.0010 average to 0.0000 and not to 200.
Esteso mediaCorrezioni(const Risultato &r, const std::vector<int> &attivi)
{
    const Esteso prima = r.righe[attivi.front()].correzione;
    Esteso somma = 0, sommaPesi = 0;
    for (int i : attivi) {
        const EsitoRiferimento &e = r.righe[i];
        somma += e.distanza * scartoAngolare(e.correzione - prima);
        sommaPesi += e.distanza;
    }
    return riduciGiro(prima + somma / sommaPesi);
}

Esteso rmsTrasversali(const Risultato &r)
{
    Esteso somma = 0;
    for (const EsitoRiferimento &e : r.righe)
        if (e.attivo)
            somma += e.trasversale * e.trasversale;
    return std::sqrt(somma / r.usati);
}

// Point (X north, Y east) as a complex number in the usual counter-clockwise
// plane: east along the real axis, north along the imaginary one.
Complesso comePiano(TPuntoXY p)
{
    return {p.Y, p.X};
}
TPuntoXY comePunto(Complesso z)
{
    return {z.imag(), z.real()};
}

// Centre of the circle through a and b from which ab is seen under the
// clockwise angle alfa (gon); nullopt when the station lies on the line ab.
struct Cerchio
{
    Complesso centro;
    Esteso nitidezza; // |1 - e^(2i phi)|: 0 when the station is on the chord's line
};
Cerchio cerchioCorda(Complesso a, Complesso b, Esteso alfa)
{
    // Clockwise readings are negative angles in the counter-clockwise plane;
    // the centre sees the chord under twice the inscribed angle.
    const Complesso rotazione = std::polar(Esteso(1), -2 * inRadianti(alfa));
    const Complesso denominatore = Esteso(1) - rotazione;
    Cerchio c;
    c.nitidezza = std::abs(denominatore);
    c.centro = c.nitidezza > 0 ? (b - a * rotazione) / denominatore : Complesso{};
    return c;
}

// Closed-form resection on three references: the station is the second
// meeting point of the two circles through the pivot and each other point.
// The pivot is chosen so that neither circle degenerates into a line.
std::optional<TPuntoXY> trePunti(const std::array<TPuntoXY, 3> &punti, const std::array<Esteso, 3> &Hz)
{
    std::optional<TPuntoXY> migliore;
    Esteso nitidezzaMigliore = 0;
    for (int perno = 0; perno < 3; ++perno) {
        const int i = (perno + 1) % 3, j = (perno + 2) % 3;
        const Complesso p = comePiano(punti[perno]);
        const Cerchio c1 = cerchioCorda(comePiano(punti[i]), p, Hz[perno] - Hz[i]);
        const Cerchio c2 = cerchioCorda(p, comePiano(punti[j]), Hz[j] - Hz[perno]);
        const Complesso asse = c2.centro - c1.centro;
        const Esteso nitidezza = std::min({c1.nitidezza, c2.nitidezza});
        if (nitidezza <= nitidezzaMigliore || std::abs(asse) == 0)
            continue;
        // The pivot mirrored in the line through the two centres.
        const Complesso direzione = asse / std::abs(asse);
        const Complesso stazione = c1.centro + direzione * direzione * std::conj(p - c1.centro);
        if (!std::isfinite(stazione.real()) || !std::isfinite(stazione.imag()))
            continue;
        nitidezzaMigliore = nitidezza;
        migliore = comePunto(stazione);
    }
    return migliore;
}

// Design matrix of directions at station s: unknowns X, Y (metres) and
// omega (radians); one row per active reference.
Matrice disegnoDirezioni(TPuntoXY s, const std::vector<Riferimento> &riferimenti, const std::vector<int> &attivi)
{
    Matrice A(attivi.size(), 3);
    for (int r = 0; r < int(attivi.size()); ++r) {
        const TPuntoXY p = riferimenti[attivi[r]].punto;
        const Esteso dX = p.X - s.X, dY = p.Y - s.Y;
        const Esteso d2 = dX * dX + dY * dY;
        A(r, 0) = dY / d2;
        A(r, 1) = -dX / d2;
        A(r, 2) = -1;
    }
    return A;
}

// How many metres the station moves per radian of direction error, over the
// mean sighting distance; infinite where the figure determines nothing.
Esteso amplificazione(TPuntoXY s, const std::vector<Riferimento> &riferimenti, const std::vector<int> &attivi)
{
    const Matrice A = disegnoDirezioni(s, riferimenti, attivi);
    const Matrice N = A.transpose() * A;
    Eigen::FullPivLU<Matrice> lu(N);
    lu.setThreshold(1e-14L);
    if (!lu.isInvertible())
        return INFINITY;
    const Matrice Q = lu.inverse();
    Esteso somma = 0;
    for (int i : attivi) {
        const Esteso dX = riferimenti[i].punto.X - s.X, dY = riferimenti[i].punto.Y - s.Y;
        somma += dX * dX + dY * dY;
    }
    const Esteso distanzaMedia = std::sqrt(somma / attivi.size());
    const Esteso g = std::sqrt(std::abs(Q(0, 0)) + std::abs(Q(1, 1))) / distanzaMedia;
    return std::isfinite(g) ? g : INFINITY;
}

[[noreturn]] void pericolo()
{
    throw Errore(QStringLiteral("Intersezione inversa rifiutata: la stazione è troppo vicina alla circonferenza "
                                "pericolosa (quella che passa per i punti noti) e la sua posizione non è "
                                "determinata. Scegliere altri punti noti o misurare le distanze"));
}

} // namespace

Esteso riduciGiro(Esteso gon)
{
    Esteso a = std::fmod(gon, Esteso(400));
    if (a < 0)
        a += 400;
    if (a >= 400) // a tiny negative angle raised by 400
        a = 0;
    return a;
}

Esteso scartoAngolare(Esteso gon)
{
    const Esteso a = riduciGiro(gon);
    return a > 200 ? a - 400 : a;
}

Risultato orienta(TPuntoXY stazione, const std::vector<Riferimento> &riferimenti)
{
    controllaValori(riferimenti);
    if (!std::isfinite(stazione.X) || !std::isfinite(stazione.Y))
        throw Errore(QStringLiteral("Coordinate della stazione non valide"));
    const std::vector<int> attivi = indiciAttivi(riferimenti);
    if (attivi.empty())
        throw Errore(QStringLiteral("Orientamento: serve almeno un punto noto"));

    Risultato r;
    r.metodo = Metodo::Orientamento;
    r.stazione = stazione;
    compilaRighe(r, riferimenti);
    controllaDistinti(r, riferimenti);

    r.omega = mediaCorrezioni(r, attivi);
    compilaRighe(r, riferimenti);

    r.usati = int(attivi.size());
    r.ridondanza = r.usati - 1;
    if (r.ridondanza > 0) {
        Esteso pvv = 0, sommaPesi = 0;
        for (int i : attivi) {
            pvv += r.righe[i].distanza * r.righe[i].residuo * r.righe[i].residuo;
            sommaPesi += r.righe[i].distanza;
        }
        r.sigmaOmega = std::sqrt(pvv / r.ridondanza / sommaPesi);
        r.rms = rmsTrasversali(r);
    } else {
        r.avvisi << NessunControllo;
    }
    return r;
}

Risultato stazioneLibera(const std::vector<Riferimento> &riferimenti, bool scalaLibera)
{
    controllaValori(riferimenti);
    const std::vector<int> attivi = indiciAttivi(riferimenti);
    for (int i : attivi) {
        if (!riferimenti[i].distanza)
            throw Errore(QStringLiteral("Stazione libera: manca la distanza misurata verso \"%1\" (senza nessuna "
                                        "distanza si calcola l'intersezione inversa)")
                             .arg(riferimenti[i].nome));
        if (*riferimenti[i].distanza <= 0)
            throw Errore(QStringLiteral("Stazione libera: la distanza verso \"%1\" deve essere positiva")
                             .arg(riferimenti[i].nome));
    }
    if (attivi.size() < 2)
        throw Errore(QStringLiteral("Stazione libera: servono almeno due punti noti con lettura e distanza"));

    // Each reading and distance gives the point in the instrument's frame
    // (u along the circle's zero, w to its right); the set-up carries that
    // frame onto the grid: X = X0 + m(u cos w - w sin w), Y = Y0 + m(u sin w + w cos w).
    const int k = int(attivi.size());
    std::vector<Esteso> u(k), w(k);
    Vettore l(2 * k);
    for (int r = 0; r < k; ++r) {
        const Riferimento &rif = riferimenti[attivi[r]];
        u[r] = *rif.distanza * std::cos(inRadianti(rif.Hz));
        w[r] = *rif.distanza * std::sin(inRadianti(rif.Hz));
        l(2 * r) = rif.punto.X;
        l(2 * r + 1) = rif.punto.Y;
    }

    // With a = m cos(omega), b = m sin(omega) the model is linear: the
    // similarity (Helmert) fit, exact least squares, also the start for the
    // fixed scale.
    Matrice A(2 * k, 4);
    for (int r = 0; r < k; ++r) {
        A.row(2 * r) << 1, 0, u[r], -w[r];
        A.row(2 * r + 1) << 0, 1, w[r], u[r];
    }
    Eigen::ColPivHouseholderQR<Matrice> qr(A);
    qr.setThreshold(1e-12L);
    if (qr.rank() < 4)
        throw Errore(QStringLiteral("Stazione libera: i punti noti osservati coincidono, la stazione non è "
                                    "determinata"));
    const Vettore h = qr.solve(l);

    Risultato ris;
    ris.metodo = Metodo::StazioneLibera;
    ris.scalaLibera = scalaLibera;
    ris.usati = k;
    Vettore residui(2 * k);
    Matrice Q;
    int incognite;
    if (scalaLibera) {
        incognite = 4;
        ris.stazione = {h(0), h(1)};
        ris.scala = std::hypot(h(2), h(3));
        ris.omega = riduciGiro(inGon(std::atan2(h(3), h(2))));
        residui = l - A * h;
        Q = (A.transpose() * A).inverse();
    } else {
        incognite = 3;
        Esteso X0 = h(0), Y0 = h(1), omega = std::atan2(h(3), h(2));
        Matrice J(2 * k, 3);
        for (int iterazione = 0; iterazione < 50; ++iterazione) {
            const Esteso c = std::cos(omega), s = std::sin(omega);
            for (int r = 0; r < k; ++r) {
                const Esteso dX = u[r] * c - w[r] * s, dY = u[r] * s + w[r] * c;
                residui(2 * r) = l(2 * r) - (X0 + dX);
                residui(2 * r + 1) = l(2 * r + 1) - (Y0 + dY);
                J.row(2 * r) << 1, 0, -dY;
                J.row(2 * r + 1) << 0, 1, dX;
            }
            const Vettore delta = J.colPivHouseholderQr().solve(residui);
            X0 += delta(0);
            Y0 += delta(1);
            omega += delta(2);
            if (std::abs(delta(0)) + std::abs(delta(1)) < 1e-12L && std::abs(delta(2)) < 1e-15L)
                break;
        }
        const Esteso c = std::cos(omega), s = std::sin(omega);
        for (int r = 0; r < k; ++r) {
            residui(2 * r) = l(2 * r) - (X0 + u[r] * c - w[r] * s);
            residui(2 * r + 1) = l(2 * r + 1) - (Y0 + u[r] * s + w[r] * c);
            J.row(2 * r) << 1, 0, -(u[r] * s + w[r] * c);
            J.row(2 * r + 1) << 0, 1, u[r] * c - w[r] * s;
        }
        ris.stazione = {X0, Y0};
        ris.omega = riduciGiro(inGon(omega));
        Q = (J.transpose() * J).inverse();
    }

    ris.ridondanza = 2 * k - incognite;
    compilaRighe(ris, riferimenti);
    controllaDistinti(ris, riferimenti);
    // Every row with a distance shows where its reading puts the point, the
    // ones left out too, so that a blunder shows against the others.
    const Esteso c = ris.scala * std::cos(inRadianti(ris.omega)), s = ris.scala * std::sin(inRadianti(ris.omega));
    Esteso somma = 0;
    for (int i = 0; i < int(riferimenti.size()); ++i) {
        const Riferimento &rif = riferimenti[i];
        if (!rif.distanza)
            continue;
        const Esteso uu = *rif.distanza * std::cos(inRadianti(rif.Hz));
        const Esteso ww = *rif.distanza * std::sin(inRadianti(rif.Hz));
        ris.righe[i].residuoX = rif.punto.X - (ris.stazione.X + uu * c - ww * s);
        ris.righe[i].residuoY = rif.punto.Y - (ris.stazione.Y + uu * s + ww * c);
        if (rif.attivo)
            somma += *ris.righe[i].residuoX * *ris.righe[i].residuoX + *ris.righe[i].residuoY * *ris.righe[i].residuoY;
    }

    if (ris.ridondanza > 0) {
        ris.rms = std::sqrt(somma / k);
        const Esteso s02 = residui.squaredNorm() / ris.ridondanza;
        ris.sigmaX = std::sqrt(s02 * Q(0, 0));
        ris.sigmaY = std::sqrt(s02 * Q(1, 1));
        if (scalaLibera) {
            // omega = atan2(b, a), m = hypot(a, b): propagated from a and b.
            const Esteso a = h(2), b = h(3), m2 = a * a + b * b;
            Eigen::Matrix<Esteso, 2, 2> F;
            F << -b / m2, a / m2, a / std::sqrt(m2), b / std::sqrt(m2);
            const Eigen::Matrix<Esteso, 2, 2> C = F * Q.block(2, 2, 2, 2) * F.transpose() * s02;
            ris.sigmaOmega = inGon(std::sqrt(C(0, 0)));
            ris.sigmaScala = std::sqrt(C(1, 1));
        } else {
            ris.sigmaOmega = inGon(std::sqrt(s02 * Q(2, 2)));
        }
    } else {
        ris.avvisi << NessunControllo;
    }
    if (k == 2 && !scalaLibera)
        ris.avvisi << QStringLiteral("Con due soli punti noti il controllo riguarda soltanto la loro distanza "
                                     "reciproca, non le letture.");
    return ris;
}

Risultato intersezioneInversa(const std::vector<Riferimento> &riferimenti)
{
    controllaValori(riferimenti);
    const std::vector<int> attivi = indiciAttivi(riferimenti);
    const int k = int(attivi.size());
    if (k < 3)
        throw Errore(QStringLiteral("Intersezione inversa: servono almeno tre punti noti con la lettura"));

    // The closed form on three references; with more, on the three that see
    // the station best, as the start of the least squares.
    std::optional<TPuntoXY> stazione;
    Esteso migliore = INFINITY;
    for (int a = 0; a < k; ++a)
        for (int b = a + 1; b < k; ++b)
            for (int c = b + 1; c < k; ++c) {
                const std::vector<int> tre = {attivi[a], attivi[b], attivi[c]};
                const auto s =
                    trePunti({riferimenti[tre[0]].punto, riferimenti[tre[1]].punto, riferimenti[tre[2]].punto},
                             {riferimenti[tre[0]].Hz, riferimenti[tre[1]].Hz, riferimenti[tre[2]].Hz});
                if (!s)
                    continue;
                const Esteso g = amplificazione(*s, riferimenti, tre);
                if (g < migliore) {
                    migliore = g;
                    stazione = s;
                }
            }
    if (!stazione)
        pericolo();

    Risultato r;
    r.metodo = Metodo::IntersezioneInversa;
    r.stazione = *stazione;
    r.usati = k;
    r.ridondanza = k - 3;
    compilaRighe(r, riferimenti);
    controllaDistinti(r, riferimenti);

    if (k > 3) {
        Esteso omega = inRadianti(mediaCorrezioni(r, attivi));
        for (int iterazione = 0; iterazione < 50; ++iterazione) {
            const Matrice A = disegnoDirezioni(r.stazione, riferimenti, attivi);
            Vettore f(k);
            for (int j = 0; j < k; ++j) {
                const Riferimento &rif = riferimenti[attivi[j]];
                const Esteso t = std::atan2(rif.punto.Y - r.stazione.Y, rif.punto.X - r.stazione.X);
                f(j) = inRadianti(scartoAngolare(inGon(t - omega) - rif.Hz));
            }
            const Vettore delta = A.colPivHouseholderQr().solve(-f);
            if (!delta.allFinite())
                pericolo();
            r.stazione.X += delta(0);
            r.stazione.Y += delta(1);
            omega += delta(2);
            if (std::abs(delta(0)) + std::abs(delta(1)) < 1e-12L && std::abs(delta(2)) < 1e-15L)
                break;
        }
        r.omega = riduciGiro(inGon(omega));
    }
    compilaRighe(r, riferimenti);
    if (k == 3) {
        // Exact: every single correction is the same but for rounding.
        r.omega = mediaCorrezioni(r, attivi);
        compilaRighe(r, riferimenti);
    }

    if (!(amplificazione(r.stazione, riferimenti, attivi) <= SogliaPericolo))
        pericolo();

    if (r.ridondanza > 0) {
        const Matrice A = disegnoDirezioni(r.stazione, riferimenti, attivi);
        const Matrice Q = (A.transpose() * A).inverse();
        Esteso vv = 0;
        for (int i : attivi)
            vv += inRadianti(r.righe[i].residuo) * inRadianti(r.righe[i].residuo);
        const Esteso s02 = vv / r.ridondanza;
        r.sigmaX = std::sqrt(s02 * Q(0, 0));
        r.sigmaY = std::sqrt(s02 * Q(1, 1));
        r.sigmaOmega = inGon(std::sqrt(s02 * Q(2, 2)));
        r.rms = rmsTrasversali(r);
    } else {
        r.avvisi << NessunControllo;
    }
    return r;
}

Esteso tolleranza(Zona zona, Esteso distanza)
{
    switch (zona) {
    case Zona::Urbana:
        return distanza < 300 ? 0.05L + 0.0013L * distanza : 0.45L;
    case Zona::ExtraurbanaPianeggiante:
        return distanza < 300 ? 0.05L + 0.0016L * distanza : 0.55L;
    case Zona::ExtraurbanaSfavorevole:
        return distanza < 300 ? 0.10L + 0.0020L * distanza : 0.70L;
    }
    return 0;
}

QString descrizioneZona(Zona zona)
{
    switch (zona) {
    case Zona::Urbana:
        return QStringLiteral("Zone urbane: 0,05 m + 0,0013 × d (d < 300 m), 0,45 m oltre");
    case Zona::ExtraurbanaPianeggiante:
        return QStringLiteral("Zone extraurbane pianeggianti: 0,05 m + 0,0016 × d (d < 300 m), 0,55 m oltre");
    case Zona::ExtraurbanaSfavorevole:
        return QStringLiteral("Terreno sfavorevole: 0,10 m + 0,0020 × d (d < 300 m), 0,70 m oltre");
    }
    return {};
}

void applicaTolleranza(Risultato &risultato, const std::vector<Riferimento> &riferimenti, Zona zona)
{
    risultato.fuoriTolleranza.clear();
    const auto mm = [](Esteso metri) { return QString::number(double(metri * 1000), 'f', 0); };
    for (size_t i = 0; i < risultato.righe.size() && i < riferimenti.size(); ++i) {
        EsitoRiferimento &e = risultato.righe[i];
        e.trasversaleFuori = e.residuoXFuori = e.residuoYFuori = false;
        if (!e.attivo)
            continue;
        const Esteso ammessa = tolleranza(zona, e.distanza);
        const QString &nome = riferimenti[i].nome;
        const auto segna = [&](Esteso valore, bool &fuori, const QString &che) {
            if (std::abs(valore) <= ammessa)
                return;
            fuori = true;
            risultato.fuoriTolleranza
                << QStringLiteral("%1: %2 %3 mm oltre la tolleranza di %4 mm").arg(nome, che, mm(valore), mm(ammessa));
        };
        segna(e.trasversale, e.trasversaleFuori, QStringLiteral("scostamento trasversale"));
        if (e.residuoX)
            segna(*e.residuoX, e.residuoXFuori, QStringLiteral("residuo in X"));
        if (e.residuoY)
            segna(*e.residuoY, e.residuoYFuori, QStringLiteral("residuo in Y"));
    }
}

TPolare polareOsservata(const Risultato &risultato, Esteso Hz, Esteso distanza)
{
    TPolare p;
    p.Angolo = riduciGiro(Hz + risultato.omega);
    p.Distanza = distanza * risultato.scala;
    return p;
}

} // namespace rilievo
