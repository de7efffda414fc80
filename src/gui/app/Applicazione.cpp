#include "gui/app/Applicazione.h"

#include "base/Avvisi.h"
#include "gui/app/Finestre.h"
#include "gui/app/FormMain.h"
#include "gui/app/Traduzioni.h"
#include "gui/widget/Icone.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "gui/widget/Suggerimenti.h"

#include <QProxyStyle>
#include <csignal>

namespace {

// A hint appears after the pointer has rested 100 ms; suggerimenti::Tempi
// hides it 4 s later.
class StileSuggerimenti : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *opzione, const QWidget *widget,
                  QStyleHintReturn *ritorno) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return suggerimenti::Attesa;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return suggerimenti::Durata;
        return QProxyStyle::styleHint(hint, opzione, widget, ritorno);
    }
};

} // namespace

Applicazione::Applicazione(int &argc, char **argv) : QApplication(argc, argv)
{
    // A write past the file-size limit then fails like one on a full disk, so
    // the file is restored and the error shown, instead of the signal ending
    // the program half-way through the write.
    std::signal(SIGXFSZ, SIG_IGN);
    setApplicationName(Titolo);
    setApplicationVersion(QStringLiteral(ZEQ_VERSIONE));
    // Ties the windows to the installed desktop entry (task bar icon, Wayland app id).
    setDesktopFileName(QStringLiteral("it.zeqombrex.ZeqOmbrex"));
    setStyle(new StileSuggerimenti(QStringLiteral("Fusion")));
    setWindowIcon(icone::icona(QStringLiteral("programma")));
    installEventFilter(new suggerimenti::Tempi(this));
    traduzioni::carica(traduzioni::linguaInterfaccia());
    avvisi::impostaGestoreErrori([](const QString &testo) { messaggi::errore(testo); });
}

void Applicazione::creaFinestre()
{
    creaFinestreProgramma();
    FormMain->show();
}

bool Applicazione::notify(QObject *destinatario, QEvent *evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (...) {
        ++s_sfuggiti;
        protezione::segnala(std::current_exception());
    }
    return true;
}
