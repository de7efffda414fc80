#include "stampa/PaginaStampa.h"

namespace stampa {

// The sixteen basic colour keywords of HTML 4.01.
const std::array<ColoreBase, 16> ColoriBase = {{
    {"Black", Rgb(0, 0, 0)},
    {"Maroon", Rgb(128, 0, 0)},
    {"Green", Rgb(0, 128, 0)},
    {"Olive", Rgb(128, 128, 0)},
    {"Navy", Rgb(0, 0, 128)},
    {"Purple", Rgb(128, 0, 128)},
    {"Teal", Rgb(0, 128, 128)},
    {"Gray", Rgb(128, 128, 128)},
    {"Silver", Rgb(192, 192, 192)},
    {"Red", Rgb(255, 0, 0)},
    {"Lime", Rgb(0, 255, 0)},
    {"Yellow", Rgb(255, 255, 0)},
    {"Blue", Rgb(0, 0, 255)},
    {"Fuchsia", Rgb(255, 0, 255)},
    {"Aqua", Rgb(0, 255, 255)},
    {"White", Rgb(255, 255, 255)},
}};

const std::array<int, 16> DimensioniScalabili = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

namespace {
const QString Arial = QStringLiteral("Arial");
constexpr int PuntiIntestazione = 10;
constexpr Colore Blu = Rgb(0, 0, 255);
constexpr Colore Marrone = Rgb(128, 0, 0);
} // namespace

QString testoIntestazione(const QString &editore, const QString &sito)
{
    QStringList parti;
    for (const QString &p : {editore, sito})
        if (!p.isEmpty())
            parti << p;
    if (parti.isEmpty())
        return {};
    return QStringLiteral(" \u00A7----\u00A7   ") + parti.join(QStringLiteral(" -=[\u00A4]=- ")) +
           QStringLiteral("   \u00A7----\u00A7");
}

QString testoTitolo()
{
    return QStringLiteral("                   * * * * *  Zeqvarin " ZEQ_VERSIONE "  * * * * * ");
}

QString fontRighe(const RValoriStampa &valori)
{
    // An empty name leaves the heading's Arial in force.
    return valori.Font.isEmpty() ? Arial : valori.Font;
}

int puntiRighe(const RValoriStampa &valori)
{
    return valori.Size > 0 ? valori.Size : DimensionePredefinita;
}

QList<Testo> impagina(const QStringList &righe, const RValoriStampa &valori, qint64 altezzaArea, qint64 altezzaRiga)
{
    const qint64 L = valori.Interlinea;
    // A value with bits above the 24 of red, green and blue names no colour
    // the settings offer (-1: none chosen): print such lines black.
    const Colore colore = (valori.Color & ~0xFFFFFF) ? 0 : Colore(valori.Color);
    const QString font = fontRighe(valori);
    const int punti = puntiRighe(valori);

    QList<Testo> testi;
    testi.reserve(righe.size() + 2);
    testi.append({0, Margine, Margine, Arial, PuntiIntestazione, Blu, testoIntestazione()});
    qint64 y = Margine + L;
    testi.append({0, Margine, y, Arial, PuntiIntestazione, Marrone, testoTitolo()});
    y += 3 * L;

    int pagina = 0;
    for (const QString &riga : righe) {
        // Only a line that would fit better at the top of a fresh page moves
        // there; with a spacing of 0 or less the lines never go down.
        if (y + qMax<qint64>(altezzaRiga, 1) > altezzaArea && y > Margine) {
            ++pagina;
            y = Margine;
        }
        testi.append({pagina, Margine, y, font, punti, colore, riga});
        y += L;
    }
    return testi;
}

} // namespace stampa
