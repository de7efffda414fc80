#pragma once

#include "gui/widget/CorniceEsterna.h"

#include <QDialog>

class CampoTesto;
class PulsanteFigura;
class QLabel;
class Smussatura;

// "Inserimento nuovo punto": one known point typed in, or looked over,
// before it goes into the database.  "Salva" checks the five values into
// PuntoCorrente and closes with OK; the caller appends it.  The fields are
// never cleared: the next showing finds them as they were left.
class TFormAggiungi : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAggiungi(QWidget *genitore);

    QLabel *Label1;
    CampoTesto *EditNome;
    QLabel *Label2;
    CampoTesto *EditX;
    QLabel *Label3;
    CampoTesto *EditY;
    QLabel *Label4;
    CampoTesto *EditFoglio;
    QLabel *Label5;
    CampoTesto *EditNote;
    Smussatura *Bevel1;
    PulsanteFigura *BitBtn1;
    PulsanteFigura *BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();
    QChar EditKeyPress(CampoTesto *campo, QChar tasto);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    CorniceEsterna m_cornice;
};

extern TFormAggiungi *FormAggiungi;
