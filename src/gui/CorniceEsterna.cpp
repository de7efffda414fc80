/*
 * Gives a window its stored outer rectangle, then takes the measured frame off the size once.
 */
#include "CorniceEsterna.h"

#include <QWidget>

void CorniceEsterna::applica(QWidget *finestra) const
{
    finestra->move(m_esterna.topLeft());
    finestra->resize(m_esterna.size());
}

void CorniceEsterna::correggi(QWidget *finestra)
{
    if (m_corretta)
        return;
    const QSize cornice = finestra->frameGeometry().size() - finestra->geometry().size();
    // With no frame measured yet m_corretta stays false, so the next showing tries again.
    if (cornice.width() <= 0 && cornice.height() <= 0)
        return;
    finestra->resize(m_esterna.size() - cornice);
    m_corretta = true;
}
