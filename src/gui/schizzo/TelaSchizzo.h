#pragma once

#include "schizzo/Schizzo.h"

#include <QImage>
#include <QWidget>

class QPainter;

// Paints one frame of the sketch on any device (window, image, SVG, PDF),
// in the device's pixels from (0, 0) to the view's size.
void disegnaSchizzo(QPainter &p, const schizzo::Disegno &d, const schizzo::Vista &v);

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
    // True once the user has zoomed or panned since the last fit.
    bool vistaMossa() const { return m_mossa; }
    void adatta();

    // What the window shows, at its size.
    QImage immagine() const;
    // Writes what is shown as PNG, SVG or PDF, by the name's extension.
    void salva(const QString &percorso) const;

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

    schizzo::Disegno m_disegno;
    schizzo::Vista m_vista;
    bool m_mossa = false;
    bool m_trascina = false;
    QPointF m_ultima;
    QString m_suggerimento;
};
