#pragma once

#include <QString>

class QWidget;

// The listing files' open and save dialogs.  Both offer the single file type
// "descrizione (*.estensione)"; the save dialog adds the extension to a name
// typed without one and asks before overwriting.  An empty result means the
// user cancelled.
namespace dialoghiFile {
QString apri(QWidget *genitore, const QString &descrizione, const QString &estensione);
QString salva(QWidget *genitore, const QString &descrizione, const QString &estensione);
} // namespace dialoghiFile
