// libFuzzer target: the DXF writer over any double.  The bytes are taken
// eight at a time as the bit patterns of coordinates (north, east of one
// point after another).  A point with an infinity or a NaN must be refused
// with an Errore; otherwise the drawing must hold only printable text in
// pairs of lines (group code, value), and every POINT must read back, by
// strtod-like parsing of its own, to the very bits written.
#include "scambio/Dxf.h"
#include "base/Errore.h"
#include "Verifica.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    std::vector<dxf::PuntoDisegno> punti;
    bool finiti = true;
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
        double nord, est;
        std::memcpy(&nord, dati + i, 8);
        std::memcpy(&est, dati + i + 8, 8);
        finiti = finiti && std::isfinite(nord) && std::isfinite(est);
        punti.push_back({(i / 16) % 3 == 2 ? QString() : QStringLiteral("P%1").arg(i / 16), nord, est});
    }
    QByteArray disegno;
    try {
        disegno = dxf::disegno(punti);
    } catch (const Errore &) {
        VERIFICA(!finiti);
        return 0;
    }
    VERIFICA(finiti);

    // Lines in pairs, CR LF ended, printable.
    std::vector<std::string_view> righe;
    std::string_view resto(disegno.constData(), std::size_t(disegno.size()));
    while (!resto.empty()) {
        const std::size_t fine = resto.find("\r\n");
        VERIFICA(fine != std::string_view::npos);
        const std::string_view r = resto.substr(0, fine);
        for (char c : r)
            VERIFICA(c >= ' ' && c <= '~');
        righe.push_back(r);
        resto.remove_prefix(fine + 2);
    }
    VERIFICA(righe.size() % 2 == 0);
    const auto codice = [&](std::size_t k) {
        std::string_view c = righe[k];
        while (!c.empty() && c.front() == ' ')
            c.remove_prefix(1);
        int v = -1;
        VERIFICA(std::from_chars(c.data(), c.data() + c.size(), v).ec == std::errc());
        return v;
    };
    const auto reale = [&](std::size_t k) {
        const std::string_view v = righe[k + 1];
        VERIFICA(v.size() <= 32 && (v.find('.') != std::string_view::npos || v.find('E') != std::string_view::npos));
        double d = 0;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
        VERIFICA(r.ec == std::errc() && r.ptr == v.data() + v.size());
        return d;
    };
    std::size_t letti = 0;
    for (std::size_t k = 0; k + 1 < righe.size(); k += 2) {
        if (codice(k) != 0 || righe[k + 1] != "POINT")
            continue;
        double x = 0, y = 0;
        bool haX = false, haY = false;
        for (std::size_t j = k + 2; j + 1 < righe.size() && codice(j) != 0; j += 2) {
            if (codice(j) == 10) {
                x = reale(j);
                haX = true;
            } else if (codice(j) == 20) {
                y = reale(j);
                haY = true;
            }
        }
        VERIFICA(haX && haY && letti < punti.size());
        const dxf::PuntoDisegno &p = punti[letti++];
        VERIFICA(std::memcmp(&x, &p.est, 8) == 0 && std::memcmp(&y, &p.nord, 8) == 0);
    }
    VERIFICA(letti == punti.size());
    return 0;
}
