#pragma once

#include "widget/CorniceEsterna.h"
#include "widget/SceltaCarattere.h"
#include "widget/SceltaColore.h"
#include "widget/SceltaDimensione.h"
#include "widget/SpinIntero.h"

#include <QDialog>

class QLabel;
class QPushButton;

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
