#pragma once

#include "database/DatabasePunti.h"

#include <QFile>
#include <QList>
#include <QTest>

#include <cstring>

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

// The bytes of a record as the file holds them, and a record from them.
inline QByteArray byteDi(const TRecordPunto &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
}

inline TRecordPunto recordDaByte(const QByteArray &b)
{
    Q_ASSERT(b.size() == TRecordPunto::Dimensione);
    TRecordPunto r;
    std::memcpy(r.byte.data(), b.constData(), TRecordPunto::Dimensione);
    return r;
}

// The record of the i-th point of a name, as the tests of concurrent writers
// write it: every field repeats the number, so that a mixed-up record shows.
inline TRecordPunto recordNumerato(const QString &nome, int i)
{
    TRecordPunto r;
    r.setNome(nome);
    r.setX(i + 0.125);
    r.setY(-i - 0.375);
    r.setFoglio(std::uint8_t(i % 256));
    r.setNote(QStringLiteral("nota %1 %2").arg(nome).arg(i));
    return r;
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
    for (const PuntoNoto &p : punti)
        f.write(byteDi(recordDi(p)));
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
    for (qsizetype i = 0; i + TRecordPunto::Dimensione <= dati.size(); i += TRecordPunto::Dimensione)
        punti << puntoDi(recordDaByte(dati.mid(i, TRecordPunto::Dimensione)));
    return punti;
}

// A file's bytes; empty when it cannot be read.
inline QByteArray leggiFile(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces a file's bytes; a failure fails the calling test.
inline void scriviFile(const QString &percorso, const QByteArray &dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(dati), dati.size());
}
