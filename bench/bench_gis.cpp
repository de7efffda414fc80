// A million known points out to a GeoPackage in RDN2008 / UTM 32N
// (gis::esporta, what "Esporta punti in GeoPackage…" writes), set beside
// GDAL's own ogr2ogr writing the same points from a CSV file; both files
// with their spatial index.
#include "Misure.h"
#include "base/Errore.h"
#include "gis/EsportaGis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds one set of points in memory twice, as records for gis::esporta and as CSV text for
// ogr2ogr, so both writers start from the same coordinates. Each round times the two in turn, and
// the medians of the rounds are printed side by side. Building the points and writing the CSV
// happen before any clock starts.
constexpr int NumeroPunti = 1000000;
constexpr int Ripetizioni = 3;

} // namespace

int main(int argc, char **argv)
{
    try {
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        if (!dir.isValid())
            return 1;
        std::vector<TRecordPunto> record(NumeroPunti);
        QByteArray csv = "nome,E,N,foglio,note\n";
        for (int i = 0; i < NumeroPunti; ++i) {
            TRecordPunto &r = record[size_t(i)];
            r.setNome(QStringLiteral("P%1").arg(i));
            // X is the northing and Y the easting, so the CSV below puts Y under E and X under N.
            // The points form a 1000 by 1000 grid without duplicates: i = 123456 gives X = 4600000
            // + 456 * 1.25 = 4600570 and Y = 500000 + 123 * 1.5 = 500184.5.
            r.setX(4600000 + (i % 1000) * 1.25);
            r.setY(500000 + (i / 1000) * 1.5);
            r.setFoglio(std::uint8_t(i % 200));
            r.setNote(QStringLiteral("vertice"));
            // Seventeen significant digits carry a double through text unchanged.
            csv += "P" + QByteArray::number(i) + ',' + QByteArray::number(r.Y(), 'g', 17) + ',' +
                   QByteArray::number(r.X(), 'g', 17) + ',' + QByteArray::number(i % 200) + ",vertice\n";
        }
        const QString csvPercorso = dir.filePath(QStringLiteral("punti.csv"));
        misure::scriviFile(csvPercorso, csv);

        std::vector<misure::Tempo> nostri, loro;
        for (int r = 0; r < Ripetizioni; ++r) {
            const QString out = dir.filePath(QStringLiteral("punti%1.gpkg").arg(r));
            const double cpu0 = misure::tempoCpu();
            QElapsedTimer t;
            t.start();
            gis::esporta(gis::Formato::GeoPackage, out, record, QStringLiteral("EPSG:6707"));
            // Braced values are evaluated left to right, so the wall time is taken first; the file
            // is removed only afterwards, outside the measure.
            nostri.push_back({t.nsecsElapsed() / 1e6, misure::tempoCpu() - cpu0, misure::piccoMb()});
            QFile::remove(out);
            const QString rif = dir.filePath(QStringLiteral("ogr%1.gpkg").arg(r));
            loro.push_back(
                misure::comando({"ogr2ogr", "-f", "GPKG", QFile::encodeName(rif).toStdString(),
                                 QFile::encodeName(csvPercorso).toStdString(), "-oo", "X_POSSIBLE_NAMES=E", "-oo",
                                 "Y_POSSIBLE_NAMES=N", "-a_srs", "EPSG:6707", "-nln", "punti", "-gt", "100000"}));
            QFile::remove(rif);
        }
        misure::riga("gpkg_1M", misure::mediana(nostri), "ogr2ogr CSV->GPKG", misure::mediana(loro), "under 5000 ms");
        std::printf("ogr2ogr_1M: %.1f ms (cpu %.1f ms)\n", misure::mediana(loro).ms, misure::mediana(loro).cpu);
        return 0;
    } catch (const Errore &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.testo()));
        return 1;
    }
}
