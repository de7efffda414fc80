/*
 * Loads a total station's raw file into the set-up window's panel and writes its stations out as
 * listings. The panel keeps the parsed file, hands the chosen station to the window, then works
 * out separately whether that station can be oriented: on known points, by the file's own
 * correction, or because the user declares the readings oriented. Points are looked up by name in
 * two tables, the database's before the file's, so the tables must be built before a lookup runs.
 * The panel and the windowless export prepare the file alike: early sightings are attributed
 * first, then set-ups without observations are dropped, and after that station indices hold.
 */
#include "gui/rilievo/ImportaStrumento.h"

#include "base/Errore.h"
#include "database/DatabasePunti.h"
#include "gui/rilievo/FoglioPunti.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTextStream>

using namespace rilievo;

namespace {

const QString Rosso = QStringLiteral("color: #c00000");

// For display: the lookups and the window's name field receive s.nome itself, which may be empty.
QString nomeStazione(const MessaInStazione &s)
{
    return s.nome.isEmpty() ? QStringLiteral("(senza nome)") : s.nome;
}

} // namespace

// Gives the window's panel, making it on first use. It is searched among the window's direct
// children, so a second import finds the same panel instead of stacking another. The window owns
// it as its parent, and index 0 puts it above the rest of the layout.
PannelloStrumento *PannelloStrumento::di(FormRilievo *finestra, FoglioPunti *foglio)
{
    if (auto *p = finestra->findChild<PannelloStrumento *>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    auto *p = new PannelloStrumento(finestra, foglio);
    if (auto *l = qobject_cast<QBoxLayout *>(finestra->layout()))
        l->insertWidget(0, p);
    return p;
}

// Builds the controls first and connects them at the end, so nothing set up here runs a handler on
// half-made widgets. The file's contents arrive later, through imposta.
PannelloStrumento::PannelloStrumento(FormRilievo *finestra, FoglioPunti *foglio)
    : QWidget(finestra), m_finestra(finestra), m_foglio(foglio)
{
    setObjectName(QStringLiteral("PannelloStrumento"));
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    auto *gruppo = new QGroupBox(QStringLiteral("Dati strumento"), this);
    esterno->addWidget(gruppo);
    auto *v = new QVBoxLayout(gruppo);

    LabelFile = new QLabel(gruppo);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    v->addWidget(LabelFile);

    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Stazione"), gruppo));
    ComboStazioni = new QComboBox(gruppo);
    ComboStazioni->setObjectName(QStringLiteral("ComboStazioni"));
    ComboStazioni->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    riga->addWidget(ComboStazioni);
    CheckOrientate = new QCheckBox(QStringLiteral("Letture già orientate"), gruppo);
    CheckOrientate->setObjectName(QStringLiteral("CheckOrientate"));
    CheckOrientate->setToolTip(QStringLiteral("Il cerchio orizzontale era impostato sugli angoli di direzione"));
    riga->addWidget(CheckOrientate);
    BtnAggiungiOrientate = new QPushButton(QStringLiteral("Aggiungi al listato"), gruppo);
    BtnAggiungiOrientate->setObjectName(QStringLiteral("BtnAggiungiOrientate"));
    riga->addWidget(BtnAggiungiOrientate);
    riga->addStretch();
    BtnSalvaListati = new QPushButton(QStringLiteral("Salva listati…"), gruppo);
    BtnSalvaListati->setObjectName(QStringLiteral("BtnSalvaListati"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the folder
    // choice.
    BtnSalvaListati->setAutoDefault(false);
    riga->addWidget(BtnSalvaListati);
    v->addLayout(riga);

    LabelOrientamento = new QLabel(gruppo);
    LabelOrientamento->setObjectName(QStringLiteral("LabelOrientamento"));
    LabelOrientamento->setWordWrap(true);
    v->addWidget(LabelOrientamento);

    LabelScartate = new QLabel(gruppo);
    LabelScartate->setObjectName(QStringLiteral("LabelScartate"));
    v->addWidget(LabelScartate);
    ListaScartate = new QListWidget(gruppo);
    ListaScartate->setObjectName(QStringLiteral("ListaScartate"));
    ListaScartate->setMaximumHeight(70);
    v->addWidget(ListaScartate);
    ListaNoti = new QListWidget(gruppo);
    ListaNoti->setObjectName(QStringLiteral("ListaNoti"));
    ListaNoti->setMaximumHeight(70);
    ListaNoti->setToolTip(QStringLiteral("I punti noti del file: «Memorizza nel database» li memorizza"));
    v->addWidget(ListaNoti);

    // Clearing the selector reports index -1, which stands for no station.
    collega(ComboStazioni, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            scegliStazione(i);
    });
    collega(CheckOrientate, &QCheckBox::toggled, this, [this] { aggiornaOrientamento(); });
    // textEdited fires for the user's typing and not for setText. When riempi fills these fields
    // nothing runs here, and scegliStazione has to call aggiornaOrientamento itself. The casts
    // give the list one common pointer type.
    for (QLineEdit *c : {static_cast<QLineEdit *>(finestra->EditNomeStaz),
                         static_cast<QLineEdit *>(finestra->EditStazX), static_cast<QLineEdit *>(finestra->EditStazY)})
        collega(c, &QLineEdit::textEdited, this, [this] { aggiornaOrientamento(); });
    collega(BtnAggiungiOrientate, &QPushButton::clicked, this, &PannelloStrumento::BtnAggiungiOrientateClick);
    collega(BtnSalvaListati, &QPushButton::clicked, this, &PannelloStrumento::BtnSalvaListatiClick);
    // The window computes on its own occasions, for instance when a known point is typed in its
    // grid, and the visible button must follow its result.
    connect(finestra, &FormRilievo::calcolato, this, &PannelloStrumento::aggiornaPulsanti);
}

// Decides from m_senzaRiferimenti and the window's result which add button shows. It runs after
// each computation of the window and whenever the panel's own state changes.
void PannelloStrumento::aggiornaPulsanti()
{
    // One "Aggiungi al listato": the panel's while the window has no
    // orientation of its own and the panel has (or may have) one, the
    // window's otherwise.
    const bool pannello = m_senzaRiferimenti && !m_finestra->risultato();
    BtnAggiungiOrientate->setVisible(pannello);
    m_finestra->BtnAggiungi->setVisible(!pannello);
    // Once the window orients (a known point typed in), the panel's warning
    // that there is none no longer holds.
    if (m_finestra->risultato() && m_avvisoSenzaNoti) {
        // Lowered so that later computations leave the label alone; aggiornaOrientamento raises it
        // again when a new warning is due.
        m_avvisoSenzaNoti = false;
        LabelOrientamento->setStyleSheet(QString());
        LabelOrientamento->setText(QStringLiteral("Stazione orientata sui punti noti inseriti nella tabella."));
    }
}

namespace {

// The first record of each name, as finding one by name gives it.
QHash<QString, TPuntoXY> perNome(const std::vector<TRecordPunto> &punti)
{
    // QHash::insert replaces an existing value, so without the contains test the last duplicate
    // would win. With A at (1, 2) and again at (5, 6), A stays at (1, 2).
    QHash<QString, TPuntoXY> h;
    for (const TRecordPunto &r : punti)
        if (!h.contains(r.Nome()))
            h.insert(r.Nome(), TPuntoXY{r.X(), r.Y()});
    return h;
}

// The file's known points under the same rule: the first of a repeated name counts. Just x and y
// are kept.
QHash<QString, TPuntoXY> delFile(const DatiStrumento &d)
{
    QHash<QString, TPuntoXY> h;
    for (const PuntoNoto &p : d.puntiNoti)
        if (!h.contains(p.nome))
            h.insert(p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y});
    return h;
}

// Known points by name: the database's first, then the file's.
std::optional<TPuntoXY> cercaTra(const QHash<QString, TPuntoXY> &database, const QHash<QString, TPuntoXY> &file,
                                 const QString &nome)
{
    // A database entry hides the file's point of the same name even where the two differ.
    if (const auto i = database.constFind(nome); i != database.cend())
        return *i;
    if (const auto i = file.constFind(nome); i != file.cend())
        return *i;
    return std::nullopt;
}

} // namespace

// Rebuilds both lookup tables. The database's is cleared first, so when it cannot be read no stale
// points remain and the file's own still serve. The file's table comes from m_dati, which must
// already hold the new file.
void PannelloStrumento::caricaNoti()
{
    m_database.clear();
    if (const auto punti = LeggiPunti())
        m_database = perNome(*punti);
    m_file = delFile(m_dati);
}

// The function returned holds this panel and reads the tables when called: it sees a later
// caricaNoti, and must not outlive the panel.
CercaNoto PannelloStrumento::cercaNoto() const
{
    return [this](const QString &nome) { return cercaTra(m_database, m_file, nome); };
}

// Takes a newly read file. The steps depend on one another: the tables need m_dati, the
// attribution of early sightings needs the tables, and the count passed to the window and the
// selector's indices need the list with its empty set-ups removed.
void PannelloStrumento::imposta(DatiStrumento dati, const QString &percorso)
{
    // Everything of the previous file goes: what the window shows and holds.
    m_dati = std::move(dati);
    m_orientato.reset();
    caricaNoti();
    attribuisciVisatePrecedenti(m_dati, cercaNoto());
    // A set-up left with no observation has nothing to show.
    std::erase_if(m_dati.stazioni, [](const MessaInStazione &s) { return s.osservazioni.empty(); });
    // "Poligonale…" of the window opens this file, all its set-ups together.
    m_finestra->impostaFileStrumento(percorso, int(m_dati.stazioni.size()));
    const char *formato = m_dati.formato == Formato::Sdr33   ? "Sokkia SDR33"
                          : m_dati.formato == Formato::Gsi16 ? "Leica GSI-16"
                                                             : "Leica GSI-8";
    LabelFile->setText(QStringLiteral("%1 (%2): %3 stazioni, %4 punti noti nel file")
                           .arg(QFileInfo(percorso).fileName(), QLatin1String(formato),
                                QString::number(m_dati.stazioni.size()), QString::number(m_dati.puntiNoti.size())));
    ListaScartate->clear();
    for (const RigaScartata &r : m_dati.scartate)
        ListaScartate->addItem(QStringLiteral("Riga %1: %2").arg(QString::number(r.riga), r.motivo));
    LabelScartate->setText(m_dati.scartate.empty() ? QStringLiteral("Tutte le righe del file sono state lette.")
                                                   : QStringLiteral("Righe non lette: %1").arg(m_dati.scartate.size()));
    LabelScartate->setStyleSheet(m_dati.scartate.empty() ? QString() : Rosso);
    ListaScartate->setVisible(!m_dati.scartate.empty());
    ListaNoti->clear();
    for (const PuntoNoto &p : m_dati.puntiNoti)
        ListaNoti->addItem(QStringLiteral("%1: X=Nord %2, Y=Est %3 (riga %4)")
                               .arg(p.nome, numeri::fisso(p.coordinate.x, 3), numeri::fisso(p.coordinate.y, 3),
                                    QString::number(p.riga)));
    ListaNoti->setVisible(!m_dati.puntiNoti.empty());

    // Adding the first item to an empty selector makes it current and would run scegliStazione
    // while the list is still being filled. With the signal held back, the explicit call below
    // does it once.
    const QSignalBlocker blocco(ComboStazioni);
    ComboStazioni->clear();
    for (size_t i = 0; i < m_dati.stazioni.size(); ++i)
        ComboStazioni->addItem(testoSelettore(int(i)));
    ComboStazioni->setEnabled(m_dati.stazioni.size() > 1);
    if (!m_dati.stazioni.empty()) {
        scegliStazione(0);
        return;
    }
    // No set-up: the window empty but for the file's own known points,
    // nothing of a previous file left to store.
    FormRilievo::Impostazione vuota;
    vuota.puntiDelFile = puntiDelFile();
    m_finestra->riempi(vuota);
    {
        const QSignalBlocker b(CheckOrientate);
        CheckOrientate->setChecked(false);
    }
    CheckOrientate->setVisible(false);
    // With both flags down and no station, aggiornaPulsanti hides the panel's add button and gives
    // the window's back.
    m_senzaRiferimenti = false;
    m_avvisoSenzaNoti = false;
    aggiornaPulsanti();
    LabelOrientamento->setText(QStringLiteral("Il file non contiene stazioni: solo punti noti."));
    LabelOrientamento->setStyleSheet(QString());
    LabelOrientamento->setVisible(true);
}

// The file's known points for storing, with the first of a repeated name as in delFile. They are
// collected again from m_dati because a QHash would lose the file's order.
std::vector<std::pair<QString, TPuntoXY>> PannelloStrumento::puntiDelFile() const
{
    std::vector<std::pair<QString, TPuntoXY>> v;
    QSet<QString> visti;
    for (const PuntoNoto &p : m_dati.puntiNoti)
        if (!visti.contains(p.nome)) {
            visti.insert(p.nome);
            v.push_back({p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y}});
        }
    return v;
}

// Runs the station's whole listing computation just to learn whether it has a check, so the
// selector can mark it before it is chosen. A refusal leaves the entry unmarked.
QString PannelloStrumento::testoSelettore(int i) const
{
    const MessaInStazione &s = m_dati.stazioni[size_t(i)];
    QString stato;
    try {
        // The tick belongs to the current station alone. While imposta fills the selector, item i
        // is not yet added when its text is made, so it is not current, and a tick left from the
        // previous file does not count.
        const bool orientate = i == ComboStazioni->currentIndex() && CheckOrientate->isChecked();
        const ListatoStazione l = listatoStazione(s, cercaNoto(), orientate, m_finestra->precisione());
        if (!l.controllato())
            stato = QStringLiteral(" — senza controllo");
    } catch (const Errore &) {
        // Not orientable as it stands: the panel says why once chosen.
    }
    return QStringLiteral("%1 (%2 osservazioni)%3").arg(nomeStazione(s), QString::number(s.osservazioni.size()), stato);
}

// Shows station i in the window and the panel. It is reached from the selector's signal and
// directly from imposta; an index outside the list changes nothing.
void PannelloStrumento::scegliStazione(int i)
{
    if (i < 0 || i >= int(m_dati.stazioni.size()))
        return;
    // From the selector's signal the index already matches. For a direct call it is set silently,
    // or the signal would run this method a second time.
    if (ComboStazioni->currentIndex() != i) {
        const QSignalBlocker blocco(ComboStazioni);
        ComboStazioni->setCurrentIndex(i);
    }
    const MessaInStazione &s = m_dati.stazioni[size_t(i)];
    {
        // Unticked silently: the signal would run aggiornaOrientamento now, while the window's
        // fields still hold the previous station's name and coordinates.
        const QSignalBlocker blocco(CheckOrientate);
        CheckOrientate->setChecked(false);
    }
    // The known points the file carries are looked up like the database's,
    // the database's first: for the station and for the references.
    const SuddivisioneStazione d = suddividi(s, cercaNoto());
    const auto nelFile = [this](const QString &nome) -> std::optional<TPuntoXY> {
        const auto t = m_file.constFind(nome);
        return t == m_file.cend() ? std::nullopt : std::optional<TPuntoXY>(*t);
    };
    FormRilievo::Impostazione imp;
    imp.nomeStazione = s.nome;
    imp.stazione = d.stazione;
    imp.avvisi << s.avvisi;
    // Concerns a station whose set-up carries no coordinates but whose name is in both tables. The
    // lookup prefers the database, so where coordinateDiscordi reports a difference the user is
    // told of it.
    if (!s.coordinate && !s.nome.isEmpty())
        if (const auto t = m_database.constFind(s.nome); t != m_database.cend())
            if (const auto f = nelFile(s.nome))
                if (const auto linea = coordinateDiscordi(s.nome, *t, *f))
                    imp.avvisi << QStringLiteral("Stazione: ") + *linea;
    // The file's coordinates go along even where the database has the point, since the window
    // makes that choice itself and can report the disagreement. The observed points below carry
    // none.
    for (const LetturaStrumento &l : d.riferimenti)
        imp.riferimenti.push_back({l.nome, l.Hz, l.distanza, nelFile(l.nome)});
    for (const LetturaStrumento &l : d.osservati)
        imp.osservati.push_back({l.nome, l.Hz, l.distanza});
    imp.puntiDelFile = puntiDelFile();
    // The window must be filled before the orientation is worked out, because stazioneCorrente
    // reads the station back from the window's fields.
    m_finestra->riempi(imp);
    aggiornaOrientamento();
}

// A copy of the chosen set-up with the user's entries laid over it; m_dati stays as read. A
// station must be selected: index -1 would make at() throw, and aggiornaOrientamento checks the
// range before calling.
MessaInStazione PannelloStrumento::stazioneCorrente() const
{
    MessaInStazione s = m_dati.stazioni.at(size_t(ComboStazioni->currentIndex()));
    // What the user typed for the station is the station: a set-up on an
    // unnamed point, or one whose coordinates the file does not give.
    const QString nome = m_finestra->EditNomeStaz->text().trimmed();
    if (!nome.isEmpty())
        s.nome = nome;
    Esteso x, y;
    // Typed coordinates count as a pair. With a readable X and an unreadable Y, or with the free
    // station ticked, the set-up keeps what the file gave. An elevation from the file survives the
    // replacement, as the window has no field for it here.
    if (!m_finestra->CheckLibera->isChecked() && numeri::prova(m_finestra->EditStazX->text(), x) &&
        numeri::prova(m_finestra->EditStazY->text(), y))
        s.coordinate = Coordinate{double(x), double(y), s.coordinate ? s.coordinate->quota : std::nullopt};
    return s;
}

// Works out the panel's listing and message for the station as it now stands. With known
// references the window does the orienting. Without them, the file's correction or the tick must
// supply the orientation; lacking both, the text is a red warning and there is no listing.
void PannelloStrumento::aggiornaOrientamento()
{
    // Dropped before anything else, so that no early return or failed computation leaves the
    // previous station's listing ready to be added.
    m_orientato.reset();
    const int i = ComboStazioni->currentIndex();
    if (i < 0 || i >= int(m_dati.stazioni.size()))
        return;
    const MessaInStazione s = stazioneCorrente();
    const SuddivisioneStazione d = suddividi(s, cercaNoto());
    const QString orientataDalFile =
        s.correzioneOrientamento
            ? QStringLiteral("Stazione %1 orientata dal file%2: correzione %3 gon.")
                  .arg(nomeStazione(s),
                       s.puntoOrientamento.isEmpty() ? QString()
                                                     : QStringLiteral(" sul punto %1").arg(s.puntoOrientamento),
                       numeri::fisso(*s.correzioneOrientamento, 4))
            : QString();
    QStringList testo;
    bool avviso = false;
    if (!d.riferimenti.empty()) {
        // The window orients on the known points; the file's own
        // orientation is shown beside it, for the surveyor to compare.
        if (s.correzioneOrientamento) {
            testo << orientataDalFile;
            testo << QStringLiteral("Il calcolo usa i punti noti: la correzione ω dei risultati va confrontata con "
                                    "quella del file.");
        }
        // The set-up's listing, as the window's: its own button is the one shown.
        try {
            m_orientato = listatoStazione(s, cercaNoto(), false, m_finestra->precisione());
        } catch (const Errore &) {
            // The window shows why.
        }
    } else {
        if (s.correzioneOrientamento) {
            testo << orientataDalFile;
        } else if (!CheckOrientate->isChecked()) {
            testo << QStringLiteral("La stazione %1 non ha punti noti né orientamento nel file: le letture non sono "
                                    "orientate. Aggiungere un punto noto nella tabella oppure spuntare «Letture già "
                                    "orientate» se il cerchio era impostato sugli angoli di direzione.")
                         .arg(nomeStazione(s));
            avviso = true;
        }
        // Reached without known references. The tick is passed on as it stands, so a file
        // correction is used with it false. A refusal becomes the panel's warning instead of
        // propagating.
        if (s.correzioneOrientamento || CheckOrientate->isChecked()) {
            try {
                m_orientato = listatoStazione(s, cercaNoto(), CheckOrientate->isChecked(), m_finestra->precisione());
                testo << QStringLiteral("%1 punti pronti per il listato.").arg(m_orientato->punti);
            } catch (const Errore &e) {
                testo << e.testo();
                avviso = true;
            }
        }
    }
    // The lines about what suddividi excluded are added in all the cases, after the orientation's
    // own text, and do not by themselves turn the label red.
    testo << d.esclusi;
    FormRilievo::impostaRighe(LabelOrientamento, testo.join(QLatin1Char('\n')));
    LabelOrientamento->setStyleSheet(avviso ? Rosso : QString());
    LabelOrientamento->setVisible(!testo.isEmpty());
    // Offered just where nothing else orients the station: no known references and no correction
    // in the file.
    CheckOrientate->setVisible(d.riferimenti.empty() && !s.correzioneOrientamento);
    m_senzaRiferimenti = d.riferimenti.empty();
    m_avvisoSenzaNoti = avviso && d.riferimenti.empty();
    // Comes after the label and both flags are set: if the window already has a result, this call
    // replaces the warning just written with the text for a station oriented in the grid.
    aggiornaPulsanti();
    BtnAggiungiOrientate->setEnabled(m_orientato.has_value());
    // Enter adds to the listing, as the window's own button does once
    // oriented (the window's, where it orients on known points).
    const bool qui = m_orientato.has_value() && d.riferimenti.empty();
    BtnAggiungiOrientate->setDefault(qui);
    if (qui)
        BtnAggiungiOrientate->setFocus();
}

void PannelloStrumento::BtnAggiungiOrientateClick()
{
    // The button is disabled without a listing; should the handler run all the same, the label's
    // text serves as the reason.
    if (!m_orientato)
        throw Errore(LabelOrientamento->text());
    const ListatoStazione &l = *m_orientato;
    QList<foglioPunti::PuntoPolare> polari;
    for (const PuntoListato &p : l.testi)
        polari.append({p.nome, p.distanza, p.angolo});
    // The listing's texts are passed on as they are, so no number is formatted or rounded a second
    // time here.
    foglioPunti::riempi(*m_foglio, l.nome, l.testoX, l.testoY, polari);
}

// Saves the listings of all the file's set-ups, not just the one chosen. Giving no folder, or
// declining to replace existing files, ends it before anything is written.
void PannelloStrumento::BtnSalvaListatiClick()
{
    if (m_dati.stazioni.empty())
        throw Errore(QStringLiteral("Nessuna stazione da salvare"));
    const QString cartella = dialoghiFile::cartella(this, QStringLiteral("Salva listati…"));
    if (cartella.isEmpty())
        return;
    // Every file's name first: those already in the folder are named in one
    // question before anything is written.
    const QStringList nomiFile = nomiFileListati(m_dati);
    QStringList esistenti;
    // QFileInfo::exists follows a link and answers false when its target is gone. The second test
    // catches such a link, whose name is taken in the folder all the same.
    for (const QString &nome : nomiFile)
        if (QFileInfo::exists(QDir(cartella).filePath(nome)) || QFileInfo(QDir(cartella).filePath(nome)).isSymLink())
            esistenti << nome;
    if (!esistenti.isEmpty() &&
        messaggi::domanda(
            messaggi::Tipo::Conferma,
            QStringLiteral("In %1 ci sono già %2 dei listati da salvare:\n%3\nSostituirli?")
                .arg(QDir::toNativeSeparators(cartella), QString::number(esistenti.size()),
                     esistenti.join(QLatin1Char('\n'))),
            {{QMessageBox::Yes, QStringLiteral("Sostituisci")}, {QMessageBox::Cancel, QStringLiteral("Annulla")}},
            QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    // The database may have gained points since the file was opened, for example through the
    // window's own store button, so the tables are read again before the listings are computed.
    caricaNoti();
    const int corrente = ComboStazioni->currentIndex();
    const bool orientate = CheckOrientate->isChecked();
    // Readings count as already oriented just for the station the tick was made on. With the
    // second of four selected and ticked, the function answers true for i = 1 and false for 0, 2
    // and 3.
    const std::vector<EsitoSalvataggio> esiti = salvaListati(
        m_dati, cercaNoto(), cartella, [&](int i) { return i == corrente && orientate; }, m_finestra->precisione());
    int salvati = 0;
    bool tutti = true;
    QStringList righe;
    for (const EsitoSalvataggio &e : esiti) {
        salvati += e.salvato();
        // Stricter than having been saved: a listing also needs at least one check and a test that
        // was not rejected. Three of three saved, one without checks, gives a count of 3 but still
        // the warning style.
        tutti = tutti && e.salvato() && !e.controlli.isEmpty() && !e.testRespinto;
        righe << e.riga();
    }
    QStringList testo;
    testo << QStringLiteral("Listati salvati in %1: %2.")
                 .arg(QDir::toNativeSeparators(cartella), QString::number(salvati));
    testo << testoPrecisione(m_finestra->precisione()) + QLatin1Char('.');
    testo << righe;
    messaggi::tipizzato(tutti ? messaggi::Tipo::Informazione : messaggi::Tipo::Avviso, testo.join(QLatin1Char('\n')),
                        QMessageBox::Ok);
}

namespace importaStrumento {

// Opens a raw file in the worksheet's window. A further import reuses the window and its panel,
// and imposta replaces their contents.
void apri(FoglioPunti *foglio, const QString &percorso)
{
    // Read first: a file that is no raw file leaves the window as it was.
    DatiStrumento dati = leggiDatiStrumento(percorso);
    FormRilievo *finestra = FormRilievo::perFoglio(foglio);
    PannelloStrumento *pannello = PannelloStrumento::di(finestra, foglio);
    FormRilievo::mostraPer(foglio);
    pannello->imposta(std::move(dati), percorso);
}

// Saves all the listings without opening a window. It returns 0 when each listing is saved,
// checked and not rejected by the test, 1 when some listing falls short of that, and 2 when an
// Errore stops the run, with its reason on err. An empty database path means the usual database.
int salvaListati(const QString &file, const QString &cartella, const QString &database,
                 const std::optional<PrecisioneStrumento> &precisione, QTextStream &out, QTextStream &err)
{
    try {
        if (!QFileInfo(cartella).isDir())
            throw Errore(QStringLiteral("La cartella %1 non esiste").arg(cartella));
        DatiStrumento dati = leggiDatiStrumento(file);
        std::vector<TRecordPunto> punti;
        if (database.isEmpty()) {
            // Stricter than the panel, which goes on with the file's points alone when the
            // database cannot be read: here the run ends with 2.
            const auto letti = LeggiPunti();
            if (!letti)
                throw Errore(QStringLiteral("Il database dei punti noti non si apre"));
            punti = *letti;
        } else {
            punti = LeggiPuntiDa(database);
        }
        const QHash<QString, TPuntoXY> db = perNome(punti), nelFile = delFile(dati);
        // Captures the two tables by reference, so it is valid just inside this block, where they
        // live.
        const CercaNoto noto = [&](const QString &nome) { return cercaTra(db, nelFile, nome); };
        // As the window takes the file: the sightings before a station block
        // go to it, a set-up with no observation is none.
        attribuisciVisatePrecedenti(dati, noto);
        std::erase_if(dati.stazioni, [](const MessaInStazione &s) { return s.osservazioni.empty(); });
        if (dati.stazioni.empty())
            throw Errore(QStringLiteral("Il file %1 non contiene stazioni: nessun listato da salvare").arg(file));
        // The window's precision, where none was given.
        const PrecisioneStrumento p = precisione ? *precisione : FormRilievo::precisioneRicordata();
        out << testoPrecisione(p) << ".\n";
        bool tutti = true;
        // Qualified because this function has the same name and hides the other from ordinary
        // lookup. The empty argument stands where the panel passes its tick: there is no such
        // choice here.
        for (const EsitoSalvataggio &e : rilievo::salvaListati(dati, noto, cartella, {}, p)) {
            out << e.riga() << '\n';
            tutti = tutti && e.salvato() && !e.controlli.isEmpty() && !e.testRespinto;
        }
        out.flush();
        return tutti ? 0 : 1;
    } catch (const Errore &e) {
        err << e.testo() << '\n';
        err.flush();
        return 2;
    }
}

// Asks for a raw file and opens it; with none chosen the window is not touched. The patterns are
// listed in both cases because some platforms match file names case-sensitively.
void importa(FoglioPunti *foglio)
{
    // Downloads are often named .txt or .raw: the content tells the format.
    const QString percorso =
        dialoghiFile::apri(foglio->finestra(),
                           {QStringLiteral("Dati strumento (*.gsi *.GSI *.sdr *.SDR *.txt *.TXT *.raw *.RAW)"),
                            QStringLiteral("Leica GSI (*.gsi *.GSI)"), QStringLiteral("Sokkia SDR (*.sdr *.SDR)"),
                            QStringLiteral("Tutti i file (*)")},
                           QStringLiteral("Importa dati strumento…"));
    if (!percorso.isEmpty())
        apri(foglio, percorso);
}

} // namespace importaStrumento
