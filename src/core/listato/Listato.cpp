/*
 * Builds the text lines of a listing, takes them apart again, and moves whole listings to and from
 * files. The line builders and leggiRiga depend on each other: the labels, the ": " and ";" marks
 * and the separator written by the former are what the latter recognises. Saving encodes all lines
 * before the writer is called; loading reads the whole file, then splits it into lines.
 */
#include "listato/Listato.h"

#include "base/Cp1252.h"
#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "file/LetturaFile.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>

namespace listato {

QString rigaStazione(const QString &nome, Esteso x, Esteso y)
{
    // The three texts go in with one arg call, so a name containing "%2" is not taken for a
    // placeholder.
    return QStringLiteral("Stazione: %1;   X=Nord: %2;  Y=Est: %3")
        .arg(nome, numeri::fisso(x, 3, 6), numeri::fisso(y, 3, 6));
}

const QString &rigaSeparatore()
{
    // Built once: 45 dashes with single spaces between, 89 characters. leggiRiga compares whole
    // lines with it, so a change here stops it recognising separators already saved.
    static const QString riga = [] {
        QString s = QStringLiteral("-");
        for (int i = 1; i < 45; ++i)
            s += QStringLiteral(" -");
        return s;
    }();
    return riga;
}

QString rigaPuntoPolare(const QString &nome, const QString &distanza, const QString &angolo)
{
    return QStringLiteral("Punto: ") + nome + QStringLiteral(";      Distanza: ") + distanza +
           QStringLiteral(";      Angolo: ") + angolo;
}

QString rigaPuntoCartesiano(const QString &nome, const QString &x, const QString &y)
{
    return QStringLiteral("Punto: ") + nome + QStringLiteral(";      X=Nord: ") + x + QStringLiteral(";      Y=Est: ") +
           y;
}

RigaListato leggiRiga(const QString &riga)
{
    // The steps cut the front off a copy of the line; a position in the line
    // stands for that copy, so a long line is scanned once and never copied
    // but for the fields.  A label is what stands between the end of the
    // field before and the ": " that opens the next.
    qsizetype inizio = 0;
    qsizetype fineCampo = 0;
    QString etichetta;
    // In "Punto: P1;      Distanza: 12.5" the first call moves inizio to 7, the field "P1" ends at
    // the ';' at 9, and the next call trims positions 10 to 23 into "Distanza". Without a further
    // ": " the label is empty and inizio advances by one character, never past the end.
    auto togliEtichetta = [&] {
        const qsizetype p = riga.indexOf(QStringLiteral(": "), inizio);
        etichetta = p < fineCampo ? QString() : riga.mid(fineCampo, p - fineCampo).trimmed();
        inizio = p < 0 ? std::min(inizio + 1, riga.size()) : p + 2;
    };
    // inizio stays at the field's start, so a ": " inside the field is the next one found; it lies
    // before fineCampo and gives an empty label.
    auto primaDelPuntoEVirgola = [&] {
        const qsizetype p = riga.indexOf(QLatin1Char(';'), inizio);
        fineCampo = p < 0 ? inizio : p + 1;
        return p < 0 ? QString() : riga.mid(inizio, p - inizio);
    };
    RigaListato r;
    togliEtichetta();
    r.campi.campo1 = primaDelPuntoEVirgola();
    togliEtichetta();
    r.etichetta2 = etichetta;
    r.campi.campo2 = primaDelPuntoEVirgola();
    togliEtichetta();
    r.etichetta3 = etichetta;
    // The last field takes the rest of the line, any ';' included.
    r.campi.campo3 = riga.mid(inizio);

    // A "Punto: " line is polar only if its second label is exactly "Distanza"; any other label,
    // or none, makes it Cartesian.
    if (riga == rigaSeparatore())
        r.tipo = RigaListato::Tipo::Separatore;
    else if (riga.startsWith(QLatin1String("Stazione: ")))
        r.tipo = RigaListato::Tipo::Stazione;
    else if (riga.startsWith(QLatin1String("Punto: ")))
        r.tipo = r.etichetta2 == QLatin1String("Distanza") ? RigaListato::Tipo::PuntoPolare
                                                           : RigaListato::Tipo::PuntoCartesiano;
    return r;
}

Campi EstraiCampi(const QString &riga)
{
    return leggiRiga(riga).campi;
}

QByteArray codificaFile(const QStringList &righe)
{
    QByteArray dati;
    qsizetype totale = 0;
    // The 2 is for the line end, which the last line gets too.
    for (const QString &r : righe)
        totale += r.size() + 2;
    dati.reserve(totale);
    for (const QString &r : righe) {
        dati += cp1252::codifica(r);
        dati += "\r\n";
    }
    return dati;
}

QStringList decodificaFile(const QByteArray &dati)
{
    QStringList righe;
    const char *p = dati.constData();
    const qsizetype n = dati.size();
    qsizetype inizio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\r' && p[i] != '\n')
            continue;
        righe.append(cp1252::decodifica(p + inizio, i - inizio));
        // CR LF counts as one end, while a lone CR or LF also ends a line: "a\r\n\nb" gives "a",
        // "" and "b".
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        inizio = i + 1;
    }
    // Keeps a last line that has no line end; data ending in one gains no extra empty line.
    if (inizio < n)
        righe.append(cp1252::decodifica(p + inizio, n - inizio));
    return righe;
}

void salva(const QString &percorso, const QStringList &righe)
{
    // The shared writer refuses a pipe or a device in the file's place.
    scriviFileAtomico(percorso, codificaFile(righe));
}

QStringList carica(const QString &percorso)
{
    return decodificaFile(leggiFileRegolare(percorso, DimensioneMassima, QStringLiteral("un listato")));
}

} // namespace listato
