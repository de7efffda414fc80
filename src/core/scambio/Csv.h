#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated text as spreadsheets and survey programs write it: the
// separator ";", "," or tab, fields quoted with doubled quotes inside, CR LF,
// LF or CR line ends, text in UTF-8 (with or without BOM) or Windows-1252.
namespace csv {

// A file's text and how it was stored.  Throws Errore when the bytes are no
// text at all (empty, or binary).
struct Testo
{
    QString testo;
    QString codifica; // "UTF-8" or "Windows-1252"
};
Testo decodifica(const QByteArray &dati);

struct Record
{
    qint64 riga = 0; // line of the file the record starts on, from 1
    QStringList campi;
    // True when every field is empty or blank (an empty line, or ";;;").
    bool vuoto() const;
};

// The separator that splits the first records of the text into the same
// number of fields (at least two) most consistently; tab, then ";", then ","
// win a tie.  A null QChar when none does.
QChar trovaSeparatore(const QString &testo);

std::vector<Record> leggi(const QString &testo, QChar separatore);

// One field for a row: quoted when it holds the separator, a quote, a line
// end or blanks at either end, with its quotes doubled.
QString campo(const QString &testo, QChar separatore);
// Fields joined by the separator, ended by CR LF.
QString riga(const QStringList &campi, QChar separatore);

// UTF-8 with a BOM, which spreadsheets need to read the accents right.
QByteArray utf8ConBom(const QString &testo);

} // namespace csv
