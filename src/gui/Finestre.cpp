/*
 * Fills the window globals; FormMain has to be created first because every later constructor
 * receives it as its argument.
 */
#include "Finestre.h"

#include "FormAggiungi.h"
#include "FormCartPolar.h"
#include "FormDBP.h"
#include "FormMain.h"
#include "FormPolarCart.h"
#include "FormValoriStampa.h"

void creaFinestreProgramma()
{
    FormMain = new TFormMain();
    FormCartPolar = new TFormCartPolar(FormMain);
    FormPolarCart = new TFormPolarCart(FormMain);
    FormDBP = new TFormDBP(FormMain);
    FormAggiungi = new TFormAggiungi(FormMain);
    FormValoriStampa = new TFormValoriStampa(FormMain);
}
