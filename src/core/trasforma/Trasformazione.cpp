/*
 * Estimates by least squares the rigid, similarity or affine transformation that carries local
 * points onto map points, and judges how well it fits. coppiePerNome pairs the two sets by name,
 * stima solves for the parameters around the centroids, and applica then moves a point with the
 * stored result. applicaTolleranza and riepilogo read the residual rows by index, so they need the
 * same list of pairs, in the same order, that stima was given. Angles are solved in radians and
 * stored in gon.
 */
#include "trasforma/Trasformazione.h"

#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <Eigen/Dense>

#include <QHash>
#include <QSet>
#include <cmath>

namespace trasforma {

namespace {

using Matrice = Eigen::Matrix<Esteso, Eigen::Dynamic, Eigen::Dynamic>;
using Vettore = Eigen::Matrix<Esteso, Eigen::Dynamic, 1>;

// Half a turn is pi radians or 200 gon, so one radian is about 63.662 gon.
constexpr Esteso GonPerRadiante = 200 / PiGreco;

// Must agree with the number of columns progetta fills for each model, since it sizes the matrix,
// the parameter vector and the redundancy.
int incognite(Modello m)
{
    switch (m) {
    case Modello::Rigida:
        return 3;
    case Modello::Similitudine:
        return 4;
    case Modello::Affine:
        return 6;
    }
    return 0;
}

// Angle from the X axis towards Y, in gon: the vector (0, 1) gives pi/2 radians, that is 100 gon.
// atan2 is negative for a negative y, hence the reduction to the turn.
Esteso direzione(Esteso x, Esteso y)
{
    return rilievo::riduciGiro(std::atan2(y, x) * GonPerRadiante);
}

QString metri(Esteso v)
{
    return numeri::fisso(v, 3);
}

// Design matrix and misclosures of the reduced points for the parameters
// theta: [tX, tY, alpha] (rigid), [tX, tY, p, q] (similarity), [tX, tY, a, b,
// c, d] (affine), around the centroids.
void progetta(Modello m, const Vettore &theta, const std::vector<TPuntoXY> &u, const std::vector<TPuntoXY> &U,
              Matrice &A, Vettore &l)
{
    const int n = int(u.size());
    const int k = incognite(m);
    // Point i owns two rows, 2i for its X equation and 2i+1 for its Y one. Clearing the matrix
    // matters because callers pass the same A again and the cases below write only the nonzero
    // entries.
    A.setZero(2 * n, k);
    l.resize(2 * n);
    for (int i = 0; i < n; ++i) {
        const Esteso x = u[i].X, y = u[i].Y;
        A(2 * i, 0) = 1;
        A(2 * i + 1, 1) = 1;
        Esteso cx = 0, cy = 0;
        switch (m) {
        // The one model that is not linear in its parameters: column 2 holds the derivatives with
        // respect to the angle at the current theta, so A is valid only there and is rebuilt at
        // each iteration.
        case Modello::Rigida: {
            const Esteso s = std::sin(theta(2)), c = std::cos(theta(2));
            cx = theta(0) + c * x - s * y;
            cy = theta(1) + s * x + c * y;
            A(2 * i, 2) = -s * x - c * y;
            A(2 * i + 1, 2) = c * x - s * y;
            break;
        }
        case Modello::Similitudine:
            cx = theta(0) + theta(2) * x - theta(3) * y;
            cy = theta(1) + theta(3) * x + theta(2) * y;
            A(2 * i, 2) = x;
            A(2 * i, 3) = -y;
            A(2 * i + 1, 2) = y;
            A(2 * i + 1, 3) = x;
            break;
        case Modello::Affine:
            cx = theta(0) + theta(2) * x + theta(3) * y;
            cy = theta(1) + theta(4) * x + theta(5) * y;
            A(2 * i, 2) = x;
            A(2 * i, 3) = y;
            A(2 * i + 1, 4) = x;
            A(2 * i + 1, 5) = y;
            break;
        }
        // Observed minus computed. For the two linear models with theta at zero the computed part
        // vanishes and l is simply the reduced map coordinates.
        l(2 * i) = U[i].X - cx;
        l(2 * i + 1) = U[i].Y - cy;
    }
}

// The linear part of the parameters as a, b, c, d.
void matrice(Modello m, const Vettore &t, Risultato &r)
{
    // The convention is X' = aX + bY and Y' = cX + dY, which puts the minus sign on b. A rigid
    // rotation of 100 gon gives a = 0, b = -1, c = 1, d = 0 and carries (1, 0) to (0, 1).
    switch (m) {
    case Modello::Rigida:
        r.a = std::cos(t(2));
        r.b = -std::sin(t(2));
        r.c = std::sin(t(2));
        r.d = std::cos(t(2));
        break;
    case Modello::Similitudine:
        r.a = t(2);
        r.b = -t(3);
        r.c = t(3);
        r.d = t(2);
        break;
    case Modello::Affine:
        r.a = t(2);
        r.b = t(3);
        r.c = t(4);
        r.d = t(5);
        break;
    }
}

} // namespace

QString nomeModello(Modello modello)
{
    switch (modello) {
    case Modello::Rigida:
        return QStringLiteral("Rototraslazione rigida (scala 1)");
    case Modello::Similitudine:
        return QStringLiteral("Similitudine (4 parametri, con scala)");
    case Modello::Affine:
        return QStringLiteral("Affine (6 parametri)");
    }
    return {};
}

// Each point gives two equations: two points give four, enough for 3 or 4 unknowns, while the 6 of
// the affine need three points.
int puntiMinimi(Modello modello)
{
    return modello == Modello::Affine ? 3 : 2;
}

// Works in reduced coordinates: active pairs are collected, checked for degenerate layouts and
// solved through the normal equations. Accuracies and residuals are then derived from that
// solution. Throws Errore when there are too few active pairs, when one is not finite, or when the
// layout leaves a parameter undetermined.
Risultato stima(Modello modello, const std::vector<Coppia> &coppie)
{
    Risultato r;
    r.modello = modello;
    std::vector<TPuntoXY> locali, mappa;
    for (const Coppia &c : coppie) {
        // Excluded pairs have no part in the estimate, but they still get a residual row further
        // down, so that righe stays parallel to coppie.
        if (!c.attivo)
            continue;
        if (!std::isfinite(c.locale.X) || !std::isfinite(c.locale.Y) || !std::isfinite(c.mappa.X) ||
            !std::isfinite(c.mappa.Y))
            throw Errore(QStringLiteral("Il punto comune %1 non ha coordinate finite").arg(c.nome));
        locali.push_back(c.locale);
        mappa.push_back(c.mappa);
    }
    const int n = int(locali.size());
    r.usati = n;
    if (n < puntiMinimi(modello))
        throw Errore(QStringLiteral("%1: servono almeno %2 punti comuni attivi, ce ne sono %3")
                         .arg(nomeModello(modello), QString::number(puntiMinimi(modello)), QString::number(n)));

    for (int i = 0; i < n; ++i) {
        r.baricentroLocale.X += locali[i].X / n;
        r.baricentroLocale.Y += locali[i].Y / n;
        r.baricentroMappa.X += mappa[i].X / n;
        r.baricentroMappa.Y += mappa[i].Y / n;
    }
    std::vector<TPuntoXY> u(n), U(n);
    // Second moments of the reduced points, used just for the degeneracy tests below.
    Esteso sxx = 0, sxy = 0, syy = 0, SU = 0;
    for (int i = 0; i < n; ++i) {
        u[i] = {locali[i].X - r.baricentroLocale.X, locali[i].Y - r.baricentroLocale.Y};
        U[i] = {mappa[i].X - r.baricentroMappa.X, mappa[i].Y - r.baricentroMappa.Y};
        sxx += u[i].X * u[i].X;
        sxy += u[i].X * u[i].Y;
        syy += u[i].Y * u[i].Y;
        SU += U[i].X * U[i].X + U[i].Y * U[i].Y;
    }
    // Points closer than a tenth of a millimetre to their centroid give no
    // direction.
    if (sxx + syy < 1e-8L * n || SU < 1e-8L * n)
        throw Errore(QStringLiteral("I punti comuni coincidono: nessuna rotazione si può ricavare"));
    // The left side is the determinant of the scatter matrix, zero for points on a line; dividing
    // by the squared trace would make it independent of the size of the network. Points (-1,-1),
    // (0,0), (1,1) give 2*2 - 2*2 = 0 and are refused. The limit corresponds to a spread across
    // the line of about 1/100000 of that along it. The other models accept aligned points.
    if (modello == Modello::Affine && sxx * syy - sxy * sxy <= 1e-10L * (sxx + syy) * (sxx + syy))
        throw Errore(QStringLiteral("Affine: i punti comuni sono allineati, le due scale non si possono ricavare"));

    const int k = incognite(modello);
    Vettore theta = Vettore::Zero(k);
    Matrice A;
    Vettore l;
    if (modello == Modello::Rigida) {
        // A start from the similarity, then Gauss-Newton on the angle.
        Vettore t0 = Vettore::Zero(4);
        // With theta at zero the similarity is solved in one step, giving p = s(2) and q = s(3).
        // Their ratio fixes the angle and the scale is dropped. Starting near the solution keeps
        // the iteration from settling on a wrong angle.
        progetta(Modello::Similitudine, t0, u, U, A, l);
        const Vettore s = (A.transpose() * A).ldlt().solve(A.transpose() * l);
        theta(2) = std::atan2(s(3), s(2));
        // At most twenty corrections, ended early once the angle stops moving; if the limit is
        // reached, the last theta stands without an error.
        for (int it = 0; it < 20; ++it) {
            progetta(modello, theta, u, U, A, l);
            const Vettore dt = (A.transpose() * A).ldlt().solve(A.transpose() * l);
            theta += dt;
            if (std::abs(dt(2)) < 1e-18L)
                break;
        }
    } else {
        // Linear models need a single solution. It is assigned to theta, not added, which is right
        // because progetta was evaluated at zero.
        progetta(modello, theta, u, U, A, l);
        theta = (A.transpose() * A).ldlt().solve(A.transpose() * l);
    }
    // A and l still belong to the parameters before the last solution, so both are rebuilt before
    // residuals and accuracies are taken from them.
    progetta(modello, theta, u, U, A, l); // l: the residuals at the solution
    const Matrice N = A.transpose() * A;
    // The inverse of the normal matrix: multiplied by the square of sigma zero it gives the
    // variances and covariances of theta.
    const Matrice Q = N.ldlt().solve(Matrice::Identity(k, k));

    matrice(modello, theta, r);
    // Translation for full coordinates, as in X' = tx + aX + bY, obtained by expanding the reduced
    // form. It must come before theta(0) and theta(1) are added to baricentroMappa, or they would
    // be counted twice. With no rotation, scale 1 and centroids at X 100 and 1100, tx is 1000.
    r.tx = r.baricentroMappa.X + theta(0) - (r.a * r.baricentroLocale.X + r.b * r.baricentroLocale.Y);
    r.ty = r.baricentroMappa.Y + theta(1) - (r.c * r.baricentroLocale.X + r.d * r.baricentroLocale.Y);
    // Kept in the reduced form applica uses.
    r.baricentroMappa.X += theta(0);
    r.baricentroMappa.Y += theta(1);
    const Esteso xc = r.baricentroLocale.X, yc = r.baricentroLocale.Y;

    switch (modello) {
    case Modello::Rigida:
        r.rotazione = rilievo::riduciGiro(theta(2) * GonPerRadiante);
        break;
    case Modello::Similitudine:
        r.rotazione = direzione(theta(2), theta(3));
        r.scala = std::hypot(theta(2), theta(3));
        break;
    case Modello::Affine:
        // The column (a, c) is the image of the local X axis and (b, d) that of the Y axis: their
        // lengths are the two scales. The Y axis lies 100 gon past X, so that much is taken off;
        // the identity then gives rotation 0 for both.
        r.scalaX = std::hypot(r.a, r.c);
        r.scalaY = std::hypot(r.b, r.d);
        r.rotazioneX = direzione(r.a, r.c);
        r.rotazioneY = rilievo::riduciGiro(direzione(r.b, r.d) - 100);
        break;
    }

    // Two equations for each point less the unknowns: three points leave 3 for the rigid model, 2
    // for the similarity and 0 for the affine.
    r.ridondanza = 2 * n - k;
    Esteso vv = 0;
    for (int i = 0; i < 2 * n; ++i)
        vv += l(i) * l(i);
    // Divided by the number of points, not of coordinates, so it measures the error in position.
    // With a sum of squares of 0.0012 and three points it is 0.02 m, while sigma zero of a
    // similarity, with redundancy 2, is about 0.0245 m.
    r.rms = std::sqrt(vv / n);
    if (r.ridondanza > 0) {
        const Esteso s0 = std::sqrt(vv / r.ridondanza);
        r.sigmaZero = s0;
        // The translations of the origin through the centroid's lever.
        Matrice J = Matrice::Zero(2, k);
        // J holds the derivatives of tx and ty with respect to theta. An uncertain rotation weighs
        // on them in proportion to the centroid's distance from the origin: 0.00001 radians at
        // 1000 m is already 1 cm.
        J(0, 0) = 1;
        J(1, 1) = 1;
        switch (modello) {
        case Modello::Rigida:
            J(0, 2) = std::sin(theta(2)) * xc + std::cos(theta(2)) * yc;
            J(1, 2) = -std::cos(theta(2)) * xc + std::sin(theta(2)) * yc;
            r.sigmaRotazione = s0 * std::sqrt(Q(2, 2)) * GonPerRadiante;
            break;
        case Modello::Similitudine: {
            J(0, 2) = -xc;
            J(0, 3) = yc;
            J(1, 2) = -yc;
            J(1, 3) = -xc;
            // Scale and angle are functions of p and q, s = sqrt(p² + q²) and atan2(q, p). The
            // rows of Js are their derivatives, through which Q is carried to the variances of the
            // two.
            const Esteso p = theta(2), q = theta(3), s2 = p * p + q * q, s = std::sqrt(s2);
            Matrice Js(2, k);
            Js.setZero();
            Js(0, 2) = p / s;
            Js(0, 3) = q / s;
            Js(1, 2) = -q / s2;
            Js(1, 3) = p / s2;
            const Matrice Cs = Js * Q * Js.transpose();
            r.sigmaScala = s0 * std::sqrt(Cs(0, 0));
            r.sigmaRotazione = s0 * std::sqrt(Cs(1, 1)) * GonPerRadiante;
            break;
        }
        case Modello::Affine:
            J(0, 2) = -xc;
            J(0, 3) = -yc;
            J(1, 4) = -xc;
            J(1, 5) = -yc;
            break;
        }
        // Includes the covariances between shifts and linear part, as Q is used whole; its
        // diagonal gives the variances of tx and ty before scaling by s0.
        const Matrice Ct = J * Q * J.transpose();
        r.sigmaTx = s0 * std::sqrt(Ct(0, 0));
        r.sigmaTy = s0 * std::sqrt(Ct(1, 1));
    } else {
        r.avvisi << QStringLiteral("Nessuna ridondanza: i punti comuni bastano appena a ricavare i parametri e "
                                   "nulla li controlla (residui nulli, nessuno scarto quadratico).");
    }

    // Below any residual length, so that the first active pair is taken even with a residual of
    // exactly zero. On a tie the earlier pair stays.
    Esteso peggiore = -1;
    // Position among the active pairs alone, which is how the rows of l are ordered; the index i
    // also counts the excluded ones.
    int attivi = 0;
    for (size_t i = 0; i < coppie.size(); ++i) {
        const Coppia &c = coppie[i];
        Residuo e;
        e.attivo = c.attivo;
        // For an excluded pair this is the residual that is kept: it shows how far the point falls
        // from a transformation it did not influence.
        const TPuntoXY t = applica(r, c.locale);
        e.dX = c.mappa.X - t.X;
        e.dY = c.mappa.Y - t.Y;
        if (c.attivo) {
            // The same from the reduced form, without the cancellation of
            // large coordinates.
            e.dX = l(2 * attivi);
            e.dY = l(2 * attivi + 1);
            ++attivi;
        }
        const Esteso ux = c.mappa.X - r.baricentroMappa.X, uy = c.mappa.Y - r.baricentroMappa.Y;
        e.distanzaBaricentro = std::hypot(ux, uy);
        // A point on the centroid is taken as looking north.
        const Esteso ex = e.distanzaBaricentro > 1e-9L ? ux / e.distanzaBaricentro : 1;
        const Esteso ey = e.distanzaBaricentro > 1e-9L ? uy / e.distanzaBaricentro : 0;
        // Components along the line from the centroid to the point and across it, the positive
        // side being 100 gon past that direction. For a point due east, with dX 0.03 and dY 0.01,
        // they are 0.01 and -0.03.
        e.longitudinale = e.dX * ex + e.dY * ey;
        e.trasversale = -e.dX * ey + e.dY * ex;
        const Esteso m = std::hypot(e.dX, e.dY);
        if (c.attivo && m > peggiore) {
            peggiore = m;
            r.peggiore = int(i);
        }
        r.righe.push_back(e);
    }
    return r;
}

// Equivalent to using tx and ty, but the linear part multiplies distances from the centroid
// instead of full coordinates, which loses fewer digits. Needs a result already filled by stima,
// whose map centroid includes the estimated shift.
TPuntoXY applica(const Risultato &r, TPuntoXY p)
{
    const Esteso x = p.X - r.baricentroLocale.X, y = p.Y - r.baricentroLocale.Y;
    return {r.baricentroMappa.X + r.a * x + r.b * y, r.baricentroMappa.Y + r.c * x + r.d * y};
}

// Can be run again with another zone, as the list is cleared and each flag rewritten. The
// allowance depends on the point's distance from the centroid, and a residual exactly equal to it
// passes. Excluded pairs are tested too and marked in the message.
void applicaTolleranza(Risultato &r, const std::vector<Coppia> &coppie, rilievo::Zona zona)
{
    r.fuoriTolleranza.clear();
    for (size_t i = 0; i < r.righe.size() && i < coppie.size(); ++i) {
        Residuo &e = r.righe[i];
        const Esteso scarto = std::hypot(e.dX, e.dY);
        const Esteso ammessa = rilievo::tolleranza(zona, e.distanzaBaricentro);
        e.fuori = scarto > ammessa;
        if (e.fuori)
            r.fuoriTolleranza << QStringLiteral("%1%2: scarto %3 m oltre la tolleranza di %4 m")
                                     .arg(coppie[i].nome, e.attivo ? QString() : QStringLiteral(" (escluso)"),
                                          metri(scarto), metri(ammessa));
    }
}

std::vector<Coppia> coppiePerNome(const std::vector<PuntoNominato> &locali, const std::vector<PuntoNominato> &mappa)
{
    // A name given twice with different coordinates is no common point one
    // may pick silently.
    QHash<QString, TPuntoXY> inMappa;
    // Recorded without throwing, because an ambiguous reference name matters only if a local point
    // uses it. P1 given twice at (10, 20) is accepted; at (10, 20) and (10, 21) it is ambiguous.
    QSet<QString> ambigui;
    for (const PuntoNominato &p : mappa) {
        const auto it = inMappa.constFind(p.nome);
        if (it == inMappa.cend())
            inMappa.insert(p.nome, p.punto);
        else if (it->X != p.punto.X || it->Y != p.punto.Y)
            ambigui.insert(p.nome);
    }
    std::vector<Coppia> coppie;
    QSet<QString> visti;
    for (const PuntoNominato &p : locali) {
        const auto it = inMappa.constFind(p.nome);
        if (it == inMappa.cend())
            continue;
        if (ambigui.contains(p.nome))
            throw Errore(QStringLiteral("Il punto %1 compare più volte fra i punti di riferimento con coordinate "
                                        "diverse: quale usare va deciso prima")
                             .arg(p.nome));
        // Stricter than for the reference points: a repeated local name that has a match is
        // refused even when its coordinates are equal.
        if (visti.contains(p.nome))
            throw Errore(QStringLiteral("Il punto %1 compare più volte fra i punti da trasformare: quale usare va "
                                        "deciso prima")
                             .arg(p.nome));
        visti.insert(p.nome);
        // Pairs follow the order of the local points and start out active.
        coppie.push_back({p.nome, p.punto, *it, true});
    }
    return coppie;
}

} // namespace trasforma

namespace trasforma {

namespace {

QString piuMeno(const std::optional<Esteso> &sigma, Esteso fattore, int decimali, const QString &unita)
{
    if (!sigma)
        return QString();
    return QStringLiteral(" ± %1 %2").arg(numeri::fisso(*sigma * fattore, decimali), unita);
}

} // namespace

// Builds the text line by line according to the model. coppie supplies just the name of the worst
// point.
QString riepilogo(const Risultato &r, const std::vector<Coppia> &coppie)
{
    QStringList righe;
    righe << nomeModello(r.modello);
    const QString cc = QStringLiteral("cc"), m = QStringLiteral("m");
    if (r.modello != Modello::Affine)
        righe << QStringLiteral("Rotazione: %1 gon%2")
                     .arg(numeri::fisso(r.rotazione, 5), piuMeno(r.sigmaRotazione, rilievo::CcPerGon, 1, cc));
    // The difference from 1 in parts per million: a scale of 1.000025 reads as 25.0 ppm.
    if (r.modello == Modello::Similitudine)
        righe << QStringLiteral("Scala: %1 (%2 ppm)%3")
                     .arg(numeri::fisso(r.scala, 8), numeri::fisso((r.scala - 1) * 1e6L, 1),
                          piuMeno(r.sigmaScala, 1e6L, 1, QStringLiteral("ppm")));
    if (r.modello == Modello::Affine) {
        righe << QStringLiteral("Asse X: rotazione %1 gon, scala %2 (%3 ppm)")
                     .arg(numeri::fisso(r.rotazioneX, 5), numeri::fisso(r.scalaX, 8),
                          numeri::fisso((r.scalaX - 1) * 1e6L, 1));
        righe << QStringLiteral("Asse Y: rotazione %1 gon, scala %2 (%3 ppm)")
                     .arg(numeri::fisso(r.rotazioneY, 5), numeri::fisso(r.scalaY, 8),
                          numeri::fisso((r.scalaY - 1) * 1e6L, 1));
        righe << QStringLiteral("X' = tX %1 X %2 Y;  Y' = tY %3 X %4 Y")
                     .arg(QStringLiteral("+ ") + numeri::fisso(r.a, 9), QStringLiteral("+ ") + numeri::fisso(r.b, 9),
                          QStringLiteral("+ ") + numeri::fisso(r.c, 9), QStringLiteral("+ ") + numeri::fisso(r.d, 9));
    }
    righe << QStringLiteral("Traslazione: tX = %1 m%2;  tY = %3 m%4")
                 .arg(numeri::fisso(r.tx, 4), piuMeno(r.sigmaTx, 1, 4, m), numeri::fisso(r.ty, 4),
                      piuMeno(r.sigmaTy, 1, 4, m));
    QString statistiche = QStringLiteral("Punti comuni usati: %1, ridondanza %2")
                              .arg(QString::number(r.usati), QString::number(r.ridondanza));
    if (r.sigmaZero)
        statistiche += QStringLiteral(";  sigma zero %1 m;  scarto quadratico medio %2 m")
                           .arg(numeri::fisso(*r.sigmaZero, 4), numeri::fisso(r.rms.value_or(0), 4));
    righe << statistiche;
    // Without redundancy the residuals are mere rounding, so naming a worst point would mean
    // nothing. The index is also checked against coppie before it is used.
    if (r.ridondanza > 0 && r.peggiore >= 0 && size_t(r.peggiore) < coppie.size()) {
        const Residuo &e = r.righe[size_t(r.peggiore)];
        righe << QStringLiteral("Scarto maggiore: %1 (%2 m)")
                     .arg(coppie[size_t(r.peggiore)].nome, numeri::fisso(std::hypot(e.dX, e.dY), 4));
    }
    return righe.join(QLatin1Char('\n'));
}

} // namespace trasforma
