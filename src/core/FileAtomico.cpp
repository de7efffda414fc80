/*
 * Replaces a file's contents through QSaveFile, so a failure at any step leaves the previous file
 * as it was and throws Errore.
 */
#include "FileAtomico.h"

#include "Errore.h"

#include <QSaveFile>

void scriviFileAtomico(const QString &percorso, const QByteArray &dati)
{
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        throw Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, file.errorString()));
    if (file.write(dati) != dati.size() || !file.commit())
        throw Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, file.errorString()));
}
