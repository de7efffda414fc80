#pragma once

#include "schizzo/Schizzo.h"

#include <QWidget>
#include <functional>
#include <optional>

class ListaRighe;
class QAbstractItemView;
class QLabel;
class QMenu;
class QPushButton;
class TelaSchizzo;

// "Schizzo": the drawing of a worksheet's station and points, of the known
// points, or of a survey network, in a window of its own beside the window that opened it.
// It takes input while that window is modal, being its child, and closes
// when that window does.
class FormSchizzo : public QWidget
{
    Q_OBJECT
public:
    // The sketch a window already has, if any.
    static FormSchizzo *di(QWidget *proprietario);
    // The sketch of a listing, beside the window that shows it; made on
    // first use, it follows the listing from then on.
    static FormSchizzo *mostraListato(QWidget *proprietario, ListaRighe *listato);
    // The sketch of every known point, beside the window whose grid shows
    // them, the grid's selected rows highlighted.
    static FormSchizzo *mostraDatabase(QWidget *proprietario, QAbstractItemView *griglia);
    // The sketch of a survey network, beside the window that computed it:
    // its stations, points, sightings, the fixed points told apart and the
    // error ellipses with their factor written on the drawing.  rete gives
    // the network as it stands (none: nothing computed, an empty drawing);
    // the window calls ricarica when it computes again.
    static FormSchizzo *mostraRete(QWidget *proprietario, std::function<std::optional<schizzo::SchemaRete>()> rete);
    // The database file changed ("Aggiungi", "Cancella", an import): a shown
    // sketch reads it again, keeping a view the user chose; a hidden one
    // waits for its next showing, which reads the file anyway.
    void databaseCambiato();

    TelaSchizzo *Tela;
    QPushButton *BtnAdatta;
    QPushButton *BtnSalvaImmagine;
    QLabel *LabelNota;

    void BtnAdattaClick();
    // "Salva immagine…": PNG (of a size in pixels asked for), SVG or PDF.
    void BtnSalvaImmagineClick();
    // The drawing's context menu, built afresh each time.
    void costruisciMenu(QMenu &menu);
    // "Esporta in scala…": the view's centre on a sheet at a map scale.
    void esportaInScala();
    // "Stampa in scala…": the same sheet on the default printer; where the
    // printer cannot print all of it, it says how much is lost and asks.
    void stampaInScala();
    // What the title block of a sheet proposes: the station, or the file.
    QString titoloProposto() const;
    // Reads the points again; the view fits them unless the user has moved
    // it and adatta is false.  False when there was nothing to read (the
    // database could not be opened, and that was reported): the drawing
    // stays as it was.
    bool ricarica(bool adatta);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    // Home fits, Ctrl+S saves, from whichever control has the focus.
    void keyPressEvent(QKeyEvent *e) override;

private:
    // fonte: the drawing as the points stand now; none when they cannot be
    // read and the reason has been shown.
    FormSchizzo(QWidget *proprietario, std::function<std::optional<schizzo::Disegno>()> fonte);
    void mostraAccanto();

    QWidget *m_proprietario;
    bool m_database = false;
    std::function<std::optional<schizzo::Disegno>()> m_fonte;
};
