#pragma once

#include "Applicazione.h"
#include "Finestre.h"

#include <QLocale>
#include <QTest>

// Tests read and write numbers in the Italian convention unless they say
// otherwise.
inline void localeItaliano()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

// main() for tests of the windows: the program's own application object
// (title, error report) with every window created as at start-up.
#define ZEQ_TEST_MAIN(Classe)                                                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                      \
        Applicazione app(argc, argv);                                                                                  \
        localeItaliano();                                                                                              \
        creaFinestreProgramma();                                                                                       \
        Classe t;                                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&t, argc, argv);                                                                           \
    }
