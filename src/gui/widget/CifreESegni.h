#pragma once

#include <QRegularExpression>
#include <QString>

// What the print settings' number fields accept as typed: digits, '+' and
// '-' only, in any number and order; reading the number is the field's job.
namespace cifreESegni {

inline const QRegularExpression &regola()
{
    static const QRegularExpression r(QStringLiteral("[0-9+-]*"));
    return r;
}

inline bool soloCifreESegni(const QString &testo)
{
    return regola()
               .match(testo, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
               .capturedLength() == testo.size();
}

} // namespace cifreESegni
