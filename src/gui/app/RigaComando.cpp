/*
 * Turns the program's arguments into work: opening one listing or instrument file in its
 * worksheet, or a run without windows that saves listings, converts a CSV, copies points into the
 * shared database or adjusts a traverse. The functions returning an optional give nullopt when the
 * arguments are not theirs, so the caller can go on to the next, and otherwise the exit status.
 * The windowed path works on the global forms, which must exist first, and waits for the event
 * loop. Failures travel as Errore and end up, in the runs without windows, as a line on standard
 * error and a nonzero status.
 */
#include "gui/app/RigaComando.h"

#include "base/Errore.h"
#include "condiviso/CopiaPunti.h"
#include "condiviso/DatabaseCondiviso.h"
#include "file/FileAtomico.h"
#include "file/LetturaFile.h"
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
#include "rilievo/Precisione.h"
#include "scambio/CsvPunti.h"
#include "sistemi/ConversioneFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

// ZEQOMBREX_PROVA_PACCHETTO=1 serves only the check of the installed package
// (dist/linux/verifica-pacchetto.sh), which cannot look into a window on the
// offscreen platform.  Together with a listing argument, once the worksheet
// is up: print its form name and listing lines, press its "Database" button,
// print the database window's grid hint and end the program.
void programmaProva(FoglioLavoro *foglio)
{
    // Queued rather than run at once, because apriListato calls this just before mostraModale: the
    // lines are to be printed when the worksheet's own event loop is turning. With the worksheet
    // as context object, the call is dropped if it is destroyed first.
    QTimer::singleShot(0, foglio, [foglio] {
        QTextStream out(stdout);
        out << "foglio=" << foglio->objectName() << '\n';
        for (const QString &riga : foglio->ListBox1->righe())
            out << "riga=" << riga << '\n';
        // The hint is written through a second stream. Without this flush the lines held in this
        // buffer could come out after it, since this stream is otherwise emptied when the lambda
        // ends, after the click.
        out.flush();
        // Queued before the click, not after: if the click does not return until the database
        // window closes, code placed below it would wait for a user who is not there. The timer
        // fires inside that window's loop instead.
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

namespace {

// Looks at the name alone, without opening the file. The suffix is what follows the last dot, in
// either case: "lotto.3.ZEQCP" counts as a listing, "zeqcp.txt" does not.
bool listatoPerEstensione(const QString &percorso)
{
    const QString e = QFileInfo(percorso).suffix();
    return e.compare(QLatin1String("zeqcp"), Qt::CaseInsensitive) == 0 ||
           e.compare(QLatin1String("zeqpc"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Chooses the worksheet by extension: .zeqcp goes to FormCartPolar, .zeqpc to FormPolarCart, and
// another extension throws, so the result is one of the two global forms and the caller does not
// own it. A new listing type must be added here and in listatoPerEstensione together, or
// apriListato will first examine its content as instrument data.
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

// Expects the program name in the first place and skips it; what remains is taken as files, so
// options must have been removed before (usaDatabaseCondiviso does so for its own). It returns at
// once: the opening and its errors come later, from the event loop.
void apriListato(const QStringList &argomenti)
{
    const QStringList file = argomenti.mid(1);
    if (file.isEmpty())
        return;
    // The list is captured by value because the local one is gone when the timer fires. The zero
    // delay puts the work off until the event loop runs, which the error dialogs and the modal
    // worksheet can then rely on.
    QTimer::singleShot(0, FormMain, [file] {
        FoglioLavoro *foglio = nullptr;
        const bool aperto = protetto([&] {
            // Two or more names are refused as a whole instead of opening the first: "a.zeqcp
            // b.zeqcp" gives the message with 2 and leaves both closed.
            if (file.size() > 1)
                throw Errore(QStringLiteral("Si apre un solo listato alla volta: nessuno dei %1 file è stato aperto")
                                 .arg(file.size()));
            // The order matters. An instrument extension decides by itself; a listing extension
            // then keeps the content test from running, so a listing is not mistaken for raw data;
            // the content is examined for the remaining names, such as a "rilievo.txt" holding
            // instrument lines. What passes none of these reaches foglioPer, which throws.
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
        // After a failure foglio may still be null, as when foglioPer has thrown, so nothing below
        // may run.
        if (!aperto)
            return;
        // An unset variable or one that is not a number reads as 0, so ordinary runs skip this. It
        // has to come before mostraModale, which would hold up the line until the worksheet
        // closes.
        if (qEnvironmentVariableIntValue("ZEQOMBREX_PROVA_PACCHETTO") == 1)
            programmaProva(foglio);
        foglio->mostraModale();
    });
}

namespace {

// Printed on standard output for --help and on standard error after a wrong argument. Scripts
// depend on the exit statuses listed at its end, so a change of status in senzaFinestre or in
// salvaListati must be made here too.
const char *const Uso =
    "Uso: zeqombrex [FILE]\n"
    "     zeqombrex --salva-listati CARTELLA FILE [--database PERCORSO] [--precisione P]\n"
    "     zeqombrex --converti EPSG:A EPSG:B INGRESSO.csv USCITA.csv [--accetta-precisione]\n"
    "     zeqombrex --poligonale RELAZIONE.pdf FILE [--database PERCORSO] [--insisti] [--zona ZONA]\n"
    "               [--precisione \"…\"]\n"
    "\n"
    "FILE                 un listato (.zeqcp, .zeqpc), aperto nel suo foglio, o un file di dati\n"
    "                     di uno strumento (GSI Leica, SDR Sokkia, con qualsiasi estensione),\n"
    "                     aperto in \"Rilievo celerimetrico\"\n"
    "--salva-listati CARTELLA FILE\n"
    "                     senza finestre, come \"Salva listati…\": il listato di ogni stazione\n"
    "                     del file di dati nella cartella, una riga per stazione (come è\n"
    "                     orientata, punti salvati, controlli, o perché non è salvata)\n"
    "--database PERCORSO  i punti noti da quel database invece di quello del programma\n"
    "                     (con --salva-listati e --poligonale; con --database-condiviso\n"
    "                     CONNESSIONE: da quello condiviso, con --salva-listati)\n"
    "--precisione P       la precisione a priori dello strumento con cui si compensa ogni\n"
    "                     stazione, quattro numeri: direzioni in cc, distanze in mm e in\n"
    "                     ppm, centramento di strumento e segnale in mm (\"3 2 2 1\"; un\n"
    "                     quinto numero dà il centramento del segnale a parte); senza,\n"
    "                     quella ricordata da \"Rilievo celerimetrico\" (predefinita\n"
    "                     3 cc, 2 mm + 2 ppm, 1 mm). La riga di ogni stazione dice l'esito\n"
    "                     del test globale χ² e il probabile errore grossolano per nome\n"
    "                     del punto\n"
    "--converti EPSG:A EPSG:B INGRESSO.csv USCITA.csv\n"
    "                     senza finestre, i punti di un file CSV dal sistema A al sistema B\n"
    "                     (zeqombrex --converti --help per i dettagli)\n"
    "--poligonale RELAZIONE.pdf FILE\n"
    "                     senza finestre, tutte le stazioni del file compensate insieme: la\n"
    "                     relazione di calcolo in PDF e un listato per stazione accanto\n"
    "                     (zeqombrex --poligonale --help per i dettagli)\n"
    "--help               questo aiuto\n"
    "\n"
    "Stato d'uscita di --salva-listati: 0 ogni stazione salvata con un controllo e il test\n"
    "superato; 1 qualche stazione non salvata, salvata senza controllo o con le misure\n"
    "peggiori della precisione a priori (test χ² NON superato); 2 nulla salvato (il\n"
    "motivo sullo standard error).\n";

} // namespace

// Returns nullopt when neither --converti, help nor --salva-listati is asked for. A --help
// anywhere in the arguments is answered here with the general text, so the caller must test
// richiestaPoligonale before this function for "--poligonale --help" to reach its own help.
std::optional<int> senzaFinestre(int argc, char **argv)
{
    QStringList a;
    for (int i = 1; i < argc; ++i)
        a << QString::fromLocal8Bit(argv[i]);
    // Comes before the --help test so that "--converti --help" shows the converter's own text.
    // value(0) yields an empty string when there are no arguments, where a[0] would be out of
    // range.
    if (a.value(0) == QLatin1String("--converti"))
        return converti(argc, argv);
    if (a.contains(QLatin1String("--help")) || a.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << Uso << aiutoDatabaseCondiviso();
        return 0;
    }
    if (!a.contains(QLatin1String("--salva-listati")))
        return std::nullopt;
    QTextStream err(stderr);
    QString cartella, file, database, condiviso;
    // Optional, so that an empty --precisione "" is still handed to leggiPrecisione instead of
    // passing for an option not given.
    std::optional<QString> testoPrecisione;
    // Each branch consumes its own values by moving i. With "--salva-listati out dati.gsi
    // --database p.zqpt" the first branch takes places 1 and 2 and leaves i at 2, the loop moves
    // on to 3, and --database takes place 4. An option that ends the line without its value fails
    // its condition and falls to the last branch, as does a second --salva-listati once the folder
    // is set.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--salva-listati") && cartella.isEmpty()) {
            // Fewer than two values after the option: leaving the loop with both names empty
            // brings the clearer message below instead of "argomento non atteso".
            if (i + 2 >= a.size())
                break;
            cartella = a[i + 1];
            file = a[i + 2];
            i += 2;
        } else if (a[i] == QLatin1String("--database") && i + 1 < a.size()) {
            database = a[++i];
        } else if (a[i] == QLatin1String("--database-condiviso") && i + 1 < a.size()) {
            condiviso = a[++i];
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
    if (!database.isEmpty() && !condiviso.isEmpty()) {
        err << "zeqombrex: --database e --database-condiviso insieme: quale dei due usare va detto con uno solo\n";
        return 2;
    }
    // Created once the arguments have passed and before the database is touched. A
    // QCoreApplication is enough, and needs no display. It keeps a reference to argc, here the
    // parameter, which lives as long as app does.
    QCoreApplication app(argc, argv);
    if (!condiviso.isEmpty()) {
        // The known points from the shared database; a password only from
        // libpq's own means, never asked here.
        if (DatabaseCondiviso::haPassword(condiviso)) {
            err << NoPasswordInRiga << '\n';
            return 2;
        }
        try {
            // The QString of the same name does not hide the namespace: before "::" the language
            // looks up only namespaces, classes and enumerations.
            condiviso::usa(condiviso);
        } catch (const Errore &e) {
            err << "zeqombrex: " << e.testo() << '\n';
            return 2;
        }
    }
    // Stays empty without --precisione, which tells salvaListati that no value was given. A
    // malformed text stops the run with 2 before the data file is read.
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

// Acts only if --converti is the first argument, and otherwise returns nullopt. The statuses
// separate the causes for a script: 2 for arguments or system codes, 3 for an accuracy not
// accepted, 1 for a failure with files or points.
std::optional<int> converti(int argc, char **argv)
{
    QStringList argomenti;
    for (int i = 1; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    if (argomenti.value(0) != QLatin1String("--converti"))
        return std::nullopt;
    QTextStream out(stdout), err(stderr);
    const QString uso = QStringLiteral("Uso: zeqombrex --converti EPSG:A EPSG:B INGRESSO.csv USCITA.csv "
                                       "[--accetta-precisione]\n"
                                       "Converte i punti di un file CSV (regole dell'importazione: X=Nord; in un "
                                       "sistema geografico X la latitudine e Y la longitudine, in gradi decimali) dal "
                                       "sistema A al sistema B e li scrive come \"Esporta punti in CSV…\".\n"
                                       "Un'operazione senza accuratezza nota o peggiore di 1 m si esegue solo con "
                                       "--accetta-precisione.\n"
                                       "Esito: 0 convertito, 1 errore di un file o di un punto, 2 argomenti errati, "
                                       "3 accuratezza non accettata.\n");
    // With the option gone, and the flag removed below, the places are fixed: 0 and 1 the two
    // systems, 2 the input, 3 the output.
    argomenti.removeFirst();
    if (argomenti.contains(QLatin1String("--help")) || argomenti.contains(QLatin1String("-h"))) {
        out << uso;
        return 0;
    }
    // The flag may stand anywhere after --converti, even repeated; removing each occurrence before
    // the count leaves exactly four arguments in a correct call.
    const bool accetta = argomenti.removeAll(QStringLiteral("--accetta-precisione")) > 0;
    if (argomenti.size() != 4) {
        err << uso;
        return 2;
    }
    // A system code PROJ does not take is a wrong argument.
    std::unique_ptr<sistemi::Conversione> conversione;
    // Kept apart from the try below because the same exception type means something else there:
    // here it gives 2, later 1.
    try {
        conversione = std::make_unique<sistemi::Conversione>(argomenti[0], argomenti[1]);
    } catch (const Errore &e) {
        err << e.testo() << '\n';
        return 2;
    }
    try {
        const sistemi::Operazione &op = conversione->operazione();
        out << op.descrizione() << '\n';
        // Sends out the description of the operation before the refusal that may follow on the
        // other stream, so that the two appear in order.
        out.flush();
        // Decided before either file is touched: a refused conversion neither reads the input nor
        // creates the output.
        if (op.richiedeConferma() && !accetta) {
            err << QStringLiteral("Conversione non eseguita: l'accuratezza non è nota o è peggiore di 1 m "
                                  "(--accetta-precisione per eseguirla comunque)\n");
            return 3;
        }
        // Both names are made absolute first, so "punti.csv" and its full path count as the same
        // file.
        if (QFileInfo(argomenti[2]).absoluteFilePath() == QFileInfo(argomenti[3]).absoluteFilePath())
            throw Errore(QStringLiteral("Il file di uscita non può essere quello d'ingresso"));
        const QByteArray dati =
            leggiFileRegolare(argomenti[2], csvPunti::DimensioneMassima, QStringLiteral("letto come CSV di punti"));
        // The whole result is built in memory before anything is written. A point that cannot be
        // converted throws here and leaves an existing output file as it was.
        const QByteArray uscita = sistemi::convertiCsv(*conversione, dati);
        scriviFileAtomico(argomenti[3], uscita);
        out << QStringLiteral("Punti convertiti da %1 a %2 in %3\n")
                   .arg(conversione->sorgente().codice, conversione->destinazione().codice, argomenti[3]);
        return 0;
    } catch (const Errore &e) {
        err << e.testo() << '\n';
        return 1;
    }
}

// Returns true also when the option is absent, and false after writing the reason on standard
// error. It must run before apriListato, which counts what is left: from "zeqombrex
// --database-condiviso service=X a.zeqcp" it removes two entries, leaving the program name and one
// file; otherwise three would be counted and refused.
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
    // A copy, not a reference: the next line removes the entry it comes from.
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

// Returns nullopt without --copia-punti. Unlike the functions above it keeps the program name in
// the list, hence the 5 in the check below: the name, two options and a value for each. The
// options may come in either order.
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
        // The connection belongs to this block and is closed on leaving it, whether by the return
        // or by an exception. A refusal while opening or copying gives 1; a wrong call has already
        // given 2.
        std::unique_ptr<DatabaseCondiviso> db = DatabaseCondiviso::apri(argomenti.at(d + 1));
        const copiaPunti::Esito esito = copiaPunti::daFile(*db, argomenti.at(c + 1));
        // Names already present are not a failure: the status stays 0, the summary goes to
        // standard output and the skipped names to standard error, so a script can read the two
        // apart.
        QTextStream(stdout) << QStringLiteral("Copiati %1 punti di %2 da %3 nel database condiviso %4; %5 già "
                                              "presenti, saltati\n")
                                   .arg(QString::number(esito.aggiunti), QString::number(esito.letti),
                                        argomenti.at(c + 1), db->descrizione(),
                                        QString::number(esito.saltati.size()));
        // Each name passed over on a line of its own, for the script to read.
        for (const QString &nome : esito.saltati)
            err << QStringLiteral("zeqombrex: punto %1 saltato: nome già presente nel database condiviso\n").arg(nome);
        return 0;
    } catch (const Errore &e) {
        err << "zeqombrex: " << e.testo() << '\n';
        return 1;
    }
}

// Kept separate from Uso, after which --help prints it. It describes both usaDatabaseCondiviso and
// copiaPunti, and must follow changes in either.
QString aiutoDatabaseCondiviso()
{
    return QStringLiteral(
        "  --database-condiviso CONNESSIONE\n"
        "      lavora sul database condiviso PostgreSQL invece che sul file Database.zqpt;\n"
        "      CONNESSIONE: service=NOME (pg_service.conf) oppure \"host=... port=... dbname=... user=...\";\n"
        "      la password viene da .pgpass o dal file dei servizi (mai dalla riga di comando)\n"
        "  --database-condiviso CONNESSIONE --copia-punti FILE.zqpt\n"
        "      copia i punti del file nel database condiviso in una transazione (tutti o nessuno);\n"
        "      i nomi già presenti sono saltati, contati e scritti sull'errore standard;\n"
        "      esce con 0 se fatto, 1 se rifiutato\n");
}

} // namespace rigaComando

// ---- zeqombrex --poligonale REPORT.pdf FILE --------------------------------
// (its includes with it, so that the option stays one piece of this file)

#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gui/poligonale/RelazionePdf.h"
#include "listato/Listato.h"
#include "poligonale/Poligonale.h"
#include "poligonale/TestoPoligonale.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/Precisione.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <csignal>
#include <cstring>

namespace rigaComando {

namespace {

// Written to the output stream for --help and to the error stream after a wrong argument. Its
// statuses are those poligonale returns.
const char *const UsoPoligonale =
    "Uso: zeqombrex --poligonale RELAZIONE.pdf FILE [--database PERCORSO] [--insisti]\n"
    "                [--zona urbana|pianeggiante|sfavorevole]\n"
    "                [--precisione \"DIREZIONI_CC DISTANZE_MM PPM CENTRAMENTO_MM\"]\n"
    "Compensa insieme tutte le messe in stazione del file grezzo (Leica GSI, Sokkia SDR33): punti noti\n"
    "del database e del file; riconosce la poligonale (collegata, chiusa, sospesa) e ne calcola le\n"
    "chiusure con le tolleranze. Scrive la relazione di calcolo in RELAZIONE.pdf e un listato per\n"
    "stazione nella stessa cartella.\n"
    "  --database    i punti noti da quel file database invece che dal database del programma\n"
    "                (letto, mai creato: se manca o non si legge, esito 2)\n"
    "  --insisti     calcola anche una poligonale sospesa (non controllata)\n"
    "  --zona        tolleranza lineare catastale (predefinita: urbana)\n"
    "  --precisione  precisione a priori (predefinita: 3 cc, 2 mm + 2 ppm, centramenti 1 mm)\n"
    "Esito: 0 accettabile; 1 errore; 2 riga di comando errata; 3 compensato ma non accettabile\n"
    "(test globale non superato, chiusura oltre tolleranza, parte non controllata).\n";

} // namespace

// Reads the raw argv, so it can be called before any Qt application object exists;
// eseguiPoligonale creates its own. The option is recognised at any place after the program name,
// in its exact spelling.
bool richiestaPoligonale(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--poligonale") == 0)
            return true;
    return false;
}

// Takes argc by reference because QGuiApplication keeps that reference and may change the count
// while removing Qt's own options. No other application object may exist when this is called.
int eseguiPoligonale(int &argc, char **argv)
{
    // A script's run: no display needed for the PDF.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGXFSZ, SIG_IGN); // a write past the size limit fails as on a full disk
    // The platform plugin is chosen in this constructor, so the variable above has to be set by
    // now. A platform or display the user has already configured is left alone. QGuiApplication,
    // not QCoreApplication, because drawing text in Qt needs its fonts.
    QGuiApplication app(argc, argv);
    QTextStream uscita(stdout), errori(stderr);
    const int esito = poligonale(app.arguments(), uscita, errori);
    uscita.flush();
    errori.flush();
    return esito;
}

// Writes its messages to the streams it is given and returns the status, without ending the
// program itself. Arguments are checked first, and the first wrong one returns 2 with no file
// written; after that an Errore gives 1, and a finished adjustment gives 0 or 3.
int poligonale(const QStringList &argomenti, QTextStream &uscita, QTextStream &errori)
{
    QString relazione, file;
    std::optional<QString> percorsoDatabase;
    poligonale::Opzioni opzioni;
    // Returns 2 so that each faulty argument can be answered with a single "return uso(...)".
    const auto uso = [&](const QString &motivo) {
        errori << "zeqombrex --poligonale: " << motivo << '\n' << UsoPoligonale;
        errori.flush();
        return 2;
    };
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        const QString &a = argomenti[i];
        if (a == QLatin1String("--help")) {
            uscita << UsoPoligonale;
            uscita.flush();
            return 0;
        }
        if (a == QLatin1String("--poligonale")) {
            // Without the test for --help, "--poligonale --help" would take "--help" as the name
            // of the report. If the option ends the line there is no name to take, and that is an
            // error.
            if (i + 1 >= argomenti.size() || argomenti[i + 1] == QLatin1String("--help")) {
                if (i + 1 < argomenti.size()) {
                    uscita << UsoPoligonale;
                    uscita.flush();
                    return 0;
                }
                return uso(QStringLiteral("manca il nome della relazione PDF"));
            }
            relazione = argomenti[++i];
        } else if (a == QLatin1String("--database")) {
            if (i + 1 >= argomenti.size() || argomenti[i + 1].isEmpty())
                return uso(QStringLiteral("--database vuole il percorso del file database"));
            percorsoDatabase = argomenti[++i];
        } else if (a == QLatin1String("--insisti")) {
            opzioni.insisti = true;
        } else if (a == QLatin1String("--zona")) {
            // A missing value becomes an empty string, which matches no zone and so ends in the
            // same message as an unknown one.
            const QString z = i + 1 < argomenti.size() ? argomenti[++i] : QString();
            if (z == QLatin1String("urbana"))
                opzioni.zona = rilievo::Zona::Urbana;
            else if (z == QLatin1String("pianeggiante"))
                opzioni.zona = rilievo::Zona::ExtraurbanaPianeggiante;
            else if (z == QLatin1String("sfavorevole"))
                opzioni.zona = rilievo::Zona::ExtraurbanaSfavorevole;
            else
                return uso(QStringLiteral("zona \"%1\" sconosciuta").arg(z));
        } else if (a == QLatin1String("--precisione")) {
            if (i + 1 >= argomenti.size())
                return uso(QStringLiteral("manca la precisione"));
            try {
                opzioni.precisione = rilievo::leggiPrecisione(argomenti[++i]);
            } catch (const Errore &e) {
                return uso(e.testo());
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            // Must stay after the known options, which begin with the same two dashes, and before
            // the file name, or a mistyped option would be taken for the raw file.
            return uso(QStringLiteral("opzione \"%1\" sconosciuta").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return uso(QStringLiteral("un solo file grezzo alla volta"));
        }
    }
    if (relazione.isEmpty() || file.isEmpty())
        return uso(QStringLiteral("servono la relazione PDF e il file grezzo"));
    if (!relazione.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return uso(QStringLiteral("la relazione \"%1\" deve avere estensione .pdf").arg(relazione));
    // A database named on the command line is the one the known points
    // come from: one that cannot be read stops the run before anything is
    // written, as for --salva-listati.
    std::optional<std::vector<TRecordPunto>> puntiDatabase;
    // Here a failure ends the run with 2. Without --database the optional stays empty, and the
    // program's own database is tried further down, where its absence is no more than a warning.
    if (percorsoDatabase) {
        try {
            puntiDatabase = LeggiPuntiDa(*percorsoDatabase);
        } catch (const Errore &e) {
            errori << "zeqombrex --poligonale: " << e.testo() << '\n';
            errori.flush();
            return 2;
        }
    }

    try {
        const rilievo::DatiStrumento dati = rilievo::leggiDatiStrumento(file);
        // Discarded lines are reported with their number and reason, and the calculation goes on
        // with the rest.
        for (const rilievo::RigaScartata &r : dati.scartate)
            errori << QStringLiteral("%1, riga %2: %3").arg(file, QString::number(r.riga), r.motivo) << '\n';
        // Known points: the database's first, then the file's (as "Rilievo
        // celerimetrico" takes them), a disagreement told.
        QHash<QString, TPuntoXY> database, nelFile;
        // Tests whether a list was read, not whether it has points: a named database with no
        // points in it still counts as read and is not replaced by the program's own.
        if (!puntiDatabase)
            puntiDatabase = LeggiPunti();
        if (const auto &punti = puntiDatabase) {
            for (const TRecordPunto &r : *punti)
                if (!database.contains(r.Nome()))
                    database.insert(r.Nome(), TPuntoXY{r.X(), r.Y()});
        } else {
            errori << QStringLiteral("Database dei punti noti non aperto: si usano i soli punti noti del file") << '\n';
        }
        // The first occurrence of a name in the file is kept, as in the database, and is the one
        // compared. A disagreement is reported without stopping the run.
        for (const rilievo::PuntoNoto &p : dati.puntiNoti)
            if (!nelFile.contains(p.nome)) {
                nelFile.insert(p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y});
                if (const auto d = database.constFind(p.nome); d != database.cend())
                    if (const auto linea = rilievo::coordinateDiscordi(p.nome, *d, nelFile.value(p.nome)))
                        errori << *linea << '\n';
            }
        // The database wins: if P1 is at (100, 200) there and at (100, 205) in the file, the
        // calculation gets (100, 200). Both tables are captured by reference, so this function
        // must not be used beyond this block.
        const rilievo::CercaNoto noto = [&](const QString &nome) -> std::optional<TPuntoXY> {
            if (const auto i = database.constFind(nome); i != database.cend())
                return *i;
            if (const auto i = nelFile.constFind(nome); i != nelFile.cend())
                return *i;
            return std::nullopt;
        };
        const poligonale::Esito esito = poligonale::calcolaFile(dati, noto, opzioni);
        const poligonale::TestoPoligonale testo = poligonale::testoPoligonale(esito, QFileInfo(file).fileName());
        // The report comes before the listings: if writing it throws, no listing is saved. It is
        // written for a refused calculation too, which then skips the listings below.
        relazionePoligonale::scriviPdf(relazione, esito, testo);
        uscita << testo.titolo << '\n';
        for (const QString &t : testo.riepilogo)
            uscita << t << '\n';
        for (const QString &t : testo.figure)
            uscita << t << '\n';
        uscita << testo.esito << '\n';
        uscita << QStringLiteral("Relazione: %1").arg(relazione) << '\n';
        for (const QString &t : testo.avvisi)
            errori << t << '\n';
        if (!esito.rifiutata) {
            // The listings go beside the report, whatever the current directory: "lavori/rel.pdf"
            // puts them in "lavori".
            const QDir cartella = QFileInfo(relazione).absoluteDir();
            QSet<QString> nomi;
            const auto listati = poligonale::listatiPoligonale(esito);
            for (size_t i = 0; i < listati.size(); ++i) {
                // messaDi runs parallel to listati, and its entries count from 0 while the order
                // passed to the file name counts from 1: an entry of 0 gives 1.
                const int ordine = esito.rete.messaDi[i] + 1;
                QString nome = rilievo::nomeFileListato(listati[i].stazione, ordine);
                // Stations may yield the same file name, and the later listing must not take the
                // place of the earlier. If "A.zeqpc" comes up three times, the second becomes
                // "A-2.zeqpc" and the third "A-3.zeqpc"; starting again from the plain name each
                // time avoids "A-2-3". The comparison is with the names of this run, not with the
                // folder's content.
                for (int n = 2; nomi.contains(nome); ++n)
                    nome = QFileInfo(rilievo::nomeFileListato(listati[i].stazione, ordine)).completeBaseName() +
                           QStringLiteral("-%1.zeqpc").arg(n);
                nomi.insert(nome);
                // An Errore here gives 1 with the report and the earlier listings already written;
                // the "Listato:" lines tell which ones were completed.
                listato::salva(cartella.filePath(nome), listati[i].righe);
                uscita << QStringLiteral("Listato: %1").arg(cartella.filePath(nome)) << '\n';
            }
        }
        uscita.flush();
        errori.flush();
        // A result that is not acceptable still has its files written; 3 lets a script tell it
        // from a failed run, which gives 1.
        return poligonale::accettabile(esito) ? 0 : 3;
    } catch (const Errore &e) {
        errori << "zeqombrex --poligonale: " << e.testo() << '\n';
        errori.flush();
        return 1;
    }
}

} // namespace rigaComando
