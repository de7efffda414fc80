#pragma once

// "Poligonale": every set-up of a raw file adjusted as one network, with
// the traverse's misclosures and tolerances, on screen: the outcome in
// words, the network drawn to scale, the tables of the points and of the
// observations (red beyond the limits), and the report saved as PDF with
// one listing per station beside it, as `zeqombrex --poligonale` writes
// them; the new points stored in the database; each station's listing
// added to the polar-to-cartesian worksheet, as "Rilievo celerimetrico"
// adds a set-up's.

#include "poligonale/Poligonale.h"
#include "poligonale/TestoPoligonale.h"

#include <QSet>
#include <QWidget>
#include <optional>

class FoglioPunti;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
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
    // The one window, created on first use; shown and raised.  Given a
    // worksheet, the window stands beside it (usable while it is modal)
    // and "Aggiungi al listato" fills it.
    static FormPoligonale *mostra(QWidget *genitore, FoglioPunti *foglio = nullptr);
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
    // The set-ups typed in "Rilievo celerimetrico", adjusted as a file's
    // would be: descrizione names them (window and report), avvisi join
    // the outcome's; the database's points named in incogniti are no known
    // points of the network (the survey window stored them from these
    // set-ups).
    void apriMesse(rilievo::DatiStrumento dati, const QString &descrizione, const QStringList &avvisi,
                   const QStringList &incogniti = {});
    // "Aggiungi al listato": the listing of that set-up (index in
    // rete.rete.messe, as ComboListato lists them) into the worksheet, as
    // "Rilievo celerimetrico" adds one: the worksheet's own "Nuova
    // Stazione" question when it holds another station's, then each point
    // by distance and direction angle, the worksheet brought to the front
    // with them in view.  The selector then moves to the next set-up.
    // Refused for a hanging traverse not insisted on, and without a worksheet.
    void aggiungiAlListato(int messa);
    // The a priori precision into its field, as the next computation takes it.
    void impostaPrecisione(const rilievo::PrecisioneStrumento &p);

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
    QComboBox *ComboListato;
    QPushButton *BtnAggiungi;

private:
    void mostraRisultati();
    // The drawing's context menu, and a shown sketch following the drawing.
    void preparaSchizzo();
    // The station selector and "Aggiungi al listato", at the head of the
    // buttons' row; filled and enabled by each outcome.
    void costruisciAggiunta(QHBoxLayout *riga);
    void aggiornaAggiunta();

    QString m_percorso;
    std::optional<rilievo::DatiStrumento> m_dati;
    std::optional<poligonale::Esito> m_esito;
    std::optional<poligonale::TestoPoligonale> m_testo;
    FoglioPunti *m_foglio = nullptr;
    // Typed set-ups: how they are named in place of a file's name, and the
    // lines that come with them.
    QString m_descrizione;
    QStringList m_avvisiMesse;
    QSet<QString> m_incogniti;
    // The set-up chosen for the worksheet, kept while the same survey is
    // computed again.
    int m_sceltaListato = 0;
};
