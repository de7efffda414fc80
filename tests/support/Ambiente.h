#pragma once

#include <QLocale>

// Tests read and write numbers in the Italian convention unless they say
// otherwise.
inline void localeItaliano()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}
