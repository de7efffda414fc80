#include "app/Applicazione.h"
#include "app/RigaComando.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Zeq Ombrex: nessuno schermo disponibile (DISPLAY non impostato); "
                     "avviarlo da una sessione grafica o con: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    Applicazione app(argc, argv);
    app.creaFinestre();
    rigaComando::apriListato(app.arguments());
    return app.exec();
}
