/*
 * Sizes a window's client area so that client and frame together fill a given outer rectangle.
 * applica moves and sizes the window and installs one Osservatore, which then reacts to show, move
 * and resize events; CorniceEsterna::correggi forwards to that watcher and does nothing before
 * applica. Until the window's own frame can be measured, the frame of another visible window
 * serves as an estimate.
 */
#include "gui/widget/CorniceEsterna.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Null margins mean that frame and client rectangles coincide; correggi takes this as a frame not
// known yet.
QMargins cornice(const QWidget *w)
{
    const QRect fuori = w->frameGeometry(), dentro = w->geometry();
    return {dentro.left() - fuori.left(), dentro.top() - fuori.top(), fuori.right() - dentro.right(),
            fuori.bottom() - dentro.bottom()};
}

// An outer size of 400 x 300 with margins 4, 24, 4, 4 leaves a client of 392 x 272.
QSize interno(const QSize &esterna, const QMargins &m)
{
    return esterna - QSize(m.left() + m.right(), m.top() + m.bottom());
}

// A frame the window system has already drawn around another window: the
// best guess for a window about to be framed.
QMargins corniceNota(const QWidget *escluso)
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != escluso && w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::FramelessWindowHint) &&
            w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup && !cornice(w).isNull())
            return cornice(w);
    return {};
}

class Osservatore : public QObject
{
public:
    Osservatore(QWidget *finestra, const QRect &esterna) : QObject(finestra), m_esterna(esterna)
    {
        finestra->installEventFilter(this);
    }

    void correggi(QWidget *w)
    {
        if (m_corretta)
            return;
        const QMargins propria = cornice(w);
        if (!propria.isNull()) {
            // Set before resizing, since the resize event can come back through eventFilter into
            // this method.
            m_corretta = true;
            if (w->size() != interno(m_esterna.size(), propria))
                w->resize(interno(m_esterna.size(), propria));
            return;
        }
        // Only a client still at the full outer size is reduced, so repeated calls do not subtract
        // the estimate twice.
        if (const QMargins stimata = corniceNota(w); !stimata.isNull() && w->size() == m_esterna.size())
            w->resize(interno(m_esterna.size(), stimata));
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The frame arrives with a move or resize once the window is mapped.
        if (!m_corretta && o->isWidgetType() &&
            (e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isVisible() || e->type() == QEvent::Show)
                correggi(w);
        }
        return QObject::eventFilter(o, e);
    }

private:
    QRect m_esterna;
    bool m_corretta = false;
};

} // namespace

void CorniceEsterna::applica(QWidget *finestra)
{
    finestra->move(m_esterna.topLeft());
    finestra->resize(m_esterna.size());
    // The window owns the watcher as its child; the QPointer turns null when the window destroys
    // it.
    if (!m_osservatore)
        m_osservatore = new Osservatore(finestra, m_esterna);
}

void CorniceEsterna::correggi(QWidget *finestra)
{
    if (m_osservatore)
        static_cast<Osservatore *>(m_osservatore.data())->correggi(finestra);
}
