#include "schizzo/TelaSchizzo.h"

#include "widget/Caratteri.h"
#include "base/Errore.h"
#include "widget/Protezione.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

using namespace schizzo;

namespace {

const QColor ColoreGriglia(0xdc, 0xe2, 0xea);
const QColor ColoreValoriGriglia(0x6a, 0x74, 0x80);
const QColor ColoreLinea(0x9a, 0xaa, 0xc4);
const QColor ColorePunto(0x1f, 0x4e, 0x9a);
const QColor ColoreEvidenziato(0xd0, 0x20, 0x20);
const QColor ColoreStazione(0x8b, 0x10, 0x10);
const QColor ColoreTesto(0x10, 0x10, 0x10);

constexpr double RaggioPunto = 3.5;
constexpr double RaggioEvidenziato = 5;
// Pixels around a point where resting the pointer shows its hint.
constexpr double RaggioSuggerimento = 7;

QFont fontNomi(bool grassetto = false)
{
    return caratteri::font(QStringLiteral("Arial"), 12, grassetto);
}

// A symbol drawn once and stamped, for screens and images: thousands of
// antialiased circles cost far more than copying the same few pixels.
const QImage &timbro(bool evidenziato)
{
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

bool raster(const QPainter &p)
{
    const int tipo = p.device()->devType();
    return tipo == QInternal::Image || tipo == QInternal::Widget || tipo == QInternal::Pixmap;
}

void disegnaNord(QPainter &p, QPointF punta)
{
    QPainterPath freccia;
    freccia.moveTo(punta);
    freccia.lineTo(punta + QPointF(8, 26));
    freccia.lineTo(punta + QPointF(0, 20));
    freccia.lineTo(punta + QPointF(-8, 26));
    freccia.closeSubpath();
    p.setPen(QPen(ColoreTesto, 1));
    p.setBrush(ColoreTesto);
    p.drawPath(freccia);
    p.setFont(fontNomi(true));
    p.drawText(QRectF(punta.x() - 20, punta.y() + 26, 40, 18), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("N"));
}

void disegnaBarra(QPainter &p, const BarraScala &b, QPointF inizio)
{
    const QRectF fondo(inizio + QPointF(-6, -22), QSizeF(b.pixel + 12, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(fondo);
    p.setPen(QPen(ColoreTesto, 1.5));
    p.drawLine(inizio, inizio + QPointF(b.pixel, 0));
    p.drawLine(inizio + QPointF(0, -4), inizio + QPointF(0, 4));
    p.drawLine(inizio + QPointF(b.pixel, -4), inizio + QPointF(b.pixel, 4));
    p.setFont(fontNomi());
    p.drawText(QRectF(inizio.x(), inizio.y() - 20, std::max(b.pixel, 80.0), 16), Qt::AlignLeft | Qt::AlignBottom,
               b.testo);
}

} // namespace

void disegnaSchizzo(QPainter &p, const Disegno &d, const Vista &v)
{
    const Fotogramma f = componi(d, v);
    const QSizeF dim = v.dimensione();
    const QRectF area(QPointF(0, 0), dim);
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);

    // The coordinate grid, its east values along the bottom edge and its
    // north values along the left edge.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ColoreGriglia, 1));
    for (const LineaGriglia &l : f.griglia.verticali)
        p.drawLine(QLineF(l.schermo, 0, l.schermo, dim.height()));
    for (const LineaGriglia &l : f.griglia.orizzontali)
        p.drawLine(QLineF(0, l.schermo, dim.width(), l.schermo));
    QFont piccolo = fontNomi();
    piccolo.setPixelSize(10);
    p.setFont(piccolo);
    p.setPen(ColoreValoriGriglia);
    for (const LineaGriglia &l : f.griglia.verticali)
        p.drawText(QPointF(l.schermo + 3, dim.height() - 4), l.testo);
    // The bottom band belongs to the east values and the scale bar.
    for (const LineaGriglia &l : f.griglia.orizzontali)
        if (l.schermo < dim.height() - 50)
            p.drawText(QPointF(3, l.schermo - 3), l.testo);

    // North arrow and scale bar under the points, so that none is hidden.
    p.setRenderHint(QPainter::Antialiasing, true);
    disegnaNord(p, QPointF(dim.width() - 26, 12));
    disegnaBarra(p, f.barra, QPointF(16, dim.height() - 26));

    if (!f.linee.empty()) {
        p.setPen(QPen(ColoreLinea, 1));
        p.drawLines(f.linee.data(), int(f.linee.size()));
    }

    if (f.affollato) {
        // Level of detail: plain dots, two batched calls.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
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

    if (f.haStazione) {
        const QPointF s = f.stazione;
        const QPointF vertici[3] = {s + QPointF(0, -9), s + QPointF(8, 5), s + QPointF(-8, 5)};
        p.setPen(QPen(ColoreStazione.darker(120), 1));
        p.setBrush(ColoreStazione);
        p.drawPolygon(vertici, 3);
    }

    // Names at their baseline: no text layout per name, which a crowded
    // frame would pay hundreds of times.
    const QFont normale = fontNomi(), grassetto = fontNomi(true);
    const double sopraNormale = QFontMetricsF(normale).ascent(), sopraGrassetto = QFontMetricsF(grassetto).ascent();
    for (const auto &e : f.etichette) {
        const bool marcato = e.stazione || e.evidenziata;
        p.setFont(marcato ? grassetto : normale);
        p.setPen(e.stazione ? ColoreStazione : e.evidenziata ? ColoreEvidenziato.darker(150) : ColoreTesto);
        p.drawText(QPointF(e.rettangolo.left(), e.rettangolo.top() + (marcato ? sopraGrassetto : sopraNormale)),
                   e.testo);
    }

    p.restore();
}

TelaSchizzo::TelaSchizzo(QWidget *genitore) : QWidget(genitore)
{
    setObjectName(QStringLiteral("Tela"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 150);
    m_vista.impostaDimensione(size());
}

void TelaSchizzo::impostaDisegno(Disegno d, bool adattaVista)
{
    // Names are measured once here, not in every frame.
    const QFontMetricsF normale(fontNomi()), grassetto(fontNomi(true));
    d.stazione.etichetta = QSizeF(grassetto.horizontalAdvance(d.stazione.nome), grassetto.height());
    for (Elemento &e : d.punti) {
        const QFontMetricsF &fm = e.evidenziato ? grassetto : normale;
        e.etichetta = QSizeF(fm.horizontalAdvance(e.nome), fm.height());
    }
    m_disegno = std::move(d);
    m_suggerimento.clear();
    if (adattaVista)
        adatta();
    else
        update();
}

void TelaSchizzo::adatta()
{
    m_vista.impostaDimensione(size());
    m_vista.adatta(m_disegno.limiti());
    m_mossa = false;
    update();
}

QImage TelaSchizzo::immagine() const
{
    QImage i(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&i);
    disegnaSchizzo(p, m_disegno, m_vista);
    return i;
}

void TelaSchizzo::salva(const QString &percorso) const
{
    const QString tipo = QFileInfo(percorso).suffix().toLower();
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    const QSize dim = size();
    if (tipo == QLatin1String("png")) {
        if (!immagine().save(&buffer, "PNG"))
            throw Errore(QStringLiteral("Impossibile preparare l'immagine PNG"));
    } else if (tipo == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(dim);
        svg.setViewBox(QRect(QPoint(0, 0), dim));
        svg.setTitle(QStringLiteral("Schizzo"));
        QPainter p(&svg);
        disegnaSchizzo(p, m_disegno, m_vista);
    } else if (tipo == QLatin1String("pdf")) {
        // One point per pixel: the page is the drawing's size.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(dim), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Schizzo"));
        QPainter p(&pdf);
        disegnaSchizzo(p, m_disegno, m_vista);
    } else {
        throw Errore(
            QStringLiteral("Tipo di file non riconosciuto in %1: usare l'estensione .png, .svg o .pdf").arg(percorso));
    }
    buffer.close();

    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        throw Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, file.errorString()));
    if (file.write(dati) != dati.size() || !file.commit())
        throw Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, file.errorString()));
}

void TelaSchizzo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    disegnaSchizzo(p, m_disegno, m_vista);
}

void TelaSchizzo::resizeEvent(QResizeEvent *)
{
    // Until the user moves it, the view keeps everything in sight.
    if (m_mossa)
        m_vista.impostaDimensione(size());
    else
        adatta();
}

void TelaSchizzo::wheelEvent(QWheelEvent *e)
{
    protetto([&] {
        const double scatti = e->angleDelta().y() / 120.0;
        if (scatti == 0)
            return;
        m_vista.zoom(std::pow(1.25, scatti), e->position());
        m_mossa = true;
        update();
        e->accept();
    });
}

void TelaSchizzo::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_trascina = true;
    m_ultima = e->position();
    setCursor(Qt::ClosedHandCursor);
}

void TelaSchizzo::mouseMoveEvent(QMouseEvent *e)
{
    protetto([&] {
        if (m_trascina) {
            m_vista.sposta(e->position() - m_ultima);
            m_ultima = e->position();
            m_mossa = true;
            update();
            return;
        }
        aggiornaSuggerimento(e->position(), e->globalPosition().toPoint());
    });
}

void TelaSchizzo::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_trascina)
        return QWidget::mouseReleaseEvent(e);
    m_trascina = false;
    setCursor(Qt::OpenHandCursor);
}

void TelaSchizzo::leaveEvent(QEvent *)
{
    m_suggerimento.clear();
    QToolTip::hideText();
}

void TelaSchizzo::aggiornaSuggerimento(QPointF posizione, QPoint globale)
{
    const Elemento *e = piuVicino(m_disegno, m_vista, posizione, RaggioSuggerimento);
    const QString testo = e ? testoSuggerimento(*e) : QString();
    if (testo == m_suggerimento)
        return;
    m_suggerimento = testo;
    if (testo.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globale, testo, this);
}
