#pragma once

#include "database/RecordPunto.h"
#include "gui/widget/CorniceEsterna.h"

#include <QDateTime>
#include <QDialog>

class GrigliaPunti;
class ModelloCondiviso;
class PulsanteFigura;
class QMenu;
class QPushButton;
class Smussatura;

// "Database punti noti": every record of the database file in a grid, with
// adding, deleting, sorting on screen and the transfer of a point into the
// worksheet that opened the window.  Every action goes back to the file by
// the selected row's record, by its place in the file.
class TFormDBP : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDBP(QWidget *genitore);

    GrigliaPunti *SGrid;
    PulsanteFigura *BitBtn1;
    PulsanteFigura *BBtnAggiungi;
    PulsanteFigura *BtnTrasferStaz;
    PulsanteFigura *BitBtn3BtnTrasferPunt;
    PulsanteFigura *BtnCancella;
    Smussatura *Bevel1;
    Smussatura *Bevel2;
    QPushButton *BtnOrdinaNome;
    QPushButton *BtnOrdinaFoglio;

    // Form name of the worksheet that opened the window: "FormCartPolar" or
    // "FormPolarCart".  Set by the worksheet; it says whether a point may be
    // transferred, and whoever connects the transfers may route them by it.
    QString NomeChiamante;

    void FormShow();
    void CaricaGriglia();
    void BBtnAggiungiClick();
    void BtnCancellaClick();
    void BtnTrasferStazClick();
    void BitBtn3BtnTrasferPuntClick();
    void BtnOrdinaNomeClick();
    void BtnOrdinaFoglioClick();

    // The grid's context menu (right button, or the keyboard's menu key):
    // built afresh each time by costruisciMenuGriglia, one line per entry.
    void SGridContextMenu(const QPoint &posizione);
    void costruisciMenuGriglia(QMenu &menu);
    // Its commands; the records come from the file, never from the grid.
    void importaPuntiCsv();
    void importaDaFile(const QString &percorso);
    // The import of CSV bytes, from a file of that name.
    void importaDati(QByteArray dati, const QString &nomeFile);
    void esportaPuntiCsv();
    void esportaPuntiDxf();
    // "Mostra schizzo dei punti": every known point, the selected rows highlighted.
    void mostraSchizzoPunti();
    // "Nomi ripetuti…": the names the file holds more than once, named with
    // their counts; the grid sorted by name, so that each record of a name
    // stands beside the others, the first of them selected, for "Cancella"
    // to remove them one by one.
    void nomiRipetuti();
    // "Rototraslazione…": the selected points into the frame of the others.
    void rototraslazione();
    // "Sistema di coordinate…": the database's system, stored beside it.
    void sistemaDiCoordinate();
    // "Converti in altro sistema…": the selection or the whole database into
    // a new database file in another system.
    void convertiInAltroSistema();
    // Every record into a GIS file, in the database's system.
    void esportaPuntiGis();
    // The points of a GIS file into the database's system, then through the
    // CSV import's preview.
    void importaPuntiGis();
    // "Apri database condiviso…", "Apri database locale", and after a lost
    // connection "Riconnetti database condiviso".  With a shared database in
    // use the caption names it, the grid reads its pages from the server and
    // follows a colleague's changes as they are made.
    void apriDatabaseCondiviso();
    void apriDatabaseLocale();
    void riconnettiCondiviso();
    // "Copia nel database condiviso…" (a database file's points into the
    // shared database in use) and "Copia in un database locale…" (the shared
    // database's points into a file): the import's preview of what would be
    // copied (names already present listed and skipped), then all in one
    // transaction.
    void copiaNelCondiviso();
    void copiaInLocale();

signals:
    // "Trasferisci stazione" / "Trasferisci punto": the chosen record's name
    // and coordinates as the fields show them.  Only the cartesian-to-polar
    // worksheet takes points: for another caller the window refuses and
    // sends nothing.
    void stazioneScelta(const QString &nome, const QString &x, const QString &y);
    void puntoScelto(const QString &nome, const QString &x, const QString &y);
    // After every reload of the grid from the file ("Aggiungi", "Cancella",
    // an import, each showing), whether or not the file could be read.
    void grigliaRicaricata();

protected:
    void showEvent(QShowEvent *e) override;
    // Back to the window: a file another copy or program changed meanwhile
    // (its size or time) is read again.
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The record of the topmost selected row and its number in the file;
    // false for no record.
    bool recordSelezionato(TRecordPunto &record, qint64 &numero) const;
    // The same, once the file is checked to hold it still (Errore, with
    // the grid reloaded, when it does not).
    bool recordDelFile(TRecordPunto &record);
    // The name in column 0 of the topmost selected row.
    QString nomeSelezionato() const;
    // CaricaGriglia for the shared database; false when the file is in use.
    bool caricaCondiviso();
    // The caption and the buttons that change points, as the store allows.
    void aggiornaStato();

    ModelloCondiviso *m_condiviso = nullptr;

    CorniceEsterna m_cornice;
    // The file's size and time when the grid last read it.
    qint64 m_dimensioneLetta = -1;
    QDateTime m_tempoLetto;
};

extern TFormDBP *FormDBP;
