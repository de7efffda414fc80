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

bool installato(const QString &cartellaEseguibile)
{
    // The package's desktop entry beside it, as every installation lays it
    // out (the Debian package, `cmake --install` under any prefix, an
    // unpacked or moved copy of either).
    const QString condivisi = cartellaEseguibile + QStringLiteral("/../share/");
    return QFileInfo::exists(condivisi + QStringLiteral("applications/it.zeqombrex.ZeqOmbrex.desktop")) ||
           QFileInfo::exists(condivisi + QStringLiteral("metainfo/it.zeqombrex.ZeqOmbrex.metainfo.xml"));
}

Posto posto()
{
    QString cartella = cartellaImpostata();
    if (cartella.isEmpty())
        cartella = QCoreApplication::applicationDirPath();
    bool neiDati = false;
    // Whoever runs it, root included, an installed program never writes
    // beside itself.  The data folder is named after the executable, not
    // the application title, so that it outlives a version change.
    if (installato(cartella)) {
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
