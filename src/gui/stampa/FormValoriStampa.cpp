#include "stampa/FormValoriStampa.h"

#include "widget/Caratteri.h"
#include "widget/Icone.h"
#include "numeri/NumeriTesto.h"
#include "stampa/PaginaStampa.h"
#include "widget/Protezione.h"
#include "stampa/Stampante.h"
#include "widget/Suggerimenti.h"
#include "stampa/ValoriStampa.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionComboBox>

TFormValoriStampa *FormValoriStampa = nullptr;

namespace {

const QRegularExpression SoloCifreESegni(QStringLiteral("[0-9+-]*"));

bool soloCifreESegni(const QString &testo)
{
    return SoloCifreESegni
               .match(testo, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
               .capturedLength() == testo.size();
}

// The small symbol before a scalable (TrueType-like) font's name.
QIcon simboloScalabile()
{
    QPixmap pm(16, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(caratteri::famigliaDisponibile(QStringLiteral("Arial")));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::gray);
    p.drawText(QRect(0, 0, 12, 12), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
    p.setPen(Qt::black);
    p.drawText(QRect(4, 1, 12, 11), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
    return QIcon(pm);
}

QIcon campione(stampa::Colore c)
{
    QPixmap pm(20, 12);
    QPainter p(&pm);
    p.fillRect(pm.rect(), stampante::coloreDi(c));
    p.setPen(Qt::black);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

} // namespace

SceltaCarattere::SceltaCarattere(const QString &nome, QWidget *genitore) : QComboBox(genitore)
{
    setObjectName(nome);
    setEditable(false);
    setMaxVisibleItems(16);
    const QIcon simbolo = simboloScalabile();
    for (const QString &carattere : stampante::caratteri()) {
        const bool scalabile = QFontDatabase::isScalable(stampante::famigliaEffettiva(carattere));
        addItem(scalabile ? simbolo : QIcon(), carattere);
        // Set in full, so nothing of the window's bold font shows through.
        QFont proprio(carattere);
        proprio.setPixelSize(13);
        proprio.setWeight(QFont::Normal);
        proprio.setItalic(false);
        setItemData(count() - 1, proprio, Qt::FontRole);
    }
    // Adding the first entry selects it; the start-up selection is made later.
    setCurrentIndex(-1);
}

bool SceltaCarattere::event(QEvent *e)
{
    // The chosen name cut by the field's width: a hint with the whole name.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && testoTagliato()) {
        suggerimenti::mostra(static_cast<QHelpEvent *>(e)->globalPos(), currentText(), this);
        return true;
    }
    return QComboBox::event(e);
}

bool SceltaCarattere::testoTagliato() const
{
    QStyleOptionComboBox opzione;
    initStyleOption(&opzione);
    QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opzione, QStyle::SC_ComboBoxEditField, this);
    if (!opzione.currentIcon.isNull())
        campo.setLeft(campo.left() + iconSize().width() + 4);
    return fontMetrics().horizontalAdvance(currentText()) > campo.width();
}

SceltaDimensione::SceltaDimensione(const QString &nome, QWidget *genitore) : QComboBox(genitore)
{
    setObjectName(nome);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setValidator(new QRegularExpressionValidator(SoloCifreESegni, this));
    lineEdit()->setReadOnly(true);
}

void SceltaDimensione::seguiCarattere(const QString &carattere)
{
    const std::optional<qint32> prima = numeri::intero(currentText());
    m_conCarattere = !carattere.isEmpty();
    clear();
    lineEdit()->setReadOnly(!m_conCarattere);
    if (!m_conCarattere)
        return;
    for (int d : stampante::dimensioni(carattere))
        addItem(QString::number(d));
    mostra(prima && *prima > 0 && *prima < 1000 ? *prima : 10);
}

void SceltaDimensione::impostaDimensione(int punti)
{
    if (m_conCarattere)
        mostra(punti);
}

void SceltaDimensione::mostra(int punti)
{
    const QString testo = QString::number(punti);
    const int i = findText(testo);
    setCurrentIndex(i);
    if (i < 0)
        setEditText(testo);
}

qint32 SceltaDimensione::numero() const
{
    return numeri::intero(currentText()).value_or(-1);
}

void SceltaDimensione::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // Opening the list or another window does not leave the field.
    if (!m_conCarattere || e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    const std::optional<qint32> n = numeri::intero(currentText());
    if (!n || *n <= 0 || *n >= 1000)
        mostra(10);
}

SceltaColore::SceltaColore(const QString &nome, QWidget *genitore) : QComboBox(genitore)
{
    setObjectName(nome);
    setEditable(false);
    setMaxVisibleItems(16);
    setIconSize(QSize(20, 12));
    for (const stampa::ColoreBase &c : stampa::ColoriBase)
        addItem(campione(c.valore), QString::fromLatin1(c.nome), static_cast<qint32>(c.valore));
}

void SceltaColore::impostaColore(qint32 colore)
{
    setCurrentIndex(findData(colore));
}

qint32 SceltaColore::colore() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

SpinIntero::SpinIntero(const QString &nome, QWidget *genitore) : QSpinBox(genitore)
{
    setObjectName(nome);
}

QString SpinIntero::testo() const
{
    return lineEdit()->text();
}

void SpinIntero::impostaTesto(const QString &testo)
{
    lineEdit()->setText(testo);
}

QValidator::State SpinIntero::validate(QString &testo, int &) const
{
    // Out-of-range numbers may be typed: leaving the field corrects them,
    // Enter keeps them for OK to read.
    return soloCifreESegni(testo) ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinIntero::valueFromText(const QString &testo) const
{
    return numeri::intero(testo).value_or(0);
}

void SpinIntero::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // To the dialog's default button, with the text as typed.
        e->ignore();
        return;
    case Qt::Key_PageUp:
        stepBy(1);
        e->accept();
        return;
    case Qt::Key_PageDown:
        stepBy(-1);
        e->accept();
        return;
    default:
        QSpinBox::keyPressEvent(e);
    }
}

void SpinIntero::focusOutEvent(QFocusEvent *e)
{
    // Only leaving the field brings its number into range: the window going
    // (OK, another window) keeps the number as it was stored.
    const QString testo = lineEdit()->text();
    QSpinBox::focusOutEvent(e);
    if ((e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) &&
        lineEdit()->text() != testo)
        lineEdit()->setText(testo);
}

void SpinIntero::showEvent(QShowEvent *e)
{
    // QSpinBox rewrites its text from the value, held within 0 to 1000, at
    // every showing; a number confirmed with Enter beyond the range is shown
    // as it was stored.
    const QString testo = lineEdit()->text();
    QSpinBox::showEvent(e);
    if (lineEdit()->text() != testo)
        lineEdit()->setText(testo);
}

TFormValoriStampa::TFormValoriStampa(QWidget *genitore) : QDialog(genitore), m_cornice(QRect(223, 250, 350, 188))
{
    setObjectName(QStringLiteral("FormValoriStampa"));
    setWindowTitle(QStringLiteral("Valori Stampa"));
    setFont(caratteri::msSansSerif(11, true));
    setAutoFillBackground(true);
    m_cornice.applica(this);

    auto etichetta = [this](const char *nome, const char *testo, int x, int y) {
        auto *l = new QLabel(QLatin1String(testo), this);
        l->setObjectName(QLatin1String(nome));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label1 = etichetta("Label1", "Font", 16, 8);
    Label3 = etichetta("Label3", "Size", 176, 8);
    Label2 = etichetta("Label2", "Color", 16, 56);
    Label4 = etichetta("Label4", "Interlinea", 176, 56);

    EditFont = new SceltaCarattere(QStringLiteral("EditFont"), this);
    EditFont->setGeometry(16, 24, 145, 20);
    suggerimenti::testoInteroCelle(EditFont->view());
    EditSize = new SceltaDimensione(QStringLiteral("EditSize"), this);
    EditSize->setGeometry(176, 24, 145, 21);
    EditColor = new SceltaColore(QStringLiteral("EditColor"), this);
    EditColor->setGeometry(16, 72, 145, 21);
    EditInterlinea = new SpinIntero(QStringLiteral("EditInterlinea"), this);
    EditInterlinea->setGeometry(176, 72, 145, 21);
    EditInterlinea->setRange(0, 1000);
    EditInterlinea->setSingleStep(10);
    EditInterlinea->setValue(100);

    BitBtn1 = new QPushButton(icone::icona(QStringLiteral("spunta")), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIconSize(QSize(16, 16));
    BitBtn1->setGeometry(128, 112, 75, 25);
    BitBtn1->setDefault(true);

    setTabOrder(EditFont, EditSize);
    setTabOrder(EditSize, EditColor);
    setTabOrder(EditColor, EditInterlinea);
    setTabOrder(EditInterlinea, BitBtn1);

    collega(EditFont, &QComboBox::currentIndexChanged, this,
            [this] { EditSize->seguiCarattere(EditFont->currentText()); });
    collega(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });

    FormCreate();
}

void TFormValoriStampa::FormCreate()
{
    EditFont->setCurrentIndex(EditFont->findText(QStringLiteral("Arial"), Qt::MatchFixedString));
    EditSize->impostaDimensione(14);
    EditColor->impostaColore(0);
}

void TFormValoriStampa::BitBtn1Click()
{
    ValoriStampa.Font = EditFont->currentText();
    ValoriStampa.Size = EditSize->numero();
    ValoriStampa.Color = EditColor->colore();
    if (EditInterlinea->testo().isEmpty())
        EditInterlinea->impostaTesto(QStringLiteral("0"));
    const std::optional<qint32> interlinea = numeri::intero(EditInterlinea->testo());
    if (!interlinea)
        EditInterlinea->impostaTesto(QStringLiteral("0"));
    ValoriStampa.Interlinea = interlinea.value_or(0);
}

void TFormValoriStampa::keyPressEvent(QKeyEvent *e)
{
    // No cancel button, so Escape closes nothing; only the frame does.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
