#pragma once

#include "gui/app/Applicazione.h"
#include "gui/app/Finestre.h"
#include "gui/fogli/FormCartPolar.h"
#include "gui/fogli/FormPolarCart.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>

// Tests read and write numbers in the Italian convention unless they say
// otherwise.
inline void localeItaliano()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

// Shows and activates a window, so that keys and focus behave as for a user.
// Returns false if the platform did not activate it.
inline bool attivaFinestra(QWidget *finestra)
{
    // Let the platform finish any activation change a hidden window left.
    QTest::qWait(20);
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    if (!QTest::qWaitForWindowActive(finestra))
        return false;
    QTest::qWait(20);
    return finestra->isActiveWindow();
}

// attivaFinestra inside a test function: a window that does not come up
// fails the test.
inline void attiva(QWidget *finestra)
{
    QVERIFY(attivaFinestra(finestra));
}

// A left click in the middle of a control, as a user's.
inline void clic(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

// The user's data and settings folders (XDG_DATA_HOME, XDG_CONFIG_HOME) of a
// test: a temporary one, so that the worksheets' recovery copies, the
// remembered settings and the like never reach the real ones (nor come
// from them).
inline QTemporaryDir &datiUtenteDiProva()
{
    static QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    return dir;
}

// main() for tests of the windows: the program's own application object
// (title, error report) with every window created as at start-up.
#define ZEQ_TEST_MAIN(Classe)                                                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        datiUtenteDiProva();                                                                                           \
        Applicazione app(argc, argv);                                                                                  \
        localeItaliano();                                                                                              \
        creaFinestreProgramma();                                                                                       \
        Classe t;                                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        const int esito = QTest::qExec(&t, argc, argv);                                                                \
        /* Every handler stops its own errors; one that reached the backstop                                           \
           crossed Qt's frames. */                                                                                     \
        if (Applicazione::erroriSfuggiti() > 0) {                                                                      \
            std::fprintf(stderr, "FAIL: %d errori hanno attraversato i frame di Qt\n",                                 \
                         Applicazione::erroriSfuggiti());                                                              \
            return esito ? esito : 1;                                                                                  \
        }                                                                                                              \
        return esito;                                                                                                  \
    }
