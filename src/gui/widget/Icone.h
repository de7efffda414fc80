#pragma once

#include <QIcon>
#include <QString>

namespace icone {
// The drawing resources/icons/<nome>.svg as an icon (16 and 32 pixels; Qt
// derives the greyed look of disabled buttons from it).
QIcon icona(const QString &nome);
} // namespace icone
