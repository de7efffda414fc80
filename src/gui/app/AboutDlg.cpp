/*
 * Builds the information box once, in the constructor, as a fixed-width column of labels above an
 * OK button, and fades it in on each showing. The texts come from the build's constants through
 * two static functions, which take the values as parameters and use those constants as defaults.
 * An empty value drops its sentence or its half of the author line, and a label left with no text
 * is hidden.
 */
#include "gui/app/AboutDlg.h"

#include "base/Costruzione.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/Icone.h"
#include "gui/widget/Protezione.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>
#include <QVBoxLayout>

AboutDlg::AboutDlg(QWidget *genitore) : QDialog(genitore, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("Informazioni Zeq-Ombrex"));

    auto *icona = new QLabel(this);
    icona->setPixmap(icone::icona(QStringLiteral("programma")).pixmap(32, 32));
    auto *nome = new QLabel(QStringLiteral(ZEQ_PRODOTTO), this);
    nome->setObjectName(QStringLiteral("NomeProdotto"));
    nome->setFont(caratteri::font(QStringLiteral("Tahoma"), 19, true));
    auto *versione = new QLabel(QStringLiteral("Versione " ZEQ_VERSIONE), this);
    versione->setObjectName(QStringLiteral("Versione"));
    auto *descr = new QLabel(descrizione(), this);
    descr->setObjectName(QStringLiteral("Descrizione"));
    descr->setWordWrap(true);
    auto *autore = new QLabel(rigaAutore(), this);
    autore->setObjectName(QStringLiteral("Autore"));
    // A label hidden explicitly here stays hidden when the dialog is shown, and the layout gives
    // it no room.
    autore->setVisible(!autore->text().isEmpty());
    const QString sito = QString::fromUtf8(ZEQ_SITO);
    // arg() replaces both %1 marks, so the address is at once the link's target and its visible
    // text.
    auto *link = new QLabel(sito.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">%1</a>").arg(sito), this);
    link->setObjectName(QStringLiteral("Collegamento"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    link->setVisible(!sito.isEmpty());
    // QLabel opens no external link by default; it only emits linkActivated, and this handler
    // passes the address to the desktop's browser.
    collega(link, &QLabel::linkActivated, this, [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    auto *ok = pulsante(QStringLiteral("OKButton"), QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *l = new QVBoxLayout(this);
    l->addWidget(icona, 0, Qt::AlignHCenter);
    l->addWidget(nome, 0, Qt::AlignHCenter);
    l->addWidget(versione, 0, Qt::AlignHCenter);
    l->addSpacing(8);
    l->addWidget(descr);
    l->addSpacing(8);
    l->addWidget(autore, 0, Qt::AlignHCenter);
    l->addWidget(link, 0, Qt::AlignHCenter);
    l->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedWidth(360);
}

const char *const AboutDlg::Email = ZEQ_EMAIL;
const char *const AboutDlg::Autore = ZEQ_AUTORE;
const char *const AboutDlg::Citta = ZEQ_CITTA;

QString AboutDlg::descrizione(const QString &email)
{
    QString testo = QStringLiteral("Trasformazione di coordinate polari in cartesiane e viceversa.");
    // The invitation to write only where there is an address to write to.
    if (!email.isEmpty())
        testo += QStringLiteral(" Segnalate eventuali malfunzionamenti e richiedete personalizzazioni "
                                "con nuove funzioni scrivendo a ") +
                 email;
    return testo;
}

QString AboutDlg::rigaAutore(const QString &autore, const QString &citta)
{
    // With one part empty the sum is just the other part, without a dangling dash; with both empty
    // it is empty, and the constructor hides the label. "Studio" and "Roma" give "Studio - Roma".
    if (autore.isEmpty() || citta.isEmpty())
        return autore + citta;
    return autore + QStringLiteral(" - ") + citta;
}

void AboutDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Fade in as it opens.
    auto *anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(250);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    // The dialog may be shown many times, and each showing makes a new animation; deleting it when
    // it stops keeps them from piling up as children of the dialog.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}
