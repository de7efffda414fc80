/*
 * Gathers small pieces in one buffer and passes them to the device in order, throwing when a write
 * falls short.
 */
#include "scambio/UscitaABlocchi.h"

#include "base/Errore.h"

UscitaABlocchi::UscitaABlocchi(QIODevice &dispositivo)
    : m_dispositivo(dispositivo), m_buffer(std::make_unique<char[]>(Dimensione))
{
}

void UscitaABlocchi::svuota()
{
    if (m_usati == 0)
        return;
    const qsizetype n = m_usati;
    // Emptied before the write, so that a throw does not leave the same bytes to be sent again.
    m_usati = 0;
    scrivi(m_buffer.get(), n);
}

void UscitaABlocchi::aggiungiLungo(const char *dati, qsizetype n)
{
    // Earlier bytes go first to keep the order: with 65000 held, a piece of 1000 starts the next
    // buffer.
    svuota();
    // A piece as large as the buffer goes out as it is.
    if (n >= Dimensione) {
        scrivi(dati, n);
        return;
    }
    std::memcpy(m_buffer.get(), dati, std::size_t(n));
    m_usati = n;
}

void UscitaABlocchi::scrivi(const char *dati, qsizetype n)
{
    const qint64 scritti = m_dispositivo.write(dati, n);
    if (scritti != n) {
        const QString motivo = m_dispositivo.errorString();
        throw Errore(QStringLiteral("Errore di scrittura: %1")
                         .arg(motivo.isEmpty() ? QStringLiteral("il dispositivo non accetta i dati") : motivo));
    }
}
