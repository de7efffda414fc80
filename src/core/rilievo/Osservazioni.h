#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What a total station's raw file holds, as every reader of one returns it:
// the station set-ups with their observations, the known points the file
// carries and the lines that could not be read.  Angles are in gon (400 to
// the turn, horizontal readings clockwise), lengths in metres, whatever
// units the file used.  X is north, Y east.
namespace rilievo {

struct Coordinate
{
    double x = 0; // north
    double y = 0; // east
    std::optional<double> quota;
};

struct Osservazione
{
    QString punto;
    double hz = 0;                     // horizontal circle reading, 0 <= hz < 400
    std::optional<double> v;           // zenith angle, 0 <= v <= 400
    std::optional<double> inclinata;   // slope distance
    std::optional<double> orizzontale; // horizontal distance as the file gives it
    std::optional<double> altezzaPrisma;
    // Coordinates the instrument computed and wrote beside the observation.
    std::optional<Coordinate> coordinate;
    QString nota;             // codes and remarks, as written
    qint64 riga = 0;          // line of the file, from 1 (the first face's)
    bool dueFacce = false;    // the mean of a face I and a face II reading
    bool soloFaccia2 = false; // a face II reading, reduced to face I, still waiting for its face I
    int serie = 1;            // the sets of readings averaged into it

    // The file's horizontal distance; without one, the slope distance
    // reduced with the zenith angle (inclinata * sin v); nothing when
    // neither can be had.
    std::optional<double> distanzaOrizzontale() const;
};

// One set-up of the instrument on a station.
struct MessaInStazione
{
    QString nome;
    std::optional<Coordinate> coordinate;
    std::optional<double> altezzaStrumento;
    // The orientation the file gives: the backsight point, if named, and
    // the correction from circle readings to bearings (bearing = hz +
    // correzione), when the file states one.
    QString puntoOrientamento;
    std::optional<double> correzioneOrientamento;
    QString nota;
    qint64 riga = 0;
    std::vector<Osservazione> osservazioni;
    // What the reading made of the set-up that the user must know.
    QStringList avvisi;
};

// A point whose coordinates the file carries, to be used as one of the
// database's.
struct PuntoNoto
{
    QString nome;
    Coordinate coordinate;
    qint64 riga = 0;
};

struct RigaScartata
{
    qint64 riga = 0; // line of the file, from 1
    QString motivo;
};

enum class Formato { Gsi8, Gsi16, Sdr33 };

struct DatiStrumento
{
    Formato formato = Formato::Gsi8;
    std::vector<MessaInStazione> stazioni;
    std::vector<PuntoNoto> puntiNoti;
    std::vector<RigaScartata> scartate;
};

struct OpzioniLettura
{
    // Pair each face II reading with the face I reading of the same point in
    // the same set-up and keep their mean; off, every line stays as read
    // (face II readings as the circle showed them).
    bool mediaFacce = true;
};

// The largest raw file read (64 MiB, over half a million observations).
inline constexpr qint64 DimensioneMassima = qint64(64) * 1024 * 1024;

// Reads the bytes of a GSI-8, GSI-16 or SDR33 file, telling the format by
// its content.  Throws Errore when the bytes are no raw survey file at all.
DatiStrumento leggiDatiStrumento(const QByteArray &dati, OpzioniLettura opzioni = {});
// The same from a file: a regular file of at most DimensioneMassima bytes,
// opened without blocking.  Throws Errore when it cannot be read.
DatiStrumento leggiDatiStrumento(const QString &percorso, OpzioniLettura opzioni = {});

// Whether a name is one the raw readers open (.gsi, .sdr, any case).
bool estensioneDatiStrumento(const QString &percorso);
// Whether the file's content is a raw file the readers know, whatever its
// name (downloads are often .txt or .raw); false too when it cannot be read.
bool sembraDatiStrumento(const QString &percorso);

} // namespace rilievo
