/*
 * Maps ground metres to window pixels and back through a centre, a scale and a window size, and
 * picks the round lengths of the scale bar and the grid. adatta, zoom and sposta finish every
 * change in limita, so the conversions divide by a positive, finite scale. barraScala and griglia
 * only read the view: they turn a pixel length into metres, round it to 1, 2 or 5 times a power of
 * ten and map the result back to pixels.
 */
#include "schizzo/Vista.h"

#include "numeri/NumeriTesto.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace schizzo {
namespace {

// Reduces m times a power of ten p to a mantissa in [1, 10) without drifting
// at exact powers of ten.
void scomponi(double valore, double &mantissa, double &potenza)
{
    potenza = std::pow(10.0, std::floor(std::log10(valore)));
    mantissa = valore / potenza;
    // The logarithm of an exact power can land just below the whole number: 1000 may give a power
    // of 100 and a mantissa of 10, which becomes 1000 and 1 here.
    if (mantissa >= 10 * (1 - 1e-12)) {
        potenza *= 10;
        mantissa /= 10;
    } else if (mantissa < 1 - 1e-12) {
        potenza /= 10;
        mantissa *= 10;
    }
}

} // namespace

double tondoInferiore(double valore)
{
    double m = 0, p = 0;
    scomponi(valore, m, p);
    const double tolleranza = 1 + 1e-9;
    // The tolerance lets a mantissa a rounding error short of 5 count as 5. For 37 the mantissa
    // 3.7 passes only the test for 2, giving 20.
    if (m * tolleranza >= 5)
        return 5 * p;
    if (m * tolleranza >= 2)
        return 2 * p;
    return p;
}

double tondoSuperiore(double valore)
{
    double m = 0, p = 0;
    scomponi(valore, m, p);
    const double tolleranza = 1 - 1e-9;
    // Here the tolerance works downwards, so a hair above 1 stays 1. For 37 the mantissa 3.7 gives
    // 50; for 70 no test passes and the result is 100.
    if (m * tolleranza <= 1)
        return p;
    if (m * tolleranza <= 2)
        return 2 * p;
    if (m * tolleranza <= 5)
        return 5 * p;
    return 10 * p;
}

int decimaliPer(double passo)
{
    double m = 0, p = 0;
    scomponi(passo, m, p);
    // The power alone decides: 0.5 is 5 times 0.1, so one decimal; 20 has power 10, and the
    // negative count becomes 0.
    return std::max(0, -static_cast<int>(std::lround(std::log10(p))));
}

void Vista::adatta(const QRectF &limiti)
{
    // In a small window the margin shrinks to a quarter of the side, so half of it stays free for
    // the points.
    const double margineX = std::min(Margine, m_dimensione.width() / 4);
    const double margineY = std::min(Margine, m_dimensione.height() / 4);
    const double liberoX = std::max(1.0, m_dimensione.width() - 2 * margineX);
    const double liberoY = std::max(1.0, m_dimensione.height() - 2 * margineY);

    const QRectF r = limiti.normalized();
    m_centro = r.center();
    const double ampiezza = std::max(r.width(), r.height());
    // A span lost in the last digits of the coordinates is one place.
    const double rumore = 1e-9 * std::max({1.0, std::abs(m_centro.x()), std::abs(m_centro.y())});
    double scala = 0;
    if (ampiezza <= rumore) {
        scala = std::min(liberoX, liberoY) / LatoFisso;
    } else {
        // An axis without real extent sets no limit; at least one of the two does, or the branch
        // above would have run. With 500 by 300 free pixels, 100 by 50 metres allow 5 and 6, and
        // the smaller, 5, fits both.
        scala = std::numeric_limits<double>::max();
        if (r.width() > rumore)
            scala = std::min(scala, liberoX / r.width());
        if (r.height() > rumore)
            scala = std::min(scala, liberoY / r.height());
    }
    m_scala = scala;
    limita();
}

void Vista::limita()
{
    // clamp lets a NaN through, so this test has to come first.
    if (!std::isfinite(m_centro.x()) || !std::isfinite(m_centro.y()))
        m_centro = QPointF();
    m_centro = QPointF(std::clamp(m_centro.x(), -LimiteCoordinate, LimiteCoordinate),
                       std::clamp(m_centro.y(), -LimiteCoordinate, LimiteCoordinate));
    m_scala = std::isfinite(m_scala) ? std::clamp(m_scala, ScalaMinima, ScalaMassima) : 1.0;
}

void Vista::zoom(double fattore, QPointF schermo)
{
    if (!std::isfinite(fattore) || fattore <= 0 || !std::isfinite(schermo.x()) || !std::isfinite(schermo.y()))
        return;
    // Must be read before the scale changes, since aTerreno uses the current one.
    const QPointF fisso = aTerreno(schermo);
    m_scala = std::clamp(m_scala * fattore, ScalaMinima, ScalaMassima);
    const QPointF meta(m_dimensione.width() / 2, m_dimensione.height() / 2);
    // aSchermo solved for the centre with the scale already clamped, so the point holds still even
    // when the zoom stops at a bound. The signs differ because screen y grows downwards.
    m_centro = QPointF(fisso.x() - (schermo.x() - meta.x()) / m_scala, fisso.y() + (schermo.y() - meta.y()) / m_scala);
    limita();
}

void Vista::sposta(QPointF delta)
{
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return;
    // The centre moves against the drawing: 50 pixels to the right at 5 pixels per metre take it
    // 10 metres west.
    m_centro -= QPointF(delta.x() / m_scala, -delta.y() / m_scala);
    limita();
}

QRectF Vista::terrenoVisibile() const
{
    // Bottom left to top right gives a positive height; top() of the result is therefore the
    // southern edge.
    const QPointF a = aTerreno(QPointF(0, m_dimensione.height()));
    const QPointF b = aTerreno(QPointF(m_dimensione.width(), 0));
    return QRectF(a, b);
}

BarraScala barraScala(const Vista &v, double pixelMassimi)
{
    BarraScala b;
    // For 150 pixels at 2 pixels per metre, 75 metres round down to 50 and the bar is 100 pixels
    // long.
    b.metri = tondoInferiore(pixelMassimi / v.scala());
    b.pixel = b.metri * v.scala();
    b.testo = numeri::fisso(b.metri, decimaliPer(b.metri)) + QStringLiteral(" m");
    return b;
}

Griglia griglia(const Vista &v, double pixelMinimi)
{
    Griglia g;
    // Rounding up keeps the lines at least pixelMinimi apart: 80 pixels at 2 per metre are 40
    // metres, so the step is 50.
    g.passo = tondoSuperiore(pixelMinimi / v.scala());
    const int decimali = decimaliPer(g.passo);
    const QRectF t = v.terrenoVisibile();
    // Lines counted by an integer from the first multiple of the step: a
    // double beyond 2^53 would not advance by one.
    auto linee = [&](double da, double a, bool verticale, std::vector<LineaGriglia> &out) {
        const double primo = std::ceil(da / g.passo), ultimo = std::floor(a / g.passo);
        if (!std::isfinite(primo) || !std::isfinite(ultimo) || ultimo < primo)
            return;
        // Capped while still a double, because a huge count would not fit an int; lines past the
        // cap are dropped at the high end.
        const int quante = static_cast<int>(std::min(ultimo - primo, double(MassimoLineeGriglia - 1))) + 1;
        out.reserve(quante);
        for (int i = 0; i < quante; ++i) {
            const double valore = (primo + i) * g.passo;
            const QPointF s = v.aSchermo(verticale ? QPointF(valore, 0) : QPointF(0, valore));
            out.push_back({verticale ? s.x() : s.y(), numeri::fisso(valore, decimali)});
        }
    };
    linee(t.left(), t.right(), true, g.verticali);
    linee(t.top(), t.bottom(), false, g.orizzontali);
    return g;
}

} // namespace schizzo
