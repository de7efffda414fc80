#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// How the ground maps onto a window of pixels, and the round lengths the
// scale bar and the coordinate grid are made of.
namespace schizzo {

// Coordinates beyond this many metres from the origin are not drawn: no
// survey reaches them, and the view's arithmetic stays finite.  The view's
// centre stays within them too.
inline constexpr double LimiteCoordinate = 1e9;

// The largest 1, 2 or 5 times a power of ten not above valore (> 0).
double tondoInferiore(double valore);
// The smallest 1, 2 or 5 times a power of ten not below valore (> 0).
double tondoSuperiore(double valore);
// Decimals that write every multiple of passo exactly (0 for 1 and above).
int decimaliPer(double passo);

// Ground to screen: north up, east right, the same scale on both axes.
class Vista
{
public:
    // Pixels kept free around the fitted points, for their names and the
    // scale bar below them.
    static constexpr double Margine = 56;
    // Metres shown across the shorter side when all points are in one place.
    static constexpr double LatoFisso = 20;
    // Pixels per metre, smallest and largest: at the smallest the whole
    // range drawn (2 LimiteCoordinate) fits in 200 pixels, at the largest a
    // millimetre takes 100 pixels.
    static constexpr double ScalaMinima = 1e-7;
    static constexpr double ScalaMassima = 1e5;

    Vista() = default;
    explicit Vista(QSizeF dimensione) : m_dimensione(dimensione) {}

    QSizeF dimensione() const { return m_dimensione; }
    // A new window size keeps the ground point at the centre and the scale.
    void impostaDimensione(QSizeF dimensione) { m_dimensione = dimensione; }
    double scala() const { return m_scala; }
    QPointF centro() const { return m_centro; }

    // Every point of limiti inside the window less the margin, centred; a
    // null or single-point rectangle gets the fixed scale around its centre.
    void adatta(const QRectF &limiti);
    // Scales by fattore keeping the ground under the screen point in place.
    // The scale stops at ScalaMinima and ScalaMassima, the centre at
    // LimiteCoordinate on either axis; a factor or delta that is not a
    // finite number changes nothing.
    void zoom(double fattore, QPointF schermo);
    // Moves the drawing by delta pixels.
    void sposta(QPointF delta);

    // Inline: a frame maps every point it visits.
    QPointF aSchermo(QPointF terreno) const
    {
        return {m_dimensione.width() / 2 + (terreno.x() - m_centro.x()) * m_scala,
                m_dimensione.height() / 2 - (terreno.y() - m_centro.y()) * m_scala};
    }
    QPointF aTerreno(QPointF schermo) const
    {
        return {m_centro.x() + (schermo.x() - m_dimensione.width() / 2) / m_scala,
                m_centro.y() - (schermo.y() - m_dimensione.height() / 2) / m_scala};
    }
    // The ground the window shows (east left to right, north bottom to top).
    QRectF terrenoVisibile() const;

private:
    // Brings the centre and the scale back within their bounds.
    void limita();

    QSizeF m_dimensione{1, 1};
    QPointF m_centro;
    double m_scala = 1;
};

// The scale bar: a round length no longer than pixelMassimi on screen.
struct BarraScala
{
    double metri = 0;
    double pixel = 0;
    QString testo; // "50 m", "0,5 m"
};
BarraScala barraScala(const Vista &v, double pixelMassimi);

// The coordinate grid: lines at multiples of a round step at least
// pixelMinimi apart, with their values; never more than MassimoLineeGriglia
// each way.
struct LineaGriglia
{
    double schermo = 0; // x of a vertical line, y of a horizontal one
    QString testo;
};
struct Griglia
{
    double passo = 0;
    std::vector<LineaGriglia> verticali;   // east values
    std::vector<LineaGriglia> orizzontali; // north values
};
inline constexpr int MassimoLineeGriglia = 1000;
Griglia griglia(const Vista &v, double pixelMinimi);

} // namespace schizzo
