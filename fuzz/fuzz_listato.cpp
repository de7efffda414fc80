// Listing files: any bytes as a file, read as "Apri" reads it, written back
// as "Salva" writes it, and every line split by EstraiCampi.  The file's
// bytes survive read then write, line ends aside; fields taken from a line
// and written into a point line come back out of it unchanged.
#include "listato/Listato.h"
#include "Verifica.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string g_cartella;

void togliCartella()
{
    for (const char *nome : {"/l.zeqcp", "/c.zeqcp"})
        unlink((g_cartella + nome).c_str());
    rmdir(g_cartella.c_str());
}

const QString &cartella()
{
    static const QString c = [] {
        const char *base = std::getenv("TMPDIR");
        std::string modello = std::string(base && *base ? base : "/tmp") + "/fuzz_listato.XXXXXX";
        VERIFICA(mkdtemp(modello.data()));
        g_cartella = modello;
        std::atexit(togliCartella);
        return QString::fromLocal8Bit(g_cartella.c_str());
    }();
    return c;
}

// The file's bytes with every line end (CR, LF or CR LF) written as CR LF,
// the last line ended too: what a save of the lines read gives.
QByteArray conFineRigaCRLF(const QByteArray &dati)
{
    QByteArray r;
    for (qsizetype i = 0; i < dati.size(); ++i) {
        if (dati[i] == '\r' || dati[i] == '\n') {
            r += "\r\n";
            if (dati[i] == '\r' && i + 1 < dati.size() && dati[i + 1] == '\n')
                ++i;
        } else {
            r += dati[i];
        }
    }
    if (!dati.isEmpty() && !dati.endsWith('\r') && !dati.endsWith('\n'))
        r += "\r\n";
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t dimensione)
{
    const QByteArray file(reinterpret_cast<const char *>(dati), qsizetype(dimensione));
    const QString percorso = cartella() + QStringLiteral("/l.zeqcp");
    {
        QFile f(percorso);
        VERIFICA(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        VERIFICA(f.write(file) == file.size());
    }
    const QStringList righe = listato::carica(percorso);
    VERIFICA(righe == listato::decodificaFile(file));
    VERIFICA(listato::codificaFile(righe) == conFineRigaCRLF(file));

    const QString copia = cartella() + QStringLiteral("/c.zeqcp");
    listato::salva(copia, righe);
    VERIFICA(listato::carica(copia) == righe);

    for (const QString &riga : righe) {
        VERIFICA(!riga.contains(QLatin1Char('\r')) && !riga.contains(QLatin1Char('\n')));
        const listato::Campi c = listato::EstraiCampi(riga);
        VERIFICA(!c.campo1.contains(QLatin1Char(';')) && !c.campo2.contains(QLatin1Char(';')));
        VERIFICA(c.campo3.size() <= riga.size());
        if (c.campo1.contains(QLatin1String(": ")) || c.campo2.contains(QLatin1String(": ")))
            continue;
        for (const QString &scritta : {listato::rigaPuntoCartesiano(c.campo1, c.campo2, c.campo3),
                                       listato::rigaPuntoPolare(c.campo1, c.campo2, c.campo3)}) {
            const listato::Campi di = listato::EstraiCampi(scritta);
            VERIFICA(di.campo1 == c.campo1 && di.campo2 == c.campo2 && di.campo3 == c.campo3);
        }
    }
    return 0;
}
