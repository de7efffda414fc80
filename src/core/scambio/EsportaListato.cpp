/*
 * Turns the text lines of a listing into CSV rows, or into a station and points for a DXF drawing.
 * Both paths parse every line with listato::leggiRiga and skip separators, and only the line at
 * index 0 can become the station. The CSV path carries the numbers over as text without checking
 * them, while the DXF path converts them to doubles and throws at the first one it cannot use.
 */
#include "scambio/EsportaListato.h"

#include "scambio/Csv.h"
#include "scambio/Dxf.h"
#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "scambio/UscitaABlocchi.h"

#include <QBuffer>

#include <cmath>

namespace esportaListato {
namespace {

void aggiungiEtichetta(QStringList &colonna, const QString &e)
{
    // Keeps the labels in order of first appearance, each once, so the joined header stays short
    // however many lines repeat them.
    if (!e.isEmpty() && !colonna.contains(e))
        colonna << e;
}

double coordinata(const QString &testo, int riga)
{
    Esteso v = 0;
    // Finiteness is tested after narrowing to double, because that is the value handed on.
    if (!numeri::prova(testo, v) || !std::isfinite(static_cast<double>(v)))
        throw Errore(
            QStringLiteral("La riga %1 del listato non contiene coordinate valide: nessun file scritto").arg(riga));
    return static_cast<double>(v);
}

} // namespace

QByteArray csv(const QStringList &righe)
{
    QByteArray t;
    QBuffer buffer(&t);
    buffer.open(QIODevice::WriteOnly);
    csv(buffer, righe);
    return t;
}

void csv(QIODevice &dispositivo, const QStringList &righe)
{
    const QChar sep = QLatin1Char(';');
    // The header names the numbers by every label the lines carry: one pass
    // for them, one for the rows.
    QStringList prima, seconda;
    for (const QString &riga : righe) {
        const listato::RigaListato r = listato::leggiRiga(riga);
        if (r.tipo == listato::RigaListato::Tipo::Separatore)
            continue;
        aggiungiEtichetta(prima, r.etichetta2);
        aggiungiEtichetta(seconda, r.etichetta3);
    }
    UscitaABlocchi uscita(dispositivo);
    const auto scrivi = [&](const QString &testo) {
        const QByteArray b = testo.toUtf8();
        uscita.aggiungi(b.constData(), b.size());
    };
    uscita.aggiungi("\xEF\xBB\xBF", 3);
    scrivi(csv::riga({QStringLiteral("Tipo"), QStringLiteral("Nome"), prima.join(QStringLiteral(" / ")),
                      seconda.join(QStringLiteral(" / "))},
                     sep));
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const listato::RigaListato r = listato::leggiRiga(righe[i]);
        if (r.tipo == listato::RigaListato::Tipo::Separatore)
            continue;
        const listato::Campi &c = r.campi;
        scrivi(csv::riga({i == 0 ? QStringLiteral("Stazione") : QStringLiteral("Punto"), c.campo1, c.campo2.trimmed(),
                          c.campo3.trimmed()},
                         sep));
    }
    uscita.svuota();
}

PuntiListato punti(const QStringList &righe)
{
    PuntiListato p;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const listato::RigaListato r = listato::leggiRiga(righe[i]);
        if (r.tipo == listato::RigaListato::Tipo::Separatore)
            continue;
        const listato::Campi &c = r.campi;
        // Counted from 1 with separators included, so the number in the error matches the line's
        // place in the listing.
        const int n = int(i + 1);
        // The second field goes to nord and the third to est, following the member order of
        // PuntoDisegno.
        dxf::PuntoDisegno punto{c.campo1, coordinata(c.campo2, n), coordinata(c.campo3, n)};
        if (i == 0)
            p.stazione = punto;
        else
            p.punti.push_back(punto);
    }
    return p;
}

QByteArray dxf(const QStringList &righe)
{
    // Every line is converted before drawing starts, so a bad one throws before any DXF exists.
    const PuntiListato p = punti(righe);
    return dxf::disegno(p.punti, p.stazione);
}

} // namespace esportaListato
