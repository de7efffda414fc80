#include "gui/app/RigaComando.h"

#include "base/Errore.h"
#include "condiviso/CopiaPunti.h"
#include "condiviso/DatabaseCondiviso.h"
#include "gui/app/FormMain.h"
#include "gui/database/AperturaCondivisa.h"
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

namespace {

// A password on the command line is in the process list and the shell's history.
const char *const NoPasswordInRiga =
    "zeqombrex: la connessione contiene una password, che sulla riga di comando chiunque può leggere: "
    "metterla in ~/.pgpass (o nel file dei servizi) e toglierla dalla connessione";

} // namespace

namespace rigaComando {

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
            if (rilievo::estensioneDatiStrumento(file.first())) {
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

bool usaDatabaseCondiviso(QStringList &argomenti)
{
    const qsizetype i = argomenti.indexOf(QStringLiteral("--database-condiviso"));
    if (i < 0)
        return true;
    if (i + 1 >= argomenti.size()) {
        QTextStream(stderr) << "zeqombrex: --database-condiviso vuole una connessione (service=NOME oppure "
                               "\"host=... dbname=... user=...\")\n";
        return false;
    }
    const QString connessione = argomenti.at(i + 1);
    argomenti.remove(i, 2);
    if (DatabaseCondiviso::haPassword(connessione)) {
        QTextStream(stderr) << NoPasswordInRiga << '\n';
        return false;
    }
    try {
        // With windows the password, if libpq lacks one, is asked in a dialog.
        aperturaCondivisa::apri(nullptr, connessione);
    } catch (const Errore &e) {
        QTextStream(stderr) << "zeqombrex: " << e.testo() << '\n';
        return false;
    }
    return true;
}

std::optional<int> copiaPunti(int argc, char **argv)
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    const qsizetype c = argomenti.indexOf(QStringLiteral("--copia-punti"));
    if (c < 0)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const qsizetype d = argomenti.indexOf(QStringLiteral("--database-condiviso"));
    if (c + 1 >= argomenti.size() || d < 0 || d + 1 >= argomenti.size() || argomenti.size() != 5) {
        err << "zeqombrex: uso: zeqombrex --database-condiviso CONNESSIONE --copia-punti FILE.zqpt\n";
        return 2;
    }
    if (DatabaseCondiviso::haPassword(argomenti.at(d + 1))) {
        err << NoPasswordInRiga << '\n';
        return 2;
    }
    try {
        std::unique_ptr<DatabaseCondiviso> db = DatabaseCondiviso::apri(argomenti.at(d + 1));
        const copiaPunti::Esito esito = copiaPunti::daFile(*db, argomenti.at(c + 1));
        QTextStream(stdout) << QStringLiteral("Copiati %1 punti di %2 da %3 nel database condiviso %4; %5 già "
                                              "presenti, saltati\n")
                                   .arg(QString::number(esito.aggiunti), QString::number(esito.letti),
                                        argomenti.at(c + 1), db->descrizione(), QString::number(esito.saltati()));
        return 0;
    } catch (const Errore &e) {
        err << "zeqombrex: " << e.testo() << '\n';
        return 1;
    }
}

QString aiutoDatabaseCondiviso()
{
    return QStringLiteral(
        "  --database-condiviso CONNESSIONE\n"
        "      lavora sul database condiviso PostgreSQL invece che sul file Database.zqpt;\n"
        "      CONNESSIONE: service=NOME (pg_service.conf) oppure \"host=... port=... dbname=... user=...\";\n"
        "      la password viene da .pgpass o dal file dei servizi (mai dalla riga di comando)\n"
        "  --database-condiviso CONNESSIONE --copia-punti FILE.zqpt\n"
        "      copia i punti del file nel database condiviso in una transazione (tutti o nessuno);\n"
        "      i nomi già presenti sono saltati e contati; esce con 0 se fatto, 1 se rifiutato\n");
}

} // namespace rigaComando
