/*
 * Builds the print settings dialog at fixed positions, fills its lists and copies the choices into
 * the global ValoriStampa when OK is pressed. The constructor ends with FormCreate, which makes
 * the starting choices. preparaPer is to be called before each showing: it puts in the font list
 * that suits the destination and swaps the current font and size with those kept for the other
 * list. The size box follows the font, so sizes are set after fonts throughout.
 */
#include "gui/stampa/FormValoriStampa.h"

#include "gui/stampa/Stampante.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Icone.h"
#include "gui/widget/Protezione.h"
#include "gui/widget/Suggerimenti.h"
#include "numeri/NumeriTesto.h"
#include "stampa/PaginaStampa.h"
#include "stampa/ValoriStampa.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>

// The constructor does not set this pointer; whoever creates the dialog must, before StampaLista
// dereferences it.
TFormValoriStampa *FormValoriStampa = nullptr;

TFormValoriStampa::TFormValoriStampa(QWidget *genitore) : QDialog(genitore), m_cornice(QRect(223, 250, 350, 188))
{
    setObjectName(QStringLiteral("FormValoriStampa"));
    setWindowTitle(QStringLiteral("Valori Stampa"));
    // Set before the labels exist, because adjustSize in etichetta measures them in the font they
    // inherit from here.
    setFont(caratteri::msSansSerif(11, true));
    setAutoFillBackground(true);
    m_cornice.applica(this);

    auto etichetta = [this](const char *nome, const char *testo, int x, int y) {
        auto *l = new QLabel(QLatin1String(testo), this);
        l->setObjectName(QLatin1String(nome));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label1 = etichetta("Label1", "Font", 16, 8);
    Label3 = etichetta("Label3", "Size", 176, 8);
    Label2 = etichetta("Label2", "Color", 16, 56);
    Label4 = etichetta("Label4", "Interlinea", 176, 56);

    EditFont = new SceltaCarattere(QStringLiteral("EditFont"), this);
    EditFont->setGeometry(16, 24, 145, 20);
    // The font list is filled now, from the default printer.
    m_caratteriStampante = stampante::caratteri();
    EditFont->impostaCaratteri(m_caratteriStampante);
    suggerimenti::testoInteroCelle(EditFont->view());
    EditSize = new SceltaDimensione(QStringLiteral("EditSize"), this);
    EditSize->setGeometry(176, 24, 145, 21);
    EditSize->impostaDimensioni(stampante::dimensioni);
    EditColor = new SceltaColore(QStringLiteral("EditColor"), this);
    QList<SceltaColore::Colore> colori;
    for (const stampa::ColoreBase &c : stampa::ColoriBase)
        colori.append({QString::fromLatin1(c.nome), static_cast<qint32>(c.valore)});
    EditColor->impostaColori(colori);
    EditColor->setGeometry(16, 72, 145, 21);
    EditInterlinea = new SpinIntero(QStringLiteral("EditInterlinea"), this);
    EditInterlinea->setGeometry(176, 72, 145, 21);
    EditInterlinea->setRange(0, 1000);
    EditInterlinea->setSingleStep(10);
    EditInterlinea->setValue(100);

    BitBtn1 = new QPushButton(icone::icona(QStringLiteral("spunta")), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIconSize(QSize(16, 16));
    BitBtn1->setGeometry(128, 112, 75, 25);
    BitBtn1->setDefault(true);

    setTabOrder(EditFont, EditSize);
    setTabOrder(EditSize, EditColor);
    setTabOrder(EditColor, EditInterlinea);
    setTabOrder(EditInterlinea, BitBtn1);

    // Connected before FormCreate runs, so a font change made there already reaches the size box.
    collega(EditFont, &QComboBox::currentIndexChanged, this,
            [this] { EditSize->seguiCarattere(EditFont->currentText()); });
    collega(BitBtn1, &QPushButton::clicked, this, [this] {
        // Stored before accept() so that the values are in place when exec() returns.
        BitBtn1Click();
        accept();
    });

    FormCreate();
}

void TFormValoriStampa::FormCreate()
{
    // The match ignores case. With no Arial in the list findText gives -1, which leaves no font
    // selected.
    EditFont->setCurrentIndex(EditFont->findText(QStringLiteral("Arial"), Qt::MatchFixedString));
    EditSize->impostaDimensione(14);
    EditColor->impostaColore(0);
}

void TFormValoriStampa::preparaPer(Destinazione destinazione)
{
    const QStringList caratteri = destinazione == Destinazione::Pdf ? stampante::caratteriPdf() : m_caratteriStampante;
    // With the same list for both destinations nothing is swapped, and the current choice stays.
    if (caratteri == EditFont->caratteri())
        return;
    // Both exchanges must read the boxes before impostaCaratteri replaces the list. With Arial 14
    // on show and Courier 10 kept aside, the switch takes out Courier 10 and keeps Arial 14 for
    // the way back.
    const QString carattere = std::exchange(m_altroCarattere, EditFont->currentText());
    const qint32 dimensione = std::exchange(m_altraDimensione, EditSize->numero());
    EditFont->impostaCaratteri(caratteri);
    const int scelto = carattere.isEmpty() ? -1 : EditFont->findText(carattere);
    if (scelto >= 0) {
        EditFont->setCurrentIndex(scelto);
        // Set after the font, whose change makes the size box follow it. A size that is not
        // positive is not restored.
        if (dimensione > 0)
            EditSize->impostaDimensione(dimensione);
        return;
    }
    // Never shown before: the start-up selections.
    EditFont->setCurrentIndex(EditFont->findText(QStringLiteral("Arial"), Qt::MatchFixedString));
    // Also reached when the font kept aside is no longer in the list.
    EditSize->impostaDimensione(14);
}

void TFormValoriStampa::BitBtn1Click()
{
    ValoriStampa.Font = EditFont->currentText();
    ValoriStampa.Size = EditSize->numero();
    ValoriStampa.Color = EditColor->colore();
    if (EditInterlinea->testo().isEmpty())
        EditInterlinea->impostaTesto(QStringLiteral("0"));
    // Text that is no whole number becomes 0 both in the box and in the stored value, so the two
    // agree: an empty box and "abc" each give 0.
    const std::optional<qint32> interlinea = numeri::intero(EditInterlinea->testo());
    if (!interlinea)
        EditInterlinea->impostaTesto(QStringLiteral("0"));
    ValoriStampa.Interlinea = interlinea.value_or(0);
}

void TFormValoriStampa::keyPressEvent(QKeyEvent *e)
{
    // No cancel button, so Escape closes nothing; only the frame does.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
