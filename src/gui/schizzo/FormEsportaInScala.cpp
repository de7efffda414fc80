/*
 * Builds the dialog for a sheet to scale and turns its widgets into ImpostazioniScala. A change of
 * scale, paper or orientation runs aggiornaArea, which reads the choices through impostazioni and
 * shows either the ground covered or the reason of a refusal. The confirming button reads them the
 * same way before it closes the dialog. A caller therefore takes impostazioni and titolo after
 * exec, while the dialog object still lives.
 */
#include "gui/schizzo/FormEsportaInScala.h"

#include "gui/widget/Caratteri.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "numeri/NumeriTesto.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace schizzo;

FormEsportaInScala::FormEsportaInScala(QPointF centro, const QString &titolo, QWidget *genitore, Uso uso)
    : QDialog(genitore), m_centro(centro)
{
    const bool stampa = uso == Uso::Stampa;
    setObjectName(QStringLiteral("FormEsportaInScala"));
    setWindowTitle(stampa ? QStringLiteral("Stampa in scala") : QStringLiteral("Esporta in scala"));
    setFont(caratteri::msSansSerif(13, false));

    ComboScala = new QComboBox(this);
    ComboScala->setObjectName(QStringLiteral("ComboScala"));
    ComboScala->setEditable(true);
    for (double s : ScaleProposte)
        ComboScala->addItem(testoScala(s));
    // The box is editable, so this sets its text directly and the scale shows even when the list
    // does not hold it.
    ComboScala->setCurrentText(testoScala(500));
    ComboScala->setToolTip(QStringLiteral("Scelta dall'elenco o scritta, per esempio 1:750"));
    ComboCarta = new QComboBox(this);
    ComboCarta->setObjectName(QStringLiteral("ComboCarta"));
    // impostazioni takes index 1 as A3 here and as horizontal in the next box, so the order of
    // both lists matters.
    ComboCarta->addItems({nomeCarta(Carta::A4), nomeCarta(Carta::A3)});
    ComboOrientamento = new QComboBox(this);
    ComboOrientamento->setObjectName(QStringLiteral("ComboOrientamento"));
    ComboOrientamento->addItems({QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    EditTitolo = new QLineEdit(titolo, this);
    EditTitolo->setObjectName(QStringLiteral("EditTitolo"));
    LabelArea = new QLabel(this);
    LabelArea->setObjectName(QStringLiteral("LabelArea"));

    auto *modulo = new QFormLayout;
    modulo->addRow(QStringLiteral("Scala"), ComboScala);
    modulo->addRow(QStringLiteral("Foglio"), ComboCarta);
    modulo->addRow(QStringLiteral("Orientamento"), ComboOrientamento);
    modulo->addRow(QStringLiteral("Titolo"), EditTitolo);
    modulo->addRow(LabelArea);

    auto *pulsanti = new QDialogButtonBox(this);
    BtnEsporta = pulsanti->addButton(stampa ? QStringLiteral("Stampa") : QStringLiteral("Esporta…"),
                                     QDialogButtonBox::AcceptRole);
    BtnEsporta->setObjectName(stampa ? QStringLiteral("BtnStampa") : QStringLiteral("BtnEsporta"));
    BtnEsporta->setDefault(true);
    BtnAnnulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    // Accepting goes through BtnEsportaClick, which can refuse; only the rejection is wired
    // straight to the dialog.
    collega(BtnEsporta, &QPushButton::clicked, this, &FormEsportaInScala::BtnEsportaClick);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(modulo);
    colonna->addWidget(pulsanti);

    // Connected after the boxes are filled, so building the dialog works out the label once, in
    // the call below.
    connect(ComboScala, &QComboBox::currentTextChanged, this, &FormEsportaInScala::aggiornaArea);
    connect(ComboCarta, &QComboBox::currentIndexChanged, this, &FormEsportaInScala::aggiornaArea);
    connect(ComboOrientamento, &QComboBox::currentIndexChanged, this, &FormEsportaInScala::aggiornaArea);
    aggiornaArea();
}

// Reads the scale first and writes to i only when that succeeds, so a refused scale leaves i as
// the caller had it.
bool FormEsportaInScala::impostazioni(ImpostazioniScala &i, QString &motivo) const
{
    double denominatore = 0;
    if (!leggiScala(ComboScala->currentText(), denominatore, motivo))
        return false;
    i.denominatore = denominatore;
    // Any index other than 1, even -1 for no choice, gives A4.
    i.carta = ComboCarta->currentIndex() == 1 ? Carta::A3 : Carta::A4;
    i.orizzontale = ComboOrientamento->currentIndex() == 1;
    return true;
}

QString FormEsportaInScala::titolo() const
{
    return EditTitolo->text().trimmed();
}

void FormEsportaInScala::aggiornaArea()
{
    ImpostazioniScala i;
    QString motivo;
    if (!impostazioni(i, motivo)) {
        LabelArea->setText(motivo);
        return;
    }
    // PaginaInScala also lays out the exported sheet, so the label and the sheet get their ground
    // from the same calculation.
    const QRectF t = PaginaInScala(i, m_centro).terreno();
    LabelArea->setText(QStringLiteral("Il foglio mostra %1 × %2 m attorno al centro della vista")
                           .arg(numeri::fisso(t.width(), 1), numeri::fisso(t.height(), 1)));
}

void FormEsportaInScala::BtnEsportaClick()
{
    ImpostazioniScala i;
    QString motivo;
    // The typed text may be unreadable at the moment of the click. The focus goes back to the
    // scale, the one choice that can fail.
    if (!impostazioni(i, motivo)) {
        messaggi::errore(motivo);
        ComboScala->setFocus();
        return;
    }
    accept();
}
