#pragma once

#include <QWidget>
#include <functional>

class AboutDlg;
class QToolButton;
class QPushButton;

// The launcher: two buttons open the worksheets, the title panel the
// information box, Close ends the program.
class TFormMain : public QWidget
{
    Q_OBJECT
public:
    explicit TFormMain(QWidget *genitore = nullptr);

    QToolButton *SpeedButtonCartPolar;
    QToolButton *SpeedButtonPolarCart;
    QWidget *Panel1;
    QPushButton *BitBtn1;
    AboutDlg *AboutDlg1;

    // Asked when the program is to end: false keeps it running.  Whoever
    // makes the program's windows says what holds it back; unset, nothing.
    std::function<bool()> consentiUscita;

    void FormCreate();
    void SpeedButtonCartPolarClick();
    void SpeedButtonPolarCartClick();
    void Panel1Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // Ending the program asks first about unsaved listings.
    void closeEvent(QCloseEvent *e) override;

private:
    bool m_posizionata = false;
};

extern TFormMain *FormMain;
