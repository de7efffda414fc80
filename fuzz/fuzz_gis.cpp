// GIS files of other programs: any bytes as a GeoJSON, GeoPackage or
// Shapefile (first byte chooses) read as "Importa punti da GeoPackage /
// Shapefile / GeoJSON…" reads them, then the points as the CSV the import
// takes.  A refusal is an Errore; whatever is read comes back through the
// CSV import with the same number of points or a refusal per line.
#include "Verifica.h"
#include "base/Errore.h"
#include "gis/EsportaGis.h"
#include "scambio/CsvPunti.h"

#include <cpl_vsi.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const nomi[] = {"/vsimem/f.geojson", "/vsimem/f.gpkg", "/vsimem/f.shp"};
    const char *nome = nomi[data[0] % 3];
    VSILFILE *f = VSIFileFromMemBuffer(nome, const_cast<GByte *>(data + 1), vsi_l_offset(size - 1), FALSE);
    VERIFICA(f);
    VSIFCloseL(f);
    try {
        const gis::Lettura l = gis::leggi(QString::fromLatin1(nome));
        const csvPunti::Importazione imp = csvPunti::importa(gis::comeCsv(l.punti), TRecordPunto());
        VERIFICA(imp.record.size() + imp.scartate.size() + imp.doppi.size() >= l.punti.size());
    } catch (const Errore &) {
    }
    VSIUnlink(nome);
    return 0;
}
