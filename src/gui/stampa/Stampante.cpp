/*
 * Draws a listing page by page on the default printer or into a PDF file, and tells which fonts
 * and sizes such a job can use. stampa and esportaPdf each set up their device at the same
 * resolution, begin a painter and hand both to disegna, then check that the painter ends without
 * error. disegna takes its positions from stampa::impagina and moves only forward through the
 * pages. Failures in drawing are thrown as Errore.
 */
#include "gui/stampa/Stampante.h"

#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "gui/widget/Caratteri.h"
#include "stampa/PaginaStampa.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace stampante {
namespace {

// Dots per inch of every job.  The layout's positions are dots: at 300 dpi
// 100 of them are a third of an inch and the default 14-point lines clear
// one another, whatever the printer's native resolution.
constexpr int Risoluzione = 300;

// Families made to Arial's metrics, as fontconfig's metric aliases name them.
bool compatibileArial(const QString &famiglia)
{
    static const QStringList compatibili = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                            QStringLiteral("Albany AMT"), QStringLiteral("Albany")};
    return compatibili.contains(famiglia, Qt::CaseInsensitive);
}

QFont fontDi(const QString &nome, int punti)
{
    QFont f(nome);
    // Points keep the printed size the same at any resolution: 14 points at 300 dots per inch are
    // 14 / 72 × 300, about 58 dots.
    f.setPointSize(punti);
    f.setBold(false);
    f.setItalic(false);
    return f;
}

} // namespace

QColor coloreDi(stampa::Colore c)
{
    // For 0x804020 this gives red 0x20, green 0x40 and blue 0x80; bits above the lowest 24 are
    // ignored.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QStringList caratteri()
{
    if (QPrinterInfo::defaultPrinter().isNull())
        return {};
    return caratteriPdf();
}

QStringList caratteriPdf()
{
    // Families found at more than one foundry come as "Name [foundry]"; the
    // name alone prints in either.
    static const QRegularExpression fonderia(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList nomi;
    for (const QString &f : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(f))
            continue;
        QString nome = f;
        // "Courier [a]" and "Courier [b]" both become "Courier", and the test below keeps just the
        // first.
        nome.remove(fonderia);
        if (!nome.isEmpty() && !nomi.contains(nome, Qt::CaseInsensitive))
            nomi << nome;
    }
    const QString arial = QStringLiteral("Arial");
    if (!nomi.contains(arial, Qt::CaseInsensitive) && compatibileArial(famigliaEffettiva(arial)))
        nomi << arial;
    std::sort(nomi.begin(), nomi.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return nomi;
}

QString famigliaEffettiva(const QString &nome)
{
    // Before "::" the compiler looks only for namespaces and types, so this caratteri is the
    // namespace and not the function above.
    return caratteri::famigliaEffettiva(nome);
}

QList<int> dimensioni(const QString &nome)
{
    // The name may be one that another family stands in for, so the questions below go to the
    // family really used.
    const QString famiglia = famigliaEffettiva(nome);
    if (QFontDatabase::isScalable(famiglia))
        return QList<int>(stampa::DimensioniScalabili.begin(), stampa::DimensioniScalabili.end());
    QList<int> proprie = QFontDatabase::pointSizes(famiglia);
    std::sort(proprie.begin(), proprie.end());
    return proprie;
}

void disegna(QPainter &p, QPagedPaintDevice &dispositivo, const QStringList &righe, const RValoriStampa &valori)
{
    // Measured on the device itself, so the line height is in its dots, as is the page height
    // given to impagina.
    const qint64 altezzaRiga =
        QFontMetrics(fontDi(stampa::fontRighe(valori), stampa::puntiRighe(valori)), &dispositivo).height();
    const QList<stampa::Testo> testi = stampa::impagina(righe, valori, dispositivo.height(), altezzaRiga);

    int pagina = 0;
    for (const stampa::Testo &t : testi) {
        // Pages count from 0, the one already open. Going from page 0 to 2 asks for two new pages
        // and leaves page 1 blank. The texts must come in page order, as there is no way back.
        while (pagina < t.pagina) {
            if (!dispositivo.newPage())
                throw Errore(QStringLiteral("Impossibile proseguire la stampa su una nuova pagina"));
            ++pagina;
        }
        p.setFont(fontDi(t.font, t.punti));
        p.setPen(coloreDi(t.colore));
        // The layout places a text by its top-left corner, Qt by its baseline.
        p.drawText(QPointF(t.x, t.y + p.fontMetrics().ascent()), t.testo);
    }
}

void stampa(const QStringList &righe, const RValoriStampa &valori)
{
    const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
    if (predefinita.isNull())
        throw Errore(QStringLiteral("Nessuna stampante predefinita: impossibile stampare"));

    QPrinter printer(predefinita, QPrinter::HighResolution);
    printer.setResolution(Risoluzione);
    printer.setDocName(QString());
    printer.setFullPage(false);

    // Declared after the printer, so if disegna throws, the painter is destroyed while its device
    // still exists.
    QPainter p;
    if (!p.begin(&printer))
        throw Errore(QStringLiteral("Impossibile avviare la stampa su %1").arg(predefinita.printerName()));
    disegna(p, printer, righe, valori);
    if (!p.end())
        throw Errore(QStringLiteral("La stampa su %1 non è riuscita").arg(predefinita.printerName()));
}

QPageLayout paginaPdf()
{
    const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
    if (!predefinita.isNull()) {
        // This printer is only asked for its layout; no job is begun on it.
        QPrinter printer(predefinita, QPrinter::HighResolution);
        printer.setFullPage(false);
        return printer.pageLayout();
    }
    // A quarter of an inch is 25.4 / 4 = 6.35 mm.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                       QPageLayout::Millimeter);
}

void esportaPdf(const QString &percorso, const QStringList &righe, const RValoriStampa &valori)
{
    // Page after page straight into the temporary file of the atomic writer.
    scriviFileAtomico(percorso, [&](QIODevice &file) {
        QPdfWriter pdf(&file);
        // Resolution and layout are set before begin(), since disegna reads the page height from
        // the device.
        pdf.setResolution(Risoluzione);
        pdf.setPageLayout(paginaPdf());
        pdf.setCreator(QString());
        QPainter p;
        if (!p.begin(&pdf))
            throw Errore(QStringLiteral("Impossibile creare il file %1").arg(percorso));
        disegna(p, pdf, righe, valori);
        // Ending here, inside the writer's callback, turns a late write error into an exception
        // before the callback returns.
        if (!p.end())
            throw Errore(QStringLiteral("Errore di scrittura del file %1: %2").arg(percorso, file.errorString()));
    });
}

} // namespace stampante
