#include "database/PercorsoDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &cartellaImpostata()
{
    static QString cartella;
    return cartella;
}

} // namespace

namespace database {

Posto posto()
{
    QString cartella = cartellaImpostata();
    if (cartella.isEmpty())
        cartella = QCoreApplication::applicationDirPath();
    bool neiDati = false;
    // isWritable() asks access(W_OK), which also says no to root on a
    // read-only file system.  The data folder is named after the executable,
    // not the application title, so that it outlives a version change.
    if (const QFileInfo info(cartella); info.isDir() && !info.isWritable()) {
        const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!dati.isEmpty()) {
            cartella = dati + QStringLiteral("/zeqombrex");
            neiDati = true;
        }
    }
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    return {cartella + QStringLiteral("Database.zqpt"), neiDati};
}

QString percorso()
{
    return posto().percorso;
}

void impostaCartella(const QString &cartella)
{
    cartellaImpostata() = cartella;
}

} // namespace database
