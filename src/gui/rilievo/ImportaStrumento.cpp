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
#include <QListWidget>
#include <QPushButton>
#include <QSet>

using namespace rilievo;

namespace {

const QString Rosso = QStringLiteral("color: #c00000");

QString nomeStazione(const MessaInStazione &s)
{
    return s.nome.isEmpty() ? QStringLiteral("(senza nome)") : s.nome;
}

} // namespace

PannelloStrumento *PannelloStrumento::di(TFormRilievo *finestra, FoglioPunti *foglio)
{
    if (auto *p = finestra->findChild<PannelloStrumento *>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    auto *p = new PannelloStrumento(finestra, foglio);
    if (auto *l = qobject_cast<QBoxLayout *>(finestra->layout()))
        l->insertWidget(0, p);
    return p;
}

PannelloStrumento::PannelloStrumento(TFormRilievo *finestra, FoglioPunti *foglio)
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
    ListaScartate->setMaximumHeight(90);
    v->addWidget(ListaScartate);

    collega(ComboStazioni, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            scegliStazione(i);
    });
    collega(CheckOrientate, &QCheckBox::toggled, this, [this] { aggiornaOrientamento(); });
    collega(BtnAggiungiOrientate, &QPushButton::clicked, this, &PannelloStrumento::BtnAggiungiOrientateClick);
    collega(BtnSalvaListati, &QPushButton::clicked, this, &PannelloStrumento::BtnSalvaListatiClick);
}

void PannelloStrumento::caricaNoti()
{
    m_database.clear();
    if (const auto punti = LeggiPunti())
        for (const TRecordPunto &r : *punti)
            if (!m_database.contains(r.Nome()))
                m_database.insert(r.Nome(), TPuntoXY{r.X(), r.Y()});
    m_file.clear();
    for (const PuntoNoto &p : m_dati.puntiNoti)
        if (!m_file.contains(p.nome))
            m_file.insert(p.nome, TPuntoXY{p.coordinate.x, p.coordinate.y});
}

CercaNoto PannelloStrumento::cercaNoto() const
{
    return [this](const QString &nome) -> std::optional<TPuntoXY> {
        if (const auto i = m_database.constFind(nome); i != m_database.cend())
            return *i;
        if (const auto i = m_file.constFind(nome); i != m_file.cend())
            return *i;
        return std::nullopt;
    };
}

void PannelloStrumento::imposta(DatiStrumento dati, const QString &percorso)
{
    m_dati = std::move(dati);
    caricaNoti();
    const char *formato = m_dati.formato == Formato::Sdr33   ? "Sokkia SDR33"
                          : m_dati.formato == Formato::Gsi16 ? "Leica GSI-16"
                                                             : "Leica GSI-8";
    LabelFile->setText(QStringLiteral("%1 (%2): %3 stazioni, %4 punti noti nel file")
                           .arg(QFileInfo(percorso).fileName(), QLatin1String(formato),
                                QString::number(m_dati.stazioni.size()), QString::number(m_dati.puntiNoti.size())));
    ListaScartate->clear();
    for (const RigaScartata &r : m_dati.scartate)
        ListaScartate->addItem(QStringLiteral("Riga %1: %2").arg(r.riga).arg(r.motivo));
    LabelScartate->setText(m_dati.scartate.empty() ? QStringLiteral("Tutte le righe del file sono state lette.")
                                                   : QStringLiteral("Righe non lette: %1").arg(m_dati.scartate.size()));
    LabelScartate->setStyleSheet(m_dati.scartate.empty() ? QString() : Rosso);
    ListaScartate->setVisible(!m_dati.scartate.empty());

    const QSignalBlocker blocco(ComboStazioni);
    ComboStazioni->clear();
    for (const MessaInStazione &s : m_dati.stazioni)
        ComboStazioni->addItem(
            QStringLiteral("%1 (%2 osservazioni)").arg(nomeStazione(s), QString::number(s.osservazioni.size())));
    ComboStazioni->setEnabled(m_dati.stazioni.size() > 1);
    if (!m_dati.stazioni.empty())
        scegliStazione(0);
}

void PannelloStrumento::scegliStazione(int i)
{
    if (i < 0 || i >= int(m_dati.stazioni.size()))
        return;
    if (ComboStazioni->currentIndex() != i) {
        const QSignalBlocker blocco(ComboStazioni);
        ComboStazioni->setCurrentIndex(i);
    }
    const MessaInStazione &s = m_dati.stazioni[size_t(i)];
    {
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
    TFormRilievo::Impostazione imp;
    imp.nomeStazione = s.nome;
    imp.stazione = d.stazione;
    if (!s.coordinate && !s.nome.isEmpty())
        if (const auto t = m_database.constFind(s.nome); t != m_database.cend())
            if (const auto f = nelFile(s.nome))
                if (const auto linea = coordinateDiscordi(s.nome, *t, *f))
                    imp.avvisi << QStringLiteral("Stazione: ") + *linea;
    for (const LetturaStrumento &l : d.riferimenti)
        imp.riferimenti.push_back({l.nome, l.Hz, l.distanza, nelFile(l.nome)});
    for (const LetturaStrumento &l : d.osservati)
        imp.osservati.push_back({l.nome, l.Hz, l.distanza});
    m_finestra->riempi(imp);
    aggiornaOrientamento();
}

void PannelloStrumento::aggiornaOrientamento()
{
    m_orientato.reset();
    const int i = ComboStazioni->currentIndex();
    if (i < 0 || i >= int(m_dati.stazioni.size()))
        return;
    const MessaInStazione &s = m_dati.stazioni[size_t(i)];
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
            m_orientato = listatoStazione(s, cercaNoto(), false);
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
        if (s.correzioneOrientamento || CheckOrientate->isChecked()) {
            try {
                m_orientato = listatoStazione(s, cercaNoto(), CheckOrientate->isChecked());
                testo << QStringLiteral("%1 punti pronti per il listato.").arg(m_orientato->punti);
            } catch (const Errore &e) {
                testo << e.testo();
                avviso = true;
            }
        }
    }
    testo << d.esclusi;
    LabelOrientamento->setText(testo.join(QLatin1Char('\n')));
    LabelOrientamento->setStyleSheet(avviso ? Rosso : QString());
    LabelOrientamento->setVisible(!testo.isEmpty());
    CheckOrientate->setVisible(d.riferimenti.empty() && !s.correzioneOrientamento);
    BtnAggiungiOrientate->setVisible(d.riferimenti.empty());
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
    if (!m_orientato)
        throw Errore(LabelOrientamento->text());
    const ListatoStazione &l = *m_orientato;
    QList<foglioPunti::PuntoPolare> polari;
    for (const PuntoListato &p : l.testi)
        polari.append({p.nome, p.distanza, p.angolo});
    foglioPunti::riempi(*m_foglio, l.nome, l.testoX, l.testoY, polari);
}

void PannelloStrumento::BtnSalvaListatiClick()
{
    if (m_dati.stazioni.empty())
        throw Errore(QStringLiteral("Nessuna stazione da salvare"));
    const QString cartella = dialoghiFile::cartella(this, QStringLiteral("Salva listati…"));
    if (cartella.isEmpty())
        return;
    // Every file's name first: those already in the folder are named in one
    // question before anything is written.
    QStringList nomiFile;
    QSet<QString> nomi;
    for (size_t i = 0; i < m_dati.stazioni.size(); ++i) {
        QString nome = nomeFileListato(m_dati.stazioni[i].nome, int(i) + 1);
        // A station set up twice: the second listing beside the first.
        for (int n = 2; nomi.contains(nome); ++n)
            nome = QFileInfo(nomeFileListato(m_dati.stazioni[i].nome, int(i) + 1)).completeBaseName() +
                   QStringLiteral("-%1.zeqpc").arg(n);
        nomi.insert(nome);
        nomiFile << nome;
    }
    QStringList esistenti;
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
    caricaNoti();
    QStringList scritti, saltati;
    for (size_t i = 0; i < m_dati.stazioni.size(); ++i) {
        const MessaInStazione &s = m_dati.stazioni[i];
        const bool corrente = int(i) == ComboStazioni->currentIndex();
        try {
            const ListatoStazione l = listatoStazione(s, cercaNoto(), corrente && CheckOrientate->isChecked());
            const QString &nome = nomiFile[int(i)];
            listato::salva(QDir(cartella).filePath(nome), l.righe);
            scritti << QStringLiteral("%1 (%2 punti)").arg(nome, QString::number(l.punti));
        } catch (const Errore &e) {
            saltati << e.testo();
        }
    }
    QStringList testo;
    testo << QStringLiteral("Listati salvati in %1: %2.")
                 .arg(QDir::toNativeSeparators(cartella), QString::number(scritti.size()));
    testo << scritti;
    if (!saltati.isEmpty())
        testo << QStringLiteral("Non salvati:") << saltati;
    messaggi::tipizzato(saltati.isEmpty() ? messaggi::Tipo::Informazione : messaggi::Tipo::Avviso,
                        testo.join(QLatin1Char('\n')), QMessageBox::Ok);
}

namespace importaStrumento {

void apri(FoglioPunti *foglio, const QString &percorso)
{
    // Read first: a file that is no raw file leaves the window as it was.
    DatiStrumento dati = leggiDatiStrumento(percorso);
    TFormRilievo *finestra = TFormRilievo::perFoglio(foglio);
    PannelloStrumento *pannello = PannelloStrumento::di(finestra, foglio);
    TFormRilievo::mostraPer(foglio);
    pannello->imposta(std::move(dati), percorso);
}

void importa(FoglioPunti *foglio)
{
    const QString percorso =
        dialoghiFile::apri(foglio->finestra(), QStringLiteral("Dati strumento"),
                           QStringLiteral("gsi *.GSI *.sdr *.SDR"), QStringLiteral("Importa dati strumento…"));
    if (!percorso.isEmpty())
        apri(foglio, percorso);
}

} // namespace importaStrumento
