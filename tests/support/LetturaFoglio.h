#pragma once

// A sheet read back by a reader that is not ours: pdftotext -bbox gives
// where each word of a PDF begins.

#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <map>

inline constexpr double PuntiPerMm = 72 / 25.4;

// Where each word's text begins on the page, in millimetres from the top
// left, and the page's size.
struct Lettura
{
    QSizeF foglio;
    std::map<QString, QPointF> parole;
};

inline Lettura leggiPdf(const QString &percorso)
{
    Lettura l;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), percorso, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return l;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression pagina(QStringLiteral(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"));
    const QRegularExpressionMatch m = pagina.match(html);
    if (m.hasMatch())
        l.foglio = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) / PuntiPerMm;
    const QRegularExpression parola(
        QStringLiteral(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re"));
    for (auto i = parola.globalMatch(html); i.hasNext();) {
        const QRegularExpressionMatch w = i.next();
        l.parole[w.captured(3)] = QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()) / PuntiPerMm;
    }
    return l;
}

