#include "condiviso/CopiaPunti.h"

#include "base/Errore.h"
#include "database/FileDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace copiaPunti {

Esito daFile(DatabaseCondiviso &db, const QString &percorso)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    // Opening would create a missing file: a mistyped name is said instead.
    if (!QFileInfo::exists(percorso))
        throw Errore(QStringLiteral("Il file %1 non esiste: nessun punto copiato").arg(nome));
    std::vector<TRecordPunto> punti;
    {
        const std::unique_ptr<FileAperto> file = FileAperto::apri(percorso);
        if (!file)
            throw Errore(
                QStringLiteral("Il file %1 non si apre (è in uso o illeggibile): nessun punto copiato").arg(nome));
        if (file->lunghezza() % TRecordPunto::Dimensione != 0)
            throw Errore(QStringLiteral("Il file %1 è danneggiato (l'ultimo punto è incompleto): nessun punto copiato")
                             .arg(nome));
        punti.reserve(std::size_t(file->lunghezza() / TRecordPunto::Dimensione));
        while (!file->allaFine())
            punti.push_back(file->leggi());
    }
    for (std::size_t i = 0; i < punti.size(); ++i)
        if (const auto no = DatabaseCondiviso::rifiutoRecord(punti[i]))
            throw Errore(QStringLiteral("Il punto %1 (il n. %2 del file %3) non può andare nel database condiviso: %4; "
                                        "nessun punto copiato")
                             .arg(punti[i].Nome(), QString::number(i + 1), nome, *no));
    Esito esito;
    esito.letti = punti.size();
    esito.aggiunti = db.aggiungiTutti(punti);
    return esito;
}

Esito versoFile(DatabaseCondiviso &db, const QString &percorso)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    const std::vector<TRecordPunto> punti = db.leggiTutti();
    const std::unique_ptr<FileAperto> file = FileAperto::apri(percorso);
    if (!file)
        throw Errore(QStringLiteral("Il file %1 non si apre (è in uso o illeggibile): nessun punto copiato").arg(nome));
    if (file->lunghezza() % TRecordPunto::Dimensione != 0)
        throw Errore(
            QStringLiteral("Il file %1 è danneggiato (l'ultimo punto è incompleto): nessun punto copiato").arg(nome));
    // Names as the file compares them: their bytes.
    QSet<QByteArray> presenti;
    while (!file->allaFine()) {
        const std::uint8_t *r = file->prossimo();
        presenti.insert(QByteArray(reinterpret_cast<const char *>(r) + 1, std::min<int>(r[0], TRecordPunto::MaxNome)));
    }
    QByteArray blocco;
    Esito esito;
    esito.letti = punti.size();
    for (const TRecordPunto &p : punti) {
        const QByteArray chiave(reinterpret_cast<const char *>(p.byte.data()) + 1,
                                std::min<int>(p.byte[0], TRecordPunto::MaxNome));
        if (presenti.contains(chiave))
            continue;
        presenti.insert(chiave);
        blocco.append(reinterpret_cast<const char *>(p.byte.data()), TRecordPunto::Dimensione);
        ++esito.aggiunti;
    }
    if (!blocco.isEmpty())
        file->aggiungiBlocco(reinterpret_cast<const std::uint8_t *>(blocco.constData()), std::size_t(blocco.size()),
                             true);
    return esito;
}

} // namespace copiaPunti
