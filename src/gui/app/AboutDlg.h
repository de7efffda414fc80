#pragma once

#include <QDialog>

// The information box: product, version, description, maker and web link,
// opened with a short explode animation.
class AboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *genitore);

    // The texts for the build's values; an empty value leaves its part out,
    // and an empty text is not shown.
    static QString descrizione(const QString &email = QString::fromUtf8(Email));
    static QString rigaAutore(const QString &autore = QString::fromUtf8(Autore),
                              const QString &citta = QString::fromUtf8(Citta));

    static const char *const Email;
    static const char *const Autore;
    static const char *const Citta;

protected:
    void showEvent(QShowEvent *e) override;
};
