#pragma once

#include "base/Costruzione.h"

#include <QApplication>

// The application object: title, hint timing, the windows created once at
// start, and a last error report for anything a handler lets escape.
class Applicazione : public QApplication
{
    Q_OBJECT
public:
    static inline const QString Titolo = QStringLiteral("Zeq Ombrex " ZEQ_VERSIONE);

    Applicazione(int &argc, char **argv);

    // Creates every window in the fixed order and shows the main window.
    void creaFinestre();

    // Backstop only: every handler that may fail runs inside protetto(), so
    // an error reaching here crossed Qt's frames, which is a fault.
    bool notify(QObject *destinatario, QEvent *evento) override;

    // Errors the backstop caught since start; tests check it stays 0.
    static int erroriSfuggiti() { return s_sfuggiti; }

private:
    static inline int s_sfuggiti = 0;
};
