#include "scambio/Dxf.h"

#include "base/Cp1252.h"
#include "base/Errore.h"
#include "scambio/ScritturaNumeri.h"
#include "scambio/UscitaABlocchi.h"

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <QBuffer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dxf {
namespace {

// dxflib's writer wants a file of its own; this one hands its lines to the
// exports' bounded output (so the caller streams them into a temporary file
// and renames it) and writes every real through the exports' one number
// writer: the fewest digits that read back as the same double, whatever
// finite double it is.  Numbers are written in place, with no string made
// on the way.
class ScrittoreFlusso final : public DL_WriterA
{
public:
    // An empty name opens no file: dxflib's own stream stays unused.
    explicit ScrittoreFlusso(UscitaABlocchi &uscita) : DL_WriterA("", DL_Codes::AC1009), m_uscita(uscita) {}

    void dxfReal(int gc, double value) const override
    {
        codice(gc);
        char *p = m_uscita.spazio(scritturaNumeri::LunghezzaMassima + 2);
        // Readers take "1" for a real as well, but a decimal point says what it is.
        const int n = scritturaNumeri::scrivi(p, value, '.', true);
        p[n] = '\r';
        p[n + 1] = '\n';
        m_uscita.avanza(n + 2);
    }
    void dxfInt(int gc, int value) const override
    {
        codice(gc);
        char *p = m_uscita.spazio(16);
        const auto r = std::to_chars(p, p + 14, value);
        r.ptr[0] = '\r';
        r.ptr[1] = '\n';
        m_uscita.avanza(r.ptr + 2 - p);
    }
    void dxfHex(int gc, int value) const override
    {
        codice(gc);
        char *p = m_uscita.spazio(16);
        const auto r = std::to_chars(p, p + 14, static_cast<unsigned>(value), 16);
        std::transform(p, r.ptr, p, [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
        r.ptr[0] = '\r';
        r.ptr[1] = '\n';
        m_uscita.avanza(r.ptr + 2 - p);
    }
    void dxfString(int gc, const char *value) const override { riga(gc, value); }
    void dxfString(int gc, const std::string &value) const override { riga(gc, value); }

private:
    void riga(int gc, std::string_view valore) const
    {
        codice(gc);
        m_uscita.aggiungi(valore);
        m_uscita.aggiungi("\r\n", 2);
    }

    // "  0\r\n" and its kind: group codes right-aligned in three columns, as
    // AutoCAD writes them, formatted once.
    void codice(int gc) const
    {
        static const std::vector<std::string> codici = [] {
            std::vector<std::string> c(1100);
            for (int i = 0; i < int(c.size()); ++i) {
                std::string s = std::to_string(i);
                if (s.size() < 3)
                    s.insert(0, 3 - s.size(), ' ');
                c[i] = s + "\r\n";
            }
            return c;
        }();
        if (gc >= 0 && gc < int(codici.size())) {
            m_uscita.aggiungi(codici[size_t(gc)]);
        } else {
            m_uscita.aggiungi(std::to_string(gc));
            m_uscita.aggiungi("\r\n", 2);
        }
    }

    UscitaABlocchi &m_uscita;
};

void variabile(DL_WriterA &dw, const char *nome, int codice, const std::string &valore)
{
    dw.dxfString(9, nome);
    dw.dxfString(codice, valore);
}

void variabile(DL_WriterA &dw, const char *nome, int codice, int valore)
{
    dw.dxfString(9, nome);
    dw.dxfInt(codice, valore);
}

void variabile(DL_WriterA &dw, const char *nome, double x, double y)
{
    dw.dxfString(9, nome);
    dw.dxfReal(10, x);
    dw.dxfReal(20, y);
    dw.dxfReal(30, 0.0);
}

// Two group codes and their reals, "<codice>\r\n" each, the numbers as
// the header's are written.
void coordinate(UscitaABlocchi &uscita, std::string_view codice1, double v1, std::string_view codice2, double v2)
{
    constexpr int Riga = 5 + scritturaNumeri::LunghezzaMassima + 2;
    char *inizio = uscita.spazio(2 * Riga);
    char *p = inizio;
    for (const auto &[codice, v] : {std::pair{codice1, v1}, std::pair{codice2, v2}}) {
        std::memcpy(p, codice.data(), codice.size());
        p += codice.size();
        p += scritturaNumeri::scrivi(p, v, '.', true);
        *p++ = '\r';
        *p++ = '\n';
    }
    uscita.avanza(p - inizio);
}

// A name in Windows-1252: ASCII and Latin-1 letters are their own bytes;
// anything else goes through the code page's table.
void testoCp1252(UscitaABlocchi &uscita, const QString &testo)
{
    const bool latino = std::all_of(testo.begin(), testo.end(), [](QChar c) {
        return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
    });
    if (!latino) {
        const QByteArray b = cp1252::codifica(testo);
        uscita.aggiungi(b.constData(), b.size());
        return;
    }
    // Names are short (the database keeps 23 bytes); a long one in parts.
    for (qsizetype i = 0; i < testo.size();) {
        const qsizetype n = std::min<qsizetype>(testo.size() - i, 1024);
        char *p = uscita.spazio(n);
        for (qsizetype k = 0; k < n; ++k)
            p[k] = char(testo[i + k].unicode());
        uscita.avanza(n);
        i += n;
    }
}

struct Estensione
{
    double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest(), maxY = std::numeric_limits<double>::lowest();
    void aggiungi(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool vuota() const { return minX > maxX; }
};

} // namespace

QByteArray disegno(const std::vector<PuntoDisegno> &punti, const std::optional<PuntoDisegno> &stazione)
{
    QByteArray testo;
    // About 300 bytes a named point: one allocation, no copies on the way.
    testo.reserve(qsizetype(punti.size()) * 320 + 4096);
    QBuffer buffer(&testo);
    buffer.open(QIODevice::WriteOnly);
    disegno(buffer, punti, stazione);
    return testo;
}

void disegno(QIODevice &dispositivo, const std::vector<PuntoDisegno> &punti,
             const std::optional<PuntoDisegno> &stazione)
{
    DL_Dxf dxf;
    // out() is the only way to tell dxflib the version; with an empty name it
    // opens nothing and returns no writer.
    delete dxf.out("", DL_Codes::AC1009);
    UscitaABlocchi uscita(dispositivo);
    ScrittoreFlusso dw(uscita);

    const auto finito = [](const PuntoDisegno &p) {
        if (!std::isfinite(p.nord) || !std::isfinite(p.est))
            throw Errore(
                QStringLiteral("Il punto «%1» ha una coordinata che non è un numero: nessun file scritto").arg(p.nome));
    };
    Estensione e;
    for (const PuntoDisegno &p : punti) {
        finito(p);
        e.aggiungi(p.est, p.nord);
    }
    if (stazione)
        finito(*stazione);
    if (stazione)
        e.aggiungi(stazione->est, stazione->nord);
    if (e.vuota())
        e.aggiungi(0, 0);

    // HEADER: the version, the code page of the texts, where the drawing
    // lies (so that the first view shows it) and points drawn as a cross
    // of 2% of the screen, visible at any zoom.
    dxf.writeHeader(dw);
    variabile(dw, "$DWGCODEPAGE", 3, std::string("ANSI_1252"));
    variabile(dw, "$EXTMIN", e.minX, e.minY);
    // Near the largest double the margin would overflow: the extent stays there.
    const auto margine = [](double v) {
        const double m = v + ScostamentoTesto + AltezzaTesto;
        return std::isfinite(m) ? m : v;
    };
    variabile(dw, "$EXTMAX", margine(e.maxX), margine(e.maxY));
    variabile(dw, "$PDMODE", 70, 3);
    dw.dxfString(9, "$PDSIZE");
    dw.dxfReal(40, -2.0);
    dw.sectionEnd();

    dw.sectionTables();
    dw.tableLinetypes(1);
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();
    dw.tableLayers(4);
    const auto strato = [&](const char *nome, int colore) {
        dxf.writeLayer(dw, DL_LayerData(nome, 0), DL_Attributes("", colore, 0, "CONTINUOUS", 1.0));
    };
    strato("0", 7);
    strato(StratoPunti, 7);
    strato(StratoNomi, 3);
    strato(StratoStazione, 1);
    dw.tableEnd();
    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("STANDARD", 0, 0.0, 1.0, 0.0, 0, AltezzaTesto, "txt", ""));
    dw.tableEnd();
    dw.sectionEnd();

    dw.sectionEntities();
    // The entities, nearly all of the file, go straight into the output in
    // the very bytes dxflib's writePoint and writeText would give them (the
    // layer, BYLAYER linetype, the text's height, style and alignment),
    // without a call a group code.
    const auto scrivi = [&](const PuntoDisegno &p, std::string_view stratoPunto, std::string_view stratoNome) {
        uscita.aggiungi("  0\r\nPOINT\r\n  8\r\n");
        uscita.aggiungi(stratoPunto);
        uscita.aggiungi("\r\n  6\r\nBYLAYER\r\n");
        coordinate(uscita, " 10\r\n", p.est, " 20\r\n", p.nord);
        uscita.aggiungi(" 30\r\n0.0\r\n");
        // An empty name has nothing to show, and CAD programs drop empty texts.
        if (p.nome.isEmpty())
            return;
        const auto scosta = [](double v) {
            const double s = v + ScostamentoTesto;
            return std::isfinite(s) ? s : v;
        };
        const double x = scosta(p.est), y = scosta(p.nord);
        uscita.aggiungi("  0\r\nTEXT\r\n  8\r\n");
        uscita.aggiungi(stratoNome);
        uscita.aggiungi("\r\n  6\r\nBYLAYER\r\n");
        coordinate(uscita, " 10\r\n", x, " 20\r\n", y);
        uscita.aggiungi(" 30\r\n0.0\r\n 40\r\n1.0\r\n  1\r\n");
        testoCp1252(uscita, p.nome);
        uscita.aggiungi("\r\n 50\r\n0.0\r\n 41\r\n1.0\r\n  7\r\nSTANDARD\r\n 71\r\n0\r\n 72\r\n0\r\n");
        coordinate(uscita, " 11\r\n", x, " 21\r\n", y);
        uscita.aggiungi(" 31\r\n0.0\r\n 73\r\n0\r\n");
    };
    if (stazione)
        scrivi(*stazione, StratoStazione, StratoStazione);
    for (const PuntoDisegno &p : punti)
        scrivi(p, StratoPunti, StratoNomi);
    dw.sectionEnd();
    dw.dxfEOF();
    uscita.svuota();
}

} // namespace dxf
