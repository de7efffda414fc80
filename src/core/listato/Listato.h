#pragma once

#include "numeri/Calcoli.h"

#include <QString>
#include <QStringList>

// The worksheet listing: one station line, then a separator line and a point
// line for every point.  Its files hold one line per text line, CR LF ended,
// in Windows-1252.
namespace listato {

QString rigaStazione(const QString &nome, Esteso x, Esteso y);
const QString &rigaSeparatore();
QString rigaPuntoPolare(const QString &nome, const QString &distanza, const QString &angolo);
QString rigaPuntoCartesiano(const QString &nome, const QString &x, const QString &y);

struct Campi
{
    QString campo1, campo2, campo3;
};

// One listing line taken apart: what kind of line it is, its name and two
// number texts, and the labels written before the two numbers ("X=Nord",
// "Distanza").  The one reading of a listing line: the worksheets, the
// sketch and the listing's export all go through it.
struct RigaListato
{
    enum class Tipo { Stazione, Separatore, PuntoPolare, PuntoCartesiano, Altra };
    Tipo tipo = Tipo::Altra;
    Campi campi;
    QString etichetta2, etichetta3;

    bool punto() const { return tipo == Tipo::PuntoPolare || tipo == Tipo::PuntoCartesiano; }
};
RigaListato leggiRiga(const QString &riga);

// Splits a listing line into name and two number texts: the three fields of
// leggiRiga.
Campi EstraiCampi(const QString &riga);

// The bytes of a listing file for these lines.
QByteArray codificaFile(const QStringList &righe);
// The lines of a listing file; CR, LF and CR LF all end a line.
QStringList decodificaFile(const QByteArray &dati);

// The largest listing file "Apri" reads (16 MiB, twice a listing of 100,000
// lines).  A listing grows by two lines of under 200 bytes for each point
// typed by hand, so no listing in use comes near it; a larger file is some
// other file chosen by mistake, and reading it whole could exhaust the
// memory.  Up to this size a file opens within a second.
inline constexpr qint64 DimensioneMassima = qint64(16) * 1024 * 1024;

// Throws Errore when the file cannot be written or is not a regular file;
// the file it replaces is left untouched then.
void salva(const QString &percorso, const QStringList &righe);
// Throws Errore when the file cannot be read, is not a regular file (a pipe,
// a device) or is larger than DimensioneMassima.
QStringList carica(const QString &percorso);

} // namespace listato
