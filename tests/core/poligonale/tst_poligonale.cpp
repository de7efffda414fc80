// Several set-ups adjusted as one network, held to references written here
// independently: the textbook adjustment by indirect observations (every
// direction and distance of the file as read, derivatives by central
// differences, normal equations inverted by Gauss-Jordan, long double) and
// the textbook traverse formulas (angles summed, the angular misclosure
// spread evenly, the legs' partial coordinates summed).  Both solvers of the
// core (dense, sparse with selected inversion) are compared on every
// network.  A Monte Carlo run holds σ and the ellipses to the spread.

#include "DatiStrumento.h"
#include "base/Errore.h"
#include "poligonale/Poligonale.h"
#include "rilievo/Osservazioni.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <map>

using namespace rilievo;
using namespace poligonale;

namespace {

using LD = long double;
const LD Pi = 3.141592653589793238462643383279502884L;

LD gonDa(LD rad)
{
    return rad * 200 / Pi;
}
LD radDa(LD gon)
{
    return gon * Pi / 200;
}
// fmod keeps the sign of its argument and leaves a value strictly between -400 and 400, so one
// fold either way is enough. A difference of 399.8 becomes -0.2, and -200 becomes 200, so a half
// turn has a single form.
LD ridotto(LD gon) // -200 < a <= 200
{
    gon = std::fmod(gon, 400.0L);
    if (gon > 200)
        gon -= 400;
    if (gon <= -200)
        gon += 400;
    return gon;
}
// X points north and Y east, so atan2(dY, dX) runs clockwise from north. A point due east gives
// 100 gon; one due west gives -100, returned as 300.
LD azimutGon(LD xa, LD ya, LD xb, LD yb)
{
    LD a = gonDa(std::atan2(yb - ya, xb - xa));
    return a < 0 ? a + 400 : a;
}

// The returned function holds its own copy of the table and so does not depend on d staying alive.
// If a name occurs twice in the file, insert keeps the later coordinates. An unknown name gives
// nullopt, which is how callers tell new points from known ones.
CercaNoto notiDelFile(const DatiStrumento &d)
{
    QHash<QString, TPuntoXY> noti;
    for (const PuntoNoto &p : d.puntiNoti)
        noti.insert(p.nome, {p.coordinate.x, p.coordinate.y});
    return [noti](const QString &n) -> std::optional<TPuntoXY> {
        const auto i = noti.constFind(n);
        return i == noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
    };
}

// ---- The adjustment's reference -----------------------------------------

struct Oss
{
    // Indexes of the set-up in the file and of the line within it. Together with distanza they
    // identify an observation, and reti uses the three to find the core's counterpart.
    int messa, osservazione;
    bool distanza;
    QString da, a;
    LD valore; // gon or m
};

struct RisultatoRiferimento
{
    // Holds known and new points alike, whereas cov has new points only, since a known point has
    // no variance here.
    std::map<QString, std::pair<LD, LD>> xy;
    std::map<QString, std::array<LD, 3>> cov; // xx, xy, yy
    std::vector<LD> omega, sigmaOmega;
    std::vector<Oss> oss;
    // These three run parallel to oss, index by index. An observation without redundancy has NAN
    // as its standardized residual.
    std::vector<LD> residui, ridondanze, standardizzati;
    LD pvv = 0;
    int f = 0;
};

// Solves the least-squares problem by repeated linearization: each pass rebuilds derivatives,
// weights and misfits at the current unknowns, then adds the correction. omegaInizio needs one
// value for each set-up of d, in the same order, because a direction finds its omega by set-up
// index. inizio must hold every point that noto does not know; at() throws otherwise.
RisultatoRiferimento compensazioneDiRiferimento(const DatiStrumento &d, const CercaNoto &noto,
                                                const std::map<QString, TPuntoXY> &inizio,
                                                const std::vector<LD> &omegaInizio, const PrecisioneStrumento &pr)
{
    RisultatoRiferimento r;
    // Unknowns: omega of each set-up (gon), then X, Y of each new point.
    std::vector<LD> p = omegaInizio;
    std::map<QString, int> colonna;
    std::map<QString, std::pair<LD, LD>> fissi;
    // Gives a point its place the first time it is met, and ignores it afterwards. The column is
    // the size of p before the two pushes, so X is at c and Y at c + 1: with five set-ups the
    // first new point has columns 5 and 6, the second 7 and 8.
    const auto aggiungi = [&](const QString &n) {
        if (colonna.count(n) || fissi.count(n))
            return;
        if (const auto k = noto(n)) {
            fissi[n] = {k->X, k->Y};
        } else {
            colonna[n] = int(p.size());
            p.push_back(inizio.at(n).X);
            p.push_back(inizio.at(n).Y);
        }
    };
    for (int j = 0; j < int(d.stazioni.size()); ++j) {
        const MessaInStazione &s = d.stazioni[j];
        aggiungi(s.nome);
        for (int k = 0; k < int(s.osservazioni.size()); ++k) {
            const Osservazione &o = s.osservazioni[k];
            aggiungi(o.punto);
            r.oss.push_back({j, k, false, s.nome, o.punto, LD(o.hz)});
            if (const auto dd = o.distanzaOrizzontale())
                r.oss.push_back({j, k, true, s.nome, o.punto, LD(*dd)});
        }
    }
    const int n = int(p.size()), m = int(r.oss.size());
    // Reads from the vector passed in rather than from p, so that the derivatives below can
    // evaluate shifted copies of the unknowns.
    const auto coord = [&](const std::vector<LD> &q, const QString &nome) -> std::pair<LD, LD> {
        if (const auto i = colonna.find(nome); i != colonna.end())
            return {q[i->second], q[i->second + 1]};
        return fissi.at(nome);
    };
    const auto funzione = [&](const std::vector<LD> &q, const Oss &o) -> LD {
        const auto [xa, ya] = coord(q, o.da);
        const auto [xb, yb] = coord(q, o.a);
        if (o.distanza)
            return std::hypot(xb - xa, yb - ya);
        // A reading is the azimuth less the set-up's orientation. The result is not brought into
        // one turn here, so every difference of directions has to go through ridotto.
        return azimutGon(xa, ya, xb, yb) - q[o.messa];
    };
    // Standard deviation in the observation's own unit, metres or gon. Centring errors act on a
    // direction as an angle, offset over distance: 5 mm in total at 100 m is 0.00005 rad, about 32
    // cc. The distance comes from the current coordinates, so the weights are recomputed in each
    // pass.
    const auto sigma = [&](const std::vector<LD> &q, const Oss &o) -> LD {
        const auto [xa, ya] = coord(q, o.da);
        const auto [xb, yb] = coord(q, o.a);
        const LD dist = std::hypot(xb - xa, yb - ya);
        const LD ci = pr.centramentoStrumentoMm / 1000, ct = pr.centramentoSegnaleMm / 1000;
        if (o.distanza) {
            const LD a = pr.distanzaMm / 1000, b = pr.distanzaPpm * 1e-6L * dist;
            return std::sqrt(a * a + b * b + ci * ci + ct * ct);
        }
        const LD s = radDa(pr.direzioneCc / 10000);
        return gonDa(std::sqrt(s * s + (ci * ci + ct * ct) / (dist * dist)));
    };
    std::vector<std::vector<LD>> A(m, std::vector<LD>(n)), Q;
    std::vector<LD> l(m), pesi(m);
    for (int it = 0; it < 30; ++it) {
        for (int i = 0; i < m; ++i) {
            const LD f0 = funzione(p, r.oss[i]);
            // Observed minus computed. Near the zero of the circle the plain difference is a whole
            // turn off: 0.0001 read against 399.9999 computed must give 0.0002, not -399.9998.
            l[i] = r.oss[i].distanza ? r.oss[i].valore - f0 : ridotto(r.oss[i].valore - f0);
            const LD s = sigma(p, r.oss[i]);
            pesi[i] = 1 / (s * s);
            for (int c = 0; c < n; ++c) {
                // The step is in the unknown's own unit: 1e-6 gon for an orientation, 1e-5 m for a
                // coordinate. Shifting both ways cancels the second-order error of a one-sided
                // difference.
                const LD h = c < int(omegaInizio.size()) ? 1e-6L : 1e-5L;
                std::vector<LD> a = p, b = p;
                a[c] += h;
                b[c] -= h;
                LD df = funzione(a, r.oss[i]) - funzione(b, r.oss[i]);
                // The two shifted azimuths may lie on either side of north, one near 0 and one
                // near 400; unreduced, the derivative would be enormous.
                if (!r.oss[i].distanza)
                    df = ridotto(df);
                A[i][c] = df / (2 * h);
            }
        }
        // N = AᵀPA, Gauss-Jordan on [N | I].
        std::vector<std::vector<LD>> G(n, std::vector<LD>(2 * n));
        std::vector<LD> t(n);
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b)
                for (int i = 0; i < m; ++i)
                    G[a][b] += A[i][a] * pesi[i] * A[i][b];
            // The right half starts as the identity. The row operations that turn the left half
            // into the identity turn this half into the inverse of N.
            G[a][n + a] = 1;
            for (int i = 0; i < m; ++i)
                t[a] += A[i][a] * pesi[i] * l[i];
        }
        for (int c = 0; c < n; ++c) {
            // The largest remaining entry of the column becomes the pivot, which limits rounding
            // errors. Swapping whole rows carries the right half along, so the inverse still comes
            // out in the original order of the unknowns.
            int piv = c;
            for (int a = c + 1; a < n; ++a)
                if (std::abs(G[a][c]) > std::abs(G[piv][c]))
                    piv = a;
            std::swap(G[c], G[piv]);
            const LD div = G[c][c];
            for (LD &x : G[c])
                x /= div;
            for (int a = 0; a < n; ++a)
                if (a != c) {
                    // Copied before the inner loop, because that loop sets G[a][c] itself to zero
                    // when b reaches c, and the columns after it still need the factor.
                    const LD fa = G[a][c];
                    for (int b = 0; b < 2 * n; ++b)
                        G[a][b] -= fa * G[c][b];
                }
        }
        // Q is the cofactor matrix of the unknowns and Q·t the correction. The Q of the last pass
        // is kept for the redundancy numbers and covariances further down.
        Q.assign(n, std::vector<LD>(n));
        LD passo = 0;
        for (int a = 0; a < n; ++a) {
            LD dx = 0;
            for (int b = 0; b < n; ++b) {
                Q[a][b] = G[a][n + b];
                dx += Q[a][b] * t[b];
            }
            p[a] += dx;
            passo = std::max(passo, std::abs(dx));
        }
        // With every correction below 1e-12, the A, weights and Q of this pass also hold at the
        // final unknowns, so the code after the loop uses them without another linearization.
        if (passo < 1e-12L)
            break;
    }
    // Residuals, redundancy numbers, standardized residuals at the solution.
    r.f = m - n;
    for (int i = 0; i < m; ++i) {
        const LD f0 = funzione(p, r.oss[i]);
        // The sign is turned: a residual is computed minus observed, the amount to add to the
        // reading to get its adjusted value.
        const LD v = -(r.oss[i].distanza ? r.oss[i].valore - f0 : ridotto(r.oss[i].valore - f0));
        const LD s2 = 1 / pesi[i];
        LD aqa = 0;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                aqa += A[i][a] * Q[a][b] * A[i][b];
        // The part of an error in this observation that shows up in its own residual: near 1 when
        // others control it well, 0 when nothing does. Over all observations these numbers add up
        // to r.f.
        const LD rr = (s2 - aqa) / s2;
        r.residui.push_back(v);
        r.ridondanze.push_back(rr);
        // An uncontrolled observation has both residual and variance at zero, so the quotient
        // would be rounding noise over rounding noise. NAN marks it, and reti expects the core to
        // give no value in the same places.
        r.standardizzati.push_back(rr > 1e-9L ? v / std::sqrt(s2 * rr) : NAN);
        r.pvv += v * v / s2;
    }
    const LD var = 1; // compared where the global test passes
    for (const auto &[nome, c] : colonna) {
        r.xy[nome] = {p[c], p[c + 1]};
        r.cov[nome] = {var * Q[c][c], var * Q[c][c + 1], var * Q[c + 1][c + 1]};
    }
    for (const auto &[nome, c] : fissi)
        r.xy[nome] = c;
    for (size_t j = 0; j < omegaInizio.size(); ++j) {
        // fmod would keep a negative sign; ten turns added first bring the result into 0 to 400.
        // An orientation of -0.5 becomes 3999.5 and then 399.5.
        r.omega.push_back(std::fmod(p[j] + 4000, 400.0L));
        r.sigmaOmega.push_back(std::sqrt(var * Q[j][j]));
    }
    return r;
}

// ---- The traverse's reference: textbook formulas ---------------------------

struct FigureRiferimento
{
    // Angles are in gon and lengths in metres. longitudinale and trasversale split the linear
    // misclosure along and across the line from the first to the last station.
    LD fa = 0, tolleranza = 0, fx = 0, fy = 0, fl = 0, longitudinale = 0, trasversale = 0, lunghezza = 0;
};

// vertici: the stations in order (a closed traverse repeats its first);
// ra, rb: the known points sighted at the two ends.
FigureRiferimento figureDiRiferimento(const DatiStrumento &d, const CercaNoto &noto, const QStringList &vertici,
                                      const QString &ra, const QString &rb, const PrecisioneStrumento &pr)
{
    const bool chiusa = vertici.front() == vertici.back();
    // Finds the first set-up with that name, so a station is expected to be occupied once. The
    // explicit return type matters: without it the lambda would return a copy of the whole set-up.
    const auto messa = [&](const QString &s) -> const MessaInStazione & {
        for (const MessaInStazione &m : d.stazioni)
            if (m.nome == s)
                return m;
        throw std::runtime_error("stazione");
    };
    const auto lettura = [&](const QString &s, const QString &p) -> LD {
        for (const Osservazione &o : messa(s).osservazioni)
            if (o.punto == p)
                return o.hz;
        throw std::runtime_error("lettura");
    };
    // Mean of every distance measured along the leg, from either end. At least one must exist, or
    // the mean would be 0/0.
    const auto lato = [&](const QString &a, const QString &b) {
        LD somma = 0;
        int n = 0;
        for (const auto &[da, verso] : {std::pair{a, b}, std::pair{b, a}})
            for (const Osservazione &o : messa(da).osservazioni)
                if (o.punto == verso && o.distanzaOrizzontale()) {
                    somma += *o.distanzaOrizzontale();
                    ++n;
                }
        return somma / n;
    };
    // All four must be known points, since the optionals are dereferenced unchecked. In a closed
    // traverse A equals B, and the two references may be the same point.
    const TPuntoXY A = *noto(vertici.front()), B = *noto(vertici.back()), RA = *noto(ra), RB = *noto(rb);
    const int legs = int(vertici.size()) - 1;
    // Angles at the vertices, from the leg (or reference) behind to the one ahead.
    std::vector<LD> beta;
    if (chiusa) {
        // One angle for each leg. At the first vertex the point behind is the last station before
        // the return: with A, S1, S2, S3, A there are four legs, and i = 0 takes S3. Adding 800
        // keeps the difference positive: 10 - 390 + 800 = 420, hence 20 gon.
        for (int i = 0; i < legs; ++i) {
            const QString prima = vertici[(i + legs - 1) % legs], ora = vertici[i], dopo = vertici[i + 1];
            beta.push_back(std::fmod(lettura(ora, dopo) - lettura(ora, prima) + 800, 400.0L));
        }
    } else {
        // One angle more than there are legs, because the references close both ends: four legs
        // give five angles, the first from ra to S1 and the last from S3 to rb.
        for (int i = 0; i <= legs; ++i) {
            const QString prima = i == 0 ? ra : vertici[i - 1], dopo = i == legs ? rb : vertici[i + 1];
            beta.push_back(std::fmod(lettura(vertici[i], dopo) - lettura(vertici[i], prima) + 800, 400.0L));
        }
    }
    LD somma = 0;
    for (LD b : beta)
        somma += b;
    FigureRiferimento f;
    const int n = int(beta.size());
    // Four interior angles should sum to 400 gon. Run the other way round, the exterior angles sum
    // to 1200, which differs by two full turns, so ridotto gives the right misclosure for either
    // direction. The linked form carries the azimuth from the first reference through all the
    // angles and compares it with the known azimuth at the end.
    f.fa = chiusa ? ridotto(somma - (n - 2) * 200)
                  : ridotto(azimutGon(A.X, A.Y, RA.X, RA.Y) + somma - (n - 1) * 200 - azimutGon(B.X, B.Y, RB.X, RB.Y));
    // σ² of the misclosure: each angle two directions.
    const auto s2 = [&](LD dist) {
        const LD s = radDa(pr.direzioneCc / 10000);
        // Square millimetres become square metres, so that dividing by the squared distance gives
        // radians squared, like the direction's own variance.
        const LD c = (pr.centramentoStrumentoMm * pr.centramentoStrumentoMm +
                      pr.centramentoSegnaleMm * pr.centramentoSegnaleMm) /
                     1e6L;
        return s * s + c / (dist * dist);
    };
    LD var = 0;
    // A leg is sighted once from each end, hence two directions of the same length. A linked
    // traverse adds below its two sightings of the references, while the closed sum does not
    // involve the reference at all.
    for (int i = 0; i < legs; ++i)
        var += 2 * s2(lato(vertici[i], vertici[i + 1]));
    if (!chiusa)
        var += s2(std::hypot(RA.X - A.X, RA.Y - A.Y)) + s2(std::hypot(RB.X - B.X, RB.Y - B.Y));
    // The tolerance is three standard deviations of the angular misclosure.
    f.tolleranza = 3 * gonDa(std::sqrt(var));
    // Corrected angles, bearings, partial coordinates.
    const LD c = -f.fa / n;
    // The loop adds beta[i] + c + 200 before using theta, so the starting value is set back to
    // make the first pass land on the first leg. Linked example: reference azimuth 380, angle 150
    // and no correction give 180 + 150 + 200 = 530, the same as 130 gon. In the closed case the
    // first leg comes from the reference sighting, and beta[0] cancels out.
    LD theta = chiusa ? azimutGon(A.X, A.Y, RA.X, RA.Y) + lettura(vertici[0], vertici[1]) - lettura(vertici[0], ra) -
                            beta[0] - c - 200
                      : azimutGon(A.X, A.Y, RA.X, RA.Y) - 200;
    LD sx = 0, sy = 0;
    for (int i = 0; i < legs; ++i) {
        theta += beta[i] + c + 200;
        const LD L = lato(vertici[i], vertici[i + 1]);
        sx += L * std::cos(radDa(theta));
        sy += L * std::sin(radDa(theta));
        f.lunghezza += L;
    }
    f.fx = sx - (B.X - A.X);
    f.fy = sy - (B.Y - A.Y);
    f.fl = std::hypot(f.fx, f.fy);
    // For a closed traverse both ends coincide, atan2(0, 0) gives 0 and the split below has no
    // meaning; reti compares it for linked traverses only.
    const LD t = radDa(azimutGon(A.X, A.Y, B.X, B.Y));
    f.longitudinale = f.fx * std::cos(t) + f.fy * std::sin(t);
    f.trasversale = -f.fx * std::sin(t) + f.fy * std::cos(t);
    return f;
}

} // namespace

// reti holds complete results to the two references above, and montecarlo holds the stated
// precision to simulated scatter. The tests between them cover networks that must be refused,
// reported in part, or read in another order than the file's.
class TestPoligonale : public QObject
{
    Q_OBJECT

private slots:
    void reti_data();
    void reti();
    void sospesa();
    void visatePrimaDelBlocco();
    void rifiutate_data();
    void rifiutate();
    void montecarlo();
};

void TestPoligonale::reti_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QStringList>("vertici");
    QTest::addColumn<QString>("ra");
    QTest::addColumn<QString>("rb");
    QTest::addColumn<QString>("errore"); // "S2>Q": the direction named as the likely blunder
    // Enums travel through the table as int, which needs no metatype declaration; reti converts
    // them back or compares them as numbers.
    QTest::addColumn<int>("solutore");

    const QStringList aperta{"A", "S1", "S2", "S3", "B"};
    // Each of the five files runs once with each solver, so both are held to the same reference.
    for (const auto &[nome, solutore] :
         {std::pair{"denso", int(Rete::Solutore::Denso)}, std::pair{"sparso", int(Rete::Solutore::Sparso)}}) {
        QTest::addRow("collegata %s", nome)
            << "poligonale-collegata.gsi" << int(TipoPoligonale::Collegata) << aperta << "RA"
            << "RB" << QString() << solutore;
        QTest::addRow("chiusa %s", nome) << "poligonale-chiusa.gsi" << int(TipoPoligonale::Chiusa)
                                         << QStringList{"A", "S1", "S2", "S3", "A"} << "RA"
                                         << "RA" << QString() << solutore;
        // No traverse here: with vertici empty, reti stops after the network and does not ask for
        // misclosures.
        QTest::addRow("due libere %s", nome) << "stazioni-libere.gsi" << int(TipoPoligonale::Nessuna) << QStringList()
                                             << QString() << QString() << QString() << solutore;
        QTest::addRow("punto noto %s", nome)
            << "poligonale-punto-noto.gsi" << int(TipoPoligonale::Collegata) << aperta << "RA"
            << "RB" << QString() << solutore;
        QTest::addRow("errore %s", nome) << "poligonale-errore.gsi" << int(TipoPoligonale::Collegata) << aperta << "RA"
                                         << "RB"
                                         << "S2>Q" << solutore;
    }
}

void TestPoligonale::reti()
{
    QFETCH(QString, file);
    QFETCH(int, tipo);
    QFETCH(QStringList, vertici);
    QFETCH(QString, ra);
    QFETCH(QString, rb);
    QFETCH(QString, errore);
    QFETCH(int, solutore);

    const DatiStrumento d = leggiDatiStrumento(dati(file.toUtf8().constData()));
    QVERIFY(d.scartate.empty());
    const CercaNoto noto = notiDelFile(d);
    Opzioni op;
    op.solutore = Rete::Solutore(solutore);
    const Esito e = calcola(d, noto, op);
    // The reference takes in all set-ups and sightings of the file, so an exclusion by the core
    // would leave the two with different problems and with set-up indexes that no longer match.
    QVERIFY2(e.rete.escluse.isEmpty(), qPrintable(e.rete.escluse.join('\n')));

    // Every observation of the file is one of the network's: nothing averaged.
    int nelFile = 0;
    // A line counts once for its direction and once more if it has a distance.
    for (const MessaInStazione &s : d.stazioni)
        for (const Osservazione &o : s.osservazioni)
            nelFile += 1 + bool(o.distanzaOrizzontale());
    QCOMPARE(int(e.rete.rete.misure.size()), nelFile);

    // The reference starts from the core's approximate coordinates and orientations. That saves it
    // a search for starting values and does not tie the results together, since it iterates to its
    // own solution.
    std::map<QString, TPuntoXY> inizio;
    for (const PuntoRete &p : e.rete.rete.punti)
        inizio[p.nome] = p.xy;
    std::vector<LD> omegaInizio;
    for (const MessaRete &m : e.rete.rete.messe)
        omegaInizio.push_back(m.omega0);
    const RisultatoRiferimento rif = compensazioneDiRiferimento(d, noto, inizio, omegaInizio, op.precisione);

    QCOMPARE(e.soluzione.ridondanza, rif.f);
    // The tolerance is absolute up to 1 and relative above it, so that a blunder's large sum is
    // not held to an unreachable number of digits.
    QVERIFY(std::abs(e.soluzione.pvv - rif.pvv) < 1e-7L * std::max(LD(1), rif.pvv));
    qInfo("%s: f %d, vTPv %.6Lf (riferimento %.6Lf), σ0 %.4Lf", qPrintable(file), rif.f, e.soluzione.pvv, rif.pvv,
          e.soluzione.sigma0 ? *e.soluzione.sigma0 : 0.0L);
    for (const PuntoRisultato &p : e.punti) {
        const auto [x, y] = rif.xy.at(p.nome);
        QVERIFY2(std::abs(p.xy.X - x) < 1e-5L && std::abs(p.xy.Y - y) < 1e-5L, qPrintable(p.nome));
        if (p.noto)
            continue;
        const auto [qxx, qxy, qyy] = rif.cov.at(p.nome);
        // The reference covariances are a priori. Where the core scales its own by σ0, they need
        // the same factor: with σ0 = 1.2 the variances grow by 1.44.
        const LD var = e.soluzione.sigmaAPosteriori ? *e.soluzione.sigma0 * *e.soluzione.sigma0 : 1;
        QVERIFY2(std::abs(p.sigmaX - std::sqrt(var * qxx)) < 1e-5L, qPrintable(p.nome));
        QVERIFY2(std::abs(p.sigmaY - std::sqrt(var * qyy)) < 1e-5L, qPrintable(p.nome));
        // The squared semi-axes are the eigenvalues of the 2×2 covariance, mean plus and minus rr.
        // With qxx = 8, qyy = 2, qxy = 4 the mean is 5 and rr is 5, giving 10 and 0. At such a
        // flat ellipse rounding could make the smaller one negative, hence the max with 0 below.
        const LD c = (qxx + qyy) / 2, rr = std::hypot((qxx - qyy) / 2, qxy);
        QVERIFY2(std::abs(p.ellisseA - std::sqrt(var * (c + rr))) < 1e-5L, qPrintable(p.nome));
        QVERIFY2(std::abs(p.ellisseB - std::sqrt(var * std::max(LD(0), c - rr))) < 1e-5L, qPrintable(p.nome));
        qInfo(
            "  %-3s X %.5Lf Y %.5Lf  σ %.2Lf %.2Lf mm  ellisse %.2Lf %.2Lf mm %.2Lf gon  (riferimento X %.5Lf Y %.5Lf)",
            qPrintable(p.nome), p.xy.X, p.xy.Y, p.sigmaX * 1000, p.sigmaY * 1000, p.ellisseA * 1000, p.ellisseB * 1000,
            p.ellisseAngolo, x, y);
    }
    // Reduced, because 399.999999 and 0.000001 are nearly the same orientation.
    for (size_t j = 0; j < rif.omega.size(); ++j)
        QVERIFY(std::abs(ridotto(e.soluzione.omega[j] - rif.omega[j])) < 1e-5L);

    // Observations, matched by their set-up and line.
    for (size_t i = 0; i < e.rete.rete.misure.size(); ++i) {
        const MisuraRete &m = e.rete.rete.misure[i];
        const Origine &o = e.rete.origini[i];
        size_t k = 0;
        // The search has no end test: it relies on every measure of the core having its
        // counterpart in the reference, which the checks on exclusions and on the count prepare.
        while (!(rif.oss[k].messa == o.stazione && rif.oss[k].osservazione == o.osservazione &&
                 rif.oss[k].distanza == (m.tipo == TipoOsservazione::Distanza)))
            ++k;
        const MisuraCompensata &c = e.soluzione.misure[i];
        QVERIFY(std::abs(c.residuo - rif.residui[k]) < 1e-5L);
        QVERIFY(std::abs(*c.ridondanza - rif.ridondanze[k]) < 1e-7L);
        QCOMPARE(bool(c.standardizzato), !std::isnan(rif.standardizzati[k]));
        if (c.standardizzato)
            QVERIFY(std::abs(*c.standardizzato - rif.standardizzati[k]) < 1e-5L);
    }
    if (errore.isEmpty()) {
        QVERIFY(!e.soluzione.probabileErrore);
        QCOMPARE(e.soluzione.test, EsitoTest::Superato);
    } else {
        QVERIFY(e.soluzione.probabileErrore);
        // The suspect is an index into misure. From there the set-up leads to its station and the
        // measure to its target, which together make text such as "S2>Q".
        const MisuraRete &m = e.rete.rete.misure[*e.soluzione.probabileErrore];
        QCOMPARE(QStringLiteral("%1>%2").arg(e.rete.rete.punti[e.rete.rete.messe[m.messa].stazione].nome,
                                             e.rete.rete.punti[m.punto].nome),
                 errore);
        QCOMPARE(m.tipo, TipoOsservazione::Direzione);
        QVERIFY(!accettabile(e));
    }

    QCOMPARE(int(e.figure.tipo), tipo);
    if (vertici.isEmpty())
        return;
    QCOMPARE(e.figure.vertici, vertici);
    const FigureRiferimento f = figureDiRiferimento(d, noto, vertici, ra, rb, op.precisione);
    qInfo("  chiusura angolare %.5Lf cc (riferimento %.5Lf), tolleranza %.3Lf cc (%.3Lf); fL %.3Lf mm (%.3Lf), "
          "fX %.3Lf fY %.3Lf mm (%.3Lf %.3Lf), 1:%.0Lf",
          e.figure.chiusuraAngolare * 10000, f.fa * 10000, e.figure.tolleranzaAngolare * 10000, f.tolleranza * 10000,
          e.figure.fL * 1000, f.fl * 1000, e.figure.fX * 1000, e.figure.fY * 1000, f.fx * 1000, f.fy * 1000,
          e.figure.rapporto);
    QVERIFY(std::abs(e.figure.chiusuraAngolare - f.fa) < 1e-5L);
    QVERIFY(std::abs(e.figure.tolleranzaAngolare - f.tolleranza) < 1e-5L);
    QVERIFY(std::abs(e.figure.fX - f.fx) < 1e-5L);
    QVERIFY(std::abs(e.figure.fY - f.fy) < 1e-5L);
    QVERIFY(std::abs(e.figure.fL - f.fl) < 1e-5L);
    QVERIFY(std::abs(e.figure.lunghezza - f.lunghezza) < 1e-5L);
    // Relative, because the ratio 1:N is large and grows without limit as the misclosure shrinks.
    QVERIFY(std::abs(e.figure.rapporto - f.lunghezza / f.fl) < 1e-6L * e.figure.rapporto);
    QCOMPARE(e.figure.tolleranzaLineare, tolleranza(op.zona, f.lunghezza));
    if (tipo == int(TipoPoligonale::Collegata)) {
        QVERIFY(std::abs(*e.figure.longitudinale - f.longitudinale) < 1e-5L);
        QVERIFY(std::abs(*e.figure.trasversale - f.trasversale) < 1e-5L);
    } else {
        QVERIFY(!e.figure.longitudinale);
    }
    // These traverses were measured with the noise of the a priori precision.
    if (errore.isEmpty()) {
        QVERIFY(!e.figure.angolareFuori && !e.figure.lineareFuori);
        QVERIFY(accettabile(e));
    }
}

// A traverse that ends on an unknown point has no closure to check it. By default the result is
// refused; insisti lifts the refusal but leaves it unacceptable and adds a warning.
void TestPoligonale::sospesa()
{
    const DatiStrumento d = leggiDatiStrumento(dati("poligonale-sospesa.gsi"));
    Opzioni op;
    const Esito e = calcola(d, notiDelFile(d), op);
    QCOMPARE(e.figure.tipo, TipoPoligonale::Sospesa);
    QVERIFY(e.rifiutata);
    QVERIFY(!accettabile(e));
    QVERIFY(e.figure.motivo.contains("S2"));
    // The hanging end is checked by nothing: no redundancy there.
    for (const PuntoRisultato &p : e.punti)
        if (p.nome == "S2")
            QVERIFY(!p.controllato);
    op.insisti = true;
    const Esito insistita = calcola(d, notiDelFile(d), op);
    QVERIFY(!insistita.rifiutata);
    QVERIFY(!accettabile(insistita));
    QVERIFY(insistita.avvisi.join('\n').contains("NON CONTROLLATA"));
}

// A free-station program writes its sightings of the references before the
// station block: K2 and K3 on lines 8 and 9 are S2's, measured from there
// (S1 sees them elsewhere).  The network of the file takes them as the
// survey window does, says so, and puts S2 and P1 where they are.
void TestPoligonale::visatePrimaDelBlocco()
{
    const DatiStrumento d = leggiDatiStrumento(QByteArray(
        "110001+000000K1 81..00+01100000 82..00+01200000 \n"
        "110002+000000K2 81..00+01200000 82..00+01100000 \n"
        "110003+000000K3 81..00+01100000 82..00+01000000 \n"
        "410004+00000002 42....+000000S1 \n"
        "110005+000000K1 21.102+00000000 22.102+10000000 31..00+00100000 \n"
        "110006+000000K2 21.102+10000000 22.102+10000000 31..00+00100000 \n"
        "110007+000000P1 21.102+05000000 22.102+10000000 31..00+00070711 \n"
        "110008+000000K2 21.102+00000000 22.102+10000000 31..00+00100000 \n"
        "110009+000000K3 21.102+30000000 22.102+10000000 31..00+00100000 \n"
        "110010+000000S2 84..10+01200000 85..10+01000000 \n"
        "110011+000000P1 21.102+37951672 22.102+10000000 31..00+00158114 \n"));
    // Returns the station of the first measure that came from the given file line; a direction and
    // a distance of one line belong to the same set-up. Empty if the line contributed no measure.
    const auto stazioneDellaRiga = [](const Esito &e, qint64 riga) {
        const rilievo::Rete &R = e.rete.rete;
        for (size_t i = 0; i < R.misure.size(); ++i)
            if (e.rete.origini[i].riga == riga)
                return R.punti[size_t(R.messe[size_t(R.misure[i].messa)].stazione)].nome;
        return QString();
    };
    // Read in order, K2 and K3 end S1's set-up and S2 sees P1 alone.
    try {
        QVERIFY(stazioneDellaRiga(calcola(d, notiDelFile(d), {}), 8) != "S2");
    } catch (const Errore &) {
    }
    const Esito e = calcolaFile(d, notiDelFile(d), {});
    QCOMPARE(stazioneDellaRiga(e, 8), QStringLiteral("S2"));
    QCOMPARE(stazioneDellaRiga(e, 9), QStringLiteral("S2"));
    QCOMPARE(stazioneDellaRiga(e, 6), QStringLiteral("S1"));
    QVERIFY2(e.avvisi.join('\n').contains("K2 (riga 8), K3 (riga 9)"), qPrintable(e.avvisi.join('\n')));
    const std::map<QString, TPuntoXY> attesi = {{"S1", {1100, 1100}}, {"S2", {1000, 1200}}, {"P1", {1150, 1150}}};
    // Known points are not in attesi and are passed over. The 1 mm limit suits readings that are
    // themselves written to the millimetre.
    for (const PuntoRisultato &p : e.punti)
        if (const auto a = attesi.find(p.nome); a != attesi.end())
            QVERIFY2(std::abs(p.xy.X - a->second.X) < 0.001 && std::abs(p.xy.Y - a->second.Y) < 0.001,
                     qPrintable(p.nome));
}

void TestPoligonale::rifiutate_data()
{
    // GSI-16 lines: known points, set-ups, observations.
    QTest::addColumn<QByteArray>("righe");
    QTest::addColumn<QString>("motivo"); // in the refusal or in what is left out
    const QByteArray noti = "*110001+00000000000000K1 81..18+0000000100000000 82..18+0000000100000000 \n"
                            "*110002+00000000000000K2 81..18+0000000120000000 82..18+0000000100000000 \n";
    // The known points are left out of this input, so S1 sees nothing that could give it a
    // position.
    QTest::newRow("nessun punto noto visto")
        << QByteArray("*410001+0000000000000002 42....+00000000000000S1 \n"
                      "*110002+00000000000000P1 21.322+0000000001000000 32..18+0000000001000000 \n")
        << "Nessuna messa in stazione";
    // K1 and K2 fix S1, but a single direction without a distance places P9 merely somewhere on a
    // ray. The rest can be computed, so the reason is expected among the exclusions.
    QTest::newRow("punto visto da una sola direzione")
        << noti + "*410003+0000000000000002 42....+00000000000000S1 \n"
                  "*110004+00000000000000K1 21.322+0000000001000000 32..18+0000000010000000 \n"
                  "*110005+00000000000000K2 21.322+0000000011000000 32..18+0000000010000000 \n"
                  "*110006+00000000000000P9 21.322+0000000021000000 \n"
        << "\"P9\": non determinato";
}

void TestPoligonale::rifiutate()
{
    QFETCH(QByteArray, righe);
    QFETCH(QString, motivo);
    const DatiStrumento d = leggiDatiStrumento(righe);
    // The reason may arrive in either of two ways, in the list of exclusions or in an exception,
    // and each row accepts both.
    try {
        const Esito e = calcola(d, notiDelFile(d), {});
        QVERIFY2(e.rete.escluse.join('\n').contains(motivo), qPrintable(e.rete.escluse.join('\n')));
    } catch (const Errore &err) {
        QVERIFY2(err.testo().contains(motivo), qPrintable(err.testo()));
    }
}

void TestPoligonale::montecarlo()
{
    // The linked traverse of the fixture, its readings drawn again and again
    // from the a priori precision; the σ and ellipse of the middle station
    // against the spread of its adjusted coordinates.
    const std::map<QString, TPuntoXY> vero{{"RA", {5310, 1890}},         {"A", {5000, 2000}},
                                           {"S1", {5052.314, 2148.772}}, {"S2", {5021.155, 2311.406}},
                                           {"S3", {5083.620, 2462.251}}, {"B", {5041.903, 2609.538}},
                                           {"RB", {4790, 2820}}};
    const std::vector<std::pair<QString, QStringList>> messe{
        {"A", {"RA", "S1"}}, {"S1", {"A", "S2"}}, {"S2", {"S1", "S3"}}, {"S3", {"S2", "B"}}, {"B", {"S3", "RB"}}};
    // Just the two ends and their references are known; S1, S2 and S3 are to be determined
    // although their true places are in vero.
    const CercaNoto noto = [&](const QString &n) -> std::optional<TPuntoXY> {
        if (n == "A" || n == "B" || n == "RA" || n == "RB")
            return vero.at(n);
        return std::nullopt;
    };
    // Must be the precision calcola assumes under default options: the test compares the σ it
    // states with scatter produced from this one.
    const PrecisioneStrumento pr;
    // A fixed seed makes each run draw the same readings, so the result is repeatable.
    QRandomGenerator rng(20270101);
    // Box-Muller turns two uniform numbers into a normal one with σ = 1. generateDouble can return
    // 0 but not 1, so 1 minus it keeps the logarithm finite.
    const auto gauss = [&]() {
        const double u1 = 1 - rng.generateDouble(), u2 = rng.generateDouble();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    };
    constexpr int Prove = 500;
    std::vector<TPuntoXY> s2;
    PuntoRisultato dichiarato;
    int respinti = 0;
    for (int prova = 0; prova < Prove; ++prova) {
        DatiStrumento d;
        for (const auto &[s, viste] : messe) {
            MessaInStazione m;
            m.nome = s;
            // Each set-up gets a random zero of the circle, as in the field, which the adjustment
            // has to find again.
            const LD omega = 400 * rng.generateDouble();
            for (const QString &p : viste) {
                const TPuntoXY S = vero.at(s), P = vero.at(p);
                const LD dist = std::hypot(P.X - S.X, P.Y - S.Y);
                Osservazione o;
                o.punto = p;
                // The reference's observation equation with noise added. The azimuth less omega
                // can be almost -400, so 800 is added before fmod to keep the reading from 0 to
                // 400.
                o.hz = double(std::fmod(
                    azimutGon(S.X, S.Y, P.X, P.Y) - omega + gonDa(sigmaDirezione(pr, dist)) * gauss() + 800, 400.0L));
                // The end references are sighted for direction only. That leaves 10 directions and
                // 8 distances for 5 orientations and 6 coordinates, a redundancy of 7.
                if (!((s == "A" && p == "RA") || (s == "B" && p == "RB")))
                    o.orizzontale = double(dist + sigmaDistanza(pr, dist) * gauss());
                m.osservazioni.push_back(o);
            }
            d.stazioni.push_back(m);
        }
        const Esito e = calcola(d, noto, {});
        respinti += e.soluzione.test != EsitoTest::Superato;
        for (const PuntoRisultato &p : e.punti)
            if (p.nome == "S2") {
                s2.push_back(p.xy);
                // Taken only from a run whose σ is a priori; one scaled by its own σ0 would carry
                // that run's luck into the comparison. Later runs overwrite it.
                if (!e.soluzione.sigmaAPosteriori)
                    dichiarato = p;
            }
    }
    LD mx = 0, my = 0;
    for (const TPuntoXY &p : s2) {
        // Dividing by Prove is right only if S2 came out of every run, as then s2 holds exactly
        // that many points.
        mx += p.X / Prove;
        my += p.Y / Prove;
    }
    LD cxx = 0, cyy = 0, cxy = 0;
    for (const TPuntoXY &p : s2) {
        cxx += (p.X - mx) * (p.X - mx) / (Prove - 1);
        cyy += (p.Y - my) * (p.Y - my) / (Prove - 1);
        cxy += (p.X - mx) * (p.Y - my) / (Prove - 1);
    }
    // Same eigenvalue formula as in reti, here on the covariance of the simulated positions.
    const LD c = (cxx + cyy) / 2, r = std::hypot((cxx - cyy) / 2, cxy);
    const LD a = std::sqrt(c + r), b = std::sqrt(c - r);
    qInfo("S2: σX %.2Lf mm (spread %.2Lf), σY %.2Lf (%.2Lf), ellipse %.2Lf × %.2Lf mm (%.2Lf × %.2Lf); test "
          "rejected %d of %d",
          dichiarato.sigmaX * 1000, std::sqrt(cxx) * 1000, dichiarato.sigmaY * 1000, std::sqrt(cyy) * 1000,
          dichiarato.ellisseA * 1000, dichiarato.ellisseB * 1000, a * 1000, b * 1000, respinti, Prove);
    // A σ estimated from 500 runs is itself uncertain by about 1/√998, or 3 %, so 15 % leaves room
    // for chance while still catching a wrong factor.
    QVERIFY(std::abs(dichiarato.sigmaX / std::sqrt(cxx) - 1) < 0.15L);
    QVERIFY(std::abs(dichiarato.sigmaY / std::sqrt(cyy) - 1) < 0.15L);
    QVERIFY(std::abs(dichiarato.ellisseA / a - 1) < 0.15L);
    QVERIFY(std::abs(dichiarato.ellisseB / b - 1) < 0.15L);
    // The noise matches the assumed precision, so the global test should seldom fail: fewer than
    // 50 rejections in 500 runs.
    QVERIFY(respinti < Prove / 10);
}

QTEST_GUILESS_MAIN(TestPoligonale)
#include "tst_poligonale.moc"
