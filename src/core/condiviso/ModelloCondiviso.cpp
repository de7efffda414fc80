#include "condiviso/ModelloCondiviso.h"

#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>

ModelloCondiviso::ModelloCondiviso(std::shared_ptr<DatabaseCondiviso> db, QObject *genitore)
    : ModelloPunti(genitore), m_db(std::move(db))
{
}

void ModelloCondiviso::ricarica()
{
    // Counted first: a server gone leaves the rows as they were.
    const qint64 n = m_db->conta();
    beginResetModel();
    m_pagine.clear();
    m_usate.clear();
    m_numero = n;
    endResetModel();
}

const DatabaseCondiviso::Riga *ModelloCondiviso::riga(int r) const
{
    if (r < 0 || r >= m_numero)
        return nullptr;
    const qint64 p = r / RighePagina;
    auto it = m_pagine.find(p);
    if (it == m_pagine.end()) {
        std::vector<DatabaseCondiviso::Riga> righe;
        try {
            righe = m_db->pagina(m_ordine, p * RighePagina, RighePagina);
        } catch (const Errore &) {
            // The view cannot hear an error: the window hears the loss from
            // the connection and says it.
            return nullptr;
        }
        if (m_usate.size() >= std::size_t(PagineTenute)) {
            m_pagine.remove(m_usate.front());
            m_usate.erase(m_usate.begin());
        }
        m_usate.push_back(p);
        it = m_pagine.insert(p, std::move(righe));
    }
    const auto &righe = it.value();
    const std::size_t i = std::size_t(r % RighePagina);
    return i < righe.size() ? &righe[i] : nullptr;
}

TRecordPunto ModelloCondiviso::record(int r) const
{
    const DatabaseCondiviso::Riga *x = riga(r);
    return x ? DatabaseCondiviso::recordDi(*x) : TRecordPunto{};
}

QString ModelloCondiviso::cella(int r, int colonna) const
{
    const DatabaseCondiviso::Riga *x = riga(r);
    if (!x)
        return {};
    switch (colonna) {
    case 0:
        return x->nome;
    case 1:
        return numeri::generale(x->x);
    case 2:
        return numeri::generale(x->y);
    case 3:
        return QString::number(x->foglio);
    case 4:
        return x->note;
    }
    return {};
}

void ModelloCondiviso::ordina(DatabaseCondiviso::Ordine ordine)
{
    m_ordine = ordine;
    m_pagine.clear();
    m_usate.clear();
    if (m_numero > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, Colonne - 1));
}

// As the file's grid, a sort keeps among its ties the order shown before it:
// by sheet after by name leaves each sheet's points by name, and the other
// way round; ties of both in the order of addition.
void ModelloCondiviso::ordinaPerNome()
{
    using O = DatabaseCondiviso::Ordine;
    ordina(m_ordine == O::Foglio || m_ordine == O::FoglioNome || m_ordine == O::NomeFoglio ? O::NomeFoglio : O::Nome);
}

void ModelloCondiviso::ordinaPerFoglio()
{
    using O = DatabaseCondiviso::Ordine;
    ordina(m_ordine == O::Nome || m_ordine == O::NomeFoglio || m_ordine == O::FoglioNome ? O::FoglioNome : O::Foglio);
}
