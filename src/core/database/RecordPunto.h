#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// One known point exactly as the file stores it, its fields at the places
// below and filler between them.  A text is its length byte followed by
// its characters (Windows-1252).
class TRecordPunto
{
public:
    static constexpr int Dimensione = 88;
    static constexpr int MaxNome = 20;
    static constexpr int MaxNote = 40;

    // Where each field begins.
    static constexpr int PosNome = 0;    // length (0..20), name; 21..23 filler
    static constexpr int PosX = 24;      // double, little-endian
    static constexpr int PosY = 32;      // double, little-endian
    static constexpr int PosFoglio = 40; // one byte
    static constexpr int PosNote = 41;   // length (0..40), note; 82..87 filler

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
