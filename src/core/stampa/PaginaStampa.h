#pragma once

#include "base/Costruzione.h"
#include "stampa/ValoriStampa.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The printed listing as data: which text goes where, in which font and
// colour.  The printer layer only draws what this says, so the layout is
// checked without a printer.
namespace stampa {

// A colour as the settings store it: red in the lowest byte, green, blue.
using Colore = quint32;
inline constexpr Colore Rgb(quint8 r, quint8 g, quint8 b)
{
    return r | (g << 8) | (Colore(b) << 16);
}

// The sixteen colours the settings offer, in the order they are offered.
struct ColoreBase
{
    const char *nome;
    Colore valore;
};
extern const std::array<ColoreBase, 16> ColoriBase;

// Sizes offered for any scalable typeface.
extern const std::array<int, 16> DimensioniScalabili;

// Left edge and top of the heading, in printer dots; also where the listing
// goes on at the top of a further page.
inline constexpr qint64 Margine = 200;
// Used for the listing lines while no size was ever confirmed (0) or the
// confirmed one is not a positive number: 12 points is the default text
// size of printers' built-in fonts.
inline constexpr int DimensionePredefinita = 12;

// One text to write.  x and y are printer dots from the top-left corner of
// the printable area, and place the top-left corner of the text.
struct Testo
{
    int pagina = 0; // from 0
    qint64 x = 0;
    qint64 y = 0;
    QString font;
    int punti = 0;
    Colore colore = 0;
    QString testo;

    bool operator==(const Testo &) const = default;
};

// The banner: the publisher's name and web address between its ornaments,
// with the build's values by default.  What is empty is left out with the
// separator before it; with neither there is no banner text at all.
QString testoIntestazione(const QString &editore = QString::fromUtf8(ZEQ_EDITORE),
                          const QString &sito = QString::fromUtf8(ZEQ_SITO));
QString testoTitolo();

// The font the listing lines are written in, as impagina gives it.
QString fontRighe(const RValoriStampa &valori);
int puntiRighe(const RValoriStampa &valori);

// Heading and listing lines for these settings.  altezzaArea is the height
// of the printable area and altezzaRiga that of one listing line, both in
// printer dots: a line that would not fit whole below the previous ones goes
// at the top of a new page instead of being lost.
QList<Testo> impagina(const QStringList &righe, const RValoriStampa &valori, qint64 altezzaArea, qint64 altezzaRiga);

} // namespace stampa
