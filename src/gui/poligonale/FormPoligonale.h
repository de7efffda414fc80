#pragma once

// "Poligonale": every set-up of a raw file adjusted as one network, with
// the traverse's misclosures and tolerances, on screen: the outcome in
// words, the network drawn to scale, the tables of the points and of the
// observations (red beyond the limits), and the report saved as PDF with
// one listing per station beside it, as `zeqombrex --poligonale` writes
// them; the new points stored in the database.

#include "poligonale/Poligonale.h"
#include "poligonale/TestoPoligonale.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTabWidget;

// The network drawn as in the report.
class DisegnoRete : public QWidget
{
    Q_OBJECT
public:
    explicit DisegnoRete(QWidget *genitore = nullptr);
    void imposta(const poligonale::Esito *esito);

signals:
    // Another outcome, or none, is drawn.
    void cambiato();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const poligonale::Esito *m_esito = nullptr;
};

class FormPoligonale : public QWidget
{
    Q_OBJECT
public:
    // The one window, created on first use; shown and raised.
    static FormPoligonale *mostra(QWidget *genitore);
    explicit FormPoligonale(QWidget *genitore = nullptr);

    // Reads the raw file and adjusts it; throws Errore where the file cannot
    // be read (the window stays as it was).
    void apriFile(const QString &percorso);
    // Adjusts again with the window's zone, precision and "insisti".
    void calcola();
    void salvaRelazione(const QString &percorsoPdf);
    // The new stations and points at their adjusted coordinates (three
    // decimals) into the database, as "Rilievo celerimetrico" stores them:
    // a name already there is left as it is and told; each record passes
    // the point checks.  Refused for a hanging traverse not insisted on.
    void memorizza();

    const std::optional<poligonale::Esito> &esito() const { return m_esito; }

    // "Schizzo della rete": the network in the sketch window, which follows
    // every computation from then on; throws Errore before any.
    void mostraSchizzo();
    // The drawing's context menu, built afresh each time: "Schizzo della
    // rete…", enabled once a network is computed.
    void costruisciMenuDisegno(QMenu &menu);

    QPushButton *BtnApri;
    QLabel *LabelFile;
    QComboBox *ComboZona;
    QLineEdit *EditPrecisione;
    QCheckBox *CheckInsisti;
    QPushButton *BtnCalcola;
    QLabel *LabelEsito;
    QTabWidget *Schede;
    DisegnoRete *Disegno;
    QTableWidget *GrigliaPunti;
    QTableWidget *GrigliaOsservazioni;
    QPushButton *BtnSalva;
    QPushButton *BtnMemorizza;
    QPushButton *BtnChiudi;

private:
    void mostraRisultati();
    // The drawing's context menu, and a shown sketch following the drawing.
    void preparaSchizzo();

    QString m_percorso;
    std::optional<rilievo::DatiStrumento> m_dati;
    std::optional<poligonale::Esito> m_esito;
    std::optional<poligonale::TestoPoligonale> m_testo;
};
