#pragma once

#include "numeri/Calcoli.h"
#include "rilievo/Compensazione.h"
#include "rilievo/Orientamento.h"
#include "rilievo/Osservazioni.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// From an instrument's set-up to the lines of a polar-to-cartesian listing:
// the observations to known points orient the set-up (on the known station,
// or as a free station where the station is not known), every other
// observation with a distance becomes a point.  The texts are those
// "Rilievo celerimetrico" types into the worksheet, so the listing is the
// one "Aggiungi al listato" would make.
namespace rilievo {

// The coordinates of a known point by name, where there is one (the
// database's, or a point the file carries).
using CercaNoto = std::function<std::optional<TPuntoXY>(const QString &nome)>;

// An observation in the form the survey window takes it.
struct LetturaStrumento
{
    QString nome;
    Esteso Hz = 0;
    std::optional<Esteso> distanza;
    qint64 riga = 0;
};

struct SuddivisioneStazione
{
    QString nome;
    std::optional<TPuntoXY> stazione;          // in the file or among the known points
    std::vector<LetturaStrumento> riferimenti; // observations to known points
    std::vector<LetturaStrumento> osservati;   // the others with a distance
    QStringList esclusi;                       // observations that give no point, with the reason
};

// A name both the database and the file hold: the database's coordinates
// are used; where the two pairs differ by more than ScartoNoti, the line
// that says so, naming the point and both pairs.
inline constexpr Esteso ScartoNoti = 0.001L;
std::optional<QString> coordinateDiscordi(const QString &nome, TPuntoXY database, TPuntoXY file);

// Sorts a set-up's observations into references and observed points.
SuddivisioneStazione suddividi(const MessaInStazione &s, const CercaNoto &noto);

// A point as the worksheet gets it: the texts typed into its fields.
struct PuntoListato
{
    QString nome, distanza, angolo;
};

// The check of a known station's orientation by the distances measured to
// its references: each measured horizontal distance against the one between
// the coordinates.  fuori names each beyond the tolerance of the zone,
// buone counts those within it.
struct ControlloDistanze
{
    QStringList fuori;
    int buone = 0;
};
ControlloDistanze controllaDistanze(TPuntoXY stazione, const std::vector<Riferimento> &riferimenti,
                                    Zona zona = Zona::Urbana);

// Leica's free station and resection programs write the sightings to the
// references before the station block they computed.  Read in order they
// end the previous set-up; each of the last sightings of a set-up to a known
// point whose measured distance fits the next station (from its block or by
// its name among the known points) and not the previous one is moved, in
// order, to the head of the next set-up, which says so in its avvisi.  Before
// the file's first station block (a set-up of no station) the sightings to
// known points go to the block with or without a distance.
// GSI files only: SDR observations name their station.
void attribuisciVisatePrecedenti(DatiStrumento &dati, const CercaNoto &noto);

struct ListatoStazione
{
    QString nome;
    QString come;          // how it was oriented, for the user
    QStringList controlli; // what checks it: redundancy, distances; empty: nothing
    bool controllato() const { return !controlli.isEmpty(); }
    QString testoX, testoY;             // the station as the worksheet gets it
    std::optional<Risultato> risultato; // none: oriented by the file or as read
    // The adjustment on the references, where there are any: the global
    // test's outcome and the likely blunder, each in a few words for the
    // set-up's line (empty where there is nothing to test or to name).
    std::optional<Compensazione> compensazione;
    QString test, errore;
    // The observations disagree with the a priori precision.
    bool testRespinto = false;
    Esteso omega = 0;
    QStringList righe;               // station line, then separator and point line each
    std::vector<PuntoListato> testi; // each point's texts, in the same order
    int punti = 0;
};

// Whether the set-up can be oriented at all: on references, by the file's
// own orientation, or because the user says the circle was set to bearings.
bool orientabile(const SuddivisioneStazione &s, const MessaInStazione &m, bool giaOrientate);

// The listing of one set-up, the references adjusted (rilievo/Compensazione.h)
// with that a priori precision: on the known station, or as a free station
// (any mix of references with and without distance) where the station is
// not known.  Throws Errore when the set-up cannot be oriented or computed,
// with the reason.  A known station oriented on references with measured
// distances whose distance check fails is refused, naming the references.
ListatoStazione listatoStazione(const MessaInStazione &s, const CercaNoto &noto, bool giaOrientate,
                                const PrecisioneStrumento &precisione = {});

// The global test's outcome and the likely blunder in a few words, as a
// set-up's line gives them: "test χ² superato (σ0 = 0,85)", "probabile errore
// grossolano: la direzione verso R2".
QString esitoTestBreve(const Compensazione &c);
QString erroreBreve(const Compensazione &c);

// "Salva listati…": every set-up's listing as a .zeqpc file of its own in
// the folder, named after the station (a station set up twice: "-2", ...).
// giaOrientate tells, by set-up, whether the user said the circle was set to
// bearings.  One outcome per set-up, in order.
struct EsitoSalvataggio
{
    QString stazione; // the set-up's name as shown
    QString file;     // the name written, empty when not saved
    QString come;     // how it was oriented
    QStringList controlli;
    QString test, errore; // as ListatoStazione's
    bool testRespinto = false;
    int punti = 0;
    QString motivo; // why it was not saved
    bool salvato() const { return !file.isEmpty(); }
    // The line that tells the outcome, as the report and the command line print it.
    QString riga() const;
};
std::vector<EsitoSalvataggio> salvaListati(const DatiStrumento &dati, const CercaNoto &noto, const QString &cartella,
                                           const std::function<bool(int)> &giaOrientate = {},
                                           const PrecisioneStrumento &precisione = {});

// The file name of a set-up's listing: the station's name with the
// characters no file name may hold replaced, and ".zeqpc".
QString nomeFileListato(const QString &stazione, int ordine);
// The file name of every set-up's listing, in the file's order: a station
// set up again gets "-2", "-3" after its name.  salvaListati writes these.
QStringList nomiFileListati(const DatiStrumento &dati);

} // namespace rilievo
