/*
 * Drives code that blocks in a modal window by acting on the window from a timer. quandoAperto
 * polls the active modal widget every 10 ms and passes it to an action until one returns true;
 * rispondi and scegliFile supply actions that return false for another kind of window and so keep
 * waiting. A shared count rises with each request and stays raised when one expires, which
 * tuttiEseguiti then reports as false.
 */
#include "Modali.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace modali {
namespace {
int g_inAttesa = 0;
}

void quandoAperto(std::function<bool(QWidget *)> azione, int timeoutMs)
{
    ++g_inAttesa;
    auto *timer = new QTimer;
    // The lambda is not mutable, so the remaining time sits behind a shared pointer that it can
    // still decrement at each tick.
    auto restante = std::make_shared<int>(timeoutMs);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, azione, restante] {
        QWidget *w = QApplication::activeModalWidget();
        *restante -= 10;
        if ((w && azione(w)) || *restante <= 0) {
            if (*restante > 0)
                --g_inAttesa;
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void rispondi(Box *registro, QMessageBox::StandardButton risposta)
{
    quandoAperto([registro, risposta](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        if (registro) {
            registro->visto = true;
            registro->titolo = box->windowTitle();
            registro->testo = box->text();
            registro->icona = box->icon();
            for (QAbstractButton *b : box->buttons())
                registro->pulsanti << b->text();
            if (box->defaultButton())
                registro->predefinito = box->defaultButton()->text();
        }
        // A box without the requested button is rejected, so the code that opened it does not stay
        // blocked.
        QAbstractButton *b = box->button(risposta);
        if (b)
            b->click();
        else
            box->reject();
        return true;
    });
}

void scegliFile(const QString &percorso)
{
    quandoAperto([percorso](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        if (!d)
            return false;
        if (percorso.isEmpty()) {
            d->reject();
        } else {
            // As a user would: type the name, press Enter.
            if (auto *campo = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                campo->setText(percorso);
                // accept is protected in QFileDialog, hence the call by name.
                QMetaObject::invokeMethod(d, "accept");
            }
        }
        return true;
    });
}

bool tuttiEseguiti()
{
    return g_inAttesa == 0;
}

} // namespace modali
