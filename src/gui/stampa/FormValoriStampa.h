#pragma once

#include "gui/widget/CorniceEsterna.h"
#include "gui/widget/SceltaCarattere.h"
#include "gui/widget/SceltaColore.h"
#include "gui/widget/SceltaDimensione.h"
#include "gui/widget/SpinIntero.h"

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

    // What the settings are for, set before showing them.  "Stampa" lists
    // the default printer's fonts as start-up found them (none without a
    // printer); a PDF print-out, which needs no printer, lists the installed
    // ones.  A list shown again takes up the font and size last chosen on it.
    enum class Destinazione { Stampante, Pdf };
    void preparaPer(Destinazione destinazione);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    CorniceEsterna m_cornice;
    QStringList m_caratteriStampante;
    // The font and size chosen on the list not shown.
    QString m_altroCarattere;
    qint32 m_altraDimensione = -1;
};

extern TFormValoriStampa *FormValoriStampa;
