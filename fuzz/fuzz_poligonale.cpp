// libFuzzer target: a survey network from arbitrary raw file bytes (GSI or
// SDR33), its known points those the file carries: built, adjusted with
// both solvers and reported, or refused with an Errore, never a crash; what
// is adjusted keeps every figure finite and each point's σ and ellipse
// consistent; its drawing (as the report and the sketch make it) refers
// only to its own points, with a finite round factor and finite outlines,
// and its listings in polar form give back the cartesian ones.
#include "Verifica.h"
#include "base/Errore.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "poligonale/Poligonale.h"
#include "poligonale/TestoPoligonale.h"
#include "schizzo/Schizzo.h"

#include <QByteArray>
#include <QHash>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void verificaSchema(const poligonale::Esito &e)
{
    const schizzo::SchemaRete s = schizzo::schemaRete(e);
    VERIFICA(s.punti.size() == e.punti.size());
    for (const auto &linee : {s.visuali, s.lati})
        for (const auto &[da, a] : linee)
            VERIFICA(da >= 0 && a >= 0 && size_t(da) < s.punti.size() && size_t(a) < s.punti.size());
    VERIFICA(std::isfinite(s.ingrandimento) && s.ingrandimento >= 1);
    for (const schizzo::PuntoSchema &p : s.punti) {
        VERIFICA(!p.noto || p.ellisseA == 0);
        for (const QPointF &q : schizzo::contornoEllisse(p, s.ingrandimento))
            VERIFICA(std::isfinite(q.x()) && std::isfinite(q.y()));
    }
    const schizzo::Disegno d = schizzo::daRete(s);
    schizzo::Vista v(QSizeF(640, 480));
    v.adatta(d.limiti());
    const schizzo::Fotogramma f = schizzo::componi(d, v);
    VERIFICA(f.ellissi.size() <= s.punti.size() && !f.legenda.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const QByteArray byte(reinterpret_cast<const char *>(dati), qsizetype(n));
    rilievo::DatiStrumento d;
    try {
        d = rilievo::leggiDatiStrumento(byte);
    } catch (const Errore &) {
        return 0;
    }
    QHash<QString, TPuntoXY> noti;
    for (const rilievo::PuntoNoto &p : d.puntiNoti)
        noti.insert(p.nome, {p.coordinate.x, p.coordinate.y});
    const rilievo::CercaNoto cerca = [&](const QString &nome) -> std::optional<TPuntoXY> {
        const auto i = noti.constFind(nome);
        return i == noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
    };
    for (auto solutore : {rilievo::Rete::Solutore::Denso, rilievo::Rete::Solutore::Sparso}) {
        poligonale::Opzioni op;
        op.solutore = solutore;
        try {
            const poligonale::Esito e = poligonale::calcola(d, cerca, op);
            VERIFICA(e.punti.size() == e.rete.rete.punti.size());
            VERIFICA(e.soluzione.misure.size() == e.rete.rete.misure.size());
            VERIFICA(e.rete.origini.size() == e.rete.rete.misure.size());
            for (const poligonale::PuntoRisultato &p : e.punti) {
                VERIFICA(std::isfinite(p.xy.X) && std::isfinite(p.xy.Y));
                VERIFICA(std::isfinite(p.sigmaX) && std::isfinite(p.ellisseA) && p.ellisseA >= p.ellisseB);
                VERIFICA(p.ellisseAngolo >= 0 && p.ellisseAngolo <= 200);
            }
            if (e.figure.tipo == poligonale::TipoPoligonale::Collegata ||
                e.figure.tipo == poligonale::TipoPoligonale::Chiusa)
                VERIFICA(std::isfinite(e.figure.fL) && std::abs(e.figure.chiusuraAngolare) <= 200);
            const poligonale::TestoPoligonale t = poligonale::testoPoligonale(e, QStringLiteral("f"));
            VERIFICA(t.osservazioni.righe.size() == e.rete.rete.misure.size());
            verificaSchema(e);
            // The listings as the worksheet takes them: every angle one it
            // accepts, and an exact point computed back from the texts is
            // the cartesian listing's own line.
            const auto cartesiani = poligonale::listatiPoligonale(e);
            const auto polari = poligonale::listatiPolari(e);
            VERIFICA(polari.size() == cartesiani.size());
            for (size_t m = 0; m < polari.size(); ++m) {
                VERIFICA(cartesiani[m].righe.size() == 1 + 2 * qsizetype(polari[m].punti.size()));
                const TPuntoXY S{numeri::leggi(polari[m].x), numeri::leggi(polari[m].y)};
                for (size_t i = 0; i < polari[m].punti.size(); ++i) {
                    const poligonale::PuntoPolarePoligonale &p = polari[m].punti[i];
                    const Esteso angolo = numeri::leggi(p.angolo);
                    VERIFICA(angolo >= 0 && angolo <= 399.9999L);
                    if (!p.esatto)
                        continue;
                    const TPuntoXY Q = PolariCartesiane(S, {numeri::leggi(p.distanza), angolo});
                    VERIFICA(listato::rigaPuntoCartesiano(p.nome, numeri::fisso(Q.X, 3), numeri::fisso(Q.Y, 3)) ==
                             cartesiani[m].righe[2 + 2 * qsizetype(i)]);
                }
            }
        } catch (const Errore &) {
        }
    }
    return 0;
}
