// The sketch as an image file: what the window shows, as PNG, SVG or PDF.
#include "schizzo/TelaSchizzo.h"

#include "base/Errore.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

using namespace schizzo;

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

