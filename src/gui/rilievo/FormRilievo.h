#pragma once

#include "database/DatabasePunti.h"
#include "rilievo/Compensazione.h"
#include "rilievo/Orientamento.h"
#include "rilievo/Osservazioni.h"
#include "rilievo/Precisione.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

class CampoTesto;
class FoglioPunti;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

// "Rilievo celerimetrico": the set-up of a total station on known points
// before the polar-to-cartesian worksheet can take its readings.  The
// station is known (typed, or found in the database by its name) or free;
// the reference rows give the orientation correction (and, for a free
// station, its position), adjusted by least squares with the instrument's
// a priori precision (rilievo/Compensazione.h): beside the cadastral
// tolerances the window shows the global test in words, the likely blunder
// ("Togli e ricalcola" leaves it out), the unknowns with their σ and every
// observation's residual, standardized residual and redundancy number.
// The observed rows become direction angles and
// coordinates, and "Aggiungi al listato" types them into the worksheet as a
// user would.  "Poligonale…" opens the network of all the set-ups: those
// of the raw file the panel shows, or those typed here one after another.
// Non-modal, one per worksheet.
class FormRilievo : public QDialog
{
    Q_OBJECT
public:
    // A label's lines, at most a few shown (the window must fit the
    // screen whatever the file holds), the rest counted and all of them in
    // the label's tooltip.
    static void impostaRighe(QLabel *etichetta, const QString &testo);

    // The window of that worksheet, made on first use.
    static FormRilievo *perFoglio(FoglioPunti *foglio);
    // Shows it beside whatever is open and brings it to the front.
    static void mostraPer(FoglioPunti *foglio);

    // A station set-up as an instrument's file gives it: readings in gon,
    // horizontal distances in metres.
    struct Lettura
    {
        QString nome;
        Esteso Hz = 0;
        std::optional<Esteso> distanza;
        // A reference's coordinates as the file carries them: used where the
        // database has no point of that name, while the row keeps the name.
        std::optional<TPuntoXY> notoNelFile;
    };
    struct Impostazione
    {
        QString nomeStazione;
        std::optional<TPuntoXY> stazione; // none: a free station
        std::vector<Lettura> riferimenti;
        std::vector<Lettura> osservati;
        // Lines about the station shown under the results while it stays.
        QStringList avvisi;
        // The known points the file carries: stored by "Memorizza nel
        // database" with the computed ones, oriented or not.
        std::vector<std::pair<QString, TPuntoXY>> puntiDelFile;
    };
    // Replaces everything in the window with the set-up and computes.
    void riempi(const Impostazione &impostazione);

    CampoTesto *EditNomeStaz;
    CampoTesto *EditStazX;
    CampoTesto *EditStazY;
    QCheckBox *CheckLibera;
    QCheckBox *CheckScala;
    QTableWidget *GrigliaRiferimenti;
    QTableWidget *GrigliaOsservati;
    QComboBox *ComboTolleranza;
    QLabel *LabelRisultati;
    QLabel *LabelAvvisi;
    QLabel *LabelFuori;
    // The a priori precision: directions (cc), distances (mm + ppm), the
    // centring of instrument and target (mm); remembered as typed.
    CampoTesto *EditPrecDirezioni;
    CampoTesto *EditPrecDistanzeMm;
    CampoTesto *EditPrecDistanzePpm;
    CampoTesto *EditPrecCentramento;
    // The adjustment (method and precision in its tooltip): the global
    // test, the likely blunder; the unknowns (value, σ) and the observations.
    QGroupBox *GruppoCompensazione;
    QLabel *LabelTest;
    QLabel *LabelErrore;
    QPushButton *BtnTogli;
    QTableWidget *TabellaIncognite;
    QTableWidget *TabellaOsservazioni;
    // Shown when the distances measured to the references disagree with
    // the coordinates: ticked, the user takes the orientation anyway.
    QCheckBox *CheckConferma;
    QPushButton *BtnCalcola;
    QPushButton *BtnAggiungi;
    QPushButton *BtnMemorizza;
    QPushButton *BtnChiudi;
    QPushButton *BtnPoligonale;

    // Columns of the two grids.
    enum ColonnaRiferimento {
        RNome,
        RX,
        RY,
        RHz,
        RDistanza,
        RDirezione,
        RCorrezione,
        RResiduo,
        RTrasversale,
        RResiduoX,
        RResiduoY,
        ColonneRiferimento
    };
    enum ColonnaOsservato { ONome, OHz, ODistanza, ODirezione, OX, OY, ColonneOsservato };

    // Reads the database again and computes; errors reach the report.
    void BtnCalcolaClick();
    void BtnAggiungiClick();
    void BtnMemorizzaClick();
    // "Poligonale…": the network window beside the worksheet, on the raw
    // file the panel shows or on the typed set-ups; from two set-ups on.
    void BtnPoligonaleClick();
    // The raw file the panel shows and its set-ups; an empty path: none,
    // the set-ups are typed.
    void impostaFileStrumento(const QString &percorso, int messe);
    // The typed set-ups as the network takes them: each one added to the
    // listing or stored in the database, the latest of a station's name,
    // then the one in the window where it has a result.  The lines of what
    // the network takes otherwise than the window are in each set-up's
    // avvisi.
    rilievo::DatiStrumento messeBattute() const;
    // Computes from what the window holds; a refusal is shown in place of
    // the results.  Returns whether a result stands.
    bool ricalcola();
    // As ricalcola; throws Errore with the reason when no result can be used.
    void pronto();
    const std::optional<rilievo::Risultato> &risultato() const { return m_risultato; }
    const std::optional<rilievo::Compensazione> &compensazione() const { return m_compensazione; }
    // The precision the window computes with (and the panel's listings).
    const rilievo::PrecisioneStrumento &precisione() const { return m_precisione; }
    // The precision remembered from the last one typed in the window; the
    // defaults of a common total station where none was.
    static rilievo::PrecisioneStrumento precisioneRicordata();
    static void ricordaPrecisione(const rilievo::PrecisioneStrumento &p);

    // "Togli e ricalcola": the observation (its row in TabellaOsservazioni)
    // left out of the computation, which is done again; "Rimetti nel
    // calcolo" takes it back.
    void togliERicalcola(int osservazione);
    void rimettiNelCalcolo(int osservazione);
    void BtnTogliClick();
    // The observations table's context menu for that row.
    void costruisciMenuOsservazione(QMenu &menu, int riga);

    void aggiungiRigaRiferimento();
    void aggiungiRigaOsservato();

signals:
    // Emitted after every computation, with or without a result.
    void calcolato();

public:
    // Closing the window (its button, the title bar's, Esc) ends the typed
    // survey: the set-ups kept for "Poligonale…" are forgotten.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    explicit FormRilievo(FoglioPunti *foglio);

    void caricaDatabase();
    bool calcola();
    void nomeStazioneCambiato();
    void aggiornaStato();
    void cellaRiferimentoCambiata(int riga, int colonna);
    void mostraRisultato(const rilievo::Risultato &r);
    void mostraCompensazione(const rilievo::Compensazione &c);
    // The readings left out by "Togli e ricalcola" in italics in the grid.
    void mostraEscluse();
    // The precision as the four fields give it; throws Errore with the reason.
    rilievo::PrecisioneStrumento leggiPrecisione() const;
    void scriviPrecisione(const rilievo::PrecisioneStrumento &p);
    // The observation's reference row in the grid, and its kind as a flag.
    int rigaOsservazione(int osservazione) const;
    void svuotaRisultati(const QString &motivo);
    void scriviCella(QTableWidget *griglia, int riga, int colonna, const QString &testo, bool rosso = false);

    // The reference rows as the computation takes them; throws Errore naming
    // the row that cannot be read.  A row filled from a file whose point
    // the database holds with other coordinates adds its line to avvisi.
    // righe, where given, gets the grid row of each reference.
    std::vector<rilievo::Riferimento> leggiRiferimenti(QStringList *avvisi = nullptr,
                                                       std::vector<int> *righe = nullptr) const;
    // Shows the lines of the set-up and of the references under the results.
    void mostraAvvisi(const QStringList &righe);
    // An observed row ready for the worksheet: the texts it types there and
    // the coordinates those texts give.
    struct PuntoPronto
    {
        QString nome, distanza, angolo;
        TPuntoXY punto;
    };
    std::vector<PuntoPronto> puntiPronti() const;
    // The station as the worksheet gets it: name and coordinate texts.
    QString testoStazioneX() const;
    QString testoStazioneY() const;
    // The set-up in the window as the network takes it: the station (its
    // coordinates, where known, as starting values), the references used
    // and the observed rows; none without a result or a station name.
    std::optional<rilievo::MessaInStazione> messaInFinestra() const;
    // Keeps the set-up in the window among the typed ones.
    void ricordaMessa();
    void aggiornaPoligonale();

    FoglioPunti *m_foglio;
    QHash<QString, TRecordPunto> m_noti;
    // The database file as last read (time and size): read again as soon as
    // it changes.
    QDateTime m_databaseLetto;
    qint64 m_databaseLungo = -1;
    std::optional<rilievo::Risultato> m_risultato;
    std::optional<rilievo::Compensazione> m_compensazione;
    rilievo::PrecisioneStrumento m_precisione;
    std::vector<int> m_righeRiferimenti;   // grid row of each reference computed
    QBoxLayout *m_rigaRisultati = nullptr; // the results beside the adjustment
    // The station's lines from the set-up filled, while its name stays.
    QString m_stazioneImpostata;
    QStringList m_avvisiStazione;
    QStringList m_distanzeDiscordi;
    std::vector<std::pair<QString, TPuntoXY>> m_puntiFile;
    bool m_riempiendo = false;
    // The raw file the panel shows (empty: none) and its set-ups; the
    // set-ups typed and kept.
    QString m_fileStrumento;
    int m_messeFile = 0;
    std::vector<rilievo::MessaInStazione> m_messeBattute;
    // The names this window stored in the database from the typed set-ups:
    // no known points of their network.
    QStringList m_memorizzati;
};
