#pragma once

#include <QRect>

class QWidget;

// A top-level window placed and sized by its outer frame, as the windows
// were designed.  Qt sizes the client area, and the frame's thickness is
// known only once the window system has framed the window: until then the
// client takes the whole outer size, and the first showing with a known
// frame shrinks it once (later showings keep whatever size the user chose).
class CorniceEsterna
{
public:
    explicit CorniceEsterna(const QRect &esterna) : m_esterna(esterna) {}

    // At creation: position of the frame, size as client size.
    void applica(QWidget *finestra) const;
    // On each showing.
    void correggi(QWidget *finestra);

private:
    QRect m_esterna;
    bool m_corretta = false;
};
