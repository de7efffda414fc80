/*
 * Builds the program's windows, finds a worksheet by its object name and centres a window on its
 * screen. The windows are held in globals declared by the forms' own headers.
 */
#include "Finestre.h"

#include "FormAggiungi.h"
#include "FormCartPolar.h"
#include "FormDBP.h"
#include "FormMain.h"
#include "FormPolarCart.h"
#include "FormValoriStampa.h"

#include <QScreen>

void creaFinestreProgramma()
{
    // Comes first: the other five constructors take FormMain as argument.
    FormMain = new TFormMain();
    FormCartPolar = new TFormCartPolar(FormMain);
    FormPolarCart = new TFormPolarCart(FormMain);
    FormDBP = new TFormDBP(FormMain);
    FormAggiungi = new TFormAggiungi(FormMain);
    FormValoriStampa = new TFormValoriStampa(FormMain);
}

FoglioLavoro *foglioDiNome(const QString &nome)
{
    // A form not yet created is skipped, and an unknown name gives nullptr.
    for (FoglioLavoro *f : {static_cast<FoglioLavoro *>(FormCartPolar), static_cast<FoglioLavoro *>(FormPolarCart)})
        if (f && f->objectName() == nome)
            return f;
    return nullptr;
}

void centraSulloSchermo(QWidget *finestra)
{
    // A 400 by 300 window on a 1920 by 1080 area at the origin moves to (760, 390): 959 - 199 and
    // 539 - 149.
    if (QScreen *s = finestra->screen())
        finestra->move(s->availableGeometry().center() - finestra->rect().center());
}
