#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the listing and database files.  Every byte
// maps to one character and back: the five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) map to the C1 controls of the same number,
// as Windows itself reads them, so no byte of a file is ever lost.
namespace cp1252 {

QString decodifica(const char *dati, qsizetype lunghezza);
inline QString decodifica(const QByteArray &dati)
{
    return decodifica(dati.constData(), dati.size());
}

// Characters that have no byte in the code page must not reach here: the text
// fields refuse them (see codificabile).  Should one slip through it becomes '?'.
QByteArray codifica(const QString &testo);
// The first `massimo` characters of testo written at out as codifica
// writes them; how many were written.
int codifica(const QString &testo, char *out, int massimo);

bool codificabile(QChar c);
bool codificabile(const QString &testo);

} // namespace cp1252
