#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QFileDialog;

// Answers the next modal window the code under test opens.  The action runs
// from the event loop once the window is up; the test then checks what the
// window showed through what the action recorded.
namespace modali {

// Waits (spinning the event loop) until a modal widget of type T is active,
// then runs azione on it.  Must be scheduled before the code that opens it.
void quandoAperto(std::function<bool(QWidget *)> azione, int timeoutMs = 5000);

struct Box
{
    bool visto = false;
    QString titolo, testo;
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QStringList pulsanti; // texts of the buttons, in order
    QString predefinito;  // text of the default button
};

// Records the next message box and presses the button with that role.
void rispondi(Box *registro, QMessageBox::StandardButton risposta);
// Types percorso into the next file dialog and accepts it (empty: cancels).
void scegliFile(const QString &percorso);

// True when every scheduled action has run.
bool tuttiEseguiti();

} // namespace modali
