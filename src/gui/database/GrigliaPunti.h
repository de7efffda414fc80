#pragma once

#include "database/ModelloGriglia.h"

#include <QTableView>

// The string grid of the database window: whole-row selection, range
// extension by dragging or Shift, no editing, fixed rows and columns.  Every
// row has the one fixed height, so the view never asks the model for sizes:
// only the rows on screen are ever formatted.
class GrigliaPunti : public QTableView
{
    Q_OBJECT
public:
    static constexpr int AltezzaRiga = 24;
    static constexpr int SpessoreLinee = 2;

    GrigliaPunti(const QString &nome, QWidget *genitore);

    // The model shown: the file's, or another store's set by usaModello.
    ModelloPunti *modello() const { return m_mostrato; }
    ModelloGriglia *modelloFile() const { return m_modello; }
    // Shows another model (nullptr: the file's again); the grid does not own
    // it.  The header goes with the model.
    void usaModello(ModelloPunti *modello);
    // The topmost selected row; with nothing selected the current row, and
    // failing that the first row.
    int rigaSelezionata() const;
    // Selects just this row and makes it current.
    void selezionaRiga(int riga);

private:
    void applicaLarghezze();

    ModelloGriglia *m_modello;
    ModelloPunti *m_mostrato;
};
