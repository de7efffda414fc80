/*
 * Carries points through a Conversione, from records to records or from CSV to CSV, and stores
 * records as a new database. convertiCsv works wholly in memory, so an error on the way leaves the
 * caller with no output. scriviDatabaseConvertito does not convert: it expects records already in
 * the system it is told to declare.
 */
#include "sistemi/ConversioneFile.h"

#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "scambio/CsvPunti.h"

#include <QFileInfo>

namespace sistemi {

std::vector<TRecordPunto> converti(const Conversione &conversione, const std::vector<TRecordPunto> &record)
{
    std::vector<TRecordPunto> uscita = record;
    for (TRecordPunto &r : uscita) {
        const TPuntoXY p = conversione.converti({r.X(), r.Y()}, r.Nome());
        r.setX(double(p.X));
        r.setY(double(p.Y));
    }
    return uscita;
}

QByteArray convertiCsv(const Conversione &conversione, const QByteArray &dati)
{
    csvPunti::Lettura lettura = csvPunti::analizza(dati);
    lettura.importaDoppi = true;
    const csvPunti::Importazione imp = csvPunti::importa(dati, lettura, TRecordPunto());
    // Tested before the empty case, so that a file of nothing but bad lines reports them.
    if (!imp.scartate.empty()) {
        QStringList righe;
        for (const csvPunti::RigaScartata &s : imp.scartate)
            righe << QStringLiteral("riga %1: %2").arg(QString::number(s.riga), s.motivo);
        throw Errore(QStringLiteral("Righe che non si leggono, nessun punto convertito:\n%1")
                         .arg(righe.join(QLatin1Char('\n'))));
    }
    if (imp.record.empty())
        throw Errore(QStringLiteral("Il file non contiene punti"));
    return csvPunti::esporta(converti(conversione, imp.record));
}

void scriviDatabaseConvertito(const QString &percorso, const QString &inUso, const std::vector<TRecordPunto> &record,
                              const QString &codice)
{
    // Absolute paths catch the same name even where no file exists yet. Canonical ones see through
    // symbolic links but are empty for a missing file, hence the test for existence.
    if (QFileInfo(percorso).absoluteFilePath() == QFileInfo(inUso).absoluteFilePath() ||
        (QFileInfo::exists(percorso) &&
         QFileInfo(percorso).canonicalFilePath() == QFileInfo(inUso).canonicalFilePath()))
        throw Errore(
            QStringLiteral("Il database convertito va in un file nuovo, non in quello in uso (%1)").arg(inUso));
    QByteArray dati;
    dati.reserve(qsizetype(record.size()) * TRecordPunto::Dimensione);
    // The records' raw bytes end to end, Dimensione each, with no header.
    for (const TRecordPunto &r : record)
        dati.append(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    // The system first: a database without its system file would read as
    // local coordinates.
    scriviSistema(percorso, codice);
    scriviFileAtomico(percorso, dati);
}

} // namespace sistemi
