#pragma once

#include "gui/schizzo/DisegnaSchizzo.h"
#include "schizzo/Schizzo.h"

#include <QImage>
#include <QWidget>

// The drawing area of the sketch: shows a Disegno through a Vista; the wheel
// zooms about the pointer, dragging pans, Home fits everything again and
// resting the pointer on a point shows its hint.
class TelaSchizzo : public QWidget
{
    Q_OBJECT
public:
    explicit TelaSchizzo(QWidget *genitore);

    // New content; with adatta the view fits it, otherwise it stays put.
    void impostaDisegno(schizzo::Disegno d, bool adatta);
    const schizzo::Disegno &disegno() const { return m_disegno; }
    const schizzo::Vista &vista() const { return m_vista; }
    // Highlights the points bearing these names, and only them; the view
    // stays as it is.
    void evidenzia(const QSet<QString> &nomi);
    // True once the user has zoomed or panned since the last fit.
    bool vistaMossa() const { return m_mossa; }
    void adatta();

    // A PNG's width and height in pixels, least and most.
    static constexpr int PixelMinimiImmagine = 16;
    static constexpr int PixelMassimiImmagine = 10000;

    // What the window shows, at its size; or at another size in pixels,
    // showing the same ground about the same centre, the scale grown or
    // shrunk so that at least what the window shows fits.
    QImage immagine(QSize pixel = {}) const;
    // Writes what is shown as PNG, SVG or PDF, by the name's extension; a
    // PNG at pixel's size when given.
    void salva(const QString &percorso, QSize pixel = {}) const;

    // The hint shown for the point under the pointer; empty when none.
    QString suggerimento() const { return m_suggerimento; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void aggiornaSuggerimento(QPointF posizione, QPoint globale);
    void misuraNome(schizzo::Elemento &e) const;

    schizzo::Disegno m_disegno;
    schizzo::Vista m_vista;
    // The points highlighted now, so that a new selection visits only them
    // besides the names it looks for.
    std::vector<int> m_evidenziati;
    bool m_mossa = false;
    bool m_trascina = false;
    QPointF m_ultima;
    QString m_suggerimento;
};
