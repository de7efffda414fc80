/*
 * Moves point records from a database file to the shared database or into another file. The
 * preview path collects the sorted names of the destination with nomiFile or nomi and gives them
 * to confronta, which works in memory only. The writing functions look for duplicates again
 * themselves, since the destination may have changed after a preview. Files are opened through
 * apriIntero, so the reading loops meet whole records only.
 */
#include "condiviso/CopiaPunti.h"

#include "base/Errore.h"
#include "database/FileDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <unordered_set>

namespace copiaPunti {

namespace {

// Turns a failed opening into an Errore, so callers never get a null pointer. An empty file passes
// the length test and simply holds no records.
std::unique_ptr<FileAperto> apriIntero(const QString &percorso)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    std::unique_ptr<FileAperto> file = FileAperto::apri(percorso);
    if (!file)
        throw Errore(QStringLiteral("Il file %1 non si apre (è in uso o illeggibile): nessun punto copiato").arg(nome));
    if (file->lunghezza() % TRecordPunto::Dimensione != 0)
        throw Errore(
            QStringLiteral("Il file %1 è danneggiato (l'ultimo punto è incompleto): nessun punto copiato").arg(nome));
    return file;
}

// A name as the file compares names: its length byte and its bytes.
std::string chiave(const std::uint8_t *r)
{
    // The length is capped at MaxNome so that a damaged length byte cannot take the copy past the
    // name. Bytes after the name's end stay out of the key: "P1" gives three bytes, 2, 'P' and
    // '1', whatever follows them in the record.
    return std::string(reinterpret_cast<const char *>(r), std::size_t(std::min<int>(r[0], TRecordPunto::MaxNome)) + 1);
}

} // namespace

std::vector<TRecordPunto> leggiFile(const QString &percorso)
{
    // Opening would create a missing file: a mistyped name is said instead.
    if (!QFileInfo::exists(percorso))
        throw Errore(QStringLiteral("Il file %1 non esiste: nessun punto copiato").arg(QDir::toNativeSeparators(percorso)));
    const std::unique_ptr<FileAperto> file = apriIntero(percorso);
    std::vector<TRecordPunto> punti;
    punti.reserve(std::size_t(file->lunghezza() / TRecordPunto::Dimensione));
    while (!file->allaFine())
        punti.push_back(file->leggi());
    return punti;
}

std::vector<csvPunti::ChiaveNome> nomiFile(const QString &percorso)
{
    std::vector<csvPunti::ChiaveNome> presenti;
    if (!QFileInfo::exists(percorso))
        return presenti;
    const std::unique_ptr<FileAperto> file = apriIntero(percorso);
    presenti.reserve(std::size_t(file->lunghezza() / TRecordPunto::Dimensione));
    while (!file->allaFine())
        presenti.push_back(csvPunti::chiaveNome(file->leggi()));
    // confronta searches this list by bisection, which needs it sorted.
    std::sort(presenti.begin(), presenti.end());
    return presenti;
}

std::vector<csvPunti::ChiaveNome> nomi(const std::vector<TRecordPunto> &punti)
{
    std::vector<csvPunti::ChiaveNome> k;
    k.reserve(punti.size());
    for (const TRecordPunto &p : punti)
        k.push_back(csvPunti::chiaveNome(p));
    std::sort(k.begin(), k.end());
    return k;
}

csvPunti::Importazione confronta(const std::vector<TRecordPunto> &punti,
                                 const std::vector<csvPunti::ChiaveNome> &presenti, bool importaDoppi)
{
    csvPunti::Importazione imp;
    imp.lettura.importaDoppi = importaDoppi;
    // Names met so far among the points not refused. A refused record does not enter, so a later
    // valid one with the same name is no repeat.
    std::unordered_set<std::string> gia;
    for (std::size_t i = 0; i < punti.size(); ++i) {
        const TRecordPunto &p = punti[i];
        const qint64 numero = qint64(i) + 1;
        if (const auto no = DatabaseCondiviso::rifiutoRecord(p)) {
            // Both texts go in one arg call, so a "%2" inside a point's name is not taken for a
            // placeholder.
            imp.scartate.push_back({numero, QStringLiteral("%1: %2").arg(p.Nome(), *no)});
            continue;
        }
        const csvPunti::ChiaveNome k = csvPunti::chiaveNome(p);
        const bool nelDatabase = std::binary_search(presenti.begin(), presenti.end(), k);
        // The insertion happens even for a name already in the destination. With P2 present, the
        // list P1, P2, P1 reports 2 (in the database) and 3 (repeated) and keeps the first P1;
        // with importaDoppi it reports the same two and keeps all three.
        const bool ripetuto = !gia.insert(chiave(k.data())).second;
        if (nelDatabase || ripetuto) {
            imp.doppi.push_back({numero, k, nelDatabase});
            if (!importaDoppi)
                continue;
        }
        imp.record.push_back(p);
    }
    return imp;
}

QStringList aggiungiAlFile(const QString &percorso, const std::vector<TRecordPunto> &punti, bool importaDoppi)
{
    const std::unique_ptr<FileAperto> file = apriIntero(percorso);
    QStringList saltati;
    QByteArray blocco;
    if (importaDoppi) {
        for (const TRecordPunto &p : punti)
            blocco.append(reinterpret_cast<const char *>(p.byte.data()), TRecordPunto::Dimensione);
    } else {
        // Starts with the names in the file and grows with each point taken, so one failed
        // insertion means either a name already stored or one repeated in the list.
        std::unordered_set<std::string> presenti;
        presenti.reserve(std::size_t(file->lunghezza() / TRecordPunto::Dimensione) + punti.size());
        while (!file->allaFine())
            presenti.insert(chiave(file->prossimo()));
        for (const TRecordPunto &p : punti) {
            if (!presenti.insert(chiave(p.byte.data())).second) {
                saltati << p.Nome();
                continue;
            }
            blocco.append(reinterpret_cast<const char *>(p.byte.data()), TRecordPunto::Dimensione);
        }
    }
    // A single call carries all the points, so they are written together; when every point was
    // skipped nothing is appended.
    if (!blocco.isEmpty())
        file->aggiungiBlocco(reinterpret_cast<const std::uint8_t *>(blocco.constData()), std::size_t(blocco.size()),
                             true);
    return saltati;
}

Esito daFile(DatabaseCondiviso &db, const QString &percorso)
{
    const std::vector<TRecordPunto> punti = leggiFile(percorso);
    // The whole list is checked before the first point is sent: a refused last record still leaves
    // the shared database untouched.
    for (std::size_t i = 0; i < punti.size(); ++i)
        if (const auto no = DatabaseCondiviso::rifiutoRecord(punti[i]))
            throw Errore(QStringLiteral("Il punto %1 (il n. %2 del file %3) non può andare nel database condiviso: %4; "
                                        "nessun punto copiato")
                             .arg(punti[i].Nome(), QString::number(i + 1), QDir::toNativeSeparators(percorso), *no));
    Esito esito;
    esito.letti = punti.size();
    esito.aggiunti = db.aggiungiTutti(punti, {}, false, &esito.saltati);
    return esito;
}

} // namespace copiaPunti
