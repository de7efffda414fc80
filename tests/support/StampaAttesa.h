#pragma once

#include "base/Costruzione.h"
#include "stampa/ValoriStampa.h"

#include <QMetaType>
#include <QString>

// What the print-out's heading says, written out here rather than taken from
// the code that prints it.

Q_DECLARE_METATYPE(RValoriStampa)

// The banner line for this build: its publisher and web address, whichever
// it has, between the ornaments.
inline QString bannerAtteso()
{
    const QString editore = QString::fromUtf8(ZEQ_EDITORE), sito = QString::fromUtf8(ZEQ_SITO);
    QString mezzo =
        editore.isEmpty() || sito.isEmpty() ? editore + sito : editore + QString::fromUtf8(" -=[\xC2\xA4]=- ") + sito;
    return mezzo.isEmpty()
               ? QString()
               : QString::fromUtf8(" \xC2\xA7----\xC2\xA7   ") + mezzo + QString::fromUtf8("   \xC2\xA7----\xC2\xA7");
}

inline const QString TitoloAtteso = QStringLiteral("                   * * * * *  Zeqvarin 1.2  * * * * * ");
