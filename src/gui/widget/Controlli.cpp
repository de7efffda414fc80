#include "gui/widget/Controlli.h"

#include "base/Cp1252.h"
#include "gui/widget/Icone.h"
#include "gui/widget/Protezione.h"
#include "numeri/FiltroTasti.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QValidator>

namespace {

// The listing and database files store Windows-1252: refuse anything else at
// the keyboard and the clipboard rather than lose it later.
class ValidatoreCp1252 : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &testo, int &) const override { return cp1252::codificabile(testo) ? Acceptable : Invalid; }
};

} // namespace

Smussatura::Smussatura(const QString &nome, Forma forma, QWidget *genitore) : QFrame(genitore)
{
    setObjectName(nome);
    setFrameShape(forma == Forma::Cornice ? QFrame::Box : QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

PulsanteFigura::PulsanteFigura(const QString &nome, const QString &testo, const QString &icona, QWidget *genitore,
                               bool figuraSopra)
    : QPushButton(testo, genitore), m_figuraSopra(figuraSopra)
{
    setObjectName(nome);
    setIcon(icone::icona(icona));
    setIconSize(QSize(16, 16));
    setAutoDefault(false);
}

void PulsanteFigura::paintEvent(QPaintEvent *e)
{
    if (!m_figuraSopra) {
        QPushButton::paintEvent(e);
        return;
    }
    // Picture above the caption, 2 pixels apart, the pair centred.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);
    const int altezzaTesto = fontMetrics().height();
    const int alto = (height() - 16 - 2 - altezzaTesto) / 2;
    const QIcon::Mode modo = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&p, QRect((width() - 16) / 2, alto, 16, 16), Qt::AlignCenter, modo);
    p.drawItemText(QRect(0, alto + 18, width(), altezzaTesto), Qt::AlignHCenter | Qt::TextShowMnemonic, palette(),
                   isEnabled(), text(), QPalette::ButtonText);
}

PulsanteFigura *pulsanteChiudi(const QString &nome, QWidget *genitore)
{
    return new PulsanteFigura(nome, QStringLiteral("&Close"), QStringLiteral("chiudi"), genitore);
}

PulsanteIncavato::PulsanteIncavato(const QString &nome, const QString &testo, QWidget *genitore)
    : QPushButton(testo, genitore)
{
    setObjectName(nome);
    setAutoDefault(false);
}

void PulsanteIncavato::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    QRect r = rect();
    if (isDown())
        r.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    p.setPen(palette().color(QPalette::Light));
    p.drawText(r.translated(1, 1), flags, text());
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid));
    p.drawText(r, flags, text());
    if (hasFocus()) {
        QStyleOptionFocusRect fr;
        fr.initFrom(this);
        fr.rect = rect().adjusted(4, 4, -4, -4);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, fr);
    }
}

QPushButton *pulsante(const QString &nome, const QString &testo, QWidget *genitore)
{
    auto *b = new QPushButton(testo, genitore);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

CampoTesto::CampoTesto(const QString &nome, QWidget *genitore) : QLineEdit(genitore)
{
    setObjectName(nome);
    setValidator(new ValidatoreCp1252(this));
}

void CampoTesto::setTesto(const QString &testo)
{
    if (text() == testo)
        return;
    setText(testo);
    // Shown from its start, as a field shows a text it is given.
    setCursorPosition(0);
}

void CampoTesto::focusInEvent(QFocusEvent *e)
{
    const bool ritorno =
        m_ritornoFinestra && (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason);
    m_ritornoFinestra = false;
    QLineEdit::focusInEvent(e);
    // Select all on entry, unless a click places the caret or the focus only
    // comes back with its window or from a menu.
    if (e->reason() != Qt::MouseFocusReason && !ritorno)
        selectAll();
}

void CampoTesto::focusOutEvent(QFocusEvent *e)
{
    m_ritornoFinestra = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    QLineEdit::focusOutEvent(e);
}

void CampoTesto::showEvent(QShowEvent *e)
{
    // A window shown anew is entered afresh.
    m_ritornoFinestra = false;
    QLineEdit::showEvent(e);
}

void CampoTesto::keyPressEvent(QKeyEvent *e)
{
    if (!m_filtro || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }

    // The character the key types, as the filter sees it.  Keys that type
    // none (arrows, Delete, Home, End, Insert and their combinations) work as
    // in any field, whatever text the platform attaches to them (X11 gives
    // Delete "\x7f"); Ctrl with a letter types a control character, which
    // the filter drops, so the clipboard shortcuts do nothing here.
    QChar carattere;
    const int tasto = e->key();
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool senzaCarattere = tasto >= Qt::Key_Escape && tasto < Qt::Key_unknown;
    if (tasto == Qt::Key_Backspace)
        carattere = QChar(8);
    else if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)
        carattere = QChar(13);
    else if (tasto == Qt::Key_Escape)
        carattere = QChar(27);
    else if (ctrl && tasto >= Qt::Key_A && tasto <= Qt::Key_Z)
        carattere = QChar(tasto - Qt::Key_A + 1);
    else if (!senzaCarattere && !e->text().isEmpty())
        carattere = e->text().at(0);
    else {
        QLineEdit::keyPressEvent(e);
        return;
    }

    // A filter that fails types nothing; what it changed stays changed.
    QChar risultato;
    if (!protetto([&] { risultato = m_filtro(this, carattere); }) || risultato.isNull()) {
        e->accept();
        return;
    }
    if (risultato == carattere && !ctrl) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int codice = risultato == QChar(8) ? int(Qt::Key_Backspace) : int(risultato.unicode());
    QKeyEvent sostituto(QEvent::KeyPress, codice, Qt::NoModifier,
                        risultato == QChar(8) ? QString() : QString(risultato));
    QLineEdit::keyPressEvent(&sostituto);
    e->setAccepted(sostituto.isAccepted());
}

QChar filtroNumerico(CampoTesto *campo, QChar tasto)
{
    QString copia = campo->text();
    FiltraTasto(copia, tasto);
    if (copia != campo->text()) {
        campo->setTesto(copia);
        campo->setCursorPosition(0);
    }
    return tasto;
}

QLabel *etichetta(const QString &nome, const QString &testo, const QRect &geometria, const QFont &font,
                  QWidget *genitore, Qt::Alignment allineamento)
{
    auto *l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    l->setFont(font);
    l->setGeometry(geometria);
    l->setAlignment(allineamento);
    return l;
}
