#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The program's open and save dialogs.  Each offers the single file type
// "descrizione (*.estensione)"; the save dialog adds the extension to a name
// typed without one and asks before overwriting.  An empty result means the
// user cancelled.  `titolo` is the dialog's caption; empty leaves Qt's own.
namespace dialoghiFile {
QString apri(QWidget *genitore, const QString &descrizione, const QString &estensione, const QString &titolo = {});
// An open dialog offering several types, each "descrizione (*.a *.b)", the
// first selected.
QString apri(QWidget *genitore, const QStringList &filtri, const QString &titolo);
QString salva(QWidget *genitore, const QString &descrizione, const QString &estensione, const QString &titolo = {});
// A save dialog offering several extensions under one type; the first is
// added to a name typed without one.
QString salva(QWidget *genitore, const QString &descrizione, const QStringList &estensioni, const QString &titolo);
// A folder to write into, chosen with the program's dialog.
QString cartella(QWidget *genitore, const QString &titolo);

// What a dialog asked: recorded for every dialog, real or answered by the seam.
struct Richiesta
{
    bool salvataggio = false;
    QString titolo;
    QString filtro; // the types offered, joined by ";;"
};

// Test seam: the next dialog is not shown and returns `nome` at once (an
// empty name is a cancel).  Calls queue up, one name per dialog.
void impostaProssimoNome(const QString &nome);
int nomiInAttesa();
// The last dialog shown or answered; empty before any.
Richiesta ultimaRichiesta();
} // namespace dialoghiFile
