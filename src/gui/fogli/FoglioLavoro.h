#pragma once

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
// point line reads.
class FoglioLavoro : public QDialog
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

    // The listing's station line; empty while the listing has none.
    QString RigaStazione;

    // Shown modally, centred on the desktop; returns when it is closed.
    void mostraModale();

    virtual void ButtonCalcolaClick() = 0;
    void LMDButton1Click();
    void LMDButton2Click();
    void BtnSalvaClick();
    void BtnApriClick();
    void BtnDataBaseClick();

    // What "Salva" and "Apri" do once the dialog has given a file.
    void salvaListato(const QString &percorso);
    void apriListato(const QString &percorso);
    void stampa();

    // The listing's context menu (right button, or the keyboard's menu key):
    // built afresh each time by costruisciMenuListato, one line per entry.
    void ListBox1ContextMenu(const QPoint &posizione);
    virtual void costruisciMenuListato(QMenu &menu);
    // Its commands; each asks for the file with the command's name as caption.
    void esportaListatoCsv();
    void esportaStampaPdf();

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
    // Called by ButtonCalcolaClick when it went through, so "Nuovo Punto"
    // writes this worksheet's own station.
    void calcoloRiuscito() { m_stazioneCalcolata = Stazione; }
    // The field whose key-down also runs the Enter rule, if any.
    virtual bool invioAncheInPressione(QObject *) const { return false; }

    // Adds an entry whose handler runs protected.
    void voce(QMenu &menu, const QString &testo, std::function<void()> comando);
    // The listing's lines, refusing an empty listing: nothing to export.
    QStringList righeDaEsportare() const;

    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    const Tipo m_tipo;

private:
    TPuntoXY m_stazioneCalcolata;
};
