#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <utility>

class QWidget;

// Every message box of the program is built here, so each kind looks the
// same everywhere: the typed boxes carry the caption and icon of their kind,
// the plain one has no icon and the application title as caption.
namespace messaggi {

enum class Tipo { Errore, Avviso, Informazione, Conferma };

QMessageBox::StandardButton tipizzato(Tipo tipo, const QString &testo, QMessageBox::StandardButtons pulsanti,
                                      QMessageBox::StandardButton predefinito = QMessageBox::NoButton);

// A typed box whose buttons carry the program's own words: each standard
// button with its text ({QMessageBox::Save, "Salva"}), placed by its role as
// the platform orders buttons.
// Returns the standard button pressed; NoButton when the box was closed by
// its frame.  Escape answers Cancel when there is one.
QMessageBox::StandardButton domanda(Tipo tipo, const QString &testo,
                                    const QList<std::pair<QMessageBox::StandardButton, QString>> &pulsanti,
                                    QMessageBox::StandardButton predefinito);

// "Error" box with one OK button.
void errore(const QString &testo);

// No icon, the application title as caption, one OK button.
void semplice(const QString &testo);

// The application-wide error report: title as caption, error icon, OK; a
// full stop is added when the text's last character sorts after '.'.
void segnalaErrore(const QString &testo);

// The caption each kind carries.
QString titoloTipo(Tipo tipo);

// What a box showed: recorded for every box, real or answered by the seam.
struct Riquadro
{
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QString titolo;
    QString testo;
    QMessageBox::StandardButtons pulsanti;
    // The buttons' own words, for a domanda(); empty for the other boxes.
    QStringList testiPulsanti;
};

// Test seam: the next box is not shown and answers `risposta` at once.
// Calls queue up, one answer per box.
void impostaProssimaRisposta(QMessageBox::StandardButton risposta);
// Answers still queued (a test that expected a box checks it is zero).
int risposteInAttesa();
// The last box shown or answered; empty before any.
Riquadro ultimoRiquadro();
void azzeraUltimoRiquadro();

} // namespace messaggi
