#pragma once

#include <QSpinBox>

// Spin edit for a whole number.  Any number of digits, '+' and '-' may be
// typed; leaving the field brings the number into range, Enter does not (it
// goes to the dialog, whose OK reads the field as typed).  Page Up and Page
// Down step like the arrows.
class SpinIntero : public QSpinBox
{
    Q_OBJECT
public:
    SpinIntero(const QString &nome, QWidget *genitore);

    QString testo() const;
    void impostaTesto(const QString &testo);

protected:
    QValidator::State validate(QString &testo, int &posizione) const override;
    int valueFromText(const QString &testo) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;
};
