#pragma once

#include <QIODevice>

#include <cstring>
#include <memory>
#include <string_view>

// The exports' bytes on their way to a device: gathered in a buffer of fixed
// size and written out each time it fills, so that a file of any length is
// made in bounded memory and in few large writes.  A write the device
// refuses or takes short throws Errore with the device's reason; nothing is
// written on destruction, so an export that throws half way leaves its end
// unwritten rather than a tail: `svuota` writes what is left.
class UscitaABlocchi
{
public:
    static constexpr qsizetype Dimensione = 64 * 1024;

    explicit UscitaABlocchi(QIODevice &dispositivo);
    UscitaABlocchi(const UscitaABlocchi &) = delete;
    UscitaABlocchi &operator=(const UscitaABlocchi &) = delete;

    void aggiungi(const char *dati, qsizetype n)
    {
        if (n <= Dimensione - m_usati) {
            std::memcpy(m_buffer.get() + m_usati, dati, std::size_t(n));
            m_usati += n;
        } else {
            aggiungiLungo(dati, n);
        }
    }
    void aggiungi(std::string_view s) { aggiungi(s.data(), qsizetype(s.size())); }
    void aggiungi(char c)
    {
        if (m_usati == Dimensione)
            svuota();
        m_buffer[m_usati++] = c;
    }

    // Room for n bytes (at most Dimensione) to write in place; `avanza`
    // then says how many were written.
    char *spazio(qsizetype n)
    {
        if (n > Dimensione - m_usati)
            svuota();
        return m_buffer.get() + m_usati;
    }
    void avanza(qsizetype n) { m_usati += n; }

    // Writes out what the buffer holds.
    void svuota();

private:
    void aggiungiLungo(const char *dati, qsizetype n);
    void scrivi(const char *dati, qsizetype n);

    QIODevice &m_dispositivo;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_usati = 0;
};
