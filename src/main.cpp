#include "Applicazione.h"

int main(int argc, char *argv[])
{
    Applicazione app(argc, argv);
    app.creaFinestre();
    return app.exec();
}
