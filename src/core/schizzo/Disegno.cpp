/*
 * Builds the drawing the sketch shows, from a worksheet listing, a point database or a network,
 * and answers questions about it. Coordinates must pass disegnabile before an element is stored;
 * the points left out are counted in nonDisegnati, which nota turns into a message. A point from a
 * listing keeps the number of its station, in the numbering that stazioneNumero resolves.
 * Highlighting lives both in the elements and in the drawing's index, and evidenziaSoltanto
 * updates the two together.
 */
#include "schizzo/Disegno.h"

#include "numeri/Calcoli.h"
#include "database/DatabasePunti.h"
#include "base/Errore.h"
#include "base/Memoria.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>
#include <cmath>

namespace schizzo {
namespace {

bool disegnabile(double v)
{
    return std::isfinite(v) && std::abs(v) <= LimiteCoordinate;
}

// False for text that is no number and for a number that cannot be drawn. In the second case
// `valore` has already been overwritten, so callers use it only after a true.
bool leggiNumero(const QString &testo, double &valore)
{
    Esteso e = 0;
    if (!numeri::prova(testo, e))
        return false;
    valore = static_cast<double>(e);
    return disegnabile(valore);
}

// The angle brought into 0 <= a < 400, the range PolariCartesiane takes; a
// listing written with four decimals may read 400,0000.
Esteso angoloNormale(Esteso a)
{
    a = std::fmod(a, Esteso(400));
    // fmod keeps the sign of its first argument: -50 stays -50 here and becomes 350.
    if (a < 0)
        a += 400;
    // A tiny negative angle plus 400 can round to exactly 400, which is outside the range.
    return a >= 400 ? 0 : a;
}

} // namespace

// Number 0 is the first station, k > 0 is altreStazioni[k - 1], and a negative number (a point
// without a station) gives null. The pointer looks into the drawing itself, so adding to
// altreStazioni can invalidate it.
const Elemento *Disegno::stazioneNumero(std::int32_t numero) const
{
    if (numero == 0)
        return haStazione ? &stazione : nullptr;
    if (numero > 0 && size_t(numero) <= altreStazioni.size())
        return &altreStazioni[size_t(numero) - 1];
    return nullptr;
}

// Told by address, not by name or place: a copy of a station does not count as one.
bool Disegno::eStazione(const Elemento *e) const
{
    if (!e)
        return false;
    if (e == &stazione)
        return haStazione;
    return !altreStazioni.empty() && e >= altreStazioni.data() && e < altreStazioni.data() + altreStazioni.size();
}

QRectF Disegno::limiti() const
{
    // The first element sets all four bounds; starting from the zeros would stretch the rectangle
    // to the origin, far from real survey coordinates.
    bool primo = true;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    auto includi = [&](QPointF p) {
        if (primo) {
            minX = maxX = p.x();
            minY = maxY = p.y();
            primo = false;
            return;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    };
    perOgniStazione([&](const Elemento &s) { includi(s.terreno); });
    for (const Elemento &e : punti)
        includi(e.terreno);
    if (primo)
        return {};
    // A single element gives a rectangle of zero width and height, which QRectF::isNull reports as
    // null just like the one for an empty drawing.
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

void Disegno::evidenziaSoltanto(const std::vector<std::uint32_t> &indici)
{
    for (Elemento &e : punti)
        e.evidenziato = false;
    // Indices count within `punti`, stations excluded; those past the end are skipped.
    for (const std::uint32_t i : indici)
        if (i < punti.size())
            punti[i].evidenziato = true;
    indice.evidenziaSoltanto(indici);
}

Disegno daListato(const QStringList &righe)
{
    Disegno d;
    d.daListato = true;
    if (righe.isEmpty())
        return d;

    // The station the next points belong to: its number and its place; -1
    // after a station line that cannot be read.
    std::int32_t corrente = -1;
    TPuntoXY stazione{0, 0};
    const listato::Campi s = listato::EstraiCampi(righe.first());
    double sx = 0, sy = 0;
    if (leggiNumero(s.campo2, sx) && leggiNumero(s.campo3, sy)) {
        d.haStazione = true;
        d.stazione.nome = s.campo1;
        d.stazione.terreno = suTerreno(sx, sy);
        corrente = 0;
        stazione = TPuntoXY{sx, sy};
    }

    for (qsizetype i = 1; i < righe.size(); ++i) {
        const listato::RigaListato riga = listato::leggiRiga(righe[i]);
        const listato::Campi &c = riga.campi;
        if (riga.tipo == listato::RigaListato::Tipo::Stazione) {
            // A later set-up: the points after it are its own, never the
            // station's before it.
            corrente = -1;
            if (!leggiNumero(c.campo2, sx) || !leggiNumero(c.campo3, sy)) {
                ++d.nonDisegnati;
                continue;
            }
            Elemento st;
            st.nome = c.campo1;
            st.terreno = suTerreno(sx, sy);
            d.altreStazioni.push_back(std::move(st));
            // Taken after the push_back, so the first later station gets number 1 and
            // stazioneNumero(1) finds it at index 0.
            corrente = std::int32_t(d.altreStazioni.size());
            stazione = TPuntoXY{sx, sy};
            continue;
        }
        if (!riga.punto())
            continue;
        Elemento e;
        e.nome = c.campo1;
        double a = 0, b = 0;
        if (!leggiNumero(c.campo2, a) || !leggiNumero(c.campo3, b)) {
            ++d.nonDisegnati;
            continue;
        }
        // A point with its own coordinates is drawn even without a station, only without distance
        // and angle; a polar one has no place without it and is counted as not drawn.
        const bool conStazione = corrente >= 0;
        e.haPolari = conStazione;
        e.daStazione = corrente;
        if (riga.tipo == listato::RigaListato::Tipo::PuntoPolare) {
            if (!conStazione) {
                ++d.nonDisegnati;
                continue;
            }
            // Placed as the listing shows it: from its station by the
            // distance and angle written in the line.
            const TPuntoXY p = PolariCartesiane(stazione, TPolare{a, angoloNormale(b)});
            e.terreno = suTerreno(static_cast<double>(p.X), static_cast<double>(p.Y));
            e.distanza = a;
            // Kept as the line has it, not normalised: 400,0000 is placed at angle 0 but still
            // shown as 400.
            e.angolo = b;
        } else {
            e.terreno = suTerreno(a, b);
            if (conStazione) {
                const TPolare p = CartesianePolari(stazione, TPuntoXY{a, b});
                e.distanza = static_cast<double>(p.Distanza);
                e.angolo = static_cast<double>(p.Angolo);
            }
        }
        // Needed although a and b passed already: a station and a distance each within the limit
        // can add up to a point beyond it.
        if (!disegnabile(e.terreno.x()) || !disegnabile(e.terreno.y())) {
            ++d.nonDisegnati;
            continue;
        }
        d.punti.push_back(std::move(e));
    }
    return d;
}

Disegno daDatabase(FileDatabase &file, const QSet<QString> &evidenziati)
{
    Disegno d;
    // Record by record through the file's buffer of whole records: the
    // points are all the memory a large file needs, not its bytes besides.
    const auto quanti = size_t(std::max<qint64>(file.lunghezza(), 0) / TRecordPunto::Dimensione);
    // One place per whole record, the division dropping a cut-short tail, so the elements need not
    // be moved as the vector fills.
    d.punti.reserve(quanti);
    memoria::chiediPagineGrandi(d.punti.data(), quanti * sizeof(Elemento));
    TRecordPunto r;
    try {
        while (!file.allaFine()) {
            r = file.leggi();
            if (!disegnabile(r.X()) || !disegnabile(r.Y())) {
                ++d.nonDisegnati;
                continue;
            }
            Elemento e;
            e.nome = r.Nome();
            e.terreno = suTerreno(r.X(), r.Y());
            // Matched by name, so records sharing a highlighted name all light up.
            e.evidenziato = !evidenziati.isEmpty() && evidenziati.contains(e.nome);
            d.punti.push_back(std::move(e));
        }
    } catch (const Errore &) {
        // A cut-short record at the end of a damaged file: the database
        // window reports it; the sketch shows the whole records before it.
        ++d.nonDisegnati;
    }
    return d;
}

Disegno daRete(SchemaRete rete)
{
    Disegno d;
    for (const PuntoSchema &p : rete.punti) {
        if (!disegnabile(p.terreno.x()) || !disegnabile(p.terreno.y())) {
            ++d.nonDisegnati;
            continue;
        }
        Elemento e;
        e.nome = p.nome;
        e.terreno = p.terreno;
        // The first drawable station becomes the main one, the others follow in the network's
        // order.
        if (!p.stazione)
            d.punti.push_back(std::move(e));
        else if (!d.haStazione) {
            d.haStazione = true;
            d.stazione = std::move(e);
        } else
            d.altreStazioni.push_back(std::move(e));
    }
    // Only after the loop, which still reads rete.punti.
    d.rete = std::move(rete);
    return d;
}

QString nota(const Disegno &d)
{
    // Comes before the count: when every line was refused, the message is that there is nothing to
    // draw. An empty text means nothing was left out.
    if (d.quanteStazioni() == 0 && d.punti.empty())
        return d.daListato ? QStringLiteral("Nessuna stazione e nessun punto da disegnare")
                           : QStringLiteral("Nessun punto da disegnare");
    if (d.nonDisegnati == 0)
        return {};
    if (d.daListato)
        return QStringLiteral("Righe del listato non disegnate (numeri non leggibili o stazione mancante): %1")
            .arg(d.nonDisegnati);
    return QStringLiteral("Punti non disegnati (coordinate non valide o record incompleto): %1").arg(d.nonDisegnati);
}

namespace {

QString suggerimento(const Elemento &e, const Elemento *stazione)
{
    // The ground point has east in x and north in y, hence the survey X is read from y().
    QString t = e.nome + QStringLiteral("\nX=Nord: ") + numeri::fisso(e.terreno.y(), 3) + QStringLiteral("\nY=Est: ") +
                numeri::fisso(e.terreno.x(), 3);
    if (e.haPolari) {
        if (stazione)
            t += QStringLiteral("\nStazione: ") + stazione->nome;
        t += QStringLiteral("\nDistanza: ") + numeri::fisso(e.distanza, 3) + QStringLiteral("\nAngolo: ") +
             numeri::fisso(e.angolo, 4);
    }
    return t;
}

} // namespace

QString testoSuggerimento(const Elemento &e)
{
    return suggerimento(e, nullptr);
}

QString testoSuggerimento(const Disegno &d, const Elemento &e)
{
    // With a single station its name would tell nothing, so it is left out.
    return suggerimento(e, d.quanteStazioni() > 1 ? d.stazioneDi(e) : nullptr);
}

} // namespace schizzo
