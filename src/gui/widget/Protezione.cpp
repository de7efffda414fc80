#include "gui/widget/Protezione.h"

#include "base/Errore.h"
#include "gui/widget/Messaggi.h"

#include <QString>

namespace protezione {

void segnala(std::exception_ptr errore) noexcept
{
    try {
        try {
            std::rethrow_exception(errore);
        } catch (const Errore &e) {
            messaggi::segnalaErrore(e.testo());
        } catch (const std::exception &e) {
            messaggi::segnalaErrore(QString::fromLocal8Bit(e.what()));
        }
    } catch (...) {
        // Nothing else may leave a handler; an error inside the report
        // itself (out of memory) has nowhere left to go.
    }
}

} // namespace protezione
