/*
 * Runs a calculation worksheet: fields for a station and a point, a listing of computed points,
 * and the commands that save, open, print and export it. Field texts go through calcola,
 * calcoloRiuscito records the texts the results belong to, and nuovoPunto turns them into lines of
 * ListBox1. m_listato keeps what the rows alone do not show, such as the station line and whether
 * there are unsaved lines, so it must be told whenever the rows change. Another window adds points
 * by calling prendiStazione, then aggiungiPunto, then mostraAggiunti. chiediPrimaDiUscire guards
 * unsaved lines at exit, and offriRecupero offers copies left behind by ended runs.
 */
#include "gui/fogli/FoglioLavoro.h"

#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "gui/database/FormDBP.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/stampa/FormValoriStampa.h"
#include "gui/stampa/StampaLista.h"
#include "gui/stampa/Stampante.h"
#include "gui/trasforma/DialogoSistema.h"
#include "gui/trasforma/FormRototraslazione.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Collocazione.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "gui/widget/TastiDialogo.h"
#include "listato/Listato.h"
#include "listato/PostiRecupero.h"
#include "numeri/Limite.h"
#include "numeri/NumeriTesto.h"
#include "scambio/EsportaListato.h"
#include "stampa/ValoriStampa.h"
#include "trasforma/Applicazione.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>

const QString FoglioLavoro::TestoNuovaStazione =
    QStringLiteral("Attenzione: tutti i calcoli eseguiti finora verranno cancellati.\r\n"
                   "Cliccando su [Cancel] è possibile annullare questa operazione \r\n"
                   "e salvare i dati in memoria col tasto [salva].");

FoglioLavoro::FoglioLavoro(const Tipo &tipo, QWidget *genitore)
    : QDialog(genitore,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      RigaStazione(m_listato.RigaStazione), m_tipo(tipo), m_listato([this] { return percorsoRecupero(); })
{
    setObjectName(tipo.nomeFinestra);
    setAutoFillBackground(true);

    auto campo = [this](const char *nome) {
        auto *c = new CampoTesto(QLatin1String(nome), this);
        c->setFont(caratteri::msSansSerif(13));
        c->setText(QStringLiteral("0"));
        return c;
    };
    EditNomeStaz = campo("EditNomeStaz");
    EditStazX = campo("EditStazX");
    EditStazY = campo("EditStazY");
    editNomePunto = campo("editNomePunto");
    EditPuntoX = campo("EditPuntoX");
    EditPuntoY = campo("EditPuntoY");
    EditDistanza = campo("EditDistanza");
    EditAngolo = campo("EditAngolo");

    ListBox1 = new ListaRighe(QStringLiteral("ListBox1"), this);
    ListBox1->setFont(caratteri::font(QStringLiteral("Arial"), 13, true));

    ButtonCalcola = pulsante(QStringLiteral("ButtonCalcola"), QStringLiteral("Calcola"), this);
    ButtonCalcola->setFont(caratteri::msSansSerif(13));
    BtnDataBase =
        new PulsanteFigura(QStringLiteral("BtnDataBase"), QStringLiteral("Database"), QStringLiteral("database"), this);
    BitBtn3 = pulsanteChiudi(QStringLiteral("BitBtn3"), this);
    LMDButton1 = new PulsanteIncavato(QStringLiteral("LMDButton1"), QStringLiteral("Nuova Stazione"), this);
    LMDButton2 = new PulsanteIncavato(QStringLiteral("LMDButton2"), QStringLiteral("Nuovo Punto"), this);
    LMDButton1->setFont(caratteri::msSansSerif(11));
    LMDButton2->setFont(caratteri::msSansSerif(11));
    BtnSalva = new PulsanteFigura(QStringLiteral("BtnSalva"), QStringLiteral("Salva"), QStringLiteral("salva"), this);
    BtnApri = new PulsanteFigura(QStringLiteral("BtnApri"), QStringLiteral("Apri"), QStringLiteral("apri"), this);
    for (QPushButton *b : {static_cast<QPushButton *>(BtnDataBase), static_cast<QPushButton *>(BitBtn3),
                           static_cast<QPushButton *>(BtnSalva), static_cast<QPushButton *>(BtnApri)})
        b->setFont(caratteri::msSansSerif(13));

    collega(ButtonCalcola, &QPushButton::clicked, this, &FoglioLavoro::ButtonCalcolaClick);
    collega(LMDButton1, &QPushButton::clicked, this, &FoglioLavoro::LMDButton1Click);
    collega(LMDButton2, &QPushButton::clicked, this, &FoglioLavoro::LMDButton2Click);
    collega(BtnSalva, &QPushButton::clicked, this, &FoglioLavoro::BtnSalvaClick);
    collega(BtnApri, &QPushButton::clicked, this, &FoglioLavoro::BtnApriClick);
    collega(BtnDataBase, &QPushButton::clicked, this, &FoglioLavoro::BtnDataBaseClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);

    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    collega(ListBox1, &QWidget::customContextMenuRequested, this, &FoglioLavoro::ListBox1ContextMenu);
}

// Widgets in ordine that are missing from fermate get ClickFocus: the mouse still reaches them,
// but Tab passes over them. FormKeyUp tests the same policy, so Enter passes over them too. The
// order is chained pair by pair, so a list of one widget sets a policy and no order.
void FoglioLavoro::impostaOrdineTab(const QList<QWidget *> &ordine, const QList<QWidget *> &fermate)
{
    for (QWidget *w : ordine)
        w->setFocusPolicy(fermate.contains(w) ? Qt::StrongFocus : Qt::ClickFocus);
    for (qsizetype i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
}

void FoglioLavoro::filtraNumeri(const QList<CampoTesto *> &campi)
{
    for (CampoTesto *c : campi)
        c->impostaFiltro([this](CampoTesto *campo, QChar tasto) { return EditKeyPress(campo, tasto); });
}

// findChildren sees just the controls that exist at the time of the call, so this must run after
// the last of them has been created. A control added later would get its Enter keys without
// passing through eventFilter.
void FoglioLavoro::completa()
{
    // Key preview: the window sees every key of its controls first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void FoglioLavoro::mostraModale()
{
    centraSulloSchermo(this);
    exec();
}

QChar FoglioLavoro::EditKeyPress(CampoTesto *campo, QChar tasto)
{
    return filtroNumerico(campo, tasto);
}

// Moves the focus to the next control that Tab could reach. The focus chain is a ring, so the walk
// ends on coming back to its start, and the focus then stays where it was. The window() test skips
// widgets that belong to another window, such as a child dialog.
void FoglioLavoro::FormKeyUp()
{
    QWidget *inizio = focusWidget();
    if (!inizio)
        return;
    for (QWidget *w = inizio->nextInFocusChain(); w != inizio; w = w->nextInFocusChain()) {
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool FoglioLavoro::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return QDialog::eventFilter(o, e);

    // The move is made on release, and auto-repeat releases are ignored, so holding Enter down
    // does not run through the fields. Returning false lets the control receive the release as
    // well.
    if (e->type() == QEvent::KeyRelease) {
        if (!k->isAutoRepeat())
            protetto([this] { FormKeyUp(); });
        return false;
    }
    // For objects that invioAncheInPressione picks out, the press moves the focus too. The
    // hasFocus() test below comes after this, so a widget that has just lost the focus here is not
    // pressed as a button as well.
    if (invioAncheInPressione(o))
        protetto([this] { FormKeyUp(); });
    // Enter presses a focused push button on the way down; the release then
    // moves the focus on.
    if (auto *w = qobject_cast<QWidget *>(o); w && w->hasFocus() && invioPremePulsante(w, k))
        return true;
    // Any other Enter press goes on to the control, and if it comes up to the dialog unhandled,
    // keyPressEvent swallows it.
    return false;
}

void FoglioLavoro::keyPressEvent(QKeyEvent *e)
{
    // Neither Enter nor Escape closes a worksheet: only its Close button and
    // the window frame do.
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void FoglioLavoro::nuovaStazione()
{
    // The question comes before any change, and closing the box without Ok counts as Cancel.
    // prendiStazione relies on this: it looks at RigaStazione afterwards to learn the answer.
    if (messaggi::tipizzato(messaggi::Tipo::Avviso, TestoNuovaStazione, QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    for (CampoTesto *c :
         {EditNomeStaz, EditStazX, EditStazY, editNomePunto, EditPuntoX, EditPuntoY, EditDistanza, EditAngolo})
        c->setTesto(QStringLiteral("0"));
    // The fields go back to the same "0" the constructor gives them, and the focus returns to the
    // first one for the next station.
    EditNomeStaz->setFocus(Qt::TabFocusReason);
    ListBox1->svuota();
    m_listato.svuotato();
}

// Returns true when a coordinate was refused, so the caller must stop there. Checking ends at the
// first one beyond the limit: if the second and third of three are too large, one message appears,
// for the second, and its field takes the focus.
bool FoglioLavoro::oltreLimite(std::initializer_list<Coordinata> coordinate)
{
    for (const Coordinata &c : coordinate) {
        if (numeri::entroLimite(c.valore))
            continue;
        messaggi::errore(numeri::rifiutoLimite(c.cosa));
        c.campo->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

// To be called once the result fields are filled in. testiCalcolo reads coordinates, distance and
// angle together, so a result written after this call would make the recorded texts differ from
// the fields, and nuovoPunto would compute again.
void FoglioLavoro::calcoloRiuscito()
{
    m_listato.calcolato(testiCalcolo(), Stazione);
}

// The names are left out on purpose of the comparison: renaming a station or a point does not make
// its numbers out of date. The order must be the same for recording and for comparing, which holds
// because both use this method.
QStringList FoglioLavoro::testiCalcolo() const
{
    return {EditStazX->text(),  EditStazY->text(),    EditPuntoX->text(),
            EditPuntoY->text(), EditDistanza->text(), EditAngolo->text()};
}

void FoglioLavoro::nuovoPunto()
{
    // Only a computed point joins the listing: results that do not come from
    // the fields as they stand are computed first, exactly as "Calcola"
    // does, and what "Calcola" refuses adds nothing.
    if (!m_listato.risultatiAttuali(testiCalcolo())) {
        // calcola reports no outcome here, so success is judged by asking again whether the
        // results now match the fields.
        calcola();
        if (!m_listato.risultatiAttuali(testiCalcolo()))
            return;
    }
    // One listing, one station: a point measured from another station would
    // be read back from the listing's station line.
    const QString rigaDeiCampi = m_listato.rigaStazioneCalcolata(EditNomeStaz->text());
    if (const QString rifiuto = m_listato.rifiutoAltraStazione(rigaDeiCampi); !rifiuto.isEmpty()) {
        messaggi::tipizzato(messaggi::Tipo::Avviso, rifiuto, QMessageBox::Ok);
        return;
    }
    // The listing is touched only from here on: the returns above leave both rows and fields as
    // they were.
    for (const QString &riga : m_listato.righeNuovoPunto(rigaDeiCampi, rigaPunto()))
        ListBox1->aggiungi(riga);
    // The station fields keep their values, so the next point can be typed straight away from the
    // same station.
    for (CampoTesto *c : {editNomePunto, EditPuntoX, EditPuntoY, EditDistanza, EditAngolo})
        c->setTesto(QStringLiteral("0"));
    editNomePunto->setFocus(Qt::TabFocusReason);
    // Must follow the additions, because it hands m_listato the rows as ListBox1 holds them now.
    listatoCambiato();
}

bool FoglioLavoro::prendiStazione(const QString &nome, const QString &x, const QString &y)
{
    // The coordinates are read as numbers before the lines are compared, so the same station
    // written as "10" or as "10.00" is not taken for another one.
    const QString riga = listato::rigaStazione(nome, numeri::leggi(x), numeri::leggi(y));
    if (!RigaStazione.isEmpty() && RigaStazione != riga) {
        // The worksheet's own question; on Cancel its listing stays.
        nuovaStazione();
        // A station line still present means the user cancelled. The caller gets false with the
        // fields unchanged, and must not go on to add points.
        if (!RigaStazione.isEmpty())
            return false;
    }
    EditNomeStaz->setTesto(nome);
    EditStazX->setTesto(x);
    EditStazY->setTesto(y);
    // Marks where the coming points will start, for mostraAggiunti. With 5 rows now and 3 added
    // later, the mark is 5, the count becomes 8, and the new rows are 5 to 7.
    m_primaAggiunta = ListBox1->conta();
    return true;
}

void FoglioLavoro::mostraAggiunti()
{
    if (ListBox1->conta() > m_primaAggiunta) {
        const QModelIndex ultima = ListBox1->model()->index(ListBox1->conta() - 1, 0);
        // Scrolling to the first new row and then to the last shows the whole group if it fits; if
        // it does not, the last row wins. When nothing was added, the current row and the scroll
        // position stay as they are.
        ListBox1->scrollTo(ListBox1->model()->index(m_primaAggiunta, 0));
        ListBox1->setCurrentIndex(ultima);
        ListBox1->scrollTo(ultima);
    }
    // Opened from the main window the set-up window stands alone: the
    // worksheet comes up beside it, as a window of its own.
    if (!isVisible()) {
        centraSulloSchermo(this);
        show();
    }
    raise();
    activateWindow();
}

void FoglioLavoro::apriPoligonale(const ReteDaAprire &rete)
{
    FormPoligonale *f = FormPoligonale::mostra(this, this);
    // The precision is set before either way of loading, so it is already in place when the data
    // arrive. An empty percorso means the network comes in memory, in rete.messe, and not from a
    // file.
    f->impostaPrecisione(rete.precisione);
    if (rete.percorso.isEmpty())
        f->apriMesse(rete.messe, rete.descrizione, rete.avvisi, rete.incogniti);
    else
        f->apriFile(rete.percorso);
}

// Takes the same path as typing the distance and angle and pressing the two buttons, so the checks
// of nuovoPunto apply here too: a point that cannot be computed, or that belongs to another
// station, is not added.
void FoglioLavoro::aggiungiPunto(const QString &nome, const QString &distanza, const QString &angolo)
{
    editNomePunto->setTesto(nome);
    EditDistanza->setTesto(distanza);
    EditAngolo->setTesto(angolo);
    calcola();
    nuovoPunto();
}

// Fills the fields and nothing else. Unlike prendiStazione it asks no question, even when the
// listing has another station; that conflict is met in nuovoPunto, when a point is about to be
// added.
void FoglioLavoro::prendiStazioneDalDatabase(const QString &nome, const QString &x, const QString &y)
{
    EditNomeStaz->setTesto(nome);
    EditStazX->setTesto(x);
    EditStazY->setTesto(y);
}

void FoglioLavoro::prendiPuntoDalDatabase(const QString &nome, const QString &x, const QString &y)
{
    editNomePunto->setTesto(nome);
    EditPuntoX->setTesto(x);
    EditPuntoY->setTesto(y);
}

void FoglioLavoro::BtnSalvaClick()
{
    const QString percorso = dialoghiFile::salva(this, m_tipo.descrizione, m_tipo.estensione);
    if (!percorso.isEmpty())
        salvaListato(percorso);
}

void FoglioLavoro::salvaListato(const QString &percorso)
{
    listato::salva(percorso, ListBox1->righe());
    // Reached only if the write did not throw, so after a failed save the listing still counts as
    // unsaved.
    m_listato.salvato();
}

void FoglioLavoro::BtnApriClick()
{
    const QString percorso = dialoghiFile::apri(this, m_tipo.descrizione, m_tipo.estensione);
    if (!percorso.isEmpty())
        apriListato(percorso);
}

// A listing with nothing unsaved is replaced without a question. Otherwise only Ok gives consent;
// any other way out of the box keeps the present lines.
bool FoglioLavoro::consentiSostituzione()
{
    return !m_listato.nonSalvato() || messaggi::tipizzato(messaggi::Tipo::Avviso, TestoNuovaStazione,
                                                          QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool FoglioLavoro::apriListato(const QString &percorso)
{
    // The file is read before the user is asked to give up the present listing, so an error in
    // reading it costs nothing.
    const QStringList righe = listato::carica(percorso);
    // A file that is no listing is refused before anything is asked.
    if (righe.isEmpty())
        m_listato.prendiRighe(righe, percorso);
    if (!consentiSostituzione())
        return false;
    // prendiRighe comes first because mostraRighe takes the station from RigaStazione. salvato
    // closes the sequence: the rows are now those of the file, so there is nothing left to save.
    m_listato.prendiRighe(righe, percorso);
    mostraRighe(righe);
    m_listato.salvato();
    return true;
}

// RigaStazione must already belong to these rows, so m_listato.prendiRighe has to be called before
// this. The point fields are not touched.
void FoglioLavoro::mostraRighe(const QStringList &righe)
{
    ListBox1->imposta(righe);
    const listato::Campi campi = listato::EstraiCampi(RigaStazione);
    EditNomeStaz->setTesto(campi.campo1);
    EditStazX->setTesto(campi.campo2);
    EditStazY->setTesto(campi.campo3);
}

void FoglioLavoro::BtnDataBaseClick()
{
    // What the window transfers reaches this worksheet through the
    // connections its maker gave it, by this name.
    FormDBP->NomeChiamante = objectName();
    FormDBP->exec();
}

void FoglioLavoro::stampa()
{
    StampaLista(ListBox1);
}

void FoglioLavoro::ListBox1ContextMenu(const QPoint &posizione)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuListato"));
    costruisciMenuListato(menu);
    // The position arrives in the coordinates of the viewport, not of the list's outer frame, so
    // the viewport does the conversion. exec returns when the menu closes, which is why a menu on
    // the stack is enough.
    menu.exec(ListBox1->viewport()->mapToGlobal(posizione));
}

void FoglioLavoro::costruisciMenuListato(QMenu &menu)
{
    voce(menu, QStringLiteral("Esporta listato in CSV…"), [this] { esportaListatoCsv(); });
    voce(menu, QStringLiteral("Esporta stampa in PDF…"), [this] { esportaStampaPdf(); });
    voce(menu, QStringLiteral("Mostra schizzo"), [this] { FormSchizzo::mostraListato(this, ListBox1); });
    voce(menu, QStringLiteral("Elimina riga"), [this] { eliminaRiga(); });
    // righeDaEsportare throws on an empty listing, so the window opens only when there are lines
    // to work on.
    voce(menu, QStringLiteral("Rototraslazione…"), [this] {
        FormRototraslazione::mostra(this, QStringLiteral("listato di %1").arg(windowTitle()),
                                    trasforma::puntiDaListato(righeDaEsportare()));
    });
    voce(menu, QStringLiteral("Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…"), [this] {
        // The listing's points as records, through the new point checks.
        const trasforma::Records r = trasforma::inRecord(trasforma::puntiDaListato(righeDaEsportare()));
        // One refused point stops the whole export: the error names them one to a line, and no
        // file with points missing is written.
        if (!r.rifiutati.isEmpty())
            throw Errore(
                QStringLiteral("Punti che il file non può contenere:\n%1").arg(r.rifiutati.join(QLatin1Char('\n'))));
        esportaGis(this, r.record, std::nullopt);
    });
}

void FoglioLavoro::eliminaRiga()
{
    // A row may not stand alone, so the stretch to remove comes back as a first row and a count,
    // or as a refusal to show to the user.
    const listato::StatoListato::Tratto tratto =
        listato::StatoListato::daEliminare(ListBox1->righe(), ListBox1->indiceSelezionato());
    if (!tratto.rifiuto.isEmpty()) {
        messaggi::tipizzato(messaggi::Tipo::Avviso, tratto.rifiuto, QMessageBox::Ok);
        return;
    }
    ListBox1->rimuovi(tratto.primo, tratto.quante);
    // Otherwise the row that moves up into the gap could be left selected, as if the user had
    // chosen it.
    ListBox1->clearSelection();
    listatoCambiato();
}

QString FoglioLavoro::cartellaRecupero()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zeqombrex");
}

// The folder is shared with other running copies and other worksheets. The place this copy holds
// and the worksheet's file extension together tell its path from theirs.
QString FoglioLavoro::percorsoRecupero() const
{
    const QString cartella = cartellaRecupero();
    return postiRecupero::percorso(cartella, postiRecupero::mio(cartella), m_tipo.estensione);
}

void FoglioLavoro::listatoCambiato()
{
    m_listato.cambiato(ListBox1->righe());
}

// Only gives the answer, without discarding anything: on Scarta the lines remain until the caller
// follows up with scartaListato.
FoglioLavoro::Uscita FoglioLavoro::chiediPrimaDiUscire()
{
    if (!m_listato.nonSalvato())
        return Uscita::Prosegui;
    const QMessageBox::StandardButton risposta =
        messaggi::domanda(messaggi::Tipo::Conferma,
                          QStringLiteral("Il listato di \"%1\" contiene punti non salvati.\r\n"
                                         "Salvarlo prima di uscire?")
                              .arg(windowTitle()),
                          {{QMessageBox::Save, QStringLiteral("Salva")},
                           {QMessageBox::Discard, QStringLiteral("Non salvare")},
                           {QMessageBox::Cancel, QStringLiteral("Annulla")}},
                          QMessageBox::Save);
    switch (risposta) {
    case QMessageBox::Save:
        protetto([this] { BtnSalvaClick(); });
        // The state of the listing tells whether the save took place. If the file dialog was
        // cancelled or the write failed, it is still unsaved and the window stays open.
        return m_listato.nonSalvato() ? Uscita::Resta : Uscita::Prosegui;
    case QMessageBox::Discard:
        return Uscita::Scarta;
    default:
        return Uscita::Resta;
    }
}

// Marks the listing as saved without writing a file. The rows stay on screen, but
// chiediPrimaDiUscire and consentiSostituzione no longer ask about them.
void FoglioLavoro::scartaListato()
{
    m_listato.salvato();
}

void FoglioLavoro::offriRecupero()
{
    // This copy's own place first: a copy that ended there left it to this
    // one (while the worksheet holds unsaved lines, the copy is theirs).
    // Then every place no running copy holds, each held while offered.
    if (!m_listato.nonSalvato())
        if (const QStringList righe = m_listato.righeRecupero(); !righe.isEmpty())
            offriCopia(righe, {});
    // Copies are offered one after another, and offriCopia looks at the worksheet again each time.
    // With two copies found, restoring the first leaves unsaved lines, so the second is offered
    // for saving to a file instead.
    for (const postiRecupero::Abbandonato &a : postiRecupero::abbandonati(cartellaRecupero(), m_tipo.estensione)) {
        QStringList righe;
        // One copy that cannot be read does not hide the others.
        if (protetto([&] { righe = listato::StatoListato::righeCopia(a.percorso); }) && !righe.isEmpty())
            offriCopia(righe, a.percorso);
    }
}

// An empty altrui means the copy is this one's own; otherwise it is the path of a copy from
// another place. The difference matters after a restore: the own copy is kept, the other is
// removed once its lines have been taken over.
void FoglioLavoro::offriCopia(const QStringList &righe, const QString &altrui)
{
    const QString copia = altrui.isEmpty() ? m_listato.percorsoRecupero() : altrui;
    if (m_listato.nonSalvato()) {
        // The worksheet holds one listing: another one found goes to a file
        // of the user's choice, or away, or waits for the next start.
        const QMessageBox::StandardButton risposta = messaggi::domanda(
            messaggi::Tipo::Conferma,
            listato::StatoListato::testoRecupero(windowTitle(), righe) +
                QStringLiteral("\r\nIl foglio contiene già un listato non salvato: questo si può salvare in un file, "
                               "scartare, o lasciare per il prossimo avvio."),
            {{QMessageBox::Save, QStringLiteral("Salva…")},
             {QMessageBox::Discard, QStringLiteral("Scarta")},
             {QMessageBox::Cancel, QStringLiteral("Più tardi")}},
            QMessageBox::Cancel);
        if (risposta == QMessageBox::Save) {
            const QString percorso = dialoghiFile::salva(this, m_tipo.descrizione, m_tipo.estensione);
            if (percorso.isEmpty())
                return;
            // The copy is removed after the new file has been written, so a write that throws
            // leaves it for another time. Cancelling the file dialog above keeps it too.
            listato::salva(percorso, righe);
            QFile::remove(copia);
        } else if (risposta == QMessageBox::Discard) {
            QFile::remove(copia);
        }
        return;
    }
    const QMessageBox::StandardButton risposta = messaggi::domanda(
        messaggi::Tipo::Conferma, listato::StatoListato::testoRecupero(windowTitle(), righe),
        {{QMessageBox::Yes, QStringLiteral("Ripristina")}, {QMessageBox::Discard, QStringLiteral("Scarta")}},
        QMessageBox::Yes);
    if (risposta == QMessageBox::Discard) {
        QFile::remove(copia);
        return;
    }
    // Only "Scarta" throws the copy away: a box closed otherwise restores it.
    m_listato.prendiRighe(righe, copia);
    mostraRighe(righe);
    m_listato.campiAzzerati();
    if (altrui.isEmpty()) {
        // The lines are already on disk in this copy's own place, so nothing is written again or
        // removed.
        m_listato.ripristinato();
        return;
    }
    // Another place's lines become this copy's: its own copy is on the disk
    // before the other goes, so that a crash between keeps both.
    listatoCambiato();
    QFile::remove(altrui);
}

void FoglioLavoro::voce(QMenu &menu, const QString &testo, std::function<void()> comando)
{
    collega(menu.addAction(testo), &QAction::triggered, this, std::move(comando));
}

// Common source for the exports and the transformation. Throwing on an empty listing spares each
// caller its own check.
QStringList FoglioLavoro::righeDaEsportare() const
{
    const QStringList righe = ListBox1->righe();
    if (righe.isEmpty())
        throw Errore(QStringLiteral("Il listato è vuoto: non c'è nulla da esportare"));
    return righe;
}

void FoglioLavoro::esportaListatoCsv()
{
    // Taken before the file dialog, so an empty listing is refused before the user has chosen a
    // name.
    const QStringList righe = righeDaEsportare();
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("File CSV"), QStringLiteral("csv"),
                                                 QStringLiteral("Esporta listato in CSV"));
    if (!percorso.isEmpty())
        scriviFileAtomico(percorso, [&](QIODevice &file) { esportaListato::csv(file, righe); });
}

void FoglioLavoro::esportaStampaPdf()
{
    // The path is asked first: cancelling here skips the settings dialog as well.
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("Documento PDF"), QStringLiteral("pdf"),
                                                 QStringLiteral("Esporta stampa in PDF"));
    if (percorso.isEmpty())
        return;
    // As "Stampa": the settings first, used however the dialog was closed;
    // their fonts are those a PDF can hold, printer or not.
    FormValoriStampa->preparaPer(TFormValoriStampa::Destinazione::Pdf);
    FormValoriStampa->exec();
    stampante::esportaPdf(percorso, ListBox1->righe(), ValoriStampa);
}
