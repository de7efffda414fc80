/*
 * Shows what an import of points from CSV, or a copy of points, would do, and lets the user change
 * the settings before accepting. Each change of a setting goes through letturaScelta and rileggi
 * into m_imp, which mostraEsito turns into the summary, the three tables and the state of the
 * import button. A large file is read twice: its first lines at once, the whole of it on a thread
 * whose result controlloFinito puts in place of the first. m_aggiornando silences the slots while
 * the code itself fills the boxes. A copy has no bytes to read and takes its result from
 * m_copia.confronta.
 */
#include "gui/database/AnteprimaImportazione.h"

#include "base/Errore.h"
#include "database/ModelloGriglia.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Texts formatted when the view asks, so that a hundred thousand refused
// lines cost nothing until they are scrolled to.
class ModelloTesti final : public QAbstractTableModel
{
public:
    using Cella = std::function<QString(int riga, int colonna)>;

    ModelloTesti(QStringList intestazione, Cella cella, QObject *genitore)
        : QAbstractTableModel(genitore), m_intestazione(std::move(intestazione)), m_cella(std::move(cella))
    {
    }

    // The new heading must have as many labels as the old one: the view is told that the texts
    // changed, not that columns came or went. A copy replaces two labels with two and three with
    // three.
    void impostaIntestazione(QStringList intestazione)
    {
        m_intestazione = std::move(intestazione);
        emit headerDataChanged(Qt::Horizontal, 0, int(m_intestazione.size()) - 1);
    }

    // Resets the model even when the number stays the same, since the texts come from m_imp and
    // may all be different behind an equal count.
    void impostaRighe(int righe)
    {
        beginResetModel();
        m_righe = righe;
        endResetModel();
    }

    int rowCount(const QModelIndex &g = {}) const override { return g.isValid() ? 0 : m_righe; }
    int columnCount(const QModelIndex &g = {}) const override { return g.isValid() ? 0 : int(m_intestazione.size()); }
    QVariant data(const QModelIndex &i, int ruolo) const override
    {
        if (ruolo != Qt::DisplayRole || !i.isValid())
            return {};
        // No range check here: m_righe must not exceed the list the function reads. That is why
        // mostraEsito sets the rows again after every replacement of m_imp.
        return m_cella(i.row(), i.column());
    }
    QVariant headerData(int s, Qt::Orientation o, int ruolo) const override
    {
        if (ruolo != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal)
            return m_intestazione.value(s);
        return s + 1;
    }

private:
    int m_righe = 0;
    QStringList m_intestazione;
    Cella m_cella;
};

QTableView *tabella(const QString &nome, QWidget *genitore)
{
    auto *t = new QTableView(genitore);
    t->setObjectName(nome);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QComboBox *scelta(const QString &nome, QWidget *genitore)
{
    auto *c = new QComboBox(genitore);
    c->setObjectName(nome);
    return c;
}

QString nomeSeparatore(QChar c)
{
    return c == QLatin1Char('\t') ? QStringLiteral("tabulazione") : QStringLiteral("«%1»").arg(c);
}

// The first few names, enough to recognise the case.
QString elenco(const QStringList &nomi)
{
    // mostraEsito stops collecting at nine names, one more than is shown here: the ninth is never
    // printed but makes the "…" appear.
    constexpr int Mostrati = 8;
    if (nomi.isEmpty())
        return {};
    QString s = QStringLiteral(" (") + nomi.mid(0, Mostrati).join(QStringLiteral(", "));
    if (nomi.size() > Mostrati)
        s += QStringLiteral(", …");
    return s + QLatin1Char(')');
}

// The cast is unchecked: it holds for the three tables of this dialog, whose model is a
// ModelloTesti set directly, with no proxy between.
ModelloTesti *modello(QTableView *t)
{
    return static_cast<ModelloTesti *>(t->model());
}

// A value that is not in the list selects the first entry, so the order of the entries matters:
// "nessuna" comes first among the columns, "non stabilito dal file" among the decimal signs.
void seleziona(QComboBox *c, const QVariant &dato)
{
    const int i = c->findData(dato);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

// A copy compares its names itself: the dialog's own list stays empty.
const std::vector<csvPunti::ChiaveNome> &nessunNome()
{
    // Static, so that the reference given to the constructor is still valid after that constructor
    // has returned.
    static const std::vector<csvPunti::ChiaveNome> nessuno;
    return nessuno;
}

} // namespace

// The file is still to be read: with neither a finished import nor a copy, the shared constructor
// ends in rileggi.
AnteprimaImportazione::AnteprimaImportazione(QByteArray dati, const csvPunti::Lettura &lettura,
                                             const TRecordPunto &iniziale,
                                             const std::vector<csvPunti::ChiaveNome> &presenti, const QString &nomeFile,
                                             QWidget *genitore)
    : AnteprimaImportazione(std::move(dati), lettura, iniziale, presenti, nomeFile, genitore, nullptr, QString())
{
}

// The caller has already read the file: the import is taken over as it is, with rifiuto as the
// error to show, and the file is not read a second time for the first display.
AnteprimaImportazione::AnteprimaImportazione(QByteArray dati, csvPunti::Importazione letta, const QString &rifiuto,
                                             const TRecordPunto &iniziale,
                                             const std::vector<csvPunti::ChiaveNome> &presenti, const QString &nomeFile,
                                             QWidget *genitore)
    : AnteprimaImportazione(std::move(dati), letta.lettura, iniziale, presenti, nomeFile, genitore, &letta, rifiuto)
{
}

// The pointer to the parameter is enough, because the shared constructor moves the contents into
// m_copia before it returns.
AnteprimaImportazione::AnteprimaImportazione(Copia copia, QWidget *genitore)
    : AnteprimaImportazione(QByteArray(), csvPunti::Lettura(), TRecordPunto(), nessunNome(), copia.origine, genitore,
                            nullptr, QString(), &copia)
{
}

// Does the work for the three constructors above. The widgets are built first, then one of three
// branches fills m_imp, and the signals are connected last. With a finished import, lettura refers
// into *letta, which is moved from further down: the body must therefore use the copy in
// m_lettura.
AnteprimaImportazione::AnteprimaImportazione(QByteArray dati, const csvPunti::Lettura &lettura,
                                             const TRecordPunto &iniziale,
                                             const std::vector<csvPunti::ChiaveNome> &presenti, const QString &nomeFile,
                                             QWidget *genitore, csvPunti::Importazione *letta, const QString &rifiuto,
                                             Copia *copia)
    : QDialog(genitore), m_dati(std::move(dati)), m_iniziale(iniziale), m_presenti(presenti), m_nomeFile(nomeFile),
      m_lettura(lettura)
{
    setObjectName(QStringLiteral("FormAnteprimaImportazione"));
    setWindowTitle(QStringLiteral("Importa punti da CSV"));
    resize(760, 680);

    auto *layout = new QVBoxLayout(this);
    Riepilogo = new QLabel(this);
    Riepilogo->setObjectName(QStringLiteral("Riepilogo"));
    Riepilogo->setTextFormat(Qt::PlainText);
    layout->addWidget(Riepilogo);

    // What was found in the file, each changeable.
    m_impostazioni = new QWidget(this);
    auto *impostazioni = new QGridLayout(m_impostazioni);
    impostazioni->setContentsMargins(0, 0, 0, 0);
    ComboCodifica = scelta(QStringLiteral("ComboCodifica"), this);
    // The number stored with each entry is what letturaScelta casts back to a csv::Codifica.
    for (csv::Codifica c :
         {csv::Codifica::Utf8, csv::Codifica::Utf16LE, csv::Codifica::Utf16BE, csv::Codifica::Windows1252})
        ComboCodifica->addItem(csv::nomeCodifica(c), int(c));
    ComboSeparatore = scelta(QStringLiteral("ComboSeparatore"), this);
    ComboSeparatore->addItem(QStringLiteral("punto e virgola «;»"), QStringLiteral(";"));
    ComboSeparatore->addItem(QStringLiteral("virgola «,»"), QStringLiteral(","));
    ComboSeparatore->addItem(QStringLiteral("tabulazione"), QStringLiteral("\t"));
    ComboDecimale = scelta(QStringLiteral("ComboDecimale"), this);
    // The empty value stands for a sign that is not settled: letturaScelta then leaves
    // decimaleCerto false and picks a sign by the field separator.
    ComboDecimale->addItem(QStringLiteral("non stabilito dal file"), QString());
    ComboDecimale->addItem(QStringLiteral("virgola «,»"), QStringLiteral(","));
    ComboDecimale->addItem(QStringLiteral("punto «.»"), QStringLiteral("."));
    ComboMigliaia = scelta(QStringLiteral("ComboMigliaia"), this);
    ComboMigliaia->addItem(QStringLiteral("nessuno"), QString());
    ComboMigliaia->addItem(QStringLiteral("punto «.»"), QStringLiteral("."));
    ComboMigliaia->addItem(QStringLiteral("virgola «,»"), QStringLiteral(","));
    CheckIntestazione = new QCheckBox(QStringLiteral("La prima riga è l'intestazione"), this);
    CheckIntestazione->setObjectName(QStringLiteral("CheckIntestazione"));
    // c counts pairs of grid columns, a label and its box: c = 1 puts the label in column 2 and
    // the box in column 3.
    const auto riga = [&](int r, int c, const QString &etichetta, QWidget *w) {
        impostazioni->addWidget(new QLabel(etichetta, m_impostazioni), r, c * 2);
        impostazioni->addWidget(w, r, c * 2 + 1);
    };
    riga(0, 0, QStringLiteral("Codifica:"), ComboCodifica);
    riga(1, 0, QStringLiteral("Separatore dei campi:"), ComboSeparatore);
    riga(2, 0, QStringLiteral("Separatore decimale:"), ComboDecimale);
    riga(3, 0, QStringLiteral("Separatore delle migliaia:"), ComboMigliaia);
    impostazioni->addWidget(CheckIntestazione, 4, 0, 1, 2);
    const QStringList nomiColonne = {QStringLiteral("Colonna del nome:"), QStringLiteral("Colonna di X (Nord):"),
                                     QStringLiteral("Colonna di Y (Est):"), QStringLiteral("Colonna del foglio:"),
                                     QStringLiteral("Colonna delle note:")};
    const QStringList oggetti = {QStringLiteral("ComboNome"), QStringLiteral("ComboX"), QStringLiteral("ComboY"),
                                 QStringLiteral("ComboFoglio"), QStringLiteral("ComboNote")};
    // The boxes follow the order of Lettura::colonne and stay empty here, since the number of
    // fields is known only after a reading. An empty first box is also the sign, for rileggi and
    // cambiaDoppi, to take the columns from m_lettura.
    for (int c = 0; c < csvPunti::NumeroColonne; ++c) {
        ComboColonne[size_t(c)] = scelta(oggetti[c], this);
        riga(c, 1, nomiColonne[c], ComboColonne[size_t(c)]);
    }
    layout->addWidget(m_impostazioni);

    EtichettaAssi = new QLabel(this);
    EtichettaAssi->setObjectName(QStringLiteral("EtichettaAssi"));
    EtichettaAssi->setWordWrap(true);
    layout->addWidget(EtichettaAssi);
    EtichettaCodifica = new QLabel(this);
    EtichettaCodifica->setObjectName(QStringLiteral("EtichettaCodifica"));
    EtichettaCodifica->setWordWrap(true);
    layout->addWidget(EtichettaCodifica);

    layout->addWidget(new QLabel(QStringLiteral("Primi punti come saranno memorizzati:"), this));
    TabellaPunti = tabella(QStringLiteral("TabellaPunti"), this);
    // The function reads m_imp when a cell is drawn, not a copy made now, so replacing m_imp and
    // resetting the rows is all an update needs.
    TabellaPunti->setModel(new ModelloTesti(
        {QStringLiteral("Nome"), QStringLiteral("X=Nord"), QStringLiteral("Y=Est"), QStringLiteral("Foglio"),
         QStringLiteral("Note")},
        [this](int r, int c) { return testoCella(m_imp.record[size_t(r)], c); }, TabellaPunti));
    layout->addWidget(TabellaPunti, 3);

    m_titoloScartate = new QLabel(QStringLiteral("Righe scartate:"), this);
    layout->addWidget(m_titoloScartate);
    TabellaScartate = tabella(QStringLiteral("TabellaScartate"), this);
    TabellaScartate->setModel(new ModelloTesti(
        {QStringLiteral("Riga"), QStringLiteral("Motivo")},
        [this](int r, int c) {
            const csvPunti::RigaScartata &s = m_imp.scartate[size_t(r)];
            return c == 0 ? QString::number(s.riga) : s.motivo;
        },
        TabellaScartate));
    TabellaScartate->setColumnWidth(0, 80);
    layout->addWidget(TabellaScartate, 2);

    CheckDoppi = new QCheckBox(QStringLiteral("Importa anche i punti con un nome già presente"), this);
    CheckDoppi->setObjectName(QStringLiteral("CheckDoppi"));
    layout->addWidget(CheckDoppi);
    // Where the names already present can only be skipped, the table's
    // heading says so instead of the box.
    m_titoloDoppi = new QLabel(QStringLiteral("Punti con un nome già presente, saltati:"), this);
    m_titoloDoppi->hide();
    layout->addWidget(m_titoloDoppi);
    TabellaDoppi = tabella(QStringLiteral("TabellaDoppi"), this);
    TabellaDoppi->setModel(new ModelloTesti(
        {QStringLiteral("Riga"), QStringLiteral("Nome"), QStringLiteral("Motivo")},
        [this](int r, int c) {
            const csvPunti::Doppio &d = m_imp.doppi[size_t(r)];
            if (c == 0)
                return QString::number(d.riga);
            if (c == 1)
                return csvPunti::testoNome(d.nome);
            // Taken from the import shown and not from the check box, so the reason describes what
            // was done with these very rows.
            const bool comunque = m_imp.lettura.importaDoppi;
            if (m_copia.confronta) {
                if (d.nelDatabase)
                    return comunque ? QStringLiteral("Nome già nella destinazione: copiato comunque")
                                    : QStringLiteral("Nome già nella destinazione: saltato");
                return comunque ? QStringLiteral("Nome già in un punto precedente: copiato comunque")
                                : QStringLiteral("Nome già in un punto precedente: saltato");
            }
            if (d.nelDatabase)
                return comunque ? QStringLiteral("Nome già nel database: importato comunque")
                                : QStringLiteral("Nome già nel database: saltato");
            return comunque ? QStringLiteral("Nome già in una riga precedente: importato comunque")
                            : QStringLiteral("Nome già in una riga precedente: saltato");
        },
        TabellaDoppi));
    TabellaDoppi->setColumnWidth(0, 80);
    layout->addWidget(TabellaDoppi, 1);

    auto *controllo = new QHBoxLayout;
    BarraControllo = new QProgressBar(this);
    BarraControllo->setObjectName(QStringLiteral("BarraControllo"));
    BarraControllo->setRange(0, 1000);
    BarraControllo->setFormat(QStringLiteral("Controllo del file: %p%"));
    BtnInterrompi = new QPushButton(QStringLiteral("Interrompi"), this);
    BtnInterrompi->setObjectName(QStringLiteral("BtnInterrompi"));
    // Without this, Enter could press this button when it has the focus instead of the default
    // one.
    BtnInterrompi->setAutoDefault(false);
    controllo->addWidget(BarraControllo, 1);
    controllo->addWidget(BtnInterrompi);
    layout->addLayout(controllo);
    BarraControllo->hide();
    BtnInterrompi->hide();
    // Raises the flag and returns at once, without waiting. The outcome still comes by way of the
    // thread's finished signal and controlloFinito, as for a check that ran to its end.
    connect(BtnInterrompi, &QPushButton::clicked, this, [this] {
        if (m_avanzamento)
            m_avanzamento->ferma = true;
    });
    m_orologio = new QTimer(this);
    m_orologio->setInterval(100);
    // Polls the counter the thread advances, in thousandths: 2000 read out of 8000 gives 250,
    // shown as 25%. The test for empty data avoids a division by zero.
    connect(m_orologio, &QTimer::timeout, this, [this] {
        if (m_avanzamento && !m_dati.isEmpty())
            BarraControllo->setValue(int(m_avanzamento->letti * 1000 / m_dati.size()));
    });

    auto *pulsanti = new QDialogButtonBox(this);
    BtnImporta = pulsanti->addButton(QStringLiteral("Importa"), QDialogButtonBox::AcceptRole);
    BtnImporta->setObjectName(QStringLiteral("BtnImporta"));
    BtnAnnulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnImporta->setDefault(true);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(pulsanti);

    // Comes before the branches because rileggi builds its reading from the boxes: they must
    // already hold the settings found in the file.
    mostraLettura(m_lettura);
    if (copia) {
        // Nothing to read: the file's settings go, the tables speak of
        // points rather than lines.
        m_copia = std::move(*copia);
        // From here on a non-empty m_copia.confronta marks the dialog as a copy; rianalizza,
        // rileggi, cambiaDoppi, mostraEsito and the reasons in TabellaDoppi all test it.
        setWindowTitle(m_copia.titolo);
        m_impostazioni->hide();
        EtichettaAssi->hide();
        EtichettaCodifica->hide();
        m_titoloScartate->setText(QStringLiteral("Punti scartati:"));
        modello(TabellaScartate)->impostaIntestazione({QStringLiteral("N."), QStringLiteral("Motivo")});
        modello(TabellaDoppi)
            ->impostaIntestazione({QStringLiteral("N."), QStringLiteral("Nome"), QStringLiteral("Motivo")});
        CheckDoppi->setText(QStringLiteral("Copia anche i punti con un nome già presente"));
        // Either the box or the heading is visible, never both: where names already present may
        // not be copied there is nothing to choose.
        CheckDoppi->setVisible(m_copia.doppiAmmessi);
        m_titoloDoppi->setVisible(!m_copia.doppiAmmessi);
        BtnImporta->setText(QStringLiteral("Copia"));
        m_imp = m_copia.confronta(false);
        mostraEsito(QString());
    } else if (letta) {
        // As rileggi would leave it after the same reading.
        m_imp = std::move(*letta);
        // The column boxes are still empty at this point, and no reading follows that would fill
        // them.
        riempiColonne(m_lettura);
        mostraEsito(rifiuto);
    } else {
        rileggi();
    }

    // Connected only now, so that filling the boxes above starts no reading. Encoding and field
    // separator change how the bytes split into fields, so the file is analysed anew; the other
    // settings only change how the same fields are understood. The box for repeated names has its
    // own slot, which can often do without a reading.
    connect(ComboCodifica, &QComboBox::currentIndexChanged, this, &AnteprimaImportazione::rianalizza);
    connect(ComboSeparatore, &QComboBox::currentIndexChanged, this, &AnteprimaImportazione::rianalizza);
    for (QComboBox *c : {ComboDecimale, ComboMigliaia})
        connect(c, &QComboBox::currentIndexChanged, this, &AnteprimaImportazione::rileggi);
    for (QComboBox *c : ComboColonne)
        connect(c, &QComboBox::currentIndexChanged, this, &AnteprimaImportazione::rileggi);
    connect(CheckIntestazione, &QCheckBox::toggled, this, &AnteprimaImportazione::rileggi);
    connect(CheckDoppi, &QCheckBox::toggled, this, &AnteprimaImportazione::cambiaDoppi);
    BtnImporta->setFocus();
}

// Copies a reading into the boxes. Their change signals arrive during these calls, and
// m_aggiornando makes the slots return at once. It is set to false at the end whatever it was
// before, so a caller that needs it true must set it again afterwards.
void AnteprimaImportazione::mostraLettura(const csvPunti::Lettura &l)
{
    m_aggiornando = true;
    seleziona(ComboCodifica, int(l.codifica));
    seleziona(ComboSeparatore, QString(l.separatore));
    seleziona(ComboDecimale, l.segni.decimaleCerto ? QString(l.segni.decimale) : QString());
    seleziona(ComboMigliaia, l.segni.migliaia.isNull() ? QString() : QString(l.segni.migliaia));
    CheckIntestazione->setChecked(l.intestazione);
    CheckDoppi->setChecked(l.importaDoppi);
    m_aggiornando = false;
}

// Rebuilds the column boxes for the fields of m_imp and selects those of l. Unlike mostraLettura
// it puts m_aggiornando back as it found it.
void AnteprimaImportazione::riempiColonne(const csvPunti::Lettura &l)
{
    const bool prima = m_aggiornando;
    m_aggiornando = true;
    // The boxes must also offer the columns chosen, even when the reading found fewer fields. With
    // numeroCampi 0 after a refused file and columns 0, 1, 2, -1, -1 the result is 3, so the
    // choice survives the error; the final 1 keeps at least one field in the list.
    const int campi = std::max({m_imp.numeroCampi, *std::max_element(l.colonne.begin(), l.colonne.end()) + 1, 1});
    for (int c = 0; c < csvPunti::NumeroColonne; ++c) {
        QComboBox *combo = ComboColonne[size_t(c)];
        combo->clear();
        combo->addItem(QStringLiteral("nessuna"), -1);
        for (int k = 0; k < campi; ++k) {
            // Fields beyond the heading, or a file without one, give an empty name: k = 2 becomes
            // "campo 3", or "campo 3: Nord" where the heading has that name. Both texts go into
            // one arg() call, so a "%1" inside a name is left as it is.
            const QString nome = m_imp.campiIntestazione.value(k);
            combo->addItem(nome.isEmpty() ? QStringLiteral("campo %1").arg(k + 1)
                                          : QStringLiteral("campo %1: %2").arg(QString::number(k + 1), nome),
                           k);
        }
        seleziona(combo, l.colonne[size_t(c)]);
    }
    m_aggiornando = prima;
}

// Starts from m_lettura so that what has no box of its own, such as assiDaNomi, is carried along,
// then overwrites the rest with what the boxes show.
csvPunti::Lettura AnteprimaImportazione::letturaScelta() const
{
    csvPunti::Lettura l = m_lettura;
    l.codifica = csv::Codifica(ComboCodifica->currentData().toInt());
    l.separatore = ComboSeparatore->currentData().toString().front();
    const QString decimale = ComboDecimale->currentData().toString();
    l.segni.decimaleCerto = !decimale.isEmpty();
    // The user's choice settles what the file's fields contradicted.
    if (!decimale.isEmpty())
        l.segni.contraddetto = false;
    if (!decimale.isEmpty())
        l.segni.decimale = decimale.front();
    else
        l.segni.decimale = l.separatore == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    const QString migliaia = ComboMigliaia->currentData().toString();
    l.segni.migliaia = migliaia.isEmpty() ? QChar() : migliaia.front();
    l.intestazione = CheckIntestazione->isChecked();
    // An empty box must be skipped: its missing data would convert to 0, which is the first field
    // of the file.
    for (int c = 0; c < csvPunti::NumeroColonne; ++c)
        if (ComboColonne[size_t(c)]->count() > 0)
            l.colonne[size_t(c)] = ComboColonne[size_t(c)]->currentData().toInt();
    l.importaDoppi = CheckDoppi->isChecked();
    return l;
}

// After a change of encoding or separator the old signs, heading and columns mean nothing, so the
// analysis finds them again; of the user's other choices only the one about repeated names is
// kept. If the analysis fails, m_lettura and the boxes stay as they were and rileggi reports the
// error.
void AnteprimaImportazione::rianalizza()
{
    if (m_aggiornando || m_copia.confronta)
        return;
    const csvPunti::Lettura scelta = letturaScelta();
    try {
        // Through recordDelFile the analysis and the reading that follows can share one splitting
        // of the file, as long as encoding and separator are the same.
        csvPunti::Lettura l = piccolo() ? csvPunti::analizza(recordDelFile(scelta.codifica, scelta.separatore))
                                        : csvPunti::analizza(m_dati, scelta.codifica, scelta.separatore);
        l.importaDoppi = scelta.importaDoppi;
        m_lettura = l;
        mostraLettura(l);
        m_aggiornando = true;
        // Clearing the first box is enough as a signal: the others still hold the old columns, but
        // rileggi then takes the whole set from m_lettura.
        ComboColonne[0]->clear(); // the columns found anew
        m_aggiornando = false;
    } catch (const Errore &) {
        // The reading below says why.
    }
    rileggi();
}

// Reads the file, or compares the copy, with the settings shown, and refreshes the whole dialog.
// Errors do not leave this method: they become the text under the summary, with an empty m_imp
// that keeps the import button disabled.
void AnteprimaImportazione::rileggi()
{
    if (m_aggiornando)
        return;
    if (m_copia.confronta) {
        m_imp = m_copia.confronta(CheckDoppi->isChecked());
        mostraEsito(QString());
        return;
    }
    // Must come before anything else is touched: the running thread still uses the dialog's bytes
    // and the progress object, and avviaControllo replaces both the thread and that object.
    fermaControllo();
    csvPunti::Lettura l = letturaScelta();
    if (ComboColonne[0]->count() == 0)
        l.colonne = m_lettura.colonne;
    QString errore;
    // With one sign for both uses "1.234" could be 1234 or 1 and 234 thousandths, so the choice is
    // refused without reading the file.
    if (!l.segni.migliaia.isNull() && l.segni.migliaia == l.segni.decimale) {
        errore = QStringLiteral("Il separatore delle migliaia deve essere diverso da quello decimale");
    } else {
        // A large file in one of the byte-wide encodings: its first lines
        // now, the whole of it aside.
        const bool aParte = m_dati.size() > SogliaControlloASparte && l.codifica != csv::Codifica::Utf16LE &&
                            l.codifica != csv::Codifica::Utf16BE;
        try {
            m_imp = csvPunti::Importazione(); // never two imports in memory
            if (aParte) {
                // PrimeRighe is a position in bytes. The search goes backwards from it, and the +
                // 1 keeps the newline: one found at 999 gives the first 1000 bytes, ending with a
                // whole line. With no newline before it the result is 0, and the cut falls at
                // PrimeRighe itself. fromRawData makes no copy of the bytes.
                const qsizetype fine = m_dati.lastIndexOf('\n', PrimeRighe) + 1;
                m_imp = csvPunti::importa(QByteArray::fromRawData(m_dati.constData(), fine > 0 ? fine : PrimeRighe), l,
                                          m_iniziale, m_presenti);
            } else if (piccolo()) {
                m_imp = csvPunti::importa(recordDelFile(l.codifica, l.separatore), l, m_iniziale, m_presenti);
            } else {
                m_imp = csvPunti::importa(m_dati, l, m_iniziale, m_presenti);
            }
            // Reached only when the reading succeeded; after an error m_lettura remains the last
            // one that worked.
            m_lettura = l;
        } catch (const Errore &e) {
            errore = e.testo();
        }
        // If the first lines are already refused, no thread is started for the rest.
        if (aParte && errore.isEmpty())
            avviaControllo(l);
    }
    if (!errore.isEmpty()) {
        m_imp = csvPunti::Importazione();
        // The empty import keeps the settings that failed, so the summary names the encoding and
        // separator now chosen rather than default ones.
        m_imp.lettura = l;
    }
    riempiColonne(l);
    mostraEsito(errore);
}

// Keeps the file split into records, so that changing a column or a sign does not split it again.
// The reference holds until a call with another encoding or separator. If the splitting throws,
// m_record stays empty and the next call tries again.
const csvPunti::RecordDelFile &AnteprimaImportazione::recordDelFile(csv::Codifica codifica, QChar separatore)
{
    if (!m_record || m_record->codifica() != codifica || m_record->separatore() != separatore) {
        m_record.reset(); // never two files' records in memory
        m_record = std::make_unique<csvPunti::RecordDelFile>(m_dati, codifica, separatore);
    }
    return *m_record;
}

// Ticking the box normally needs no new reading: m_imp already knows the repeated names, and
// scegliDoppi applies the choice to it in place.
void AnteprimaImportazione::cambiaDoppi()
{
    if (m_aggiornando)
        return;
    // A copy compares the points anew, which is what its reading is.
    if (m_copia.confronta) {
        rileggi();
        return;
    }
    csvPunti::Lettura l = letturaScelta();
    if (ComboColonne[0]->count() == 0)
        l.colonne = m_lettura.colonne;
    // The settings behind the result on screen, with only the new choice put in: if they still
    // differ from the boxes in anything else, m_imp cannot be reused and the file is read again.
    csvPunti::Lettura mostrata = m_imp.lettura;
    mostrata.importaDoppi = l.importaDoppi;
    const auto uguali = [](const csvPunti::Lettura &a, const csvPunti::Lettura &b) {
        return a.codifica == b.codifica && a.separatore == b.separatore && a.segni.decimale == b.segni.decimale &&
               a.segni.migliaia == b.segni.migliaia && a.segni.decimaleCerto == b.segni.decimaleCerto &&
               a.segni.contraddetto == b.segni.contraddetto && a.intestazione == b.intestazione &&
               a.colonne == b.colonne && a.assiDaNomi == b.assiDaNomi && a.importaDoppi == b.importaDoppi;
    };
    // A reading refused, or one still being checked, is read again whole.
    if (controlloInCorso() || !m_errore.isEmpty() || !uguali(l, mostrata)) {
        rileggi();
        return;
    }
    csvPunti::scegliDoppi(m_imp, l.importaDoppi);
    // Keeps m_lettura in step, since rileggi, which normally stores the reading, is not called on
    // this path.
    m_lettura.importaDoppi = l.importaDoppi;
    mostraEsito(m_errore);
}

// Checks the whole file on a thread. No other check may be running: rileggi, the caller, has
// stopped it first. The dialog reads m_completa and m_erroreCompleta only after wait(), so no lock
// is needed between the two sides.
void AnteprimaImportazione::avviaControllo(const csvPunti::Lettura &l)
{
    m_avanzamento = std::make_unique<csvPunti::Avanzamento>();
    // The thread holds this bare pointer, so m_avanzamento may be released only after the thread
    // has been waited for, as fermaControllo and controlloFinito do.
    csvPunti::Avanzamento *avanzamento = m_avanzamento.get();
    // The thread reads only the dialog's bytes and names, which stay as
    // they are until it has been waited for, and writes only m_completa.
    m_controllo.reset(QThread::create([this, l, avanzamento] {
        // An exception that left the thread's function would end the program, so a refused file
        // and a lack of memory both become a text. Either way the import is left empty, with its
        // settings kept.
        try {
            m_completa = csvPunti::importa(m_dati, l, m_iniziale, m_presenti, avanzamento);
            m_erroreCompleta.clear();
        } catch (const Errore &e) {
            m_completa = csvPunti::Importazione();
            m_completa.lettura = l;
            m_erroreCompleta = e.testo();
        } catch (const std::bad_alloc &) {
            m_completa = csvPunti::Importazione();
            m_completa.lettura = l;
            m_erroreCompleta = QStringLiteral("Memoria insufficiente per controllare il file");
        }
    }));
    // The finished signal is queued to the dialog's thread and may arrive after its check was
    // stopped and another begun. If check 1 gives way to check 2, the late signal still carries 1,
    // differs from m_generazione and is ignored.
    const quint64 generazione = ++m_generazione;
    connect(m_controllo.get(), &QThread::finished, this, [this, generazione] {
        if (m_controllo && m_generazione == generazione)
            controlloFinito();
    });
    QThread *filo = m_controllo.get();
    BarraControllo->setValue(0);
    BarraControllo->show();
    BtnInterrompi->show();
    m_orologio->start();
    // Started after the connection is made, so even a very short check cannot finish unnoticed.
    filo->start();
}

// Stops the check and drops its result; does nothing when none is running. It blocks the dialog
// until the thread returns.
void AnteprimaImportazione::fermaControllo()
{
    if (!m_controllo)
        return;
    m_avanzamento->ferma = true;
    m_controllo->wait();
    // Only after wait(): destroying a QThread that is still running aborts the program.
    m_controllo.reset();
    m_avanzamento.reset();
    m_orologio->stop();
    BarraControllo->hide();
    BtnInterrompi->hide();
}

// What is accepted must be the whole file and not its first lines, so a check under way is waited
// for to its end and its result put in place first.
void AnteprimaImportazione::accept()
{
    if (m_controllo) {
        m_controllo->wait();
        controlloFinito();
    }
    // Asked again after the wait, because the full check may have found an error or no point to
    // add; the dialog then stays open and shows why.
    if (BtnImporta->isEnabled())
        QDialog::accept();
}

// Replaces the result of the first lines with that of the whole file. It is reached from the
// thread's signal or from accept.
void AnteprimaImportazione::controlloFinito()
{
    // The signal is sent just before the thread really ends, so the wait is needed here too,
    // though it is short.
    m_controllo->wait();
    m_controllo.reset();
    m_avanzamento.reset();
    // All that belongs to the check is put away before mostraEsito, which keeps the import button
    // disabled while controlloInCorso() is true.
    m_orologio->stop();
    BarraControllo->hide();
    BtnInterrompi->hide();
    m_imp = std::move(m_completa);
    // A moved-from import has no defined contents; this gives m_completa a known empty state
    // again.
    m_completa = csvPunti::Importazione();
    riempiColonne(m_imp.lettura);
    mostraEsito(m_erroreCompleta);
}

AnteprimaImportazione::~AnteprimaImportazione()
{
    // The thread's function works on members of this dialog, so it must have ended before they are
    // destroyed.
    fermaControllo();
}

// Shows m_imp, whatever path produced it, and stores the error: cambiaDoppi looks at it to decide
// whether the file must be read again.
void AnteprimaImportazione::mostraEsito(const QString &errore)
{
    m_errore = errore;
    const csvPunti::Importazione &imp = m_imp;
    const csvPunti::Lettura &l = imp.lettura;
    QStringList nomiPresenti;
    for (const csvPunti::Doppio &d : imp.doppi) {
        const QString n = csvPunti::testoNome(d.nome);
        // Stops once nine different names are found, which is all elenco needs; a file with many
        // repeated names is not searched through for each of them.
        if (nomiPresenti.size() > 8)
            break;
        if (!nomiPresenti.contains(n))
            nomiPresenti << n;
    }
    QString decimale = QStringLiteral("«%1»").arg(l.segni.decimale);
    if (!l.segni.decimaleCerto)
        decimale = QStringLiteral("non stabiliti");
    // Says what happens to the repeated names, and nothing when there are none.
    const QString trattamento = imp.doppi.empty() ? QString()
                                : l.importaDoppi
                                    ? (m_copia.confronta ? QStringLiteral(", copiati comunque")
                                                         : QStringLiteral(", importati comunque"))
                                    : QStringLiteral(", saltati");
    // A copy has no encoding, axes or background check to report, so it ends here, and its button
    // depends on the points alone.
    if (m_copia.confronta) {
        Riepilogo->setText(QStringLiteral("Da: %1\nA: %2\nPunti da copiare: %3\nPunti scartati: %4\n"
                                          "Punti con un nome già presente: %5%6")
                               .arg(m_copia.origine, m_copia.destinazione, QString::number(imp.record.size()),
                                    QString::number(imp.scartate.size()), QString::number(imp.doppi.size()),
                                    elenco(nomiPresenti) + trattamento));
        // The points are a sample of at most RighePrimi rows, while refused and repeated ones are
        // listed in full; the summary gives the true number of points.
        modello(TabellaPunti)->impostaRighe(int(std::min<size_t>(imp.record.size(), RighePrimi)));
        modello(TabellaScartate)->impostaRighe(int(imp.scartate.size()));
        modello(TabellaDoppi)->impostaRighe(int(imp.doppi.size()));
        BtnImporta->setEnabled(!imp.record.empty());
        return;
    }
    // One arg() call: a "%1" in the file's name stays text.
    QString testo = QStringLiteral("File: %1 (%2, separatore %3, decimali %4, %5)\n"
                                   "Punti da aggiungere: %6\n"
                                   "Righe scartate: %7\n"
                                   "Punti con un nome già presente: %8%9")
                        .arg(m_nomeFile, csv::nomeCodifica(l.codifica), nomeSeparatore(l.separatore), decimale,
                             l.intestazione ? QStringLiteral("con intestazione") : QStringLiteral("senza intestazione"),
                             QString::number(imp.record.size()), QString::number(imp.scartate.size()),
                             QString::number(imp.doppi.size()), elenco(nomiPresenti) + trattamento);
    if (controlloInCorso())
        testo += QStringLiteral("\nPrime righe del file: il controllo di tutto il file è in corso, i conteggi "
                                "sono quelli delle prime righe");
    if (!errore.isEmpty())
        testo += QStringLiteral("\n") + errore;
    Riepilogo->setText(testo);

    EtichettaAssi->setText(
        l.assiDaNomi ? QStringLiteral("Assi: le colonne Nord ed Est dell'intestazione danno X = Nord e Y = Est.")
                     : QStringLiteral("Assi: X è letta come Nord e Y come Est, la convenzione di questo programma. "
                                      "Nei file di GIS e CAD la X è spesso l'Est: in quel caso scambiare le "
                                      "colonne di X e di Y."));
    const csv::Rilevamento &r = imp.rilevamento;
    // The hint makes sense only while the file is read as UTF-8; with another encoding chosen the
    // label is emptied and hidden.
    if (r.totaleRigheNonUtf8 > 0 && l.codifica == csv::Codifica::Utf8) {
        QStringList righe;
        // At most ten line numbers are listed: with 25 such lines the text says 25, then gives ten
        // numbers and "…".
        for (size_t k = 0; k < std::min<size_t>(r.righeNonUtf8.size(), 10); ++k)
            righe << QString::number(r.righeNonUtf8[k]);
        if (r.totaleRigheNonUtf8 > 10)
            righe << QStringLiteral("…");
        EtichettaCodifica->setText(
            QStringLiteral("Il file è in UTF-8 tranne %1 righe con byte che UTF-8 non ammette (righe %2): lette "
                           "in UTF-8 quelle righe sono scartate; scegliendo Windows-1252 tutto il file è letto in "
                           "quella codifica.")
                .arg(QString::number(r.totaleRigheNonUtf8), righe.join(QStringLiteral(", "))));
        EtichettaCodifica->show();
    } else {
        EtichettaCodifica->clear();
        EtichettaCodifica->hide();
    }

    modello(TabellaPunti)->impostaRighe(int(std::min<size_t>(imp.record.size(), RighePrimi)));
    modello(TabellaScartate)->impostaRighe(int(imp.scartate.size()));
    modello(TabellaDoppi)->impostaRighe(int(imp.doppi.size()));
    // Nothing to add: Enter must not pretend to import.
    BtnImporta->setEnabled(!imp.record.empty() && !controlloInCorso());
}
