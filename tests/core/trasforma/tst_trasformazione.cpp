/*
 * Tests the least-squares estimate of a plane transformation (rigid, similarity or affine) from
 * pairs of local and map points. Synthetic points are scattered by sparsi, moved by muovi with
 * known parameters and optionally disturbed by rumore; stima then works on the pairs, and its
 * answer is compared with riferimento, a separate solution of the same problem. Further tests
 * cover refused inputs, a gross error that is found and then excluded, and the pairing of points
 * by name. Angles are in gon at the interfaces and in radians inside the trigonometry.
 */
#include "base/Errore.h"
#include "trasforma/Trasformazione.h"

#include <QTest>

#include <cmath>

using namespace trasforma;

// Lets Modello travel through the QFETCH data columns. The macro has to stand at global scope,
// outside the namespace of the type.
Q_DECLARE_METATYPE(trasforma::Modello)

namespace {

// Radians in one gon: multiply to enter std::sin and std::cos, divide to get back. 100 gon gives a
// right angle.
constexpr Esteso Rad = PiGreco / 200;

// X' = tx + a X + b Y and Y' = ty + c X + d Y. The defaults are the identity.
struct Parametri
{
    Esteso a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The map's parameters of a rotation alpha (gon, clockwise) and a scale.
Parametri simile(Esteso gon, Esteso scala, Esteso tx, Esteso ty)
{
    // With 100 gon and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so (1, 0) goes to (0, 1): X
    // turns towards Y.
    const Esteso al = gon * Rad;
    return {scala * std::cos(al), -scala * std::sin(al), scala * std::sin(al), scala * std::cos(al), tx, ty};
}

TPuntoXY muovi(const Parametri &p, TPuntoXY q)
{
    return {p.tx + p.a * q.X + p.b * q.Y, p.ty + p.c * q.X + p.d * q.Y};
}

// What the tests compare with, computed here on its own: the closed forms of
// the rigid and similarity cases around the centroids, and the affine one's
// two 3 x 3 normal systems solved by Cramer's rule.
struct Riferimento
{
    // While riferimento is running, tx and ty refer to the centroids; on return they refer to the
    // origin.
    Parametri p;
    Esteso rotazione = 0, scala = 1;
    // Set only when there is redundancy. The rigid case leaves sigmaScala empty, the affine one
    // both sigmaRotazione and sigmaScala.
    std::optional<Esteso> sigmaZero, sigmaRotazione, sigmaScala, sigmaTx, sigmaTy;
    std::vector<TPuntoXY> residui;
};

Esteso det3(const Esteso m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves [n Sx Sy; Sx Sxx Sxy; Sy Sxy Syy] t = rhs.
std::array<Esteso, 3> cramer(const Esteso m[3][3], const std::array<Esteso, 3> &rhs)
{
    // The determinant must not be zero, so the points may not all lie on one line.
    const Esteso D = det3(m);
    std::array<Esteso, 3> t{};
    for (int j = 0; j < 3; ++j) {
        Esteso mj[3][3];
        // Column j is replaced by the right-hand side, the others are copied from m, which stays
        // intact for the next unknown.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mj[r][c] = c == j ? rhs[r] : m[r][c];
        t[j] = det3(mj) / D;
    }
    return t;
}

Riferimento riferimento(Modello modello, const std::vector<TPuntoXY> &loc, const std::vector<TPuntoXY> &map)
{
    const size_t n = loc.size();
    TPuntoXY gl, gm;
    for (size_t i = 0; i < n; ++i) {
        gl.X += loc[i].X;
        gl.Y += loc[i].Y;
        gm.X += map[i].X;
        gm.Y += map[i].Y;
    }
    // Working from the centroids separates the translation from the linear part and keeps the
    // products small when coordinates are around 5 000 000 m.
    gl = {gl.X / n, gl.Y / n};
    gm = {gm.X / n, gm.Y / n};
    Riferimento r;
    Esteso uu = 0, P = 0, Q = 0;
    for (size_t i = 0; i < n; ++i) {
        const Esteso x = loc[i].X - gl.X, y = loc[i].Y - gl.Y, X = map[i].X - gm.X, Y = map[i].Y - gm.Y;
        // For an exact rotation al with scale s, P comes to s uu cos(al) and Q to s uu sin(al).
        // Hence atan2(Q, P) is the angle and hypot(P, Q) / uu the scale.
        uu += x * x + y * y;
        P += x * X + y * Y;
        Q += x * Y - y * X;
    }
    int k = 0;
    Esteso m[3][3] = {};
    if (modello == Modello::Rigida) {
        k = 3;
        const Esteso al = std::atan2(Q, P);
        r.p = simile(al / Rad, 1, 0, 0);
        // atan2 gives -200 to 200 gon; adding 400 before fmod brings it into the range from 0 up
        // to 400, so -0.00005 becomes 399.99995.
        r.rotazione = std::fmod(al / Rad + 400, 400);
    } else if (modello == Modello::Similitudine) {
        k = 4;
        const Esteso p = P / uu, q = Q / uu;
        r.p = {p, -q, q, p, 0, 0};
        r.scala = std::hypot(p, q);
        r.rotazione = std::fmod(std::atan2(q, p) / Rad + 400, 400);
    } else {
        k = 6;
        std::array<Esteso, 3> bx{}, by{};
        for (size_t i = 0; i < n; ++i) {
            // One row of the design matrix, for the unknowns in the order translation, X
            // coefficient, Y coefficient. X' and Y' share the matrix m and differ only in their
            // right-hand sides.
            const Esteso v[3] = {1, loc[i].X - gl.X, loc[i].Y - gl.Y};
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b)
                    m[a][b] += v[a] * v[b];
                bx[a] += v[a] * (map[i].X - gm.X);
                by[a] += v[a] * (map[i].Y - gm.Y);
            }
        }
        const auto tX = cramer(m, bx), tY = cramer(m, by);
        r.p = {tX[1], tX[2], tY[1], tY[2], tX[0], tY[0]};
    }
    Esteso vv = 0;
    for (size_t i = 0; i < n; ++i) {
        const Esteso x = loc[i].X - gl.X, y = loc[i].Y - gl.Y;
        // Residuals are map minus transformed point. This must come before tx and ty are moved to
        // the origin below, because x, y and the map differences are still centred.
        const TPuntoXY v{map[i].X - gm.X - (r.p.tx + r.p.a * x + r.p.b * y),
                         map[i].Y - gm.Y - (r.p.ty + r.p.c * x + r.p.d * y)};
        r.residui.push_back(v);
        vv += v.X * v.X + v.Y * v.Y;
    }
    // Back to the translation of the origin.
    const Esteso tX = gm.X + r.p.tx - (r.p.a * gl.X + r.p.b * gl.Y);
    const Esteso tY = gm.Y + r.p.ty - (r.p.c * gl.X + r.p.d * gl.Y);
    r.p.tx = tX;
    r.p.ty = tY;
    // Two equations per point less the unknowns: 5 points in the rigid case leave 10 - 3 = 7,
    // while 2 points in a similarity leave 0 and therefore no sigma.
    const int ridondanza = int(2 * n) - k;
    if (ridondanza > 0) {
        const Esteso s0 = std::sqrt(vv / ridondanza);
        r.sigmaZero = s0;
        // The origin's translation: the centroid's (sigma0 / sqrt n) and the
        // lever of the centroid on the linear part.
        const Esteso s2 = s0 * s0;
        if (modello == Modello::Rigida) {
            r.sigmaRotazione = s0 / std::sqrt(uu) / Rad;
            const Esteso al = r.rotazione * Rad;
            // lx and ly are the derivatives of the origin's tx and ty with respect to the angle:
            // how far the origin shifts per radian when the centroid stays put.
            const Esteso lx = std::sin(al) * gl.X + std::cos(al) * gl.Y;
            const Esteso ly = -std::cos(al) * gl.X + std::sin(al) * gl.Y;
            r.sigmaTx = std::sqrt(s2 / n + lx * lx * s2 / uu);
            r.sigmaTy = std::sqrt(s2 / n + ly * ly * s2 / uu);
        } else if (modello == Modello::Similitudine) {
            r.sigmaScala = s0 / std::sqrt(uu);
            // The uncertainty across the vector (p, q) equals the one along it; dividing by its
            // length, the scale, turns it into an angle.
            r.sigmaRotazione = s0 / std::sqrt(uu) / r.scala / Rad;
            r.sigmaTx = r.sigmaTy = std::sqrt(s2 / n + (gl.X * gl.X + gl.Y * gl.Y) * s2 / uu);
        } else {
            // The origin's translation is t - a gl.X - b gl.Y, so g holds its derivatives. Solving
            // m z = g and taking g · z gives the variance factor without inverting m, and it is
            // the same for tx and ty.
            const std::array<Esteso, 3> g{1, -gl.X, -gl.Y};
            const auto z = cramer(m, g);
            r.sigmaTx = r.sigmaTy = std::sqrt(s2 * (g[0] * z[0] + g[1] * z[1] + g[2] * z[2]));
        }
    }
    return r;
}

// Small errors of a few millimetres that repeat no pattern of the model.
Esteso rumore(int i, int asse)
{
    // The remainder runs from 0 to 12, so the result is between -6 and +6 mm and is the same at
    // every run. On axis 0, point 0 gets -6 mm and point 1 gets -4 mm.
    return Esteso(((i * 7919 + asse * 104729) % 13) - 6) * 1e-3L;
}

std::vector<TPuntoXY> sparsi(TPuntoXY origine, int n, Esteso raggio)
{
    std::vector<TPuntoXY> p;
    for (int i = 0; i < n; ++i) {
        // Directions advance by 137.5 gon and radii vary between 0.4 and 1 times raggio, which
        // spreads the points around the origin. With raggio 120, point 0 is at 13 gon and 48 m,
        // point 1 at 150.5 gon and 76.8 m.
        const Esteso t = (i * 137.5L + 13) * Rad;
        const Esteso r = raggio * (0.4L + 0.6L * ((i * 37) % 11) / 10);
        p.push_back({origine.X + r * std::cos(t), origine.Y + r * std::sin(t)});
    }
    return p;
}

void vicini(Esteso ottenuto, Esteso atteso, Esteso tolleranza, const char *cosa)
{
    // QFAIL normally leaves only this helper, so the calling test goes on to its next check. cosa
    // is what tells the failures apart.
    if (std::abs(ottenuto - atteso) > tolleranza)
        QFAIL(qPrintable(QStringLiteral("%1: %2 invece di %3")
                             .arg(QLatin1String(cosa), QString::number(double(ottenuto), 'g', 17),
                                  QString::number(double(atteso), 'g', 17))));
}

} // namespace

class TestTrasformazione : public QObject
{
    Q_OBJECT
private slots:
    void controRiferimento_data();
    void controRiferimento();
    void rifiuti_data();
    void rifiuti();
    void erroreGrossolanoNominato();
    void coppiePerNome();
};

void TestTrasformazione::controRiferimento_data()
{
    QTest::addColumn<Modello>("modello");
    QTest::addColumn<int>("punti");
    QTest::addColumn<double>("origineX");
    QTest::addColumn<double>("origineY");
    QTest::addColumn<double>("rotazione");
    QTest::addColumn<double>("scala");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");
    QTest::addColumn<bool>("conRumore");

    QTest::newRow("rigida, 5 punti esatti")
        << Modello::Rigida << 5 << 100.0 << 200.0 << 37.5 << 1.0 << 5012.3 << -731.7 << false;
    QTest::newRow("rigida, 6 punti con rumore")
        << Modello::Rigida << 6 << 0.0 << 0.0 << 123.4567 << 1.0 << 812.0 << 4411.0 << true;
    // A millimetre at 100 m turns the result by about 0.0006 gon, more than the distance from 400
    // here, so noise can carry the angle across the wrap. The next row does the same from the
    // other side.
    QTest::newRow("rigida, rotazione appena sotto 400")
        << Modello::Rigida << 4 << 0.0 << 0.0 << 399.99995 << 1.0 << 10.0 << 20.0 << true;
    QTest::newRow("rigida, rotazione appena sopra 0")
        << Modello::Rigida << 4 << 0.0 << 0.0 << 0.00004 << 1.0 << 10.0 << 20.0 << true;
    QTest::newRow("rigida, 2 punti") << Modello::Rigida << 2 << 0.0 << 0.0 << 250.0 << 1.0 << 3.0 << 4.0 << true;
    QTest::newRow("rigida, coordinate di 5 000 000 m")
        << Modello::Rigida << 7 << 5000000.0 << 1500000.0 << 312.25 << 1.0 << 1234.5 << -987.6 << true;
    QTest::newRow("similitudine, 2 punti senza ridondanza")
        << Modello::Similitudine << 2 << 50.0 << 50.0 << 77.0 << 1.0003 << 100.0 << 100.0 << false;
    QTest::newRow("similitudine, 6 punti con rumore")
        << Modello::Similitudine << 6 << 0.0 << 0.0 << 199.9 << 0.99975 << -300.0 << 900.0 << true;
    QTest::newRow("similitudine, coordinate di 5 000 000 m")
        << Modello::Similitudine << 8 << 5000000.0 << 5000000.0 << 3.21 << 1.00025 << 2.5 << -7.5 << true;
    QTest::newRow("affine, 3 punti senza ridondanza")
        << Modello::Affine << 3 << 0.0 << 0.0 << 10.0 << 1.001 << 1.0 << 2.0 << false;
    QTest::newRow("affine, 7 punti con rumore")
        << Modello::Affine << 7 << 1000.0 << 2000.0 << 395.0 << 0.9995 << 40.0 << 50.0 << true;
    QTest::newRow("affine, coordinate di 5 000 000 m")
        << Modello::Affine << 6 << 5000000.0 << 1700000.0 << 0.5 << 1.0001 << 100.0 << 100.0 << true;
}

void TestTrasformazione::controRiferimento()
{
    QFETCH(Modello, modello);
    QFETCH(int, punti);
    QFETCH(double, origineX);
    QFETCH(double, origineY);
    QFETCH(double, rotazione);
    QFETCH(double, scala);
    QFETCH(double, tx);
    QFETCH(double, ty);
    QFETCH(bool, conRumore);

    // The map's points from true parameters; the affine ones get a shear
    // that no similarity has.
    Parametri vero = simile(rotazione, scala, tx, ty);
    // The shear breaks a = d and b = -c, so a fit with only four parameters could not reproduce
    // these points.
    if (modello == Modello::Affine) {
        vero.b += 0.0004L;
        vero.c -= 0.0002L;
        vero.d *= 1.0003L;
    }
    const std::vector<TPuntoXY> loc = sparsi({origineX, origineY}, punti, 120);
    std::vector<TPuntoXY> map;
    std::vector<Coppia> coppie;
    for (int i = 0; i < punti; ++i) {
        TPuntoXY m = muovi(vero, loc[i]);
        if (conRumore) {
            m.X += rumore(i, 0);
            m.Y += rumore(i, 1);
        }
        map.push_back(m);
        coppie.push_back({QStringLiteral("P%1").arg(i + 1), loc[i], m, true});
    }

    const Risultato r = stima(modello, coppie);
    const Riferimento rif = riferimento(modello, loc, map);

    // Coefficients to 1e-12, translations of the origin to a tenth of a
    // millimetre (their lever is the coordinates themselves).
    vicini(r.a, rif.p.a, 1e-12L, "a");
    vicini(r.b, rif.p.b, 1e-12L, "b");
    vicini(r.c, rif.p.c, 1e-12L, "c");
    vicini(r.d, rif.p.d, 1e-12L, "d");
    vicini(r.tx, rif.p.tx, 1e-4L, "tx");
    vicini(r.ty, rif.p.ty, 1e-4L, "ty");
    // An affine map has no single rotation or scale, and the reference leaves its defaults there.
    if (modello != Modello::Affine) {
        vicini(r.rotazione, rif.rotazione, 1e-9L, "rotazione");
        vicini(r.scala, rif.scala, 1e-12L, "scala");
        QVERIFY(r.rotazione >= 0 && r.rotazione < 400);
    }
    // Without noise the fit must also return the parameters that generated the points, which
    // checks stima independently of riferimento.
    if (!conRumore && modello != Modello::Affine) {
        vicini(r.rotazione, rotazione, 1e-9L, "rotazione vera");
        vicini(r.scala, scala, 1e-12L, "scala vera");
    }
    if (!conRumore) {
        vicini(r.tx, vero.tx, 1e-6L, "tx vera");
        vicini(r.ty, vero.ty, 1e-6L, "ty vera");
    }

    // Residuals, their statistics and the points moved.
    QCOMPARE(r.righe.size(), size_t(punti));
    QCOMPARE(r.ridondanza, 2 * punti - (modello == Modello::Rigida ? 3 : modello == Modello::Similitudine ? 4 : 6));
    Esteso vv = 0;
    for (int i = 0; i < punti; ++i) {
        vicini(r.righe[i].dX, rif.residui[i].X, 1e-7L, "residuo X");
        vicini(r.righe[i].dY, rif.residui[i].Y, 1e-7L, "residuo Y");
        // The two components are the same residual on turned axes, so the length must not change.
        vicini(std::hypot(r.righe[i].longitudinale, r.righe[i].trasversale), std::hypot(r.righe[i].dX, r.righe[i].dY),
               1e-9L, "longitudinale e trasversale");
        // Moving the local point with applica must leave exactly the reported residual, which ties
        // the sign and the parameters together.
        const TPuntoXY mossa = applica(r, loc[i]);
        vicini(map[i].X - mossa.X, rif.residui[i].X, 1e-7L, "punto trasformato X");
        vicini(map[i].Y - mossa.Y, rif.residui[i].Y, 1e-7L, "punto trasformato Y");
        vv += rif.residui[i].X * rif.residui[i].X + rif.residui[i].Y * rif.residui[i].Y;
    }
    QVERIFY(r.rms);
    // The RMS divides by the number of points, sigma zero by the redundancy: for 6 points in the
    // rigid case, by 6 and by 9.
    vicini(*r.rms, std::sqrt(vv / punti), 1e-7L, "RMS");
    QCOMPARE(bool(r.sigmaZero), bool(rif.sigmaZero));
    if (rif.sigmaZero) {
        QVERIFY(r.avvisi.isEmpty());
        vicini(*r.sigmaZero, *rif.sigmaZero, 1e-7L, "sigma zero");
        QVERIFY(r.sigmaTx && r.sigmaTy);
        // The relative term is for far origins: with a lever of 5 000 000 m, an angular sigma of
        // 1e-5 rad is already 50 m.
        vicini(*r.sigmaTx, *rif.sigmaTx, 1e-7L + 1e-9L * *rif.sigmaTx, "sigma tx");
        vicini(*r.sigmaTy, *rif.sigmaTy, 1e-7L + 1e-9L * *rif.sigmaTy, "sigma ty");
        if (rif.sigmaRotazione) {
            QVERIFY(r.sigmaRotazione);
            vicini(*r.sigmaRotazione, *rif.sigmaRotazione, 1e-9L, "sigma rotazione");
        }
        if (rif.sigmaScala) {
            QVERIFY(r.sigmaScala);
            vicini(*r.sigmaScala, *rif.sigmaScala, 1e-12L, "sigma scala");
        }
    } else {
        // Nothing checks a result without redundancy, and the window says so.
        QVERIFY(!r.sigmaTx && !r.sigmaRotazione);
        QVERIFY(r.avvisi.join(QLatin1Char(' ')).contains(QLatin1String("nulla li controlla")));
    }
}

void TestTrasformazione::rifiuti_data()
{
    QTest::addColumn<Modello>("modello");
    QTest::addColumn<QList<QPointF>>("locali");
    QTest::addColumn<QString>("motivo");
    // Each point gives two equations, so 3 or 4 unknowns need at least 2 points and the 6 affine
    // ones at least 3.
    QTest::newRow("un punto solo") << Modello::Rigida << QList<QPointF>{{0, 0}} << QStringLiteral("almeno 2");
    QTest::newRow("affine con 2 punti") << Modello::Affine << QList<QPointF>{{0, 0}, {10, 0}}
                                        << QStringLiteral("almeno 3");
    QTest::newRow("punti coincidenti") << Modello::Similitudine << QList<QPointF>{{5, 5}, {5, 5}, {5, 5}}
                                       << QStringLiteral("coincidono");
    // Four points satisfy the count, but all have X = Y, which leaves the coefficients across that
    // line undetermined.
    QTest::newRow("affine su punti allineati")
        << Modello::Affine << QList<QPointF>{{0, 0}, {10, 10}, {20, 20}, {35, 35}} << QStringLiteral("allineati");
}

void TestTrasformazione::rifiuti()
{
    QFETCH(Modello, modello);
    QFETCH(QList<QPointF>, locali);
    QFETCH(QString, motivo);
    // The excluded pair added after the loop would lift the single-point row to the required 2 and
    // take the aligned row off its line, if stima counted it.
    std::vector<Coppia> coppie;
    for (const QPointF &p : locali)
        coppie.push_back({QStringLiteral("P"), {p.x(), p.y()}, {p.x() + 100, p.y() + 0.5L * p.x()}, true});
    // A point left out counts for nothing.
    coppie.push_back({QStringLiteral("escluso"), {500, 700}, {600, 800}, false});
    try {
        stima(modello, coppie);
        QFAIL("accettato");
    } catch (const Errore &e) {
        QVERIFY2(e.testo().contains(motivo), qPrintable(e.testo()));
    }
}

void TestTrasformazione::erroreGrossolanoNominato()
{
    // Five fiducial points, the third with 40 cm on X: it is the worst, it
    // alone is beyond the urban tolerance, and leaving it out brings the
    // others back to the millimetres.
    const Parametri vero = simile(58.123, 1, 1000, 2000);
    const std::vector<TPuntoXY> loc = sparsi({0, 0}, 5, 150);
    std::vector<Coppia> coppie;
    for (int i = 0; i < 5; ++i) {
        TPuntoXY m = muovi(vero, loc[i]);
        // A third of the usual noise, at most 2 mm, keeps the 40 cm error clearly apart from the
        // rest.
        m.X += rumore(i, 0) / 3;
        if (i == 2)
            m.X += 0.40L;
        coppie.push_back({QStringLiteral("F%1").arg(i + 1), loc[i], m, true});
    }
    Risultato r = stima(Modello::Rigida, coppie);
    // peggiore is an index from 0, so 2 is the point named F3.
    QCOMPARE(r.peggiore, 2);
    applicaTolleranza(r, coppie, rilievo::Zona::Urbana);
    QCOMPARE(r.fuoriTolleranza.size(), 1);
    QVERIFY2(r.fuoriTolleranza[0].startsWith(QLatin1String("F3:")), qPrintable(r.fuoriTolleranza[0]));
    QVERIFY(r.righe[2].fuori);

    coppie[2].attivo = false;
    // stima returns a fresh result, so the tolerance check has to be applied again to it.
    r = stima(Modello::Rigida, coppie);
    QCOMPARE(r.usati, 4);
    QVERIFY(*r.rms < 0.003L);
    QVERIFY(std::abs(r.righe[2].dX - 0.40L) < 0.005L); // still shown, left out
    QVERIFY(r.peggiore != 2);
    applicaTolleranza(r, coppie, rilievo::Zona::Urbana);
    // Holds only when the list has exactly one entry. value(0) gives an empty string on an empty
    // list, so the comparison fails before the index below is used.
    QCOMPARE(r.fuoriTolleranza, QStringList{r.fuoriTolleranza.value(0)});
    QVERIFY(r.fuoriTolleranza[0].contains(QLatin1String("(escluso)")));
}

void TestTrasformazione::coppiePerNome()
{
    const std::vector<PuntoNominato> locali = {{"A", {1, 2}}, {"B", {3, 4}}, {"C", {5, 6}}, {"d", {7, 8}}};
    std::vector<PuntoNominato> mappa = {{"D", {0, 0}}, {"C", {50, 60}}, {"A", {10, 20}}, {"A", {10, 20}}};
    // The namespace must be written out: inside this method the bare name finds the test slot.
    // Pairs follow the order of the local points, A before C, although the map lists C first.
    const auto c = trasforma::coppiePerNome(locali, mappa);
    QCOMPARE(c.size(), size_t(2)); // "d" is not "D"; a repeated identical point is one
    QCOMPARE(c[0].nome, QStringLiteral("A"));
    QCOMPARE(double(c[0].mappa.Y), 20.0);
    QCOMPARE(c[1].nome, QStringLiteral("C"));
    QCOMPARE(double(c[1].locale.X), 5.0);

    // A name twice with different coordinates is refused, never picked.
    mappa.push_back({"C", {50, 60.01L}});
    QVERIFY_THROWS_EXCEPTION(Errore, trasforma::coppiePerNome(locali, mappa));
    // Removes the conflicting C, so that only the doubled local name can cause the next exception.
    // A local name may not repeat even with identical coordinates, unlike one in the map.
    mappa.pop_back();
    std::vector<PuntoNominato> doppi = locali;
    doppi.push_back({"A", {1, 2}});
    QVERIFY_THROWS_EXCEPTION(Errore, trasforma::coppiePerNome(doppi, mappa));
}

QTEST_GUILESS_MAIN(TestTrasformazione)
#include "tst_trasformazione.moc"
