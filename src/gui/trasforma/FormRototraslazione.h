#pragma once

#include "database/RecordPunto.h"
#include "trasforma/Trasformazione.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Rototraslazione": the points to move (handed in by the window that opens
// it, or read from a CSV file here) brought into the frame of the database's
// points.  The common points are found by name, each with a tick; the
// parameters, their sigma and the residuals follow every change; the moved
// points go into the database, a cartesian listing file or a CSV file.
class FormRototraslazione : public QDialog
{
    Q_OBJECT
public:
    // A window beside `genitore`, closed with it; `origine` says where the
    // points come from ("listato di …", "selezione del database").  The
    // frame is the database's records but `esclusi` (the points to move,
    // when they come from the database itself: one record left out for each).
    static FormRototraslazione *mostra(QWidget *genitore, const QString &origine,
                                       std::vector<trasforma::PuntoNominato> punti,
                                       std::vector<TRecordPunto> esclusi = {});

    QLabel *LabelOrigine;
    QLabel *LabelRiferimento;
    QTableWidget *GrigliaComuni;
    QComboBox *ComboModello;
    QComboBox *ComboTolleranza;
    QLabel *LabelRisultati;
    QLabel *LabelAvvisi;
    QLabel *LabelFuori;
    QPushButton *BtnCaricaCsv;
    QPushButton *BtnDatabase;
    QPushButton *BtnListato;
    QPushButton *BtnCsv;
    QPushButton *BtnChiudi;

    // Columns of the common points' grid.
    enum Colonna { CUsa, CNome, CXLocale, CYLocale, CXMappa, CYMappa, CdX, CdY, CLong, CTrasv, NumeroColonne };

    // The frame's points reread from the database and the common points
    // found again.
    void caricaRiferimento();
    void ricalcola();
    void caricaCsv();
    void caricaCsvDa(const QString &percorso);
    void applicaAlDatabase();
    void salvaListato();
    void esportaCsv();

    const std::optional<trasforma::Risultato> &risultato() const { return m_risultato; }

private:
    FormRototraslazione(QWidget *genitore, const QString &origine, std::vector<trasforma::PuntoNominato> punti,
                        std::vector<TRecordPunto> esclusi);
    void impostaPunti(const QString &origine, std::vector<trasforma::PuntoNominato> punti);
    std::vector<trasforma::PuntoNominato> mossi() const;

    std::vector<trasforma::PuntoNominato> m_punti;
    std::vector<trasforma::PuntoNominato> m_riferimento;
    std::vector<TRecordPunto> m_esclusi;
    std::vector<trasforma::Coppia> m_coppie;
    std::optional<trasforma::Risultato> m_risultato;
    bool m_riempiendo = false;
};
