#include "gui/stampa/StampaLista.h"

#include "gui/stampa/FormValoriStampa.h"
#include "gui/stampa/Stampante.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "stampa/ValoriStampa.h"

void StampaLista(ListaRighe *ListBox)
{
    if (messaggi::tipizzato(messaggi::Tipo::Conferma, QStringLiteral("Eseguire la stampa?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::No)
        return;
    // Printing goes on however the settings were closed, with what the last
    // OK stored.
    FormValoriStampa->preparaPer(TFormValoriStampa::Destinazione::Stampante);
    FormValoriStampa->exec();
    stampante::stampa(ListBox->righe(), ValoriStampa);
}
