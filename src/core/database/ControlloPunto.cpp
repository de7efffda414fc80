#include "database/ControlloPunto.h"

#include "base/Cp1252.h"
#include "numeri/Limite.h"
#include "numeri/NumeriTesto.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace controlloPunto {
namespace {

enum class Lettura { Valida, NonNumero, FuoriScala };

// A coordinate as the record keeps it: read in extended precision, then
// rounded to a double; a value beyond the double range is no coordinate.
Lettura leggiCoordinata(const QString &testo, double &valore)
{
    Esteso esteso = 0;
    if (!numeri::prova(testo, esteso))
        return Lettura::NonNumero;
    const double d = static_cast<double>(esteso);
    if (!std::isfinite(d))
        return Lettura::FuoriScala;
    valore = d;
    return Lettura::Valida;
}

std::optional<Rifiuto> coordinata(Campo campo, const QString &testo, double &valore)
{
    switch (leggiCoordinata(testo, valore)) {
    case Lettura::Valida:
        return std::nullopt;
    case Lettura::FuoriScala:
        return Rifiuto{campo, QStringLiteral("Overflow in virgola mobile"), true};
    case Lettura::NonNumero:
        break;
    }
    return Rifiuto{campo, campo == Campo::X ? QStringLiteral("Verificare il valore di X Nord")
                                            : QStringLiteral("Verificare il valore di Y Est")};
}

// Tabs, line ends and the like: the dialog's fields never hold them, and a
// name or note that did would print and export badly.
bool haControlli(const QString &testo)
{
    return std::any_of(testo.begin(), testo.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

QString rifiutoEsportazione(const std::vector<TRecordPunto> &record)
{
    for (const TRecordPunto &r : record)
        if (!numeri::entroLimite(r.X()) || !numeri::entroLimite(r.Y()))
            return QStringLiteral("Il punto «%1» del database ha una coordinata oltre ±1E9 m, più di quanto un rilievo "
                                  "possa misurare: nessun file scritto. Correggerlo o cancellarlo nel database.")
                .arg(r.Nome());
    return {};
}

// A whole number as the sheet field holds it: leading blanks, then what
// numeri::intero reads.
bool leggiIntero(const QString &testo, qint64 &valore)
{
    qsizetype i = 0;
    while (i < testo.size() && testo[i] == QLatin1Char(' '))
        ++i;
    const std::optional<qint32> v = numeri::intero(QStringView(testo).sliced(i));
    if (!v)
        return false;
    valore = *v;
    return true;
}

std::optional<Rifiuto> controlla(const Testi &testi, TRecordPunto &record, const LettoreCoordinata *lettore)
{
    const auto leggi = [lettore](Campo campo, const QString &testo, double &valore) {
        return lettore ? (*lettore)(campo, testo, valore) : coordinata(campo, testo, valore);
    };
    // The dialog's fields take only what Windows-1252 can store; text from a
    // file is checked here instead.
    if (testi.nome.size() > TRecordPunto::MaxNome)
        return Rifiuto{
            Campo::Nome,
            QStringLiteral("La lunghezza del nome non può superare %1 caratteri").arg(TRecordPunto::MaxNome)};
    if (!cp1252::codificabile(testi.nome))
        return Rifiuto{Campo::Nome, QStringLiteral("Il nome contiene caratteri che il database non può memorizzare")};
    if (haControlli(testi.nome))
        return Rifiuto{Campo::Nome, QStringLiteral("Il nome contiene caratteri di controllo")};
    record.setNome(testi.nome);

    double x = 0;
    if (auto r = leggi(Campo::X, testi.x, x))
        return r;
    if (!numeri::entroLimite(x))
        return Rifiuto{Campo::X, numeri::rifiutoLimite(QStringLiteral("X Nord (%1)").arg(testi.x.trimmed()))};
    record.setX(x);

    double y = 0;
    if (auto r = leggi(Campo::Y, testi.y, y))
        return r;
    if (!numeri::entroLimite(y))
        return Rifiuto{Campo::Y, numeri::rifiutoLimite(QStringLiteral("Y Est (%1)").arg(testi.y.trimmed()))};
    record.setY(y);

    // The record keeps the sheet in one byte: a number outside it is refused
    // rather than wrapped into another sheet.
    qint64 foglio = 0;
    if (!leggiIntero(testi.foglio.isEmpty() ? QStringLiteral("0") : testi.foglio, foglio) || foglio < 0 || foglio > 255)
        return Rifiuto{Campo::Foglio, QStringLiteral("Il numero del foglio non è valido")};
    record.setFoglio(static_cast<std::uint8_t>(foglio));

    if (testi.note.size() > TRecordPunto::MaxNote)
        return Rifiuto{
            Campo::Note,
            QStringLiteral("La lunghezza delle note non può superare %1 caratteri").arg(TRecordPunto::MaxNote)};
    if (!cp1252::codificabile(testi.note))
        return Rifiuto{Campo::Note, QStringLiteral("Le note contengono caratteri che il database non può memorizzare")};
    if (haControlli(testi.note))
        return Rifiuto{Campo::Note, QStringLiteral("Le note contengono caratteri di controllo")};
    record.setNote(testi.note);
    return std::nullopt;
}

} // namespace controlloPunto
