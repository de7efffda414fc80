/*
 * Lets the user choose a coordinate system and uses it to label the point database, convert points
 * into a new database, and export or import GIS files. DialogoSistema gives the choice as an EPSG
 * code, or as no value for a local system. The functions after it read the system on record, ask
 * for what is missing, have a conversion confirmed where its accuracy calls for it, and only then
 * write or return data. A system that is needed but missing ends the work with Errore, as do an
 * empty set of points and an unsupported extension.
 */
#include "gui/trasforma/DialogoSistema.h"

#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gis/EsportaGis.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "sistemi/ConversioneFile.h"
#include "sistemi/Sistemi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// These two markers sit in the combo box's item data beside real codes, so neither may equal a
// code of sistemi::elenco().
const QString VoceLocale = QStringLiteral("locale");
const QString VoceAltro = QStringLiteral("altro");

// The conversion's description asked to be confirmed: plainly where its
// accuracy is known and within 1 m, as a warning with its own button where
// it is not.
bool confermaConversione(const QString &testo, const sistemi::Operazione &op)
{
    // Only Yes lets the conversion go on; every other answer counts as a refusal.
    if (op.richiedeConferma())
        return messaggi::domanda(messaggi::Tipo::Avviso,
                                 testo + QStringLiteral("\n\nL'accuratezza non è nota o è peggiore di 1 m. "
                                                        "Convertire comunque?"),
                                 {{QMessageBox::Yes, QStringLiteral("Converti comunque")},
                                  {QMessageBox::Cancel, QStringLiteral("Annulla")}},
                                 QMessageBox::Cancel) == QMessageBox::Yes;
    return messaggi::tipizzato(messaggi::Tipo::Conferma, testo, QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

} // namespace

DialogoSistema::DialogoSistema(QWidget *genitore, const QString &titolo, const std::optional<QString> &attuale,
                               bool consentiLocale)
    : QDialog(genitore)
{
    setObjectName(QStringLiteral("DialogoSistema"));
    setWindowTitle(titolo);
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ComboSistema = new QComboBox(this);
    ComboSistema->setObjectName(QStringLiteral("ComboSistema"));
    // The order of the entries matters: the local system, when offered, is at index 0 and the free
    // code entry is last. The choice of the starting index below relies on both positions.
    if (consentiLocale)
        ComboSistema->addItem(sistemi::TestoLocale, VoceLocale);
    for (const sistemi::Sistema &s : sistemi::elenco())
        ComboSistema->addItem(QStringLiteral("%1 (%2)").arg(s.nome, s.codice), s.codice);
    ComboSistema->addItem(QStringLiteral("Altro codice EPSG…"), VoceAltro);
    form->addRow(QStringLiteral("Sistema"), ComboSistema);
    EditCodice = new QLineEdit(this);
    EditCodice->setObjectName(QStringLiteral("EditCodice"));
    form->addRow(QStringLiteral("Codice EPSG"), EditCodice);
    v->addLayout(form);
    LabelNome = new QLabel(this);
    LabelNome->setObjectName(QStringLiteral("LabelNome"));
    LabelNome->setWordWrap(true);
    v->addWidget(LabelNome);
    auto *tasti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    v->addWidget(tasti);
    connect(tasti, &QDialogButtonBox::accepted, this, &DialogoSistema::accept);
    connect(tasti, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Picks the starting entry. No current system with local allowed gives 0, the local entry. A
    // listed code gives its own row. An unlisted code gives the last row, with the code put in the
    // edit field. No current system with local not allowed leaves -1, which is raised to 0 below,
    // the first listed system.
    int indice = consentiLocale && !attuale ? 0 : -1;
    if (attuale) {
        indice = ComboSistema->findData(*attuale);
        if (indice < 0) {
            indice = ComboSistema->count() - 1;
            EditCodice->setText(*attuale);
        }
    }
    ComboSistema->setCurrentIndex(std::max(indice, 0));
    // Connected after the starting values are in place, so filling the controls does not trigger
    // updates; the single call below brings the label and the field into line.
    collega(ComboSistema, &QComboBox::currentIndexChanged, this, &DialogoSistema::aggiorna);
    collega(EditCodice, &QLineEdit::textChanged, this, &DialogoSistema::aggiorna);
    aggiorna();
}

void DialogoSistema::aggiorna()
{
    const QString voce = ComboSistema->currentData().toString();
    EditCodice->setEnabled(voce == VoceAltro);
    // Greyed, the field shows the chosen system's code, never an example
    // that could be read as the choice.
    EditCodice->setPlaceholderText(voce == VoceAltro    ? QStringLiteral("EPSG:6707")
                                   : voce == VoceLocale ? QString()
                                                        : voce);
    // There is no code to look up for a local system, so this returns before descrivi is called.
    if (voce == VoceLocale) {
        LabelNome->setText(QStringLiteral("Coordinate in un sistema locale: nessuna conversione possibile."));
        return;
    }
    const QString codice = voce == VoceAltro ? EditCodice->text() : voce;
    // This runs at every keystroke, so a half-typed code is a normal case: its error text goes
    // into the label rather than interrupting the user.
    try {
        const sistemi::Sistema s = sistemi::descrivi(codice);
        // The axis note matters because X is the northing in a projected system but the latitude
        // in a geographic one, so X comes before Y as north before east in both.
        LabelNome->setText(QStringLiteral("%1: %2%3")
                               .arg(s.codice, s.nome,
                                    s.geografico ? QStringLiteral(" (X = latitudine, Y = longitudine, gradi decimali)")
                                                 : QStringLiteral(" (X = Nord, Y = Est)")));
    } catch (const Errore &e) {
        LabelNome->setText(e.testo());
    }
}

void DialogoSistema::accept()
{
    // If descrivi refuses the code, the exception leaves before QDialog::accept, so the dialog
    // stays open and m_scelta keeps its former value. What is stored is the code as descrivi
    // returns it, not as typed, so that later comparisons with stored codes are between like
    // forms.
    const QString voce = ComboSistema->currentData().toString();
    if (voce == VoceLocale)
        m_scelta.reset();
    else
        m_scelta = sistemi::descrivi(voce == VoceAltro ? EditCodice->text() : voce).codice; // throws when refused
    QDialog::accept();
}

QString testoSistema(const std::optional<QString> &codice)
{
    if (!codice)
        return sistemi::TestoLocale;
    // The code is looked up again for its name, so a code that descrivi refuses throws from here
    // too.
    return QStringLiteral("%1 %2").arg(*codice, sistemi::descrivi(*codice).nome);
}

bool scegliSistemaDatabase(QWidget *genitore)
{
    // Returns true only when a different system was written; cancelling, or confirming the system
    // already on record, returns false and leaves the file alone.
    const QString db = database::percorso();
    const std::optional<QString> attuale = sistemi::leggiSistema(db);
    DialogoSistema d(genitore, QStringLiteral("Sistema di coordinate del database"), attuale, true);
    // An empty scelta() is a valid answer here, meaning local, so it cannot also stand for a
    // cancelled dialog; acceptance is recorded apart.
    bool accettato = false;
    collega(&d, &QDialog::accepted, &d, [&] { accettato = true; });
    d.exec();
    if (!accettato || d.scelta() == attuale)
        return false;
    // This changes only the system on record; no point is read or converted here.
    sistemi::scriviSistema(db, d.scelta());
    return true;
}

void convertiDatabase(QWidget *genitore, const std::vector<TRecordPunto> &record)
{
    // The steps run from the cheapest refusal to the write: source system, points, target system,
    // confirmation, conversion, file name. Each return before the write leaves no new file.
    const QString db = database::percorso();
    const std::optional<QString> da = sistemi::leggiSistema(db);
    if (!da)
        throw Errore(QStringLiteral("Il database è in un sistema locale: assegnargli prima il suo sistema con "
                                    "\"Sistema di coordinate…\""));
    if (record.empty())
        throw Errore(QStringLiteral("Nessun punto da convertire"));
    DialogoSistema d(genitore, QStringLiteral("Converti in altro sistema"), std::nullopt, false);
    // The second test guards the dereference of scelta() below.
    if (d.exec() != QDialog::Accepted || !d.scelta())
        return;
    const sistemi::Conversione conversione(*da, *d.scelta());
    const sistemi::Operazione &op = conversione.operazione();
    const QString testo =
        QStringLiteral("Da %1\na %2\n\n%3\n\nPunti da convertire: %4")
            .arg(testoSistema(da), testoSistema(d.scelta()), op.descrizione(), QString::number(record.size()));
    if (!confermaConversione(testo, op))
        return;
    // Converting before asking for the file name means that a failure here comes before the user
    // has picked a file and before anything is written.
    const std::vector<TRecordPunto> convertiti = sistemi::converti(conversione, record);
    const QString percorso = dialoghiFile::salva(genitore, QStringLiteral("Database punti"), QStringLiteral("zqpt"),
                                                 QStringLiteral("Database convertito"));
    // An empty path means that the user gave no file name.
    if (percorso.isEmpty())
        return;
    // The new file is labelled with the destination system, the one its coordinates are now in.
    sistemi::scriviDatabaseConvertito(percorso, db, convertiti, conversione.destinazione().codice);
    messaggi::tipizzato(messaggi::Tipo::Informazione,
                        QStringLiteral("%1 punti convertiti in %2 (%3)")
                            .arg(QString::number(convertiti.size()), QDir::toNativeSeparators(percorso),
                                 conversione.destinazione().codice),
                        QMessageBox::Ok);
}

void esportaGis(QWidget *genitore, const std::vector<TRecordPunto> &record, const std::optional<QString> &sistema)
{
    if (record.empty())
        throw Errore(QStringLiteral("Nessun punto da esportare"));
    // The code the points are in: the caller's when given, otherwise the user's answer. From here
    // on the function no longer depends on where it came from.
    QString codice;
    if (sistema) {
        codice = *sistema;
    } else {
        // The database's system is only a suggestion: the user says it.
        std::optional<QString> suggerito;
        // The points come from the caller, so a database whose system cannot be read does not stop
        // the export; the dialog just opens without a suggestion.
        try {
            suggerito = sistemi::leggiSistema(database::percorso());
        } catch (const Errore &) {
        }
        DialogoSistema d(genitore, QStringLiteral("Sistema di coordinate dei punti"), suggerito, false);
        if (d.exec() != QDialog::Accepted || !d.scelta())
            return;
        codice = *d.scelta();
    }
    const QString percorso = dialoghiFile::salva(
        genitore, QStringLiteral("GeoPackage, Shapefile, GeoJSON, KML"),
        QStringList{QStringLiteral("gpkg"), QStringLiteral("shp"), QStringLiteral("geojson"), QStringLiteral("kml")},
        QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML"));
    if (percorso.isEmpty())
        return;
    // Only the part after the last dot counts, in lower case: "rilievo.v2.SHP" gives "shp".
    const QString suffisso = QFileInfo(percorso).suffix().toLower();
    std::optional<gis::Formato> formato;
    // The extension alone decides the format. GeoJSON also goes by "json"; anything else leaves
    // formato empty and is refused below.
    for (gis::Formato f : {gis::Formato::GeoPackage, gis::Formato::Shapefile, gis::Formato::GeoJson, gis::Formato::Kml})
        if (gis::estensione(f) == suffisso || (f == gis::Formato::GeoJson && suffisso == QLatin1String("json")))
            formato = f;
    if (!formato)
        throw Errore(QStringLiteral("Il file %1 non ha l'estensione di un formato GIS (.gpkg, .shp, .geojson, .kml)")
                         .arg(QFileInfo(percorso).fileName()));
    // The format may impose its own system on the file, so what is written can differ from what
    // the points are in.
    const QString sistemaFile = gis::sistemaDelFile(*formato, codice);
    std::unique_ptr<sistemi::Conversione> conversione;
    // Compared with the code as descrivi returns it, so that two spellings of one system do not
    // lead to a needless conversion. When they agree, conversione stays null.
    if (sistemaFile != sistemi::descrivi(codice).codice) {
        conversione = std::make_unique<sistemi::Conversione>(codice, sistemaFile);
        const sistemi::Operazione &op = conversione->operazione();
        const QString testo = QStringLiteral("%1 si scrive in WGS84: i punti si convertono da %2.\n\n%3")
                                  .arg(gis::nomeFormato(*formato), testoSistema(codice), op.descrizione());
        // Unlike confermaConversione, this asks only when the accuracy is unknown or worse than 1
        // m; otherwise the export goes on without a question.
        if (op.richiedeConferma() &&
            messaggi::domanda(messaggi::Tipo::Avviso,
                              testo + QStringLiteral("\n\nL'accuratezza non è nota o è peggiore di 1 m. "
                                                     "Esportare comunque?"),
                              {{QMessageBox::Yes, QStringLiteral("Esporta comunque")},
                               {QMessageBox::Cancel, QStringLiteral("Annulla")}},
                              QMessageBox::Cancel) != QMessageBox::Yes)
            return;
    }
    // A null conversion here means that the points are already in the file's system.
    gis::esporta(*formato, percorso, record, codice, conversione.get());
}

void esportaDatabaseGis(QWidget *genitore)
{
    // Checked before the points are read, since a GIS export of the database is refused without a
    // system. The one found is passed on, so esportaGis does not ask for it.
    const std::optional<QString> sistema = sistemi::leggiSistema(database::percorso());
    if (!sistema)
        throw Errore(QStringLiteral("Il database è in un sistema locale: un file GIS ne vuole uno. Assegnarlo prima "
                                    "con \"Sistema di coordinate…\""));
    // When LeggiPunti gives no value, nothing is exported and no message is shown from here.
    if (const auto record = LeggiPunti())
        esportaGis(genitore, *record, sistema);
}

std::optional<QByteArray> puntiGisComeCsv(const QString &percorso)
{
    // Returns the points as CSV in the database's system. No value means that the user declined
    // the conversion; every other obstacle throws, so a caller can tell the two apart.
    gis::Lettura l = gis::leggi(percorso);
    const QString file = QFileInfo(percorso).fileName();
    // If the file describes a system without an EPSG code, that description is added to the
    // message; otherwise the parenthesis is left out.
    if (l.sistema.isEmpty())
        throw Errore(QStringLiteral("Il file %1 non dichiara un sistema con codice EPSG%2: i suoi punti non si "
                                    "importano senza sapere in che sistema sono")
                         .arg(file, l.descrizioneSistema.isEmpty()
                                        ? QString()
                                        : QStringLiteral(" (dichiara \"%1\")").arg(l.descrizioneSistema)));
    // Both systems must be known before the points can be compared or converted, so this comes
    // before any look at the points themselves.
    const std::optional<QString> db = sistemi::leggiSistema(database::percorso());
    if (!db)
        throw Errore(QStringLiteral("Il database è in un sistema locale e il file %1 è in %2: assegnare prima al "
                                    "database il suo sistema con \"Sistema di coordinate…\"")
                         .arg(file, l.sistema));
    if (l.punti.empty())
        throw Errore(QStringLiteral("Il file %1 non contiene punti").arg(file));
    // Objects of other kinds do not stop the import: the user is told how many there are, and the
    // points go on.
    if (l.nonPunti > 0)
        messaggi::tipizzato(messaggi::Tipo::Avviso,
                            QStringLiteral("Il file %1 contiene %2 oggetti che non sono punti: non si importano")
                                .arg(file, QString::number(l.nonPunti)),
                            QMessageBox::Ok);
    // With equal codes the coordinates pass through untouched and no question is asked.
    if (sistemi::descrivi(l.sistema).codice != *db) {
        const sistemi::Conversione c(l.sistema, *db);
        const sistemi::Operazione &op = c.operazione();
        const QString testo = QStringLiteral("I punti di %1 sono in %2, il database in %3.\n\n%4")
                                  .arg(file, testoSistema(l.sistema), testoSistema(db), op.descrizione());
        // Asked even when the accuracy is good, because the imported coordinates will differ from
        // those in the file.
        if (!confermaConversione(testo, op))
            return std::nullopt;
        for (gis::PuntoLetto &p : l.punti) {
            // Both results are held in q before either field is overwritten, as each may depend on
            // both old values. Only x and y change; the rest of the point stays as read.
            const TPuntoXY q = c.converti({p.x, p.y}, p.nome);
            p.x = double(q.X);
            p.y = double(q.Y);
        }
    }
    // By now the points are in the database's system, whether converted or already so.
    return gis::comeCsv(l.punti);
}
