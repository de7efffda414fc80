/*
 * Gives typed access to an 88-byte point record held as raw bytes. Each getter decodes its field
 * when called and each setter encodes straight into the array, so there is no second copy to keep
 * in step. Texts go through a length byte and Windows-1252, coordinates through little-endian
 * doubles. Names are compared as stored bytes, without decoding the record.
 */
#include "database/RecordPunto.h"

#include "base/Cp1252.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

TRecordPunto PuntoCorrente;

namespace {

// A damaged file may hold a length byte above the capacity: the text is cut
// at the capacity so that it never reaches into the next field.
QString prendiTesto(const std::uint8_t *campo, int capacita)
{
    const int n = std::min<int>(campo[0], capacita);
    return cp1252::decodifica(reinterpret_cast<const char *>(campo + 1), n);
}

void mettiTesto(std::uint8_t *campo, int capacita, const QString &testo)
{
    campo[0] = static_cast<std::uint8_t>(cp1252::codifica(testo, reinterpret_cast<char *>(campo + 1), capacita));
}

double prendiDouble(const std::uint8_t *p)
{
    std::uint64_t u;
    // Copied rather than read through a cast pointer, since a byte array promises no alignment for
    // a 64-bit value.
    std::memcpy(&u, p, sizeof u);
    return std::bit_cast<double>(qFromLittleEndian(u));
}

void mettiDouble(std::uint8_t *p, double d)
{
    const std::uint64_t u = qToLittleEndian(std::bit_cast<std::uint64_t>(d));
    std::memcpy(p, &u, sizeof u);
}

} // namespace

// A name over 20 characters is marked invalid, as no record can hold it whole.
NomeCercato::NomeCercato(const QString &nome)
    : byte(cp1252::codifica(nome)), valido(cp1252::codificabile(nome) && nome.size() <= TRecordPunto::MaxNome)
{
}

bool NomeCercato::uguale(const std::uint8_t *record) const
{
    // The same cut as in prendiTesto: a damaged length byte of 200 compares as 20.
    const int n = std::min<int>(record[TRecordPunto::PosNome], TRecordPunto::MaxNome);
    // The lengths must agree before memcmp runs, or it could read past the end of the searched
    // name.
    return valido && n == byte.size() && std::memcmp(record + TRecordPunto::PosNome + 1, byte.constData(), n) == 0;
}

QString TRecordPunto::Nome() const
{
    return prendiTesto(byte.data() + PosNome, MaxNome);
}

void TRecordPunto::setNome(const QString &nome)
{
    mettiTesto(byte.data() + PosNome, MaxNome, nome);
}

double TRecordPunto::X() const
{
    return prendiDouble(byte.data() + PosX);
}

void TRecordPunto::setX(double x)
{
    mettiDouble(byte.data() + PosX, x);
}

double TRecordPunto::Y() const
{
    return prendiDouble(byte.data() + PosY);
}

void TRecordPunto::setY(double y)
{
    mettiDouble(byte.data() + PosY, y);
}

std::uint8_t TRecordPunto::Foglio() const
{
    return byte[PosFoglio];
}

void TRecordPunto::setFoglio(std::uint8_t foglio)
{
    byte[PosFoglio] = foglio;
}

QString TRecordPunto::Note() const
{
    return prendiTesto(byte.data() + PosNote, MaxNote);
}

void TRecordPunto::setNote(const QString &note)
{
    mettiTesto(byte.data() + PosNote, MaxNote, note);
}

bool TRecordPunto::haNome(const QString &nome) const
{
    // Encodes the name on every call; to test many records, build one NomeCercato and reuse it.
    return NomeCercato(nome).uguale(byte.data());
}
