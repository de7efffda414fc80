#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a temporary file in the same folder and a
// rename, so that a failure (full disk, no permission) leaves the file it
// would replace untouched.  Something other than a regular file in its
// place is refused.  Throws Errore naming the file and the cause.
void scriviFileAtomico(const QString &percorso, const QByteArray &dati);
