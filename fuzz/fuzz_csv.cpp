// libFuzzer target: the CSV reader of known points on arbitrary bytes.  It
// must either refuse the file with an Errore or give records that fit the
// database's fields, with line numbers in file order, exactly what
// analizza and importa with its reading give (or the same refusal); and
// the accepted records, exported and read again, must come back identical;
// the records kept for the preview must read the same.
#include "scambio/CsvPunti.h"
#include "base/Errore.h"

#include <QByteArray>

#include <algorithm>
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

// analizza and then importa with its reading, as the one reading must give.
bool stessaImportazione(const csvPunti::Importazione &a, const csvPunti::Importazione &b)
{
    const auto righe = [](const csvPunti::Importazione &i) {
        QStringList s;
        for (const csvPunti::RigaScartata &r : i.scartate)
            s << QString::number(r.riga) + r.motivo;
        for (const csvPunti::Doppio &d : i.doppi)
            s << QString::number(d.riga) + csvPunti::testoNome(d.nome) + QString::number(d.nelDatabase);
        return s;
    };
    const csvPunti::Lettura &la = a.lettura, &lb = b.lettura;
    return a.record.size() == b.record.size() &&
           std::equal(a.record.begin(), a.record.end(), b.record.begin(),
                      [](const TRecordPunto &x, const TRecordPunto &y) { return x.byte == y.byte; }) &&
           a.buffer.byte == b.buffer.byte && righe(a) == righe(b) && la.codifica == lb.codifica &&
           la.separatore == lb.separatore && la.segni.decimale == lb.segni.decimale &&
           la.segni.migliaia == lb.segni.migliaia && la.segni.decimaleCerto == lb.segni.decimaleCerto &&
           la.intestazione == lb.intestazione && la.colonne == lb.colonne && la.assiDaNomi == lb.assiDaNomi &&
           a.numeroCampi == b.numeroCampi && a.campiIntestazione == b.campiIntestazione;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const QByteArray byte(reinterpret_cast<const char *>(dati), qsizetype(n));
    csvPunti::Importazione imp;
    QString errore;
    try {
        imp = csvPunti::importa(byte, TRecordPunto());
    } catch (const Errore &e) {
        errore = e.testo();
    }
    try {
        if (!stessaImportazione(imp, csvPunti::importa(byte, csvPunti::analizza(byte), TRecordPunto())) ||
            !errore.isEmpty())
            std::abort();
    } catch (const Errore &e) {
        if (e.testo() != errore)
            std::abort();
    }
    if (!errore.isEmpty())
        return 0;
    // The preview's kept records read as the bytes, and the points with a
    // name already present put in and taken out as a new reading would.
    {
        const csvPunti::RecordDelFile file(byte, imp.lettura.codifica, imp.lettura.separatore);
        csvPunti::Importazione tenuta = csvPunti::importa(file, imp.lettura, TRecordPunto());
        if (!stessaImportazione(tenuta, imp))
            std::abort();
        csvPunti::Lettura tutti = imp.lettura;
        tutti.importaDoppi = true;
        csvPunti::scegliDoppi(tenuta, true);
        if (!stessaImportazione(tenuta, csvPunti::importa(byte, tutti, TRecordPunto())))
            std::abort();
        csvPunti::scegliDoppi(tenuta, false);
        if (!stessaImportazione(tenuta, imp))
            std::abort();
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
