#pragma once

#include <QComboBox>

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
