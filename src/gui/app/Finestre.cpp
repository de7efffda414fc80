#include "app/Finestre.h"

#include "database/FormAggiungi.h"
#include "fogli/FormCartPolar.h"
#include "database/FormDBP.h"
#include "app/FormMain.h"
#include "fogli/FormPolarCart.h"
#include "stampa/FormValoriStampa.h"

#include <QScreen>

void creaFinestreProgramma()
{
    FormMain = new TFormMain();
    FormCartPolar = new TFormCartPolar(FormMain);
    FormPolarCart = new TFormPolarCart(FormMain);
    FormDBP = new TFormDBP(FormMain);
    FormAggiungi = new TFormAggiungi(FormMain);
    FormValoriStampa = new TFormValoriStampa(FormMain);
}

FoglioLavoro *foglioDiNome(const QString &nome)
{
    for (FoglioLavoro *f : {static_cast<FoglioLavoro *>(FormCartPolar), static_cast<FoglioLavoro *>(FormPolarCart)})
        if (f && f->objectName() == nome)
            return f;
    return nullptr;
}

void centraSulloSchermo(QWidget *finestra)
{
    if (QScreen *s = finestra->screen())
        finestra->move(s->availableGeometry().center() - finestra->rect().center());
}
