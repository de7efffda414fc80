/*
 * Creates the windows and ties them together: the main window gets its exit question, and what is
 * chosen in the database window goes to the worksheet that asked for it. creaFinestreProgramma has
 * to run before the recovery offer and the exit question, which use the worksheet pointers without
 * checking them.
 */
#include "gui/app/Finestre.h"

#include "gui/app/FormMain.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/stampa/FormValoriStampa.h"
#include "gui/widget/Protezione.h"

void creaFinestreProgramma()
{
    // The main window comes first because each of the others takes it as its constructor argument.
    FormMain = new TFormMain();
    FormCartPolar = new TFormCartPolar(FormMain);
    FormPolarCart = new TFormPolarCart(FormMain);
    FormDBP = new TFormDBP(FormMain);
    FormAggiungi = new TFormAggiungi(FormMain);
    FormValoriStampa = new TFormValoriStampa(FormMain);

    FormMain->consentiUscita = consentiUscita;
    // The database window knows no worksheet: what it transfers goes to the
    // one its NomeChiamante names, the worksheet that opened it.
    QObject::connect(FormDBP, &TFormDBP::stazioneScelta, FormDBP,
                     [](const QString &nome, const QString &x, const QString &y) {
                         // The name is looked up at each signal, so the transfer follows the
                         // current caller; a name that matches no worksheet drops it.
                         if (FoglioLavoro *f = foglioDiNome(FormDBP->NomeChiamante))
                             f->prendiStazioneDalDatabase(nome, x, y);
                     });
    QObject::connect(FormDBP, &TFormDBP::puntoScelto, FormDBP,
                     [](const QString &nome, const QString &x, const QString &y) {
                         if (FoglioLavoro *f = foglioDiNome(FormDBP->NomeChiamante))
                             f->prendiPuntoDalDatabase(nome, x, y);
                     });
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
    // Each worksheet is guarded separately, so that an error in the first does not cost the second
    // its offer.
    for (FoglioLavoro *f : fogli())
        protetto([f] { f->offriRecupero(); });
}

bool consentiUscita()
{
    // Discards are only noted while the questions last. If the first worksheet answers Scarta and
    // the second Resta, the function returns false with nothing discarded, and the first listing
    // keeps its recovery copy.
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
