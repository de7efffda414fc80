/*
 * Turns an adjusted network into plain drawing data and works out the round figures it is drawn
 * with. schemaRete copies the points first, because sightings and legs are stored as positions in
 * that list, and picks the ellipse factor last, once every point is in. contornoEllisse then
 * applies a factor to one point at a time, and legenda puts the network's own into words. The
 * paper scale follows from the points' extent and the sheet alone, not from the ellipses.
 */
#include "schizzo/SchemaRete.h"

#include "numeri/NumeriTesto.h"
#include "poligonale/Poligonale.h"
#include "schizzo/Vista.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace schizzo {

namespace {

// The paper's round figures: 1, 2, 2.5 or 5 times a power of ten.
constexpr double Tondi[] = {1, 2, 2.5, 5, 10};

double potenza(double x)
{
    // x must be above zero. 340 has a logarithm of about 2.53, so it gives 100.
    return std::pow(10.0, std::floor(std::log10(x)));
}

// The smallest not below x.
double tondoCartaSopra(double x)
{
    // For 340, p is 100 and 500 is the first figure to reach it. The slack of 1e-12 keeps a value
    // that is a rounding error above its round figure from jumping to the next one.
    const double p = potenza(x);
    for (double m : Tondi)
        if (m * p >= x * (1 - 1e-12))
            return m * p;
    return 10 * p;
}

// The largest not above x.
double tondoCartaSotto(double x)
{
    // Tried from the largest down: for 340, 1000 and 500 are too much and 250 is taken.
    const double p = potenza(x);
    for (auto m = std::rbegin(Tondi); m != std::rend(Tondi); ++m)
        if (*m * p <= x * (1 + 1e-12))
            return *m * p;
    return p;
}

double latoMaggiore(const QRectF &r)
{
    // At least 1 m, so that points all in one place still give a length to scale by.
    return std::max({r.width(), r.height(), 1.0});
}

QRectF limitiDi(const std::vector<PuntoSchema> &punti)
{
    if (punti.empty())
        return {};
    double e0 = punti.front().terreno.x(), e1 = e0, n0 = punti.front().terreno.y(), n1 = n0;
    for (const PuntoSchema &p : punti) {
        e0 = std::min(e0, p.terreno.x());
        e1 = std::max(e1, p.terreno.x());
        n0 = std::min(n0, p.terreno.y());
        n1 = std::max(n1, p.terreno.y());
    }
    // The rectangle's top is the south and its bottom the north, which keeps the height from being
    // negative.
    return QRectF(QPointF(e0, n0), QPointF(e1, n1));
}

} // namespace

QRectF SchemaRete::limiti() const
{
    return limitiDi(punti);
}

QString SchemaRete::legenda() const
{
    const bool ellissi = std::any_of(punti.begin(), punti.end(), [](const PuntoSchema &p) { return p.ellisseA > 0; });
    if (!ellissi)
        return QStringLiteral("Nessuna ellisse d'errore: nessun punto nuovo compensato");
    if (ingrandimento == 1)
        return QStringLiteral("Ellissi d'errore standard in scala, non ingrandite");
    return QStringLiteral("Ellissi d'errore standard ingrandite %1 volte").arg(numeri::fisso(ingrandimento, 0));
}

double ingrandimentoEllissi(const std::vector<PuntoSchema> &punti)
{
    double aMax = 0;
    for (const PuntoSchema &p : punti)
        aMax = std::max(aMax, p.ellisseA);
    // No ellipse, or an infinite semi-axis, gives nothing to scale by.
    if (!(aMax > 0) || !std::isfinite(aMax))
        return 1;
    // With a longer side of 300 m and a largest semi-axis of 0.012 m, 300 / 30 / 0.012 is about
    // 833, rounded down to 500: the semi-axis is drawn 6 m long. Below 1 the ellipses stay at
    // their true size and are not shrunk.
    const double fattore = latoMaggiore(limitiDi(punti)) * FrazioneEllisse / aMax;
    return fattore < 1 ? 1 : tondoInferiore(fattore);
}

std::vector<QPointF> contornoEllisse(const PuntoSchema &p, double ingrandimento, int lati)
{
    std::vector<QPointF> c;
    if (!(p.ellisseA > 0) || lati < 3)
        return c;
    const double a = p.ellisseA * ingrandimento, b = p.ellisseB * ingrandimento;
    // 200 gon are half a turn, so a bearing of 100 gon puts the major axis due east.
    const double theta = p.ellisseAngolo * std::numbers::pi / 200;
    // The major axis along the bearing (east sin, north cos), the minor
    // one a right angle clockwise from it.
    const QPointF maggiore(std::sin(theta), std::cos(theta)), minore(std::cos(theta), -std::sin(theta));
    c.reserve(lati + 1);
    for (int i = 0; i <= lati; ++i) {
        // The remainder brings the last step back to angle 0, so the outline ends on exactly its
        // first point.
        const double t = 2 * std::numbers::pi * (i % lati) / lati;
        c.push_back(p.terreno + a * std::cos(t) * maggiore + b * std::sin(t) * minore);
    }
    return c;
}

SchemaRete schemaRete(const poligonale::Esito &e)
{
    SchemaRete s;
    QHash<QString, int> indice;
    s.punti.reserve(e.punti.size());
    for (const poligonale::PuntoRisultato &p : e.punti) {
        PuntoSchema q;
        q.nome = p.nome;
        q.terreno = QPointF(double(p.xy.Y), double(p.xy.X));
        q.noto = p.noto;
        q.stazione = p.stazione;
        if (!p.noto && std::isfinite(double(p.ellisseA)) && std::isfinite(double(p.ellisseB))) {
            q.ellisseA = double(p.ellisseA);
            q.ellisseB = double(p.ellisseB);
            q.ellisseAngolo = double(p.ellisseAngolo);
        }
        indice.insert(p.nome, int(s.punti.size()));
        s.punti.push_back(q);
    }
    const rilievo::Rete &r = e.rete.rete;
    const int quanti = int(s.punti.size());
    QSet<std::pair<int, int>> viste;
    for (const rilievo::MisuraRete &m : r.misure) {
        if (m.messa < 0 || m.messa >= int(r.messe.size()))
            continue;
        // These numbers are used directly as positions in s.punti, which must therefore keep the
        // order of e.punti.
        const int da = r.messe[size_t(m.messa)].stazione, a = m.punto;
        if (da < 0 || a < 0 || da >= quanti || a >= quanti || da == a)
            continue;
        // The ordered pair is only the key: a sighting from 5 to 2 after one from 2 to 5 is
        // dropped, and visuali keeps the direction met first.
        if (!viste.contains({std::min(da, a), std::max(da, a)})) {
            viste.insert({std::min(da, a), std::max(da, a)});
            s.visuali.emplace_back(da, a);
        }
    }
    for (qsizetype i = 0; i + 1 < e.figure.vertici.size(); ++i) {
        // A vertex whose name is not among the points loses the legs on both its sides; the others
        // stay.
        const auto da = indice.constFind(e.figure.vertici[i]), a = indice.constFind(e.figure.vertici[i + 1]);
        if (da != indice.cend() && a != indice.cend())
            s.lati.emplace_back(*da, *a);
    }
    s.ingrandimento = ingrandimentoEllissi(s.punti);
    return s;
}

double denominatoreSchema(const SchemaRete &s, double larghezzaMm, double altezzaMm)
{
    const QRectF l = s.limiti();
    const double est = std::max(l.width(), 1.0), nord = std::max(l.height(), 1.0);
    // 340 m by 300 m on 170 mm by 200 mm needs 2000 one way and 1500 the other; the larger fits
    // both, so 1:2000.
    return tondoCartaSopra(std::max(est * 1000 / larghezzaMm, nord * 1000 / altezzaMm));
}

double metriBarraSchema(double denominatore, double mmMassimi)
{
    // 60 mm at 1:2000 cover 120 m, so the bar is 100 m, 50 mm on paper.
    return tondoCartaSotto(mmMassimi * denominatore / 1000);
}

} // namespace schizzo
