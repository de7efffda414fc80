#pragma once

#include "schizzo/Vista.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// A sheet of paper with the sketch drawn at a map scale: one metre on the
// ground is exactly 1/denominatore metres on the page.  Everything on the
// page is in millimetres from its top left corner, y downwards.
namespace schizzo {

enum class Carta { A4, A3 };

struct ImpostazioniScala
{
    double denominatore = 500; // 1:500
    Carta carta = Carta::A4;
    bool orizzontale = false;
};

// The scales offered by name; any other can be typed.
inline constexpr double ScaleProposte[] = {100, 200, 500, 1000, 2000, 5000};
// A typed scale outside these is refused: no sheet at such a scale shows
// anything a survey needs.
inline constexpr double ScalaMinimaCarta = 1;
inline constexpr double ScalaMassimaCarta = 1e7;

// "1:500", "1 : 500", "1/500" or "500": the denominator.  An empty string,
// a fraction, a value out of range or anything else is refused with the
// reason in motivo.
bool leggiScala(const QString &testo, double &denominatore, QString &motivo);
QString testoScala(double denominatore); // "1:500"

// Width and height of the paper in millimetres, as it is held.
QSizeF dimensioneCarta(Carta carta, bool orizzontale);
QString nomeCarta(Carta carta); // "A4"

class PaginaInScala
{
public:
    // Millimetres of white around everything, and the title block's height
    // below the map's frame.
    static constexpr double Margine = 10;
    static constexpr double AltezzaCartiglio = 22;

    // The map's frame shows the ground around centro.
    PaginaInScala(const ImpostazioniScala &impostazioni, QPointF centro);

    const ImpostazioniScala &impostazioni() const { return m_impostazioni; }
    QSizeF foglio() const { return m_foglio; }
    // The map's frame and, below it, the title block.
    QRectF cornice() const;
    QRectF cartiglio() const;
    // Millimetres on the page for one metre on the ground.
    double mmPerMetro() const { return 1000 / m_impostazioni.denominatore; }
    // The ground the frame shows (east left to right, north bottom to top).
    QRectF terreno() const;
    QPointF aPagina(QPointF terreno) const;
    QPointF aTerreno(QPointF pagina) const;

    // A round grid step (1, 2 or 5 times a power of ten metres) giving lines
    // at least 30 mm apart, and the values of its lines inside the frame.
    double passoGriglia() const;
    std::vector<double> lineeEst() const;
    std::vector<double> lineeNord() const;
    // The scale bar: a round length of at most 60 mm.
    double metriBarra() const;

private:
    ImpostazioniScala m_impostazioni;
    QSizeF m_foglio;
    QPointF m_centro;
};

} // namespace schizzo
