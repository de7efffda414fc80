#include "scambio/EsportaListato.h"

#include "scambio/Csv.h"
#include "scambio/Dxf.h"
#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <cmath>

namespace esportaListato {
namespace {

void aggiungiEtichetta(QStringList &colonna, const QString &e)
{
    if (!e.isEmpty() && !colonna.contains(e))
        colonna << e;
}

double coordinata(const QString &testo, int riga)
{
    Esteso v = 0;
    if (!numeri::prova(testo, v) || !std::isfinite(static_cast<double>(v)))
        throw Errore(
            QStringLiteral("La riga %1 del listato non contiene coordinate valide: nessun file scritto").arg(riga));
    return static_cast<double>(v);
}

} // namespace

QByteArray csv(const QStringList &righe)
{
    const QChar sep = QLatin1Char(';');
    QStringList prima, seconda;
    QString corpo;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const listato::RigaListato r = listato::leggiRiga(righe[i]);
        if (r.tipo == listato::RigaListato::Tipo::Separatore)
            continue;
        const listato::Campi &c = r.campi;
        aggiungiEtichetta(prima, r.etichetta2);
        aggiungiEtichetta(seconda, r.etichetta3);
        corpo += csv::riga({i == 0 ? QStringLiteral("Stazione") : QStringLiteral("Punto"), c.campo1, c.campo2.trimmed(),
                            c.campo3.trimmed()},
                           sep);
    }
    const QString intestazione = csv::riga({QStringLiteral("Tipo"), QStringLiteral("Nome"),
                                            prima.join(QStringLiteral(" / ")), seconda.join(QStringLiteral(" / "))},
                                           sep);
    return csv::utf8ConBom(intestazione + corpo);
}

QByteArray dxf(const QStringList &righe)
{
    std::optional<dxf::PuntoDisegno> stazione;
    std::vector<dxf::PuntoDisegno> punti;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const listato::RigaListato r = listato::leggiRiga(righe[i]);
        if (r.tipo == listato::RigaListato::Tipo::Separatore)
            continue;
        const listato::Campi &c = r.campi;
        const int n = int(i + 1);
        dxf::PuntoDisegno p{c.campo1, coordinata(c.campo2, n), coordinata(c.campo3, n)};
        if (i == 0)
            stazione = p;
        else
            punti.push_back(p);
    }
    return dxf::disegno(punti, stazione);
}

} // namespace esportaListato
