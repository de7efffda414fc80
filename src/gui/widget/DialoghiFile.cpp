/*
 * Runs the file and folder dialogs and returns the chosen path. The apri and salva functions all
 * end in one mostra, directly or through the overload that builds the name filter from a
 * description and its extensions; cartella goes through the same steps on its own. Each request is
 * first written to a shared record, then a queued name, if one is waiting, is returned in place of
 * a dialog. Queue and record are function-local statics shared by all callers.
 */
#include "gui/widget/DialoghiFile.h"

#include <QFileDialog>
#include <QQueue>

namespace dialoghiFile {
namespace {

QQueue<QString> &nomi()
{
    static QQueue<QString> coda;
    return coda;
}

Richiesta &ultima()
{
    static Richiesta r;
    return r;
}

QString mostra(QWidget *genitore, QFileDialog::AcceptMode modo, const QStringList &filtri, const QString &estensione,
               const QString &titolo)
{
    const QString filtro = filtri.join(QStringLiteral(";;"));
    // Written before the early return below; otherwise a queued answer would leave the previous
    // request in the record.
    ultima() = Richiesta{modo == QFileDialog::AcceptSave, titolo, filtro};
    if (!nomi().isEmpty())
        return nomi().dequeue();

    QFileDialog d(genitore);
    d.setObjectName(modo == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    // The desktop's own dialog where the platform offers one (a portal or
    // platform theme); Qt's own, in the user's language, elsewhere.
    d.setAcceptMode(modo);
    // Saving must allow a name that does not exist yet, while opening insists on an existing file.
    d.setFileMode(modo == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setNameFilters(filtri);
    if (!titolo.isEmpty())
        d.setWindowTitle(titolo);
    // Opening needs no suffix: the apri that takes ready-made filters passes an empty one.
    if (modo == QFileDialog::AcceptSave)
        d.setDefaultSuffix(estensione);
    d.setSizeGripEnabled(true);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

QString mostra(QWidget *genitore, QFileDialog::AcceptMode modo, const QString &descrizione,
               const QStringList &estensioni, const QString &titolo)
{
    // "Testo" with the extensions txt and csv becomes "Testo (*.txt *.csv)", and txt becomes the
    // default suffix. With an empty list value(0) gives an empty suffix, where first() would not
    // be allowed.
    return mostra(genitore, modo,
                  {QStringLiteral("%1 (*.%2)").arg(descrizione, estensioni.join(QStringLiteral(" *.")))},
                  estensioni.value(0), titolo);
}

} // namespace

QString apri(QWidget *genitore, const QString &descrizione, const QString &estensione, const QString &titolo)
{
    return mostra(genitore, QFileDialog::AcceptOpen, descrizione, {estensione}, titolo);
}

QString apri(QWidget *genitore, const QStringList &filtri, const QString &titolo)
{
    return mostra(genitore, QFileDialog::AcceptOpen, filtri, QString(), titolo);
}

QString salva(QWidget *genitore, const QString &descrizione, const QString &estensione, const QString &titolo)
{
    return mostra(genitore, QFileDialog::AcceptSave, descrizione, {estensione}, titolo);
}

QString salva(QWidget *genitore, const QString &descrizione, const QStringList &estensioni, const QString &titolo)
{
    return mostra(genitore, QFileDialog::AcceptSave, descrizione, estensioni, titolo);
}

QString cartella(QWidget *genitore, const QString &titolo)
{
    // Recorded as a save although the dialog runs in open mode, because the folder is meant for
    // writing; there are no file types to record.
    ultima() = Richiesta{true, titolo, QString()};
    if (!nomi().isEmpty())
        return nomi().dequeue();
    QFileDialog d(genitore);
    d.setObjectName(QStringLiteral("DialogoCartella"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    if (!titolo.isEmpty())
        d.setWindowTitle(titolo);
    d.setSizeGripEnabled(true);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

void impostaProssimoNome(const QString &nome)
{
    nomi().enqueue(nome);
}

int nomiInAttesa()
{
    return int(nomi().size());
}

Richiesta ultimaRichiesta()
{
    return ultima();
}

} // namespace dialoghiFile
