#pragma once

#include "rilievo/Osservazioni.h"

#include <QHash>
#include <QStringView>

// What the raw readers share: the gathering of set-ups and observations
// with the pairing of the two faces, the angle and length units, the
// checks of a value's range.  Not for use outside the readers.
namespace rilievo::interno {

// Readings of the same point in the two faces whose difference is larger
// than these are not averaged: they are two different aims (or one of them
// is a blunder), and the face II line is refused.
inline constexpr double ScartoFacceGon = 0.1;
inline constexpr double ScartoFacceMetri = 0.1;
// Beyond these the two readings cannot be of the same target: the number
// was used again for another point, which is kept as a point of its own
// with the name suffixed ("P1#2").
inline constexpr double AltroPuntoGon = 5;
inline constexpr double AltroPuntoMetri = 1;

// The international foot; its ambiguity with the US survey foot (2 parts
// per million) is below the last digit of any distance measured with a
// total station.
inline constexpr double Piede = 0.3048;

// An angle reduced to 0 <= a < 400.
double normalizzaGon(double gon);
// a - b reduced to -200 < d <= 200.
double differenzaGon(double a, double b);

// Degrees, minutes, seconds to gon; false when minutes or seconds are 60
// or more.
bool sessagesimaliInGon(double gradi, double primi, double secondi, double &gon);

// A name as the instruments pad it: blanks around taken off, and the
// leading zeros of a name that has some other character or digit after
// them ("0000A110" is "A110", "00000031" is "31", "0000" is "0").
QString nomePunto(QStringView campo);
// The same from Latin-1 bytes.
QString nomePunto(QByteArrayView campo);

class Raccolta
{
public:
    explicit Raccolta(Formato formato, OpzioniLettura opzioni);

    // Starts a new set-up and returns it.
    MessaInStazione &nuovaStazione(const QString &nome, qint64 riga);
    // The current set-up, or nullptr before the first.
    MessaInStazione *stazione();
    // The current set-up; one without name is started where there is none.
    MessaInStazione &stazioneOImplicita(qint64 riga);

    // Adds an observation to the current set-up.  A face II reading
    // (faccia2) is paired with the latest unpaired face I reading of the
    // same point in that set-up and their mean kept, or, with no partner,
    // reduced to face I and left for a face I reading that comes after it.
    // Returns false and refuses the line when the two faces disagree beyond
    // ScartoFacce; beyond AltroPunto the reading is a point of its own, its
    // name suffixed, and the set-up says so.
    bool aggiungi(Osservazione o, bool faccia2);

    void puntoNoto(const QString &nome, const Coordinate &c, qint64 riga);
    void scarta(qint64 riga, const QString &motivo);

    const DatiStrumento &dati() const { return m_dati; }
    // The data read, each set-up's repeated sets averaged: a set ends where a
    // point of it is read again; each later set sharing two or more points
    // with the first is turned by its own circle offset to the first's
    // (the mean over the shared points) and its readings averaged with the
    // first's, point by point.
    DatiStrumento prendi();

private:
    // The faces' pairing: o joins uno, or false when they disagree (refused
    // or kept apart, as aggiungi says).
    bool accoppia(MessaInStazione &s, Osservazione &uno, Osservazione &o, bool unoFaccia1);

    DatiStrumento m_dati;
    OpzioniLettura m_opzioni;
    // By name, the index of the latest unpaired reading in the set-up
    // counted by m_inAttesaDi (the number of set-ups when it was made).
    QHash<QString, size_t> m_inAttesa;
    size_t m_inAttesaDi = 0;
};

// The bytes split in lines at CR, LF or CR LF; the text of each line in
// Latin-1 (the instruments write ASCII).
template <typename F> void perRiga(const QByteArray &dati, F &&f)
{
    const char *p = dati.constData();
    const qsizetype n = dati.size();
    qsizetype inizio = 0;
    qint64 numero = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n') {
            f(++numero, QByteArrayView(p + inizio, i - inizio));
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            inizio = i + 1;
        }
    }
    if (inizio < n)
        f(++numero, QByteArrayView(p + inizio, n - inizio));
}

// The first line that holds something other than blanks (and is no GSI
// comment line, "!"), blanks around taken off; empty where there is none.
inline QByteArrayView primaRiga(const QByteArray &dati)
{
    const char *p = dati.constData();
    const qsizetype n = dati.size();
    qsizetype inizio = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || p[i] == '\r' || p[i] == '\n') {
            const QByteArrayView riga = QByteArrayView(p + inizio, i - inizio).trimmed();
            if (!riga.isEmpty() && !riga.startsWith('!'))
                return riga;
            inizio = i + 1;
        }
    }
    return {};
}

} // namespace rilievo::interno
