// Writes the seeds of fuzz_database into the folder given: three records,
// two with the same name; the same with a record cut short at the end; and
// 1500 records with a cut-short one, past the reader's 1489-record buffer.
// The records are made by TRecordPunto, so that the seeds follow its layout.
#include "database/RecordPunto.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The name, the note and sheet 7; everything else zero.
QByteArray record(const char *nome, const char *nota)
{
    TRecordPunto r;
    r.setNome(QString::fromLatin1(nome));
    r.setFoglio(7);
    r.setNote(QString::fromLatin1(nota));
    return QByteArray(reinterpret_cast<const char *>(r.byte.data()), TRecordPunto::Dimensione);
}

bool scrivi(const QDir &cartella, const char *nome, const QByteArray &dati)
{
    QFile f(cartella.filePath(QString::fromLatin1(nome)));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dati) == dati.size() && f.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: semi_database FOLDER\n");
        return 2;
    }
    const QDir cartella(QFile::decodeName(argv[1]));
    const QByteArray tre = record("P1", "uno") + record("P2", "due") + record("P1", "tre");
    const QByteArray monco(40, '\0'); // a record cut short
    const bool ok = scrivi(cartella, "tre-record", tre) && scrivi(cartella, "coda", tre + monco) &&
                    scrivi(cartella, "oltre-il-buffer", tre.repeated(500) + monco);
    if (!ok)
        std::fprintf(stderr, "semi_database: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
