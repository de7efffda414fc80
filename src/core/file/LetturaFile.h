#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file that the user named, as every reader of outside files
// does: the path must name a regular file (a pipe, a device or a folder is
// refused before anything is read, and opening never blocks), of at most
// `limite` bytes.  `cosa` completes the message for a larger file: "Il file
// ... è troppo grande per essere <cosa> (oltre N MB)".  Throws Errore naming
// the file and the cause.
QByteArray leggiFileRegolare(const QString &percorso, qint64 limite, const QString &cosa);
