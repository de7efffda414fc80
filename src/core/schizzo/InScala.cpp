/*
 * Reads a typed map scale and lays out a sheet of paper at that scale. A PaginaInScala fixes paper
 * size, scale and ground centre when built; the frame, the title block, both coordinate
 * conversions and the grid are worked out from those on each call. The ground shown comes from
 * turning the frame's corners into ground coordinates, and the grid lines are the round multiples
 * inside it.
 */
#include "schizzo/InScala.h"

#include "numeri/NumeriTesto.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace schizzo {

bool leggiScala(const QString &testo, double &denominatore, QString &motivo)
{
    // The prefix needs its separator, so "1:500" and "500" both capture "500"; a sign or an
    // exponent does not match.
    static const QRegularExpression forma(QStringLiteral(R"(^\s*(?:1\s*[:/]\s*)?([0-9]+(?:[.,][0-9]*)?)\s*$)"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch()) {
        motivo = QStringLiteral("Scala non valida: scrivere per esempio 1:500");
        return false;
    }
    QString numero = m.captured(1);
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = numero.toDouble(&ok);
    // Catches "0", which the pattern lets through. On every refusal denominatore keeps its old
    // value.
    if (!ok || !std::isfinite(d) || d < ScalaMinimaCarta || d > ScalaMassimaCarta) {
        motivo = QStringLiteral("Scala non valida: il denominatore va da 1 a 10000000");
        return false;
    }
    denominatore = d;
    return true;
}

QString testoScala(double denominatore)
{
    return QStringLiteral("1:") + numeri::fisso(denominatore, denominatore == std::round(denominatore) ? 0 : 3);
}

QSizeF dimensioneCarta(Carta carta, bool orizzontale)
{
    const QSizeF verticale = carta == Carta::A3 ? QSizeF(297, 420) : QSizeF(210, 297);
    return orizzontale ? verticale.transposed() : verticale;
}

QString nomeCarta(Carta carta)
{
    return carta == Carta::A3 ? QStringLiteral("A3") : QStringLiteral("A4");
}

PaginaInScala::PaginaInScala(const ImpostazioniScala &impostazioni, QPointF centro)
    : m_impostazioni(impostazioni), m_foglio(dimensioneCarta(impostazioni.carta, impostazioni.orizzontale)),
      m_centro(centro)
{
}

QRectF PaginaInScala::cornice() const
{
    // The last 3 mm separate frame and title block: on upright A4 the frame ends at 262 mm and the
    // block starts at 265.
    return QRectF(Margine, Margine, m_foglio.width() - 2 * Margine,
                  m_foglio.height() - 2 * Margine - AltezzaCartiglio - 3);
}

QRectF PaginaInScala::cartiglio() const
{
    return QRectF(Margine, m_foglio.height() - Margine - AltezzaCartiglio, m_foglio.width() - 2 * Margine,
                  AltezzaCartiglio);
}

QPointF PaginaInScala::aPagina(QPointF t) const
{
    const QPointF c = cornice().center();
    return {c.x() + (t.x() - m_centro.x()) * mmPerMetro(), c.y() - (t.y() - m_centro.y()) * mmPerMetro()};
}

QPointF PaginaInScala::aTerreno(QPointF p) const
{
    const QPointF c = cornice().center();
    return {m_centro.x() + (p.x() - c.x()) / mmPerMetro(), m_centro.y() - (p.y() - c.y()) / mmPerMetro()};
}

QRectF PaginaInScala::terreno() const
{
    const QRectF c = cornice();
    // The page's bottom left is the ground's south-west, so top() is the southern edge and the
    // height is positive, as lineeNord needs.
    return QRectF(aTerreno(c.bottomLeft()), aTerreno(c.topRight()));
}

double PaginaInScala::passoGriglia() const
{
    // At 1:500 a metre takes 2 mm, so 15 m is rounded up to 20 m, or 40 mm.
    return tondoSuperiore(30 / mmPerMetro());
}

namespace {

std::vector<double> multipli(double da, double a, double passo)
{
    std::vector<double> v;
    const double primo = std::ceil(da / passo), ultimo = std::floor(a / passo);
    if (!std::isfinite(primo) || !std::isfinite(ultimo) || ultimo < primo)
        return v;
    // Capped while still a double, so a huge count cannot overflow the int.
    const int quante = static_cast<int>(std::min(ultimo - primo, double(MassimoLineeGriglia - 1))) + 1;
    for (int i = 0; i < quante; ++i)
        v.push_back((primo + i) * passo);
    return v;
}

} // namespace

std::vector<double> PaginaInScala::lineeEst() const
{
    const QRectF t = terreno();
    return multipli(t.left(), t.right(), passoGriglia());
}

std::vector<double> PaginaInScala::lineeNord() const
{
    const QRectF t = terreno();
    return multipli(t.top(), t.bottom(), passoGriglia());
}

double PaginaInScala::metriBarra() const
{
    return tondoInferiore(60 / mmPerMetro());
}

} // namespace schizzo
