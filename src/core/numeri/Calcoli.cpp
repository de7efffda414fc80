#include "numeri/Calcoli.h"

#include "base/Errore.h"

#include <cfenv>
#include <cmath>

namespace {

constexpr int Eccezioni = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;

// Runs a computation with the floating-point flags cleared first and turns
// any overflow, invalid operation or division by zero into an error instead
// of letting an infinity or NaN reach the fields.
template <typename F> auto sorvegliato(F &&calcolo)
{
    std::fenv_t prima;
    std::feholdexcept(&prima);
    const auto risultato = calcolo();
    // The compiler may not move the arithmetic past the flag test below.
    asm volatile("" : : "m"(risultato) : "memory");
    const int sollevate = std::fetestexcept(Eccezioni);
    std::fesetenv(&prima);
    if (sollevate & FE_DIVBYZERO)
        throw Errore(QStringLiteral("Divisione per zero in virgola mobile"));
    if (sollevate & FE_OVERFLOW)
        throw Errore(QStringLiteral("Overflow in virgola mobile"));
    if (sollevate & FE_INVALID)
        throw Errore(QStringLiteral("Operazione in virgola mobile non valida"));
    return risultato;
}

} // namespace

Esteso GonInRadianti(Esteso gon)
{
    // Whole half turns off in one step.  The remainder is exact, so every
    // angle up to 400 gets the very value subtracting 200 at a time gave
    // (each such subtraction was exact too), and 200 itself stays 200.
    if (gon > 200) {
        gon = std::fmod(gon, Esteso(200));
        if (gon == 0)
            gon = 200;
    }
    return gon * PiGreco / 200;
}

TPolare CartesianePolari(TPuntoXY S, TPuntoXY P)
{
    return sorvegliato([&] {
        const Esteso dx = S.X - P.X;
        const Esteso dy = S.Y - P.Y;
        TPolare r;
        r.Distanza = std::sqrt(dx * dx + dy * dy);
        Esteso a = std::atan2(P.Y - S.Y, P.X - S.X);
        a = a / PiGreco * 200;
        if (a < 0)
            a += 400;
        r.Angolo = a;
        return r;
    });
}

TPuntoXY PolariCartesiane(TPuntoXY S, TPolare P)
{
    return sorvegliato([&] {
        const Esteso D = P.Distanza;
        const Esteso A = P.Angolo;
        TPuntoXY r = S;
        if (A == 0) {
            r.X = S.X + D;
        } else if (A == 100) {
            r.Y = S.Y + D;
        } else if (A == 200) {
            r.X = S.X - D;
        } else if (A == 300) {
            r.Y = S.Y - D;
        } else if (A > 0 && A < 200) {
            r.X = std::cos(GonInRadianti(A)) * D + S.X;
            r.Y = std::sin(GonInRadianti(A)) * D + S.Y;
        } else if (A > 200 && A < 400) {
            r.X = S.X - std::cos(GonInRadianti(A)) * D;
            r.Y = S.Y - std::sin(GonInRadianti(A)) * D;
        }
        return r;
    });
}
