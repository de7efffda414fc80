#pragma once

#include "Costruzione.h"
#include "ValoriStampa.h"

#include <QMetaType>
#include <QString>

// What the print-out's heading says, written out here rather than taken from
// the code that prints it.

Q_DECLARE_METATYPE(RValoriStampa)

// The banner line, with the maker's details the build was given.
inline QString bannerAtteso()
{
    return QString::fromUtf8(" \xC2\xA7----\xC2\xA7   " ZEQ_EDITORE " -=[\xC2\xA4]=- " ZEQ_SITO
                             "   \xC2\xA7----\xC2\xA7");
}

inline const QString TitoloAtteso = QStringLiteral("                   * * * * *  Zeqvarin 1.2  * * * * * ");
