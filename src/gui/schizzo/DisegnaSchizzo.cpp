/*
 * Paints the survey sketch in a view measured in pixels. componi works out the whole frame first,
 * as lines, symbols, names and boxes in screen coordinates, and disegnaSchizzo only paints it in
 * layers: grid, lines, network, symbols, stations, fixed points, names, overlays. Symbols take one
 * of four routes, depending on whether the frame is crowded and whether the device is made of
 * pixels. The helpers mostly leave the painter's pen, brush and font changed, so a new layer must
 * set what it uses.
 */
#include "gui/schizzo/DisegnaSchizzo.h"

#include "gui/widget/Caratteri.h"
#include "schizzo/Tavolozza.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace schizzo;

namespace {

const QColor ColoreGriglia(QRgb(tavolozza::Griglia));
const QColor ColoreValoriGriglia(QRgb(tavolozza::ValoriGriglia));
const QColor ColoreLinea(QRgb(tavolozza::Linea));
const QColor ColorePunto(QRgb(tavolozza::Punto));
const QColor ColoreEvidenziato(QRgb(tavolozza::Evidenziato));
const QColor ColoreStazione(QRgb(tavolozza::Stazione));
const QColor ColoreTesto(QRgb(tavolozza::Testo));
const QColor ColoreLato(QRgb(tavolozza::Lato));
const QColor ColoreEllisse(QRgb(tavolozza::Ellisse));
const QColor ColoreNoto(QRgb(tavolozza::Noto));

// Radii in pixels, shared by the stamps and the circles drawn one by one, so that a symbol has the
// same size on both routes.
constexpr double RaggioPunto = 3.5;
constexpr double RaggioEvidenziato = 5;

// A symbol drawn once and stamped, for screens and images: thousands of
// antialiased circles cost far more than copying the same few pixels.
const QImage &timbro(bool evidenziato)
{
    // The side leaves room round the circle for the pen and the softened edge: radius 3.5 gives 9
    // pixels, radius 5 gives 12. The two stamps are made at the first call and kept for the life
    // of the program, so later palette or size changes would not reach them.
    static const auto crea = [](bool ev) {
        const double r = ev ? RaggioEvidenziato : RaggioPunto;
        const int lato = int(std::ceil(2 * r + 2));
        QImage i(lato, lato, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ev ? ColoreEvidenziato.darker(130) : ColorePunto.darker(130), 1));
        p.setBrush(ev ? ColoreEvidenziato : ColorePunto);
        p.drawEllipse(QPointF(lato / 2.0, lato / 2.0), r, r);
        return i;
    };
    static const QImage normale = crea(false), acceso = crea(true);
    return evidenziato ? acceso : normale;
}

// Tells devices that hold pixels from the others, such as a printer or a PDF writer, where symbols
// must be drawn as shapes to stay sharp at the device's own resolution.
bool raster(const QPainter &p)
{
    const int tipo = p.device()->devType();
    return tipo == QInternal::Image || tipo == QInternal::Widget || tipo == QInternal::Pixmap;
}

const QColor ColoreFondo(255, 255, 255, 225);

// An overlay's backing: it keeps the overlay readable over any points.
void fondo(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ColoreFondo);
    p.drawRoundedRect(r, 3, 3);
}

void disegnaNord(QPainter &p, const QRectF &riquadro)
{
    fondo(p, riquadro);
    // Offsets run down from the tip: wings at 26 pixels, notch at 20, letter from 26 to 44. With
    // the 8 above the tip, the box needs at least 52 pixels of height.
    const QPointF punta(riquadro.center().x(), riquadro.top() + 8);
    QPainterPath freccia;
    freccia.moveTo(punta);
    freccia.lineTo(punta + QPointF(8, 26));
    freccia.lineTo(punta + QPointF(0, 20));
    freccia.lineTo(punta + QPointF(-8, 26));
    freccia.closeSubpath();
    p.setPen(QPen(ColoreTesto, 1));
    p.setBrush(ColoreTesto);
    p.drawPath(freccia);
    p.setFont(fontNomiSchizzo(true));
    p.drawText(QRectF(punta.x() - 20, punta.y() + 26, 40, 18), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("N"));
}

void disegnaBarra(QPainter &p, const BarraScala &b, const QRectF &riquadro)
{
    fondo(p, riquadro);
    const QPointF inizio = riquadro.topLeft() + QPointF(6, 22);
    p.setPen(QPen(ColoreTesto, 1.5));
    p.drawLine(inizio, inizio + QPointF(b.pixel, 0));
    p.drawLine(inizio + QPointF(0, -4), inizio + QPointF(0, 4));
    p.drawLine(inizio + QPointF(b.pixel, -4), inizio + QPointF(b.pixel, 4));
    p.setFont(fontNomiSchizzo());
    // The text box is at least 80 pixels wide, so the label of a short bar is not cut to the bar's
    // length: a bar of 50 pixels still gets 80.
    p.drawText(QRectF(inizio.x(), inizio.y() - 20, std::max(b.pixel, 80.0), 16), Qt::AlignLeft | Qt::AlignBottom,
               b.testo);
}

void disegnaValoriGriglia(QPainter &p, const std::vector<Fotogramma::ValoreGriglia> &valori)
{
    QFont piccolo = fontNomiSchizzo();
    piccolo.setPixelSize(PixelValoriGriglia);
    p.setFont(piccolo);
    for (const auto &g : valori) {
        fondo(p, g.riquadro);
        // Set again for each value, because fondo has just removed the pen.
        p.setPen(ColoreValoriGriglia.darker(140));
        p.drawText(g.riquadro.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, g.testo);
    }
}

// A network's legs and ellipses, under the symbols.
void disegnaLatiEdEllissi(QPainter &p, const Fotogramma &f)
{
    if (f.lati.empty() && f.ellissi.empty())
        return;
    // The caller has antialiasing off at this point for the grid; saving and restoring keeps the
    // smooth lines from changing that for what follows.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (!f.lati.empty()) {
        p.setPen(QPen(ColoreLato, 2));
        p.drawLines(f.lati.data(), int(f.lati.size()));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ColoreEllisse, 1.5));
    for (const std::vector<QPointF> &e : f.ellissi)
        p.drawPolyline(e.data(), int(e.size()));
    p.restore();
}

// A square about each fixed point, over its symbol.
void disegnaNoti(QPainter &p, const Fotogramma &f)
{
    if (f.noti.empty())
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ColoreNoto, 1.5));
    // Squares of 14 pixels centred on the point, which leave 2 pixels on each side of a
    // highlighted symbol 10 pixels wide.
    for (const QPointF &s : f.noti)
        p.drawRect(QRectF(s - QPointF(7, 7), QSizeF(14, 14)));
}

void disegnaLegenda(QPainter &p, const Fotogramma &f)
{
    // With no legend the backing is skipped too, so no empty box appears.
    if (f.legenda.isEmpty())
        return;
    fondo(p, f.riquadroLegenda);
    p.setPen(ColoreEllisse.darker(130));
    p.setFont(fontNomiSchizzo());
    p.drawText(f.riquadroLegenda.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, f.legenda);
}

} // namespace

// The one place that sets the font of names, north letter, bar and legend; the grid's values start
// from it and change only the pixel size.
QFont fontNomiSchizzo(bool grassetto)
{
    return caratteri::font(QStringLiteral("Arial"), 12, grassetto);
}

void disegnaSchizzo(QPainter &p, const Disegno &d, const Vista &v)
{
    // Positions in f are already in view pixels, so nothing below converts ground coordinates.
    const Fotogramma f = componi(d, v);
    const QSizeF dim = v.dimensione();
    const QRectF area(QPointF(0, 0), dim);
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);

    // The coordinate grid's lines; their values come last, with the other
    // overlays.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ColoreGriglia, 1));
    for (const LineaGriglia &l : f.griglia.verticali)
        p.drawLine(QLineF(l.schermo, 0, l.schermo, dim.height()));
    for (const LineaGriglia &l : f.griglia.orizzontali)
        p.drawLine(QLineF(0, l.schermo, dim.width(), l.schermo));
    if (!f.linee.empty()) {
        p.setPen(QPen(ColoreLinea, 1));
        p.drawLines(f.linee.data(), int(f.linee.size()));
    }
    disegnaLatiEdEllissi(p, f);

    if (f.affollato && raster(p)) {
        // Level of detail on screen: plain dots written straight into the
        // pixels of one layer, then laid over the drawing in one call.
        const QSize lato = dim.toSize();
        // The layer starts transparent, so that pixels without a dot leave the grid and lines
        // beneath visible.
        QImage strato(lato, QImage::Format_ARGB32_Premultiplied);
        strato.fill(Qt::transparent);
        auto *pixel = reinterpret_cast<QRgb *>(strato.bits());
        // Row length in pixels, taken from bytesPerLine rather than the width, because an image's
        // rows may be padded.
        const qsizetype riga = strato.bytesPerLine() / qsizetype(sizeof(QRgb));
        for (const auto &s : f.simboli) {
            // Half-width round the central pixel: 1 gives a dot of 3 by 3, 2 one of 5 by 5, the
            // same sizes as in the batched branch below.
            const int mezzo = s.evidenziato ? 2 : 1;
            // The colours are opaque, so the plain value is also the premultiplied one that the
            // layer's format expects.
            const QRgb colore = (s.evidenziato ? ColoreEvidenziato : ColorePunto).rgba();
            const int cx = int(std::floor(s.schermo.x())), cy = int(std::floor(s.schermo.y()));
            // Clamping keeps the writes inside the layer. With cx = 0 and mezzo = 2 the columns
            // are 0 to 2; with cx = -10 the range is 0 to -8 and the loop does nothing. Where dots
            // overlap, the later symbol in the list replaces the earlier.
            const int x0 = std::max(0, cx - mezzo), x1 = std::min(lato.width() - 1, cx + mezzo);
            const int y0 = std::max(0, cy - mezzo), y1 = std::min(lato.height() - 1, cy + mezzo);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    pixel[y * riga + x] = colore;
        }
        p.drawImage(QPointF(0, 0), strato);
    } else if (f.affollato) {
        // Level of detail: plain dots, two batched calls.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        // Ordinary dots in the first pass, highlighted ones in the second, so that the latter lie
        // on top.
        for (bool acceso : {false, true}) {
            const double lato = acceso ? 5 : 3;
            std::vector<QRectF> quadrati;
            quadrati.reserve(f.simboli.size());
            for (const auto &s : f.simboli)
                if (s.evidenziato == acceso)
                    quadrati.emplace_back(s.schermo - QPointF(lato / 2, lato / 2), QSizeF(lato, lato));
            p.setBrush(acceso ? ColoreEvidenziato : ColorePunto);
            p.drawRects(quadrati.data(), int(quadrati.size()));
        }
        p.setRenderHint(QPainter::Antialiasing, true);
    } else if (raster(p)) {
        // The stamp's corner is rounded to a whole pixel so that it is copied without blurring:
        // centre 100.2 with a stamp of 9 pixels gives 95.7, drawn at 96.
        for (const auto &s : f.simboli) {
            const QImage &t = timbro(s.evidenziato);
            p.drawImage(
                QPointF(std::round(s.schermo.x() - t.width() / 2.0), std::round(s.schermo.y() - t.height() / 2.0)), t);
        }
    } else {
        for (const auto &s : f.simboli) {
            const double r = s.evidenziato ? RaggioEvidenziato : RaggioPunto;
            p.setPen(QPen(s.evidenziato ? ColoreEvidenziato.darker(130) : ColorePunto.darker(130), 1));
            p.setBrush(s.evidenziato ? ColoreEvidenziato : ColorePunto);
            p.drawEllipse(s.schermo, r, r);
        }
    }

    if (!f.stazioni.empty()) {
        p.setPen(QPen(ColoreStazione.darker(120), 1));
        p.setBrush(ColoreStazione);
    }
    for (const QPointF &s : f.stazioni) {
        // Screen y grows downwards: the apex is 9 pixels above the station and the base 5 below.
        const QPointF vertici[3] = {s + QPointF(0, -9), s + QPointF(8, 5), s + QPointF(-8, 5)};
        p.drawPolygon(vertici, 3);
    }
    disegnaNoti(p, f);

    // Names at their baseline: no text layout per name, which a crowded
    // frame would pay hundreds of times.
    const QFont normale = fontNomiSchizzo(), grassetto = fontNomiSchizzo(true);
    // Measured once for each of the two fonts and reused as the distance from a name's top edge to
    // its baseline.
    const double sopraNormale = QFontMetricsF(normale).ascent(), sopraGrassetto = QFontMetricsF(grassetto).ascent();
    // Each name on a light backing of its own (names never overlap), so that
    // it reads over a crowd of dots.
    if (f.affollato) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        std::vector<QRectF> fondi;
        fondi.reserve(f.etichette.size());
        for (const auto &e : f.etichette)
            fondi.push_back(e.rettangolo);
        // All backings go down in one call before any text, so none can cover a name.
        p.drawRects(fondi.data(), int(fondi.size()));
    }
    for (const auto &e : f.etichette) {
        const bool marcato = e.stazione || e.evidenziata;
        p.setFont(marcato ? grassetto : normale);
        // The station's colour wins when a name is both a station's and highlighted; either one
        // alone is enough for bold.
        p.setPen(e.stazione ? ColoreStazione : e.evidenziata ? ColoreEvidenziato.darker(150) : ColoreTesto);
        p.drawText(QPointF(e.rettangolo.left(), e.rettangolo.top() + (marcato ? sopraGrassetto : sopraNormale)),
                   e.testo);
    }

    // Overlays last, on their backings.
    p.setRenderHint(QPainter::Antialiasing, true);
    disegnaValoriGriglia(p, f.valoriGriglia);
    disegnaNord(p, f.riquadroNord);
    disegnaBarra(p, f.barra, f.riquadroBarra);
    disegnaLegenda(p, f);

    p.restore();
}
