#pragma once

#include <QDialog>

// The information box: product, version, description, maker and web link,
// opened with a short explode animation.
class AboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *genitore);

    static QString descrizione();

protected:
    void showEvent(QShowEvent *e) override;
};
