#pragma once

#include <QString>

namespace database {
// The database file's path: "Database.zqpt" in the executable's folder while
// that folder can be written (a copy run from its own folder); otherwise in
// "zeqombrex" under the user's data folder (XDG_DATA_HOME, by default
// ~/.local/share), as for a program installed in /usr/bin.
QString percorso();
// Tests stand another folder in for the executable's; an empty text restores
// the executable's folder.
void impostaCartella(const QString &cartella);

// The path together with whether it lies in the user's data folder, whose
// folder the first opening makes.
struct Posto
{
    QString percorso;
    bool neiDatiUtente;
};
Posto posto();
} // namespace database
