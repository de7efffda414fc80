#include "database/AnteprimaImportazione.h"

#include "numeri/NumeriTesto.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace {

// Texts formatted when the view asks, so that a hundred thousand refused
// lines cost nothing until they are scrolled to.
class ModelloTesti final : public QAbstractTableModel
{
public:
    using Cella = std::function<QString(int riga, int colonna)>;

    ModelloTesti(int righe, QStringList intestazione, Cella cella, QObject *genitore)
        : QAbstractTableModel(genitore), m_righe(righe), m_intestazione(std::move(intestazione)),
          m_cella(std::move(cella))
    {
    }

    int rowCount(const QModelIndex &g = {}) const override { return g.isValid() ? 0 : m_righe; }
    int columnCount(const QModelIndex &g = {}) const override { return g.isValid() ? 0 : int(m_intestazione.size()); }
    QVariant data(const QModelIndex &i, int ruolo) const override
    {
        if (ruolo != Qt::DisplayRole || !i.isValid())
            return {};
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
    int m_righe;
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

QString nomeSeparatore(QChar c)
{
    return c == QLatin1Char('\t') ? QStringLiteral("tabulazione") : QStringLiteral("«%1»").arg(c);
}

// The first few names, enough to recognise the case.
QString elenco(const QStringList &nomi)
{
    constexpr int Mostrati = 8;
    if (nomi.isEmpty())
        return {};
    QString s = QStringLiteral(" (") + nomi.mid(0, Mostrati).join(QStringLiteral(", "));
    if (nomi.size() > Mostrati)
        s += QStringLiteral(", …");
    return s + QLatin1Char(')');
}

} // namespace

TFormAnteprimaImportazione::TFormAnteprimaImportazione(const csvPunti::Importazione &imp, qsizetype giaPresenti,
                                                       const QStringList &nomiPresenti, const QString &nomeFile,
                                                       QWidget *genitore)
    : QDialog(genitore)
{
    setObjectName(QStringLiteral("FormAnteprimaImportazione"));
    setWindowTitle(QStringLiteral("Importa punti da CSV"));
    resize(680, 560);

    auto *layout = new QVBoxLayout(this);
    Riepilogo = new QLabel(this);
    Riepilogo->setObjectName(QStringLiteral("Riepilogo"));
    Riepilogo->setTextFormat(Qt::PlainText);
    Riepilogo->setText(
        QStringLiteral("File: %1 (%2, separatore %3, decimali «%4», %5)\n"
                       "Punti da aggiungere: %6\n"
                       "Righe scartate: %7\n"
                       "Punti con un nome già presente nel database: %8%9")
            .arg(nomeFile, imp.codifica, nomeSeparatore(imp.separatore), QString(imp.decimale),
                 imp.intestazione ? QStringLiteral("con intestazione") : QStringLiteral("senza intestazione"))
            .arg(qsizetype(imp.record.size()))
            .arg(qsizetype(imp.scartate.size()))
            .arg(giaPresenti)
            .arg(elenco(nomiPresenti)));
    layout->addWidget(Riepilogo);

    const int primi = int(std::min<size_t>(imp.record.size(), RighePrimi));
    auto *etichettaPunti = new QLabel(QStringLiteral("Primi punti come saranno memorizzati:"), this);
    layout->addWidget(etichettaPunti);
    TabellaPunti = tabella(QStringLiteral("TabellaPunti"), this);
    // The rows keep their own copy: the caller's import may go once shown.
    std::vector<TRecordPunto> mostrati(imp.record.begin(), imp.record.begin() + primi);
    TabellaPunti->setModel(new ModelloTesti(
        primi,
        {QStringLiteral("Nome"), QStringLiteral("X=Nord"), QStringLiteral("Y=Est"), QStringLiteral("Foglio"),
         QStringLiteral("Note")},
        [mostrati = std::move(mostrati)](int r, int c) {
            const TRecordPunto &p = mostrati[size_t(r)];
            switch (c) {
            case 0:
                return p.Nome();
            case 1:
                return numeri::generale(p.X());
            case 2:
                return numeri::generale(p.Y());
            case 3:
                return QString::number(p.Foglio());
            default:
                return p.Note();
            }
        },
        TabellaPunti));
    layout->addWidget(TabellaPunti, 3);

    auto *etichettaScartate = new QLabel(QStringLiteral("Righe scartate:"), this);
    layout->addWidget(etichettaScartate);
    TabellaScartate = tabella(QStringLiteral("TabellaScartate"), this);
    TabellaScartate->setModel(new ModelloTesti(
        int(imp.scartate.size()), {QStringLiteral("Riga"), QStringLiteral("Motivo")},
        [scartate = imp.scartate](int r, int c) {
            const csvPunti::RigaScartata &s = scartate[size_t(r)];
            return c == 0 ? QString::number(s.riga) : s.motivo;
        },
        TabellaScartate));
    TabellaScartate->setColumnWidth(0, 80);
    layout->addWidget(TabellaScartate, 2);

    auto *pulsanti = new QDialogButtonBox(this);
    BtnImporta = pulsanti->addButton(QStringLiteral("Importa"), QDialogButtonBox::AcceptRole);
    BtnImporta->setObjectName(QStringLiteral("BtnImporta"));
    BtnAnnulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnImporta->setDefault(true);
    // Nothing to add: Enter must not pretend to import.
    BtnImporta->setEnabled(!imp.record.empty());
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(pulsanti);
    BtnImporta->setFocus();
}
