/*
 * Carries named points through a transformation and back out to where they are stored. Points come
 * from listing lines or database records as one vector of PuntoNominato, trasformati moves their
 * coordinates, and the result becomes either checked records or a new cartesian listing. The
 * functions share no state, and the order of the points is kept from step to step. Unreadable
 * listing numbers stop the work with Errore, while a point refused as a record is reported and the
 * others go on.
 */
#include "trasforma/Applicazione.h"

#include "base/Errore.h"
#include "database/ControlloPunto.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <QSet>
#include <cmath>

namespace trasforma {

namespace {

Esteso numero(const QString &testo, qsizetype riga)
{
    Esteso v = 0;
    if (!numeri::prova(testo, v) || !std::isfinite(v))
        throw Errore(QStringLiteral("La riga %1 del listato non contiene numeri validi: \"%2\"")
                         .arg(QString::number(riga + 1), testo));
    return v;
}

} // namespace

std::vector<PuntoNominato> puntiDaListato(const QStringList &righe)
{
    std::vector<PuntoNominato> punti;
    // The latest station line read. A further station replaces it, and the polar points that
    // follow are computed from the new one.
    std::optional<TPuntoXY> stazione;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const listato::RigaListato r = listato::leggiRiga(righe[i]);
        switch (r.tipo) {
        case listato::RigaListato::Tipo::Separatore:
        case listato::RigaListato::Tipo::Altra:
            continue;
        case listato::RigaListato::Tipo::Stazione:
            stazione = TPuntoXY{numero(r.campi.campo2, i), numero(r.campi.campo3, i)};
            punti.push_back({r.campi.campo1, *stazione, {}, {}});
            break;
        case listato::RigaListato::Tipo::PuntoCartesiano:
            punti.push_back({r.campi.campo1, {numero(r.campi.campo2, i), numero(r.campi.campo3, i)}, {}, {}});
            break;
        case listato::RigaListato::Tipo::PuntoPolare: {
            if (!stazione)
                throw Errore(QStringLiteral("La riga %1 del listato è un punto polare senza stazione prima")
                                 .arg(QString::number(i + 1)));
            const TPolare p{numero(r.campi.campo2, i), numero(r.campi.campo3, i)};
            punti.push_back({r.campi.campo1, PolariCartesiane(*stazione, p), {}, {}});
            break;
        }
        }
    }
    return punti;
}

std::vector<PuntoNominato> puntiDaRecord(const std::vector<TRecordPunto> &record)
{
    std::vector<PuntoNominato> punti;
    punti.reserve(record.size());
    for (const TRecordPunto &r : record)
        punti.push_back({r.Nome(), {r.X(), r.Y()}, QString::number(r.Foglio()), r.Note()});
    return punti;
}

std::vector<PuntoNominato> trasformati(const Risultato &risultato, const std::vector<PuntoNominato> &punti)
{
    std::vector<PuntoNominato> mossi = punti;
    for (PuntoNominato &p : mossi)
        p.punto = applica(risultato, p.punto);
    return mossi;
}

Records inRecord(const std::vector<PuntoNominato> &punti, const std::vector<TRecordPunto> &presenti)
{
    // Starts with the names in the database and grows with each accepted point, so a name repeated
    // among the points themselves also ends in giaPresenti. A refused point does not reserve its
    // name.
    QSet<QString> nomi;
    for (const TRecordPunto &r : presenti)
        nomi.insert(r.Nome());
    Records esito;
    for (const PuntoNominato &p : punti) {
        if (nomi.contains(p.nome)) {
            esito.giaPresenti << p.nome;
            continue;
        }
        // The coordinates go in as computed, not through a text.
        const double x = double(p.punto.X), y = double(p.punto.Y);
        // Hands the checks the computed double whatever the text holds, so the rounding of the
        // texts in testi does not reach the record. Finiteness is tested here, after the narrowing
        // to double.
        const controlloPunto::LettoreCoordinata lettore =
            [x, y](controlloPunto::Campo campo, const QString &,
                   double &valore) -> std::optional<controlloPunto::Rifiuto> {
            valore = campo == controlloPunto::Campo::X ? x : y;
            if (!std::isfinite(valore))
                return controlloPunto::Rifiuto{campo, QStringLiteral("coordinata non finita"), true};
            return std::nullopt;
        };
        TRecordPunto record;
        const controlloPunto::Testi testi{p.nome, numeri::generale(x), numeri::generale(y), p.foglio, p.note};
        if (const auto rifiuto = controlloPunto::controlla(testi, record, &lettore)) {
            esito.rifiutati << QStringLiteral("%1: %2").arg(p.nome, rifiuto->messaggio);
            continue;
        }
        nomi.insert(p.nome);
        esito.record.push_back(record);
    }
    return esito;
}

QStringList listatoCartesiano(const std::vector<PuntoNominato> &punti)
{
    if (punti.empty())
        throw Errore(QStringLiteral("Nessun punto da scrivere nel listato"));
    // Each point after the first brings its own separator line: three points give five lines,
    // beginning with the station.
    QStringList righe{listato::rigaStazione(punti[0].nome, punti[0].punto.X, punti[0].punto.Y)};
    for (size_t i = 1; i < punti.size(); ++i) {
        righe << listato::rigaSeparatore();
        righe << listato::rigaPuntoCartesiano(punti[i].nome, numeri::fisso(punti[i].punto.X, 4),
                                              numeri::fisso(punti[i].punto.Y, 4));
    }
    return righe;
}

} // namespace trasforma
