/*
 * Adds, finds, deletes and reads known points, in the shared store when database::archivio() gives
 * one and otherwise in the database file. On the file, a routine opens it through apriOSegnala,
 * does its search, check and write on that one FileAperto and drops it on return, so no position
 * carries over between calls. A null from the opening becomes false, nullopt or a plain return,
 * while a changed record throws Errore. LeggiPuntiDa stands apart: it reads the path it is given,
 * whatever store is in use.
 */
#include "database/DatabasePunti.h"

#include "base/Errore.h"

#include <QDir>
#include <QFileInfo>

#include "base/Errore.h"
#include "database/ArchivioPunti.h"
#include <algorithm>

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_set>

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
        // Taken before prossimo moves on, so pos is the offset of the record returned, which togli
        // needs.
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
    // The name is not looked up first: the file may hold it twice, and a search by name then gives
    // the first.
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
        // togli gets its own copy of the bytes, so it does not depend on the storage prossimo
        // points into while the file changes.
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
    // Opened before the empty list is tested: a file that cannot be opened gives false even with
    // nothing to add.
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

namespace {

// The name as the import's check compares names: its length byte and bytes.
std::string chiave(const std::uint8_t *r)
{
    // A length byte above MaxNome is clipped, so a damaged record cannot make the key run past the
    // name field. The extra byte is the length itself: a name of 3 characters gives a key of 4
    // bytes.
    const int n = std::min<int>(r[0], TRecordPunto::MaxNome);
    return std::string(reinterpret_cast<const char *>(r), std::size_t(n) + 1);
}

// The record numero of the open file, when it still is atteso; throws
// Errore for a file changed since the window read it.
void controllaRecord(FileAperto &f, qint64 numero, const TRecordPunto &atteso, std::uint8_t *letto)
{
    const qint64 pos = numero * DimRecord;
    // Only whole records count: in a file of 200 bytes the limit is 200 - 24 = 176, so record 1,
    // ending at 176, can be read and record 2 is refused before any read. On return letto holds
    // the same bytes as atteso.
    if (numero < 0 || pos + DimRecord > f.lunghezza() - f.lunghezza() % DimRecord || !f.leggiRecord(pos, letto) ||
        std::memcmp(letto, atteso.byte.data(), DimRecord) != 0)
        throw Errore(QStringLiteral("Il database %1 è cambiato dopo che la finestra lo ha letto (un'altra copia del "
                                    "programma o un altro programma): il punto \"%2\" non è più al suo posto e "
                                    "non è stato toccato. La griglia è stata ricaricata: controllare e riprovare.")
                         .arg(QDir::toNativeSeparators(database::percorso()), atteso.Nome()));
}

} // namespace

bool AggiungiPuntiNuovi(const std::vector<TRecordPunto> &record, QStringList &saltati)
{
    // A shared store holds each name once and checks them in the append's
    // own transaction: all or none, a colleague's name since named.
    if (ArchivioPunti *a = database::archivio()) {
        a->aggiungiNuovi(record);
        return true;
    }
    auto f = apriOSegnala();
    if (!f)
        return false;
    std::unordered_set<std::string> presenti;
    presenti.reserve(static_cast<std::size_t>(f->lunghezza() / DimRecord));
    // A cut-short record throws here, before anything is appended.
    while (!f->allaFine())
        presenti.insert(chiave(f->prossimo()));
    std::vector<TRecordPunto> nuovi;
    nuovi.reserve(record.size());
    // presenti holds only the file's names: a name new to the file but twice in the list is
    // appended twice.
    for (const TRecordPunto &r : record) {
        if (presenti.count(chiave(r.byte.data())))
            saltati << r.Nome();
        else
            nuovi.push_back(r);
    }
    if (!nuovi.empty())
        f->aggiungiBlocco(nuovi.front().byte.data(), nuovi.size() * DimRecord, true);
    return true;
}

bool CancellaRecord(qint64 numero, const TRecordPunto &atteso)
{
    auto f = apriOSegnala();
    if (!f)
        return false;
    std::uint8_t letto[DimRecord];
    controllaRecord(*f, numero, atteso, letto);
    // Same opening as the check, so the record removed is the one just compared.
    f->togli(numero * DimRecord, letto);
    return true;
}

bool VerificaRecord(qint64 numero, const TRecordPunto &atteso)
{
    auto f = apriOSegnala();
    if (!f)
        return false;
    std::uint8_t letto[DimRecord];
    controllaRecord(*f, numero, atteso, letto);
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

std::vector<TRecordPunto> LeggiPuntiDa(const QString &percorso)
{
    // Tested apart from the opening, so that a missing path, or a folder, gets its own message.
    if (!QFileInfo(percorso).isFile())
        throw Errore(QStringLiteral("Il database %1 non esiste").arg(percorso));
    const auto f = FileAperto::apri(percorso);
    if (!f)
        throw Errore(QStringLiteral("Il database %1 non si apre (in uso o non leggibile)").arg(percorso));
    std::vector<TRecordPunto> punti;
    punti.reserve(static_cast<std::size_t>(f->lunghezza() / DimRecord));
    try {
        while (!f->allaFine())
            punti.push_back(f->leggi());
    } catch (const Errore &e) {
        // Thrown again with the path in front, since the reader's error alone would not say which
        // file; the points read so far are dropped.
        throw Errore(QStringLiteral("Il database %1 non si legge: %2").arg(percorso, e.testo()));
    }
    return punti;
}
