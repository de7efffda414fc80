// The print settings dialog against a real default printer (a private CUPS
// daemon): start-up choices, what OK stores, what closing by the frame keeps.

#include "CupsPrivato.h"
#include "gui/app/Applicazione.h"
#include "gui/stampa/FormValoriStampa.h"
#include "gui/widget/Icone.h"
#include "numeri/NumeriTesto.h"
#include "stampa/PaginaStampa.h"
#include "stampa/ValoriStampa.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// How a typed value reaches OK.
enum class Conferma { Invio, LasciandoIlCampo };

} // namespace
// Lets Conferma travel through QTest's data columns and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Conferma)

class TestValoriStampa : public QObject
{
    Q_OBJECT
public:
    // Keeps the outcome of starting the daemon for initTestCase(), as a QVERIFY needs a running
    // test.
    TestValoriStampa(CupsPrivato &cups, bool avviato) : m_cups(cups), m_avviato(avviato) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void avvioEPrimoOK();
    void chiusuraDallaCornice();
    void interlinea_data();
    void interlinea();
    void passiInterlinea_data();
    void passiInterlinea();
    void dimensione_data();
    void dimensione();
    void cambioCarattere_data();
    void cambioCarattere();
    void colori_data();
    void colori();
    void invioPremeOK_data();
    void invioPremeOK();
    void ordineTab();
    void senzaStampante();
    void okConSpunta();
    void nomiDiCaratteriTagliati();

private:
    // A dialog as start-up makes it, shown and active.
    std::unique_ptr<TFormValoriStampa> apri();
    // Types into a field after selecting its text, then confirms.
    void digita(TFormValoriStampa *d, QWidget *campo, const QString &testo, Conferma conferma);

    // Owned by main() and declared there before the test object, so it outlives it.
    CupsPrivato &m_cups;
    bool m_avviato;
};

void TestValoriStampa::initTestCase()
{
    // If this fails, QTest skips the test functions, and the daemon's own error is the one shown.
    QVERIFY2(m_avviato, qPrintable(m_cups.errore()));
}

void TestValoriStampa::init()
{
    // senzaStampante() removes the default queue; the tests after it need it back before they
    // create a dialog.
    if (!m_cups.haCoda(CupsPrivato::Coda))
        QVERIFY2(m_cups.aggiungiCoda(CupsPrivato::Coda, true), qPrintable(m_cups.errore()));
}

void TestValoriStampa::cleanup()
{
    // The record is global. Emptied after each test, it lets the next one see what its own OK has
    // stored.
    ValoriStampa = RValoriStampa{};
}

// Each call creates a new dialog, owned by the caller and destroyed with the test. A dialog keeps
// its unconfirmed choices when it is closed, so sharing one would carry them from test to test.
std::unique_ptr<TFormValoriStampa> TestValoriStampa::apri()
{
    auto d = std::make_unique<TFormValoriStampa>(nullptr);
    d->show();
    // Focus and typing need an active window. This function returns a value, so it cannot use
    // QVERIFY, and a timeout leaves just a warning in the log.
    if (!QTest::qWaitForWindowActive(d.get()))
        qWarning("finestra non attiva");
    return d;
}

// Types with real key events, so that the field's own filter and its handling of lost focus take
// part. Both ways end in OK; they differ in whether the field loses the focus first.
void TestValoriStampa::digita(TFormValoriStampa *d, QWidget *campo, const QString &testo, Conferma conferma)
{
    campo->setFocus(Qt::TabFocusReason);
    // Select all and delete comes before typing, so that an empty testo really leaves an empty
    // field.
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClicks(campo, testo);
    if (conferma == Conferma::Invio) {
        // The key goes to the field itself, which still has the focus, so OK meets the text as
        // typed: 5000 is stored as 5000.
        QTest::keyClick(campo, Qt::Key_Return);
    } else {
        // Tab leaves the field first, which brings its content into range, and only then is OK
        // clicked: 5000 is stored as 1000.
        QTest::keyClick(campo, Qt::Key_Tab);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    }
}

void TestValoriStampa::avvioEPrimoOK()
{
    auto d = apri();
    // Nothing is stored before the first OK, whatever the dialog shows.
    QCOMPARE(ValoriStampa.Font, QString());
    // The values of an empty RValoriStampa, not those on show, which are 14 and 100.
    QCOMPARE(ValoriStampa.Size, 0);
    QCOMPARE(ValoriStampa.Color, 0);
    QCOMPARE(ValoriStampa.Interlinea, 0);

    QStringList caratteri;
    for (int i = 0; i < d->EditFont->count(); ++i)
        caratteri << d->EditFont->itemText(i);
    // With a single font the check of the order below would prove nothing.
    QVERIFY(caratteri.size() > 1);
    QStringList ordinati = caratteri;
    // Upper and lower case count the same in the order expected of the list.
    std::sort(ordinati.begin(), ordinati.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(caratteri, ordinati);
    // fonts-liberation's Liberation Sans stands in for Arial under its name.
    QCOMPARE(d->EditFont->currentText(), QStringLiteral("Arial"));
    QVERIFY(caratteri.contains(QStringLiteral("Liberation Sans")));
    QCOMPARE(d->EditSize->currentText(), QStringLiteral("14"));
    // The size is a selected entry of the list, not merely text in the editable field.
    QCOMPARE(d->EditSize->itemText(d->EditSize->currentIndex()), QStringLiteral("14"));
    QCOMPARE(d->EditSize->count(), 16);
    QCOMPARE(d->EditColor->currentText(), QStringLiteral("Black"));
    QCOMPARE(d->EditInterlinea->testo(), QStringLiteral("100"));

    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // OK hides the dialog without destroying it, so its fields can still be read and it can be
    // shown again.
    QVERIFY(!d->isVisible());
    QCOMPARE(ValoriStampa.Font, QStringLiteral("Arial"));
    QCOMPARE(ValoriStampa.Size, 14);
    QCOMPARE(ValoriStampa.Color, 0);
    QCOMPARE(ValoriStampa.Interlinea, 100);
}

void TestValoriStampa::chiusuraDallaCornice()
{
    // Differs from the dialog's start-up choices in all four values, so anything the dialog writes
    // can be seen.
    const RValoriStampa prima{QStringLiteral("DejaVu Serif"), 22, 0x808000, 40};
    ValoriStampa = prima;
    auto d = apri();
    d->EditColor->setCurrentIndex(d->EditColor->findText(QStringLiteral("Red")));
    // digita() ends with OK, so this stores 250 and hides the dialog. The record is set back and
    // the dialog shown again before the frame is tried.
    digita(d.get(), d->EditInterlinea, QStringLiteral("250"), Conferma::LasciandoIlCampo);
    QCOMPARE(ValoriStampa.Interlinea, 250);
    ValoriStampa = prima;
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));

    // Escape closes nothing: there is no cancel button.
    QTest::keyClick(d->EditInterlinea, Qt::Key_Escape);
    QVERIFY(d->isVisible());

    d->close();
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QVERIFY(!d->isVisible());
    // The record is as it was set above, although the dialog holds Red and 250.
    QCOMPARE(ValoriStampa.Font, prima.Font);
    QCOMPARE(ValoriStampa.Size, prima.Size);
    QCOMPARE(ValoriStampa.Color, prima.Color);
    QCOMPARE(ValoriStampa.Interlinea, prima.Interlinea);

    // Shown again, it keeps the unconfirmed choices, and OK stores them.
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QCOMPARE(d->EditColor->currentText(), QStringLiteral("Red"));
    QCOMPARE(d->EditInterlinea->testo(), QStringLiteral("250"));
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    // Arial, not the record's DejaVu Serif: a dialog shown again goes by its own fields and does
    // not load the record.
    QCOMPARE(ValoriStampa.Font, QStringLiteral("Arial"));
    QCOMPARE(ValoriStampa.Color, 0x0000FF);
    QCOMPARE(ValoriStampa.Interlinea, 250);
}

void TestValoriStampa::interlinea_data()
{
    // With Enter a number is stored as typed, even outside the range; leaving the field first
    // brings it into 0 to 1000. What holds no number becomes 0 either way.
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<Conferma>("conferma");
    QTest::addColumn<qint32>("memorizzato");
    // The field after OK; empty: not fixed.
    QTest::addColumn<QString>("campoDopo");

    QTest::newRow("250 con Invio") << "250" << Conferma::Invio << 250 << QString();
    QTest::newRow("oltre 1000 con Invio: come digitato") << "5000" << Conferma::Invio << 5000 << QString();
    QTest::newRow("oltre 1000 lasciando il campo") << "5000" << Conferma::LasciandoIlCampo << 1000 << "1000";
    QTest::newRow("negativo con Invio: come digitato") << "-50" << Conferma::Invio << -50 << QString();
    QTest::newRow("negativo lasciando il campo") << "-50" << Conferma::LasciandoIlCampo << 0 << "0";
    QTest::newRow("vuoto con Invio") << "" << Conferma::Invio << 0 << "0";
    QTest::newRow("vuoto lasciando il campo") << "" << Conferma::LasciandoIlCampo << 0 << "0";
    QTest::newRow("segni soli") << "+-" << Conferma::Invio << 0 << "0";
    QTest::newRow("segno più") << "+70" << Conferma::Invio << 70 << QString();
    // The keys a, b and the blank are refused while typing, so the field holds 120.
    QTest::newRow("lettere e blanchi rifiutati") << "1a2 b0" << Conferma::Invio << 120 << QString();
    // Too large for the 32-bit value that is stored, so it counts as no number and not as the
    // upper limit of 1000.
    QTest::newRow("oltre 32 bit") << "99999999999" << Conferma::Invio << 0 << "0";
}

void TestValoriStampa::interlinea()
{
    QFETCH(QString, digitato);
    QFETCH(Conferma, conferma);
    QFETCH(qint32, memorizzato);
    QFETCH(QString, campoDopo);
    auto d = apri();
    digita(d.get(), d->EditInterlinea, digitato, conferma);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(ValoriStampa.Interlinea, memorizzato);
    // A null string marks the rows that leave the field unchecked; "0" and "1000" are real
    // expectations.
    if (!campoDopo.isNull())
        QCOMPARE(d->EditInterlinea->testo(), campoDopo);

    // The next showing shows what was stored, and OK stores it again.
    QTest::qWait(50);
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // Compared as numbers, because the text may differ: "+70" and "70" both read as 70. A text
    // that is no number counts as 0, as it does for OK.
    QCOMPARE(numeri::intero(d->EditInterlinea->testo()).value_or(0), memorizzato);
    // Emptied so that the second OK has to write the value itself. In the rows that expect 0 this
    // check cannot tell the difference.
    ValoriStampa = RValoriStampa{};
    QTest::keyClick(d->EditInterlinea, Qt::Key_Return);
    QCOMPARE(ValoriStampa.Interlinea, memorizzato);
}

void TestValoriStampa::passiInterlinea_data()
{
    QTest::addColumn<int>("partenza");
    // Qt's key codes are all above 1, which leaves 0 and 1 free to stand for the wheel.
    QTest::addColumn<int>("tasto"); // 0: mouse wheel up, 1: wheel down
    QTest::addColumn<int>("atteso");
    QTest::newRow("su") << 100 << int(Qt::Key_Up) << 110;
    QTest::newRow("giù") << 100 << int(Qt::Key_Down) << 90;
    QTest::newRow("pagina su: un passo") << 100 << int(Qt::Key_PageUp) << 110;
    QTest::newRow("pagina giù: un passo") << 100 << int(Qt::Key_PageDown) << 90;
    QTest::newRow("rotella su") << 100 << 0 << 110;
    QTest::newRow("rotella giù") << 100 << 1 << 90;
    // A step of 10 would give 1005; it stops at the limit instead of being refused.
    QTest::newRow("mai oltre 1000") << 995 << int(Qt::Key_PageUp) << 1000;
    QTest::newRow("mai sotto 0") << 0 << int(Qt::Key_Down) << 0;
}

void TestValoriStampa::passiInterlinea()
{
    QFETCH(int, partenza);
    QFETCH(int, tasto);
    QFETCH(int, atteso);
    auto d = apri();
    d->EditInterlinea->setValue(partenza);
    d->EditInterlinea->setFocus();
    if (tasto > 1) {
        QTest::keyClick(d->EditInterlinea, Qt::Key(tasto));
    } else {
        const QPoint centro = d->EditInterlinea->rect().center();
        // An angle of 120 is one notch of a common mouse wheel, positive when turned away from the
        // user, and should make one step of 10.
        QWheelEvent rotella(centro, d->EditInterlinea->mapToGlobal(centro), QPoint(), QPoint(0, tasto ? -120 : 120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(d->EditInterlinea, &rotella);
    }
    QCOMPARE(d->EditInterlinea->testo(), QString::number(atteso));
    // Enter stores the value without the field being left, so the step itself must have kept it in
    // range.
    QTest::keyClick(d->EditInterlinea, Qt::Key_Return);
    QCOMPARE(ValoriStampa.Interlinea, atteso);
}

void TestValoriStampa::dimensione_data()
{
    // Enter stores the size as typed. Leaving the field turns 0, 1000 or an empty text into 10,
    // while 999 and sizes missing from the list, such as 13, stay.
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<Conferma>("conferma");
    QTest::addColumn<qint32>("memorizzato");
    QTest::addColumn<QString>("campoDopo");

    QTest::newRow("18 con Invio") << "18" << Conferma::Invio << 18 << "18";
    QTest::newRow("fuori lista") << "13" << Conferma::LasciandoIlCampo << 13 << "13";
    QTest::newRow("1000 con Invio: come digitato") << "1000" << Conferma::Invio << 1000 << QString();
    QTest::newRow("1000 lasciando il campo") << "1000" << Conferma::LasciandoIlCampo << 10 << "10";
    QTest::newRow("0 lasciando il campo") << "0" << Conferma::LasciandoIlCampo << 10 << "10";
    QTest::newRow("999 resta") << "999" << Conferma::LasciandoIlCampo << 999 << "999";
    // An empty size is stored as -1, unlike an empty line spacing, which is stored as 0.
    QTest::newRow("vuoto con Invio") << "" << Conferma::Invio << -1 << QString();
    QTest::newRow("vuoto lasciando il campo") << "" << Conferma::LasciandoIlCampo << 10 << "10";
    QTest::newRow("segni soli con Invio") << "-+" << Conferma::Invio << -1 << QString();
    // The x is refused while typing, so 24 is left.
    QTest::newRow("lettere rifiutate") << "2x4" << Conferma::Invio << 24 << "24";
}

void TestValoriStampa::dimensione()
{
    QFETCH(QString, digitato);
    QFETCH(Conferma, conferma);
    QFETCH(qint32, memorizzato);
    QFETCH(QString, campoDopo);
    auto d = apri();
    digita(d.get(), d->EditSize, digitato, conferma);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(ValoriStampa.Size, memorizzato);
    if (!campoDopo.isNull())
        QCOMPARE(d->EditSize->currentText(), campoDopo);
}

void TestValoriStampa::cambioCarattere_data()
{
    // Choosing another font keeps a usable size, in the list or not, and replaces 0, 1000 or an
    // empty text by 10.
    QTest::addColumn<QString>("dimensionePrima");
    QTest::addColumn<QString>("dimensioneDopo");
    QTest::newRow("il numero passa al nuovo carattere") << "14"
                                                        << "14";
    QTest::newRow("fuori lista passa anche") << "13"
                                             << "13";
    QTest::newRow("1000 diventa 10") << "1000"
                                     << "10";
    QTest::newRow("0 diventa 10") << "0"
                                  << "10";
    QTest::newRow("vuoto diventa 10") << ""
                                      << "10";
}

void TestValoriStampa::cambioCarattere()
{
    QFETCH(QString, dimensionePrima);
    QFETCH(QString, dimensioneDopo);
    auto d = apri();
    // Set directly, with no typing and no loss of focus, so that the change of font below is what
    // corrects it.
    d->EditSize->setEditText(dimensionePrima);
    d->EditFont->setFocus();
    const int serif = d->EditFont->findText(QStringLiteral("DejaVu Serif"));
    // findText() gives -1 for a missing font, and setting that index would clear the choice
    // instead of changing it.
    QVERIFY(serif >= 0);
    d->EditFont->setCurrentIndex(serif);
    QCOMPARE(d->EditSize->currentText(), dimensioneDopo);
    // The list of sizes belongs to the font; after the change it must hold the full set for a
    // scalable one, with nothing left from before.
    QCOMPARE(d->EditSize->count(), int(stampa::DimensioniScalabili.size()));
    QTest::keyClick(d->EditFont, Qt::Key_Return);
    QCOMPARE(ValoriStampa.Font, QStringLiteral("DejaVu Serif"));
    QCOMPARE(ValoriStampa.Size, dimensioneDopo.toInt());
}

void TestValoriStampa::colori_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint32>("valore");
    // The colour's index in the list, so the rows also fix the order of the entries.
    QTest::addColumn<int>("posizione");
    // The HTML 4.01 colours, red in the lowest byte.
    const struct
    {
        // Red in the lowest byte makes Maroon 0x000080 and Navy 0x800000, the reverse of the usual
        // HTML notation.
        const char *nome;
        qint32 valore;
    } attesi[] = {{"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
                  {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
                  {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
                  {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF}};
    int posizione = 0;
    for (const auto &c : attesi)
        QTest::newRow(c.nome) << QString::fromLatin1(c.nome) << c.valore << posizione++;
}

void TestValoriStampa::colori()
{
    QFETCH(QString, nome);
    QFETCH(qint32, valore);
    QFETCH(int, posizione);
    auto d = apri();
    QCOMPARE(d->EditColor->count(), 16);
    QCOMPARE(d->EditColor->findText(nome), posizione);
    QVERIFY(!d->EditColor->itemIcon(posizione).isNull());
    // Chosen from the keyboard, as a user would.
    d->EditColor->setFocus();
    // Home goes to the first entry, and each Down moves on by one: Olive, at position 3, takes
    // three.
    QTest::keyClick(d->EditColor, Qt::Key_Home);
    for (int i = 0; i < posizione; ++i)
        QTest::keyClick(d->EditColor, Qt::Key_Down);
    QCOMPARE(d->EditColor->currentText(), nome);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    QCOMPARE(ValoriStampa.Color, valore);
}

void TestValoriStampa::invioPremeOK_data()
{
    // These are object names, by which findChild() gets at the widget; they also name the rows.
    QTest::addColumn<QString>("campo");
    for (const char *c : {"EditFont", "EditSize", "EditColor", "EditInterlinea", "BitBtn1"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestValoriStampa::invioPremeOK()
{
    QFETCH(QString, campo);
    auto d = apri();
    auto *w = d->findChild<QWidget *>(campo);
    // A name that no widget in the dialog bears stops the row here, before the pointer is used.
    QVERIFY(w);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(!d->isVisible());
    // cleanup() left 0 in the record, so 100 shows that OK has stored and not merely closed the
    // dialog.
    QCOMPARE(ValoriStampa.Interlinea, 100);
}

// Walks once round the dialog: five Tabs from the font lead through the other four fields and back
// to it.
void TestValoriStampa::ordineTab()
{
    auto d = apri();
    d->EditFont->setFocus();
    QStringList giro;
    for (int i = 0; i < 5; ++i) {
        // The key goes to whichever widget has the focus now, so each step starts where the last
        // one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        // An editable combo's field hands its focus to the combo.
        while (f && f->objectName().isEmpty())
            f = f->parentWidget();
        giro << (f ? f->objectName() : QString());
    }
    QCOMPARE(giro, QStringList({"EditSize", "EditColor", "EditInterlinea", "BitBtn1", "EditFont"}));
}

void TestValoriStampa::okConSpunta()
{
    // The standard OK kind: its caption and a check-mark picture.
    auto d = apri();
    QCOMPARE(d->BitBtn1->text(), QStringLiteral("OK"));
    QCOMPARE(d->BitBtn1->iconSize(), QSize(16, 16));
    // Both icons are drawn at 16 by 16 and compared pixel by pixel, as two QIcon objects offer no
    // comparison of their pictures.
    const QImage figura = d->BitBtn1->icon().pixmap(16, 16).toImage();
    QCOMPARE(figura, icone::icona(QStringLiteral("spunta")).pixmap(16, 16).toImage());
    // A green mark on a clear ground, nothing like the style's own picture.
    int verdi = 0, trasparenti = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor c = figura.pixelColor(x, y);
            // The condition adds 1 or 0. A pixel counts as green if it is more than half opaque
            // and its green is over twice its red and twice its blue: (0, 128, 0) counts, a grey
            // (128, 128, 128) does not.
            verdi += c.alpha() > 128 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
            trasparenti += c.alpha() == 0;
        }
    // Of the 256 pixels at least half must be fully clear, so a filled picture fails even if it is
    // green.
    QVERIFY2(verdi >= 15 && trasparenti >= 128, qPrintable(QStringLiteral("%1 %2").arg(verdi).arg(trasparenti)));
}

void TestValoriStampa::nomiDiCaratteriTagliati()
{
    // A font name its list entry or the field cannot show whole: a hint
    // with the whole name; a name shown whole has none.
    auto d = apri();
    SceltaCarattere *scelta = d->EditFont;
    QVERIFY(scelta->count() > 0);
    // Sends the event a resting mouse would cause and returns the hint shown, or an empty string
    // if there is none. No real pointer has to be moved.
    auto suggerimento = [](QWidget *w, const QPoint &punto) -> QString {
        QToolTip::hideText();
        // hideText() may take a moment to act. Without the wait, the hint of the entry before
        // could be read as this one's.
        QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        QHelpEvent e(QEvent::ToolTip, punto, w->mapToGlobal(punto));
        QApplication::sendEvent(w, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    // The list, made narrow enough to cut the longer names.
    scelta->showPopup();
    QAbstractItemView *vista = scelta->view();
    QTRY_VERIFY(vista->isVisible());
    vista->window()->resize(110, vista->window()->height());
    // The new width reaches the viewport with a delay, and the measurements below depend on it.
    QTRY_VERIFY(vista->viewport()->width() < 110);
    int tagliati = 0, interi = 0;
    for (int i = 0; i < scelta->count(); ++i) {
        const QModelIndex indice = vista->model()->index(i, 0);
        // Brings the entry into view; otherwise its rectangle would lie outside the viewport and
        // the event would miss it.
        vista->scrollTo(indice);
        const QString nome = indice.data().toString();
        // The model may give an entry a font of its own, so its width is measured in that one and
        // not in the widget's.
        const QFont font = indice.data(Qt::FontRole).value<QFont>();
        const int serve = QFontMetrics(font).horizontalAdvance(nome) + vista->iconSize().width();
        const QString mostrato = suggerimento(vista->viewport(), vista->visualRect(indice).center());
        if (serve > vista->viewport()->width()) {
            ++tagliati;
            QCOMPARE(mostrato, nome);
        } else if (serve + 40 < vista->viewport()->width()) {
            // Names that fit with less than 40 pixels to spare are not judged, because serve
            // leaves out the view's margins. In a viewport of 100, a need of 101 counts as cut and
            // 59 as whole, while 60 to 100 is skipped.
            ++interi;
            QCOMPARE(mostrato, QString());
        }
    }
    scelta->hidePopup();
    // Both kinds must have turned up, or the loop would have passed without testing one of them.
    QVERIFY(tagliati > 0);
    QVERIFY(interi > 0);

    // The closed field: the longest name is cut, a short one is not.
    QString lungo;
    // Longest by number of characters, not by width in pixels; the first one wins a tie.
    for (int i = 0; i < scelta->count(); ++i)
        if (scelta->itemText(i).size() > lungo.size())
            lungo = scelta->itemText(i);
    // Makes sure that the name chosen is long enough to be cut in the closed field.
    QVERIFY(lungo.size() >= 20);
    scelta->setCurrentIndex(scelta->findText(lungo));
    QCOMPARE(suggerimento(scelta, scelta->rect().center()), lungo);
    scelta->setCurrentIndex(scelta->findText(QStringLiteral("Arial"), Qt::MatchFixedString));
    QCOMPARE(suggerimento(scelta, scelta->rect().center()), QString());
    QToolTip::hideText();
}

void TestValoriStampa::senzaStampante()
{
    // Printers there are, but none is the default.
    QVERIFY2(m_cups.aggiungiCoda(QStringLiteral("altra"), false), qPrintable(m_cups.errore()));
    QVERIFY2(m_cups.rimuoviCoda(CupsPrivato::Coda), qPrintable(m_cups.errore()));
    auto d = apri();
    // The dialog already exists, so the queue can go now. Removing it here keeps it out of later
    // tests, as init() does not clear it away.
    QVERIFY2(m_cups.rimuoviCoda(QStringLiteral("altra")), qPrintable(m_cups.errore()));

    QCOMPARE(d->EditFont->count(), 0);
    QCOMPARE(d->EditFont->currentText(), QString());
    QCOMPARE(d->EditSize->currentText(), QString());
    d->EditSize->setFocus();
    QTest::keyClicks(d->EditSize, QStringLiteral("12"));
    // Without a font the size takes no typing, and leaving the field does not fill in the usual 10
    // either.
    QCOMPARE(d->EditSize->currentText(), QString());
    QTest::keyClick(d->EditSize, Qt::Key_Tab);
    QCOMPARE(d->EditSize->currentText(), QString());

    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    QCOMPARE(ValoriStampa.Font, QString());
    // OK still stores a record: no font and size -1, but the colour and line spacing on show, as
    // these do not depend on a printer.
    QCOMPARE(ValoriStampa.Size, -1);
    QCOMPARE(ValoriStampa.Color, 0);
    QCOMPARE(ValoriStampa.Interlinea, 100);
}

int main(int argc, char **argv)
{
    CupsPrivato cups; // before the application, so Qt asks this daemon
    Applicazione app(argc, argv);
    // Started before the tests run, because each dialog they create looks for the default printer.
    // The program's windows are not needed here.
    const bool avviato = cups.avvia();
    TestValoriStampa test(cups, avviato);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_valoristampa.moc"
