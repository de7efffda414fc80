/*
 * Builds a fixed-layout dialog for one point and, on "Salva", turns its five texts into the global
 * PuntoCorrente. The constructor lays out the fields and connects the buttons; BitBtn1Click asks
 * for confirmation, runs controlloPunto::controlla and closes with accept only when nothing is
 * refused. The result travels through PuntoCorrente, not through the dialog: the caller runs exec
 * and reads the global after Accepted. Keys typed in X and Y pass through a numeric filter first.
 */
#include "gui/database/FormAggiungi.h"

#include "base/Errore.h"
#include "database/ControlloPunto.h"
#include "database/DatabasePunti.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "gui/widget/TastiDialogo.h"
#include "numeri/NumeriTesto.h"

#include <QKeyEvent>
#include <QLabel>

// The constructor does not set this pointer. TFormDBP::BBtnAggiungiClick uses it without a null
// check, so a dialog must be assigned here before that button can be used.
TFormAggiungi *FormAggiungi = nullptr;

TFormAggiungi::TFormAggiungi(QWidget *genitore)
    : QDialog(genitore, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_cornice(QRect(202, 229, 403, 297))
{
    setObjectName(QStringLiteral("FormAggiungi"));
    setWindowTitle(QStringLiteral("Inserimento nuovo punto"));
    setFont(caratteri::msSansSerif(11));
    setSizeGripEnabled(false);
    m_cornice.applica(this);

    const QFont f10 = caratteri::msSansSerif(13);
    const QFont f12 = caratteri::msSansSerif(16);
    auto etichettaMarrone = [&](const char *nome, const char *testo, const QRect &r) {
        QLabel *l =
            etichetta(QLatin1String(nome), QString::fromUtf8(testo), r, f10, this, Qt::AlignLeft | Qt::AlignTop);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(128, 0, 0));
        l->setPalette(p);
        return l;
    };
    auto campo = [&](const char *nome, const QRect &r, const QFont &f, const char *suggerimento) {
        auto *c = new CampoTesto(QLatin1String(nome), this);
        c->setGeometry(r);
        c->setFont(f);
        if (suggerimento)
            c->setToolTip(QString::fromUtf8(suggerimento));
        return c;
    };

    Label1 = etichettaMarrone("Label1", "Nome", {16, 8, 42, 16});
    EditNome = campo("EditNome", {16, 24, 313, 24}, f10, "Nome del punto max 20 caratteri");
    Label2 = etichettaMarrone("Label2", "X nord", {16, 56, 45, 16});
    EditX = campo("EditX", {16, 72, 153, 28}, f12, nullptr);
    Label3 = etichettaMarrone("Label3", "Y Est", {16, 112, 37, 16});
    EditY = campo("EditY", {16, 128, 153, 28}, f12, nullptr);
    Label4 = etichettaMarrone("Label4", "Foglio", {200, 112, 45, 16});
    EditFoglio = campo("EditFoglio", {200, 128, 89, 28}, f12, "Foglio appartenenza punto 0- 255");
    Label5 = etichettaMarrone("Label5", "Note", {16, 168, 34, 16});
    EditNote = campo("EditNote", {16, 184, 361, 24}, f10, "Note max 40 caratteri");

    Bevel1 = new Smussatura(QStringLiteral("Bevel1"), Smussatura::Forma::Riquadro, this);
    Bevel1->setGeometry(16, 216, 361, 41);
    // Sent to the bottom of the stacking order, since both buttons lie inside its rectangle and
    // must be drawn over it.
    Bevel1->lower();

    BitBtn1 = new PulsanteFigura(QStringLiteral("BitBtn1"), QStringLiteral("Salva"), QStringLiteral("dischetto"), this);
    BitBtn1->setGeometry(40, 224, 129, 25);
    BitBtn2 = new PulsanteFigura(QStringLiteral("BitBtn2"), QStringLiteral("Annulla"), QStringLiteral("divieto"), this);
    BitBtn2->setGeometry(208, 224, 137, 25);
    collega(BitBtn1, &QPushButton::clicked, this, &TFormAggiungi::BitBtn1Click);
    collega(BitBtn2, &QPushButton::clicked, this, &TFormAggiungi::BitBtn2Click);

    // Only the coordinates are filtered while typing; the sheet number gets no key filter here and
    // is judged on "Salva".
    for (CampoTesto *c : {EditX, EditY})
        c->impostaFiltro([this](CampoTesto *campo, QChar tasto) { return EditKeyPress(campo, tasto); });

    setTabOrder(EditNome, EditX);
    setTabOrder(EditX, EditY);
    setTabOrder(EditY, EditFoglio);
    setTabOrder(EditFoglio, EditNote);
    setTabOrder(EditNote, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
}

QChar TFormAggiungi::EditKeyPress(CampoTesto *campo, QChar tasto)
{
    return filtroNumerico(campo, tasto);
}

void TFormAggiungi::BitBtn1Click()
{
    // Asked before any check, so answering No leaves both PuntoCorrente and the fields untouched.
    if (messaggi::tipizzato(messaggi::Tipo::Informazione, QStringLiteral("Aggiungere questo punto al database?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    // Each value goes into PuntoCorrente as soon as it passes its check.
    const controlloPunto::Testi testi{EditNome->text(), EditX->text(), EditY->text(), EditFoglio->text(),
                                      EditNote->text()};
    // A refusal part way does not undo the values already stored: with Y refused, PuntoCorrente
    // holds the new name and X beside its former Y, sheet and note.
    const auto rifiuto = controlloPunto::controlla(testi, PuntoCorrente);
    // The sheet check, once reached, shows its empty field as the 0 it reads.
    if ((!rifiuto || rifiuto->campo >= controlloPunto::Campo::Foglio) && EditFoglio->text().isEmpty())
        EditFoglio->setTesto(QStringLiteral("0"));
    if (rifiuto) {
        // A grave refusal leaves as an exception, an ordinary one as a message; either way accept
        // is not reached and the dialog stays open with its texts, to be corrected.
        if (rifiuto->grave)
            throw Errore(rifiuto->messaggio);
        messaggi::semplice(rifiuto->messaggio);
        return;
    }
    accept();
}

void TFormAggiungi::BitBtn2Click()
{
    reject();
}

void TFormAggiungi::keyPressEvent(QKeyEvent *e)
{
    // QDialog's own handling, which takes Escape as cancel and Enter as a click on the default
    // button, gets only the keys the helper has not taken.
    if (!invioEscSenzaPredefiniti(this, e))
        QDialog::keyPressEvent(e);
}

void TFormAggiungi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_cornice.correggi(this);
}
