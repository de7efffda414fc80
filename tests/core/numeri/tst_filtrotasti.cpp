/*
 * Feeds FiltraTasto one key at a time and checks both arguments, since the function rewrites the
 * text and the key in place. Digits, backspace and a first comma pass through, a point counts as a
 * comma, and other characters are replaced by the null character. The minus sign is the one key
 * that can change the text.
 */
#include "numeri/FiltroTasti.h"

#include <QTest>

// The key filter as a pure function: text before the key and the key in,
// text to show and character to type out (empty: dropped).
class TestFiltroTasti : public QObject
{
    Q_OBJECT
private slots:
    void filtra_data();
    void filtra();
};

void TestFiltroTasti::filtra_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QChar>("tasto");
    QTest::addColumn<QString>("testoDopo");
    QTest::addColumn<QChar>("tastoDopo");
    // A default QChar is U+0000, the mark of a dropped key.
    const QChar nulla;
    for (char c = '0'; c <= '9'; ++c)
        QTest::newRow(qPrintable(QStringLiteral("cifra %1").arg(c))) << "12" << QChar(c) << "12" << QChar(c);
    QTest::newRow("backspace") << "12" << QChar(8) << "12" << QChar(8);
    QTest::newRow("virgola senza virgola") << "12" << QChar(',') << "12" << QChar(',');
    QTest::newRow("virgola con virgola") << "12,5" << QChar(',') << "12,5" << nulla;
    QTest::newRow("punto diventa virgola") << "12" << QChar('.') << "12" << QChar(',');
    QTest::newRow("punto con virgola") << "12,5" << QChar('.') << "12,5" << nulla;
    QTest::newRow("meno su testo vuoto") << "" << QChar('-') << "" << QChar('-');
    QTest::newRow("meno su un carattere") << "5" << QChar('-') << "5" << QChar('-');
    // From two characters on, the minus is put in front of the text and the key is dropped. With
    // none or one, as in the rows above, the key passes on unchanged.
    QTest::newRow("meno davanti") << "12" << QChar('-') << "-12" << nulla;
    // Minus does not toggle: a second one is added in front, and numeri::leggi refuses the
    // resulting "--12".
    QTest::newRow("meno su meno") << "-12" << QChar('-') << "--12" << nulla;
    QTest::newRow("meno su decimale") << "12,5" << QChar('-') << "-12,5" << nulla;
    QTest::newRow("lettera") << "12" << QChar('a') << "12" << nulla;
    QTest::newRow("spazio") << "12" << QChar(' ') << "12" << nulla;
    QTest::newRow("più") << "12" << QChar('+') << "12" << nulla;
    QTest::newRow("invio") << "12" << QChar(13) << "12" << nulla;
    QTest::newRow("escape") << "12" << QChar(27) << "12" << nulla;
    QTest::newRow("ctrl+v") << "12" << QChar(22) << "12" << nulla;
    QTest::newRow("e di esponente") << "12" << QChar('e') << "12" << nulla;
    QTest::newRow("accentata") << "12" << QChar(0xE8) << "12" << nulla;
}

void TestFiltroTasti::filtra()
{
    QFETCH(QString, testo);
    QFETCH(QChar, tasto);
    QFETCH(QString, testoDopo);
    QFETCH(QChar, tastoDopo);
    FiltraTasto(testo, tasto);
    QCOMPARE(testo, testoDopo);
    QCOMPARE(tasto, tastoDopo);
}

QTEST_GUILESS_MAIN(TestFiltroTasti)
#include "tst_filtrotasti.moc"
