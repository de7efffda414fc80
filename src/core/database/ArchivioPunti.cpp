#include "database/ArchivioPunti.h"

namespace {
std::shared_ptr<ArchivioPunti> g_archivio;
}

namespace database {

ArchivioPunti *archivio()
{
    return g_archivio.get();
}

void impostaArchivio(std::shared_ptr<ArchivioPunti> archivio)
{
    g_archivio = std::move(archivio);
}

std::shared_ptr<ArchivioPunti> archivioCondiviso()
{
    return g_archivio;
}

} // namespace database
