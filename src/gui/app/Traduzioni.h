#pragma once

#include <QLocale>

// Qt's own texts (file dialogs, the overwrite question, standard buttons,
// context menus) in the user's language, from the translations Debian ships
// in qt6-translations-l10n.  The program's own texts are Italian already and
// never pass through a translator.
namespace traduzioni {

// The user's locale; Italian where the environment names none, as for
// numbers.
QLocale linguaInterfaccia();

// Installs Qt's translations for lingua in place of any loaded before.
// Returns false when there are none for it (Qt's English texts stay).
bool carica(const QLocale &lingua);

} // namespace traduzioni
