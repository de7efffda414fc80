#pragma once

#include <QComboBox>

// Font-name picker: the fonts it is given (the print settings give the
// default printer's), each drawn in its own typeface; a drop-down list,
// nothing is typed.  Empty text while none is chosen.
class SceltaCarattere : public QComboBox
{
    Q_OBJECT
public:
    SceltaCarattere(const QString &nome, QWidget *genitore);

    // The names listed, in order.
    QStringList caratteri() const;
    // Lists these names instead, none chosen.
    void impostaCaratteri(const QStringList &caratteri);

    // Whether the field shows less than the whole chosen name.
    bool testoTagliato() const;

protected:
    bool event(QEvent *e) override;
};
