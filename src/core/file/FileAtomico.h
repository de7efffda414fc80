#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>

// Writes a whole file so that, at any moment, even across a crash or a power
// cut, the path holds either the old file or the complete new one:
//
//   1. a temporary file is made in the same folder (mode and, where this
//      process may set them, owner and group copied from the file it will
//      replace; a new file gets 0666 less the umask);
//   2. the callback writes the contents into it (the device is opened for
//      writing; the callback may stream, so a large file need not be held in
//      memory; it may throw, and a device error counts as a write error);
//   3. the temporary file is synced to the disk (fsync), and the result is
//      checked;
//   4. it is renamed over the file (on file systems that can, by exchanging
//      the two names, so that the old one stays at hand until step 5 is
//      done);
//   5. the folder is synced (fsync), so that the rename itself is on the
//      disk before the write counts as done; then the old file is removed.
//
// A failure at any step leaves the old file as it was (or no file, where
// there was none), removes the temporary one and throws Errore naming the
// file and the step.  Something other than a regular file in the path's
// place (a pipe, a device, a folder) is refused before anything is written.
// Before step 1, the temporary files writers left in the folder (killed
// before their rename) are removed: see rimuoviTemporaneiAvanzati.
// A symbolic link is written through: its target is replaced and the link
// keeps pointing at it.  A hard link is split: the path gets the new file,
// every other name of the old file keeps the old contents.
void scriviFileAtomico(const QString &percorso, const std::function<void(QIODevice &)> &scrivi);

// The same for contents already in memory.
void scriviFileAtomico(const QString &percorso, const QByteArray &dati);

// Removes from the folder the temporary files of writers that ended before
// their rename: names of this writer's pattern (".NAME.xxxxxxxx.tmp"),
// regular files of this user, unchanged for etaMinima seconds and not held
// by a running writer (each holds a lock on its own).  Returns how many.
int rimuoviTemporaneiAvanzati(const QString &cartella, std::int64_t etaMinima = 60);
