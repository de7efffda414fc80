/*
 * Draws a named SVG resource at two sizes on transparent pixmaps and caches the icon, so later
 * requests for the name skip the rendering.
 */
#include "gui/widget/Icone.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources live in a static library: register them before first use.
static void registraRisorse()
{
    // The static's initialiser runs the registration only once. Q_INIT_RESOURCE must not be used
    // inside a namespace, so this function stays outside icone.
    static const bool fatto = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(fatto);
}

namespace icone {

QIcon icona(const QString &nome)
{
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(nome); it != cache.cend())
        return *it;
    registraRisorse();
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(nome));
    QIcon icon;
    for (int lato : {16, 32}) {
        QPixmap pm(lato, lato);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    cache.insert(nome, icon);
    return icon;
}

} // namespace icone
