/*
 * Shows a block of fixed-size point records as a read-only table whose rows can be reordered
 * without moving the records. The model keeps the raw bytes and a separate list of record numbers,
 * one per row: a cell is found by going from row to record number to byte offset. Loading a block
 * resets the list to the block's own order; the swap and the two sorts only permute it, then tell
 * the views which cells to redraw. Both sorts keep ties in their present order, so sorting by name
 * and then by sheet leaves the names ordered within each sheet.
 */
#include "ModelloGriglia.h"

#include "NumeriTesto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

constexpr int kDim = TRecordPunto::Dimensione;
// The name's length byte and the sheet, at their places in the record.
constexpr int kNome = 0;
constexpr int kFoglio = 40;

// Only a to z are folded; accented letters keep their byte, so they sort after Z and their two
// cases stay distinct.
std::uint8_t piega(std::uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

int lunghezzaNome(const std::uint8_t *r)
{
    // A length byte above MaxNome is cut down, so a damaged record cannot make the comparison read
    // past the name.
    return std::min<int>(r[kNome], TRecordPunto::MaxNome);
}

// "Ordina per nome"'s order of two records' names: negative, zero or
// positive.  The bytes are the name's Windows-1252 text, compared unsigned.
int confrontaNomi(const std::uint8_t *a, const std::uint8_t *b)
{
    const int na = lunghezzaNome(a);
    const int nb = lunghezzaNome(b);
    for (int k = 0; k < std::min(na, nb); ++k) {
        const int d = piega(a[kNome + 1 + k]) - piega(b[kNome + 1 + k]);
        if (d != 0)
            return d;
    }
    // When one name begins the other, the shorter comes first: "P1" against "P10" gives 2 - 3 =
    // -1.
    return na - nb;
}

// The first eight bytes of the name's key, padded with zeros, as one number:
// two different prefixes order their names as confrontaNomi does, so only
// names with equal prefixes need the whole comparison.
std::uint64_t prefissoNome(const std::uint8_t *r)
{
    const int n = std::min(lunghezzaNome(r), 8);
    std::uint64_t p = 0;
    // The first character lands in the highest byte, so comparing integers compares names from the
    // left: "b2" gives 0x4232000000000000.
    for (int k = 0; k < 8; ++k)
        p = (p << 8) | (k < n ? piega(r[kNome + 1 + k]) : 0);
    return p;
}

} // namespace

ModelloGriglia::ModelloGriglia(QObject *genitore) : QAbstractTableModel(genitore) {}

int ModelloGriglia::rowCount(const QModelIndex &genitore) const
{
    // An empty model still reports one row, which cella leaves blank.
    return genitore.isValid() ? 0 : std::max(numeroRecord(), 1);
}

int ModelloGriglia::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : Colonne;
}

QVariant ModelloGriglia::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid())
        return {};
    if (ruolo == Qt::DisplayRole)
        return cella(indice.row(), indice.column());
    if (ruolo == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant ModelloGriglia::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || sezione < 0 || sezione >= Colonne)
        return {};
    if (ruolo == Qt::DisplayRole)
        return m_intestazione[sezione];
    return {};
}

Qt::ItemFlags ModelloGriglia::flags(const QModelIndex &indice) const
{
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModelloGriglia::impostaIntestazione(const RigaGriglia &testi)
{
    m_intestazione = testi;
    emit headerDataChanged(Qt::Horizontal, 0, Colonne - 1);
}

void ModelloGriglia::impostaRecord(QByteArray record)
{
    beginResetModel();
    // The old block goes before the new order is built: one block at a time.
    m_ordine = {};
    m_record = std::move(record);
    // The division drops an incomplete record at the end of the block.
    m_ordine.resize(static_cast<std::size_t>(m_record.size() / kDim));
    std::iota(m_ordine.begin(), m_ordine.end(), 0);
    endResetModel();
}

const std::uint8_t *ModelloGriglia::byteDi(int riga) const
{
    // The row number is widened before multiplying, so the offset of a large block does not
    // overflow int.
    return reinterpret_cast<const std::uint8_t *>(m_record.constData()) + qsizetype(m_ordine[riga]) * kDim;
}

TRecordPunto ModelloGriglia::record(int riga) const
{
    TRecordPunto r;
    std::memcpy(r.byte.data(), byteDi(riga), kDim);
    return r;
}

QString ModelloGriglia::cella(int riga, int colonna) const
{
    // The blank row of an empty model has no entry in m_ordine to look up.
    if (m_ordine.empty())
        return {};
    const TRecordPunto r = record(riga);
    switch (colonna) {
    case 0:
        return r.Nome();
    case 1:
        return numeri::generale(r.X());
    case 2:
        return numeri::generale(r.Y());
    case 3:
        return QString::number(r.Foglio());
    case 4:
        return r.Note();
    }
    return {};
}

void ModelloGriglia::scambia(int riga1, int riga2)
{
    if (m_ordine.empty())
        return;
    std::swap(m_ordine[riga1], m_ordine[riga2]);
    emit dataChanged(index(riga1, 0), index(riga1, Colonne - 1));
    emit dataChanged(index(riga2, 0), index(riga2, Colonne - 1));
}

void ModelloGriglia::ordinaPerNome()
{
    struct Voce
    {
        std::uint64_t prefisso;
        int record;
    };
    std::vector<Voce> voci;
    voci.reserve(m_ordine.size());
    for (int riga = 0; riga < numeroRecord(); ++riga)
        voci.push_back({prefissoNome(byteDi(riga)), m_ordine[riga]});
    const auto *base = reinterpret_cast<const std::uint8_t *>(m_record.constData());
    // Stability keeps records with equal names in the order they were shown in.
    std::stable_sort(voci.begin(), voci.end(), [base](const Voce &a, const Voce &b) {
        if (a.prefisso != b.prefisso)
            return a.prefisso < b.prefisso;
        return confrontaNomi(base + qsizetype(a.record) * kDim, base + qsizetype(b.record) * kDim) < 0;
    });
    std::vector<int> ordine;
    ordine.reserve(voci.size());
    for (const Voce &v : voci)
        ordine.push_back(v.record);
    applicaOrdine(std::move(ordine));
}

void ModelloGriglia::ordinaPerFoglio()
{
    // A counting sort over the 256 sheet numbers, taking the rows in their
    // present order.
    std::array<std::size_t, 257> inizio{};
    // Counts go one slot up, so after the running sum inizio[f] is the number of rows on lower
    // sheets, the first place for sheet f. With sheets 2, 0, 2, the sheet 0 row goes to place 0
    // and the others to 1 and 2.
    for (int riga = 0; riga < numeroRecord(); ++riga)
        ++inizio[std::size_t(byteDi(riga)[kFoglio]) + 1];
    std::partial_sum(inizio.begin(), inizio.end(), inizio.begin());
    std::vector<int> ordine(m_ordine.size());
    for (int riga = 0; riga < numeroRecord(); ++riga)
        ordine[inizio[byteDi(riga)[kFoglio]]++] = m_ordine[riga];
    applicaOrdine(std::move(ordine));
}

// The new order must be a permutation of the old one: the row count then stays the same and
// dataChanged is enough, without a model reset.
void ModelloGriglia::applicaOrdine(std::vector<int> ordine)
{
    m_ordine = std::move(ordine);
    if (!m_ordine.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, Colonne - 1));
}
