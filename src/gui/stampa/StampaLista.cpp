#include "StampaLista.h"

#include "FormValoriStampa.h"
#include "ListaRighe.h"
#include "Messaggi.h"
#include "Stampante.h"
#include "ValoriStampa.h"

void StampaLista(ListaRighe *ListBox)
{
    if (messaggi::tipizzato(messaggi::Tipo::Conferma, QStringLiteral("Eseguire la stampa?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::No)
        return;
    // Printing goes on however the settings were closed, with what the last
    // OK stored.
    FormValoriStampa->exec();
    stampante::stampa(ListBox->righe(), ValoriStampa);
}
