#pragma once

#include "scambio/CsvPunti.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// "Importa punti da CSV": what an import would add, before anything is
// written.  The first points as they will be stored, every refused line
// with its number and reason, and how many names the database already
// holds.  "Importa" (the default button, Enter) accepts, "Annulla" or
// Escape cancels.  It only shows: the caller appends on acceptance.
class TFormAnteprimaImportazione : public QDialog
{
    Q_OBJECT
public:
    // How many points the table of accepted points shows.
    static constexpr int RighePrimi = 100;

    // giaPresenti: the accepted points' names the database already holds,
    // once each, in file order.
    TFormAnteprimaImportazione(const csvPunti::Importazione &importazione, qsizetype giaPresenti,
                               const QStringList &nomiPresenti, const QString &nomeFile, QWidget *genitore);

    QLabel *Riepilogo;
    QTableView *TabellaPunti;
    QTableView *TabellaScartate;
    QPushButton *BtnImporta;
    QPushButton *BtnAnnulla;
};
