/*
 * Builds the new point dialog at fixed positions and, on Salva, moves its texts into the shared
 * PuntoCorrente. BitBtn1Click asks for confirmation, then checks and stores name, X, Y, sheet and
 * note in that order; the first refusal shows a message and leaves the dialog open. Only an
 * accepted result means that all five values were stored. The outer frame's size is handled by
 * m_cornice, applied in the constructor and corrected when the dialog is shown.
 */
#include "FormAggiungi.h"

#include "Caratteri.h"
#include "Controlli.h"
#include "DatabasePunti.h"
#include "Errore.h"
#include "Messaggi.h"
#include "NumeriTesto.h"
#include "Protezione.h"
#include "TastiDialogo.h"

#include <QKeyEvent>
#include <QLabel>
#include <cmath>

// Null until creaFinestreProgramma creates the dialog.
TFormAggiungi *FormAggiungi = nullptr;

namespace {

// A whole number as the sheet field holds it: leading blanks, then what
// numeri::intero reads.
std::optional<qint32> leggiIntero(const QString &testo)
{
    qsizetype i = 0;
    while (i < testo.size() && testo[i] == QLatin1Char(' '))
        ++i;
    // When the text is empty or all blanks, i equals its size and sliced yields an empty string,
    // which is still a valid call.
    return numeri::intero(testo.sliced(i));
}

// A coordinate as the record keeps it.  The text is read in extended
// precision; a value beyond the double range overflows when it is rounded
// into the record, which is an error, never an infinity.
bool leggiCoordinata(const QString &testo, double &valore)
{
    Esteso esteso = 0;
    // On failure valore keeps what the caller put in it; the same holds when the overflow below
    // throws.
    if (!numeri::prova(testo, esteso))
        return false;
    const double d = static_cast<double>(esteso);
    // A text such as 1e400 lies above the double limit of about 1.8e308. BitBtn1Click does not
    // catch this exception, so the later fields are not stored and accept is not reached.
    if (!std::isfinite(d))
        throw Errore(QStringLiteral("Overflow in virgola mobile"));
    valore = d;
    return true;
}

} // namespace

TFormAggiungi::TFormAggiungi(QWidget *genitore)
    : QDialog(genitore, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_cornice(QRect(202, 229, 403, 297))
{
    setObjectName(QStringLiteral("FormAggiungi"));
    setWindowTitle(QStringLiteral("Inserimento nuovo punto"));
    setFont(caratteri::msSansSerif(11));
    setSizeGripEnabled(false);
    // The frame's thickness is not known yet, so this sets the outer size as client size and
    // showEvent corrects it.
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
        // The X and Y fields pass a null hint and get no tooltip.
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
    // The two buttons lie inside this rectangle, so the bevel goes to the bottom of the stacking
    // order and cannot cover them.
    Bevel1->lower();

    BitBtn1 = new PulsanteFigura(QStringLiteral("BitBtn1"), QStringLiteral("Salva"), QStringLiteral("dischetto"), this);
    BitBtn1->setGeometry(40, 224, 129, 25);
    BitBtn2 = new PulsanteFigura(QStringLiteral("BitBtn2"), QStringLiteral("Annulla"), QStringLiteral("divieto"), this);
    BitBtn2->setGeometry(208, 224, 137, 25);
    collega(BitBtn1, &QPushButton::clicked, this, &TFormAggiungi::BitBtn1Click);
    collega(BitBtn2, &QPushButton::clicked, this, &TFormAggiungi::BitBtn2Click);

    // Only the coordinates filter their keys as they are typed; the name, sheet and note are
    // checked on saving.
    for (CampoTesto *c : {EditX, EditY})
        c->impostaFiltro([this](CampoTesto *campo, QChar tasto) { return EditKeyPress(campo, tasto); });

    // The pairs form one chain, each starting at the widget where the previous one ended; Qt needs
    // them in this order to link the whole sequence.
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
    // Asked before any field is read, so answering No leaves PuntoCorrente untouched.
    if (messaggi::tipizzato(messaggi::Tipo::Informazione, QStringLiteral("Aggiungere questo punto al database?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    // Each value goes into PuntoCorrente as soon as it passes its check.
    const QString nome = EditNome->text();
    // The length is counted in UTF-16 units, and a name that is too long is refused rather than
    // cut.
    if (nome.size() > TRecordPunto::MaxNome) {
        messaggi::semplice(
            QStringLiteral("La lunghezza del nome non può superare %1 caratteri").arg(TRecordPunto::MaxNome));
        return;
    }
    PuntoCorrente.setNome(nome);

    double x = 0;
    // A refusal here keeps the previous X in PuntoCorrente, while the name above is already
    // stored.
    if (!leggiCoordinata(EditX->text(), x)) {
        messaggi::semplice(QStringLiteral("Verificare il valore di X Nord"));
        return;
    }
    PuntoCorrente.setX(x);

    double y = 0;
    if (!leggiCoordinata(EditY->text(), y)) {
        messaggi::semplice(QStringLiteral("Verificare il valore di Y Est"));
        return;
    }
    PuntoCorrente.setY(y);

    // An empty sheet means 0, and the field is rewritten so that the user sees the number being
    // stored. A field of blanks is not empty and goes on to leggiIntero.
    if (EditFoglio->text().isEmpty())
        EditFoglio->setTesto(QStringLiteral("0"));
    // The record keeps the sheet in one byte: a number outside it is refused
    // rather than wrapped into another sheet.
    const std::optional<qint32> foglio = leggiIntero(EditFoglio->text());
    // The empty optional is tested first because reading it would be undefined. Without the upper
    // bound, 256 would become sheet 0 in the cast below.
    if (!foglio || *foglio < 0 || *foglio > 255) {
        messaggi::semplice(QStringLiteral("Il numero del foglio non è valido"));
        return;
    }
    PuntoCorrente.setFoglio(static_cast<std::uint8_t>(*foglio));

    const QString note = EditNote->text();
    if (note.size() > TRecordPunto::MaxNote) {
        messaggi::semplice(
            QStringLiteral("La lunghezza delle note non può superare %1 caratteri").arg(TRecordPunto::MaxNote));
        return;
    }
    PuntoCorrente.setNote(note);

    accept();
}

void TFormAggiungi::BitBtn2Click()
{
    // Closing this way undoes nothing: values stored by an earlier refused save stay in
    // PuntoCorrente.
    reject();
}

void TFormAggiungi::keyPressEvent(QKeyEvent *e)
{
    // QDialog gets just the keys for which the helper returns false, since its own handling closes
    // on Esc and presses a default button on Enter.
    if (!invioEscSenzaPredefiniti(this, e))
        QDialog::keyPressEvent(e);
}

void TFormAggiungi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Called on every showing because the frame may not be known at the first; once the size has
    // been corrected, further calls do nothing.
    m_cornice.correggi(this);
}
