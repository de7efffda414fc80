/*
 * Creates the program's windows and carries out the steps that concern both worksheets at the
 * start and at the end of the program. The globals set by creaFinestreProgramma() are what the
 * other functions work on, so it has to run before them.
 */
#include "app/Finestre.h"

#include "app/FormMain.h"
#include "database/FormAggiungi.h"
#include "database/FormDBP.h"
#include "fogli/FormCartPolar.h"
#include "fogli/FormPolarCart.h"
#include "stampa/FormValoriStampa.h"
#include "widget/Protezione.h"

#include <QScreen>

void creaFinestreProgramma()
{
    // The main window comes first because it is the parent of the others, which Qt deletes with
    // it.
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

namespace {
QList<FoglioLavoro *> fogli()
{
    return {FormCartPolar, FormPolarCart};
}
} // namespace

void offriListatiNonSalvati()
{
    for (FoglioLavoro *f : fogli())
        protetto([f] { f->offriRecupero(); });
}

bool consentiUscita()
{
    // Discards wait until both worksheets have answered: if the first says discard and the second
    // says stay, neither listing has lost its recovery copy.
    QList<FoglioLavoro *> scartati;
    for (FoglioLavoro *f : fogli()) {
        switch (f->chiediPrimaDiUscire()) {
        case FoglioLavoro::Uscita::Resta:
            return false;
        case FoglioLavoro::Uscita::Scarta:
            scartati << f;
            break;
        case FoglioLavoro::Uscita::Prosegui:
            break;
        }
    }
    for (FoglioLavoro *f : scartati)
        f->scartaListato();
    return true;
}

void centraSulloSchermo(QWidget *finestra)
{
    if (QScreen *s = finestra->screen())
        finestra->move(s->availableGeometry().center() - finestra->rect().center());
}
