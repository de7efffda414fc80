#include "file/FileAtomico.h"

#include "base/Errore.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

void scriviFileAtomico(const QString &percorso, const QByteArray &dati)
{
    // The file is replaced by renaming a new one over it: a pipe or a device
    // in its place would be replaced, not written.
    struct stat st;
    if (::stat(QFile::encodeName(percorso).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Errore(QStringLiteral("Impossibile usare %1: non è un file regolare").arg(percorso));
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        throw Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, file.errorString()));
    if (file.write(dati) != dati.size() || !file.commit())
        throw Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, file.errorString()));
}
