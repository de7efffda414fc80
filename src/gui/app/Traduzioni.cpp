/*
 * Chooses the interface locale and keeps a single Qt translator installed, so each load replaces
 * the one before.
 */
#include "gui/app/Traduzioni.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace traduzioni {

QLocale linguaInterfaccia()
{
    const QLocale sistema = QLocale::system();
    if (sistema.language() == QLocale::C)
        return QLocale(QLocale::Italian, QLocale::Italy);
    return sistema;
}

bool carica(const QLocale &lingua)
{
    // The application object is the translator's parent; QPointer turns null if that deletes it,
    // so a later call cannot delete it again.
    static QPointer<QTranslator> attuale;
    if (attuale) {
        QCoreApplication::removeTranslator(attuale);
        delete attuale;
    }
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(lingua, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    attuale = t;
    return true;
}

} // namespace traduzioni
