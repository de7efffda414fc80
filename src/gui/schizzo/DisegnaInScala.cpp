/*
 * Paints a plan on paper whose layout is worked out in millimetres and turned into device pixels
 * by Mm at the moment of drawing, so one set of sizes serves different resolutions. disegnaInScala
 * drives the work: with the clip on the frame it paints, from the bottom up, grid, station lines,
 * network, symbols, stations, squares about fixed points and names, then lifts the clip for the
 * grid's values, the frame and the overlays. Ground coordinates become paper ones through
 * pagina.aPagina. The helpers leave pen, brush and font changed, so whatever is drawn next has to
 * set its own.
 */
#include "gui/schizzo/DisegnaInScala.h"

#include "numeri/NumeriTesto.h"
#include "schizzo/Tavolozza.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace schizzo;

namespace {

// QColor built from a QRgb ignores the alpha byte, so these colours are opaque whatever the
// palette value holds there.
const QColor ColoreGriglia(QRgb(tavolozza::GrigliaInScala));
const QColor ColoreLinea(QRgb(tavolozza::Linea));
const QColor ColorePunto(QRgb(tavolozza::Punto));
const QColor ColoreEvidenziato(QRgb(tavolozza::Evidenziato));
const QColor ColoreStazione(QRgb(tavolozza::Stazione));
const QColor ColoreTesto(QRgb(tavolozza::Testo));
const QColor ColoreLato(QRgb(tavolozza::Lato));
const QColor ColoreEllisse(QRgb(tavolozza::Ellisse));
const QColor ColoreNoto(QRgb(tavolozza::Noto));

// Symbols closer than this on paper are one symbol: a national list at a
// small scale stays a drawing of reasonable size.
constexpr double CellaSimboliMm = 0.25;
// More symbols than this in the frame are drawn as plain dots, unnamed.
constexpr size_t SimboliConNome = 20000;

// Millimetres to device pixels.
struct Mm
{
    // Pixels per millimetre. It multiplies lengths, positions and sizes alike, which works only
    // because the sheet's top left corner is at (0, 0).
    double k;
    double operator()(double mm) const { return mm * k; }
    QPointF operator()(QPointF mm) const { return mm * k; }
    QRectF operator()(const QRectF &mm) const { return QRectF(mm.topLeft() * k, mm.size() * k); }
};

// The height is set in pixels, not points, so the text keeps its size on paper whatever resolution
// the device reports: 2.5 mm at 10 pixels to the millimetre gives 25. Qt refuses a pixel size of
// zero or less, hence the floor of 1 at very small scales.
QFont carattere(double altezzaMm, const Mm &mm, bool grassetto = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, int(std::lround(mm(altezzaMm)))));
    f.setBold(grassetto);
    return f;
}

// Takes a rectangle already in device pixels, unlike its callers' own layout. The border is a
// two-hundredth of the box's height, so it scales with it: 0.09 mm for a box 18 mm high.
void fondo(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(ColoreTesto, r.height() / 200));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void disegnaNord(QPainter &p, const QRectF &cornice, const Mm &mm)
{
    // These numbers are repeated in disegnaInScala, in the first rectangle reserved against names.
    // Change both together, or names will be placed under the arrow.
    const QRectF riquadro(cornice.right() - 14, cornice.top() + 2, 12, 18);
    fondo(p, mm(riquadro));
    // Paper y grows downwards, so the tip is the smallest y; the wings lie 9 mm below it and the
    // notch 7 mm. The letter's box ends 14.5 mm below the tip, 1.5 mm short of the bottom of the
    // box.
    const QPointF punta(riquadro.center().x(), riquadro.top() + 2);
    QPainterPath freccia;
    freccia.moveTo(mm(punta));
    freccia.lineTo(mm(punta + QPointF(3, 9)));
    freccia.lineTo(mm(punta + QPointF(0, 7)));
    freccia.lineTo(mm(punta + QPointF(-3, 9)));
    freccia.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ColoreTesto);
    p.drawPath(freccia);
    p.setPen(ColoreTesto);
    p.setFont(carattere(4, mm, true));
    p.drawText(mm(QRectF(riquadro.left(), punta.y() + 9.5, riquadro.width(), 5)), Qt::AlignCenter, QStringLiteral("N"));
}

// The bar stands for metriBarra metres, and its length on paper is that number times mmPerMetro:
// 50 m at 1 mm to the metre make a bar of 50 mm in a box of 64. The box is the second rectangle
// reserved in disegnaInScala, and its size must match there.
void disegnaBarra(QPainter &p, const PaginaInScala &pagina, const Mm &mm)
{
    const double metri = pagina.metriBarra();
    const double lungo = metri * pagina.mmPerMetro();
    const QRectF cornice = pagina.cornice();
    const QRectF riquadro(cornice.left() + 2, cornice.bottom() - 14, lungo + 14, 12);
    fondo(p, mm(riquadro));
    // Four blocks, black and white by turns.
    const QPointF inizio(riquadro.left() + 5, riquadro.bottom() - 4);
    p.setPen(QPen(ColoreTesto, mm(0.2)));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i % 2 ? Qt::white : ColoreTesto);
        p.drawRect(mm(QRectF(inizio.x() + i * lungo / 4, inizio.y() - 1.5, lungo / 4, 1.5)));
    }
    p.setFont(carattere(2.5, mm));
    const int decimali = decimaliPer(metri);
    // Both labels are centred on the ends of the bar, the 0 in a box 10 mm wide and the length in
    // one of 20 mm.
    p.drawText(mm(QRectF(inizio.x() - 5, inizio.y() - 6.5, 10, 4)), Qt::AlignCenter, QStringLiteral("0"));
    p.drawText(mm(QRectF(inizio.x() + lungo - 10, inizio.y() - 6.5, 20, 4)), Qt::AlignCenter,
               numeri::fisso(metri, decimali) + QStringLiteral(" m"));
}

void disegnaCartiglio(QPainter &p, const Disegno &d, const PaginaInScala &pagina, const CartiglioScala &c, const Mm &mm)
{
    const QRectF r = pagina.cartiglio();
    p.setPen(QPen(ColoreTesto, mm(0.35)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(mm(r));
    // Title and notes take the left 60% of the block, scale, date and paper the rest. A block 180
    // mm wide is divided at 108 mm.
    const double colonna = r.width() * 0.6;
    p.drawLine(mm(QPointF(r.left() + colonna, r.top())), mm(QPointF(r.left() + colonna, r.bottom())));

    p.setFont(carattere(5, mm, true));
    p.drawText(mm(QRectF(r.left() + 3, r.top() + 2, colonna - 6, 8)), Qt::AlignLeft | Qt::AlignVCenter,
               c.titolo.isEmpty() ? QStringLiteral("Schizzo") : c.titolo);
    p.setFont(carattere(3, mm));
    // The notes grow by a line for the network's legend and by another for what nota returns, when
    // there is any. The box has a fixed height, so long notes wrap within it rather than enlarge
    // the block.
    QString sotto = QStringLiteral("Coordinate in metri: X=Nord, Y=Est");
    if (d.rete)
        sotto += QStringLiteral("\n") + d.rete->legenda();
    const QString mancanti = nota(d);
    if (!mancanti.isEmpty())
        sotto += QStringLiteral("\n") + mancanti;
    p.drawText(mm(QRectF(r.left() + 3, r.top() + 10, colonna - 6, r.height() - 11)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, sotto);

    const ImpostazioniScala &i = pagina.impostazioni();
    p.setFont(carattere(5, mm, true));
    p.drawText(mm(QRectF(r.left() + colonna + 3, r.top() + 2, r.width() - colonna - 6, 8)),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Scala ") + testoScala(i.denominatore));
    p.setFont(carattere(3, mm));
    p.drawText(mm(QRectF(r.left() + colonna + 3, r.top() + 10, r.width() - colonna - 6, r.height() - 11)),
               Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Data: %1\nFoglio %2 %3")
                   .arg(c.data.toString(QStringLiteral("dd/MM/yyyy")), nomeCarta(i.carta),
                        i.orizzontale ? QStringLiteral("orizzontale") : QStringLiteral("verticale")));
}

// A network's sightings, legs and ellipses on the paper, under the symbols.
void disegnaRete(QPainter &p, const SchemaRete &r, const PaginaInScala &pagina, const QRectF &area, const Mm &mm)
{
    // The pairs hold indices into r.punti and are used without a range check, so a sighting or leg
    // must refer to points of the same network. The line is cut in millimetres first and converted
    // afterwards.
    const auto linea = [&](int da, int a) {
        QLineF l(pagina.aPagina(r.punti[size_t(da)].terreno), pagina.aPagina(r.punti[size_t(a)].terreno));
        if (ritaglia(l, area))
            p.drawLine(QLineF(mm(l.p1()), mm(l.p2())));
    };
    p.setPen(QPen(ColoreLinea, mm(0.15)));
    for (const auto &[da, a] : r.visuali)
        linea(da, a);
    p.setPen(QPen(ColoreLato, mm(0.4)));
    for (const auto &[da, a] : r.lati)
        linea(da, a);
    p.setPen(QPen(ColoreEllisse, mm(0.2)));
    p.setBrush(Qt::NoBrush);
    for (const PuntoSchema &q : r.punti) {
        QPolygonF e;
        // The outline comes in ground coordinates, already enlarged by the network's factor, and
        // goes through aPagina like a point. drawPolyline adds no closing side, so the curve looks
        // closed only if its last point repeats the first.
        for (const QPointF &v : contornoEllisse(q, r.ingrandimento))
            e << mm(pagina.aPagina(v));
        if (!e.isEmpty() && e.boundingRect().intersects(mm(area)))
            p.drawPolyline(e);
    }
}

// A square about each fixed point of a network, over its symbol.
void disegnaNoti(QPainter &p, const SchemaRete &r, const PaginaInScala &pagina, const QRectF &area, const Mm &mm)
{
    p.setPen(QPen(ColoreNoto, mm(0.25)));
    p.setBrush(Qt::NoBrush);
    // The test is on the centre, against the area with its margin, so a square straddling the
    // frame is still drawn and the clip cuts it. With 1.8 mm from centre to side it clears the
    // largest point symbol, whose radius is 0.8 mm.
    for (const PuntoSchema &q : r.punti) {
        const QPointF s = pagina.aPagina(q.terreno);
        if (q.noto && area.contains(s))
            p.drawRect(mm(QRectF(s - QPointF(1.8, 1.8), QSizeF(3.6, 3.6))));
    }
}

} // namespace

void disegnaInScala(QPainter &p, const Disegno &d, const PaginaInScala &pagina, const CartiglioScala &cartiglio,
                    double pixelPerMm)
{
    const Mm mm{pixelPerMm};
    const QRectF foglio(QPointF(0, 0), pagina.foglio());
    const QRectF cornice = pagina.cornice();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(mm(foglio), Qt::white);

    // Inside the frame: grid, lines, points and names.
    p.save();
    // The clip lasts until the matching restore below. Everything meant to show outside the frame
    // has to come after that restore.
    p.setClipRect(mm(cornice));
    p.setPen(QPen(ColoreGriglia, mm(0.15)));
    const std::vector<double> est = pagina.lineeEst(), nord = pagina.lineeNord();
    for (double e : est) {
        // Only x is read from the result, so the zero passed as north is a filler; the north lines
        // below do the same with y.
        const double x = pagina.aPagina(QPointF(e, 0)).x();
        p.drawLine(mm(QPointF(x, cornice.top())), mm(QPointF(x, cornice.bottom())));
    }
    for (double n : nord) {
        const double y = pagina.aPagina(QPointF(0, n)).y();
        p.drawLine(mm(QPointF(cornice.left(), y)), mm(QPointF(cornice.right(), y)));
    }

    // A margin of 5 mm, wider than the symbols' reach, keeps marks whose centre is just outside
    // the frame: the clip then shows the part that falls inside.
    const QRectF ampliato = cornice.adjusted(-5, -5, 5, 5);
    if (d.quanteStazioni() > 0 && d.daListato) {
        // Each point's line from its own station.
        p.setPen(QPen(ColoreLinea, mm(0.15)));
        for (const Elemento &e : d.punti) {
            // A point with no station of its own gets no line, but its symbol and name are still
            // considered below.
            const Elemento *stazione = d.stazioneDi(e);
            if (!stazione)
                continue;
            QLineF l(pagina.aPagina(stazione->terreno), pagina.aPagina(e.terreno));
            if (ritaglia(l, ampliato))
                p.drawLine(QLineF(mm(l.p1()), mm(l.p2())));
        }
    }

    if (d.rete)
        disegnaRete(p, *d.rete, pagina, ampliato, mm);

    // One symbol to a cell of paper; highlighted ones on top.
    const int colonne = int(std::ceil(ampliato.width() / CellaSimboliMm)) + 1;
    const int righe = int(std::ceil(ampliato.height() / CellaSimboliMm)) + 1;
    std::vector<std::uint8_t> occupato(size_t(colonne) * righe, 0);
    std::vector<const Elemento *> simboli;
    for (const Elemento &e : d.punti) {
        const QPointF s = pagina.aPagina(e.terreno);
        if (!ampliato.contains(s))
            continue;
        // Cells are numbered row by row. The contains test above keeps both differences from going
        // negative, so the cast rounds down: 1.3 mm across and 0.6 mm down is column 5, row 2.
        const size_t c = size_t((s.y() - ampliato.top()) / CellaSimboliMm) * colonne +
                         size_t((s.x() - ampliato.left()) / CellaSimboliMm);
        // Ordinary and highlighted points mark different bits, so a cell can keep one of each and
        // a highlighted point is not lost behind an ordinary one. Within a kind the first in
        // d.punti wins, and the others lose their name along with their symbol.
        const std::uint8_t bit = e.evidenziato ? 2 : 1;
        if (occupato[c] & bit)
            continue;
        occupato[c] |= bit;
        simboli.push_back(&e);
    }
    // Ordinary symbols go first so that highlighted ones are painted over them; stable, so the
    // order of the list survives within each group.
    std::stable_partition(simboli.begin(), simboli.end(), [](const Elemento *e) { return !e->evidenziato; });
    // The count is taken after the thinning by cells. Beyond the limit even highlighted points go
    // unnamed, while the stations' names are proposed regardless.
    const bool conNome = simboli.size() <= SimboliConNome;
    for (const Elemento *e : simboli) {
        const double r = e->evidenziato ? 0.8 : 0.6;
        p.setPen(QPen(e->evidenziato ? ColoreEvidenziato.darker(130) : ColorePunto.darker(130), mm(0.1)));
        p.setBrush(e->evidenziato ? ColoreEvidenziato : ColorePunto);
        p.drawEllipse(mm(pagina.aPagina(e->terreno)), mm(r), mm(r));
    }
    d.perOgniStazione([&](const Elemento &stazione) {
        const QPointF s = pagina.aPagina(stazione.terreno);
        // The frame itself is the limit here, without the margin: a station whose centre lies
        // outside leaves no triangle, though the lines towards it are still drawn.
        if (!cornice.contains(s))
            return;
        const QPointF vertici[3] = {mm(s + QPointF(0, -2.2)), mm(s + QPointF(1.9, 1.2)), mm(s + QPointF(-1.9, 1.2))};
        p.setPen(QPen(ColoreStazione.darker(120), mm(0.1)));
        p.setBrush(ColoreStazione);
        p.drawPolygon(vertici, 3);
    });
    if (d.rete)
        disegnaNoti(p, *d.rete, pagina, ampliato, mm);

    // Names 2.5 mm high, thinned so that none overlaps another or the
    // overlays.
    const QFont normale = carattere(2.5, mm), grassetto = carattere(2.5, mm, true);
    const QFontMetricsF fmNormale(normale), fmGrassetto(grassetto);
    std::vector<QRectF> rettangoli = {
        QRectF(cornice.right() - 14, cornice.top() + 2, 12, 18),
        QRectF(cornice.left() + 2, cornice.bottom() - 14, pagina.metriBarra() * pagina.mmPerMetro() + 14, 12)};
    // The overlays' rectangles have no name behind them. Their null entries keep nomi aligned with
    // rettangoli, so one index serves both.
    const size_t riservati = rettangoli.size();
    std::vector<const Elemento *> nomi(riservati, nullptr);
    auto candidato = [&](const Elemento &e, bool marcato) {
        const QFontMetricsF &fm = marcato ? fmGrassetto : fmNormale;
        // The font is measured in device pixels and divided by k, since placement works in
        // millimetres: 120 pixels at 10 to the millimetre are 12 mm. The rectangle sits up and to
        // the right of the point.
        const QSizeF dim(fm.horizontalAdvance(e.nome) / mm.k, fm.height() / mm.k);
        const QPointF s = pagina.aPagina(e.terreno);
        rettangoli.push_back(QRectF(s + QPointF(1.2, -dim.height() - 0.5), dim));
        nomi.push_back(&e);
    };
    // Candidates are handed over as overlays, stations, highlighted points, then the others.
    d.perOgniStazione([&](const Elemento &s) { candidato(s, true); });
    if (conNome) {
        for (const Elemento *e : simboli)
            if (e->evidenziato)
                candidato(*e, true);
        for (const Elemento *e : simboli)
            if (!e->evidenziato)
                candidato(*e, false);
    }
    for (int i : etichetteLibere(rettangoli, cornice)) {
        const Elemento *e = nomi[size_t(i)];
        if (!e)
            continue;
        const bool stazione = d.eStazione(e);
        const bool marcato = stazione || e->evidenziato;
        p.setFont(marcato ? grassetto : normale);
        p.setPen(stazione ? ColoreStazione : e->evidenziato ? ColoreEvidenziato.darker(150) : ColoreTesto);
        const QRectF &r = rettangoli[size_t(i)];
        // drawText with a point takes the baseline, hence the ascent. It is already in pixels and
        // is added after the conversion of the top edge.
        p.drawText(QPointF(mm(r.left()), mm(r.top()) + (marcato ? fmGrassetto : fmNormale).ascent()), e->nome);
    }
    p.restore();

    // The grid's values in metres outside the frame: east below, north to
    // the left (turned), so that nothing inside is covered.
    p.setPen(ColoreTesto);
    p.setFont(carattere(2.2, mm));
    for (double e : est) {
        const double x = pagina.aPagina(QPointF(e, 0)).x();
        p.drawText(mm(QRectF(x - 15, cornice.bottom() + 0.3, 30, 2.6)), Qt::AlignCenter,
                   numeri::fisso(e, decimaliPer(pagina.passoGriglia())));
    }
    for (double n : nord) {
        const double y = pagina.aPagina(QPointF(0, n)).y();
        // Saved and restored for each label, or the shifts and rotations would add up. After the
        // turn of -90 degrees the text reads upwards, and the box's negative y falls to the left
        // of the frame.
        p.save();
        p.translate(mm(QPointF(cornice.left() - 0.3, y)));
        p.rotate(-90);
        p.drawText(QRectF(mm(-15), mm(-2.6), mm(30), mm(2.6)), Qt::AlignCenter,
                   numeri::fisso(n, decimaliPer(pagina.passoGriglia())));
        p.restore();
    }

    // Drawn after the clip is lifted, which would have cut off the outer half of this stroke, and
    // before the overlays.
    p.setPen(QPen(ColoreTesto, mm(0.35)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(mm(cornice));
    disegnaNord(p, cornice, mm);
    disegnaBarra(p, pagina, mm);
    disegnaCartiglio(p, d, pagina, cartiglio, mm);
    p.restore();
}
