#pragma once

#include "base/Cp1252.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The exchange sort the database window was designed with, as the reference
// for its sorts, on the rows' texts: step forward while two neighbours are
// in order, exchange them and step back when they are not.
template <typename Maggiore> void ordinaAScambi(QList<QStringList> &righe, Maggiore maggiore)
{
    qsizetype i = 0;
    while (i < righe.size() - 1) {
        if (maggiore(righe[i], righe[i + 1])) {
            righe.swapItemsAt(i, i + 1);
            if (i > 0)
                --i;
        } else {
            ++i;
        }
    }
}

// The name's bytes with a-z as A-Z; QByteArray compares unsigned, byte by
// byte, the shorter first.
inline QByteArray chiaveNomeAttesa(const QString &nome)
{
    QByteArray b = cp1252::codifica(nome);
    for (char &c : b)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return b;
}

// The two orders, on rows of name, X, Y, sheet, note.
inline bool nomeMaggiore(const QStringList &a, const QStringList &b)
{
    return chiaveNomeAttesa(a[0]) > chiaveNomeAttesa(b[0]);
}

inline bool foglioMaggiore(const QStringList &a, const QStringList &b)
{
    return a[3].toInt() > b[3].toInt();
}
