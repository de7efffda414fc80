#include "database/DatabasePunti.h"

#include "base/Errore.h"
#include "database/ArchivioPunti.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr int DimRecord = TRecordPunto::Dimensione;

std::unique_ptr<FileAperto> apriOSegnala()
{
    return FileAperto::apriDatabase(true);
}

// The first record of that name, leaving the file positioned after it;
// nullptr at the end.  Reading a cut-short record on the way throws.
const std::uint8_t *trova(FileAperto &f, const NomeCercato &nome, qint64 &pos)
{
    while (!f.allaFine()) {
        pos = f.posizione();
        const std::uint8_t *r = f.prossimo();
        if (nome.uguale(r))
            return r;
    }
    return nullptr;
}

} // namespace

void AggiungiPunto(const TRecordPunto &record)
{
    if (ArchivioPunti *a = database::archivio()) {
        if (!a->aggiungi(record))
            throw Errore(QStringLiteral("Il punto %1 è già presente nel database").arg(record.Nome()));
        return;
    }
    if (auto f = apriOSegnala())
        f->aggiungi(record);
}

void CancellaPunto(const QString &nome)
{
    // On a shared store a colleague may have deleted it a moment ago: said,
    // since the grid showed it.
    if (ArchivioPunti *a = database::archivio()) {
        if (!a->cancella(nome))
            throw Errore(QStringLiteral("Il punto %1 non è più nel database: è già stato cancellato").arg(nome));
        return;
    }
    auto f = apriOSegnala();
    if (!f || f->lunghezza() == 0)
        return;
    qint64 pos = 0;
    if (const std::uint8_t *r = trova(*f, NomeCercato(nome), pos)) {
        std::uint8_t originale[DimRecord];
        std::memcpy(originale, r, DimRecord);
        f->togli(pos, originale);
    }
}

bool CercaPunto(const QString &nome, TRecordPunto &trovato)
{
    if (ArchivioPunti *a = database::archivio()) {
        const std::optional<TRecordPunto> r = a->cerca(nome);
        if (r)
            trovato = *r;
        return r.has_value();
    }
    auto f = apriOSegnala();
    if (!f)
        return false;
    qint64 pos = 0;
    const std::uint8_t *r = trova(*f, NomeCercato(nome), pos);
    if (!r)
        return false;
    std::memcpy(trovato.byte.data(), r, DimRecord);
    return true;
}

bool AggiungiPunti(const std::vector<TRecordPunto> &record)
{
    if (ArchivioPunti *a = database::archivio()) {
        a->aggiungiNuovi(record);
        return true;
    }
    auto f = apriOSegnala();
    if (!f)
        return false;
    if (record.empty())
        return true;
    // TRecordPunto is its bytes alone, so the vector is the block to write.
    static_assert(sizeof(TRecordPunto) == DimRecord && std::is_standard_layout_v<TRecordPunto>);
    f->aggiungiBlocco(record.front().byte.data(), record.size() * DimRecord, true);
    return true;
}

std::optional<std::vector<TRecordPunto>> LeggiPunti()
{
    if (ArchivioPunti *a = database::archivio())
        return a->leggiTutti();
    auto f = apriOSegnala();
    if (!f)
        return std::nullopt;
    std::vector<TRecordPunto> record;
    record.reserve(static_cast<std::size_t>(f->lunghezza() / DimRecord));
    while (!f->allaFine())
        record.push_back(f->leggi());
    return record;
}
