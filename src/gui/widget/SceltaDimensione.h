#pragma once

#include <QComboBox>
#include <functional>

class QFocusEvent;

// Font-size picker that follows a font picker: its list holds the sizes of
// the chosen font, and only digits, '+' and '-' are typed, nothing at all
// while no font is chosen.  A number missing or outside 1 to 999 becomes 10
// when the font changes and when the field is left.
class SceltaDimensione : public QComboBox
{
    Q_OBJECT
public:
    SceltaDimensione(const QString &nome, QWidget *genitore);

    // The sizes a font offers, in ascending order; the print settings give
    // the printer's.
    using Dimensioni = std::function<QList<int>(const QString &carattere)>;
    void impostaDimensioni(Dimensioni dimensioni);

    void seguiCarattere(const QString &carattere);
    void impostaDimensione(int punti);
    // The field read as a whole number; -1 when it holds none.
    qint32 numero() const;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void mostra(int punti);
    bool m_conCarattere = false;
    Dimensioni m_dimensioni;
};
