#include "gui/app/RigaComando.h"

#include "base/Errore.h"
#include "gui/app/FormMain.h"
#include "gui/database/FormDBP.h"
#include "gui/database/GrigliaPunti.h"
#include "gui/fogli/FoglioLavoro.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"
#include "gui/rilievo/ImportaStrumento.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Protezione.h"
#include "rilievo/Osservazioni.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace {

// ZEQOMBREX_PROVA_PACCHETTO=1 serves only the check of the installed package
// (dist/linux/verifica-pacchetto.sh), which cannot look into a window on the
// offscreen platform.  Together with a listing argument, once the worksheet
// is up: print its form name and listing lines, press its "Database" button,
// print the database window's grid hint and end the program.
void programmaProva(FoglioLavoro *foglio)
{
    QTimer::singleShot(0, foglio, [foglio] {
        QTextStream out(stdout);
        out << "foglio=" << foglio->objectName() << '\n';
        for (const QString &riga : foglio->ListBox1->righe())
            out << "riga=" << riga << '\n';
        out.flush();
        QTimer::singleShot(0, FormDBP, [] {
            QTextStream(stdout) << "suggerimento=" << FormDBP->SGrid->toolTip() << '\n';
            QCoreApplication::exit(0);
        });
        foglio->BtnDataBase->click();
    });
}

} // namespace

namespace rigaComando {

namespace {

bool listatoPerEstensione(const QString &percorso)
{
    const QString e = QFileInfo(percorso).suffix();
    return e.compare(QLatin1String("zeqcp"), Qt::CaseInsensitive) == 0 ||
           e.compare(QLatin1String("zeqpc"), Qt::CaseInsensitive) == 0;
}

} // namespace

FoglioLavoro *foglioPer(const QString &percorso)
{
    const QString estensione = QFileInfo(percorso).suffix();
    if (estensione.compare(QLatin1String("zeqcp"), Qt::CaseInsensitive) == 0)
        return FormCartPolar;
    if (estensione.compare(QLatin1String("zeqpc"), Qt::CaseInsensitive) == 0)
        return FormPolarCart;
    throw Errore(
        QStringLiteral("Il file %1 non è un listato (estensione .zeqcp o .zeqpc): non è stato aperto").arg(percorso));
}

void apriListato(const QStringList &argomenti)
{
    const QStringList file = argomenti.mid(1);
    if (file.isEmpty())
        return;
    QTimer::singleShot(0, FormMain, [file] {
        FoglioLavoro *foglio = nullptr;
        const bool aperto = protetto([&] {
            if (file.size() > 1)
                throw Errore(QStringLiteral("Si apre un solo listato alla volta: nessuno dei %1 file è stato aperto")
                                 .arg(file.size()));
            if (rilievo::estensioneDatiStrumento(file.first()) ||
                (!listatoPerEstensione(file.first()) && rilievo::sembraDatiStrumento(file.first()))) {
                // An instrument's raw file: in "Rilievo celerimetrico" over
                // the polar-to-cartesian worksheet.
                foglio = FormPolarCart;
                importaStrumento::apri(foglio, file.first());
                return;
            }
            foglio = foglioPer(file.first());
            foglio->apriListato(file.first());
        });
        if (!aperto)
            return;
        if (qEnvironmentVariableIntValue("ZEQOMBREX_PROVA_PACCHETTO") == 1)
            programmaProva(foglio);
        foglio->mostraModale();
    });
}

} // namespace rigaComando
