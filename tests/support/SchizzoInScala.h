#pragma once

// What the tests of a sheet to scale share: a listing whose points lie 10 m
// apart, and a command of the drawing's context menu.

#include "gui/fogli/FoglioLavoro.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/widget/ListaRighe.h"
#include "listato/Listato.h"

#include <QAction>
#include <QMenu>

// Station S1, the point a, b 10 m east of a and c 10 m north of a, in the
// worksheet's listing.
inline void puntiDieciMetri(FoglioLavoro *f, const char *a, const char *b, const char *c)
{
    f->ListBox1->imposta({QStringLiteral("Stazione: S1;   X=Nord: 5001000,000;  Y=Est: 1502000,000"),
                          listato::rigaSeparatore(), listato::rigaPuntoCartesiano(a, "5000996,000", "1501995,000"),
                          listato::rigaSeparatore(), listato::rigaPuntoCartesiano(b, "5000996,000", "1502005,000"),
                          listato::rigaSeparatore(), listato::rigaPuntoCartesiano(c, "5001006,000", "1501995,000")});
}

// Triggers the sketch's context-menu command with this text; false when the
// menu has none.
inline bool comandoDelMenu(FormSchizzo *s, const QString &testo)
{
    QMenu menu;
    s->costruisciMenu(menu);
    for (QAction *a : menu.actions())
        if (a->text() == testo) {
            a->trigger();
            return true;
        }
    return false;
}
