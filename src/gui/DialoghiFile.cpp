/*
 * Runs one modal file dialog for both opening and saving: apri and salva only choose the mode, and
 * mostra derives the rest from it and returns the first selected path.
 */
#include "DialoghiFile.h"

#include <QFileDialog>

namespace dialoghiFile {
namespace {

QString mostra(QWidget *genitore, QFileDialog::AcceptMode modo, const QString &descrizione, const QString &estensione)
{
    QFileDialog d(genitore);
    d.setObjectName(modo == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    // Qt's own dialog is used instead of the platform's, so the widget settings made here apply to
    // what is shown.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(modo);
    // AnyFile accepts a name that does not exist yet, which saving needs; ExistingFile refuses it.
    d.setFileMode(modo == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setNameFilter(QStringLiteral("%1 (*.%2)").arg(descrizione, estensione));
    if (modo == QFileDialog::AcceptSave)
        d.setDefaultSuffix(estensione);
    d.setSizeGripEnabled(true);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

} // namespace

QString apri(QWidget *genitore, const QString &descrizione, const QString &estensione)
{
    return mostra(genitore, QFileDialog::AcceptOpen, descrizione, estensione);
}

QString salva(QWidget *genitore, const QString &descrizione, const QString &estensione)
{
    return mostra(genitore, QFileDialog::AcceptSave, descrizione, estensione);
}

} // namespace dialoghiFile
