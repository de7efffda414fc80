#pragma once

#include "schizzo/Schizzo.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Esporta in scala" and "Stampa in scala": the map scale, the paper and
// its orientation, and the title of a sheet showing the sketch's view to
// scale, for a file or for the default printer.
class FormEsportaInScala : public QDialog
{
    Q_OBJECT
public:
    // centro: the ground at the middle of the sheet; titolo: proposed for
    // the title block.
    enum class Uso { Esporta, Stampa };
    FormEsportaInScala(QPointF centro, const QString &titolo, QWidget *genitore, Uso uso = Uso::Esporta);

    QComboBox *ComboScala;
    QComboBox *ComboCarta;
    QComboBox *ComboOrientamento;
    QLineEdit *EditTitolo;
    QLabel *LabelArea;
    // "Esporta…", or "Stampa" (objectName BtnStampa) for the printer.
    QPushButton *BtnEsporta;
    QPushButton *BtnAnnulla;

    // The choices as they stand; false with a reason in motivo when the
    // scale cannot be read.
    bool impostazioni(schizzo::ImpostazioniScala &i, QString &motivo) const;
    QString titolo() const;

    // "Esporta…": a scale that cannot be read is refused with its reason and
    // the dialog stays open.
    void BtnEsportaClick();

private:
    void aggiornaArea();

    QPointF m_centro;
};
