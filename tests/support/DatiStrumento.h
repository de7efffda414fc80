#pragma once

// The instrument file fixtures of tests/core/rilievo/dati and a look-up of
// an observation in what a reader returned.
#include "rilievo/Osservazioni.h"

#include <QString>

inline QString dati(const char *nome)
{
    return QStringLiteral(ZEQ_DATI_RILIEVO "/") + QLatin1String(nome);
}

// The first observation of that point in any set-up; nullptr when none.
inline const rilievo::Osservazione *cerca(const rilievo::DatiStrumento &d, const QString &punto)
{
    for (const rilievo::MessaInStazione &s : d.stazioni)
        for (const rilievo::Osservazione &o : s.osservazioni)
            if (o.punto == punto)
                return &o;
    return nullptr;
}
