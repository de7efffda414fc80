/*
 * Keeps the store of points that stands in for the database file while g_archivio is set, and lets
 * readers written for FileDatabase read it. letturaArchivio copies the store's points into one
 * byte buffer, which ArchivioLetto then hands out record by record from m_pos; points added to the
 * store later do not show in that copy.
 */
#include "database/ArchivioPunti.h"

#include "base/Errore.h"
#include "database/FileDatabase.h"

#include <cstring>

namespace {

std::shared_ptr<ArchivioPunti> g_archivio;

// A store's points read once, handed out as the file's records would be.
class ArchivioLetto final : public FileDatabase
{
public:
    explicit ArchivioLetto(const std::vector<TRecordPunto> &punti)
    {
        m_record.reserve(qsizetype(punti.size()) * TRecordPunto::Dimensione);
        for (const TRecordPunto &p : punti)
            m_record.append(reinterpret_cast<const char *>(p.byte.data()), TRecordPunto::Dimensione);
    }
    bool allaFine() const override { return m_pos >= m_record.size(); }
    qint64 lunghezza() const override { return m_record.size(); }
    TRecordPunto leggi() override
    {
        if (m_record.size() - m_pos < TRecordPunto::Dimensione)
            throw Errore(QStringLiteral("Stream read error"));
        TRecordPunto r;
        std::memcpy(r.byte.data(), m_record.constData() + m_pos, TRecordPunto::Dimensione);
        m_pos += TRecordPunto::Dimensione;
        return r;
    }
    void leggiTutti(QByteArray &record) override
    {
        // Starts at m_pos, so records already taken with leggi are not given twice, and adds after
        // what the caller's array holds.
        record.append(m_record.constData() + m_pos, m_record.size() - m_pos);
        m_pos = m_record.size();
    }

private:
    QByteArray m_record;
    qsizetype m_pos = 0;
};

} // namespace

namespace database {

// The pointer is borrowed: code that must outlast a change of store holds archivioCondiviso()
// instead.
ArchivioPunti *archivio()
{
    return g_archivio.get();
}

void impostaArchivio(std::shared_ptr<ArchivioPunti> archivio)
{
    g_archivio = std::move(archivio);
}

std::shared_ptr<ArchivioPunti> archivioCondiviso()
{
    return g_archivio;
}

std::unique_ptr<FileDatabase> letturaArchivio()
{
    if (!g_archivio)
        return nullptr;
    return std::make_unique<ArchivioLetto>(g_archivio->leggiTutti());
}

} // namespace database
