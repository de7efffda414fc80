#pragma once

#include <QComboBox>

// Colour picker: the colours it is given (the print settings give the
// sixteen basic ones), a swatch and the name each.  A colour's value holds
// red in the lowest byte, green in the next, blue in the third.
class SceltaColore : public QComboBox
{
    Q_OBJECT
public:
    SceltaColore(const QString &nome, QWidget *genitore);

    struct Colore
    {
        QString nome;
        qint32 valore;
    };
    void impostaColori(const QList<Colore> &colori);

    void impostaColore(qint32 colore);
    // The selected colour's value; -1 when none is selected.
    qint32 colore() const;
};
