#pragma once

#include "numeri/Calcoli.h"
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

// Sorts a set-up's observations into references and observed points.
SuddivisioneStazione suddividi(const MessaInStazione &s, const CercaNoto &noto);

// A point as the worksheet gets it: the texts typed into its fields.
struct PuntoListato
{
    QString nome, distanza, angolo;
};

struct ListatoStazione
{
    QString nome;
    QString testoX, testoY;             // the station as the worksheet gets it
    std::optional<Risultato> risultato; // none: oriented by the file or as read
    Esteso omega = 0;
    QStringList righe;               // station line, then separator and point line each
    std::vector<PuntoListato> testi; // each point's texts, in the same order
    int punti = 0;
};

// Whether the set-up can be oriented at all: on references, by the file's
// own orientation, or because the user says the circle was set to bearings.
bool orientabile(const SuddivisioneStazione &s, const MessaInStazione &m, bool giaOrientate);

// The listing of one set-up.  Throws Errore when the set-up cannot be
// oriented or computed, with the reason.
ListatoStazione listatoStazione(const MessaInStazione &s, const CercaNoto &noto, bool giaOrientate);

// The file name of a set-up's listing: the station's name with the
// characters no file name may hold replaced, and ".zeqpc".
QString nomeFileListato(const QString &stazione, int ordine);

} // namespace rilievo
