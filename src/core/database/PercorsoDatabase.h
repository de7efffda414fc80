#pragma once

#include <QString>

namespace database {
// The database file's path: for an installed program (its package's files
// found beside the executable's folder, in ../share: the Debian package,
// `cmake --install` under any prefix, an unpacked or moved copy of either)
// "Database.zqpt" in "zeqombrex" under the user's data folder
// (XDG_DATA_HOME, by default ~/.local/share), whoever runs it, root
// included; for a program run from its build folder or copied into a folder
// of its own, "Database.zqpt" beside the executable.
QString percorso();
// Whether the executable in that folder is an installed one (by its
// ../share/applications/it.zeqombrex.ZeqOmbrex.desktop or
// ../share/metainfo/it.zeqombrex.ZeqOmbrex.metainfo.xml).
bool installato(const QString &cartellaEseguibile);
// Tests stand another folder in for the executable's (its ../share counts as
// the executable's would); an empty text restores the executable's folder.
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
