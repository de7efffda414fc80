#pragma once

// Small controls the windows are built from, each the Qt stand-in for a
// control of the original Windows design: bevels, picture buttons, buttons
// with engraved captions, edit fields and right-aligned labels.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

// A bevel: a frame or a lowered box drawn around other controls.
class Smussatura : public QFrame
{
    Q_OBJECT
public:
    enum class Forma { Cornice, Riquadro };
    Smussatura(const QString &nome, Forma forma, QWidget *genitore);
};

// A push button with a 16 x 16 picture beside (or above) its caption.  Never
// a default button: Enter in a field presses nothing.
class PulsanteFigura : public QPushButton
{
    Q_OBJECT
public:
    PulsanteFigura(const QString &nome, const QString &testo, const QString &icona, QWidget *genitore,
                   bool figuraSopra = false);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool m_figuraSopra;
};

// The standard "&Close" button with its door picture.
PulsanteFigura *pulsanteChiudi(const QString &nome, QWidget *genitore);

// A button whose caption looks engraved into its face.
class PulsanteIncavato : public QPushButton
{
    Q_OBJECT
public:
    PulsanteIncavato(const QString &nome, const QString &testo, QWidget *genitore);

protected:
    void paintEvent(QPaintEvent *e) override;
};

// A plain push button that is never a default button.
QPushButton *pulsante(const QString &nome, const QString &testo, QWidget *genitore);

// A single-line edit field.  Setting the text leaves an equal text alone (so
// caret and selection stay) and shows a new one from its start; entry by
// anything but a click selects the whole text,
// and only characters that Windows-1252 can store are accepted.  A key
// filter, when set, sees every typed character first.
class CampoTesto : public QLineEdit
{
    Q_OBJECT
public:
    CampoTesto(const QString &nome, QWidget *genitore);

    void setTesto(const QString &testo);

    // Returns the character to type (a null QChar drops the key).
    using Filtro = std::function<QChar(CampoTesto *campo, QChar carattere)>;
    void impostaFiltro(Filtro filtro) { m_filtro = std::move(filtro); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    Filtro m_filtro;
    // The focus left with its window or for a menu: coming back is no entry.
    bool m_ritornoFinestra = false;
};

// The numeric key filter as a field applies it: runs FiltraTasto on a copy
// of the text, writes the copy back only when it changed (caret to the start,
// nothing selected) and returns the character to type.
QChar filtroNumerico(CampoTesto *campo, QChar tasto);

// A label whose text keeps its right edge in place.
QLabel *etichetta(const QString &nome, const QString &testo, const QRect &geometria, const QFont &font,
                  QWidget *genitore, Qt::Alignment allineamento = Qt::AlignRight | Qt::AlignTop);
