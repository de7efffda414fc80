#pragma once

#include "database/DatabasePunti.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <array>
#include <vector>

// Five texts, one per column of the database grid: name, X, Y, sheet, note.
using RigaGriglia = std::array<QString, 5>;

// The text of one column of a record as every table of points shows it (the
// grid, the import's preview): name, X and Y in the general format, sheet,
// note; empty for any other column.
QString testoCella(const TRecordPunto &r, int colonna);

// What the database grid shows, whatever the store: a row per point (with
// no points, still one row with every cell empty), five columns, the two
// sorts.  ModelloGriglia holds the file's records; the shared database has
// its own model that reads a page of the server's table at a time.
class ModelloPunti : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Colonne = 5;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &genitore = {}) const override;
    int columnCount(const QModelIndex &genitore = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;

    void impostaIntestazione(const RigaGriglia &testi);
    const RigaGriglia &intestazione() const { return m_intestazione; }

    virtual int numeroRecord() const = 0;
    // The record shown in a data row; the empty row has none.
    virtual TRecordPunto record(int riga) const = 0;
    // The text of a cell as the grid shows it.
    virtual QString cella(int riga, int colonna) const = 0;
    // The record's number in the database file (from 0); -1 for no record,
    // and for a store that is no file.
    virtual int numeroNelFile(int) const { return -1; }
    virtual void ordinaPerNome() = 0;
    virtual void ordinaPerFoglio() = 0;

private:
    RigaGriglia m_intestazione;
};

// The rows of the database grid: the records exactly as read from the file,
// in one block of 88-byte records, and the order they are shown in as a
// permutation of record numbers.  A cell is decoded and formatted only when
// the view asks for it, so the cost of a large database is its bytes, not
// its texts.  This is the database window's only list of the points.
//
// Row numbers count data rows from 0; the header is the view's header.  With
// no records there is still one row, with every cell empty.
class ModelloGriglia : public ModelloPunti
{
    Q_OBJECT
public:
    explicit ModelloGriglia(QObject *genitore);

    // Replaces every row, in one reset, with these records (whole 88-byte
    // records, as the file holds them) in file order.  No records leave the
    // one empty row.
    void impostaRecord(QByteArray record);
    int numeroRecord() const override { return static_cast<int>(m_ordine.size()); }
    TRecordPunto record(int riga) const override;
    QString cella(int riga, int colonna) const override;
    int numeroNelFile(int riga) const override
    {
        return riga >= 0 && riga < numeroRecord() ? m_ordine[std::size_t(riga)] : -1;
    }

    // Ascending and stable, as the exchange sort the window was designed
    // with (rows with equal keys keep their order), but in linear time: a
    // radix sort on the name's bytes, a counting sort on the sheet.  The
    // selection stays on the same row numbers.
    //  - by name: the Windows-1252 bytes, only a-z taken as A-Z, the shorter
    //    first when one is the beginning of the other;
    //  - by sheet: the sheet number.
    void ordinaPerNome() override;
    void ordinaPerFoglio() override;

private:
    const std::uint8_t *byteDi(int riga) const;
    std::vector<int> nuovoOrdine() const;
    void applicaOrdine(std::vector<int> ordine);

    QByteArray m_record;
    // m_ordine[riga] is the number of the record shown in that row.
    std::vector<int> m_ordine;
};
