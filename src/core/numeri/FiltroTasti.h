#pragma once

#include <QChar>
#include <QString>

// The key filter of the numeric fields.  testo is a copy of the field's whole
// text before the key; tasto the typed character.  On return tasto is the
// character to type (null to drop it) and testo the text the field must show
// before typing it.  The decimal mark is always ',' whatever the locale.
void FiltraTasto(QString &testo, QChar &tasto);
