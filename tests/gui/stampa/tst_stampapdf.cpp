// "Esporta stampa in PDF…": the pages "Stampa" sends to the printer, into
// a file, with no printer needed.  A private CUPS daemon with a PDF queue
// prints the same listing for comparison; both are read back with
// pdftotext -bbox.

#include "Ambiente.h"
#include "CupsPrivato.h"
#include "Modali.h"
#include "RegistroChiamate.h"
#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/stampa/FormValoriStampa.h"
#include "gui/stampa/Stampante.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"
#include "stampa/ValoriStampa.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Every word of the document: page, position in points, text.
QStringList parole(const QString &pdf, QString *errore)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *errore = QStringLiteral("pdftotext non riuscito (pacchetto poppler-utils): ") +
                  QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QStringList out;
    int pagina = 0;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++pagina;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(pagina)
                       .arg(a.value(QLatin1String("xMin")).toDouble(), 0, 'f', 1)
                       .arg(a.value(QLatin1String("yMin")).toDouble(), 0, 'f', 1)
                       .arg(xml.readElementText());
        }
    }
    return out;
}

QStringList listatoLungo()
{
    QStringList r = {listato::rigaStazione(QStringLiteral("S1"), 1000, 2000)};
    for (int i = 1; i <= 40; ++i)
        r << listato::rigaSeparatore()
          << listato::rigaPuntoCartesiano(QStringLiteral("P%1").arg(i), QStringLiteral("%1,000").arg(i * 11),
                                          QStringLiteral("-%1,500").arg(i * 7));
    return r;
}

void confermaImpostazioni()
{
    modali::quandoAperto([](QWidget *w) {
        auto *d = qobject_cast<TFormValoriStampa *>(w);
        if (!d)
            return false;
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        return true;
    });
}

void esportaPdf(const QString &file)
{
    dialoghiFile::impostaProssimoNome(file);
    confermaImpostazioni();
    QMenu menu;
    FormPolarCart->costruisciMenuListato(menu);
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Esporta stampa in PDF…"))
            a->trigger();
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Esporta stampa in PDF"));
    QCOMPARE(dialoghiFile::ultimaRichiesta().filtro, QStringLiteral("Documento PDF (*.pdf)"));
}

} // namespace

class TestStampaPdf : public QObject
{
    Q_OBJECT
public:
    TestStampaPdf(CupsPrivato &cups, bool avviato) : m_cups(cups), m_avviato(avviato) {}

private slots:
    void initTestCase();
    void comeLaStampa();
    void senzaStampante();
    void caratteriSenzaStampante();
    void sulDisco_data();
    void sulDisco();

private:
    CupsPrivato &m_cups;
    bool m_avviato;
    QTemporaryDir m_dir;
};

void TestStampaPdf::initTestCase()
{
    QVERIFY2(m_avviato, qPrintable(m_cups.errore()));
    FormPolarCart->ListBox1->imposta(listatoLungo());
}

// Word for word and point for point the pages the printer got, the
// continuation page included.
void TestStampaPdf::comeLaStampa()
{
    const int prima = m_cups.documenti().size();
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    confermaImpostazioni();
    QTest::mouseClick(FormPolarCart->BitBtn2, Qt::LeftButton);
    QVERIFY(modali::tuttiEseguiti());
    QTRY_COMPARE_WITH_TIMEOUT(m_cups.documenti().size(), prima + 1, 60000);

    const QString file = m_dir.filePath(QStringLiteral("stampa.pdf"));
    esportaPdf(file);
    QString errore;
    const QStringList stampate = parole(m_cups.documenti().last(), &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    const QStringList esportate = parole(file, &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    QVERIFY(!stampate.last().startsWith(QStringLiteral("1 "))); // continued
    QCOMPARE(esportate, stampate);
}

// No printer at all: A4 with a quarter-inch border, the layout at 300 dots
// per inch from there.
void TestStampaPdf::senzaStampante()
{
    QVERIFY2(m_cups.rimuoviCoda(CupsPrivato::Coda), qPrintable(m_cups.errore()));
    const QString file = m_dir.filePath(QStringLiteral("senza.pdf"));
    esportaPdf(file);
    QString errore;
    const QStringList p = parole(file, &errore);
    QVERIFY2(errore.isEmpty(), qPrintable(errore));
    // The station line's first word: x 18 + 48 points, y 18 + 48 + 4 × 24.
    const QString stazione = p.filter(QStringLiteral(" Stazione:")).value(0);
    QVERIFY2(stazione.startsWith(QStringLiteral("1 ")), qPrintable(stazione));
    const double x = stazione.section(QLatin1Char(' '), 1, 1).toDouble();
    const double y = stazione.section(QLatin1Char(' '), 2, 2).toDouble();
    QVERIFY2(qAbs(x - (18 + 48)) < 1, qPrintable(stazione));
    QVERIFY2(qAbs(y - (18 + 48 + 96)) < 0.6, qPrintable(stazione));
    QVERIFY(!p.last().startsWith(QStringLiteral("1 ")));
    QVERIFY(m_cups.aggiungiCoda(CupsPrivato::Coda, true));
}

// Start-up found no printer: the settings of "Esporta stampa in PDF…" offer
// the installed fonts and sizes, and the PDF is set in the one chosen;
// those of "Stampa" stay empty, as its error.
void TestStampaPdf::caratteriSenzaStampante()
{
    QVERIFY2(m_cups.rimuoviCoda(CupsPrivato::Coda), qPrintable(m_cups.errore()));
    TFormValoriStampa *dellAvvio = std::exchange(FormValoriStampa, new TFormValoriStampa(nullptr));
    QCOMPARE(FormValoriStampa->EditFont->count(), 0);

    struct Visto
    {
        QStringList caratteri;
        QString carattere, dimensione;
    };
    // Records what the dialog offers, then picks a font and a size (empty:
    // none) and confirms.
    auto scegli = [](Visto *visto, const QString &carattere, const QString &dimensione) {
        modali::quandoAperto([=](QWidget *w) {
            auto *d = qobject_cast<TFormValoriStampa *>(w);
            if (!d)
                return false;
            *visto = {d->EditFont->caratteri(), d->EditFont->currentText(), d->EditSize->currentText()};
            if (!carattere.isEmpty()) {
                d->EditFont->setCurrentIndex(d->EditFont->findText(carattere));
                d->EditSize->setFocus();
                d->EditSize->lineEdit()->selectAll();
                QTest::keyClicks(d->EditSize, dimensione);
            }
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            return true;
        });
    };
    auto esporta = [](const QString &file) {
        dialoghiFile::impostaProssimoNome(file);
        QMenu menu;
        FormPolarCart->costruisciMenuListato(menu);
        for (QAction *a : menu.actions())
            if (a->text() == QStringLiteral("Esporta stampa in PDF…"))
                a->trigger();
    };

    Visto pdf;
    const QString file = m_dir.filePath(QStringLiteral("caratteri.pdf"));
    scegli(&pdf, QStringLiteral("DejaVu Serif"), QStringLiteral("20"));
    esporta(file);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(pdf.caratteri, stampante::caratteriPdf());
    QVERIFY(pdf.caratteri.contains(QStringLiteral("DejaVu Serif")));
    QCOMPARE(pdf.carattere, QStringLiteral("Arial"));
    QCOMPARE(pdf.dimensione, QStringLiteral("14"));
    QCOMPARE(ValoriStampa.Font, QStringLiteral("DejaVu Serif"));
    QCOMPARE(ValoriStampa.Size, 20);
    QProcess caratteri;
    caratteri.start(QStringLiteral("pdffonts"), {file});
    QVERIFY(caratteri.waitForFinished(30000));
    QVERIFY2(caratteri.readAllStandardOutput().contains("DejaVuSerif"), "the PDF holds no DejaVu Serif");

    // "Stampa" as ever without a printer: no font, then its error.
    Visto stampa;
    messaggi::impostaProssimaRisposta(QMessageBox::Yes);
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    scegli(&stampa, QString(), QString());
    QTest::mouseClick(FormPolarCart->BitBtn2, Qt::LeftButton);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(stampa.caratteri, QStringList());
    QCOMPARE(stampa.dimensione, QString());
    QCOMPARE(ValoriStampa.Font, QString());
    QCOMPARE(ValoriStampa.Size, -1);
    QVERIFY2(messaggi::ultimoRiquadro().testo.contains(QStringLiteral("Nessuna stampante predefinita")),
             qPrintable(messaggi::ultimoRiquadro().testo));

    // The PDF's settings again: the font and size last chosen for it.
    Visto ancora;
    scegli(&ancora, QString(), QString());
    esporta(m_dir.filePath(QStringLiteral("ancora.pdf")));
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(ancora.carattere, QStringLiteral("DejaVu Serif"));
    QCOMPARE(ancora.dimensione, QStringLiteral("20"));

    delete std::exchange(FormValoriStampa, dellAvvio);
    QVERIFY(m_cups.aggiungiCoda(CupsPrivato::Coda, true));
}

void TestStampaPdf::sulDisco_data()
{
    QTest::addColumn<QString>("guasto");
    QTest::newRow("tutto bene") << "";
    QTest::newRow("sync del file") << "fsync";
    QTest::newRow("rinomina") << "renameat2";
    QTest::newRow("sync della cartella") << "fsync cartella";
}

// Over an old file the pages stream into a temporary file that reaches the
// disk before it takes the old one's name, and the name reaches it before
// the export counts as done.  A failure on the way is shown, with the old
// file as it was.
void TestStampaPdf::sulDisco()
{
    QFETCH(QString, guasto);
    const QString file = m_dir.filePath(QStringLiteral("sopra.pdf"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("vecchio");
    }
    registro::inizia();
    registro::fallisce = guasto.toStdString();
    if (!guasto.isEmpty())
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    esportaPdf(file);
    const QStringList chiamate = registro::viste();
    registro::fallisce.clear();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray dopo = f.readAll();
    if (guasto.isEmpty()) {
        // From the first write on: the print settings shown before may
        // remove files of their own.
        QCOMPARE(chiamate.mid(chiamate.indexOf(QStringLiteral("write"))),
                 (QStringList{"write", "fsync", "renameat2", "fsync cartella", "unlink"}));
        QVERIFY(dopo.startsWith("%PDF-"));
    } else {
        QCOMPARE(messaggi::risposteInAttesa(), 0);
        const QString testo = messaggi::ultimoRiquadro().testo;
        QVERIFY2(testo.contains(file), qPrintable(testo));
        QCOMPARE(dopo, QByteArray("vecchio"));
    }
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".sopra.pdf*")}, QDir::Files | QDir::Hidden), QStringList());
}

int main(int argc, char **argv)
{
    CupsPrivato cups; // before the application, so Qt asks this daemon
    Applicazione app(argc, argv);
    localeItaliano();
    const bool avviato = cups.avvia();
    creaFinestreProgramma();
    TestStampaPdf test(cups, avviato);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stampapdf.moc"
