// libFuzzer target: the CSV reader of known points on arbitrary bytes.  It
// must either refuse the file with an Errore or give records that fit the
// database's fields, with line numbers in file order; and the accepted
// records, exported and read again, must come back identical.
#include "scambio/CsvPunti.h"
#include "base/Errore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool stessiCampi(const TRecordPunto &a, const TRecordPunto &b)
{
    // X, Y and the sheet, byte for byte.
    constexpr int DaX = TRecordPunto::PosX, FinoAlFoglio = TRecordPunto::PosFoglio + 1;
    return a.Nome() == b.Nome() && std::memcmp(a.byte.data() + DaX, b.byte.data() + DaX, FinoAlFoglio - DaX) == 0 &&
           a.Note() == b.Note();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    csvPunti::Importazione imp;
    try {
        imp = csvPunti::importa(QByteArray(reinterpret_cast<const char *>(dati), qsizetype(n)), TRecordPunto());
    } catch (const Errore &) {
        return 0;
    }
    qint64 ultima = 0;
    for (const csvPunti::RigaScartata &s : imp.scartate) {
        if (s.riga <= ultima || s.motivo.isEmpty())
            std::abort();
        ultima = s.riga;
    }
    for (const TRecordPunto &r : imp.record)
        if (r.byte[TRecordPunto::PosNome] > TRecordPunto::MaxNome ||
            r.byte[TRecordPunto::PosNote] > TRecordPunto::MaxNote)
            std::abort();

    if (imp.record.empty())
        return 0;
    const csvPunti::Importazione di = csvPunti::importa(csvPunti::esporta(imp.record), TRecordPunto());
    if (!di.scartate.empty() || di.record.size() != imp.record.size())
        std::abort();
    for (std::size_t i = 0; i < imp.record.size(); ++i)
        if (!stessiCampi(imp.record[i], di.record[i]))
            std::abort();
    return 0;
}
