/*
 * Draws the adjusted network to scale with any painter and composes the whole report as an A4 PDF.
 * disegnaRete works in millimetres multiplied by a factor for the device, so the same code serves
 * the screen and the page. pdf lays out text, drawing and tables from top to bottom, with one
 * running height shared by its local helpers, and returns the bytes; scriviPdf then writes them to
 * disk.
 */
#include "gui/poligonale/RelazionePdf.h"

#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "numeri/NumeriTesto.h"
#include "schizzo/SchemaRete.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace relazionePoligonale {

using namespace poligonale;

namespace {

constexpr double Margine = 15; // mm

QString testoScala(Esteso n)
{
    return numeri::fisso(n, 0);
}

} // namespace

// The scale is worked out for exactly the size given. disegnaRete first takes 16 mm off the width
// and 22 mm off the height of its area, so the two agree only if the caller passes the reduced
// size.
ScalaDisegno scalaDisegno(const Esito &e, Esteso larghezzaMm, Esteso altezzaMm)
{
    const schizzo::SchemaRete s = schizzo::schemaRete(e);
    return {schizzo::denominatoreSchema(s, double(larghezzaMm), double(altezzaMm)), s.ingrandimento};
}

void disegnaRete(QPainter &p, const QRectF &area, double unitaPerMm, const Esito &e)
{
    const schizzo::SchemaRete s = schizzo::schemaRete(e);
    // Room around for the names.
    const QRectF interno = area.adjusted(8 * unitaPerMm, 8 * unitaPerMm, -8 * unitaPerMm, -14 * unitaPerMm);
    const double denominatore =
        schizzo::denominatoreSchema(s, interno.width() / unitaPerMm, interno.height() / unitaPerMm);
    const QPointF centro = s.limiti().center();
    // At 1:500 a metre on the ground is 1000 / 500 = 2 mm on paper, which at 600 dpi makes about
    // 47 device units.
    const double k = 1000 / denominatore * unitaPerMm; // device units per metre
    const auto carta = [&](QPointF terreno) {
        // The centre of the network falls on the centre of the inner area. The sign of y is turned
        // because painter coordinates grow downwards while north must point up.
        return QPointF(interno.center().x() + (terreno.x() - centro.x()) * k,
                       interno.center().y() - (terreno.y() - centro.y()) * k);
    };
    // The sightings and legs refer to points by their index in s.punti, so that list must keep its
    // order.
    const auto punto = [&](int i) { return carta(s.punti[size_t(i)].terreno); };
    p.save();
    p.setClipRect(area);
    p.setPen(QPen(Qt::black, 0.2 * unitaPerMm));
    p.drawRect(area);

    // The sightings, and the traverse's legs heavier.
    p.setPen(QPen(QColor(150, 150, 150), 0.15 * unitaPerMm));
    for (const auto &[da, a] : s.visuali)
        p.drawLine(punto(da), punto(a));
    // Drawn after the sightings, so that a leg along the same line covers the thin grey one.
    p.setPen(QPen(Qt::black, 0.4 * unitaPerMm));
    for (const auto &[da, a] : s.lati)
        p.drawLine(punto(da), punto(a));

    QFont font = p.font();
    font.setPointSizeF(6);
    p.setFont(font);
    const double r = 1.2 * unitaPerMm;
    for (const schizzo::PuntoSchema &q : s.punti) {
        const QPointF c = carta(q.terreno);
        QPolygonF ellisse;
        // The outline is computed in ground coordinates, already magnified, and goes through the
        // same mapping as the points. A point with an empty outline gets no ellipse.
        for (const QPointF &v : schizzo::contornoEllisse(q, s.ingrandimento))
            ellisse << carta(v);
        if (!ellisse.isEmpty()) {
            p.setPen(QPen(QColor(200, 0, 0), 0.25 * unitaPerMm));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(ellisse);
        }
        p.setPen(QPen(Qt::black, 0.25 * unitaPerMm));
        // Being a station decides the shape before being known does: a known station is a black
        // triangle, a new one a white triangle. Only points that were not occupied become a square
        // if known or a dot if new.
        if (q.stazione) {
            QPainterPath t;
            t.moveTo(c + QPointF(0, -1.3 * r));
            t.lineTo(c + QPointF(1.15 * r, 0.7 * r));
            t.lineTo(c + QPointF(-1.15 * r, 0.7 * r));
            t.closeSubpath();
            p.setBrush(q.noto ? Qt::black : Qt::white);
            p.drawPath(t);
        } else if (q.noto) {
            p.setBrush(Qt::black);
            p.drawRect(QRectF(c - QPointF(r * 0.8, r * 0.8), QSizeF(1.6 * r, 1.6 * r)));
        } else {
            p.setBrush(Qt::black);
            p.drawEllipse(c, r * 0.4, r * 0.4);
        }
        p.drawText(c + QPointF(1.6 * r, -1.0 * r), q.nome);
    }

    // Scale bar, north and the legend.
    const double barra = schizzo::metriBarraSchema(denominatore, 40); // metres, at most 40 mm
    const QPointF b0(area.left() + 10 * unitaPerMm, area.bottom() - 6 * unitaPerMm);
    p.setPen(QPen(Qt::black, 0.4 * unitaPerMm));
    // The bar uses the same k as the drawing, so it measures true: 30 m at 1:1000 come out 30 mm
    // long.
    p.drawLine(b0, b0 + QPointF(barra * k, 0));
    p.drawLine(b0, b0 + QPointF(0, -1.5 * unitaPerMm));
    p.drawLine(b0 + QPointF(barra * k, 0), b0 + QPointF(barra * k, -1.5 * unitaPerMm));
    font.setPointSizeF(7);
    p.setFont(font);
    p.drawText(
        b0 + QPointF(barra * k + 2 * unitaPerMm, 0),
        QStringLiteral("%1 m    Scala 1:%2    %3").arg(numeri::generale(barra), testoScala(denominatore), s.legenda()));
    // The arrow's foot is 16 mm below the top edge and its tip 10 mm higher, inside the frame; the
    // letter stands under the foot.
    const QPointF n0(area.right() - 10 * unitaPerMm, area.top() + 16 * unitaPerMm);
    p.drawLine(n0, n0 + QPointF(0, -10 * unitaPerMm));
    p.drawLine(n0 + QPointF(0, -10 * unitaPerMm), n0 + QPointF(-1.5 * unitaPerMm, -7 * unitaPerMm));
    p.drawLine(n0 + QPointF(0, -10 * unitaPerMm), n0 + QPointF(1.5 * unitaPerMm, -7 * unitaPerMm));
    p.drawText(n0 + QPointF(-1.2 * unitaPerMm, 4 * unitaPerMm), QStringLiteral("N"));
    p.restore();
}

QByteArray pdf(const Esito &esito, const TestoPoligonale &testo)
{
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // completes the PDF in the buffer. Returning the bytes from inside it would give an
        // unfinished document.
        QPdfWriter w(&buffer);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setResolution(600);
        w.setTitle(testo.titolo);
        w.setCreator(QStringLiteral("Zeq Ombrex"));
        QPainter p(&w);
        const double u = w.resolution() / 25.4; // device units per mm
        const QRectF pagina(Margine * u, Margine * u, w.width() - 2 * Margine * u, w.height() - 2 * Margine * u);
        double y = pagina.top();
        QFont normale(QStringLiteral("DejaVu Sans"));
        normale.setPointSizeF(9);
        QFont grassetto = normale;
        grassetto.setBold(true);
        const auto nuovaPagina = [&] {
            w.newPage();
            y = pagina.top();
        };
        const auto paragrafo = [&](const QString &t, const QFont &f, const QColor &colore = Qt::black) {
            p.setFont(f);
            p.setPen(colore);
            const QRectF spazio(pagina.left(), y, pagina.width(), pagina.bottom() - y);
            // Measured once to see whether the text fits in what is left of the page, and again
            // afterwards, because a new page moves y back to the top. A paragraph that does not
            // fit moves whole, without being split.
            const QRectF usato = p.boundingRect(spazio, Qt::TextWordWrap, t);
            if (usato.bottom() > pagina.bottom())
                nuovaPagina();
            const QRectF r =
                p.boundingRect(QRectF(pagina.left(), y, pagina.width(), pagina.height()), Qt::TextWordWrap, t);
            p.drawText(r, Qt::TextWordWrap, t);
            y = r.bottom() + 1.5 * u;
        };
        QFont titolo = grassetto;
        titolo.setPointSizeF(13);
        paragrafo(testo.titolo, titolo);
        y += 2 * u;
        for (const QString &t : testo.riepilogo)
            paragrafo(t, normale);
        y += 2 * u;
        paragrafo(QStringLiteral("Poligonale"), grassetto);
        for (const QString &t : testo.figure)
            paragrafo(t, normale);
        y += 2 * u;
        // The colour depends on how the sentence begins, so rewording the verdict where the text
        // is built would turn a good outcome red here.
        paragrafo(testo.esito, grassetto,
                  testo.esito.startsWith(QStringLiteral("Esito: accettabile")) ? Qt::black : QColor(200, 0, 0));
        for (const QString &t : testo.avvisi)
            paragrafo(t, normale, QColor(200, 0, 0));

        // The network, on a page of its own.
        nuovaPagina();
        paragrafo(QStringLiteral("Schema della rete"), grassetto);
        disegnaRete(p, QRectF(pagina.left(), y, pagina.width(), pagina.bottom() - y), u, esito);

        // The tables.
        QFont tabella = normale;
        tabella.setPointSizeF(7);
        for (const Tabella *tab : {&testo.punti, &testo.osservazioni}) {
            nuovaPagina();
            paragrafo(tab->titolo, grassetto);
            p.setFont(tabella);
            // The metrics are taken for the writer: those of the screen would give widths at
            // another resolution.
            const QFontMetricsF fm(tabella, &w);
            std::vector<double> larghezze(tab->intestazione.size());
            for (qsizetype c = 0; c < tab->intestazione.size(); ++c) {
                larghezze[c] = fm.horizontalAdvance(tab->intestazione[c]);
                for (const QStringList &r : tab->righe)
                    if (c < r.size())
                        larghezze[c] = std::max(larghezze[c], fm.horizontalAdvance(r[c]));
            }
            double totale = 0;
            // Each column gets 2.5 mm more than its widest text; 1.5 mm of the cell is left empty
            // when it is drawn, to keep neighbours apart.
            for (double &l : larghezze)
                totale += (l += 2.5 * u);
            // Tables are narrowed to the page but not widened. One of 240 mm on 180 mm gives 0.75,
            // and a 40 mm column becomes 30 mm; the type size stays the same.
            const double fattore = std::min(1.0, pagina.width() / totale);
            const double alto = fm.height() * 1.25;
            const auto riga = [&](const QStringList &celle, const QColor &colore, bool intestazione) {
                if (y + alto > pagina.bottom()) {
                    nuovaPagina();
                    p.setFont(tabella);
                }
                p.setPen(colore);
                QFont f = tabella;
                f.setBold(intestazione);
                p.setFont(f);
                double x = pagina.left();
                // Cells beyond the number of headings have no width of their own and are not
                // printed.
                for (qsizetype c = 0; c < celle.size() && c < qsizetype(larghezze.size()); ++c) {
                    const double lw = larghezze[c] * fattore;
                    p.drawText(QRectF(x, y, lw - 1.5 * u, alto),
                               (c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, celle[c]);
                    x += lw;
                }
                y += alto;
            };
            riga(tab->intestazione, Qt::black, true);
            for (size_t i = 0; i < tab->righe.size(); ++i)
                riga(tab->righe[i], tab->evidenziate[i] ? QColor(200, 0, 0) : Qt::black, false);
        }
    }
    return dati;
}

void scriviPdf(const QString &percorso, const Esito &esito, const TestoPoligonale &testo)
{
    // The document is complete in memory before any file is touched, so an error while composing
    // it leaves an existing report as it was.
    scriviFileAtomico(percorso, pdf(esito, testo));
}

} // namespace relazionePoligonale
