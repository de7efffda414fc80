// Build tool: renders one of the program's SVG drawings as a square PNG of
// the given side, for the icon theme's fixed sizes.  QtSvg is what draws the
// same pictures inside the program, so the menu and the title bar agree.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s DISEGNO.svg IMMAGINE.png LATO\n", argv[0]);
        return 2;
    }
    const int lato = std::atoi(argv[3]);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid() || lato <= 0) {
        std::fprintf(stderr, "%s: disegno %s illeggibile o lato %s non valido\n", argv[0], argv[1], argv[3]);
        return 1;
    }
    QImage immagine(lato, lato, QImage::Format_ARGB32);
    immagine.fill(Qt::transparent);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    p.end();
    if (!immagine.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: impossibile scrivere %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
