/*
 * Runs what the conversion worksheets have in common: the fields feed a calculation, a computed
 * point becomes a line of the listing, and the listing goes to file, printer, CSV or PDF.
 * ButtonCalcolaClick of the derived worksheet ends in calcoloRiuscito, whose snapshot tells
 * LMDButton2Click whether the results still belong to the fields. RigaStazione repeats the first
 * line of ListBox1, so the two have to change together. Edits of the listing end in
 * listatoCambiato, which marks it unsaved and writes a recovery copy; saving, opening and
 * resetting end in listatoSalvato, which takes both back.
 */
#include "fogli/FoglioLavoro.h"

#include "app/Finestre.h"
#include "base/Errore.h"
#include "database/FormDBP.h"
#include "file/FileAtomico.h"
#include "listato/Listato.h"
#include "scambio/EsportaListato.h"
#include "schizzo/FormSchizzo.h"
#include "stampa/FormValoriStampa.h"
#include "stampa/StampaLista.h"
#include "stampa/Stampante.h"
#include "stampa/ValoriStampa.h"
#include "widget/Caratteri.h"
#include "widget/Controlli.h"
#include "widget/DialoghiFile.h"
#include "widget/ListaRighe.h"
#include "widget/Messaggi.h"
#include "widget/Protezione.h"
#include "widget/TastiDialogo.h"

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
      m_tipo(tipo)
{
    // The object name is more than a label: BtnDataBaseClick passes it to the database window as
    // the name of the caller.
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

    // The virtual call is resolved when the button is clicked, so the derived worksheet's
    // calculation runs although it does not exist yet while this constructor is working.
    collega(ButtonCalcola, &QPushButton::clicked, this, [this] { ButtonCalcolaClick(); });
    collega(LMDButton1, &QPushButton::clicked, this, &FoglioLavoro::LMDButton1Click);
    collega(LMDButton2, &QPushButton::clicked, this, &FoglioLavoro::LMDButton2Click);
    collega(BtnSalva, &QPushButton::clicked, this, &FoglioLavoro::BtnSalvaClick);
    collega(BtnApri, &QPushButton::clicked, this, &FoglioLavoro::BtnApriClick);
    collega(BtnDataBase, &QPushButton::clicked, this, &FoglioLavoro::BtnDataBaseClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);

    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    collega(ListBox1, &QWidget::customContextMenuRequested, this, &FoglioLavoro::ListBox1ContextMenu);
}

// ClickFocus leaves a control usable with the mouse but takes it out of Tab and of the Enter rule,
// since FormKeyUp looks for the TabFocus bit. A control named in fermate alone gets neither a
// policy nor a place in the chain, so it has to be in ordine as well.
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

// findChildren is recursive and sees the widgets present at this moment: inner ones such as the
// viewport of the list are covered, while a control created later would bypass the Enter rule.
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

// The focus chain is a ring, so the walk ends when it is back at its start; with no other usable
// tab stop the focus stays where it is. Hidden or disabled controls and those belonging to another
// window are passed over.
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

// Receives the keys of the controls before they do. Returning false lets the control handle the
// key as well, returning true keeps it from the control. Only Enter, on the main block or the
// keypad, is treated here.
bool FoglioLavoro::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return QDialog::eventFilter(o, e);

    if (e->type() == QEvent::KeyRelease) {
        // Holding Enter down can produce repeated releases; without this test the focus would run
        // through the fields until the key is let go.
        if (!k->isAutoRepeat())
            protetto([this] { FormKeyUp(); });
        return false;
    }
    // For a control the worksheet names, one stroke advances twice: here on the press, then on the
    // release, which arrives at the newly focused control. The hasFocus test below keeps a button
    // that has just lost the focus from being pressed too.
    if (invioAncheInPressione(o))
        protetto([this] { FormKeyUp(); });
    // Enter presses a focused push button on the way down; the release then
    // moves the focus on.
    if (auto *w = qobject_cast<QWidget *>(o); w && w->hasFocus() && invioPremePulsante(w, k))
        return true;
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
        // Passed on to QDialog, Escape would reject the dialog and Enter would click its default
        // button.
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void FoglioLavoro::LMDButton1Click()
{
    if (messaggi::tipizzato(messaggi::Tipo::Avviso, TestoNuovaStazione, QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    for (CampoTesto *c :
         {EditNomeStaz, EditStazX, EditStazY, editNomePunto, EditPuntoX, EditPuntoY, EditDistanza, EditAngolo})
        c->setTesto(QStringLiteral("0"));
    EditNomeStaz->setFocus(Qt::TabFocusReason);
    // With the snapshot empty, risultatiAttuali is false and the zeros just written cannot pass
    // for a computed point. With RigaStazione empty, the next point opens a listing under whatever
    // station the fields then give.
    m_testiCalcolati.clear();
    RigaStazione.clear();
    ListBox1->svuota();
    listatoSalvato();
}

// Has to run after the result fields are written, because the snapshot includes distance and
// angle: taken earlier it would hold the previous results and fail the comparison at once.
// Stazione is not a member of this class, so its value is copied and later writes to it do not
// alter this worksheet's station line.
void FoglioLavoro::calcoloRiuscito()
{
    m_stazioneCalcolata = Stazione;
    m_testiCalcolati = testiCalcolo();
}

QStringList FoglioLavoro::testiCalcolo() const
{
    return {EditStazX->text(),  EditStazY->text(),    EditPuntoX->text(),
            EditPuntoY->text(), EditDistanza->text(), EditAngolo->text()};
}

// Compares texts, not numbers: "10" retyped as "10.0" counts as changed and leads to a new
// calculation. The two names are not among the six texts, so a point can be renamed after
// "Calcola" without computing again.
bool FoglioLavoro::risultatiAttuali() const
{
    return !m_testiCalcolati.isEmpty() && m_testiCalcolati == testiCalcolo();
}

// Mixes two sources: the name as it stands in the field now, the coordinates as last computed. A
// changed name alone therefore gives a different line, and LMDButton2Click treats it as another
// station even when the coordinates are equal.
QString FoglioLavoro::rigaStazioneDeiCampi() const
{
    return listato::rigaStazione(EditNomeStaz->text(), m_stazioneCalcolata.X, m_stazioneCalcolata.Y);
}

void FoglioLavoro::LMDButton2Click()
{
    // Only a computed point joins the listing: results that do not come from
    // the fields as they stand are computed first, exactly as "Calcola"
    // does, and what "Calcola" refuses adds nothing.
    if (!risultatiAttuali()) {
        // A calculation that throws leaves this method here; one that returns without reaching
        // calcoloRiuscito is stopped by the second test.
        ButtonCalcolaClick();
        if (!risultatiAttuali())
            return;
    }
    // One listing, one station: a point measured from another station would
    // be read back from the listing's station line.
    if (!RigaStazione.isEmpty() && rigaStazioneDeiCampi() != RigaStazione) {
        rifiutaAltraStazione();
        return;
    }
    // The first point fixes the station line. From then on the listing reads station, separator,
    // point, separator, point: three points make 1 + 2 * 3 = 7 lines. eliminaRiga and
    // offriRecupero rely on this pattern.
    if (RigaStazione.isEmpty()) {
        RigaStazione = rigaStazioneDeiCampi();
        ListBox1->aggiungi(RigaStazione);
    }
    // Built while the fields still hold the point, since the loop below sets them to "0", and
    // before the separator goes in, so that a failure here does not leave a separator without its
    // point.
    const QString punto = rigaPunto();
    ListBox1->aggiungi(listato::rigaSeparatore());
    ListBox1->aggiungi(punto);
    // The station fields are left alone, so the next point can be measured from the same station;
    // the emptied snapshot makes the next click compute again.
    for (CampoTesto *c : {editNomePunto, EditPuntoX, EditPuntoY, EditDistanza, EditAngolo})
        c->setTesto(QStringLiteral("0"));
    m_testiCalcolati.clear();
    editNomePunto->setFocus(Qt::TabFocusReason);
    // Comes last because it can throw when the recovery copy cannot be written; by then the
    // listing and the fields are already in their final state.
    listatoCambiato();
}

void FoglioLavoro::rifiutaAltraStazione() const
{
    const listato::Campi delListato = listato::EstraiCampi(RigaStazione);
    const listato::Campi deiCampi = listato::EstraiCampi(rigaStazioneDeiCampi());
    // Both stations go through EstraiCampi and the same trimming, so the message shows them in one
    // form. The arg call with several strings replaces the markers in a single pass: a station
    // name containing "%2" stays as typed.
    auto descrivi = [](const listato::Campi &c) {
        return QStringLiteral("\"%1\" (X=Nord %2; Y=Est %3)").arg(c.campo1, c.campo2.trimmed(), c.campo3.trimmed());
    };
    messaggi::tipizzato(
        messaggi::Tipo::Avviso,
        QStringLiteral("Il punto non è stato aggiunto: il listato è della stazione %1, "
                       "i campi della stazione indicano la stazione %2.\r\n"
                       "Un listato ha una sola stazione. Per continuare questo listato rimettere nei campi "
                       "la stazione %1; per misurare dalla nuova stazione salvare il listato e iniziarne "
                       "uno nuovo con \"Nuova Stazione\".")
            .arg(descrivi(delListato), descrivi(deiCampi)),
        QMessageBox::Ok);
}

void FoglioLavoro::BtnSalvaClick()
{
    const QString percorso = dialoghiFile::salva(this, m_tipo.descrizione, m_tipo.estensione);
    if (!percorso.isEmpty())
        salvaListato(percorso);
}

void FoglioLavoro::salvaListato(const QString &percorso)
{
    // Writing comes first: if it throws, the listing stays marked as unsaved and its recovery copy
    // stays on disk.
    listato::salva(percorso, ListBox1->righe());
    listatoSalvato();
}

void FoglioLavoro::BtnApriClick()
{
    const QString percorso = dialoghiFile::apri(this, m_tipo.descrizione, m_tipo.estensione);
    if (!percorso.isEmpty())
        apriListato(percorso);
}

// The file is read and checked before the list, RigaStazione or the fields are touched, so one
// that is empty or fails to load leaves the worksheet as it was.
void FoglioLavoro::apriListato(const QString &percorso)
{
    const QStringList righe = listato::carica(percorso);
    if (righe.isEmpty())
        throw Errore(QStringLiteral("Il file %1 è vuoto: manca la riga della stazione").arg(percorso));
    ListBox1->imposta(righe);
    RigaStazione = righe.first();
    const listato::Campi campi = listato::EstraiCampi(RigaStazione);
    // The station fields take over the station of the file, because LMDButton2Click accepts
    // further points only if the line rebuilt from these fields equals RigaStazione character for
    // character.
    EditNomeStaz->setTesto(campi.campo1);
    EditStazX->setTesto(campi.campo2);
    EditStazY->setTesto(campi.campo3);
    listatoSalvato();
}

void FoglioLavoro::BtnDataBaseClick()
{
    // One database window serves both worksheets, so the caller has to be named at each opening,
    // before exec blocks.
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
    // A scroll area reports the position in viewport coordinates; mapping it from the list itself
    // would shift the menu by the width of the frame.
    menu.exec(ListBox1->viewport()->mapToGlobal(posizione));
}

void FoglioLavoro::costruisciMenuListato(QMenu &menu)
{
    voce(menu, QStringLiteral("Esporta listato in CSV…"), [this] { esportaListatoCsv(); });
    voce(menu, QStringLiteral("Esporta stampa in PDF…"), [this] { esportaStampaPdf(); });
    voce(menu, QStringLiteral("Mostra schizzo"), [this] { FormSchizzo::mostraListato(this); });
    voce(menu, QStringLiteral("Elimina riga"), [this] { eliminaRiga(); });
}

void FoglioLavoro::eliminaRiga()
{
    const int i = ListBox1->indiceSelezionato();
    if (i < 0) {
        messaggi::tipizzato(messaggi::Tipo::Avviso,
                            QStringLiteral("Nessuna riga selezionata: selezionare il punto da eliminare."),
                            QMessageBox::Ok);
        return;
    }
    if (i == 0) {
        messaggi::tipizzato(messaggi::Tipo::Avviso,
                            QStringLiteral("La riga della stazione non si può eliminare: ogni punto del listato "
                                           "è misurato da questa stazione.\r\n"
                                           "Per iniziare un listato nuovo usare \"Nuova Stazione\"."),
                            QMessageBox::Ok);
        return;
    }
    // A point is its line and the separator before it; a separator chosen
    // stands for the point it opens.
    const QString &separatore = listato::rigaSeparatore();
    // Take station 0, separator 1, point 2, separator 3, point 4. Choosing 4 finds the separator
    // at 3 and removes 3 and 4; choosing 3 finds a point after it and removes the same pair. A
    // separator at the end or before another separator goes alone, as does a point without one
    // before it. Removing the last point keeps the station line and RigaStazione, so the listing
    // remains tied to that station.
    int primo = i;
    int quante = 1;
    if (ListBox1->riga(i) == separatore) {
        if (i + 1 < ListBox1->conta() && ListBox1->riga(i + 1) != separatore)
            quante = 2;
    } else if (i > 1 && ListBox1->riga(i - 1) == separatore) {
        primo = i - 1;
        quante = 2;
    }
    ListBox1->rimuovi(primo, quante);
    ListBox1->clearSelection();
    listatoCambiato();
}

// The extension keeps the worksheets apart: with "zeqcp" the name is recupero.zeqcp, so worksheets
// with different extensions do not overwrite each other's copy.
QString FoglioLavoro::percorsoRecupero() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zeqombrex/recupero.") + m_tipo.estensione;
}

void FoglioLavoro::listatoCambiato()
{
    // Set before the copy is attempted, so the listing counts as unsaved even when writing the
    // copy fails.
    m_nonSalvato = true;
    // Written whole through a rename: a crash leaves the previous copy or
    // this one, never half of one.
    const QString percorso = percorsoRecupero();
    try {
        if (!QDir().mkpath(QFileInfo(percorso).absolutePath()))
            throw Errore(QStringLiteral("impossibile creare la cartella %1").arg(QFileInfo(percorso).absolutePath()));
        scriviFileAtomico(percorso, listato::codificaFile(ListBox1->righe()));
    } catch (const Errore &e) {
        // The error concerns only the copy: the change to the listing stands, and the original
        // reason is carried inside the new text.
        throw Errore(QStringLiteral("La copia di recupero del listato non è stata scritta (%1): "
                                    "salvare il listato con \"Salva\"")
                         .arg(e.testo()));
    }
}

void FoglioLavoro::listatoSalvato()
{
    m_nonSalvato = false;
    // The result is not looked at, since having no copy to remove is an ordinary case, for
    // instance when a file is opened in an unchanged worksheet.
    QFile::remove(percorsoRecupero());
}

FoglioLavoro::Uscita FoglioLavoro::chiediPrimaDiUscire()
{
    if (!m_nonSalvato)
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
        // salvaListato clears the flag only after the file is written, so a flag still set means
        // the dialog was cancelled or the save failed, and the program must not go on closing.
        return m_nonSalvato ? Uscita::Resta : Uscita::Prosegui;
    case QMessageBox::Discard:
        // Nothing is thrown away yet: the flag and the recovery copy last until the caller runs
        // scartaListato, so an exit called off in the meantime loses nothing.
        return Uscita::Scarta;
    default:
        return Uscita::Resta;
    }
}

void FoglioLavoro::scartaListato()
{
    listatoSalvato();
}

void FoglioLavoro::offriRecupero()
{
    const QString percorso = percorsoRecupero();
    if (!QFileInfo::exists(percorso))
        return;
    const QStringList righe = listato::carica(percorso);
    // A copy without lines has no station to restore; it is removed so that it does not come up
    // again at the next start.
    if (righe.isEmpty()) {
        QFile::remove(percorso);
        return;
    }
    // Each point is added with one separator, so counting separators counts points: a copy of 7
    // lines has 3. A copy left with the station line alone reports 0.
    const int punti = int(righe.count(listato::rigaSeparatore()));
    const QMessageBox::StandardButton risposta = messaggi::domanda(
        messaggi::Tipo::Conferma,
        QStringLiteral("È rimasto un listato di \"%1\" non salvato (%2), dalla sessione precedente che non è "
                       "terminata regolarmente.\r\n%3\r\n"
                       "Ripristinarlo?")
            .arg(windowTitle(), punti == 1 ? QStringLiteral("1 punto") : QStringLiteral("%1 punti").arg(punti),
                 righe.first()),
        {{QMessageBox::Yes, QStringLiteral("Ripristina")}, {QMessageBox::Discard, QStringLiteral("Scarta")}},
        QMessageBox::Yes);
    if (risposta == QMessageBox::Discard) {
        QFile::remove(percorso);
        return;
    }
    // Only "Scarta" throws the copy away: a box closed otherwise restores it.
    ListBox1->imposta(righe);
    RigaStazione = righe.first();
    const listato::Campi campi = listato::EstraiCampi(RigaStazione);
    EditNomeStaz->setTesto(campi.campo1);
    EditStazX->setTesto(campi.campo2);
    EditStazY->setTesto(campi.campo3);
    m_testiCalcolati.clear();
    // The flag is set directly instead of through listatoCambiato, because the copy on disk
    // already holds exactly these lines. It stays there until the listing is saved, replaced or
    // cleared.
    m_nonSalvato = true;
}

void FoglioLavoro::voce(QMenu &menu, const QString &testo, std::function<void()> comando)
{
    collega(menu.addAction(testo), &QAction::triggered, this, std::move(comando));
}

QStringList FoglioLavoro::righeDaEsportare() const
{
    const QStringList righe = ListBox1->righe();
    if (righe.isEmpty())
        throw Errore(QStringLiteral("Il listato è vuoto: non c'è nulla da esportare"));
    return righe;
}

void FoglioLavoro::esportaListatoCsv()
{
    // Fetched before the dialog opens, so an empty listing is refused without first asking for a
    // file name.
    const QStringList righe = righeDaEsportare();
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("File CSV"), QStringLiteral("csv"),
                                                 QStringLiteral("Esporta listato in CSV"));
    if (!percorso.isEmpty())
        scriviFileAtomico(percorso, [&](QIODevice &file) { esportaListato::csv(file, righe); });
}

void FoglioLavoro::esportaStampaPdf()
{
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
