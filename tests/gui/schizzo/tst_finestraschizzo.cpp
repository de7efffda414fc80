// The "Schizzo" window: what it paints, checked by geometry on an image of
// fixed size; following a worksheet's listing; zoom, pan, fit and hints; the
// PNG, SVG and PDF it saves, read back by readers that are not ours.
#include "Ambiente.h"
#include "Modali.h"
#include "PuntiSuFile.h"
#include "database/DatabasePunti.h"
#include "gui/database/FormAggiungi.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "listato/Listato.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <functional>

using namespace schizzo;

namespace {

// Listing lines use a decimal comma, and X is the northing, Y the easting, so S1 stands 1000 m
// north and 2000 m east. Its name is drawn too, which matters to a test that searches the whole
// image for the station's colour.
const QString StazioneS1 = QStringLiteral("Stazione: S1;   X=Nord: 1000,000;  Y=Est: 2000,000");

// Puts a separator before each point and none after the last, the layout daListato is given
// throughout these tests: two points make five lines, and no points leave the station line alone.
QStringList listatoDi(const QString &stazione, const QStringList &punti)
{
    QStringList r{stazione};
    for (const QString &p : punti)
        r << listato::rigaSeparatore() << p;
    return r;
}

// The centre of the pixels near a colour, and how many there are.
struct Macchia
{
    // Mean of the matching pixels' indices; it stays at (0, 0) when nothing matched, so look at
    // the pixel count before using it.
    QPointF centro;
    // Right and bottom edges are exclusive: a single pixel at (5, 5) gives a rectangle from 5 to 6
    // on both axes.
    QRectF limiti;
    int pixel = 0;
};

// Scans the whole image and gathers every match into one result, even when the pixels form
// separate shapes; to measure one of several, pass a cropped image. The tolerance applies to each
// channel by itself: at 40, the station's red channel of 139 accepts 99 to 179, so the highlight's
// 208 is not taken for it.
Macchia cerca(const QImage &img, QColor colore, int tolleranza = 40)
{
    Macchia m;
    double sx = 0, sy = 0;
    // The limits start inverted, beyond either end of the image, so the first match sets both the
    // minimum and the maximum.
    int minX = img.width(), maxX = -1, minY = img.height(), maxY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - colore.red()) > tolleranza || std::abs(c.green() - colore.green()) > tolleranza ||
                std::abs(c.blue() - colore.blue()) > tolleranza)
                continue;
            ++m.pixel;
            sx += x;
            sy += y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // With no match the sums would be divided by zero and the inverted limits would make a
    // meaningless rectangle, so the defaults are kept.
    if (m.pixel) {
        m.centro = QPointF(sx / m.pixel, sy / m.pixel);
        m.limiti = QRectF(QPointF(minX, minY), QPointF(maxX + 1, maxY + 1));
    }
    return m;
}

// These three have to equal the colours the drawing code paints with; when its palette changes,
// the searches find nothing until these change too.
const QColor BluPunto(0x1f, 0x4e, 0x9a);
const QColor RossoStazione(0x8b, 0x10, 0x10);
const QColor RossoEvidenziato(0xd0, 0x20, 0x20);

// Paints without any window, at exactly the view's size, so positions from the view's aSchermo are
// pixel positions in the image. A new QImage is not initialised: the searches rely on
// disegnaSchizzo painting the background itself.
QImage disegna(const Disegno &d, const Vista &v)
{
    QImage img(v.dimensione().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    disegnaSchizzo(p, d, v);
    return img;
}

// Sends the wheel event straight to the widget and returns once it has been handled, so the caller
// can read the new view at once. Qt counts 120 units a notch, so two notches are 240; a positive
// number is the turn that zooms in here.
void ruota(QWidget *w, QPointF dove, int scatti)
{
    QWheelEvent e(dove, w->mapToGlobal(dove), QPoint(), QPoint(0, 120 * scatti), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Runs the context-menu entry with this text, as the menu would.
void scegliVoce(const std::function<void(QMenu &)> &costruisci, const QString &testo)
{
    // The menu is filled but never shown, so no popup loop blocks the test. The action runs inside
    // trigger(), while the menu that holds it is still alive.
    QMenu menu;
    costruisci(menu);
    for (QAction *a : menu.actions())
        if (a->text() == testo) {
            a->trigger();
            return;
        }
    // QFAIL returns from this helper only: the failure is recorded, but the calling test goes on
    // to its next line.
    QFAIL(qPrintable(QStringLiteral("no entry \"%1\"").arg(testo)));
}

// Index 0 is FormCartPolar and any other value FormPolarCart. The casts give both branches the
// common base type that the conditional operator needs.
FoglioLavoro *fogli(int i)
{
    return i == 0 ? static_cast<FoglioLavoro *>(FormCartPolar) : static_cast<FoglioLavoro *>(FormPolarCart);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each data
// row, and a slot ending in _data fills the table for the test of the same name. The worksheets
// and the database window are globals shared by all the tests, so whatever a test leaves in them
// has to be undone in cleanup().
class TestFinestraSchizzo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void puntiDoveStannoSulloSchermo_data();
    void puntiDoveStannoSulloSchermo();
    void distanzeInProporzioneAllaBarra();
    void stazioneSolaVistaSensata();
    void ogniStazioneDisegnata();
    void sopraIPuntiLeggibili_data();
    void sopraIPuntiLeggibili();

    void segueIlListato_data();
    void segueIlListato();
    void inputMentreIlFoglioEModale();
    void rotellaTrascinamentoEAdatta();
    void suggerimentoSulPunto();

    void salvaImmagine_data();
    void salvaImmagine();
    void salvaEstensioneSconosciuta();

    void puntiDelDatabaseEvidenziati();
    void schizzoDelDatabaseSegueLaGriglia();
    void databaseIlleggibileDettoComeAltrove();
};

void TestFinestraSchizzo::init()
{
    // The last message box is remembered across tests; without this, a check on its text could
    // pass on a box raised by an earlier test.
    messaggi::azzeraUltimoRiquadro();
}

void TestFinestraSchizzo::cleanup()
{
    // Each answer and file name queued by a test must have been used up. One left over means an
    // expected dialog never came, and it would go on to answer a dialog in a later test.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    for (int i = 0; i < 2; ++i) {
        fogli(i)->ListBox1->svuota();
        fogli(i)->RigaStazione.clear();
        // Hiding a worksheet also closes the sketch that belongs to it, so the next test does not
        // start with an old one on screen.
        fogli(i)->hide();
    }
    FormDBP->hide();
}

// A station with no name (so the only dark red is its triangle) and one
// point: on screen the point lies in the direction the survey says.
void TestFinestraSchizzo::puntiDoveStannoSulloSchermo_data()
{
    // Survey angles are in gon, clockwise from north, while the expected ones are degrees
    // counter-clockwise from screen right: degrees = 90 - gon × 0.9. So 50 gon gives 90 - 45 = 45,
    // and 300 gon gives 90 - 270 = -180, the same direction as 180.
    QTest::addColumn<QString>("riga");
    QTest::addColumn<double>("gradi"); // counter-clockwise from screen right
    QTest::newRow("100 m a nord: sopra") << listato::rigaPuntoPolare("N", "100,000", "0,0000") << 90.0;
    QTest::newRow("100 m a est: a destra") << listato::rigaPuntoPolare("E", "100,000", "100,0000") << 0.0;
    QTest::newRow("50 gon: su a destra a 45 gradi") << listato::rigaPuntoPolare("NE", "100,000", "50,0000") << 45.0;
    QTest::newRow("300 gon: a sinistra") << listato::rigaPuntoPolare("O", "60,000", "300,0000") << 180.0;
    QTest::newRow("X e Y: nord") << listato::rigaPuntoCartesiano("C", "1100,000", "2000,000") << 90.0;
    // Coordinates are absolute, and the station is at 1000, 2000: 900 is 100 m south and 2100 is
    // 100 m east, hence 45 degrees below the horizontal.
    QTest::newRow("X e Y: sud-est") << listato::rigaPuntoCartesiano("C", "900,000", "2100,000") << -45.0;
}

void TestFinestraSchizzo::puntiDoveStannoSulloSchermo()
{
    QFETCH(QString, riga);
    QFETCH(double, gradi);
    const Disegno d = daListato(listatoDi(QStringLiteral("Stazione: ;   X=Nord: 1000,000;  Y=Est: 2000,000"), {riga}));
    Vista v(QSizeF(480, 360));
    v.adatta(d.limiti());
    const QImage img = disegna(d, v);

    const Macchia stazione = cerca(img, RossoStazione);
    const Macchia punto = cerca(img, BluPunto);
    // Guards the geometry below: with nothing found, the centres would be default values and the
    // angle would mean nothing.
    QVERIFY(stazione.pixel > 20 && punto.pixel > 10);
    // The triangle's apex is 9 pixels above the station, its base 5 below.
    const QPointF s(stazione.limiti.center().x(), stazione.limiti.top() + 9);
    const QPointF p = punto.centro;
    // Screen y grows downwards, so the vertical difference is taken as station minus point to make
    // up positive. A point straight above gives atan2(d, 0), which is 90 degrees.
    const double visto = std::atan2(s.y() - p.y(), p.x() - s.x()) * 180 / M_PI;
    // The margin absorbs rounding to whole pixels: at a distance of 100 pixels, one pixel sideways
    // already turns the direction by about 0.6 degrees.
    QVERIFY2(std::abs(visto - gradi) < 1.5, qPrintable(QStringLiteral("%1 gradi").arg(visto)));
    // Both lie inside the image, away from its edges.
    QVERIFY(QRectF(20, 20, 440, 320).contains(s) && QRectF(20, 20, 440, 320).contains(p));
}

// Measures a known 100 m and the scale bar on the same image and checks that they agree, so a bar
// with the wrong length or the wrong label in metres fails here even if the points are well
// placed.
void TestFinestraSchizzo::distanzeInProporzioneAllaBarra()
{
    const Disegno d = daListato(listatoDi(QStringLiteral("Stazione: ;   X=Nord: 0;  Y=Est: 0"),
                                          {listato::rigaPuntoPolare("P", "100,000", "100,0000")}));
    Vista v(QSizeF(480, 360));
    v.adatta(d.limiti());
    const QImage img = disegna(d, v);
    const Macchia stazione = cerca(img, RossoStazione);
    const Macchia punto = cerca(img, BluPunto);
    // The point is at 100 gon, due east, so the horizontal difference alone is the whole distance.
    const double schermo = punto.centro.x() - stazione.limiti.center().x();

    // The bar: the run of dark pixels on its row, from its left end.
    const int riga = 360 - 26;
    // Column 16 is the bar's left end. The scan moves right while the next pixel is dark and stops
    // on the last dark one, or at the image's edge.
    int fine = 16;
    while (fine + 1 < img.width() && qGray(img.pixel(fine + 1, riga)) < 80)
        ++fine;
    const double barraPixel = fine - 16;
    // The width asked for is 480 / 4 = 120, within the limits of 40 and 160. It has to be the
    // width the painted bar was chosen for, or the two lengths would belong to different bars.
    const BarraScala b = barraScala(v, std::clamp(480 / 4.0, 40.0, 160.0));
    QVERIFY2(std::abs(barraPixel - b.pixel) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(barraPixel).arg(b.pixel)));
    // Converts 100 m to pixels by the bar: if it stood for 20 m and measured 80 pixels, the point
    // would be expected at 100 / 20 × 80 = 400 pixels.
    const double atteso = 100 / b.metri * barraPixel;
    QVERIFY2(std::abs(schermo - atteso) <= 3, qPrintable(QStringLiteral("%1 vs %2").arg(schermo).arg(atteso)));
}

void TestFinestraSchizzo::ogniStazioneDisegnata()
{
    // Two set-ups in one listing: a triangle at each station.
    QStringList righe = listatoDi(StazioneS1, {listato::rigaPuntoPolare("A", "50", "0")});
    // The second station is 200 m east of the first, and the points go opposite ways, A north of
    // S1 and B (200 gon) south of S2, so neither falls on a triangle.
    righe << QStringLiteral("Stazione: S2;   X=Nord: 1000,000;  Y=Est: 2200,000") << listato::rigaSeparatore()
          << listato::rigaPuntoPolare("B", "50", "200");
    const Disegno d = daListato(righe);
    QCOMPARE(d.quanteStazioni(), size_t(2));
    Vista v(QSizeF(480, 360));
    v.adatta(d.limiti());
    const QImage img = disegna(d, v);
    d.perOgniStazione([&](const Elemento &s) {
        // The triangle reaches 9 pixels above the station, 8 either side
        // and 5 below.
        const QPoint q = v.aSchermo(s.terreno).toPoint();
        // Only the 17 by 15 pixels around this station are searched, from 8 left to 8 right and
        // from 9 above to 5 below. Over the whole image, one triangle could stand in for a missing
        // one.
        const Macchia m = cerca(img.copy(QRect(q - QPoint(8, 9), QSize(17, 15))), RossoStazione);
        // Inside the lambda a failed check returns from the lambda only, so the remaining stations
        // are still examined.
        QVERIFY2(m.pixel > 40, qPrintable(QStringLiteral("%1: %2 pixel").arg(s.nome).arg(m.pixel)));
    });
}

void TestFinestraSchizzo::stazioneSolaVistaSensata()
{
    // One point: the fixed scale, the grid and the bar still drawn.
    const Disegno d = daListato({StazioneS1});
    Vista v(QSizeF(300, 200));
    v.adatta(d.limiti());
    // A single point has limits of zero width and height, and a scale worked out by dividing by
    // them would be infinite or not a number.
    QVERIFY(std::isfinite(v.scala()) && v.scala() > 0);
    const QImage img = disegna(d, v);
    const Macchia stazione = cerca(img, RossoStazione);
    QVERIFY(stazione.pixel > 20);
    // The image is 300 by 200, so its centre is (150, 100); the station must lie within 10 pixels
    // of it.
    QVERIFY(QRectF(140, 90, 20, 20).contains(QPointF(stazione.limiti.center().x(), stazione.limiti.top() + 9)));
    // The tolerance is tight because the grid's colour is pale: its channels are 35, 29 and 21
    // below white, so the default 40 would count white pixels as well.
    QVERIFY(cerca(img, QColor(0xdc, 0xe2, 0xea), 6).pixel > 100); // grid lines
}

void TestFinestraSchizzo::sopraIPuntiLeggibili_data()
{
    QTest::addColumn<int>("punti");
    QTest::addColumn<double>("lato"); // metres of the square they fill
    // More points than the image has pixels (480 × 360 = 172800), against a hundredth as many in
    // the next row. Both rows have the same density on the ground, 0.3 points per square metre.
    QTest::newRow("folla di punti") << 300000 << 1000.0;
    QTest::newRow("punti disegnati per intero") << 3000 << 100.0;
}

// The north arrow, the scale bar and the grid's values stay readable over a
// drawing that covers the whole window: no point shows through their
// backings, their dark strokes are there, and no name runs under them.
void TestFinestraSchizzo::sopraIPuntiLeggibili()
{
    QFETCH(int, punti);
    QFETCH(double, lato);
    Disegno d;
    // A fixed seed gives the same points in every run, so a failure can be repeated.
    QRandomGenerator caso(5);
    for (int i = 0; i < punti; ++i) {
        Elemento e;
        e.nome = QStringLiteral("P%1").arg(i);
        e.terreno = QPointF(caso.bounded(lato), caso.bounded(lato));
        d.punti.push_back(e);
    }
    Vista v(QSizeF(480, 360));
    v.adatta(d.limiti());
    // Fitted, the square is at most 360 pixels a side and cannot cover the 480 of the width.
    // Enlarged 1.6 times it can, provided the fit used at least 300 pixels, as 300 × 1.6 = 480.
    v.zoom(1.6, QPointF(240, 180)); // the points reach every edge
    const QImage img = disegna(d, v);
    // The layout alone, without painting. It must come from the same drawing and view as the
    // image, because its rectangles are used below as pixel positions in it.
    const Fotogramma f = componi(d, v);
    QVERIFY2(f.valoriGriglia.size() >= 4, qPrintable(QStringLiteral("%1 %2 %3")
                                                         .arg(f.valoriGriglia.size())
                                                         .arg(f.griglia.verticali.size())
                                                         .arg(f.griglia.orizzontali.size())));

    // The drawing is dense: blue almost everywhere outside the overlays.
    QVERIFY(cerca(img, BluPunto, 30).pixel > 480 * 360 / 10);
    const std::vector<QRectF> sopra = f.sopraposti();
    for (const QRectF &r : sopra) {
        // Shrunk by a pixel on each side, since the edge pixels of a backing may be only partly
        // covered and still show some blue. The intersection keeps the copy inside the image,
        // where an overlay might reach past the border.
        const QRect dentro = r.toAlignedRect().adjusted(1, 1, -1, -1) & img.rect();
        const QImage parte = img.copy(dentro);
        const QString dove =
            QStringLiteral("%1,%2 %3x%4").arg(dentro.x()).arg(dentro.y()).arg(dentro.width()).arg(dentro.height());
        QVERIFY2(cerca(parte, BluPunto, 30).pixel == 0, qPrintable(dove));
        int scuri = 0; // the strokes of the arrow, the bar and the values
        for (int y = 0; y < parte.height(); ++y)
            for (int x = 0; x < parte.width(); ++x)
                scuri += qGray(parte.pixel(x, y)) < 130;
        QVERIFY2(scuri > 3, qPrintable(dove));
        // Names are compared by their rectangles and not by colour: they are dark like the
        // overlays' own strokes, so the count above could not tell one from the other.
        for (const auto &e : f.etichette)
            QVERIFY2(!e.rettangolo.intersects(r), qPrintable(e.testo + QStringLiteral(" sotto ") + dove));
    }
}

void TestFinestraSchizzo::segueIlListato_data()
{
    QTest::addColumn<int>("foglio");
    QTest::newRow("Cartesiane -> Polari") << 0;
    QTest::newRow("Polari -> Cartesiane") << 1;
}

// Drives the worksheet through its own buttons and fields and reads the sketch after each step.
// The steps build on one another: the point added first is the unsaved work that makes opening a
// file ask for confirmation.
void TestFinestraSchizzo::segueIlListato()
{
    QFETCH(int, foglio);
    FoglioLavoro *f = fogli(foglio);
    QVERIFY(attivaFinestra(f));
    // scegliVoce fills the menu directly and skips the right click, so the policy that lets a
    // right click ask for the menu is checked separately.
    QCOMPARE(f->ListBox1->contextMenuPolicy(), Qt::CustomContextMenu);
    scegliVoce([f](QMenu &m) { f->costruisciMenuListato(m); }, QStringLiteral("Mostra schizzo"));
    FormSchizzo *s = f->findChild<FormSchizzo *>();
    QVERIFY(s && s->isVisible());
    QCOMPARE(s->windowTitle(), QStringLiteral("Schizzo"));
    QCOMPARE(s->parentWidget(), f);
    QVERIFY(s->Tela->disegno().punti.empty());
    // The note is there only while there is nothing to draw; it must be gone once the first point
    // is in.
    QVERIFY(!s->LabelNota->text().isEmpty());

    // "Nuovo Punto": the point is drawn at once.
    f->EditNomeStaz->setText(QStringLiteral("S1"));
    f->EditStazX->setText(QStringLiteral("1000"));
    f->EditStazY->setText(QStringLiteral("2000"));
    f->editNomePunto->setText(QStringLiteral("P1"));
    // Each worksheet takes the point in its own form, but both describe the same place: 100 m at
    // angle 0 from 1000, 2000 is 1100, 2000. That lets the checks below serve both rows.
    if (foglio == 0) {
        f->EditPuntoX->setText(QStringLiteral("1100"));
        f->EditPuntoY->setText(QStringLiteral("2000"));
    } else {
        f->EditDistanza->setText(QStringLiteral("100"));
        f->EditAngolo->setText(QStringLiteral("0"));
    }
    QTest::mouseClick(f->ButtonCalcola, Qt::LeftButton);
    QTest::mouseClick(f->LMDButton2, Qt::LeftButton);
    QCOMPARE(s->Tela->disegno().punti.size(), size_t(1));
    QCOMPARE(s->Tela->disegno().stazione.nome, QStringLiteral("S1"));
    QCOMPARE(s->Tela->disegno().punti[0].terreno, suTerreno(1100, 2000));
    QVERIFY(s->LabelNota->text().isEmpty());

    // "Apri": the file's points, fitted.
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("l.txt"));
    // The new points are thousands of metres from the one drawn before, so they can be inside the
    // window only if the view was fitted again.
    listato::salva(file, listatoDi(StazioneS1, {listato::rigaPuntoCartesiano("A", "0", "0"),
                                                listato::rigaPuntoCartesiano("B", "5000", "5000")}));
    dialoghiFile::impostaProssimoNome(file);
    // Over the unsaved points the worksheet asks first.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    QTest::mouseClick(f->BtnApri, Qt::LeftButton);
    // The queued answer has been used, which shows the worksheet did ask before replacing the
    // points.
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(s->Tela->disegno().punti.size(), size_t(2));
    const Vista &v = s->Tela->vista();
    for (const Elemento &e : s->Tela->disegno().punti)
        QVERIFY(QRectF(QPointF(0, 0), v.dimensione()).contains(v.aSchermo(e.terreno)));

    // "Nuova Stazione": nothing left to draw.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    QTest::mouseClick(f->LMDButton1, Qt::LeftButton);
    QVERIFY(s->Tela->disegno().punti.empty());
    QVERIFY(!s->Tela->disegno().haStazione);

    // The same window again, and it closes with its worksheet.
    QCOMPARE(FormSchizzo::mostraListato(f, f->ListBox1), s);
    f->hide();
    QVERIFY(!s->isVisible());
}

// The worksheets run modally; the sketch beside one must still take the
// mouse through the window system, where modality is enforced.
void TestFinestraSchizzo::inputMentreIlFoglioEModale()
{
    FoglioLavoro *f = FormCartPolar;
    f->ListBox1->imposta(listatoDi(StazioneS1, {listato::rigaPuntoPolare("P", "50", "100")}));
    bool fatto = false;
    QPointF prima, dopo;
    // mostraModale() does not return until the worksheet closes, so the work is queued beforehand
    // and runs once the modal loop is turning. Closing the worksheet at its end is what lets the
    // test go on.
    QTimer::singleShot(0, f, [&] {
        FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QWindow *w = s->windowHandle();
        // The events go to the top-level window, so the position on the canvas is converted to
        // that window's coordinates.
        const QPoint da = s->Tela->mapTo(s, QPoint(100, 100));
        prima = s->Tela->vista().centro();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, da);
        QTest::mouseMove(w, da + QPoint(40, 30));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, da + QPoint(40, 30));
        dopo = s->Tela->vista().centro();
        fatto = true;
        f->close();
    });
    f->mostraModale();
    // Shows that the queued steps ran to their end; otherwise two untouched positions would be
    // compared.
    QVERIFY(fatto);
    QVERIFY2(prima != dopo, "the drag did not reach the sketch");
}

void TestFinestraSchizzo::rotellaTrascinamentoEAdatta()
{
    FoglioLavoro *f = FormPolarCart;
    QVERIFY(attivaFinestra(f));
    f->ListBox1->imposta(listatoDi(StazioneS1, {listato::rigaPuntoPolare("P", "50", "100")}));
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    TelaSchizzo *t = s->Tela;
    const double scala = t->vista().scala();
    const QPointF puntatore(60, 50);
    // The ground under the pointer, taken before zooming: it must still be under the pointer
    // afterwards, which is what zooming about the pointer means.
    const QPointF sotto = t->vista().aTerreno(puntatore);

    ruota(t, puntatore, 2);
    // Each notch multiplies the scale by 1.25, so two give 1.5625. The margin is relative to the
    // starting scale, whose size depends on the fit.
    QVERIFY(std::abs(t->vista().scala() - scala * 1.25 * 1.25) < 1e-9 * scala);
    const QPointF ancora = t->vista().aSchermo(sotto);
    QVERIFY(std::abs(ancora.x() - puntatore.x()) < 1e-6 && std::abs(ancora.y() - puntatore.y()) < 1e-6);
    QVERIFY(t->vistaMossa());

    // A new point keeps the view the user chose.
    f->ListBox1->aggiungi(listato::rigaSeparatore());
    f->ListBox1->aggiungi(listato::rigaPuntoPolare("Q", "10", "0"));
    QCOMPARE(t->disegno().punti.size(), size_t(2));
    QVERIFY(std::abs(t->vista().scala() - scala * 1.25 * 1.25) < 1e-9 * scala);

    QTest::keyClick(s, Qt::Key_Home);
    QVERIFY(!t->vistaMossa());
    // Taken after Home, with both points in the drawing, as the value the button must bring back;
    // the scale at the start was fitted to a single point.
    const double adattata = t->vista().scala();

    const QPointF stazione = t->vista().aSchermo(t->disegno().stazione.terreno);
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(t, QPoint(80, 30));
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, QPoint(80, 30));
    const QPointF spostata = t->vista().aSchermo(t->disegno().stazione.terreno);
    // The drawing follows the pointer one to one: from (50, 50) to (80, 30) is 30 to the right and
    // 20 up, negative on screen.
    QCOMPARE(spostata - stazione, QPointF(30, -20));

    QTest::mouseClick(s->BtnAdatta, Qt::LeftButton);
    QVERIFY(!t->vistaMossa());
    QCOMPARE(t->vista().scala(), adattata);
}

void TestFinestraSchizzo::suggerimentoSulPunto()
{
    FoglioLavoro *f = FormCartPolar;
    QVERIFY(attivaFinestra(f));
    f->ListBox1->imposta(listatoDi(StazioneS1, {listato::rigaPuntoPolare("P7", "98,641", "150,0000")}));
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    TelaSchizzo *t = s->Tela;
    // Two pixels off the point's centre on purpose: the hint must appear near a point, not just
    // exactly on it.
    const QPoint sopra = t->vista().aSchermo(t->disegno().punti[0].terreno).toPoint() + QPoint(2, -1);
    QTest::mouseMove(t, sopra);
    QCOMPARE(t->suggerimento(), testoSuggerimento(t->disegno().punti[0]));
    // Fixed pieces of text as well, so the check does not rest only on testoSuggerimento, which
    // the comparison above uses for its expected value.
    QVERIFY(t->suggerimento().startsWith(QStringLiteral("P7\nX=Nord: ")));
    QVERIFY(t->suggerimento().endsWith(QStringLiteral("\nDistanza: 98,641\nAngolo: 150,0000")));
    QTest::mouseMove(t, sopra + QPoint(40, 40));
    QVERIFY(t->suggerimento().isEmpty());
}

void TestFinestraSchizzo::salvaImmagine_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("conTasti"); // Ctrl+S instead of the button
    QTest::addColumn<QSize>("pixel");   // asked for a PNG; empty: the window's, as proposed
    QTest::newRow("png") << "schizzo.png" << false << QSize();
    QTest::newRow("png di 1600 x 1200") << "schizzo.png" << false << QSize(1600, 1200);
    QTest::newRow("svg con Ctrl+S") << "schizzo.svg" << true << QSize();
    // The capital extension checks that the format is chosen whatever the case of the letters.
    QTest::newRow("pdf") << "schizzo.PDF" << false << QSize();
}

void TestFinestraSchizzo::salvaImmagine()
{
    QFETCH(QString, nome);
    QFETCH(bool, conTasti);
    QFETCH(QSize, pixel);
    FoglioLavoro *f = FormCartPolar;
    QVERIFY(attivaFinestra(f));
    f->ListBox1->imposta(listatoDi(StazioneS1, {listato::rigaPuntoPolare("Pilastro", "40", "120"),
                                                listato::rigaPuntoPolare("Spigolo", "70", "310")}));
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    QVERIFY(QTest::qWaitForWindowActive(s));

    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(nome);
    dialoghiFile::impostaProssimoNome(percorso);
    const bool png = nome.endsWith(QLatin1String(".png"));
    QSize proposta;
    // The size dialog opens inside the click or key press that saves, so its handler has to be in
    // place first. It is set for PNG only; for SVG and PDF it would wait for a dialog that these
    // rows do not expect.
    if (png)
        modali::quandoAperto([&](QWidget *w) {
            if (w->objectName() != QLatin1String("FormDimensioneImmagine"))
                return false;
            auto *larghezza = w->findChild<QSpinBox *>(QStringLiteral("SpinLarghezza"));
            auto *altezza = w->findChild<QSpinBox *>(QStringLiteral("SpinAltezza"));
            // Read before the values are replaced, so the proposal can be compared with the canvas
            // even in the row that asks for another size.
            proposta = QSize(larghezza->value(), altezza->value());
            if (!pixel.isEmpty()) {
                larghezza->setValue(pixel.width());
                altezza->setValue(pixel.height());
            }
            clic(w->findChild<QPushButton *>(QStringLiteral("BtnSalva")));
            return true;
        });
    if (conTasti)
        QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
    else
        QTest::mouseClick(s->BtnSalvaImmagine, Qt::LeftButton);
    const dialoghiFile::Richiesta r = dialoghiFile::ultimaRichiesta();
    QVERIFY(r.salvataggio);
    QCOMPARE(r.titolo, QStringLiteral("Salva immagine"));
    QVERIFY(r.filtro.contains(QStringLiteral("*.png")) && r.filtro.contains(QStringLiteral("*.svg")) &&
            r.filtro.contains(QStringLiteral("*.pdf")));
    QVERIFY(QFile::exists(percorso));

    const QStringList nomi{QStringLiteral("S1"), QStringLiteral("Pilastro"), QStringLiteral("Spigolo")};
    // The text after the last dot, in lower case: "schizzo.PDF" gives "pdf".
    const QString tipo = nome.section(QLatin1Char('.'), -1).toLower();
    if (tipo == QLatin1String("png")) {
        QVERIFY(modali::tuttiEseguiti());
        QCOMPARE(proposta, s->Tela->size());
        QImage img(percorso, "PNG");
        QCOMPARE(img.size(), pixel.isEmpty() ? s->Tela->size() : pixel);
        const Macchia stazione = cerca(img, RossoStazione);
        QVERIFY(stazione.pixel > 20);
        if (!pixel.isEmpty()) {
            // The same ground about the same centre, drawn larger: the two
            // points' dots (their names are black) lie k times as far from
            // the centre.
            const Macchia inFinestra = cerca(s->Tela->immagine(), BluPunto);
            const Macchia punti = cerca(img, BluPunto);
            const QPointF centro(img.width() / 2.0, img.height() / 2.0);
            const QPointF centroFinestra(s->Tela->width() / 2.0, s->Tela->height() / 2.0);
            // The smaller ratio is the one at which all the ground in the window still fits. For a
            // canvas of 800 by 500 and an image of 1600 by 1200, it is min(2, 2.4) = 2, and the
            // spare height shows extra ground.
            const double k =
                std::min(double(pixel.width()) / s->Tela->width(), double(pixel.height()) / s->Tela->height());
            const QPointF atteso = centro + (inFinestra.centro - centroFinestra) * k;
            // A dot's place is rounded to the pixel, in the window k times.
            QVERIFY2(QLineF(punti.centro, atteso).length() < 1 + k,
                     qPrintable(QStringLiteral("%1,%2").arg(punti.centro.x()).arg(punti.centro.y())));
        }
    } else if (tipo == QLatin1String("svg")) {
        QSvgRenderer svg(percorso);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox().size(), s->Tela->size());
        QImage img(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        // The image's memory starts undefined and an SVG may leave parts unpainted, so it needs a
        // plain background before the colour search.
        img.fill(Qt::white);
        QPainter p(&img);
        svg.render(&p);
        p.end();
        QVERIFY(cerca(img, RossoStazione).pixel > 20);
        QFile testo(percorso);
        QVERIFY(testo.open(QIODevice::ReadOnly));
        const QString contenuto = QString::fromUtf8(testo.readAll());
        // A name between > and < is the content of an element, so this also proves that names are
        // saved as text and not as outlines.
        for (const QString &n : nomi)
            QVERIFY2(contenuto.contains(QLatin1Char('>') + n + QLatin1Char('<')), qPrintable(n));
    } else {
        QProcess pdftotext;
        // The dash sends the extracted text to standard output, so no second file is needed.
        pdftotext.start(QStringLiteral("pdftotext"), {percorso, QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(30000), "pdftotext (poppler-utils) did not run");
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const QString &n : nomi)
            QVERIFY2(testo.contains(n), qPrintable(testo));
    }
}

void TestFinestraSchizzo::salvaEstensioneSconosciuta()
{
    FoglioLavoro *f = FormCartPolar;
    QVERIFY(attivaFinestra(f));
    f->ListBox1->imposta({StazioneS1});
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("schizzo.bmp"));
    dialoghiFile::impostaProssimoNome(percorso);
    // Answers the box that refuses the extension. cleanup() would report it if the box never came.
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    QTest::mouseClick(s->BtnSalvaImmagine, Qt::LeftButton);
    QVERIFY(messaggi::ultimoRiquadro().testo.contains(QStringLiteral(".png, .svg o .pdf")));
    QVERIFY(!QFile::exists(percorso));
    QVERIFY(s->isVisible());
}

void TestFinestraSchizzo::puntiDelDatabaseEvidenziati()
{
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    scriviDatabase({{"A", 0, 0, 1, ""}, {"B", 100, 0, 1, ""}, {"C", 0, 100, 1, ""}, {"D", 100, 100, 1, ""}});
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");
    QVERIFY(attivaFinestra(FormDBP));
    // Starts from no selection, so that just the two rows chosen here can end up highlighted.
    FormDBP->SGrid->selectionModel()->clearSelection();
    FormDBP->SGrid->selectionModel()->select(FormDBP->SGrid->model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FormDBP->SGrid->selectionModel()->select(FormDBP->SGrid->model()->index(3, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(FormDBP->SGrid->contextMenuPolicy(), Qt::CustomContextMenu);
    scegliVoce([](QMenu &m) { FormDBP->costruisciMenuGriglia(m); }, QStringLiteral("Mostra schizzo dei punti"));
    // Reset as soon as the sketch has its points; the checks below read only what it already
    // holds.
    database::impostaCartella({});
    FormSchizzo *s = FormDBP->findChild<FormSchizzo *>();
    QVERIFY(s && s->isVisible());

    const Disegno &d = s->Tela->disegno();
    QCOMPARE(d.punti.size(), size_t(4));
    QVERIFY(!d.haStazione);
    QStringList accesi;
    for (const Elemento &e : d.punti)
        if (e.evidenziato)
            accesi << e.nome;
    QCOMPARE(accesi, QStringList({QStringLiteral("B"), QStringLiteral("D")}));

    // The highlighted points are the red ones, north of the others.
    const QImage img = s->Tela->immagine();
    const Macchia rossi = cerca(img, RossoEvidenziato, 30);
    const Macchia blu = cerca(img, BluPunto, 30);
    QVERIFY(rossi.pixel > 20 && blu.pixel > 10);
    // B and D have X = 100 and A and C have X = 0, so the red pair must be clearly higher on
    // screen. Each pair has one point at Y = 0 and one at Y = 100, so their centres share the same
    // column.
    QVERIFY(rossi.centro.y() < blu.centro.y() - 50);
    QVERIFY(std::abs(rossi.centro.x() - blu.centro.x()) < 5);
    s->close();
}

// The database's sketch after each action on the grid: "Aggiungi",
// "Cancella", an import, another selection; the view the user chose stays.
void TestFinestraSchizzo::schizzoDelDatabaseSegueLaGriglia()
{
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    scriviDatabase({{"A", 0, 0, 1, ""}, {"B", 100, 0, 1, ""}, {"C", 0, 100, 1, ""}});
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");
    QVERIFY(attivaFinestra(FormDBP));
    FormDBP->SGrid->selezionaRiga(1);
    scegliVoce([](QMenu &m) { FormDBP->costruisciMenuGriglia(m); }, QStringLiteral("Mostra schizzo dei punti"));
    FormSchizzo *s = FormDBP->findChild<FormSchizzo *>();
    QVERIFY(s && s->isVisible());
    // In name order: "Cancella" moves the file's last record into the
    // deleted one's place.
    auto nomi = [s](bool soloAccesi) {
        // Reads the canvas afresh at each call, so the same lambda shows the state after every
        // action.
        QStringList n;
        for (const Elemento &e : s->Tela->disegno().punti)
            if (!soloAccesi || e.evidenziato)
                n << e.nome;
        n.sort();
        return n;
    };
    QCOMPARE(nomi(false), (QStringList{"A", "B", "C"}));
    QCOMPARE(nomi(true), QStringList{"B"});

    // Another selection: the old one is no longer red.
    FormDBP->SGrid->selezionaRiga(2);
    QCOMPARE(nomi(true), QStringList{"C"});
    QVERIFY(cerca(s->Tela->immagine(), RossoEvidenziato, 30).pixel > 20);

    // A view the user moved stays through the reloads.
    ruota(s->Tela, QPointF(100, 100), 2);
    // A copy, not a reference: the canvas's own view may change during the reloads, and this has
    // to keep the values from before.
    const Vista mossa = s->Tela->vista();

    modali::quandoAperto([](QWidget *w) {
        if (w != FormAggiungi)
            return false;
        FormAggiungi->EditNome->setText(QStringLiteral("N"));
        FormAggiungi->EditX->setText(QStringLiteral("50"));
        FormAggiungi->EditY->setText(QStringLiteral("50"));
        FormAggiungi->EditFoglio->setText(QStringLiteral("1"));
        // Queued before the click that confirms, because the question is asked while that click is
        // being handled.
        messaggi::impostaProssimaRisposta(QMessageBox::Yes);
        clic(FormAggiungi->BitBtn1);
        return true;
    });
    clic(FormDBP->BBtnAggiungi);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(nomi(false), (QStringList{"A", "B", "C", "N"}));
    QCOMPARE(s->Tela->vista().scala(), mossa.scala());
    QCOMPARE(s->Tela->vista().centro(), mossa.centro());

    FormDBP->SGrid->selezionaRiga(1);
    // The point just added may have changed the order of the rows, so the selected one is
    // confirmed to be B before it is deleted.
    QCOMPARE(FormDBP->SGrid->modello()->cella(FormDBP->SGrid->rigaSelezionata(), 0), QStringLiteral("B"));
    clic(FormDBP->BtnCancella);
    QCOMPARE(nomi(false), (QStringList{"A", "C", "N"}));
    // The reload selects the first row again, and the sketch shows it.
    QCOMPARE(nomi(true), (QStringList{FormDBP->SGrid->modello()->cella(FormDBP->SGrid->rigaSelezionata(), 0)}));

    const QString csv = cartella.filePath(QStringLiteral("nuovi.csv"));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("nome;x;y\nI1;10;20\nI2;30;40\n");
    // Closing writes out the buffered text; the import opens the file by name and would otherwise
    // find it empty.
    f.close();
    modali::quandoAperto([](QWidget *w) {
        auto *anteprima = qobject_cast<QDialog *>(w);
        if (!anteprima || w->objectName() != QLatin1String("FormAnteprimaImportazione"))
            return false;
        anteprima->accept();
        return true;
    });
    FormDBP->importaDaFile(csv);
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(nomi(false), (QStringList{"A", "C", "I1", "I2", "N"}));

    database::impostaCartella({});
    s->close();
}

// A database that cannot be opened is told by the same typed box as in the
// database window itself, and no sketch opens.
void TestFinestraSchizzo::databaseIlleggibileDettoComeAltrove()
{
    QTemporaryDir cartella;
    database::impostaCartella(cartella.path());
    scriviDatabase({{"A", 0, 0, 1, ""}});
    FormDBP->NomeChiamante = QStringLiteral("FormCartPolar");
    QVERIFY(attivaFinestra(FormDBP));
    // Changed only after the database window is open, so the window itself comes up normally and
    // the failure belongs to the sketch's own reading.
    database::impostaCartella(cartella.filePath(QStringLiteral("non/esiste")));
    messaggi::impostaProssimaRisposta(QMessageBox::Ok);
    scegliVoce([](QMenu &m) { FormDBP->costruisciMenuGriglia(m); }, QStringLiteral("Mostra schizzo dei punti"));
    database::impostaCartella({});
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(messaggi::ultimoRiquadro().titolo, QStringLiteral("Error"));
    QCOMPARE(messaggi::ultimoRiquadro().testo, QStringLiteral("Errore durante apertura file database"));
    FormSchizzo *s = FormDBP->findChild<FormSchizzo *>();
    // Either outcome is valid: no sketch was ever created, or one left from an earlier test exists
    // but stays hidden.
    QVERIFY(!s || !s->isVisible());
    FormDBP->hide();
}

ZEQ_TEST_MAIN(TestFinestraSchizzo)
#include "tst_finestraschizzo.moc"
