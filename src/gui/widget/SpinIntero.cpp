#include "gui/widget/SpinIntero.h"

#include "gui/widget/CifreESegni.h"
#include "numeri/NumeriTesto.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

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
    return cifreESegni::soloCifreESegni(testo) ? QValidator::Acceptable : QValidator::Invalid;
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
