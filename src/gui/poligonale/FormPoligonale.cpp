/*
 * Turns survey data, read from an instrument file or handed over as typed set-ups, into an
 * adjusted network, shows it as text, tables and a drawing, and passes it on as a PDF with
 * listings, database records or worksheet lines. Both entries, apriFile and apriMesse, fill the
 * same input members and end in calcola, which rebuilds m_esito and m_testo and then calls
 * mostraRisultati. The output methods work from that stored outcome and throw when there is none.
 * The drawing holds a bare pointer into m_esito, so the two must change together. Every change
 * reaches an open sketch window through the signal cambiato.
 */
#include "gui/poligonale/FormPoligonale.h"

#include "base/Errore.h"
#include "database/ControlloPunto.h"
#include "database/DatabasePunti.h"
#include "gui/poligonale/RelazionePdf.h"
#include "gui/schizzo/FormSchizzo.h"
#include "gui/schizzo/TelaSchizzo.h"
#include "gui/rilievo/FoglioPunti.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "rilievo/ListatoStrumento.h"
#include "rilievo/Precisione.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace poligonale;

DisegnoRete::DisegnoRete(QWidget *genitore) : QWidget(genitore)
{
    setMinimumSize(300, 240);
    // The palette's white is filled in before paintEvent runs, so with no outcome the widget shows
    // as an empty sheet without any drawing code.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void DisegnoRete::imposta(const Esito *esito)
{
    // Only the address is kept: the caller must keep the outcome alive until it passes another or
    // nullptr. The form passes the same address again after each computation, so an equal pointer
    // can still mean new figures. That is why the repaint and the signal are not made conditional.
    m_esito = esito;
    update();
    emit cambiato();
}

void DisegnoRete::paintEvent(QPaintEvent *)
{
    if (!m_esito || m_esito->punti.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The resolution divided by 25.4 gives pixels per millimetre, about 3.78 at 96 dpi. With that
    // factor the routine that draws the report's page also serves the screen, and pen widths and
    // symbols keep their size in millimetres.
    relazionePoligonale::disegnaRete(p, QRectF(rect()).adjusted(4, 4, -4, -4), logicalDpiX() / 25.4, *m_esito);
}

FormPoligonale *FormPoligonale::mostra(QWidget *genitore, FoglioPunti *foglio)
{
    // The QPointer turns null when the window is destroyed, for instance together with its parent,
    // and the next call then builds a new one instead of using a dead address.
    static QPointer<FormPoligonale> finestra;
    QWidget *padre = foglio ? foglio->finestra() : genitore;
    if (!finestra)
        finestra = new FormPoligonale(padre);
    // Without a worksheet in the call, the one given earlier and the present parent stay. Changing
    // the parent hides a widget, and setParent without flags would also reset them and lose the
    // separate window; hence the flags passed again and the show() that follows.
    if (foglio) {
        finestra->m_foglio = foglio;
        // A child of the worksheet, not blocked while it is shown modally.
        if (finestra->parentWidget() != padre)
            finestra->setParent(padre, finestra->windowFlags());
    }
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    return finestra;
}

FormPoligonale::FormPoligonale(QWidget *genitore) : QWidget(genitore, Qt::Window)
{
    setObjectName(QStringLiteral("FormPoligonale"));
    setWindowTitle(QStringLiteral("Poligonale"));
    resize(900, 640);
    auto *v = new QVBoxLayout(this);

    auto *riga = new QHBoxLayout;
    BtnApri = new QPushButton(QStringLiteral("Apri file grezzo…"), this);
    BtnApri->setObjectName(QStringLiteral("BtnApri"));
    LabelFile = new QLabel(QStringLiteral("Nessun file"), this);
    riga->addWidget(BtnApri);
    riga->addWidget(LabelFile, 1);
    v->addLayout(riga);

    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(new QLabel(QStringLiteral("Tolleranza lineare:"), this));
    ComboZona = new QComboBox(this);
    ComboZona->setObjectName(QStringLiteral("ComboZona"));
    // calcola casts the selected index straight to rilievo::Zona, so these entries must stay in
    // the order of that enumeration's values.
    ComboZona->addItems({QStringLiteral("Zone urbane"), QStringLiteral("Zone extraurbane pianeggianti"),
                         QStringLiteral("Terreno sfavorevole")});
    opzioni->addWidget(ComboZona);
    opzioni->addWidget(new QLabel(QStringLiteral("Precisione a priori (cc, mm, ppm, centramento mm):"), this));
    EditPrecisione = new QLineEdit(QStringLiteral("3 2 2 1"), this);
    EditPrecisione->setObjectName(QStringLiteral("EditPrecisione"));
    // Wide enough for five values, not only the four of the default text: impostaPrecisione adds a
    // fifth when the two centring errors differ.
    EditPrecisione->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("3 2 2 1 0,5")) + 16);
    opzioni->addWidget(EditPrecisione);
    CheckInsisti = new QCheckBox(QStringLiteral("Calcola anche una poligonale sospesa"), this);
    CheckInsisti->setObjectName(QStringLiteral("CheckInsisti"));
    opzioni->addWidget(CheckInsisti);
    BtnCalcola = new QPushButton(QStringLiteral("Ricalcola"), this);
    BtnCalcola->setObjectName(QStringLiteral("BtnCalcola"));
    opzioni->addWidget(BtnCalcola);
    opzioni->addStretch();
    v->addLayout(opzioni);

    LabelEsito = new QLabel(this);
    LabelEsito->setObjectName(QStringLiteral("LabelEsito"));
    LabelEsito->setWordWrap(true);
    LabelEsito->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(LabelEsito);

    Schede = new QTabWidget(this);
    Disegno = new DisegnoRete(this);
    GrigliaPunti = new QTableWidget(this);
    GrigliaPunti->setObjectName(QStringLiteral("GrigliaPunti"));
    GrigliaOsservazioni = new QTableWidget(this);
    GrigliaOsservazioni->setObjectName(QStringLiteral("GrigliaOsservazioni"));
    for (QTableWidget *g : {GrigliaPunti, GrigliaOsservazioni}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        g->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    }
    Schede->addTab(Disegno, QStringLiteral("Schema della rete"));
    Schede->addTab(GrigliaPunti, QStringLiteral("Punti"));
    Schede->addTab(GrigliaOsservazioni, QStringLiteral("Osservazioni"));
    v->addWidget(Schede, 1);

    auto *sotto = new QHBoxLayout;
    BtnSalva = new QPushButton(QStringLiteral("Salva relazione e listati…"), this);
    BtnSalva->setObjectName(QStringLiteral("BtnSalva"));
    // Saving and storing start disabled, because they need an outcome; mostraRisultati enables
    // them and calcola disables them again before each new attempt.
    BtnSalva->setEnabled(false);
    BtnMemorizza = new QPushButton(QStringLiteral("Memorizza nel database"), this);
    BtnMemorizza->setObjectName(QStringLiteral("BtnMemorizza"));
    BtnMemorizza->setEnabled(false);
    BtnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    // Placed before the stretch, so the station selector stands at the left of the row and the
    // other buttons are pushed to the right.
    costruisciAggiunta(sotto);
    sotto->addStretch();
    sotto->addWidget(BtnSalva);
    sotto->addWidget(BtnMemorizza);
    sotto->addWidget(BtnChiudi);
    v->addLayout(sotto);

    // An empty path from the dialog leaves the survey already loaded, and its results, untouched.
    collega(BtnApri, &QPushButton::clicked, this, [this] {
        const QString percorso =
            dialoghiFile::apri(this, QStringLiteral("Dati strumento"), QStringLiteral("gsi *.GSI *.sdr *.SDR"),
                               QStringLiteral("Poligonale: file grezzo"));
        if (!percorso.isEmpty())
            apriFile(percorso);
    });
    collega(BtnCalcola, &QPushButton::clicked, this, [this] { calcola(); });
    collega(BtnSalva, &QPushButton::clicked, this, [this] {
        const QString percorso = dialoghiFile::salva(this, QStringLiteral("Relazione di calcolo"),
                                                     QStringLiteral("pdf"), QStringLiteral("Salva relazione"));
        if (!percorso.isEmpty())
            salvaRelazione(percorso);
    });
    collega(BtnMemorizza, &QPushButton::clicked, this, [this] { memorizza(); });
    connect(BtnChiudi, &QPushButton::clicked, this, &QWidget::close);
    // Must come after the widgets are created, since it connects to the signals of Disegno.
    preparaSchizzo();
}

void FormPoligonale::apriFile(const QString &percorso)
{
    // Read into a local first: if the reading throws, no member has been changed yet and the
    // previous survey is still whole.
    rilievo::DatiStrumento dati = rilievo::leggiDatiStrumento(percorso);
    m_percorso = percorso;
    m_dati = std::move(dati);
    // These three may still hold what apriMesse left. If they stayed, the file's report would
    // carry the typed set-ups' name and notices, and some database points would go on being left
    // out of the known ones.
    m_descrizione.clear();
    m_avvisiMesse.clear();
    m_incogniti.clear();
    // Resetting the index alone is not enough. aggiornaAggiunta copies the selector's current
    // index over m_sceltaListato whenever the list has entries, so the list must be emptied too or
    // the old survey's choice would come back.
    m_sceltaListato = 0;
    ComboListato->clear();
    // The texts are passed to a single arg call, which replaces all the markers at once; in
    // chained calls a file name containing something like %2 would be taken for a marker.
    LabelFile->setText(QStringLiteral("%1: %2 messe in stazione, %3 punti noti nel file, %4 righe non lette")
                           .arg(QFileInfo(percorso).fileName(), QString::number(m_dati->stazioni.size()),
                                QString::number(m_dati->puntiNoti.size()), QString::number(m_dati->scartate.size())));
    // Comes last, with the new data already in place: if the adjustment throws, the survey stays
    // loaded and can be computed again with other options.
    calcola();
}

void FormPoligonale::calcola()
{
    if (!m_dati)
        throw Errore(QStringLiteral("Nessun file grezzo aperto"));
    // The options and the known points are all gathered before the old outcome is dropped, so an
    // exception thrown up to that point leaves the displayed results as they were.
    Opzioni op;
    op.zona = rilievo::Zona(ComboZona->currentIndex());
    op.precisione = rilievo::leggiPrecisione(EditPrecisione->text());
    op.insisti = CheckInsisti->isChecked();
    QHash<QString, TPuntoXY> noti;
    // Where the database holds a name twice, the first record counts. Names in m_incogniti are
    // skipped, because those points came from these same set-ups and would otherwise constrain the
    // network with its own results. If no points can be read, the file's known points are used
    // alone.
    if (const auto punti = LeggiPunti())
        for (const TRecordPunto &r : *punti)
            if (!noti.contains(r.Nome()) && !m_incogniti.contains(r.Nome()))
                noti.insert(r.Nome(), TPuntoXY{r.X(), r.Y()});
    // The database's pair wins over the file's; where they disagree it is told.
    const QHash<QString, TPuntoXY> database = noti;
    QStringList discordi;
    // The comparison is made against the snapshot and not against noti, which grows in this loop.
    // A name that is absent from the database but listed twice in the file thus keeps its first
    // pair and is not reported as disagreeing with the database. Identical lines are told once.
    for (const rilievo::PuntoNoto &p : m_dati->puntiNoti) {
        const TPuntoXY nelFile{p.coordinate.x, p.coordinate.y};
        if (const auto d = database.constFind(p.nome); d != database.cend()) {
            if (const auto linea = rilievo::coordinateDiscordi(p.nome, *d, nelFile);
                linea && !discordi.contains(*linea))
                discordi << *linea;
        } else if (!noti.contains(p.nome)) {
            noti.insert(p.nome, nelFile);
        }
    }
    // Captures noti by reference, so it is valid only while this call runs. An unknown name gives
    // an empty optional, not an exception.
    const rilievo::CercaNoto cerca = [&](const QString &n) -> std::optional<TPuntoXY> {
        const auto i = noti.constFind(n);
        return i == noti.cend() ? std::nullopt : std::optional<TPuntoXY>(*i);
    };
    // A refusal leaves no stale figures on screen.
    m_esito.reset();
    m_testo.reset();
    // m_esito is already empty here, and that order matters: imposta emits cambiato at once, and
    // the sketch's handler reads m_esito to learn that there is nothing to draw. The drawing also
    // gives up its pointer before any repaint can use it.
    Disegno->imposta(nullptr);
    BtnSalva->setEnabled(false);
    BtnMemorizza->setEnabled(false);
    // Called while the selector is still filled, so that the chosen set-up is remembered before
    // the list is emptied.
    aggiornaAggiunta();
    try {
        // An empty path marks typed set-ups, which take a different function from a file's data.
        // The namespace must be written out, because inside this method a plain calcola means the
        // member.
        m_esito = m_percorso.isEmpty() ? poligonale::calcola(*m_dati, cerca, op)
                                       : poligonale::calcolaFile(*m_dati, cerca, op);
    } catch (const Errore &e) {
        // The reason stays readable in the window and the tables lose their rows, then the same
        // exception goes on to the caller. The buttons need no care here, having been disabled
        // above.
        LabelEsito->setText(e.testo());
        GrigliaPunti->setRowCount(0);
        GrigliaOsservazioni->setRowCount(0);
        throw;
    }
    // Has to precede the next statement: the text is built from the outcome, and notices added
    // later would not be part of what it is built from.
    m_esito->avvisi << discordi << m_avvisiMesse;
    m_testo = testoPoligonale(*m_esito, m_descrizione.isEmpty() ? QFileInfo(m_percorso).fileName() : m_descrizione);
    mostraRisultati();
}

// Needs both m_esito and m_testo filled, as it dereferences them without a test; calcola calls it
// only after setting both.
void FormPoligonale::mostraRisultati()
{
    const TestoPoligonale &t = *m_testo;
    const bool buono = accettabile(*m_esito);
    QStringList righe = t.riepilogo + t.figure;
    QString html;
    // The label receives HTML, so each line is escaped: a point name containing < or & would
    // otherwise be read as markup and vanish or break the text.
    for (const QString &r : righe)
        html += r.toHtmlEscaped() + QStringLiteral("<br>");
    html += QStringLiteral("<b><span style=\"color:%1\">%2</span></b>")
                .arg(buono ? QStringLiteral("black") : QStringLiteral("#c00000"), t.esito.toHtmlEscaped());
    for (const QString &a : t.avvisi)
        html += QStringLiteral("<br><span style=\"color:#c00000\">%1</span>").arg(a.toHtmlEscaped());
    LabelEsito->setText(html);
    for (const auto &[griglia, tabella] :
         {std::pair{GrigliaPunti, &t.punti}, std::pair{GrigliaOsservazioni, &t.osservazioni}}) {
        griglia->clear();
        // The counts come before the contents: labels are applied only to columns that exist, and
        // setItem does not accept a cell outside the table's size.
        griglia->setColumnCount(int(tabella->intestazione.size()));
        griglia->setHorizontalHeaderLabels(tabella->intestazione);
        griglia->setRowCount(int(tabella->righe.size()));
        for (int r = 0; r < int(tabella->righe.size()); ++r)
            for (int c = 0; c < int(tabella->righe[r].size()); ++c) {
                auto *cella = new QTableWidgetItem(tabella->righe[r][c]);
                // The first two columns are aligned left and the others right, as in the printed
                // tables.
                cella->setTextAlignment((c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
                // evidenziate runs parallel to righe, one flag per row, so the whole row turns red
                // and not a single cell.
                if (tabella->evidenziate[r])
                    cella->setForeground(QColor(200, 0, 0));
                // The table takes ownership of the item, and deletes it at the next clear() or
                // when rows are removed.
                griglia->setItem(r, c, cella);
            }
        griglia->resizeColumnsToContents();
    }
    // Passes the address of the value inside the optional. It holds until calcola resets m_esito,
    // which is followed at once by a nullptr here.
    Disegno->imposta(&*m_esito);
    BtnSalva->setEnabled(true);
    // A refused outcome can still be saved as a report, but its points may not go into the
    // database; memorizza checks the same flag again.
    BtnMemorizza->setEnabled(!m_esito->rifiutata);
    aggiornaAggiunta();
}

void FormPoligonale::salvaRelazione(const QString &percorsoPdf)
{
    if (!m_esito)
        throw Errore(QStringLiteral("Nessuna compensazione da salvare"));
    // The report is written before the listings, so if it fails no listing is left without its
    // report.
    relazionePoligonale::scriviPdf(percorsoPdf, *m_esito, *m_testo);
    if (m_esito->rifiutata)
        return; // a refused hanging traverse gives no points to take away
    const QDir cartella = QFileInfo(percorsoPdf).absoluteDir();
    QSet<QString> nomi;
    const auto listati = listatiPoligonale(*m_esito);
    for (size_t i = 0; i < listati.size(); ++i) {
        // messaDi counts from zero and runs parallel to the listings: 0 becomes 1 in the file
        // name, the same number the station selector shows.
        const int ordine = m_esito->rete.messaDi[i] + 1;
        QString nome = rilievo::nomeFileListato(listati[i].stazione, ordine);
        // Two listings may come out with the same file name, and the later would replace the
        // earlier. If B1.zeqpc is taken, the next tries are B1-2.zeqpc and B1-3.zeqpc. The base is
        // worked out afresh on each pass, so suffixes do not pile up as in B1-2-3.
        for (int n = 2; nomi.contains(nome); ++n)
            nome = QFileInfo(rilievo::nomeFileListato(listati[i].stazione, ordine)).completeBaseName() +
                   QStringLiteral("-%1.zeqpc").arg(n);
        nomi.insert(nome);
        listato::salva(cartella.filePath(nome), listati[i].righe);
    }
}

void FormPoligonale::memorizza()
{
    if (!m_esito)
        throw Errore(QStringLiteral("Nessuna compensazione da memorizzare"));
    if (m_esito->rifiutata)
        throw Errore(QStringLiteral("Poligonale sospesa, non controllata: nessun punto da memorizzare (per "
                                    "calcolarla comunque occorre insistere)"));
    QSet<QString> presentiNelDatabase;
    // Unlike calcola, which goes on without the database, this must stop: without the stored
    // names, points already there could not be told from new ones.
    if (const auto punti = LeggiPunti())
        for (const TRecordPunto &r : *punti)
            presentiNelDatabase.insert(r.Nome());
    else
        return; // the failure to open has been reported
    std::vector<TRecordPunto> nuovi;
    QStringList presenti, rifiutati;
    for (const PuntoRisultato &p : m_esito->punti) {
        // Known points were input to the adjustment, not results of it, and are neither stored nor
        // mentioned in the message.
        if (p.noto)
            continue;
        if (presentiNelDatabase.contains(p.nome)) {
            presenti << p.nome;
            continue;
        }
        TRecordPunto record;
        // The coordinates go through the point checks as text with three decimals, so 1234.56789
        // is rounded to 1234.568 before it is checked. The call fills the record and returns a
        // value only for a refusal; one refused point does not stop the others.
        if (const auto rifiuto = controlloPunto::controlla(
                {p.nome, numeri::fisso(p.xy.X, 3), numeri::fisso(p.xy.Y, 3), QStringLiteral("0"), QString()}, record)) {
            rifiutati << QStringLiteral("%1: %2").arg(p.nome, rifiuto->messaggio);
            continue;
        }
        nuovi.push_back(record);
    }
    // The accepted records go in with one call after the loop. If there are none the call is
    // skipped, and the message still reports zero stored and why.
    if (!nuovi.empty() && !AggiungiPunti(nuovi))
        return; // the failure to open has been reported
    QStringList testo;
    testo << QStringLiteral("Punti memorizzati nel database: %1.").arg(nuovi.size());
    if (!presenti.isEmpty())
        testo << QStringLiteral("Già presenti nel database, non memorizzati: %1.")
                     .arg(presenti.join(QStringLiteral(", ")));
    if (!rifiutati.isEmpty())
        testo << QStringLiteral("Non memorizzati:") << rifiutati;
    messaggi::tipizzato(messaggi::Tipo::Informazione, testo.join(QLatin1Char('\n')), QMessageBox::Ok);
}

void FormPoligonale::mostraSchizzo()
{
    if (!m_esito)
        throw Errore(QStringLiteral("Nessuna rete compensata da disegnare: aprire prima un file grezzo"));
    // The sketch window receives a function and not a copy of the network. It looks at m_esito
    // each time it is called, so it gives the current outcome, or none while there is nothing
    // computed.
    FormSchizzo::mostraRete(this, [this]() -> std::optional<schizzo::SchemaRete> {
        if (!m_esito)
            return std::nullopt;
        return schizzo::schemaRete(*m_esito);
    });
}

void FormPoligonale::costruisciMenuDisegno(QMenu &menu)
{
    QAction *a = menu.addAction(QStringLiteral("Schizzo della rete…"));
    a->setObjectName(QStringLiteral("AzioneSchizzoRete"));
    a->setEnabled(m_esito.has_value());
    collega(a, &QAction::triggered, this, &FormPoligonale::mostraSchizzo);
}

void FormPoligonale::preparaSchizzo()
{
    // With this policy the widget emits customContextMenuRequested instead of handling the menu
    // itself. The position arrives in the drawing's own coordinates and must be mapped to the
    // screen.
    Disegno->setContextMenuPolicy(Qt::CustomContextMenu);
    collega(Disegno, &QWidget::customContextMenuRequested, this, [this](const QPoint &posizione) {
        // The menu lives only for this call: exec returns when it closes, and its action is
        // destroyed with it.
        QMenu menu(this);
        costruisciMenuDisegno(menu);
        menu.exec(Disegno->mapToGlobal(posizione));
    });
    // A new outcome in a shown sketch: the view the user chose stays where
    // it still shows part of the network, otherwise it fits the new one;
    // none (the figures cleared while computing, or a refusal) empties the
    // drawing and keeps the view.
    collega(Disegno, &DisegnoRete::cambiato, this, [this] {
        FormSchizzo *s = FormSchizzo::di(this);
        if (!s || !s->isVisible())
            return;
        const bool altrove =
            m_esito && !s->Tela->vista().terrenoVisibile().intersects(schizzo::schemaRete(*m_esito).limiti());
        s->ricarica(altrove);
    });
}

// ---- The listings into the worksheet ---------------------------------------

void FormPoligonale::costruisciAggiunta(QHBoxLayout *riga)
{
    riga->addWidget(new QLabel(QStringLiteral("Stazione"), this));
    ComboListato = new QComboBox(this);
    ComboListato->setObjectName(QStringLiteral("ComboListato"));
    ComboListato->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboListato->setToolTip(QStringLiteral("La messa in stazione il cui listato va nel foglio Polari -> Cartesiane"));
    riga->addWidget(ComboListato);
    BtnAggiungi = new QPushButton(QStringLiteral("Aggiungi al listato"), this);
    BtnAggiungi->setObjectName(QStringLiteral("BtnAggiungi"));
    riga->addWidget(BtnAggiungi);
    collega(BtnAggiungi, &QPushButton::clicked, this, [this] { aggiungiAlListato(ComboListato->currentIndex()); });
    // With no outcome yet, this first call leaves the selector empty and both controls disabled.
    aggiornaAggiunta();
}

void FormPoligonale::aggiornaAggiunta()
{
    const QSignalBlocker blocco(ComboListato);
    // Each successful calcola comes through here twice. With the third set-up chosen, the first
    // call stores index 2 and empties the list; the second finds no entries, leaves the 2 alone,
    // refills the list and selects it again. After a failed computation the index waits for the
    // next success.
    if (ComboListato->count() > 0)
        m_sceltaListato = ComboListato->currentIndex();
    ComboListato->clear();
    if (m_esito) {
        const auto polari = listatiPolari(*m_esito);
        for (size_t m = 0; m < polari.size(); ++m)
            ComboListato->addItem(QStringLiteral("%1 (messa in stazione %2, %3 punti)")
                                      .arg(polari[m].stazione, QString::number(m_esito->rete.messaDi[m] + 1),
                                           QString::number(polari[m].punti.size())));
        ComboListato->setCurrentIndex(std::clamp(m_sceltaListato, 0, int(polari.size()) - 1));
    }
    // A refused hanging traverse still lists its stations, but nothing can be chosen or added.
    const bool si = m_esito && !m_esito->rifiutata && ComboListato->count() > 0;
    ComboListato->setEnabled(si);
    BtnAggiungi->setEnabled(si);
}

void FormPoligonale::aggiungiAlListato(int messa)
{
    if (!m_esito)
        throw Errore(QStringLiteral("Nessuna compensazione da aggiungere al listato"));
    if (m_esito->rifiutata)
        throw Errore(QStringLiteral("Poligonale sospesa, non controllata: nessun punto da aggiungere al listato (per "
                                    "calcolarla comunque occorre insistere)"));
    if (!m_foglio)
        throw Errore(QStringLiteral("Nessun foglio Polari -> Cartesiane a cui aggiungere i punti: aprire la finestra "
                                    "dal menu del foglio"));
    // Computed again from the same outcome and in the same order as the selector's entries, so the
    // index means the same set-up. An empty selector gives -1, which the range test below refuses.
    const auto polari = listatiPolari(*m_esito);
    if (messa < 0 || messa >= int(polari.size()))
        throw Errore(QStringLiteral("Nessuna stazione scelta da aggiungere al listato"));
    const StazionePolarePoligonale &l = polari[size_t(messa)];
    if (l.punti.empty())
        throw Errore(QStringLiteral("La stazione %1 non ha punti nuovi da aggiungere al listato").arg(l.stazione));
    QList<foglioPunti::PuntoPolare> punti;
    QStringList inesatti;
    for (const PuntoPolarePoligonale &p : l.punti) {
        punti.append({p.nome, p.distanza, p.angolo});
        // The point is added all the same; its name is kept for the notice, which appears only if
        // riempi reports success.
        if (!p.esatto)
            inesatti << p.nome;
    }
    if (foglioPunti::riempi(*m_foglio, l.stazione, l.x, l.y, punti) && !inesatti.isEmpty())
        messaggi::tipizzato(messaggi::Tipo::Avviso,
                            QStringLiteral("Punti %1: l'angolo di direzione dalla stazione %2 cade tra 399,9999 gon "
                                           "e l'angolo giro, che il foglio non accetta; vi sono stati aggiunti con "
                                           "l'angolo più vicino e nel foglio le loro coordinate non sono quelle "
                                           "compensate al millimetro (esatte nei listati salvati e nel "
                                           "database).")
                                .arg(inesatti.join(QStringLiteral(", ")), l.stazione),
                            QMessageBox::Ok);
    // Station by station: the next one ready for the same button.
    if (messa + 1 < ComboListato->count())
        ComboListato->setCurrentIndex(messa + 1);
}

// Writes the values in the order of the field's default text. The target's centring error is added
// only when it differs from the instrument's: 3, 2, 2 and 1 with an equal target give four values,
// with a target of 0.5 a fifth follows. Nothing is computed until calcola reads the field.
void FormPoligonale::impostaPrecisione(const rilievo::PrecisioneStrumento &p)
{
    QStringList parti;
    for (const Esteso v : {p.direzioneCc, p.distanzaMm, p.distanzaPpm, p.centramentoStrumentoMm})
        parti << numeri::generale(double(v));
    if (p.centramentoSegnaleMm != p.centramentoStrumentoMm)
        parti << numeri::generale(double(p.centramentoSegnaleMm));
    EditPrecisione->setText(parti.join(QLatin1Char(' ')));
}

void FormPoligonale::apriMesse(rilievo::DatiStrumento dati, const QString &descrizione, const QStringList &avvisi,
                               const QStringList &incogniti)
{
    // The names are taken before dati is moved into the member, after which the parameter may no
    // longer be relied on.
    QStringList nomi;
    for (const rilievo::MessaInStazione &s : dati.stazioni)
        nomi << s.nome;
    // The empty path is what tells calcola that these are typed set-ups and not a file.
    m_percorso.clear();
    m_dati = std::move(dati);
    m_descrizione = descrizione;
    m_avvisiMesse = avvisi;
    m_incogniti = QSet<QString>(incogniti.cbegin(), incogniti.cend());
    m_sceltaListato = 0;
    ComboListato->clear();
    LabelFile->setText(QStringLiteral("Messe in stazione battute in «Rilievo celerimetrico»: %1 (%2)")
                           .arg(QString::number(nomi.size()), nomi.join(QStringLiteral(", "))));
    calcola();
}
