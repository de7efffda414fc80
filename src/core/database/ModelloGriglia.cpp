#include "database/ModelloGriglia.h"

#include "base/Memoria.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

constexpr int DimRecord = TRecordPunto::Dimensione;
constexpr int PosNome = TRecordPunto::PosNome;
constexpr int PosFoglio = TRecordPunto::PosFoglio;

std::uint8_t piega(std::uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

int lunghezzaNome(const std::uint8_t *r)
{
    return std::min<int>(r[PosNome], TRecordPunto::MaxNome);
}

// "Ordina per nome" compares the names' Windows-1252 bytes, unsigned, with
// a-z taken as A-Z, the shorter first when one begins the other.  That is
// the order of this key: the 20 folded bytes padded with zeros, then the
// length (a name may hold a zero byte), cut into three numbers compared one
// after the other: bytes 0-7, bytes 8-15, bytes 16-19 with the length.
constexpr int Pezzi = 3;

std::uint64_t pezzoNome(const std::uint8_t *r, int pezzo)
{
    const int n = lunghezzaNome(r);
    const int da = pezzo * 8;
    const int quanti = pezzo < Pezzi - 1 ? 8 : 4;
    std::uint64_t p = 0;
    for (int k = da; k < da + quanti; ++k)
        p = (p << 8) | (k < n ? piega(r[PosNome + 1 + k]) : 0);
    return pezzo < Pezzi - 1 ? p : (p << 32) | std::uint64_t(n);
}

struct Voce
{
    std::uint64_t chiave;
    int record;
    int lunghezza; // of the name
};

// Stable sort by chiave: byte by byte from the lowest (a radix sort),
// skipping the bytes every entry shares; a short stretch by insertion.
void ordinaPerChiave(Voce *v, Voce *appoggio, std::size_t n)
{
    if (n <= 32) {
        for (std::size_t i = 1; i < n; ++i) {
            const Voce x = v[i];
            std::size_t j = i;
            for (; j > 0 && v[j - 1].chiave > x.chiave; --j)
                v[j] = v[j - 1];
            v[j] = x;
        }
        return;
    }
    std::array<std::array<std::size_t, 256>, 8> conti{};
    for (std::size_t i = 0; i < n; ++i)
        for (int b = 0; b < 8; ++b)
            ++conti[b][(v[i].chiave >> (8 * b)) & 0xFF];
    Voce *da = v;
    Voce *a = appoggio;
    for (int b = 0; b < 8; ++b) {
        std::array<std::size_t, 256> &c = conti[b];
        if (c[(v[0].chiave >> (8 * b)) & 0xFF] == n)
            continue;
        std::size_t pos = 0;
        for (std::size_t &k : c)
            pos += std::exchange(k, pos);
        for (std::size_t i = 0; i < n; ++i)
            a[c[(da[i].chiave >> (8 * b)) & 0xFF]++] = da[i];
        std::swap(da, a);
    }
    if (da != v)
        std::copy(da, da + n, v);
}

// Sorts by the name's key from the given piece on: each stretch that ties on
// one piece goes on to the next, unless its names all end within the pieces
// compared, when only their lengths are left to order them.
void ordinaNomi(Voce *v, Voce *appoggio, std::size_t n, int pezzo, const std::uint8_t *record)
{
    for (std::size_t i = 0; i < n; ++i)
        v[i].chiave = pezzoNome(record + qsizetype(v[i].record) * DimRecord, pezzo);
    ordinaPerChiave(v, appoggio, n);
    if (pezzo == Pezzi - 1)
        return;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        int piuLungo = v[i].lunghezza;
        for (; j < n && v[j].chiave == v[i].chiave; ++j)
            piuLungo = std::max(piuLungo, v[j].lunghezza);
        if (j - i > 1) {
            if (piuLungo > 8 * (pezzo + 1)) {
                ordinaNomi(v + i, appoggio + i, j - i, pezzo + 1, record);
            } else {
                for (std::size_t k = i; k < j; ++k)
                    v[k].chiave = std::uint64_t(v[k].lunghezza);
                ordinaPerChiave(v + i, appoggio + i, j - i);
            }
        }
        i = j;
    }
}

} // namespace

ModelloGriglia::ModelloGriglia(QObject *genitore) : ModelloPunti(genitore) {}

int ModelloPunti::rowCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : std::max(numeroRecord(), 1);
}

int ModelloPunti::columnCount(const QModelIndex &genitore) const
{
    return genitore.isValid() ? 0 : Colonne;
}

QVariant ModelloPunti::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid())
        return {};
    if (ruolo == Qt::DisplayRole)
        return cella(indice.row(), indice.column());
    if (ruolo == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant ModelloPunti::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || sezione < 0 || sezione >= Colonne)
        return {};
    if (ruolo == Qt::DisplayRole)
        return m_intestazione[sezione];
    return {};
}

Qt::ItemFlags ModelloPunti::flags(const QModelIndex &indice) const
{
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModelloPunti::impostaIntestazione(const RigaGriglia &testi)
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
    const auto n = static_cast<std::size_t>(m_record.size() / DimRecord);
    m_ordine.reserve(n);
    memoria::chiediPagineGrandi(m_ordine.data(), n * sizeof(int));
    m_ordine.resize(n);
    std::iota(m_ordine.begin(), m_ordine.end(), 0);
    endResetModel();
}

const std::uint8_t *ModelloGriglia::byteDi(int riga) const
{
    return reinterpret_cast<const std::uint8_t *>(m_record.constData()) + qsizetype(m_ordine[riga]) * DimRecord;
}

TRecordPunto ModelloGriglia::record(int riga) const
{
    TRecordPunto r;
    std::memcpy(r.byte.data(), byteDi(riga), DimRecord);
    return r;
}

QString ModelloGriglia::cella(int riga, int colonna) const
{
    if (m_ordine.empty())
        return {};
    return testoCella(record(riga), colonna);
}

QString testoCella(const TRecordPunto &r, int colonna)
{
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

void ModelloGriglia::ordinaPerNome()
{
    const std::size_t n = m_ordine.size();
    std::vector<Voce> voci, appoggio;
    voci.reserve(n);
    appoggio.reserve(n);
    memoria::chiediPagineGrandi(voci.data(), n * sizeof(Voce));
    memoria::chiediPagineGrandi(appoggio.data(), n * sizeof(Voce));
    // Taken in the rows' present order, which the sort keeps among ties.
    const auto *record = reinterpret_cast<const std::uint8_t *>(m_record.constData());
    for (int r : m_ordine)
        voci.push_back({0, r, lunghezzaNome(record + qsizetype(r) * DimRecord)});
    appoggio.resize(n);
    ordinaNomi(voci.data(), appoggio.data(), n, 0, record);
    std::vector<int> ordine = nuovoOrdine();
    for (std::size_t i = 0; i < n; ++i)
        ordine[i] = voci[i].record;
    applicaOrdine(std::move(ordine));
}

void ModelloGriglia::ordinaPerFoglio()
{
    // The sheets in file order first, one pass through the records, so that
    // the sort itself reads a small array rather than the records out of order.
    const std::size_t n = m_ordine.size();
    const auto *record = reinterpret_cast<const std::uint8_t *>(m_record.constData());
    std::vector<std::uint8_t> foglio(n);
    for (std::size_t r = 0; r < n; ++r)
        foglio[r] = record[r * DimRecord + PosFoglio];
    // A counting sort over the 256 sheet numbers, taking the rows in their
    // present order.
    std::array<std::size_t, 257> inizio{};
    for (int r : m_ordine)
        ++inizio[std::size_t(foglio[r]) + 1];
    std::partial_sum(inizio.begin(), inizio.end(), inizio.begin());
    std::vector<int> ordine = nuovoOrdine();
    for (int r : m_ordine)
        ordine[inizio[foglio[r]]++] = r;
    applicaOrdine(std::move(ordine));
}

// An order array for every record, backed by huge pages where possible.
std::vector<int> ModelloGriglia::nuovoOrdine() const
{
    std::vector<int> ordine;
    ordine.reserve(m_ordine.size());
    memoria::chiediPagineGrandi(ordine.data(), m_ordine.size() * sizeof(int));
    ordine.resize(m_ordine.size());
    return ordine;
}

void ModelloGriglia::applicaOrdine(std::vector<int> ordine)
{
    m_ordine = std::move(ordine);
    if (!m_ordine.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, Colonne - 1));
}
