#pragma once

#include "scambio/CsvPunti.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;
class QTimer;

// "Importa punti da CSV": what an import would add, before anything is
// written.  It shows what was found in the file (encoding, separator,
// decimal mark and thousands grouping, header row, which column is which)
// and lets the user change each: a change reads again what it changes (a
// file below the size checked aside from its records kept, not from its
// bytes; the points with a name already present by the reading already
// made) and updates the counts and the tables at once.  The first points as they will be
// stored, every refused line with its number and reason, and the points
// whose name is already present (in the database, or on an earlier line),
// which are passed over unless "Importa anche i punti con un nome già
// presente" is ticked.  "Importa" (the default button, Enter) accepts,
// "Annulla" or Escape cancels.  It only shows: the caller appends
// importazione().record on acceptance.
//
// A large file is checked aside from the window: its first lines are read
// and shown at once, and the whole file's counts and checks follow with a
// progress bar and "Interrompi"; "Importa" waits for them.
//
// The same preview shows a copy of points from another store (a database
// file into the shared database, or back): nothing to read, so no reading
// to choose; the points, the refused ones with their number in the list,
// the names already present, and "Copia" to accept.
class AnteprimaImportazione : public QDialog
{
    Q_OBJECT
public:
    struct Copia
    {
        QString titolo;       // the command's name, the window's caption
        QString origine;      // where the points come from
        QString destinazione; // where they go
        // Whether the destination may hold a name twice: only then can the
        // names already present be copied all the same.
        bool doppiAmmessi = false;
        // The copy as it would be, with or without the names already present.
        std::function<csvPunti::Importazione(bool importaDoppi)> confronta;
    };
    AnteprimaImportazione(Copia copia, QWidget *genitore);

    // How many points the table of accepted points shows.
    static constexpr int RighePrimi = 100;
    // Files larger than this (bytes) are checked aside; a test may lower it.
    static inline qsizetype SogliaControlloASparte = qsizetype(8) << 20;
    // The first lines shown while the whole file is checked (bytes).
    static constexpr qsizetype PrimeRighe = qsizetype(256) << 10;

    // presenti: the database's names, sorted; it must outlive the dialog.
    AnteprimaImportazione(QByteArray dati, const csvPunti::Lettura &lettura, const TRecordPunto &iniziale,
                          const std::vector<csvPunti::ChiaveNome> &presenti, const QString &nomeFile,
                          QWidget *genitore);
    // With the file already read by csvPunti::primaLettura (its refusal in
    // `rifiuto`): shown as it is, the file is read again only on a change.
    AnteprimaImportazione(QByteArray dati, csvPunti::Importazione letta, const QString &rifiuto,
                          const TRecordPunto &iniziale, const std::vector<csvPunti::ChiaveNome> &presenti,
                          const QString &nomeFile, QWidget *genitore);

    // The import as the current settings read it; empty records when the
    // settings read no points.
    const csvPunti::Importazione &importazione() const { return m_imp; }
    // Takes the points to add out of the dialog, once it is accepted.
    std::vector<TRecordPunto> prendiRecord() { return std::move(m_imp.record); }

    QLabel *Riepilogo;
    QLabel *EtichettaCodifica;
    QLabel *EtichettaAssi;
    QComboBox *ComboCodifica;
    QComboBox *ComboSeparatore;
    QComboBox *ComboDecimale;
    QComboBox *ComboMigliaia;
    QCheckBox *CheckIntestazione;
    // Name, X, Y, sheet, note, in csvPunti::Colonna order.
    std::array<QComboBox *, csvPunti::NumeroColonne> ComboColonne;
    QCheckBox *CheckDoppi;
    QTableView *TabellaPunti;
    QTableView *TabellaScartate;
    QTableView *TabellaDoppi;
    QPushButton *BtnImporta;
    QPushButton *BtnAnnulla;
    QProgressBar *BarraControllo;
    QPushButton *BtnInterrompi;

    ~AnteprimaImportazione() override;
    // Whether the whole file is still being checked.
    bool controlloInCorso() const { return m_controllo != nullptr; }
    // Accepted by any means while the whole file is still being checked
    // (the button is off then, not Enter's default or a caller's accept):
    // the check is waited for, and the dialog closes only where "Importa"
    // would then be on, never with a large file's first lines alone.
    void accept() override;

private:
    AnteprimaImportazione(QByteArray dati, const csvPunti::Lettura &lettura, const TRecordPunto &iniziale,
                          const std::vector<csvPunti::ChiaveNome> &presenti, const QString &nomeFile, QWidget *genitore,
                          csvPunti::Importazione *letta, const QString &rifiuto, Copia *copia = nullptr);
    // Encoding or separator changed: everything else is found again.
    void rianalizza();
    // Reads the file with the settings the controls show.
    void rileggi();
    // Only which points are added changed: the reading stays.
    void cambiaDoppi();
    // A file below the size checked aside: its records are kept for the
    // encoding and separator last read with, and read again from there.
    bool piccolo() const { return m_dati.size() <= SogliaControlloASparte; }
    const csvPunti::RecordDelFile &recordDelFile(csv::Codifica codifica, QChar separatore);
    void mostraLettura(const csvPunti::Lettura &l);
    void riempiColonne(const csvPunti::Lettura &l);
    csvPunti::Lettura letturaScelta() const;
    void mostraEsito(const QString &errore);
    // The whole file's check, aside, with these settings; stopped (and
    // waited for) by fermaControllo.
    void avviaControllo(const csvPunti::Lettura &l);
    void fermaControllo();
    void controlloFinito();

    // The CSV file's settings, hidden for a copy.
    QWidget *m_impostazioni = nullptr;
    QLabel *m_titoloScartate = nullptr;
    QLabel *m_titoloDoppi = nullptr;
    // Set for a copy: every reading comes from it.
    Copia m_copia;

    QByteArray m_dati;
    TRecordPunto m_iniziale;
    const std::vector<csvPunti::ChiaveNome> &m_presenti;
    QString m_nomeFile;
    csvPunti::Lettura m_lettura;
    csvPunti::Importazione m_imp;
    QString m_errore; // what the summary says of the reading shown
    std::unique_ptr<csvPunti::RecordDelFile> m_record;
    bool m_aggiornando = false;
    std::unique_ptr<QThread> m_controllo;
    std::unique_ptr<csvPunti::Avanzamento> m_avanzamento;
    csvPunti::Importazione m_completa; // the check's result, written by it
    QString m_erroreCompleta;
    QTimer *m_orologio = nullptr;
    // Which check a "finished" belongs to: one stopped before its signal
    // arrived is not taken for the next.
    quint64 m_generazione = 0;
};
