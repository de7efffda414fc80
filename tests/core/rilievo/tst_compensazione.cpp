// The station adjustment held to a second, independent formulation written
// here (observation functions in gon and metres, derivatives by central
// differences, normal equations inverted by Gauss-Jordan, all in long
// double), to Monte Carlo runs with the a priori noise, and to the cases
// where it must refuse or must not name a blunder.

#include "base/Errore.h"
#include "rilievo/Compensazione.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace rilievo;

namespace {

using LD = long double;
// Written out to more digits than a double holds, because the reference works in long double and
// is held to the core within 1e-9 gon; the double M_PI serves just for drawing noise.
const LD Pi = 3.141592653589793238462643383279502884L;

// ---- The reference ------------------------------------------------------

struct Vista
{
    TPuntoXY punto;
    LD Hz;                      // gon
    std::optional<LD> distanza; // m
    bool direzione = true;      // the direction used
    bool distanzaUsata = true;
};

// What the reference hands back to comeRiferimento. The vectors follow the observations used, not
// the targets, so index j means the j-th direction or distance that entered the adjustment.
struct Riferita
{
    LD X = 0, Y = 0, omega = 0, scala = 1; // omega gon
    std::vector<LD> sigmaIncognite;        // in the order X, Y (free), omega, scale (freed): m, gon, 1
    // vᵀPv, the sum of (v/σ)² over the observations used. It is a pure number, so gon and metres
    // can be added up in it.
    LD pvv = 0;
    int f = 0;
    // Per observation used, directions and distances in the core's order.
    std::vector<LD> residui, standardizzati, ridondanze; // gon or m; NaN where r = 0
};

// The 95 % two-sided bounds of χ², from the printed tables.
const LD Chi2Tabella[][2] = {{0.000982L, 5.024L}, {0.0506L, 7.378L}, {0.216L, 9.348L},  {0.484L, 11.143L},
                             {0.831L, 12.833L},   {1.237L, 14.449L}, {1.690L, 16.013L}, {2.180L, 17.535L},
                             {2.700L, 19.023L},   {3.247L, 20.483L}, {3.816L, 21.920L}, {4.404L, 23.337L}};

// The textbook adjustment by indirect observations, parameters p in metres,
// gon and a bare factor, observations in gon and metres.
Riferita riferimento(std::optional<TPuntoXY> stazioneNota, const std::vector<Vista> &viste, bool scalaLibera,
                     const PrecisioneStrumento &pr, TPuntoXY inizio, LD omegaInizio)
{
    // Without a given station its X and Y become unknowns. This one flag shifts the position of
    // omega in the parameter vector and selects the difference steps further down.
    const bool libera = !stazioneNota;
    // Layout of the unknowns: X and Y if the station is free, then omega, then the scale if it is
    // freed. A free station with free scale gives u = 4, a known station with fixed scale u = 1.
    // The σ are returned in the same layout.
    std::vector<LD> p;
    if (libera)
        p = {inizio.X, inizio.Y};
    p.push_back(omegaInizio);
    if (scalaLibera)
        p.push_back(1);
    const int u = int(p.size());
    // The one place that knows where each unknown sits: omega is q[2] for a free station and q[0]
    // for a known one, the scale is the last entry. What is not an unknown comes from the given
    // station or stays 1. It takes q as a parameter so that shifted vectors can be tried for the
    // derivatives.
    const auto parti = [&](const std::vector<LD> &q, LD &X, LD &Y, LD &om, LD &m) {
        X = libera ? q[0] : stazioneNota->X;
        Y = libera ? q[1] : stazioneNota->Y;
        om = q[libera ? 2 : 0];
        m = scalaLibera ? q[u - 1] : 1;
    };
    // Model values and their σ, in the order of the core's observations.
    struct Oss
    {
        int vista;
        bool direzione;
    };
    // For each target the direction comes first, then the distance, and what is excluded gets no
    // entry at all. comeRiferimento walks the core's list with one running index, so a different
    // order here would compare unrelated residuals.
    std::vector<Oss> oss;
    for (int i = 0; i < int(viste.size()); ++i) {
        if (viste[i].direzione)
            oss.push_back({i, true});
        if (viste[i].distanza && viste[i].distanzaUsata)
            oss.push_back({i, false});
    }
    const int n = int(oss.size());
    const auto modello = [&](const std::vector<LD> &q, int j) {
        LD X, Y, om, m;
        parti(q, X, Y, om, m);
        const Vista &v = viste[oss[j].vista];
        const LD dx = v.punto.X - X, dy = v.punto.Y - Y;
        if (oss[j].direzione) {
            // atan2(dy, dx) counts from the X axis towards Y, so a target at dx = 0, dy = 100 has
            // a bearing of 100 gon. With bearing 10 and omega 399.99998 the difference is
            // -389.99998; against a reading of 10.00002 the rounding gives -1 and the value
            // becomes 10.00002. Left as it was, the misclosure would be a whole turn.
            LD t = std::atan2(dy, dx) * 200 / Pi - om;
            // Nearest to the reading, on the turn.
            t -= 400 * std::round((t - v.Hz) / 400);
            return t;
        }
        // Grid length over scale gives the length the instrument would read: with m = 1.0004 a
        // grid length of 100 m is expected as about 99.96 m.
        return std::sqrt(dx * dx + dy * dy) / m;
    };
    // σ depends on the sight length computed from q, so the weights move a little with the station
    // and are worked out again at each linearization.
    const auto sigma = [&](const std::vector<LD> &q, int j) {
        LD X, Y, om, m;
        parti(q, X, Y, om, m);
        const Vista &v = viste[oss[j].vista];
        const LD d = std::hypot(v.punto.X - X, v.punto.Y - Y);
        // Variance of the two centrings together, in m²: 1 mm and 1 mm give 2e-6, that is 1.41 mm.
        const LD c2 = std::pow(pr.centramentoStrumentoMm / 1000, 2) + std::pow(pr.centramentoSegnaleMm / 1000, 2);
        // cc become gon by 1/10000, and the centring error over the sight length becomes gon by
        // 200/π. With 3 cc and two centrings of 1 mm, a 10 m sight gets about 90 cc from centring
        // alone, an 800 m sight about 1.1 cc, so short sights weigh far less.
        if (oss[j].direzione)
            return std::sqrt(std::pow(pr.direzioneCc / 10000, 2) + c2 / (d * d) * std::pow(200 / Pi, 2));
        // The ppm part acts on the length as measured, hence the division by the scale. At 1000 m,
        // 2 mm + 2 ppm and two centrings of 1 mm give √(4 + 4 + 2) = 3.16 mm.
        const LD dm = d / m;
        return std::sqrt(std::pow(pr.distanzaMm / 1000, 2) + std::pow(pr.distanzaPpm * 1e-6L * dm, 2) + c2);
    };
    // Dereferencing the optional distance is allowed here because a distance entry is put in oss
    // only for a target that has one.
    const auto osservato = [&](int j) {
        const Vista &v = viste[oss[j].vista];
        return oss[j].direzione ? v.Hz : *v.distanza;
    };

    // A has one row per observation and one column per unknown. Qxx, the inverse of the normal
    // matrix, is filled by linearizza and read both by the iteration and by the final statistics.
    std::vector<std::vector<LD>> A(n, std::vector<LD>(u)), Qxx;
    std::vector<LD> l(n), s(n);
    // Rebuilds l, s, A and Qxx for the current p and changes nothing in p itself. Whoever changes
    // p must call it again before reading them.
    const auto linearizza = [&] {
        for (int j = 0; j < n; ++j) {
            // Observed minus computed; the residual is this with its sign turned, once the
            // iteration has settled.
            l[j] = osservato(j) - modello(p, j);
            s[j] = sigma(p, j);
            for (int k = 0; k < u; ++k) {
                std::vector<LD> piu = p, meno = p;
                // Steps suited to each unit: 0.1 mm for X and Y, 1e-7 for the scale, 1e-5 gon for
                // omega. A central difference errs with the square of the step, while too small a
                // step would lose digits in the subtraction. For a known station the first test
                // compares with 0 and so selects no column.
                const LD h = k < (libera ? 2 : 0) ? 1e-4L : (scalaLibera && k == u - 1 ? 1e-7L : 1e-5L);
                piu[k] += h;
                meno[k] -= h;
                // Both model values are taken on the turn nearest the same reading, so a direction
                // close to 0 or 400 gon does not put a jump of 400 into the derivative.
                A[j][k] = (modello(piu, j) - modello(meno, j)) / (2 * h);
            }
        }
        // Twice as wide as high: the normal matrix AᵀPA on the left, with P = 1/σ², and the
        // identity on the right. Reducing the left half to the identity turns the right half into
        // the inverse. It is created anew at each call because the sums start from zero.
        std::vector<std::vector<LD>> N(u, std::vector<LD>(2 * u));
        for (int a = 0; a < u; ++a) {
            for (int b = 0; b < u; ++b)
                for (int j = 0; j < n; ++j)
                    N[a][b] += A[j][a] * A[j][b] / (s[j] * s[j]);
            N[a][u + a] = 1;
        }
        // Gauss-Jordan with partial pivoting.
        for (int c = 0; c < u; ++c) {
            // The entries belong to unknowns in metres, gon and a bare factor and differ widely in
            // size, so the largest one left in the column is taken as pivot.
            int piv = c;
            for (int r = c + 1; r < u; ++r)
                if (std::abs(N[r][c]) > std::abs(N[piv][c]))
                    piv = r;
            // Whole rows are exchanged, right half included, so the inverse comes out in the
            // original order of the unknowns and needs no reordering.
            std::swap(N[c], N[piv]);
            // Kept in a variable of its own: the loop below divides N[c][c] too, and the rest of
            // the row would then be divided by 1.
            const LD d = N[c][c];
            for (LD &x : N[c])
                x /= d;
            for (int r = 0; r < u; ++r)
                if (r != c) {
                    // Copied for the same reason as the pivot: the loop brings N[r][c] to zero at
                    // k = c, and the columns after it still need the old value.
                    const LD fct = N[r][c];
                    for (int k = 0; k < 2 * u; ++k)
                        N[r][k] -= fct * N[c][k];
                }
        }
        Qxx.assign(u, std::vector<LD>(u));
        for (int a = 0; a < u; ++a)
            for (int b = 0; b < u; ++b)
                Qxx[a][b] = N[a][u + b];
    };
    // A fixed number of Gauss-Newton steps with no convergence check. It relies on a start close
    // to the solution, which comeRiferimento gives; further steps near the solution add
    // practically nothing.
    for (int it = 0; it < 30; ++it) {
        linearizza();
        // The right-hand side AᵀPl; the correction of the unknowns is Qxx times this vector.
        std::vector<LD> t(u);
        for (int a = 0; a < u; ++a)
            for (int j = 0; j < n; ++j)
                t[a] += A[j][a] * l[j] / (s[j] * s[j]);
        for (int a = 0; a < u; ++a) {
            LD dx = 0;
            for (int b = 0; b < u; ++b)
                dx += Qxx[a][b] * t[b];
            // Updating p in place is harmless to the other corrections, since t and Qxx were both
            // completed before this loop and do not read p again.
            p[a] += dx;
        }
    }
    // The last step has moved p, so l, s, A and Qxx still belong to the point before it. Once
    // more, so that residuals and cofactors refer to the final unknowns.
    linearizza();
    Riferita r;
    LD om, m;
    parti(p, r.X, r.Y, om, m);
    // The iteration lets omega run freely past either end of the turn; here it goes back into [0,
    // 400), for example -0.00002 to 399.99998.
    r.omega = om - 400 * std::floor(om / 400);
    r.scala = m;
    r.f = n - u;
    for (int j = 0; j < n; ++j) {
        // Adjusted minus observed: a reading that is 200 cc too large shows up with a residual of
        // about -200 cc. The core is held to the same sign.
        const LD v = -l[j];
        r.pvv += v * v / (s[j] * s[j]);
        // The variance of the adjusted observation, aᵀ Qxx a with a the observation's row of A.
        // What is left of σ² after taking it off is the variance of the residual.
        LD aqa = 0;
        for (int a = 0; a < u; ++a)
            for (int b = 0; b < u; ++b)
                aqa += A[j][a] * Qxx[a][b] * A[j][b];
        const LD qvv = s[j] * s[j] - aqa;
        // The redundancy number, between 0 and 1 apart from rounding: the share of an error in
        // this reading that appears in its own residual. At 0 the other observations do not check
        // it at all.
        const LD rid = qvv / (s[j] * s[j]);
        r.residui.push_back(v);
        r.ridondanze.push_back(rid);
        // With redundancy 0 both the residual and its σ vanish and the quotient would be rounding
        // noise. NaN marks this case, and comeRiferimento then asks the core to give no value
        // either.
        r.standardizzati.push_back(rid > 1e-9L ? v / std::sqrt(qvv) : NAN);
    }
    // The σ: a priori, unless vᵀPv is beyond the table's upper bound.
    LD varianza = 1;
    // For f = 5 the a priori σ stand up to vᵀPv = 12.833; beyond it they are scaled by σ0² = vᵀPv
    // / f. A value below the lower bound does not shrink them. The table ends at f = 12, so a
    // larger set-up needs more rows in it.
    if (r.f > 0 && r.pvv > Chi2Tabella[r.f - 1][1])
        varianza = r.pvv / r.f;
    for (int a = 0; a < u; ++a)
        r.sigmaIncognite.push_back(std::sqrt(varianza * Qxx[a][a]));
    return r;
}

// ---- Set-ups ------------------------------------------------------------

double normale(QRandomGenerator &g)
{
    // generateDouble lies in [0, 1), so 1 minus it lies in (0, 1] and the logarithm stays finite.
    // The two draws give one normal value by the Box-Muller formula; the second value the formula
    // could give is not used.
    const double u1 = 1 - g.generateDouble(), u2 = g.generateDouble();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

// One target as seen from the true station. Its coordinates are not stored but worked out by
// misura, so they fit the station exactly.
struct Bersaglio
{
    LD direzione;  // gon from the station, from north
    LD distanza;   // m
    bool misurata; // distance measured
};

// The truth behind a simulated set-up. misura turns it into readings, and the tests compare the
// adjusted results with these same values.
struct Impianto
{
    TPuntoXY stazione{5000, 3000};
    LD omega = 123.4567L;
    // Decides whether misura passes the station on as given. The true station above is used in
    // both cases to place the targets.
    bool stazioneNota = false;
    bool scalaLibera = false;
    LD scala = 1; // true scale: grid = scale × measured
    std::vector<Bersaglio> bersagli;
};

// X grows towards direction 0 and Y towards 100 gon: from (5000, 3000), 50 m at 100 gon lead to
// (5000, 3050).
TPuntoXY verso(TPuntoXY p, LD gon, LD d)
{
    return {p.X + d * std::cos(gon * Pi / 200), p.Y + d * std::sin(gon * Pi / 200)};
}

// The set-up measured with noise of the a priori precision (scaled by
// rumore), plus an optional blunder in one direction (cc).
MessaDaCompensare misura(const Impianto &im, const PrecisioneStrumento &pr, QRandomGenerator &g, double rumore = 1,
                         int grossolano = -1, LD cc = 0)
{
    MessaDaCompensare m;
    m.precisione = pr;
    m.scalaLibera = im.scalaLibera;
    if (im.stazioneNota)
        m.stazione = im.stazione;
    for (int i = 0; i < int(im.bersagli.size()); ++i) {
        const Bersaglio &b = im.bersagli[i];
        Riferimento r;
        // Names count from 1 and indices from 0: the reference at index 2 is P3, the name
        // comeRisultato looks for in the messages.
        r.nome = QStringLiteral("P%1").arg(i + 1);
        // Coordinates are exact, the noise goes into the readings alone, as in the model the
        // adjustment uses.
        r.punto = verso(im.stazione, b.direzione, b.distanza);
        const LD sd = sigmaDirezione(pr, b.distanza) * 200 / Pi;
        // The reading is bearing minus omega, brought back onto the turn. The blunder is given in
        // cc, so 200 becomes 0.02 gon. The default index -1 matches no target and leaves the
        // set-up without a blunder.
        r.Hz = riduciGiro(b.direzione - im.omega + rumore * sd * normale(g) + (i == grossolano ? cc / 10000 : 0));
        // A measured distance takes one more normal value from the generator than a direction-only
        // target, so changing one target from one kind to the other shifts the noise of all that
        // follow.
        if (b.misurata)
            r.distanza = b.distanza / im.scala + rumore * sigmaDistanza(pr, b.distanza) * normale(g);
        m.riferimenti.push_back(r);
    }
    return m;
}

// Puts the core's input into the reference's own form, so that riferimento sees the very same
// readings and exclusions as compensa.
std::vector<Vista> viste(const MessaDaCompensare &m)
{
    std::vector<Vista> v;
    for (int i = 0; i < int(m.riferimenti.size()); ++i) {
        const Riferimento &r = m.riferimenti[i];
        Vista x{r.punto, r.Hz, r.distanza};
        // An exclusion names a reference and a kind of observation, so the direction of a target
        // can be left out and its distance kept, or the reverse. The conditional picks which of
        // the two flags is cleared.
        for (const Esclusa &e : m.escluse)
            if (e.riferimento == i)
                (e.tipo == TipoOsservazione::Direzione ? x.direzione : x.distanzaUsata) = false;
        v.push_back(x);
    }
    return v;
}

// Targets at the given directions and distances (distance measured where
// the distance is positive; negative: direction only, at |d|).
std::vector<Bersaglio> bersagli(std::initializer_list<std::pair<LD, LD>> lista)
{
    std::vector<Bersaglio> b;
    for (const auto &[dir, d] : lista)
        b.push_back({dir, std::abs(d), d > 0});
    return b;
}

// Shorthand for the test tables. The true scale and the freeing of the scale are separate
// arguments: a factor other than 1 with the scale held fixed would leave a systematic error in the
// distances.
Impianto impianto(bool nota, std::vector<Bersaglio> b, LD omega = 123.4567L, bool scala = false, LD fattore = 1)
{
    Impianto im;
    im.stazioneNota = nota;
    im.bersagli = std::move(b);
    im.omega = omega;
    im.scalaLibera = scala;
    im.scala = fattore;
    return im;
}

// Returns the text of the Errore thrown, or an empty string if the calculation went through. The
// callers look for a non-empty fragment in it, so a refusal that does not come makes them fail as
// well.
QString testoErrore(const std::function<void()> &calcolo)
{
    try {
        calcolo();
    } catch (const Errore &e) {
        return e.testo();
    }
    return {};
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these types in a QVariant. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Impianto)
Q_DECLARE_METATYPE(rilievo::MessaDaCompensare)
Q_DECLARE_METATYPE(rilievo::PrecisioneStrumento)

class TestCompensazione : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
    // first to obtain its rows, so the two names must stay paired.
    void comeRiferimento_data();
    void comeRiferimento();
    void quantili();
    void comeRisultato();
    void monteCarlo();
    void erroreGrossolano();
    void nonLocalizzabile();
    void senzaRidondanza_data();
    void senzaRidondanza();
    void rifiuti_data();
    void rifiuti();
    void duePosizioni();
    void direzioneSenzaDistanza();
    void geoEasy();
    void precisione_data();
    void precisione();
    void precisioneRicordata();
};

void TestCompensazione::comeRiferimento_data()
{
    QTest::addColumn<Impianto>("im");
    QTest::addColumn<double>("rumore");
    QTest::newRow("stazione nota, 4 punti con distanza")
        << impianto(true, bersagli({{10, 150}, {110, 420}, {210, 800}, {330, 260}})) << 1.0;
    // The two sights have very different weights: about 90 cc for the 10 m one, where centring
    // rules, against about 3.2 cc for the 800 m one.
    QTest::newRow("stazione nota, 10 m e 800 m, sole direzioni")
        << impianto(true, bersagli({{30, -10}, {250, -800}})) << 1.0;
    // Two observations for omega alone, so f = 1, but the distance does not depend on omega. All
    // the redundancy sits in the distance, and the direction has redundancy 0 and no standardized
    // residual.
    QTest::newRow("stazione nota, un solo punto con distanza") << impianto(true, bersagli({{77, 300}})) << 1.0;
    QTest::newRow("stazione libera con distanze")
        << impianto(false, bersagli({{5, 120}, {95, 260}, {180, 90}, {290, 410}})) << 1.0;
    QTest::newRow("mista: due con distanza, due sole direzioni")
        << impianto(false, bersagli({{5, 120}, {95, -560}, {180, 90}, {290, -710}})) << 1.0;
    QTest::newRow("mista: una distanza, tre direzioni")
        << impianto(false, bersagli({{20, 200}, {140, -350}, {260, -500}, {330, -300}})) << 1.0;
    QTest::newRow("mista: una distanza, due direzioni")
        << impianto(false, bersagli({{20, 200}, {140, -350}, {260, -500}})) << 1.0;
    // Two directions and one distance for three unknowns: f = 0, so the branches without σ0 are
    // compared too.
    QTest::newRow("due punti: una distanza, due direzioni (esatta)")
        << impianto(false, bersagli({{20, 200}, {140, -350}})) << 1.0;
    QTest::newRow("intersezione inversa su 3 punti")
        << impianto(false, bersagli({{20, -400}, {150, -650}, {280, -300}})) << 1.0;
    QTest::newRow("intersezione inversa su 5 punti")
        << impianto(false, bersagli({{20, -400}, {100, -900}, {150, -650}, {230, -500}, {330, -700}})) << 1.0;
    QTest::newRow("visuali corte 5-30 m")
        << impianto(false, bersagli({{12, 5}, {90, 18}, {170, 30}, {260, 9}, {350, 24}})) << 1.0;
    QTest::newRow("visuali lunghe 200-2000 m")
        << impianto(false, bersagli({{12, 2000}, {120, 200}, {220, 1500}, {320, 700}})) << 1.0;
    // The readings fall on both sides of zero: the target at 0.0005 gon reads about 0.0005, the
    // one at 399.999 reads about 399.999. A turn counted wrongly would show here.
    QTest::newRow("omega presso 400") << impianto(false,
                                                  bersagli({{0.0005L, 300}, {130, 200}, {399.999L, 450}, {250, -600}}),
                                                  399.99998L)
                                      << 1.0;
    QTest::newRow("omega presso 0, stazione nota")
        << impianto(true, bersagli({{0.0001L, 300}, {399.9995L, -450}, {200, 120}}), 0.00003L) << 1.0;
    QTest::newRow("scala libera, stazione libera")
        << impianto(false, bersagli({{5, 120}, {95, 260}, {180, 90}, {290, 410}, {350, 300}}), 50, true, 1.0004L)
        << 1.0;
    QTest::newRow("scala libera, stazione nota")
        << impianto(true, bersagli({{5, 120}, {95, 260}, {290, 410}}), 50, true, 0.9997L) << 1.0;
    // Three times the noise makes vᵀPv about nine times as large: around 63 for f = 7, against a
    // bound of 16.013. Core and reference must then both scale their σ by σ0.
    QTest::newRow("rumore triplo: test respinto, σ a posteriori")
        << impianto(false, bersagli({{5, 120}, {95, 260}, {180, 90}, {290, 410}, {340, 150}})) << 3.0;
}

// The core and the reference agree on every figure: station, omega and
// scale, σ0, the σ of the unknowns, each residual, standardized residual
// and redundancy number.
void TestCompensazione::comeRiferimento()
{
    QFETCH(Impianto, im);
    QFETCH(double, rumore);
    const PrecisioneStrumento pr;
    // The seed comes from the row's name, so rows have noise of their own that does not depend on
    // their order. Renaming a row gives it other readings.
    QRandomGenerator g(QTest::currentDataTag() ? qHash(QByteArray(QTest::currentDataTag())) : 1);
    const MessaDaCompensare m = misura(im, pr, g, rumore);
    const Compensazione c = compensa(m);
    // The reference looks for no approximate values, so it starts 0.3 m, 0.2 m and 0.01 gon from
    // the truth. The core gets the readings alone and has to find its own start.
    const Riferita r = riferimento(m.stazione, viste(m), im.scalaLibera, pr,
                                   {im.stazione.X + 0.3L, im.stazione.Y - 0.2L}, riduciGiro(im.omega + 0.01L));

    QCOMPARE(c.soluzione.ridondanza, r.f);
    if (rumore > 2)
        QCOMPARE(c.soluzione.test, EsitoTest::RespintoAlto);
    QVERIFY2(std::abs(c.stazione.X - r.X) < 1e-8L && std::abs(c.stazione.Y - r.Y) < 1e-8L,
             qPrintable(QStringLiteral("dX %1 dY %2").arg(double(c.stazione.X - r.X)).arg(double(c.stazione.Y - r.Y))));
    // Compared through scartoAngolare because omega just below 400 and just above 0 are
    // neighbours, though their plain difference is nearly a whole turn.
    QVERIFY2(
        std::abs(scartoAngolare(c.omega - r.omega)) < 1e-9L,
        qPrintable(QStringLiteral("omega %1 / %2").arg(double(c.omega), 0, 'f', 9).arg(double(r.omega), 0, 'f', 9)));
    QVERIFY(c.omega >= 0 && c.omega < 400);
    QVERIFY(std::abs(c.scala - r.scala) < 1e-10L);
    // Relative for large values and absolute below 1, since in the exact cases vᵀPv is practically
    // zero and a relative comparison would be meaningless.
    QVERIFY2(std::abs(c.soluzione.pvv - r.pvv) <= 1e-7L * std::max(LD(1), r.pvv),
             qPrintable(QStringLiteral("pvv %1 / %2").arg(double(c.soluzione.pvv)).arg(double(r.pvv))));
    if (r.f > 0)
        QVERIFY(std::abs(*c.soluzione.sigma0 - std::sqrt(r.pvv / r.f)) < 1e-7L);
    else
        QVERIFY(!c.soluzione.sigma0);

    // The sizes are checked first because the loop below uses one index for both lists; it also
    // shows that core and reference chose the same unknowns.
    QCOMPARE(c.incognite.size(), r.sigmaIncognite.size());
    for (size_t i = 0; i < c.incognite.size(); ++i)
        QVERIFY2(std::abs(c.incognite[i].sigma / r.sigmaIncognite[i] - 1) < 1e-6L,
                 qPrintable(QStringLiteral("incognita %1: σ %2 / %3")
                                .arg(i)
                                .arg(double(c.incognite[i].sigma))
                                .arg(double(r.sigmaIncognite[i]))));

    // Counts the observations used. The core's list can also hold unused ones, which the reference
    // does not have, so j advances apart from the loop.
    int j = 0;
    LD dv = 0, dw = 0, dr = 0; // the largest differences, for the log
    for (const OsservazioneCompensata &o : c.osservazioni) {
        if (!o.usata)
            continue;
        dv = std::max(dv,
                      std::abs(o.esito.residuo - r.residui[j]) * (o.tipo == TipoOsservazione::Direzione ? 1e4L : 1e3L));
        dr = std::max(dr, std::abs(*o.esito.ridondanza - r.ridondanze[j]));
        if (o.esito.standardizzato)
            dw = std::max(dw, std::abs(*o.esito.standardizzato - r.standardizzati[j]));
        const QByteArray dove = QStringLiteral("osservazione %1 (%2)")
                                    .arg(j)
                                    .arg(o.tipo == TipoOsservazione::Direzione ? "direzione" : "distanza")
                                    .toUtf8();
        // Directions to 1e-6 cc, distances to 1e-6 mm.
        const LD unita = o.tipo == TipoOsservazione::Direzione ? 1e-10L : 1e-9L;
        QVERIFY2(std::abs(o.esito.residuo - r.residui[j]) < unita, dove);
        QVERIFY2(std::abs(*o.esito.ridondanza - r.ridondanze[j]) < 1e-7L, dove);
        if (std::isnan(r.standardizzati[j]))
            QVERIFY2(!o.esito.standardizzato, dove);
        else
            QVERIFY2(o.esito.standardizzato && std::abs(*o.esito.standardizzato - r.standardizzati[j]) < 1e-6L, dove);
        ++j;
    }
    // Makes sure the loop has met as many used observations as the reference has, so a missing one
    // cannot go unnoticed.
    QCOMPARE(j, int(r.residui.size()));
    QString sigme;
    for (size_t i = 0; i < c.incognite.size(); ++i) {
        const LD u = c.incognite[i].tipo == Incognita::Tipo::Omega   ? 1e4L
                     : c.incognite[i].tipo == Incognita::Tipo::Scala ? 1e6L
                                                                     : 1e3L;
        sigme += QStringLiteral(" %1/%2")
                     .arg(double(c.incognite[i].sigma * u), 0, 'f', 3)
                     .arg(double(r.sigmaIncognite[i] * u), 0, 'f', 3);
    }
    qInfo("f %d; σ0 %.6f/%.6f; σ (mm, cc, ppm: nostro/riferimento)%s; max |Δv| %.1e cc|mm, |Δw| %.1e, |Δr| %.1e", r.f,
          double(c.soluzione.sigma0.value_or(NAN)), r.f ? double(std::sqrt(r.pvv / r.f)) : NAN, qPrintable(sigme),
          double(dv), double(dw), double(dr));
    // The redundancy numbers add up to the redundancy.
    LD somma = 0;
    for (LD x : r.ridondanze)
        somma += x;
    QVERIFY(std::abs(somma - r.f) < 1e-6L);
}

// The test's bounds and data snooping's critical value against the
// printed tables.
void TestCompensazione::quantili()
{
    for (int f = 1; f <= 12; ++f) {
        // The lower bound gets the wider tolerance because its tabulated values have as few as
        // three significant digits.
        const auto [basso, alto] = intervalloChi2(f);
        QVERIFY2(std::abs(basso / Chi2Tabella[f - 1][0] - 1) < 2e-3L &&
                     std::abs(alto / Chi2Tabella[f - 1][1] - 1) < 2e-4L,
                 qPrintable(QStringLiteral("f %1: %2 %3").arg(f).arg(double(basso)).arg(double(alto))));
    }
    // Two-sided values: a level of 0.001 leaves 0.0005 in each tail, which gives 3.2905, just as
    // 0.05 gives the familiar 1.96.
    QVERIFY(std::abs(valoreCriticoNormale(0.001L) - 3.2905L) < 1e-4L);
    QVERIFY(std::abs(valoreCriticoNormale(0.05L) - 1.9600L) < 1e-4L);
}

namespace {

struct CasoMonteCarlo
{
    const char *nome;
    Impianto im;
    bool grossolano; // a 30 cc blunder in one direction is within what the figure detects
};

// Taken about zero, not about the mean, so a systematic shift of the results from the truth counts
// as spread too. The list must not be empty.
LD rms(const std::vector<LD> &v)
{
    LD s = 0;
    for (LD x : v)
        s += x * x;
    return std::sqrt(s / v.size());
}

} // namespace

// Noise drawn from the a priori precision: the σ reported for X, Y and
// omega describe the spread of the results about the truth (within 15 %),
// the global test rejects about 5 % of the clean set-ups, and a 30 cc
// blunder in one direction of a set-up of four or more references with
// sights long enough for 30 cc to stand out of their σ is named.
// The adjusted set-up as a Risultato: exact readings give the closed form's
// station, omega and rows; a reference 0,5 m off in its distance is marked
// beyond the cadastral tolerance as the closed form's would be.
void TestCompensazione::comeRisultato()
{
    // With a noise factor of 0 the generator is still called, but its values are multiplied away
    // and the readings are exact.
    QRandomGenerator g(1);
    MessaDaCompensare m = misura(impianto(false, bersagli({{5, 120}, {95, 260}, {180, 90}, {290, 410}})), {}, g, 0);
    const Risultato chiusa = stazioneLibera(m.riferimenti);
    const Risultato r = risultatoCompensato(compensa(m), m);
    QCOMPARE(r.metodo, Metodo::StazioneLibera);
    QCOMPARE(r.usati, 4);
    // Four directions and four distances less X, Y and omega.
    QCOMPARE(r.ridondanza, 5);
    QVERIFY(std::abs(r.stazione.X - chiusa.stazione.X) < 1e-8L && std::abs(r.stazione.Y - chiusa.stazione.Y) < 1e-8L);
    QVERIFY(std::abs(scartoAngolare(r.omega - chiusa.omega)) < 1e-9L);
    QCOMPARE(r.righe.size(), chiusa.righe.size());
    for (size_t i = 0; i < r.righe.size(); ++i) {
        QVERIFY(std::abs(r.righe[i].angoloDirezione - chiusa.righe[i].angoloDirezione) < 1e-9L);
        QVERIFY(std::abs(r.righe[i].correzione - chiusa.righe[i].correzione) < 1e-9L);
        QVERIFY(std::abs(*r.righe[i].residuoX) < 1e-8L && std::abs(*r.righe[i].residuoY) < 1e-8L);
        QVERIFY(std::abs(r.righe[i].trasversale) < 1e-8L);
    }
    QVERIFY(r.sigmaX && r.sigmaY && r.sigmaOmega);

    *m.riferimenti[2].distanza += 0.5L;
    Risultato fuori = risultatoCompensato(compensa(m), m);
    // Works on the result it is given: it is the call that fills the list of messages and the
    // flags read below.
    applicaTolleranza(fuori, m.riferimenti, Zona::Urbana);
    QVERIFY(!fuori.fuoriTolleranza.isEmpty());
    QVERIFY2(fuori.fuoriTolleranza.join(' ').contains(QStringLiteral("P3")),
             qPrintable(fuori.fuoriTolleranza.join(' ')));
    // The error lies along the sight and splits between the two axes, so either one passing the
    // tolerance is enough.
    QVERIFY(fuori.righe[2].residuoXFuori || fuori.righe[2].residuoYFuori);
}

void TestCompensazione::monteCarlo()
{
    const CasoMonteCarlo casi[] = {
        {"stazione nota, 3 punti", impianto(true, bersagli({{30, 150}, {170, 400}, {290, 600}})), false},
        {"stazione nota, 10 m e 800 m", impianto(true, bersagli({{30, -10}, {250, -800}})), false},
        {"stazione libera, 4 distanze", impianto(false, bersagli({{5, 300}, {100, 450}, {200, 250}, {300, 600}})),
         true},
        {"mista, 2 distanze e 2 direzioni", impianto(false, bersagli({{5, 300}, {100, -650}, {200, 250}, {300, -700}})),
         false},
        {"mista, 3 distanze e 2 direzioni",
         impianto(false, bersagli({{5, 300}, {100, -650}, {200, 250}, {300, -700}, {350, 400}})), true},
        {"intersezione inversa, 3 punti", impianto(false, bersagli({{20, -400}, {150, -650}, {280, -300}})), false},
        {"intersezione inversa, 5 punti",
         impianto(false, bersagli({{20, -500}, {100, -900}, {150, -650}, {230, -600}, {330, -800}})), false},
        {"intersezione inversa, 6 punti",
         impianto(false, bersagli({{20, -500}, {85, -900}, {150, -650}, {215, -600}, {280, -750}, {345, -800}})), true},
        {"visuali corte 5-30 m", impianto(false, bersagli({{12, 5}, {90, 18}, {170, 30}, {260, 9}, {350, 24}})), false},
        {"scala libera, 5 distanze",
         impianto(false, bersagli({{5, 300}, {95, 460}, {180, 250}, {290, 600}, {350, 400}}), 50, true, 1.0003L), true},
    };
    constexpr int Prove = 300;
    const PrecisioneStrumento pr;
    // One generator runs through all the cases, so adding, removing or reordering a case changes
    // the draws of those after it. The fixed seed keeps the outcome repeatable.
    QRandomGenerator g(20270101);
    int pulite = 0, respinte = 0;
    for (const CasoMonteCarlo &caso : casi) {
        std::vector<LD> eX, eY, eO, sX, sY, sO;
        int nominati = 0, falsi = 0;
        LD mdb = 0; // the largest smallest detectable blunder of a direction, cc
        for (int prova = 0; prova < Prove; ++prova) {
            const Compensazione c = compensa(misura(caso.im, pr, g));
            // A set-up without redundancy has no test to pass or fail, and counting it would
            // dilute the share of rejections.
            if (c.soluzione.ridondanza > 0) {
                ++pulite;
                // Rejections at both ends count, too high and too low: the 5 % is the sum of the
                // two tails.
                respinte += c.soluzione.test != EsitoTest::Superato;
            }
            falsi += bool(c.soluzione.probabileErrore);
            // A direction with no smallest detectable blunder counts as infinite, so the log shows
            // at once that some direction in the case is not checked.
            for (const OsservazioneCompensata &o : c.osservazioni)
                if (o.tipo == TipoOsservazione::Direzione)
                    mdb = std::max(mdb, o.esito.minimoRilevabile.value_or(INFINITY) * 10000);
            for (const Incognita &i : c.incognite) {
                switch (i.tipo) {
                case Incognita::Tipo::X:
                    eX.push_back(i.valore - caso.im.stazione.X);
                    sX.push_back(i.sigma);
                    break;
                case Incognita::Tipo::Y:
                    eY.push_back(i.valore - caso.im.stazione.Y);
                    sY.push_back(i.sigma);
                    break;
                case Incognita::Tipo::Omega:
                    // The difference is taken on the turn, so a result across zero from the truth
                    // does not enter as an error of nearly 400 gon.
                    eO.push_back(scartoAngolare(i.valore - caso.im.omega));
                    sO.push_back(i.sigma);
                    break;
                case Incognita::Tipo::Scala:
                    break;
                }
            }
            // A second set-up with fresh noise carries the blunder; it enters neither the
            // rejection count nor the spread, which are for set-ups without one.
            if (caso.grossolano) {
                const int quale = int(g.bounded(quint32(caso.im.bersagli.size())));
                const Compensazione b = compensa(misura(caso.im, pr, g, 1, quale, 30));
                if (const auto k = b.soluzione.probabileErrore) {
                    const OsservazioneCompensata &o = b.osservazioni[*k];
                    // Naming something is not enough: it must be the direction, and of the very
                    // target that was disturbed. The distance of the same target does not count.
                    nominati += o.tipo == TipoOsservazione::Direzione && o.riferimento == quale;
                }
            }
        }
        // The σ reported is the a priori one but where the test failed high
        // (then scaled by σ0): its median against the spread.
        const auto rapporto = [](const std::vector<LD> &e, std::vector<LD> s) {
            // With a known station X and Y are not unknowns and their lists stay empty; 1 lets
            // them pass the check below.
            if (e.empty())
                return LD(1);
            // Brings the median to the middle without sorting everything. It reorders the list,
            // which is why s is taken by value.
            std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
            return s[s.size() / 2] / rms(e);
        };
        const LD rX = rapporto(eX, sX), rY = rapporto(eY, sY), rO = rapporto(eO, sO);
        qInfo("%s: σ riportata / dispersione X %.3f Y %.3f ω %.3f (σω %.2f cc); errori nominati a torto %d; "
              "minimo rilevabile delle direzioni fino a %.1f cc; grossolano da 30 cc nominato %d/%d",
              caso.nome, double(rX), double(rY), double(rO), double(rms(sO) * 10000), falsi, double(mdb),
              caso.grossolano ? nominati : 0, caso.grossolano ? Prove : 0);
        // The spread estimated from 300 trials is itself uncertain by about 1/√600, or 4 %, so 15
        // % leaves room for chance but not for a wrong σ.
        for (LD r : {rX, rY, rO})
            QVERIFY2(std::abs(r - 1) < 0.15L, caso.nome);
        if (caso.grossolano)
            QVERIFY2(nominati >= 0.9 * Prove, caso.nome);
    }
    // Nine of the ten cases have redundancy, which makes 2700 set-ups. A share of 5 % then has a
    // standard error of about 0.4 %, and the band of 1.5 % on either side is more than three times
    // that.
    const double quota = double(respinte) / pulite;
    qInfo("test globale respinto su %d di %d impianti puliti con ridondanza (%.1f %%)", respinte, pulite, 100 * quota);
    QVERIFY2(quota > 0.035 && quota < 0.065, qPrintable(QString::number(quota)));
}

// A blunder named, then left out: "togli e ricalcola" takes that very
// observation away, the test passes again and the observation, shown apart,
// carries the blunder in its residual.
void TestCompensazione::erroreGrossolano()
{
    const PrecisioneStrumento pr;
    QRandomGenerator g(77);
    const Impianto im = impianto(false, bersagli({{5, 300}, {95, 460}, {180, 250}, {290, -600}, {350, 400}}));
    // 200 cc on the target at index 3, which has no distance. At 600 m its σ is about 3.4 cc, so
    // the blunder is some sixty times as large.
    const MessaDaCompensare m = misura(im, pr, g, 1, 3, 200);
    const Compensazione c = compensa(m);
    QCOMPARE(c.soluzione.test, EsitoTest::RespintoAlto);
    QVERIFY(c.soluzione.sigmaAPosteriori);
    QVERIFY(c.soluzione.probabileErrore);
    // An index into the core's list of observations, not into the references; togliERicalcola and
    // senzaOsservazione take it together with the adjustment it belongs to.
    const int k = *c.soluzione.probabileErrore;
    QCOMPARE(c.osservazioni[k].riferimento, 3);
    QCOMPARE(c.osservazioni[k].tipo, TipoOsservazione::Direzione);
    QVERIFY(c.osservazioni[k].esito.oltreLimite);

    const Compensazione t = togliERicalcola(m, c, k);
    QCOMPARE(t.soluzione.ridondanza, c.soluzione.ridondanza - 1);
    QCOMPARE(t.soluzione.test, EsitoTest::Superato);
    QVERIFY(!t.soluzione.probabileErrore);
    QVERIFY(!t.soluzione.sigmaAPosteriori);
    // The same k is valid in the new result: the observation left out keeps its place in the list
    // and is merely marked as unused.
    QVERIFY(!t.osservazioni[k].usata);
    QVERIFY(!t.osservazioni[k].esito.ridondanza && !t.osservazioni[k].esito.standardizzato);
    // The residual is adjusted minus observed, so a reading 200 cc too large leaves about -200 and
    // the sum is near zero. The 15 cc allow for the noise of the reading and of the new station.
    QVERIFY2(std::abs(t.osservazioni[k].esito.residuo * 10000 + 200) < 15,
             qPrintable(QString::number(double(t.osservazioni[k].esito.residuo * 10000))));
    QVERIFY(std::hypot(t.stazione.X - im.stazione.X, t.stazione.Y - im.stazione.Y) < 0.005L);
    // Taken away twice is taken away once.
    const MessaDaCompensare due = senzaOsservazione(senzaOsservazione(m, c, k), c, k);
    QCOMPARE(due.escluse.size(), size_t(1));
}

// With one redundant observation every standardized residual has the same
// size: the blunder is beyond the limit but no reading can be named.
void TestCompensazione::nonLocalizzabile()
{
    QRandomGenerator g(5);
    // Two directions for omega alone: f = 1. The 100 cc error pulls the two readings apart, and
    // nothing tells which of them is wrong.
    const Compensazione c = compensa(misura(impianto(true, bersagli({{30, -300}, {250, -500}})), {}, g, 1, 0, 100));
    QCOMPARE(c.soluzione.ridondanza, 1);
    QCOMPARE(c.soluzione.test, EsitoTest::RespintoAlto);
    QVERIFY(c.soluzione.erroreNonLocalizzabile);
    QVERIFY(!c.soluzione.probabileErrore);
    QVERIFY(c.osservazioni[0].esito.oltreLimite && c.osservazioni[1].esito.oltreLimite);
}

void TestCompensazione::senzaRidondanza_data()
{
    // In these rows observations and unknowns are equal in number: 3 and 3, 1 and 1, 4 and 4 with
    // the scale freed, 3 and 3.
    QTest::addColumn<Impianto>("im");
    QTest::newRow("intersezione inversa su 3 punti")
        << impianto(false, bersagli({{20, -400}, {150, -650}, {280, -300}}));
    QTest::newRow("stazione nota, una direzione") << impianto(true, bersagli({{77, -300}}));
    QTest::newRow("stazione libera, scala libera, due punti con distanza")
        << impianto(false, bersagli({{77, 300}, {190, 200}}), 10, true);
    QTest::newRow("due punti, una distanza") << impianto(false, bersagli({{20, 200}, {140, -350}}));
}

// No redundancy: no σ0 and no test, the σ of the unknowns from the a priori
// precision alone, no standardized residual, and a word that nothing
// checks the observations.
void TestCompensazione::senzaRidondanza()
{
    QFETCH(Impianto, im);
    QRandomGenerator g(9);
    const Compensazione c = compensa(misura(im, {}, g));
    QCOMPARE(c.soluzione.ridondanza, 0);
    QCOMPARE(c.soluzione.test, EsitoTest::NonControllabile);
    QVERIFY(!c.soluzione.sigma0);
    QVERIFY(!c.soluzione.probabileErrore);
    for (const Incognita &i : c.incognite)
        QVERIFY(i.sigma > 0);
    // As many unknowns as observations can be fitted exactly, so the noise goes wholly into the
    // unknowns and the residuals are zero up to rounding.
    for (const OsservazioneCompensata &o : c.osservazioni)
        QVERIFY(!o.esito.standardizzato && std::abs(o.esito.residuo) < 1e-9L);
    QVERIFY(c.avvisi.join(' ').contains(QStringLiteral("nulla controlla")));
}

void TestCompensazione::rifiuti_data()
{
    QTest::addColumn<MessaDaCompensare>("messa");
    QTest::addColumn<QString>("motivo");
    const auto rif = [](const char *nome, TPuntoXY p, LD Hz, std::optional<LD> d = std::nullopt) {
        Riferimento r;
        r.nome = QString::fromLatin1(nome);
        r.punto = p;
        r.Hz = Hz;
        r.distanza = d;
        return r;
    };
    // The same object is altered from row to row, and each row stores a copy of its state at that
    // moment. What one row sets stays for the next unless it is undone, so the order of these
    // statements matters.
    MessaDaCompensare m;
    m.riferimenti = {rif("A", {100, 0}, 10), rif("B", {0, 100}, 110)};
    QTest::newRow("libera, due sole direzioni") << m << QStringLiteral("almeno tre");
    m.stazione = TPuntoXY{0, 0};
    m.riferimenti = {rif("A", {100, 0}, 10, 100)};
    // Takes away the one direction. The distance that remains says nothing about omega.
    m.escluse = {{0, TipoOsservazione::Direzione}};
    QTest::newRow("stazione nota senza direzioni") << m << QStringLiteral("almeno una direzione");
    // The direction is needed again, otherwise the next row could be refused for lack of
    // directions and not for its precision.
    m.escluse.clear();
    m.precisione.direzioneCc = 0;
    QTest::newRow("precisione nulla delle direzioni") << m << QStringLiteral("non può essere zero");
    m.precisione = {};
    m.riferimenti[0].distanza = -3;
    QTest::newRow("distanza negativa") << m << QStringLiteral("positiva");
    // Drops the known station as well, so the last two rows are free stations again.
    m = {};
    m.riferimenti = {rif("A", {100, 0}, 10, 100), rif("A bis", {100, 0}, 10, 100)};
    QTest::newRow("libera, due volte lo stesso punto") << m << QStringLiteral("non determinano");
    // Station (0; 0) on the circle through the three references.
    m.riferimenti = {rif("A", {100, 100}, 50), rif("B", {200, 0}, 0), rif("C", {100, -100}, 350)};
    // The circle has its centre at (100, 0) and radius 100. From any point on the same arc of it
    // the three references are seen under the same angles, so the directions cannot fix the
    // station.
    QTest::newRow("circonferenza pericolosa") << m << QStringLiteral("pericolosa");
}

void TestCompensazione::rifiuti()
{
    QFETCH(MessaDaCompensare, messa);
    QFETCH(QString, motivo);
    const QString testo = testoErrore([&] { compensa(messa); });
    // Looks for a fragment that tells the reason, so a case refused on other grounds fails, while
    // the rest of the message may be reworded.
    QVERIFY2(testo.contains(motivo), qPrintable(testo));
}

// One distance and one more direction fit two stations equally well when
// both lie on the same arc: the measurements cannot tell, and the adjustment
// says so instead of taking either; a third direction decides.
void TestCompensazione::duePosizioni()
{
    // P3 lies off the circle built below through P1 and P2, so its direction can tell the two
    // stations apart.
    const TPuntoXY P1{0, 0}, P2{0, 100}, P3{-150, 40};
    const TPuntoXY C{40, 50};
    // C is equally far from P1 and P2, √(40² + 50²) = 64.03 m, so the circle of radius R about it
    // passes through both. fi is the direction from P1 through C.
    const LD R = std::hypot(C.X, C.Y - P1.Y), fi = std::atan2(C.Y - P1.Y, C.X - P1.X);
    // Turning by 0.35 rad either way from the line P1 C gives two mirror points, both about 126.1
    // m from P1. Being on the same arc, they also see P1 and P2 under the same angle.
    const TPuntoXY S1{C.X + R * std::cos(fi + 0.35L), C.Y + R * std::sin(fi + 0.35L)};
    const TPuntoXY S2{C.X + R * std::cos(fi - 0.35L), C.Y + R * std::sin(fi - 0.35L)};
    // The fixture's premise: both on the same side of P1 P2, as far from P1.
    QVERIFY(S1.X > 0 && S2.X > 0);
    QVERIFY(std::abs(std::hypot(S1.X, S1.Y) - std::hypot(S2.X, S2.Y)) < 1e-9L);
    const LD omega = 37;
    // Exact readings taken from S1, without noise: the refusal must come from the geometry, and
    // the final check can ask for 1e-6 m.
    const auto rif = [&](const char *nome, TPuntoXY p, bool distanza) {
        Riferimento r;
        r.nome = QString::fromLatin1(nome);
        r.punto = p;
        const TPolare polare = CartesianePolari(S1, p);
        r.Hz = riduciGiro(polare.Angolo - omega);
        if (distanza)
            r.distanza = polare.Distanza;
        return r;
    };
    MessaDaCompensare m;
    m.riferimenti = {rif("P1", P1, true), rif("P2", P2, false)};
    const QString testo = testoErrore([&] { compensa(m); });
    QVERIFY2(testo.contains(QStringLiteral("due posizioni")), qPrintable(testo));
    m.riferimenti.push_back(rif("P3", P3, false));
    const Compensazione c = compensa(m);
    QVERIFY(std::hypot(c.stazione.X - S1.X, c.stazione.Y - S1.Y) < 1e-6L);
}

// A reference without distance takes part in a free station and narrows
// its σ; the distances of the others are not required of it.
void TestCompensazione::direzioneSenzaDistanza()
{
    QRandomGenerator g(11);
    const MessaDaCompensare con = misura(impianto(false, bersagli({{5, 120}, {150, 90}, {280, -400}})), {}, g);
    MessaDaCompensare senza = con;
    // A copy with the last target removed: the first two keep the very same readings, so the two
    // adjustments differ by one direction and nothing else.
    senza.riferimenti.pop_back();
    const Compensazione a = compensa(con), b = compensa(senza);
    QCOMPARE(a.metodo, Metodo::StazioneLibera);
    QCOMPARE(a.riferimentiUsati, 3);
    QVERIFY(a.osservazioni.back().usata && a.osservazioni.back().tipo == TipoOsservazione::Direzione);
    // One observation more for the same three unknowns: 5 - 3 = 2 against 4 - 3 = 1.
    QCOMPARE(a.soluzione.ridondanza, b.soluzione.ridondanza + 1);
    // An added observation narrows the a priori σ. The comparison needs both set-ups to keep them,
    // since a failed test would scale one side by σ0; the fixed seed keeps that from changing
    // between runs.
    for (size_t i = 0; i < a.incognite.size(); ++i)
        QVERIFY(a.incognite[i].sigma < b.incognite[i].sigma);
}

// GeoEasy's reference guide: the resection of 5001 (exact, no redundancy)
// keeps its printed digits; the orientation at 11 its printed second.
void TestCompensazione::geoEasy()
{
    // Degrees, minutes and seconds to gon: 175° 34' 56" is 175.58222°, that is 195.0914 gon.
    // Dividing by long double constants avoids integer division.
    const auto gon = [](int g, int p, int s) { return (g + p / LD(60) + s / LD(3600)) * 400 / 360; };
    const TPuntoXY P11{2815.220, 91515.440}, P12{1475.280, 90661.580}, P13{3865.360, 84862.540},
        P14{4415.080, 91164.160};
    const auto rif = [](const char *nome, TPuntoXY p, LD Hz) {
        Riferimento r;
        r.nome = QString::fromLatin1(nome);
        r.punto = p;
        r.Hz = Hz;
        return r;
    };
    MessaDaCompensare m;
    m.riferimenti = {rif("14", P14, gon(175, 34, 56)), rif("12", P12, gon(265, 25, 2)),
                     rif("13", P13, gon(26, 17, 24))};
    const Compensazione c = compensa(m);
    QCOMPARE(c.metodo, Metodo::IntersezioneInversa);
    // Rounded to the millimetre first, because the values to compare with are given to three
    // decimals.
    QCOMPARE(std::round(double(c.stazione.Y) * 1000) / 1000, 89562.497);
    QCOMPARE(std::round(double(c.stazione.X) * 1000) / 1000, 3587.525);

    // Giving the station turns the same object from a resection into an orientation, with omega as
    // the one unknown.
    m.stazione = P11;
    m.riferimenti = {rif("12", P12, gon(295, 54, 35)), rif("14", P14, gon(71, 1, 11))};
    const Compensazione o = compensa(m);
    const LD secondi = o.omega * 360 / 400 * 3600;
    // 276° 35' 48" written in seconds is 995748. Half a second is the rounding of a value printed
    // to the whole second.
    QVERIFY2(std::abs(secondi - (276 * 3600 + 35 * 60 + 48)) <= 0.5L, qPrintable(QString::number(double(secondi))));
}

void TestCompensazione::precisione_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("motivo"); // empty: read
    QTest::addColumn<PrecisioneStrumento>("attesa");
    // The order is directions in cc, distances in mm and ppm, centring of the instrument, centring
    // of the signal. With four values the last one serves for both centrings.
    QTest::newRow("quattro valori") << "3 2 2 1" << QString() << PrecisioneStrumento{3, 2, 2, 1, 1};
    // Between semicolons the comma is a decimal sign, so 1,5 is one value and not two.
    QTest::newRow("cinque, virgola") << "1;1,5;1;0,8;2" << QString() << PrecisioneStrumento{1, 1.5L, 1, 0.8L, 2};
    QTest::newRow("punto e barre") << "0.5/1/1.5/0" << QString() << PrecisioneStrumento{0.5L, 1, 1.5L, 0, 0};
    QTest::newRow("tre valori") << "3 2 2"
                                << "quattro valori" << PrecisioneStrumento{};
    QTest::newRow("non numero") << "3 x 2 1"
                                << "non è un numero" << PrecisioneStrumento{};
    QTest::newRow("direzioni esatte") << "0 2 2 1"
                                      << "non può essere zero" << PrecisioneStrumento{};
    // Here the whole σ of a distance would be zero and its weight infinite. A single zero is
    // accepted, as the centring in the third row shows.
    QTest::newRow("distanze esatte") << "3 0 0 0"
                                     << "non può essere zero" << PrecisioneStrumento{};
    QTest::newRow("negativo") << "3 2 -2 1"
                              << "negativi" << PrecisioneStrumento{};
}

void TestCompensazione::precisione()
{
    QFETCH(QString, testo);
    QFETCH(QString, motivo);
    QFETCH(PrecisioneStrumento, attesa);
    if (motivo.isEmpty()) {
        const PrecisioneStrumento p = leggiPrecisione(testo);
        QVERIFY(std::abs(p.direzioneCc - attesa.direzioneCc) < 1e-12L &&
                std::abs(p.distanzaMm - attesa.distanzaMm) < 1e-12L &&
                std::abs(p.distanzaPpm - attesa.distanzaPpm) < 1e-12L &&
                std::abs(p.centramentoStrumentoMm - attesa.centramentoStrumentoMm) < 1e-12L &&
                std::abs(p.centramentoSegnaleMm - attesa.centramentoSegnaleMm) < 1e-12L);
    } else {
        const QString e = testoErrore([&] { leggiPrecisione(testo); });
        QVERIFY2(e.contains(motivo), qPrintable(e));
    }
}

// Remembered between sessions; a damaged setting gives the defaults, never
// a precision that would make observations exact.
void TestCompensazione::precisioneRicordata()
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("zeq.ini"));
    {
        // The inner block matters: QSettings writes to the file at the latest when it is
        // destroyed, so the next object reads what was really stored.
        QSettings s(file, QSettings::IniFormat);
        // Nothing has been stored yet, so the defaults are expected. The namespace must be written
        // out because the test slot has the same name and would hide the function.
        QCOMPARE(rilievo::precisioneRicordata(s), PrecisioneStrumento{});
        ricordaPrecisione(s, {1, 1, 1.5L, 0.5L, 0});
    }
    {
        QSettings s(file, QSettings::IniFormat);
        const PrecisioneStrumento p = rilievo::precisioneRicordata(s);
        // The values chosen, 1.5 and 0.5, are exact in binary, so they can be compared for
        // equality after going through the file.
        QCOMPARE(double(p.distanzaPpm), 1.5);
        QCOMPARE(double(p.centramentoStrumentoMm), 0.5);
        QCOMPARE(double(p.centramentoSegnaleMm), 0.0);
        s.setValue(QStringLiteral("precisione/direzioneCc"), -4);
    }
    QSettings s(file, QSettings::IniFormat);
    // One bad value discards the whole set: the ppm stored as 1.5 goes back to its default too,
    // and no mixture of stored and default values comes out.
    QCOMPARE(rilievo::precisioneRicordata(s), PrecisioneStrumento{});
    QCOMPARE(testoPrecisione({}), QStringLiteral("Precisione a priori: direzioni 3 cc; distanze 2 mm + 2 ppm; "
                                                 "centramento dello strumento 1 mm, del segnale 1 mm"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCompensazione)
#include "tst_compensazione.moc"
