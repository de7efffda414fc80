// "Stampa" in the worksheets, printed for real: a private CUPS daemon with a
// PDF queue as default printer, the stored documents read back with poppler.

#include "Ambiente.h"
#include "CupsPrivato.h"
#include "Modali.h"
#include "StampaAttesa.h"
#include "base/Costruzione.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/stampa/FormValoriStampa.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "stampa/ValoriStampa.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Printer dots (300 per inch) in PDF points.
double punti(double dots)
{
    // 72 points and 300 dots both make an inch, so 200 dots are 48 points and a spacing of 100
    // dots is 24.
    return dots * 72.0 / 300.0;
}

// One printed line as pdftotext sees it: its words joined by single blanks.
struct Riga
{
    // The box is in PDF points from the page's top left corner, with y growing downwards, so y0 is
    // the top of the text and y1 its bottom.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QString testo;
    double altezza() const { return y1 - y0; }
};
using Pagina = QList<Riga>;

// Looks the tool up in PATH. The message is written only on failure, so a caller can pass the same
// string to several checks and show it as it stands.
bool programma(const QString &nome, QString *errore)
{
    if (!QStandardPaths::findExecutable(nome).isEmpty())
        return true;
    *errore = nome + QStringLiteral(" non trovato (pacchetto poppler-utils; scripts/install-deps.sh)");
    return false;
}

// Runs pdftotext and gathers its word boxes into lines, page by page. Trouble is told through
// errore, and output that breaks off halfway still returns the pages read so far, so callers check
// errore before they look at the pages.
QList<Pagina> leggiPdf(const QString &pdf, QString *errore)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // A program that could not start also ends here, since waitForFinished() then returns false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *errore = QStringLiteral("pdftotext non riuscito: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QList<Pagina> pagine;
    QXmlStreamReader xml(p.readAllStandardOutput());
    // atEnd() also turns true on malformed XML, so the loop ends there and hasError() below tells
    // the two endings apart.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // The page is added as soon as its element opens, so a blank page still counts in the
            // number of pages.
            pagine.append(Pagina());
        } else if (xml.name() == QLatin1String("word") && !pagine.isEmpty()) {
            const auto a = xml.attributes();
            // The braces evaluate from left to right: the coordinates are read before
            // readElementText() moves the reader past the word.
            Riga parola{a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble(),
                        a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble(),
                        xml.readElementText()};
            // Words of one line share their top.
            Pagina &pagina = pagine.last();
            // Tops less than half a point apart count as one line. The spacings used here are 19.2
            // points and more, so neighbouring lines cannot merge.
            auto riga =
                std::find_if(pagina.begin(), pagina.end(), [&](const Riga &r) { return qAbs(r.y0 - parola.y0) < 0.5; });
            if (riga == pagina.end()) {
                pagina.append(parola);
            } else if (parola.x0 < riga->x0) {
                // A word left of all those gathered so far goes in front and moves the line's left
                // edge. Any other word is taken to follow the last one and sets the right edge.
                riga->testo = parola.testo + QLatin1Char(' ') + riga->testo;
                riga->x0 = parola.x0;
            } else {
                riga->testo += QLatin1Char(' ') + parola.testo;
                riga->x1 = parola.x1;
            }
        }
    }
    if (xml.hasError())
        *errore = QStringLiteral("uscita di pdftotext illeggibile: ") + xml.errorString();
    // Sorted from the top down, so that index 0 of the first page is the banner, 1 the title, and
    // the listing follows from 2.
    for (Pagina &pagina : pagine)
        std::sort(pagina.begin(), pagina.end(), [](const Riga &a, const Riga &b) { return a.y0 < b.y0; });
    return pagine;
}

// The first page drawn without smoothing, 2 pixels to the point, so text
// pixels keep their exact colour.
QImage disegnaPrimaPagina(const QString &pdf, const QString &cartella)
{
    // No suffix here: with -singlefile pdftoppm adds just ".png" to this base, without a page
    // number.
    const QString base = cartella + QStringLiteral("/pagina");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-aa"),
             QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-singlefile"),
             pdf, base});
    p.waitForFinished(30000);
    // A failed run leaves no picture in the folder, and the image returned is then null, which the
    // caller checks.
    return QImage(base + QStringLiteral(".png"));
}

// The commonest colour of the non-white pixels inside a line's box.
QRgb coloreDi(const QImage &img, const Riga &r)
{
    // Counting and taking the commonest colour keeps a few stray pixels of a neighbouring line
    // from deciding the result. A box without ink returns white.
    QHash<QRgb, int> conta;
    // Points become pixels by the factor 2 of the 144 dpi drawing. The loops also stop at the
    // picture's edges, because pixel() must not be asked for a point outside.
    for (int y = int(r.y0 * 2); y <= int(r.y1 * 2) && y < img.height(); ++y)
        for (int x = int(r.x0 * 2); x <= int(r.x1 * 2) && x < img.width(); ++x) {
            // The alpha byte is dropped, so that the colour compares directly with what rgbDi()
            // returns.
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            if (c != 0xFFFFFF)
                ++conta[c];
        }
    QRgb migliore = 0xFFFFFF;
    int massimo = 0;
    for (auto it = conta.cbegin(); it != conta.cend(); ++it)
        if (it.value() > massimo) {
            massimo = it.value();
            migliore = it.key();
        }
    return migliore;
}

// Turns a print colour, with red in its lowest byte, into Qt's order with red in the highest.
// 0xFF0000 gives red 0, green 0, blue 255, that is 0x0000FF; 0x000080 gives the maroon 0x800000.
QRgb rgbDi(qint32 colore)
{
    return qRgb(colore & 0xFF, (colore >> 8) & 0xFF, (colore >> 16) & 0xFF) & 0xFFFFFF;
}

// Width in points of a line's leading blanks, in its font and size.
double rientro(const QString &riga, const QString &font, int dimensione)
{
    // The length lost by removing the blanks at the start is their number: 3 for "   rientrata di
    // tre spazi". Blanks further on do not match the anchored pattern.
    const qsizetype n = riga.size() - QString(riga).remove(QRegularExpression(QStringLiteral("^ +"))).size();
    // Font metrics depend on the resolution of the device they are made for. This one-pixel image
    // stands in for a 300 dpi printer, so the width comes out in printer dots and punti() can
    // convert it.
    QImage dispositivo(1, 1, QImage::Format_RGB32);
    dispositivo.setDotsPerMeterX(11811); // 300 dpi
    dispositivo.setDotsPerMeterY(11811);
    QFont f(font);
    f.setPointSize(dimensione);
    return punti(QFontMetricsF(f, &dispositivo).horizontalAdvance(QString(n, QLatin1Char(' '))));
}

// Knows the two worksheets of these tests: whatever is not FormCartPolar is taken to be
// FormPolarCart.
QPushButton *pulsanteStampa(FoglioLavoro *f)
{
    if (f == FormCartPolar)
        return FormCartPolar->BtnStampa;
    return FormPolarCart->BitBtn2;
}

} // namespace

// The tests share one daemon, the program's own windows and the global ValoriStampa. Documents and
// jobs pile up from test to test, so counts are compared with those taken just before the click,
// not with fixed numbers.
class TestStampa : public QObject
{
    Q_OBJECT
public:
    // The result of starting the daemon is only kept here. initTestCase() judges it, as a QVERIFY
    // needs a running test.
    TestStampa(CupsPrivato &cups, bool avviato) : m_cups(cups), m_avviato(avviato) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stampaDalFoglio_data();
    void stampaDalFoglio();
    void rispostaNo_data();
    void rispostaNo();
    void senzaStampantePredefinita();

private:
    // Presses "Stampa" in the worksheet; the settings dialog is closed by
    // OK or by its frame.
    void premiStampa(FoglioLavoro *f, bool chiudiDallaCornice, modali::Box *conferma);

    // Belongs to main(), where it is declared before the test object and so outlives it.
    CupsPrivato &m_cups;
    bool m_avviato;
};

void TestStampa::initTestCase()
{
    // A failure here makes QTest skip the test functions, so a missing daemon or tool is reported
    // once instead of in each row.
    QVERIFY2(m_avviato, qPrintable(m_cups.errore()));
    QString errore;
    QVERIFY2(programma(QStringLiteral("pdftotext"), &errore), qPrintable(errore));
    QVERIFY2(programma(QStringLiteral("pdftoppm"), &errore), qPrintable(errore));
}

void TestStampa::init()
{
    // senzaStampantePredefinita() takes the default queue away. It is put back before the next
    // test, whatever order the tests are asked for in.
    if (!m_cups.haCoda(CupsPrivato::Coda))
        QVERIFY2(m_cups.aggiungiCoda(CupsPrivato::Coda, true), qPrintable(m_cups.errore()));
}

void TestStampa::cleanup()
{
    // Runs after a failed test as well, so a worksheet left open by an early return does not stay
    // in the way of the next one.
    FormCartPolar->hide();
    FormPolarCart->hide();
}

// The click on "Stampa" does not return until the modal windows are closed, so their answers are
// arranged before it. A failed QVERIFY in here leaves just this function; the caller has to look
// at currentTestFailed().
void TestStampa::premiStampa(FoglioLavoro *f, bool chiudiDallaCornice, modali::Box *conferma)
{
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    modali::rispondi(conferma, QMessageBox::Yes);
    modali::quandoAperto([chiudiDallaCornice](QWidget *w) {
        // Answers false for a window other than the settings dialog, such as the question that
        // comes before it.
        auto *d = qobject_cast<TFormValoriStampa *>(w);
        if (!d)
            return false;
        if (chiudiDallaCornice)
            d->close();
        else
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(pulsanteStampa(f), Qt::LeftButton);
    QVERIFY(modali::tuttiEseguiti());
}

void TestStampa::stampaDalFoglio_data()
{
    QTest::addColumn<QString>("nomeFoglio");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<bool>("chiudiDallaCornice");
    // ValoriStampa before "Stampa", as an earlier OK left it.
    QTest::addColumn<RValoriStampa>("valoriPrima");
    QTest::addColumn<int>("pagine");

    // Font, size, colour and line spacing in dots: the same values the dialog offers at start-up,
    // so OK leaves them unchanged.
    const RValoriStampa avvio{QStringLiteral("Arial"), 14, 0, 100};
    // The last line begins with three blanks, which shows that a line's indent survives on paper.
    const QStringList cartPolari = {
        listato::rigaStazione(QStringLiteral("S1"), 1000, 2000), listato::rigaSeparatore(),
        listato::rigaPuntoPolare(QStringLiteral("P1"), QStringLiteral("141,421"), QStringLiteral("50,0000")),
        QStringLiteral("   rientrata di tre spazi")};
    QTest::newRow("cartesiane-polari") << "FormCartPolar" << cartPolari << false << avvio << 1;

    // One station line and 20 pairs make 41 lines. At 24 points apart they need 984 points, hence
    // the two pages expected.
    QStringList lunga = {listato::rigaStazione(QStringLiteral("S2"), 0, 0)};
    for (int i = 1; i <= 20; ++i)
        lunga << listato::rigaSeparatore()
              << listato::rigaPuntoCartesiano(QStringLiteral("P%1").arg(i), QStringLiteral("%1,000").arg(i * 11),
                                              QStringLiteral("-%1,500").arg(i * 7));
    QTest::newRow("polari-cartesiane, due pagine") << "FormPolarCart" << lunga << false << avvio << 2;

    // With nothing listed, banner and title still make one page.
    QTest::newRow("elenco vuoto") << "FormCartPolar" << QStringList() << false << avvio << 1;

    // Closed by the frame: printed with the record of the last OK.
    QTest::newRow("impostazioni chiuse dalla cornice")
        << "FormPolarCart" << cartPolari << true
        << RValoriStampa{QStringLiteral("DejaVu Serif"), 12, 0x800000 /* navy */, 80} << 1;
}

void TestStampa::stampaDalFoglio()
{
    QFETCH(QString, nomeFoglio);
    QFETCH(QStringList, righe);
    QFETCH(bool, chiudiDallaCornice);
    QFETCH(RValoriStampa, valoriPrima);
    QFETCH(int, pagine);

    FoglioLavoro *f = foglioDiNome(nomeFoglio);
    f->ListBox1->imposta(righe);
    ValoriStampa = valoriPrima;
    // Taken before the click, as the documents of earlier rows are still counted.
    const int documentiPrima = m_cups.documenti().size();

    modali::Box conferma;
    premiStampa(f, chiudiDallaCornice, &conferma);
    // A QVERIFY that failed inside premiStampa() returned from there only; without this check the
    // test would go on to wait for a document that may never come.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(conferma.titolo, QStringLiteral("Confirm"));
    QCOMPARE(conferma.testo, QStringLiteral("Eseguire la stampa?"));
    QCOMPARE(conferma.icona, QMessageBox::Question);
    QCOMPARE(conferma.pulsanti.size(), 2);
    // Yes, in the language of Qt's own buttons.
    QCOMPARE(conferma.predefinito, QCoreApplication::translate("QPlatformTheme", "&Yes"));

    // The dialog's start-up choices, confirmed by OK.
    const RValoriStampa v = chiudiDallaCornice ? valoriPrima : RValoriStampa{QStringLiteral("Arial"), 14, 0, 100};
    QCOMPARE(ValoriStampa.Font, v.Font);
    QCOMPARE(ValoriStampa.Interlinea, v.Interlinea);

    // The daemon prints in its own time, so the new document is waited for, up to a minute.
    QTRY_COMPARE_WITH_TIMEOUT(m_cups.documenti().size(), documentiPrima + 1, 60000);
    const QString pdf = m_cups.documenti().last();
    QString errore;
    const QList<Pagina> stampate = leggiPdf(pdf, &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QCOMPARE(stampate.size(), pagine);

    // Line spacing in points: 24 for 100 dots, 19.2 for 80.
    const double L = punti(v.Interlinea);
    // Positions count from the printable area, not from the sheet's edge, so the margin is added
    // to the 200 dots (48 points).
    const double sinistra = CupsPrivato::MargineSinistro + punti(200);
    const double alto = CupsPrivato::MargineAlto + punti(200);
    const double fondo = CupsPrivato::AltezzaPagina - CupsPrivato::MargineBasso;

    // Banner at (200, 200) of the printable area, title L below it; the
    // title's 19 leading blanks are kept.
    const Pagina &prima = stampate.first();
    // Guards the two indexes used next.
    QVERIFY(prima.size() >= 2);
    // Riga joins words by single blanks and has none in front, so the expected text is simplified
    // in the same way. The lost indent is checked through x0 instead.
    QCOMPARE(prima[0].testo, bannerAtteso().simplified());
    QVERIFY2(qAbs(prima[0].y0 - alto) < 0.5, qPrintable(QString::number(prima[0].y0)));
    // Leading blanks are not words to pdftotext, so the line's box starts at its first letter, to
    // the right by the width of those blanks.
    QVERIFY2(qAbs(prima[0].x0 - (sinistra + rientro(bannerAtteso(), "Arial", 10))) < 1,
             qPrintable(QString::number(prima[0].x0)));
    QCOMPARE(prima[1].testo, TitoloAtteso.simplified());
    QVERIFY2(qAbs(prima[1].y0 - (alto + L)) < 0.5, qPrintable(QString::number(prima[1].y0)));
    QVERIFY2(qAbs(prima[1].x0 - (sinistra + rientro(TitoloAtteso, "Arial", 10))) < 1,
             qPrintable(QString::number(prima[1].x0)));

    // Every listing line, in order: the first 4L below the banner, then one
    // every L; on a further page from the top again (y 200).
    QStringList lette;
    for (int p = 0; p < stampate.size(); ++p) {
        const Pagina &pagina = stampate[p];
        // Banner and title stand on the first page only; a further page starts with listing lines.
        const int inizio = p == 0 ? 2 : 0;
        for (int i = inizio; i < pagina.size(); ++i) {
            const Riga &r = pagina[i];
            // Index in the listing, running on across pages, whereas i starts again on each page.
            const qsizetype k = lette.size();
            // Checked before righe[k] is read below. Lines missing at the end are caught by the
            // comparison after the loop.
            QVERIFY2(k < righe.size(), qPrintable(QStringLiteral("riga in più: ") + r.testo));
            lette << r.testo;
            // With L = 24 the first page's lines are 96, 120, 144 points below the banner. On a
            // further page the first line is level with where the banner would be.
            const double y = p == 0 ? alto + (4 + k) * L : alto + (i - inizio) * L;
            QVERIFY2(qAbs(r.y0 - y) < 0.5,
                     qPrintable(QStringLiteral("riga %1 a %2 invece di %3").arg(k).arg(r.y0).arg(y)));
            const double x = sinistra + rientro(righe[k], v.Font, v.Size);
            QVERIFY2(qAbs(r.x0 - x) < 1,
                     qPrintable(QStringLiteral("riga %1 a x %2 invece di %3").arg(k).arg(r.x0).arg(x)));
            // In the chosen size: in the banner's family, heights go with the size.
            if (v.Font == QLatin1String("Arial"))
                QVERIFY2(qAbs(r.altezza() / prima[0].altezza() - v.Size / 10.0) < 0.1,
                         qPrintable(QString::number(r.altezza())));
            QVERIFY2(r.y1 <= fondo, qPrintable(QStringLiteral("riga %1 oltre il fondo: %2").arg(k).arg(r.y1)));
        }
        // A page ends only where the next line would not have fit.
        if (p + 1 < stampate.size()) {
            // The next line would have its top at y0 + L and, with the same height, its bottom
            // past the printable area. A page broken too early fails here.
            const Riga &ultima = pagina.last();
            QVERIFY2(ultima.y0 + L + ultima.altezza() > fondo, qPrintable(QString::number(ultima.y0)));
        }
    }
    QStringList attese;
    for (const QString &r : righe)
        attese << r.simplified();
    QCOMPARE(lette, attese);

    // Colours: banner blue, title maroon, lines in the chosen colour.
    QTemporaryDir cartella;
    const QImage img = disegnaPrimaPagina(pdf, cartella.path());
    QVERIFY(!img.isNull());
    QCOMPARE(coloreDi(img, prima[0]), rgbDi(0xFF0000));
    QCOMPARE(coloreDi(img, prima[1]), rgbDi(0x000080));
    // The picture shows the first page alone, so the lines carried over to a second one are not
    // judged by colour.
    for (int i = 2; i < prima.size(); ++i)
        QCOMPARE(coloreDi(img, prima[i]), rgbDi(v.Color));
}

void TestStampa::rispostaNo_data()
{
    // The answer is a keyword that rispostaNo() turns into a click, a key or a close; prosegue
    // tells whether printing goes on after it.
    QTest::addColumn<QString>("risposta");
    QTest::addColumn<bool>("prosegue");
    QTest::newRow("pulsante No") << "no" << false;
    QTest::newRow("tasto Esc") << "esc" << false;
    // Only No and Escape stop: a box closed by its frame goes on.
    QTest::newRow("chiusa dalla cornice") << "cornice" << true;
}

void TestStampa::rispostaNo()
{
    QFETCH(QString, risposta);
    QFETCH(bool, prosegue);
    FormCartPolar->ListBox1->imposta({QStringLiteral("una riga")});
    FormCartPolar->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormCartPolar));
    const int lavoriPrima = m_cups.lavori();
    // Counts how often the settings dialog was closed: 0 shows that it never got as far as opening
    // and closing.
    QSignalSpy impostazioni(FormValoriStampa, &QDialog::finished);

    modali::Box conferma;
    if (risposta == QLatin1String("no")) {
        modali::rispondi(&conferma, QMessageBox::No);
    } else {
        // rispondi() presses a button, but here the box is to be left by Escape or by its frame.
        // The handler therefore acts on the box itself and marks conferma as seen by hand.
        modali::quandoAperto([&conferma, risposta](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return false;
            conferma.visto = true;
            if (risposta == QLatin1String("esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
            return true;
        });
    }
    // Arranged only where the dialog is expected, since tuttiEseguiti() below asks that no handler
    // is left over.
    if (prosegue) {
        modali::quandoAperto([](QWidget *w) {
            auto *d = qobject_cast<TFormValoriStampa *>(w);
            if (!d)
                return false;
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            return true;
        });
    }
    QTest::mouseClick(FormCartPolar->BtnStampa, Qt::LeftButton);
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(conferma.visto);
    QCOMPARE(impostazioni.count(), prosegue ? 1 : 0);
    QCOMPARE(m_cups.lavori(), lavoriPrima + (prosegue ? 1 : 0));
}

void TestStampa::senzaStampantePredefinita()
{
    // Printers there are, but none is the default: nothing may print.
    QVERIFY2(m_cups.aggiungiCoda(QStringLiteral("altra"), false), qPrintable(m_cups.errore()));
    // Not restored at the end: init() adds this queue again before the next test.
    QVERIFY2(m_cups.rimuoviCoda(CupsPrivato::Coda), qPrintable(m_cups.errore()));
    FormPolarCart->ListBox1->imposta({QStringLiteral("una riga")});
    FormPolarCart->show();
    QVERIFY(QTest::qWaitForWindowExposed(FormPolarCart));
    const int lavoriPrima = m_cups.lavori();
    // Unlike the dialog's Arial and 100, so the checks at the end can tell that OK did store its
    // choices.
    const RValoriStampa prima{QStringLiteral("DejaVu Sans"), 20, 0xFF, 50};
    ValoriStampa = prima;

    // The question, then the error report after the dialog.
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    modali::quandoAperto([](QWidget *w) {
        auto *d = qobject_cast<TFormValoriStampa *>(w);
        if (!d)
            return false;
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(FormPolarCart->BitBtn2, Qt::LeftButton);
    QTRY_VERIFY(modali::tuttiEseguiti());
    QCOMPARE(messaggi::risposteInAttesa(), 0);

    const messaggi::Riquadro rapporto = messaggi::ultimoRiquadro();
    QCOMPARE(rapporto.titolo, Applicazione::Titolo);
    QCOMPARE(rapporto.icona, QMessageBox::Critical);
    QCOMPARE(rapporto.testo, QStringLiteral("Nessuna stampante predefinita: impossibile stampare."));
    QCOMPARE(m_cups.lavori(), lavoriPrima);
    // What OK stored before the failure stays.
    QCOMPARE(ValoriStampa.Font, QStringLiteral("Arial"));
    QCOMPARE(ValoriStampa.Interlinea, 100);

    // init() restores the default queue but does not clear away others, so this one is removed
    // here.
    QVERIFY2(m_cups.rimuoviCoda(QStringLiteral("altra")), qPrintable(m_cups.errore()));
}

int main(int argc, char **argv)
{
    CupsPrivato cups; // before the application, so Qt asks this daemon
    Applicazione app(argc, argv);
    localeItaliano();
    const bool avviato = cups.avvia();
    // Made after the daemon has started, because the settings dialog takes its fonts from the
    // default printer found when it is created.
    creaFinestreProgramma();
    TestStampa test(cups, avviato);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stampa.moc"
