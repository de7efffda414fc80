#pragma once

#include "Costruzione.h"

#include <QApplication>

// The application object: title, hint timing, the windows created once at
// start, and the error report for anything an event handler lets escape.
class Applicazione : public QApplication
{
    Q_OBJECT
public:
    static inline const QString Titolo = QStringLiteral("Zeq Ombrex " ZEQ_VERSIONE);

    Applicazione(int &argc, char **argv);

    // Creates every window in the fixed order and shows the main window.
    void creaFinestre();

    bool notify(QObject *destinatario, QEvent *evento) override;
};
