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
#include "rilievo/Precisione.h"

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

namespace {

const char *const Uso = "Uso: zeqombrex [FILE]\n"
                        "     zeqombrex --salva-listati CARTELLA FILE [--database PERCORSO] [--precisione P]\n"
                        "\n"
                        "FILE                 un listato (.zeqcp, .zeqpc), aperto nel suo foglio, o un file di dati\n"
                        "                     di uno strumento (GSI Leica, SDR Sokkia, con qualsiasi estensione),\n"
                        "                     aperto in \"Rilievo celerimetrico\"\n"
                        "--salva-listati CARTELLA FILE\n"
                        "                     senza finestre, come \"Salva listati…\": il listato di ogni stazione\n"
                        "                     del file di dati nella cartella, una riga per stazione (come è\n"
                        "                     orientata, punti salvati, controlli, o perché non è salvata)\n"
                        "--database PERCORSO  i punti noti da quel database invece di quello del programma\n"
                        "--precisione P       la precisione a priori dello strumento con cui si compensa ogni\n"
                        "                     stazione, quattro numeri: direzioni in cc, distanze in mm e in\n"
                        "                     ppm, centramento di strumento e segnale in mm (\"3 2 2 1\"; un\n"
                        "                     quinto numero dà il centramento del segnale a parte); senza,\n"
                        "                     quella ricordata da \"Rilievo celerimetrico\" (predefinita\n"
                        "                     3 cc, 2 mm + 2 ppm, 1 mm). La riga di ogni stazione dice l'esito\n"
                        "                     del test globale χ² e il probabile errore grossolano per nome\n"
                        "                     del punto\n"
                        "--help               questo aiuto\n"
                        "\n"
                        "Stato d'uscita di --salva-listati: 0 ogni stazione salvata con un controllo e il test\n"
                        "superato; 1 qualche stazione non salvata, salvata senza controllo o con le misure\n"
                        "peggiori della precisione a priori (test χ² NON superato); 2 nulla salvato (il\n"
                        "motivo sullo standard error).\n";

} // namespace

std::optional<int> senzaFinestre(int argc, char **argv)
{
    QStringList a;
    for (int i = 1; i < argc; ++i)
        a << QString::fromLocal8Bit(argv[i]);
    if (a.contains(QLatin1String("--help")) || a.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << Uso;
        return 0;
    }
    if (!a.contains(QLatin1String("--salva-listati")))
        return std::nullopt;
    QTextStream err(stderr);
    QString cartella, file, database;
    std::optional<QString> testoPrecisione;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--salva-listati") && cartella.isEmpty()) {
            if (i + 2 >= a.size())
                break;
            cartella = a[i + 1];
            file = a[i + 2];
            i += 2;
        } else if (a[i] == QLatin1String("--database") && i + 1 < a.size()) {
            database = a[++i];
        } else if (a[i] == QLatin1String("--precisione") && i + 1 < a.size()) {
            testoPrecisione = a[++i];
        } else {
            err << "zeqombrex: argomento non atteso: " << a[i] << '\n' << Uso;
            return 2;
        }
    }
    if (cartella.isEmpty() || file.isEmpty()) {
        err << "zeqombrex: --salva-listati vuole la cartella e il file di dati\n" << Uso;
        return 2;
    }
    QCoreApplication app(argc, argv);
    std::optional<rilievo::PrecisioneStrumento> precisione;
    if (testoPrecisione) {
        try {
            precisione = rilievo::leggiPrecisione(*testoPrecisione);
        } catch (const Errore &e) {
            err << "zeqombrex: --precisione: " << e.testo() << '\n';
            return 2;
        }
    }
    QTextStream out(stdout);
    return importaStrumento::salvaListati(file, cartella, database, precisione, out, err);
}

} // namespace rigaComando
