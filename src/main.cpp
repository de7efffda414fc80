#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/app/RigaComando.h"

#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The adjustment of a survey for scripts: no window, no display needed.
    if (rigaComando::richiestaPoligonale(argc, argv))
        return rigaComando::eseguiPoligonale(argc, argv);
    // Scripts' uses: no window, no display needed.
    if (const std::optional<int> esito = rigaComando::senzaFinestre(argc, argv))
        return *esito;
    // The shared database's copy needs no display either.
    if (const std::optional<int> esito = rigaComando::copiaPunti(argc, argv))
        return *esito;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Zeq Ombrex: nessuno schermo disponibile (DISPLAY non impostato); "
                     "avviarlo da una sessione grafica o con: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    Applicazione app(argc, argv);
    QStringList argomenti = app.arguments();
    if (!rigaComando::usaDatabaseCondiviso(argomenti))
        return 1;
    app.creaFinestre();
    // Once the event loop runs: first the listings a session that ended
    // without saving left, then the listing named on the command line.
    QTimer::singleShot(0, &app, [&argomenti] {
        offriListatiNonSalvati();
        rigaComando::apriListato(argomenti);
    });
    return app.exec();
}
