#pragma once

#include "widget/CorniceEsterna.h"

#include <QComboBox>
#include <QDialog>
#include <QSpinBox>

class QLabel;
class QPushButton;

// Font-name picker: the default printer's fonts, each drawn in its own
// typeface; a drop-down list, nothing is typed.  Empty text while none is
// chosen.
class SceltaCarattere : public QComboBox
{
    Q_OBJECT
public:
    SceltaCarattere(const QString &nome, QWidget *genitore);

    // Whether the field shows less than the whole chosen name.
    bool testoTagliato() const;

protected:
    bool event(QEvent *e) override;
};

// Font-size picker that follows a font picker: its list holds the sizes of
// the chosen font, and only digits, '+' and '-' are typed, nothing at all
// while no font is chosen.  A number missing or outside 1 to 999 becomes 10
// when the font changes and when the field is left.
class SceltaDimensione : public QComboBox
{
    Q_OBJECT
public:
    SceltaDimensione(const QString &nome, QWidget *genitore);

    void seguiCarattere(const QString &carattere);
    void impostaDimensione(int punti);
    // The field read as a whole number; -1 when it holds none.
    qint32 numero() const;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void mostra(int punti);
    bool m_conCarattere = false;
};

// Colour picker: the sixteen basic colours, a swatch and the name each.
class SceltaColore : public QComboBox
{
    Q_OBJECT
public:
    SceltaColore(const QString &nome, QWidget *genitore);

    void impostaColore(qint32 colore);
    // The selected colour's value; -1 when none is selected.
    qint32 colore() const;
};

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

// "Valori Stampa": typeface, size, colour and line spacing of printed
// listings.  OK stores them into ValoriStampa; closing by the frame leaves
// ValoriStampa as it was.  Created once at start-up, hidden when closed.
class TFormValoriStampa : public QDialog
{
    Q_OBJECT
public:
    explicit TFormValoriStampa(QWidget *genitore);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    SceltaCarattere *EditFont;
    SceltaDimensione *EditSize;
    SceltaColore *EditColor;
    SpinIntero *EditInterlinea;
    QPushButton *BitBtn1;

    void FormCreate();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    CorniceEsterna m_cornice;
};

extern TFormValoriStampa *FormValoriStampa;
