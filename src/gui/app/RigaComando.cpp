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

const char *const UsoPoligonale =
    "Uso: zeqombrex --poligonale RELAZIONE.pdf FILE [--insisti] [--zona urbana|pianeggiante|sfavorevole]\n"
    "                [--precisione \"DIREZIONI_CC DISTANZE_MM PPM CENTRAMENTO_MM\"]\n"
    "Compensa insieme tutte le messe in stazione del file grezzo (Leica GSI, Sokkia SDR33): punti noti\n"
    "del database e del file; riconosce la poligonale (collegata, chiusa, sospesa) e ne calcola le\n"
    "chiusure con le tolleranze. Scrive la relazione di calcolo in RELAZIONE.pdf e un listato per\n"
    "stazione nella stessa cartella.\n"
    "  --insisti     calcola anche una poligonale sospesa (non controllata)\n"
    "  --zona        tolleranza lineare catastale (predefinita: urbana)\n"
    "  --precisione  precisione a priori (predefinita: 3 cc, 2 mm + 2 ppm, centramenti 1 mm)\n"
    "Esito: 0 accettabile; 1 errore; 2 riga di comando errata; 3 compensato ma non accettabile\n"
    "(test globale non superato, chiusura oltre tolleranza, parte non controllata).\n";

} // namespace

bool richiestaPoligonale(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--poligonale") == 0)
            return true;
    return false;
}

int eseguiPoligonale(int &argc, char **argv)
{
    // A script's run: no display needed for the PDF.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGXFSZ, SIG_IGN); // a write past the size limit fails as on a full disk
    QGuiApplication app(argc, argv);
    QTextStream uscita(stdout), errori(stderr);
    const int esito = poligonale(app.arguments(), uscita, errori);
    uscita.flush();
    errori.flush();
    return esito;
}

int poligonale(const QStringList &argomenti, QTextStream &uscita, QTextStream &errori)
{
    QString relazione, file;
    poligonale::Opzioni opzioni;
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
            if (i + 1 >= argomenti.size() || argomenti[i + 1] == QLatin1String("--help")) {
                if (i + 1 < argomenti.size()) {
                    uscita << UsoPoligonale;
                    uscita.flush();
                    return 0;
                }
                return uso(QStringLiteral("manca il nome della relazione PDF"));
            }
            relazione = argomenti[++i];
        } else if (a == QLatin1String("--insisti")) {
            opzioni.insisti = true;
        } else if (a == QLatin1String("--zona")) {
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

    try {
        const rilievo::DatiStrumento dati = rilievo::leggiDatiStrumento(file);
        for (const rilievo::RigaScartata &r : dati.scartate)
            errori << QStringLiteral("%1, riga %2: %3").arg(file, QString::number(r.riga), r.motivo) << '\n';
        // Known points: the database's first, then the file's (as "Rilievo
        // celerimetrico" takes them), a disagreement told.
        QHash<QString, TPuntoXY> database, nelFile;
        if (const auto punti = LeggiPunti()) {
            for (const TRecordPunto &r : *punti)
                if (!database.contains(r.Nome()))
                    database.insert(r.Nome(), TPuntoXY{r.X(), r.Y()});
        } else {
            errori << QStringLiteral("Database dei punti noti non aperto: si usano i soli punti noti del file") << '\n';
        }
        for (const rilievo::PuntoNoto &p : dati.puntiNoti)
            if (!nelFile.contains(p.nome)) {
                nelFile.insert(p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y});
                if (const auto d = database.constFind(p.nome); d != database.cend())
                    if (const auto linea = rilievo::coordinateDiscordi(p.nome, *d, nelFile.value(p.nome)))
                        errori << *linea << '\n';
            }
        const rilievo::CercaNoto noto = [&](const QString &nome) -> std::optional<TPuntoXY> {
            if (const auto i = database.constFind(nome); i != database.cend())
                return *i;
            if (const auto i = nelFile.constFind(nome); i != nelFile.cend())
                return *i;
            return std::nullopt;
        };
        const poligonale::Esito esito = poligonale::calcola(dati, noto, opzioni);
        const poligonale::TestoPoligonale testo = poligonale::testoPoligonale(esito, QFileInfo(file).fileName());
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
            const QDir cartella = QFileInfo(relazione).absoluteDir();
            QSet<QString> nomi;
            const auto listati = poligonale::listatiPoligonale(esito);
            for (size_t i = 0; i < listati.size(); ++i) {
                const int ordine = esito.rete.messaDi[i] + 1;
                QString nome = rilievo::nomeFileListato(listati[i].stazione, ordine);
                for (int n = 2; nomi.contains(nome); ++n)
                    nome = QFileInfo(rilievo::nomeFileListato(listati[i].stazione, ordine)).completeBaseName() +
                           QStringLiteral("-%1.zeqpc").arg(n);
                nomi.insert(nome);
                listato::salva(cartella.filePath(nome), listati[i].righe);
                uscita << QStringLiteral("Listato: %1").arg(cartella.filePath(nome)) << '\n';
            }
        }
        uscita.flush();
        errori.flush();
        return poligonale::accettabile(esito) ? 0 : 3;
    } catch (const Errore &e) {
        errori << "zeqombrex --poligonale: " << e.testo() << '\n';
        errori.flush();
        return 1;
    }
}

} // namespace rigaComando
