#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// One known point exactly as the file stores it:
//   0 name length (0..20), 1..20 name (Windows-1252), 21..23 filler,
//   24 X (double, little-endian), 32 Y, 40 sheet (byte),
//   41 note length (0..40), 42..81 note, 82..87 filler.
class TRecordPunto
{
public:
    static constexpr int Dimensione = 88;
    static constexpr int MaxNome = 20;
    static constexpr int MaxNote = 40;

    // The raw bytes; bytes that carry no meaning are kept as they are.
    std::array<std::uint8_t, Dimensione> byte{};

    QString Nome() const;
    // Writes the length byte and the characters; later bytes stay as they were.
    void setNome(const QString &nome);
    double X() const;
    void setX(double x);
    double Y() const;
    void setY(double y);
    std::uint8_t Foglio() const;
    void setFoglio(std::uint8_t foglio);
    QString Note() const;
    void setNote(const QString &note);

    // Name equality as the file defines it: same length, same bytes.
    bool haNome(const QString &nome) const;
};

// The process-wide record buffer.
extern TRecordPunto PuntoCorrente;

// A name as the file compares it: its Windows-1252 bytes.  A name with a
// character the code page lacks can equal no stored name.
struct NomeCercato
{
    QByteArray byte;
    bool valido = false;

    explicit NomeCercato(const QString &nome);
    // Whether the record (its 88 bytes) bears this name.
    bool uguale(const std::uint8_t *record) const;
};
