#pragma once

#include <QPointer>
#include <QRect>

class QObject;
class QWidget;

// A top-level window placed and sized by its outer frame, as the windows
// were designed.  Qt sizes the client area, and a window's own frame is known
// only once the window system has framed it (on X11 after it is mapped).  At
// a showing before that, the client is sized from the frame of a window that
// is already framed; as soon as its own frame is known it is sized once more
// to fit exactly.  After that first fit, later showings keep whatever size the
// user chose.
class CorniceEsterna
{
public:
    explicit CorniceEsterna(const QRect &esterna) : m_esterna(esterna) {}

    // At creation: position of the frame, and watching the window from now on.
    void applica(QWidget *finestra);
    // On each showing (the watcher does it too; calling it again is harmless).
    void correggi(QWidget *finestra);

private:
    QRect m_esterna;
    QPointer<QObject> m_osservatore;
};
