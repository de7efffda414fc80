#include "Finestre.h"

#include "FormCartPolar.h"
#include "FormMain.h"
#include "FormPolarCart.h"
#include "FormValoriStampa.h"

void creaFinestreProgramma()
{
    FormMain = new TFormMain();
    FormCartPolar = new TFormCartPolar(FormMain);
    FormPolarCart = new TFormPolarCart(FormMain);
    FormValoriStampa = new TFormValoriStampa(FormMain);
}
