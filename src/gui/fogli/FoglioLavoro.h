#pragma once

#include "gui/rilievo/FoglioPunti.h"
#include "listato/StatoListato.h"
#include "numeri/Calcoli.h"

#include <QDialog>
#include <functional>

class CampoTesto;
class ListaRighe;
class PulsanteFigura;
class PulsanteIncavato;
class QMenu;
class QPushButton;

// What the two conversion worksheets share: the station and point fields,
// the listing with its station line, "Nuova Stazione", "Nuovo Punto",
// "Salva", "Apri", the numeric key filter and Enter moving to the next field.
// Each worksheet lays the controls out and says how it computes and how its
// point line reads.  The listing's rules are its StatoListato's; the set-up
// windows fill it through FoglioPunti alone.
class FoglioLavoro : public QDialog, public FoglioPunti
{
    Q_OBJECT
public:
    // Texts of the confirmation "Nuova Stazione" asks.
    static const QString TestoNuovaStazione;

    CampoTesto *EditNomeStaz;
    CampoTesto *EditStazX;
    CampoTesto *EditStazY;
    CampoTesto *editNomePunto;
    CampoTesto *EditPuntoX;
    CampoTesto *EditPuntoY;
    CampoTesto *EditDistanza;
    CampoTesto *EditAngolo;
    ListaRighe *ListBox1;
    QPushButton *ButtonCalcola;
    PulsanteFigura *BtnDataBase;
    PulsanteFigura *BitBtn3;
    PulsanteIncavato *LMDButton1;
    PulsanteIncavato *LMDButton2;
    PulsanteFigura *BtnSalva;
    PulsanteFigura *BtnApri;

    // The operands and result of this worksheet's last "Calcola", as far as
    // it read them before a field that was no number stopped it.
    TPuntoXY Stazione;
    TPuntoXY Punto;
    TPolare Polare;

    // The listing's station line; empty while the listing has none.
    QString &RigaStazione;

    // Whether the listing holds lines that no file has: changed by "Nuovo
    // Punto" or "Elimina riga" since the last "Salva", "Apri" or "Nuova
    // Stazione".
    bool listatoNonSalvato() const { return m_listato.nonSalvato(); }

    // What the end of the program does with an unsaved listing.
    enum class Uscita { Prosegui, Scarta, Resta };
    // Asks, when the listing is unsaved, whether to save it ("Salva",
    // through BtnSalvaClick), discard it or stay.  A save that does not go
    // through (dialog cancelled, file not written) stays.
    Uscita chiediPrimaDiUscire();
    // The listing discarded at the end: its recovery copy goes too.
    void scartaListato();

    // The recovery copy of the unsaved listing: a listing file in the user's
    // data folder, written after every change and removed once the listing
    // is saved, opened over or cleared.  Each running copy of the program
    // has its own (listato/PostiRecupero.h).
    QString percorsoRecupero() const;
    // At start: the recovery copies left by copies of the program that
    // ended without saving (a crash, a power cut, a killed process) are
    // offered back, each once; a running copy's are never touched.
    // "Ripristina" puts the lines into the listing as they were, still
    // unsaved.  A copy found while the listing already holds unsaved lines
    // is offered to be saved in a file, discarded or kept for the next start.
    void offriRecupero();

    // Shown modally, centred on the desktop; returns when it is closed.
    void mostraModale();

    // What the buttons do, by name for the windows that act on a worksheet.
    // "Nuova Stazione": asks, then empties the fields and the listing.
    void nuovaStazione();
    // "Calcola": the results of the fields as they stand.
    virtual void calcola() = 0;
    // "Nuovo Punto": the computed point into the listing.
    void nuovoPunto();

    // FoglioPunti: the set-up windows' way in.
    QWidget *finestra() override { return this; }
    bool prendiStazione(const QString &nome, const QString &x, const QString &y) override;
    void aggiungiPunto(const QString &nome, const QString &distanza, const QString &angolo) override;
    void mostraAggiunti() override;
    void apriPoligonale(const ReteDaAprire &rete) override;

    // The database window's transfers into this worksheet's fields.
    void prendiStazioneDalDatabase(const QString &nome, const QString &x, const QString &y);
    void prendiPuntoDalDatabase(const QString &nome, const QString &x, const QString &y);

    void ButtonCalcolaClick() { calcola(); }
    void LMDButton1Click() { nuovaStazione(); }
    void LMDButton2Click() { nuovoPunto(); }
    void BtnSalvaClick();
    void BtnApriClick();
    void BtnDataBaseClick();

    // What "Salva" and "Apri" do once the dialog has given a file.  Over
    // unsaved lines (a restored listing too) "Apri" asks first, as "Nuova
    // Stazione" does; false when the user kept the listing.
    void salvaListato(const QString &percorso);
    bool apriListato(const QString &percorso);
    void stampa();

    // The listing's context menu (right button, or the keyboard's menu key):
    // built afresh each time by costruisciMenuListato, one line per entry.
    void ListBox1ContextMenu(const QPoint &posizione);
    virtual void costruisciMenuListato(QMenu &menu);
    // Its commands; each asks for the file with the command's name as caption.
    void esportaListatoCsv();
    void esportaStampaPdf();
    // Takes the selected point out of the listing: its line and the
    // separator before it.  The station line stays.
    void eliminaRiga();

    // Numeric key filter of the numeric fields.
    QChar EditKeyPress(CampoTesto *campo, QChar tasto);
    // Enter rule: the focus to the next tab stop after the active control.
    void FormKeyUp();

protected:
    struct Tipo
    {
        QString nomeFinestra; // "FormCartPolar" / "FormPolarCart"
        QString descrizione;  // file type name
        QString estensione;   // without the dot
    };
    FoglioLavoro(const Tipo &tipo, QWidget *genitore);

    // The controls in tab order, tab stops and others alike.
    void impostaOrdineTab(const QList<QWidget *> &ordine, const QList<QWidget *> &fermate);
    void filtraNumeri(const QList<CampoTesto *> &campi);
    // Wires the window's key preview; call once every control exists.
    void completa();

    // The point line for the current fields.
    virtual QString rigaPunto() const = 0;
    // Called by calcola when it went through: "Nuovo Punto" writes
    // this worksheet's own station, and knows the results shown belong to
    // the fields as they now stand.
    void calcoloRiuscito();
    // The field whose key-down also runs the Enter rule, if any.
    virtual bool invioAncheInPressione(QObject *) const { return false; }

    // Adds an entry whose handler runs protected.
    void voce(QMenu &menu, const QString &testo, std::function<void()> comando);
    // The listing's lines, refusing an empty listing: nothing to export.
    QStringList righeDaEsportare() const;

    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    const Tipo m_tipo;

    // A coordinate read or computed beyond numeri::LimiteCoordinata: the
    // first one is refused with its reason, its field focused, and nothing
    // is computed.
    struct Coordinata
    {
        CampoTesto *campo;
        double valore;
        QString cosa;
    };
    bool oltreLimite(std::initializer_list<Coordinata> coordinate);

private:
    // The six number fields, given and computed, as text.
    QStringList testiCalcolo() const;
    // The listing's lines into the list and the station fields.
    void mostraRighe(const QStringList &righe);

    // The listing changed: unsaved, its recovery copy written.
    void listatoCambiato();
    // The user's data folder's place for the recovery copies.
    static QString cartellaRecupero();
    // One recovery copy's lines offered back; altrui is the path of a copy
    // that ended, empty for this copy's own.
    void offriCopia(const QStringList &righe, const QString &altrui);
    // Unsaved lines replaced only when the user says so.
    bool consentiSostituzione();

    listato::StatoListato m_listato;
    // The listing's length when a set-up window's station was taken.
    int m_primaAggiunta = 0;
};
