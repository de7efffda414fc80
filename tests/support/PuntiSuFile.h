#pragma once

#include "DatabasePunti.h"

#include <QFile>
#include <QList>
#include <QTest>

// Known points as the tests write them into the database file and read them
// back, straight from and to the file's bytes.
struct PuntoNoto
{
    QString nome;
    double x = 0;
    double y = 0;
    int foglio = 0;
    QString note;

    bool operator==(const PuntoNoto &) const = default;
};

inline char *toString(const PuntoNoto &p)
{
    return QTest::toString(QStringLiteral("%1 (%2; %3) foglio %4 \"%5\"")
                               .arg(p.nome)
                               .arg(p.x, 0, 'g', 17)
                               .arg(p.y, 0, 'g', 17)
                               .arg(p.foglio)
                               .arg(p.note));
}

inline TRecordPunto recordDi(const PuntoNoto &p)
{
    TRecordPunto r;
    r.setNome(p.nome);
    r.setX(p.x);
    r.setY(p.y);
    r.setFoglio(static_cast<std::uint8_t>(p.foglio));
    r.setNote(p.note);
    return r;
}

inline PuntoNoto puntoDi(const TRecordPunto &r)
{
    return {r.Nome(), r.X(), r.Y(), r.Foglio(), r.Note()};
}

// Replaces the database file with these records, followed by coda.
inline void scriviDatabase(const QList<PuntoNoto> &punti, const QByteArray &coda = {})
{
    QFile f(database::percorso());
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    for (const PuntoNoto &p : punti) {
        const TRecordPunto r = recordDi(p);
        f.write(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
    }
    f.write(coda);
}

// The records of the database file; a missing file reads as none.
inline QList<PuntoNoto> leggiDatabase()
{
    QFile f(database::percorso());
    QList<PuntoNoto> punti;
    if (!f.open(QIODevice::ReadOnly))
        return punti;
    const QByteArray dati = f.readAll();
    for (qsizetype i = 0; i + TRecordPunto::Dimensione <= dati.size(); i += TRecordPunto::Dimensione) {
        TRecordPunto r;
        std::memcpy(r.byte.data(), dati.constData() + i, TRecordPunto::Dimensione);
        punti << puntoDi(r);
    }
    return punti;
}
