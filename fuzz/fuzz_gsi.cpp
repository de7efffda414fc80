// libFuzzer target: the Gsi reader on arbitrary bytes, by itself and
// through the format detection.  A file is read or refused with an Errore,
// never a crash; what is read keeps every value within its range.
#include "VerificaRilievo.h"
#include "base/Errore.h"
#include "rilievo/Gsi.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const QByteArray byte(reinterpret_cast<const char *>(dati), qsizetype(n));
    for (bool media : {true, false}) {
        rilievo::OpzioniLettura opzioni;
        opzioni.mediaFacce = media;
        verificaDatiStrumento(rilievo::leggiGsi(byte, opzioni));
        try {
            verificaDatiStrumento(rilievo::leggiDatiStrumento(byte, opzioni));
        } catch (const Errore &) {
        }
    }
    return 0;
}
