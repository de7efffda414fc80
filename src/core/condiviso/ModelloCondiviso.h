#pragma once

#include "condiviso/DatabaseCondiviso.h"
#include "database/ModelloGriglia.h"

#include <QHash>
#include <memory>
#include <vector>

// The database grid over the shared database: it knows how many points the
// table holds and reads from the server only the pages of rows the view
// asks for (the rows on screen), keeping a few of them; sorting asks the
// server for another order, whose indexes make any page cheap.  A page that
// cannot be read (the server gone) shows empty cells: the rows already read
// stay as they were.
class ModelloCondiviso : public ModelloPunti
{
    Q_OBJECT
public:
    static constexpr int RighePagina = 256;
    static constexpr int PagineTenute = 64;

    ModelloCondiviso(std::shared_ptr<DatabaseCondiviso> db, QObject *genitore);

    DatabaseCondiviso *database() const { return m_db.get(); }

    // Counts the points again and forgets every page, in one reset; the
    // order stays.  Throws Errore when the server cannot count them, the
    // rows left as they were.
    void ricarica();

    int numeroRecord() const override { return int(m_numero); }
    TRecordPunto record(int riga) const override;
    QString cella(int riga, int colonna) const override;
    // Stable as the file's grid sorts: ties keep the order shown before,
    // and at first the order points were added in, which the server keeps
    // by their number; by name, the code page's bytes with a-z taken as A-Z.
    void ordinaPerNome() override;
    void ordinaPerFoglio() override;

private:
    const DatabaseCondiviso::Riga *riga(int r) const;
    void ordina(DatabaseCondiviso::Ordine ordine);

    std::shared_ptr<DatabaseCondiviso> m_db;
    qint64 m_numero = 0;
    DatabaseCondiviso::Ordine m_ordine = DatabaseCondiviso::Ordine::Inserimento;
    mutable QHash<qint64, std::vector<DatabaseCondiviso::Riga>> m_pagine;
    mutable std::vector<qint64> m_usate; // page numbers, the oldest first
};
