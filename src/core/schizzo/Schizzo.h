#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class FileDatabase;

// The sketch of a station and its points as data: what is drawn, where it
// lies on the ground, and how the ground maps onto a window of pixels.
//
// Ground positions are QPointF(Y east, X north), so that x grows to the right
// and y upwards as on a map; the view turns y downwards for the screen.
namespace schizzo {

inline QPointF suTerreno(double nord, double est)
{
    return {est, nord};
}

// Coordinates beyond this many metres from the origin are not drawn: no
// survey reaches them, and the view's arithmetic stays finite.
inline constexpr double LimiteCoordinate = 1e9;

struct Elemento
{
    QString nome;
    QPointF terreno; // (east, north)
    bool evidenziato = false;
    // From a listing: distance and angle (gon) from the station.
    bool haPolari = false;
    double distanza = 0;
    double angolo = 0;
    // The name's size on screen in pixels; the window measures it.
    QSizeF etichetta;
};

struct Disegno
{
    bool daListato = false;
    bool haStazione = false;
    Elemento stazione;
    std::vector<Elemento> punti;
    // Lines or records that hold a point but give no place to draw it.
    int nonDisegnati = 0;

    // The smallest rectangle holding the station and every point; null when
    // there is nothing to draw.
    QRectF limiti() const;
};

// From the lines of a worksheet listing: the first line is the station; a
// point line with "Distanza" and "Angolo" is placed from the station by
// PolariCartesiane, one with "X=Nord" and "Y=Est" at its coordinates.
Disegno daListato(const QStringList &righe);
// Every record of the open database file; records bearing a name in
// evidenziati are highlighted.
Disegno daDatabase(FileDatabase &file, const QSet<QString> &evidenziati);

// What the window says below the drawing: nothing when every point is
// drawn, otherwise why something is missing.
QString nota(const Disegno &d);

// Name, X and Y (and distance and angle for a listing) as the hint shows them.
QString testoSuggerimento(const Elemento &e);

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
    // Pixels kept free around the fitted points, for their names.
    static constexpr double Margine = 40;
    // Metres shown across the shorter side when all points are in one place.
    static constexpr double LatoFisso = 20;
    // Pixels per metre, smallest and largest.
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
    void zoom(double fattore, QPointF schermo);
    // Moves the drawing by delta pixels.
    void sposta(QPointF delta);

    QPointF aSchermo(QPointF terreno) const;
    QPointF aTerreno(QPointF schermo) const;
    // The ground the window shows (east left to right, north bottom to top).
    QRectF terrenoVisibile() const;

private:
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
// pixelMinimi apart, with their values.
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
Griglia griglia(const Vista &v, double pixelMinimi);

// Label thinning: the rectangles, in order of precedence, that are drawn so
// that no two overlap; one wholly outside area is never drawn.
// Returns their indices in the order given.
std::vector<int> etichetteLibere(const std::vector<QRectF> &rettangoli, const QRectF &area);

// The part of a segment inside a rectangle (Liang-Barsky); false when none.
bool ritaglia(QLineF &segmento, const QRectF &area);

// Everything one frame draws, in screen pixels.
struct Fotogramma
{
    struct Simbolo
    {
        QPointF schermo;
        bool evidenziato = false;
    };
    struct Etichetta
    {
        QRectF rettangolo;
        QString testo;
        bool evidenziata = false;
        bool stazione = false;
    };
    bool haStazione = false;
    QPointF stazione;
    std::vector<Simbolo> simboli;
    std::vector<QLineF> linee;
    std::vector<Etichetta> etichette;
    Griglia griglia;
    BarraScala barra;
    int puntiVisibili = 0;
    // So many symbols that each is drawn as a plain dot.
    bool affollato = false;
};

// Symbols drawn in full, at most; more make a crowded frame.
inline constexpr size_t SimboliDettagliati = 4000;

// Pixels between grid lines, at least.
inline constexpr double PassoMinimoGriglia = 90;

// Points off screen are left out; where many points fall on the same few
// pixels only one symbol is kept, which looks the same and costs far less.
Fotogramma componi(const Disegno &d, const Vista &v);

// The element nearest the screen point within raggio pixels, or nullptr.
const Elemento *piuVicino(const Disegno &d, const Vista &v, QPointF schermo, double raggio);

} // namespace schizzo
