// "Esporta in scala…" of the sketch window: a sheet at a map scale on A4 or
// A3, portrait or landscape, read back with readers that are not ours
// (pdftotext -bbox for the PDF, the SVG's own text): points 10 m apart on
// the ground are 10 m / scale apart on the paper.
#include "Ambiente.h"
#include "LetturaFoglio.h"
#include "Modali.h"
#include "SchizzoInScala.h"
#include "gui/app/Finestre.h"
#include "gui/fogli/FoglioLavoro.h"
#include "gui/schizzo/FormEsportaInScala.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The SVG's text elements at their x and y, in the page's millimetres
// (width and height are given in mm, the view box in its own units).
Lettura leggiSvg(const QString &percorso)
{
    Lettura l;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return l;
    const QString svg = QString::fromUtf8(f.readAll());
    const QRegularExpression dim(
        QStringLiteral(R"re(width="([0-9.]+)mm"\s+height="([0-9.]+)mm"\s+viewBox="0 0 ([0-9.]+) ([0-9.]+)")re"));
    const QRegularExpressionMatch m = dim.match(svg);
    if (!m.hasMatch())
        return l;
    l.foglio = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    const double kx = l.foglio.width() / m.captured(3).toDouble(), ky = l.foglio.height() / m.captured(4).toDouble();
    // Text inside a group with a translation only (names are never turned).
    const QRegularExpression gruppo(
        QStringLiteral(
            R"re(<g [^>]*transform="matrix\(1,0,0,1,([-0-9.e]+),([-0-9.e]+)\)"[^>]*>((?:(?!</g>).)*)</g>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression testo(
        QStringLiteral(R"re(<text[^>]* x="([-0-9.e]+)" y="([-0-9.e]+)"[^>]*>([^<]*)</text>)re"));
    for (auto g = gruppo.globalMatch(svg); g.hasNext();) {
        const QRegularExpressionMatch mg = g.next();
        const QPointF spostamento(mg.captured(1).toDouble(), mg.captured(2).toDouble());
        for (auto t = testo.globalMatch(mg.captured(3)); t.hasNext();) {
            const QRegularExpressionMatch mt = t.next();
            const QPointF p = spostamento + QPointF(mt.captured(1).toDouble(), mt.captured(2).toDouble());
            l.parole[mt.captured(3).trimmed()] = QPointF(p.x() * kx, p.y() * ky);
        }
    }
    return l;
}

} // namespace

class TestEsportaInScala : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void distanzeSullaCarta_data();
    void distanzeSullaCarta();
    void scalaIllegibileRifiutata();
};

void TestEsportaInScala::cleanup()
{
    QCOMPARE(messaggi::risposteInAttesa(), 0);
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    FormCartPolar->ListBox1->svuota();
    FormCartPolar->RigaStazione.clear();
    FormCartPolar->hide();
}

void TestEsportaInScala::distanzeSullaCarta_data()
{
    QTest::addColumn<QString>("scala");
    QTest::addColumn<int>("carta");        // 0 A4, 1 A3
    QTest::addColumn<int>("orientamento"); // 0 portrait, 1 landscape
    QTest::addColumn<QString>("formato");
    QTest::addColumn<double>("mmAttesi"); // 10 m on the paper
    QTest::addColumn<QSizeF>("foglio");
    QTest::newRow("1:500 A4 verticale PDF") << "1:500" << 0 << 0 << "pdf" << 20.0 << QSizeF(210, 297);
    QTest::newRow("1:500 A4 orizzontale PDF") << "1:500" << 0 << 1 << "pdf" << 20.0 << QSizeF(297, 210);
    QTest::newRow("1:500 A3 verticale PDF") << "1:500" << 1 << 0 << "pdf" << 20.0 << QSizeF(297, 420);
    QTest::newRow("1:500 A3 orizzontale PDF") << "1:500" << 1 << 1 << "pdf" << 20.0 << QSizeF(420, 297);
    QTest::newRow("1:500 A4 verticale SVG") << "1:500" << 0 << 0 << "svg" << 20.0 << QSizeF(210, 297);
    QTest::newRow("1:200 A3 orizzontale SVG") << "1:200" << 1 << 1 << "svg" << 50.0 << QSizeF(420, 297);
    QTest::newRow("1:1000 A4 PDF") << "1:1000" << 0 << 0 << "pdf" << 10.0 << QSizeF(210, 297);
    QTest::newRow("1:250 scritta A4 PDF") << "1:250" << 0 << 1 << "pdf" << 40.0 << QSizeF(297, 210);
}

void TestEsportaInScala::distanzeSullaCarta()
{
    QFETCH(QString, scala);
    QFETCH(int, carta);
    QFETCH(int, orientamento);
    QFETCH(QString, formato);
    QFETCH(double, mmAttesi);
    QFETCH(QSizeF, foglio);

    FoglioLavoro *f = FormCartPolar;
    QVERIFY(attivaFinestra(f));
    // PA to PB: 10 m east; PA to PC: 10 m north.
    puntiDieciMetri(f, "PA", "PB", "PC");
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    QVERIFY(QTest::qWaitForWindowActive(s));

    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("foglio.") + formato);
    QString titolo;
    modali::quandoAperto([&](QWidget *w) {
        auto *d = qobject_cast<FormEsportaInScala *>(w);
        if (!d)
            return false;
        titolo = d->EditTitolo->text();
        d->ComboScala->setCurrentText(scala);
        d->ComboCarta->setCurrentIndex(carta);
        d->ComboOrientamento->setCurrentIndex(orientamento);
        dialoghiFile::impostaProssimoNome(percorso);
        clic(d->BtnEsporta);
        return true;
    });
    QVERIFY(comandoDelMenu(s, QStringLiteral("Esporta in scala…")));
    QVERIFY(modali::tuttiEseguiti());
    QCOMPARE(titolo, QStringLiteral("Stazione S1"));
    QCOMPARE(dialoghiFile::ultimaRichiesta().titolo, QStringLiteral("Esporta in scala"));
    QVERIFY(QFile::exists(percorso));

    const Lettura l = formato == QLatin1String("pdf") ? leggiPdf(percorso) : leggiSvg(percorso);
    QVERIFY2(std::abs(l.foglio.width() - foglio.width()) < 0.5 && std::abs(l.foglio.height() - foglio.height()) < 0.5,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(l.foglio.width()).arg(l.foglio.height())));
    for (const char *n : {"PA", "PB", "PC", "S1"})
        QVERIFY2(l.parole.count(QString::fromLatin1(n)), n);
    // The title block names the scale.
    QVERIFY(std::any_of(l.parole.begin(), l.parole.end(), [&](const auto &p) { return p.first.contains(scala); }));
    const QPointF a = l.parole.at(QStringLiteral("PA")), b = l.parole.at(QStringLiteral("PB")),
                  c = l.parole.at(QStringLiteral("PC"));
    // A hundredth of a millimetre: far below what a ruler reads.
    const double est = b.x() - a.x(), nord = a.y() - c.y();
    qInfo("%s: 10 m east %.4f mm, 10 m north %.4f mm (expected %.4f)", QTest::currentDataTag(), est, nord, mmAttesi);
    QVERIFY2(std::abs(est - mmAttesi) < 0.01, qPrintable(QString::number(est, 'f', 4)));
    QVERIFY2(std::abs(nord - mmAttesi) < 0.01, qPrintable(QString::number(nord, 'f', 4)));
    QVERIFY(std::abs(b.y() - a.y()) < 0.01 && std::abs(c.x() - a.x()) < 0.01);
    s->close();
}

// A scale that cannot be read is refused with its reason; nothing is asked
// or written, and the dialog waits for a better one.
void TestEsportaInScala::scalaIllegibileRifiutata()
{
    FoglioLavoro *f = FormCartPolar;
    QVERIFY(attivaFinestra(f));
    f->ListBox1->imposta({QStringLiteral("Stazione: S1;   X=Nord: 0,000;  Y=Est: 0,000")});
    FormSchizzo *s = FormSchizzo::mostraListato(f, f->ListBox1);
    bool rimastoAperto = false;
    modali::quandoAperto([&](QWidget *w) {
        auto *d = qobject_cast<FormEsportaInScala *>(w);
        if (!d)
            return false;
        d->ComboScala->setCurrentText(QStringLiteral("1:zero"));
        messaggi::impostaProssimaRisposta(QMessageBox::Ok);
        clic(d->BtnEsporta);
        rimastoAperto = d->isVisible();
        clic(d->BtnAnnulla);
        return true;
    });
    QVERIFY(comandoDelMenu(s, QStringLiteral("Esporta in scala…")));
    QVERIFY(modali::tuttiEseguiti());
    QVERIFY(rimastoAperto);
    QVERIFY(messaggi::ultimoRiquadro().testo.startsWith(QStringLiteral("Scala non valida")));
    QCOMPARE(dialoghiFile::nomiInAttesa(), 0);
    s->close();
}

ZEQ_TEST_MAIN(TestEsportaInScala)
#include "tst_esportainscala.moc"
