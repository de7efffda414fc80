/*
 * Builds the launcher: a fixed-size window laid out in pixels, with a title panel, two buttons
 * that open the worksheets, a close button and a context menu. Three small local widgets paint the
 * gradient, the title and the "Zeq" label. Clicks reach the form by signals, by the callback given
 * to the title panel and, for the web link, by an event filter. The handlers read the globals of
 * the other windows only when they run, so this window can be created before them. Closing passes
 * through closeEvent, where consentiUscita may refuse.
 */
#include "gui/app/FormMain.h"

#include "base/Costruzione.h"
#include "condiviso/DatabaseCondiviso.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/Applicazione.h"
#include "gui/database/AperturaCondivisa.h"
#include "gui/database/FormDBP.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/rilievo/ImportaStrumento.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Collocazione.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/Icone.h"
#include "gui/widget/Protezione.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QUrl>

TFormMain *FormMain = nullptr;

namespace {

// Square gradient: aqua in the middle fading to the button face at the edges,
// inside a single lowered bevel.
class Sfumatura : public QFrame
{
public:
    explicit Sfumatura(QWidget *genitore) : QFrame(genitore)
    {
        setObjectName(QStringLiteral("LMDFill1"));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        const QColor centro(0, 255, 255), bordo = palette().color(QPalette::Button);
        // Half the shorter side gives one step per pixel of inset; the minimum of 1 keeps the
        // divisions below valid when the area is empty.
        const int passi = std::max(1, std::min(r.width(), r.height()) / 2);
        for (int i = 0; i < passi; ++i) {
            const qreal t = qreal(i) / passi;
            // Each rectangle is painted over the one before, from the whole area inwards. For 295
            // by 135 pixels there are 67 steps: step 0 fills everything with the button colour,
            // and step 66 is inset by 145 and 66, leaving 5 by 3 pixels at 66/67 of the way to
            // aqua. Scaling the horizontal inset by the width makes both directions close in
            // together.
            p.fillRect(r.adjusted(i * r.width() / (2 * passi), i, -i * r.width() / (2 * passi), -i),
                       QColor::fromRgbF(bordo.redF() + (centro.redF() - bordo.redF()) * t,
                                        bordo.greenF() + (centro.greenF() - bordo.greenF()) * t,
                                        bordo.blueF() + (centro.blueF() - bordo.blueF()) * t));
        }
        QFrame::paintEvent(e);
    }
};

// The title panel: its own caption centred, a click opens the information box.
class PannelloTitolo : public QFrame
{
public:
    PannelloTitolo(QWidget *genitore, std::function<void()> clic) : QFrame(genitore), m_clic(std::move(clic))
    {
        setObjectName(QStringLiteral("Panel1"));
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setToolTip(QStringLiteral("Clicca per informazioni"));
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setFont(caratteri::font(QStringLiteral("Tahoma"), 19, true));
        p.setPen(QColor(128, 0, 0));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Ombrex " ZEQ_VERSIONE));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The widget that was pressed also gets the release, even outside its area; the position
        // test lets the user cancel a click by dragging off the panel.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            protetto(m_clic);
    }

private:
    std::function<void()> m_clic;
};

// "Zeq" in navy with a sunken white shadow.
class Etichetta3D : public QWidget
{
public:
    explicit Etichetta3D(QWidget *genitore) : QWidget(genitore) { setObjectName(QStringLiteral("LMDLabel1")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(caratteri::font(QStringLiteral("Arial Black"), 21, true, true));
        // Leaves 3 pixels free at the right and bottom for the copy shifted furthest: in a 71 by
        // 37 label the box is 68 by 34, and moved by 3 it still ends at the label's edge.
        const QRect r = rect().adjusted(0, 0, -3, -3);
        p.setPen(QColor(128, 128, 128));
        p.drawText(r.translated(-1, -1), Qt::AlignCenter, QStringLiteral("Zeq"));
        p.setPen(Qt::white);
        p.drawText(r.translated(3, 3), Qt::AlignCenter, QStringLiteral("Zeq"));
        // The navy copy is drawn last so that it lies over the grey one, up and to the left, and
        // the white one, down and to the right.
        p.setPen(QColor(0, 0, 128));
        p.drawText(r.translated(1, 1), Qt::AlignCenter, QStringLiteral("Zeq"));
    }
    // A click on the label is its own: it does not reach the panel.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
};

QToolButton *pulsanteVeloce(const QString &nome, const QString &testo, const QString &icona, const QRect &g,
                            QWidget *genitore)
{
    auto *b = new QToolButton(genitore);
    b->setObjectName(nome);
    b->setText(testo);
    b->setIcon(icone::icona(icona));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // Without focus, a click on the button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(caratteri::msSansSerif(13));
    b->setGeometry(g);
    return b;
}

} // namespace

TFormMain::TFormMain(QWidget *genitore) : QWidget(genitore, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Ombrex"));
    // The positions below are absolute pixels with no layout behind them, so they hold only for
    // this size.
    setFixedSize(313, 346);
    setFont(caratteri::msSansSerif(13));
    setAutoFillBackground(true);

    (new Smussatura(QStringLiteral("Bevel1"), Smussatura::Forma::Riquadro, this))->setGeometry(2, 3, 310, 340);

    // Sibling widgets stack in order of creation: the gradient must come before the two buttons
    // that lie on it, or it would cover them.
    auto *fill = new Sfumatura(this);
    fill->setGeometry(8, 120, 297, 137);

    SpeedButtonCartPolar =
        pulsanteVeloce(QStringLiteral("SpeedButtonCartPolar"), QStringLiteral("Cartesiane -> Polari"),
                       QStringLiteral("cartpolar"), QRect(40, 152, 233, 33), this);
    SpeedButtonPolarCart =
        pulsanteVeloce(QStringLiteral("SpeedButtonPolarCart"), QStringLiteral("Polari -> Cartesiane"),
                       QStringLiteral("polarcart"), QRect(40, 184, 233, 33), this);
    collega(SpeedButtonCartPolar, &QToolButton::clicked, this, &TFormMain::SpeedButtonCartPolarClick);
    collega(SpeedButtonPolarCart, &QToolButton::clicked, this, &TFormMain::SpeedButtonPolarCartClick);

    // Created before BitBtn1 for the same reason: the close button sits inside this panel's area.
    auto *backPanel = new QFrame(this);
    backPanel->setObjectName(QStringLiteral("LMDBackPanel1"));
    backPanel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    backPanel->setLineWidth(2);
    backPanel->setGeometry(24, 272, 265, 57);

    Panel1 = new PannelloTitolo(this, [this] { Panel1Click(); });
    Panel1->setGeometry(24, 16, 265, 105);
    (new Etichetta3D(Panel1))->setGeometry(96, 8, 71, 37);

    auto *link = new QLabel(Panel1);
    link->setObjectName(QStringLiteral("LMDSimpleLabel1"));
    link->setText(QStringLiteral(ZEQ_SITO));
    link->setFont(caratteri::font(QStringLiteral("Tahoma"), 13, true, false, true));
    link->setStyleSheet(QStringLiteral("color: blue"));
    link->setCursor(Qt::PointingHandCursor);
    link->setGeometry(24, 72, 218, 18);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release and recognises
    // the label by its object name; the two names must stay equal.
    link->installEventFilter(this);
    // No address of the maker's: no link.
    link->setVisible(!link->text().isEmpty());

    BitBtn1 = pulsanteChiudi(QStringLiteral("BitBtn1"), this);
    BitBtn1->setGeometry(112, 284, 89, 33);
    // The button goes through close(), so it meets the same question in closeEvent as the window's
    // own close control.
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

    AboutDlg1 = new AboutDlg(this);

    // Commands beyond the launcher's buttons sit in its context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *rilievo = new QAction(QStringLiteral("Rilievo celerimetrico…"), this);
    rilievo->setObjectName(QStringLiteral("AzioneRilievo"));
    // FormPolarCart is read when the command is chosen, not here: the worksheets do not exist yet
    // while this constructor runs.
    collega(rilievo, &QAction::triggered, this, [] { FormRilievo::mostraPer(FormPolarCart); });
    addAction(rilievo);
    auto *poligonale = new QAction(QStringLiteral("Poligonale…"), this);
    poligonale->setObjectName(QStringLiteral("AzionePoligonale"));
    collega(poligonale, &QAction::triggered, this, [this] { FormPoligonale::mostra(this, FormPolarCart); });
    addAction(poligonale);
    auto *strumento = new QAction(QStringLiteral("Importa dati strumento…"), this);
    strumento->setObjectName(QStringLiteral("AzioneDatiStrumento"));
    collega(strumento, &QAction::triggered, this, [] { importaStrumento::importa(FormPolarCart); });
    addAction(strumento);
    // The known points of the firm on a server, or back to this desk's file;
    // the database window shows whichever is in use.
    auto *condiviso = new QAction(QStringLiteral("Apri database condiviso…"), this);
    condiviso->setObjectName(QStringLiteral("AzioneDatabaseCondiviso"));
    collega(condiviso, &QAction::triggered, this, [this] {
        // The request comes first, and the database window is refreshed only if it succeeded and
        // the window is on view; a hidden one is left alone.
        if (aperturaCondivisa::chiediEApri(this) && FormDBP->isVisible())
            FormDBP->FormShow();
    });
    addAction(condiviso);
    auto *locale = new QAction(QStringLiteral("Apri database locale"), this);
    locale->setObjectName(QStringLiteral("AzioneDatabaseLocale"));
    collega(locale, &QAction::triggered, this, [] {
        // The switch back to the file must precede FormShow, so that a visible database window is
        // refreshed with the local source already in use.
        condiviso::tornaAlFile();
        if (FormDBP->isVisible())
            FormDBP->FormShow();
    });
    addAction(locale);

    FormCreate();
}

bool TFormMain::eventFilter(QObject *o, QEvent *e)
{
    if (o->objectName() == QLatin1String("LMDSimpleLabel1") && e->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(QStringLiteral(ZEQ_SITO)));
        // Returning true ends the event here. Passed on, the release would travel from the label
        // to the title panel beneath it and open the information box as well.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TFormMain::FormCreate()
{
    // Replaces the short title set at the start of the constructor with the one that carries the
    // version.
    setWindowTitle(Applicazione::Titolo);
}

void TFormMain::showEvent(QShowEvent *e)
{
    // Centred on the desktop the first time it is shown.
    if (!m_posizionata) {
        centraSulloSchermo(this);
        // Later showings skip the centring, so the window stays where the user has moved it.
        m_posizionata = true;
    }
    QWidget::showEvent(e);
}

void TFormMain::closeEvent(QCloseEvent *e)
{
    // The member is set by creaFinestreProgramma; while it is empty the window closes without
    // asking. A false answer ignores the event, which keeps the window open.
    if (consentiUscita && !consentiUscita()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TFormMain::SpeedButtonCartPolarClick()
{
    FormCartPolar->mostraModale();
}

void TFormMain::SpeedButtonPolarCartClick()
{
    FormPolarCart->mostraModale();
}

void TFormMain::Panel1Click()
{
    // The one dialog made in the constructor is reused for each click, and exec() returns only
    // when it has been closed.
    AboutDlg1->exec();
}
