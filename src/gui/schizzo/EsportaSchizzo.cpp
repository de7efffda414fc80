// The sketch as a file: what the window shows, as PNG, SVG or PDF, and a
// sheet to scale as PDF or SVG.
#include "gui/schizzo/EsportaSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"

#include "base/Errore.h"
#include "file/FileAtomico.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

using namespace schizzo;

QImage TelaSchizzo::immagine(QSize pixel) const
{
    if (pixel.isEmpty())
        pixel = size();
    if (pixel.width() < PixelMinimiImmagine || pixel.height() < PixelMinimiImmagine ||
        pixel.width() > PixelMassimiImmagine || pixel.height() > PixelMassimiImmagine)
        throw Errore(QStringLiteral("Dimensione dell'immagine non valida: da %1 a %2 pixel per lato")
                         .arg(PixelMinimiImmagine)
                         .arg(PixelMassimiImmagine));
    Vista v = m_vista;
    if (pixel != size()) {
        v.impostaDimensione(QSizeF(pixel));
        const double fattore =
            std::min(double(pixel.width()) / std::max(1, width()), double(pixel.height()) / std::max(1, height()));
        v.zoom(fattore, QPointF(pixel.width() / 2.0, pixel.height() / 2.0));
    }
    QImage i(pixel, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&i);
    disegnaSchizzo(p, m_disegno, v);
    return i;
}

void TelaSchizzo::salva(const QString &percorso, QSize pixel) const
{
    const QString tipo = QFileInfo(percorso).suffix().toLower();
    if (tipo != QLatin1String("png") && tipo != QLatin1String("svg") && tipo != QLatin1String("pdf"))
        throw Errore(
            QStringLiteral("Tipo di file non riconosciuto in %1: usare l'estensione .png, .svg o .pdf").arg(percorso));
    // The PNG is drawn before anything is written, so that an image size out
    // of range is refused with the old file untouched.
    const QImage png = tipo == QLatin1String("png") ? immagine(pixel) : QImage();
    const QSize dim = size();
    // Each format streams straight into the atomic writer's temporary file.
    scriviFileAtomico(percorso, [&](QIODevice &file) {
        if (tipo == QLatin1String("png")) {
            if (!png.save(&file, "PNG"))
                throw Errore(QStringLiteral("Impossibile preparare l'immagine PNG"));
        } else if (tipo == QLatin1String("svg")) {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(dim);
            svg.setViewBox(QRect(QPoint(0, 0), dim));
            svg.setTitle(QStringLiteral("Schizzo"));
            QPainter p(&svg);
            disegnaSchizzo(p, m_disegno, m_vista);
        } else {
            // One point per pixel: the page is the drawing's size.
            QPdfWriter pdf(&file);
            pdf.setResolution(72);
            pdf.setPageSize(QPageSize(QSizeF(dim), QPageSize::Point));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setTitle(QStringLiteral("Schizzo"));
            QPainter p(&pdf);
            disegnaSchizzo(p, m_disegno, m_vista);
        }
    });
}

namespace {

// Ten pixels to the millimetre: the paper's size in whole pixels, so that an
// SVG's width and height in millimetres are the paper's exactly.
constexpr double PixelPerMmSvg = 10;
// The PDF's unit is the point; its pixels only carry the coordinates.
constexpr double PixelPerMmPdf = 40;

} // namespace

QByteArray foglioInScala(const Disegno &d, const PaginaInScala &pagina, const CartiglioScala &cartiglio,
                         const QString &formato)
{
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    const QSizeF foglio = pagina.foglio();
    const QString titolo = QStringLiteral("Schizzo in scala ") + testoScala(pagina.impostazioni().denominatore);
    if (formato == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(int(std::lround(PixelPerMmSvg * 25.4)));
        const QSize pixel = (foglio * PixelPerMmSvg).toSize();
        svg.setSize(pixel);
        svg.setViewBox(QRect(QPoint(0, 0), pixel));
        svg.setTitle(titolo);
        QPainter p(&svg);
        disegnaInScala(p, d, pagina, cartiglio, PixelPerMmSvg);
    } else if (formato == QLatin1String("pdf")) {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(int(std::lround(PixelPerMmPdf * 25.4)));
        pdf.setPageSize(QPageSize(foglio, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(titolo);
        QPainter p(&pdf);
        disegnaInScala(p, d, pagina, cartiglio, PixelPerMmPdf);
    } else {
        throw Errore(QStringLiteral("Formato non riconosciuto: usare .pdf o .svg"));
    }
    buffer.close();
    return dati;
}

void esportaInScala(const QString &percorso, const Disegno &d, const PaginaInScala &pagina,
                    const CartiglioScala &cartiglio)
{
    const QString tipo = QFileInfo(percorso).suffix().toLower();
    if (tipo != QLatin1String("pdf") && tipo != QLatin1String("svg"))
        throw Errore(
            QStringLiteral("Tipo di file non riconosciuto in %1: usare l'estensione .pdf o .svg").arg(percorso));
    scriviFileAtomico(percorso, foglioInScala(d, pagina, cartiglio, tipo));
}
