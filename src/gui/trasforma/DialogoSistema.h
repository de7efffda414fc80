#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class TRecordPunto;
class QLabel;
class QLineEdit;

// The choice of a coordinate system: the systems of Italian maps, any EPSG
// code, and (where it may be chosen) "locale, nessun sistema".  PROJ's name
// of the system follows the choice, or why the code is refused.
class DialogoSistema : public QDialog
{
    Q_OBJECT
public:
    DialogoSistema(QWidget *genitore, const QString &titolo, const std::optional<QString> &attuale,
                   bool consentiLocale);

    QComboBox *ComboSistema;
    QLineEdit *EditCodice;
    QLabel *LabelNome;

    // The choice: nullopt for a local frame.  Valid once accepted.
    std::optional<QString> scelta() const { return m_scelta; }

    void accept() override;

private:
    void aggiorna();
    std::optional<QString> m_scelta;
};

// The database's system as the window shows it: "EPSG:6707 RDN2008 / UTM
// zone 32N" or "locale, nessun sistema".
QString testoSistema(const std::optional<QString> &codice);

// "Sistema di coordinate…": the database's system chosen and stored beside
// it.  Returns whether it changed.
bool scegliSistemaDatabase(QWidget *genitore);

// "Converti in altro sistema…": the records (the selection or the whole
// database, the caller's choice) from the database's system into another,
// into a new database file.  Shows the operation and its accuracy first and
// asks for a yes when the accuracy is unknown or worse than 1 m.
void convertiDatabase(QWidget *genitore, const std::vector<TRecordPunto> &record);

// "Esporta punti in GeoPackage / Shapefile / GeoJSON / KML…": the format by
// the file's extension.  `sistema`: the points' system (the database's);
// nullopt asks the user for it (a listing's points carry none), suggesting
// the database's.  A conversion to WGS84 (GeoJSON, KML) is shown first and
// needs a yes when its accuracy is unknown or worse than 1 m.
void esportaGis(QWidget *genitore, const std::vector<TRecordPunto> &record, const std::optional<QString> &sistema);
// The points of a GeoPackage, Shapefile or GeoJSON file as a CSV for the
// import, converted into the database's system after the operation is
// shown (a yes asked when its accuracy is unknown or worse than 1 m).
// Refused when the file states no EPSG system or the database has none;
// nullopt when the user says no.
std::optional<QByteArray> puntiGisComeCsv(const QString &percorso);

// The same for the database: every record, in its system; refused for a
// local one.
void esportaDatabaseGis(QWidget *genitore);
