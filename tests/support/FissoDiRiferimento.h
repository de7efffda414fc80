/*
 * Formats a long double as fixed-point text by working on its decimal digits as a string. The
 * digits are rounded once, with any carry moving the decimal point, then split into integer and
 * fraction parts before sign and padding are added.
 */
#pragma once

// numeri::fisso as it was written before it did without the C library's
// printing: "%.17Le" for 18 significant digits, then half away from zero at
// the last shown decimal.  What the exact writer must equal, text for text.

#include "numeri/NumeriTesto.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace riferimento {

inline QString fisso(Esteso valore, int decimali, int larghezza = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", valore);
    // [-]d.ddde[+-]xx
    bool negativo = false;
    std::string cifre;
    const char *p = buf;
    if (*p == '-') {
        negativo = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            cifre.push_back(*p);
    // Number of digits before the decimal point: 1.25e+02 gives 3, while 5e-02 gives -1, meaning
    // one zero follows the point before the first digit.
    int punto = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;

    const int tenute = punto + decimali;
    if (tenute < static_cast<int>(cifre.size())) {
        // With tenute 0 the first digit alone decides: 0.07 to one decimal keeps nothing, rounds
        // up and becomes 0.1. Below 0 the value is too small to round up.
        const bool su = tenute >= 0 && cifre[tenute] >= '5';
        cifre.resize(std::max(tenute, 0));
        if (su) {
            int i = tenute - 1;
            while (i >= 0 && cifre[i] == '9')
                cifre[i--] = '0';
            if (i >= 0) {
                ++cifre[i];
            } else {
                // All kept digits were nines, so 9.96 to one decimal turns 99 into 100 and the
                // point moves right, giving 10.0.
                cifre.insert(cifre.begin(), '1');
                ++punto;
            }
        }
    }

    std::string intera, frazione;
    for (int pos = 0; pos < punto; ++pos)
        intera.push_back(pos < static_cast<int>(cifre.size()) ? cifre[pos] : '0');
    for (int k = 0; k < decimali; ++k) {
        const int pos = punto + k;
        frazione.push_back(pos >= 0 && pos < static_cast<int>(cifre.size()) ? cifre[pos] : '0');
    }
    const auto primaCifra = intera.find_first_not_of('0');
    intera = primaCifra == std::string::npos ? std::string("0") : intera.substr(primaCifra);
    const auto zeri = [](const std::string &s) { return s.find_first_not_of('0') == std::string::npos; };

    QString s;
    // The sign follows the rounded digits: -0.04 to one decimal shows 0.0.
    if (negativo && !(zeri(intera) && zeri(frazione)))
        s += QLatin1Char('-');
    s += QLatin1String(intera.data(), qsizetype(intera.size()));
    if (decimali > 0) {
        s += numeri::separatoreDecimale();
        s += QLatin1String(frazione.data(), qsizetype(frazione.size()));
    }
    if (s.size() < larghezza)
        s.prepend(QString(larghezza - s.size(), QLatin1Char(' ')));
    return s;
}

} // namespace riferimento
