/*
 * Shows the program's message boxes and returns the button that answered. The public functions
 * choose icon, title and buttons and pass them to mostra, which records the box, then either takes
 * the next queued answer or runs a modal Finestra. Queue and record are function-local statics, so
 * an answer must be queued before the call that is to use it. Boxes with a Tipo are titled by that
 * type, while semplice and segnalaErrore use the application's name.
 */
#include "gui/widget/Messaggi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QQueue>

namespace messaggi {
namespace {

// Closing a box by its frame answers none of its buttons (NoButton): each
// caller decides what that means.  Escape still answers the cancel choice.
class Finestra : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    // Replaces the base handler, which would answer with the escape button; done ends exec with
    // NoButton as its result.
    void closeEvent(QCloseEvent *e) override
    {
        e->accept();
        done(QMessageBox::NoButton);
    }
};

QQueue<QMessageBox::StandardButton> &risposte()
{
    static QQueue<QMessageBox::StandardButton> coda;
    return coda;
}

Riquadro &ultimo()
{
    static Riquadro r;
    return r;
}

// An open modal dialog comes first, so that a box raised from it stays above it. The result is
// null when no window of the program is active, and the box then has no parent.
QWidget *genitore()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

using Nomi = QList<std::pair<QMessageBox::StandardButton, QString>>;

QMessageBox::StandardButton mostra(QMessageBox::Icon icona, const QString &titolo, const QString &testo,
                                   QMessageBox::StandardButtons pulsanti, QMessageBox::StandardButton predefinito,
                                   const Nomi &nomi = {})
{
    QStringList testiPulsanti;
    for (const auto &[pulsante, nome] : nomi)
        testiPulsanti << nome;
    // Recorded ahead of the queue check, so a box answered from the queue is seen too.
    // testiPulsanti stays empty unless the caller names its buttons.
    ultimo() = Riquadro{icona, titolo, testo, pulsanti, testiPulsanti};
    if (!risposte().isEmpty())
        return risposte().dequeue();

    Finestra box(icona, titolo, testo, pulsanti, genitore());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    // "OK" and "Cancel" are named by the texts ("Cliccando su [Cancel]"): they
    // keep these words whatever language Qt's own buttons speak.
    if (QAbstractButton *b = box.button(QMessageBox::Ok))
        b->setText(QStringLiteral("OK"));
    if (QAbstractButton *b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("Cancel"));
    // Runs after the fixed words above, so a caller's own name for Ok or Cancel wins. A name whose
    // button is not in the box is skipped.
    for (const auto &[pulsante, nome] : nomi)
        if (QAbstractButton *b = box.button(pulsante))
            b->setText(nome);
    if (predefinito != QMessageBox::NoButton)
        box.setDefaultButton(predefinito);
    // Escape answers with the box's cancel choice: Cancel, No, or OK when
    // that is the only button.
    if (pulsanti & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (pulsanti & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    else if (pulsanti == QMessageBox::Ok)
        box.setEscapeButton(QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void impostaProssimaRisposta(QMessageBox::StandardButton risposta)
{
    risposte().enqueue(risposta);
}

int risposteInAttesa()
{
    return int(risposte().size());
}

Riquadro ultimoRiquadro()
{
    return ultimo();
}

// Clears only the record; answers still queued stay in place.
void azzeraUltimoRiquadro()
{
    ultimo() = {};
}

QString titoloTipo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Errore:
        return QStringLiteral("Error");
    case Tipo::Avviso:
        return QStringLiteral("Warning");
    case Tipo::Informazione:
        return QStringLiteral("Information");
    case Tipo::Conferma:
        return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::StandardButton tipizzato(Tipo tipo, const QString &testo, QMessageBox::StandardButtons pulsanti,
                                      QMessageBox::StandardButton predefinito)
{
    // Indexed by the numeric value of Tipo, so the order here must follow the enum's.
    static constexpr QMessageBox::Icon icone[] = {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information,
                                                  QMessageBox::Question};
    return mostra(icone[static_cast<int>(tipo)], titoloTipo(tipo), testo, pulsanti, predefinito);
}

// The list gives both the button set and the captions: Yes as "Salva" and No as "Scarta" make the
// set Yes | No, and Escape then answers No. Qt's layout for the platform orders the buttons, not
// the list.
QMessageBox::StandardButton domanda(Tipo tipo, const QString &testo, const Nomi &pulsanti,
                                    QMessageBox::StandardButton predefinito)
{
    // Same order as in tipizzato; a new Tipo needs an entry in both arrays and in titoloTipo.
    static constexpr QMessageBox::Icon icone[] = {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information,
                                                  QMessageBox::Question};
    QMessageBox::StandardButtons insieme;
    for (const auto &[pulsante, nome] : pulsanti)
        insieme |= pulsante;
    return mostra(icone[static_cast<int>(tipo)], titoloTipo(tipo), testo, insieme, predefinito, pulsanti);
}

void errore(const QString &testo)
{
    tipizzato(Tipo::Errore, testo, QMessageBox::Ok);
}

void semplice(const QString &testo)
{
    mostra(QMessageBox::NoIcon, QApplication::applicationName(), testo, QMessageBox::Ok, QMessageBox::Ok);
}

void segnalaErrore(const QString &testo)
{
    QString t = testo;
    // Compares character codes: a final "d" (100) is above "." (46) and gets a full stop, while
    // ".", "!" (33) and ")" (41) stay as they are. The empty check comes first because back()
    // needs at least one character.
    if (!t.isEmpty() && t.back() > QLatin1Char('.'))
        t += QLatin1Char('.');
    mostra(QMessageBox::Critical, QApplication::applicationName(), t, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace messaggi
