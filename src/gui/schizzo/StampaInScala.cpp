#include "gui/schizzo/StampaInScala.h"

#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

using namespace schizzo;

namespace stampaInScala {
namespace {

// Dots per inch of the job: a tenth of a millimetre is two dots and more.
constexpr int Risoluzione = 600;

// The options Qt hands to CUPS with the job (Qt's own key for them).
const auto OpzioniCups = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QPageSize::PageSizeId idCarta(Carta carta)
{
    return carta == Carta::A3 ? QPageSize::A3 : QPageSize::A4;
}

QPrinterInfo predefinita()
{
    const QPrinterInfo p = QPrinterInfo::defaultPrinter();
    if (p.isNull())
        throw Errore(QStringLiteral("Nessuna stampante predefinita: impossibile stampare"));
    return p;
}

// The printer set for the sheet's paper and orientation.
void prepara(QPrinter &printer, const QPrinterInfo &info, const ImpostazioniScala &impostazioni)
{
    const QPageSize carta(idCarta(impostazioni.carta));
    const auto offerte = info.supportedPageSizes();
    const bool haCarta =
        std::any_of(offerte.begin(), offerte.end(), [&](const QPageSize &s) { return s.id() == carta.id(); });
    if (!haCarta || !printer.setPageSize(carta))
        throw Errore(QStringLiteral("La stampante %1 non ha il foglio %2: scegliere un altro foglio")
                         .arg(info.printerName(), nomeCarta(impostazioni.carta)));
    printer.setPageOrientation(impostazioni.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace

Verifica verifica(const ImpostazioniScala &impostazioni)
{
    const QPrinterInfo info = predefinita();
    QPrinter printer(info, QPrinter::HighResolution);
    prepara(printer, info, impostazioni);
    Verifica v;
    v.stampante = info.printerName();
    QPageLayout pagina = printer.pageLayout();
    pagina.setUnits(QPageLayout::Millimeter);
    const QMarginsF minimi = pagina.minimumMargins();
    const double piuLargo = std::max({minimi.left(), minimi.top(), minimi.right(), minimi.bottom()});
    if (piuLargo > PaginaInScala::Margine + 0.05)
        v.taglio =
            QStringLiteral("La stampante %1 non stampa entro %2 mm dal bordo del foglio: una striscia "
                           "del disegno larga fino a %3 mm resterà bianca. La scala non cambia.")
                .arg(v.stampante, numeri::fisso(piuLargo, 1), numeri::fisso(piuLargo - PaginaInScala::Margine, 1));
    return v;
}

void stampa(const Disegno &d, const PaginaInScala &pagina, const CartiglioScala &cartiglio)
{
    const QPrinterInfo info = predefinita();
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setResolution(Risoluzione);
    prepara(printer, info, pagina.impostazioni());
    // The page's origin at the paper's corner: the sheet's millimetres are
    // the paper's.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Schizzo in scala ") + testoScala(pagina.impostazioni().denominatore));
    // CUPS would otherwise be free to shrink a page larger than the
    // printable area to fit it.
    printer.printEngine()->setProperty(OpzioniCups,
                                       QStringList{QStringLiteral("print-scaling"), QStringLiteral("none"),
                                                   QStringLiteral("fit-to-page"), QStringLiteral("false")});
    QPainter p;
    if (!p.begin(&printer))
        throw Errore(QStringLiteral("Impossibile avviare la stampa su %1").arg(info.printerName()));
    disegnaInScala(p, d, pagina, cartiglio, Risoluzione / 25.4);
    if (!p.end())
        throw Errore(QStringLiteral("La stampa su %1 non è riuscita").arg(info.printerName()));
}

} // namespace stampaInScala
