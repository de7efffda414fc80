#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <array>
#include <vector>

// The texts of one row of the database grid: name, X, Y, sheet, note.
using RigaGriglia = std::array<QString, 5>;

// The grid's rows as texts.  It is the database window's only list of the
// points: a row stands for its record only through the name in column 0.
// Row numbers here count data rows from 0; the header is the view's header.
class ModelloGriglia : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Colonne = 5;

    explicit ModelloGriglia(QObject *genitore);

    int rowCount(const QModelIndex &genitore = {}) const override;
    int columnCount(const QModelIndex &genitore = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;

    void impostaIntestazione(const RigaGriglia &testi);
    const RigaGriglia &intestazione() const { return m_intestazione; }

    // Replaces every row with one reset, so that a large table costs the
    // view one relayout instead of one per row.
    void impostaRighe(std::vector<RigaGriglia> righe);
    const std::vector<RigaGriglia> &righe() const { return m_righe; }
    const QString &cella(int riga, int colonna) const { return m_righe[riga][colonna]; }

    // Rewrites the rows in a new order: ordine[k] is the old number of the
    // row that goes to row k.  The selection stays on the same row numbers.
    void riordina(const std::vector<int> &ordine);

private:
    RigaGriglia m_intestazione;
    std::vector<RigaGriglia> m_righe;
};

// The string grid of the database window: whole-row selection, range
// extension by dragging or Shift, no editing, fixed rows and columns.
class GrigliaPunti : public QTableView
{
    Q_OBJECT
public:
    static constexpr int AltezzaRiga = 24;
    static constexpr int SpessoreLinee = 2;

    GrigliaPunti(const QString &nome, QWidget *genitore);

    ModelloGriglia *modello() const { return m_modello; }
    // The topmost selected row; with nothing selected the current row, and
    // failing that the first row.
    int rigaSelezionata() const;
    // Selects just this row and makes it current.
    void selezionaRiga(int riga);

private:
    ModelloGriglia *m_modello;
};
