#pragma once

#include "numeri/Calcoli.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/Osservazioni.h"

#include <QHash>
#include <QWidget>
#include <optional>

class FoglioPunti;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTextStream;
class FormRilievo;

// A total station's raw file in "Rilievo celerimetrico": the panel at the
// top of the window lists the file's set-ups (a selector: name and number
// of observations), the lines that could not be read with their reasons,
// and, for a set-up with neither a known point nor an orientation in the
// file, says so and offers "Letture già orientate".  The set-up chosen fills
// the window: observations to known points (the database's, or those the
// file carries where the database has no such name) are its references,
// the others its observed points; a station with no known coordinates is
// computed as a free station.  A name the database holds with coordinates
// more than 1 mm from the file's is named in the window with both pairs.
class PannelloStrumento : public QWidget
{
    Q_OBJECT
public:
    // The panel of that survey window, made and put at its top on first use.
    static PannelloStrumento *di(FormRilievo *finestra, FoglioPunti *foglio);

    // Takes the file's contents and shows the first set-up.
    void imposta(rilievo::DatiStrumento dati, const QString &percorso);
    // Fills the window with the i-th set-up and computes.
    void scegliStazione(int i);

    QLabel *LabelFile;
    QComboBox *ComboStazioni;
    QLabel *LabelOrientamento;
    QCheckBox *CheckOrientate;
    QPushButton *BtnAggiungiOrientate;
    QPushButton *BtnSalvaListati;
    QLabel *LabelScartate;
    QListWidget *ListaScartate;
    // The known points the file carries, shown whenever there are any.
    QListWidget *ListaNoti;

    // "Aggiungi al listato" for a set-up oriented by the file or as read.
    void BtnAggiungiOrientateClick();
    // "Salva listati…": every set-up's listing as a .zeqpc file of its own in
    // a folder the user picks, named after the station.
    void BtnSalvaListatiClick();

    const rilievo::DatiStrumento &dati() const { return m_dati; }

private:
    PannelloStrumento(FormRilievo *finestra, FoglioPunti *foglio);

    // Known points by name: the database's first, then the file's.
    void caricaNoti();
    rilievo::CercaNoto cercaNoto() const;
    void aggiornaOrientamento();
    // The selector's text of the i-th set-up: name, observations and, when
    // it cannot be listed or nothing checks it, that.
    QString testoSelettore(int i) const;
    void aggiornaPulsanti();
    // The file's known points, the first of each name.
    std::vector<std::pair<QString, TPuntoXY>> puntiDelFile() const;
    // The chosen set-up with the station the user typed in the window.
    rilievo::MessaInStazione stazioneCorrente() const;

    FormRilievo *m_finestra;
    FoglioPunti *m_foglio;
    rilievo::DatiStrumento m_dati;
    QHash<QString, TPuntoXY> m_database;
    QHash<QString, TPuntoXY> m_file;
    std::optional<rilievo::ListatoStazione> m_orientato;
    bool m_senzaRiferimenti = false; // the set-up chosen has no known point
    bool m_avvisoSenzaNoti = false;  // the panel's red line says so
};

namespace importaStrumento {

// Reads the raw file and opens it in the worksheet's survey window, filled.
// A file that is no raw survey file throws Errore (one message) and changes
// nothing.
void apri(FoglioPunti *foglio, const QString &percorso);
// "Salva listati…" without a window: the raw file's set-ups, as the window
// takes them, each a listing in the folder; known points from the database
// at that path (read, never made) or, when empty, the program's own; the
// references adjusted with that a priori precision, or with the one the
// survey window remembers.  The precision's line, then one line per set-up
// on out (with the global test's outcome and the likely blunder); returns 0
// when every set-up was saved with a check and passed the test, 1 when one
// was not saved, has no check or its observations disagree with the
// precision, 2 (the reason on err) when nothing could be done.
int salvaListati(const QString &file, const QString &cartella, const QString &database,
                 const std::optional<rilievo::PrecisioneStrumento> &precisione, QTextStream &out, QTextStream &err);
// "Importa dati strumento…": asks for the file, then as apri.
void importa(FoglioPunti *foglio);

} // namespace importaStrumento
