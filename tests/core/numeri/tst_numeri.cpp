/*
 * Checks how numbers turn into text and back: fixed decimals with fisso, the shortest general form
 * with generale, and reading with leggi, prova and intero. leggi throws an ErroreConversione that
 * quotes the text, prova reports failure by its result, and intero returns an empty optional. The
 * decimal separator depends on the default locale, which is therefore set again before each row.
 */
#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <QTest>
#include <cmath>

class TestNumeri : public QObject
{
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void fisso_data();
    void fisso();
    void leggi_data();
    void leggi();
    void nonNumeriSonoErroriCheNominanoIlTesto_data();
    void nonNumeriSonoErroriCheNominanoIlTesto();
    void separatoreSecondoLaLocale_data();
    void separatoreSecondoLaLocale();
    void generale_data();
    void generale();
    void intero_data();
    void intero();
};

void TestNumeri::fisso_data()
{
    QTest::addColumn<QString>("valore"); // read as extended, so no double rounding slips in
    QTest::addColumn<int>("decimali");
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<QString>("atteso");
    // Halves round away from zero, for negative numbers too: 0.0625 to three decimals is 0,063 and
    // not the even neighbour 0,062.
    QTest::newRow("metà per eccesso") << "0,0625" << 3 << 0 << "0,063";
    QTest::newRow("metà negativa via dallo zero") << "-0,0625" << 3 << 0 << "-0,063";
    // The sign is decided after rounding: -0.0004 becomes zero at three decimals and loses its
    // minus.
    QTest::newRow("zero negativo senza meno") << "-0,0004" << 3 << 0 << "0,000";
    QTest::newRow("meno zero") << "-0" << 4 << 0 << "0,0000";
    // 9.9995 has no exact binary form, so the stored value may lie just below the half. Going
    // through 18 significant digits first restores the half, and the carry then runs up to 10,000.
    QTest::newRow("riporto fino agli interi") << "9,9995" << 3 << 0 << "10,000";
    QTest::newRow("riporto sotto l'unità") << "0,0005" << 3 << 0 << "0,001";
    QTest::newRow("quattro decimali") << "140,96655" << 4 << 0 << "140,9666";
    // The width is a minimum: five characters gain one space, while the longer 1250,500 in the
    // next row is kept whole.
    QTest::newRow("zero imbottito") << "0" << 3 << 6 << " 0,000";
    QTest::newRow("imbottitura non tronca") << "1250,5" << 3 << 6 << "1250,500";
    QTest::newRow("negativo imbottito") << "-1" << 3 << 6 << "-1,000";
    QTest::newRow("grande") << "123456789012,3456" << 3 << 0 << "123456789012,346";
    // 18 significant digits first: ...4999999999 becomes ...5000 and then rounds up.
    QTest::newRow("18 cifre poi metà") << "1,00049999999999999999" << 3 << 0 << "1,001";
    QTest::newRow("esponente") << "1e-5" << 3 << 0 << "0,000";
    QTest::newRow("zero decimali") << "2,5" << 0 << 0 << "3";
}

void TestNumeri::fisso()
{
    QFETCH(QString, valore);
    QFETCH(int, decimali);
    QFETCH(int, larghezza);
    QFETCH(QString, atteso);
    QCOMPARE(numeri::fisso(numeri::leggi(valore), decimali, larghezza), atteso);
}

void TestNumeri::leggi_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<double>("atteso");
    QTest::newRow("intero") << "12" << 12.0;
    QTest::newRow("decimale") << "12,5" << 12.5;
    QTest::newRow("spazi intorno") << "  -3,25  " << -3.25;
    QTest::newRow("zero imbottito") << " 0,000" << 0.0;
    QTest::newRow("più") << "+7" << 7.0;
    QTest::newRow("virgola sola") << "," << 0.0;
    QTest::newRow("virgola in testa") << ",5" << 0.5;
    QTest::newRow("virgola in coda") << "5," << 5.0;
    QTest::newRow("esponente") << "1,5E3" << 1500.0;
    QTest::newRow("esponente negativo") << "25e-1" << 2.5;
    // Too small for the extended format, so it reads as zero. Too large is treated differently:
    // 1e99999 is refused in the table of invalid texts.
    QTest::newRow("sotto il minimo") << "1e-6000" << 0.0;
    // A minus on zero is dropped while reading, so later calculations do not start from a negative
    // zero.
    QTest::newRow("meno zero") << "-0" << 0.0;
    QTest::newRow("meno zero con decimali") << "-0,000" << 0.0;
    QTest::newRow("meno sotto il minimo") << "-1e-6000" << 0.0;
}

void TestNumeri::leggi()
{
    QFETCH(QString, testo);
    QFETCH(double, atteso);
    const Esteso letto = numeri::leggi(testo);
    QCOMPARE(double(letto), atteso);
    // QCOMPARE takes -0 for 0: the sign is checked on its own.
    QCOMPARE(std::signbit(letto), std::signbit(atteso));
}

void TestNumeri::nonNumeriSonoErroriCheNominanoIlTesto_data()
{
    QTest::addColumn<QString>("testo");
    // "1.5" belongs here because the Italian locale is in force. "inf", "nan" and "0x10" are forms
    // the C library would read as numbers, and they must be refused.
    for (const char *t : {"", " ", "-", "+", "12a", "1,2,3", "--12", "5-12", "1e", "1e+", "e5", "1 2", "1.5", "0x10",
                          "inf", "nan", "1e99999"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestNumeri::nonNumeriSonoErroriCheNominanoIlTesto()
{
    QFETCH(QString, testo);
    try {
        numeri::leggi(testo);
        QFAIL("accepted");
    } catch (const ErroreConversione &e) {
        // The quotes around the text make the check meaningful for blank input too: an empty text
        // must appear as two quotes side by side.
        QVERIFY2(e.testo().contains(QLatin1Char('\'') + testo + QLatin1Char('\'')), qPrintable(e.testo()));
    }
}

void TestNumeri::separatoreSecondoLaLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("scritto");
    QTest::addColumn<QString>("conPunto"); // reading "1.5"
    QTest::newRow("italiano") << QLocale(QLocale::Italian) << "1,500"
                              << "errore";
    QTest::newRow("inglese") << QLocale(QLocale::English) << "1.500"
                             << "1.5";
    QTest::newRow("C usa la virgola") << QLocale(QLocale::C) << "1,500"
                                      << "errore";
    // Their separator U+066B is not in Windows-1252, where the listing files
    // would turn it into '?': the comma instead.
    QTest::newRow("arabo") << QLocale(QLocale::Arabic, QLocale::Egypt) << "1,500"
                           << "errore";
    QTest::newRow("persiano") << QLocale(QLocale::Persian, QLocale::Iran) << "1,500"
                              << "errore";
}

void TestNumeri::separatoreSecondoLaLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, scritto);
    QFETCH(QString, conPunto);
    // Replaces the Italian default from init for this row only.
    QLocale::setDefault(locale);
    QCOMPARE(numeri::fisso(1.5L, 3), scritto);
    // The key filter always types a comma, so a comma reads everywhere.
    QCOMPARE(double(numeri::leggi(QStringLiteral("1,5"))), 1.5);
    Esteso v = 0;
    const bool letto = numeri::prova(QStringLiteral("1.5"), v);
    // prova is used because a refusal is a normal outcome here. QString::number writes a point
    // under any locale, so the expected text is "1.5".
    QCOMPARE(letto ? QString::number(double(v)) : QStringLiteral("errore"), conPunto);
}

void TestNumeri::generale_data()
{
    QTest::addColumn<double>("valore");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("decimali") << 1234.5 << "1234,5";
    QTest::newRow("negativo") << -12.3456 << "-12,3456";
    QTest::newRow("limite basso") << 0.0001 << "0,0001";
    // Below 0.0001 the exponent form takes over, with no plus sign and no leading zeros in the
    // exponent.
    QTest::newRow("sotto il limite") << 0.00001 << "1E-5";
    QTest::newRow("mantissa") << -0.000015 << "-1,5E-5";
    // The sum is 0.30000000000000004 in double. Fifteen significant digits hide the error, and
    // trailing zeros are dropped.
    QTest::newRow("15 cifre") << 0.1 + 0.2 << "0,3";
    QTest::newRow("sotto 1E15") << 999999999999999.0 << "999999999999999";
    // The first value that needs sixteen digits before the separator switches to the exponent
    // form; the row above, with fifteen, is still written out.
    QTest::newRow("1E15") << 1e15 << "1E15";
    QTest::newRow("grande") << 1.25e20 << "1,25E20";
    QTest::newRow("interi") << 5000.0 << "5000";
}

void TestNumeri::generale()
{
    QFETCH(double, valore);
    QFETCH(QString, atteso);
    QCOMPARE(numeri::generale(valore), atteso);
}

void TestNumeri::intero_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<int>("valore");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("zeri davanti") << "007" << true << 7;
    QTest::newRow("più") << "+5" << true << 5;
    QTest::newRow("massimo") << "2147483647" << true << 2147483647;
    // The LL suffix makes the negation happen in 64 bits, before the value is narrowed to int.
    QTest::newRow("minimo") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("oltre il massimo") << "2147483648" << false << 0;
    QTest::newRow("oltre il minimo") << "-2147483649" << false << 0;
    // This is 2^32 + 3: cut down to 32 bits it would pass for 3, so the range has to be checked on
    // the full value.
    QTest::newRow("oltre 32 bit") << "4294967299" << false << 0;
    QTest::newRow("oltre 64 bit") << "99999999999999999999999" << false << 0;
    QTest::newRow("vuoto") << "" << false << 0;
    QTest::newRow("solo segno") << "-" << false << 0;
    QTest::newRow("due segni") << "+-1" << false << 0;
    // Stricter than leggi, which accepts blanks around a number.
    QTest::newRow("spazio davanti") << " 5" << false << 0;
    QTest::newRow("spazio dietro") << "5 " << false << 0;
    QTest::newRow("decimale") << "1,5" << false << 0;
    QTest::newRow("esponente") << "1E3" << false << 0;
    // An Arabic-Indic three is a digit in Unicode, but only the ASCII digits count here.
    QTest::newRow("cifra araba") << QString(QChar(0x0663)) << false << 0;
}

void TestNumeri::intero()
{
    QFETCH(QString, testo);
    QFETCH(bool, valido);
    QFETCH(int, valore);
    const std::optional<qint32> letto = numeri::intero(testo);
    QCOMPARE(letto.has_value(), valido);
    // In refused rows the 0 in the last column is a filler: an empty optional must not be
    // dereferenced.
    if (valido)
        QCOMPARE(*letto, valore);
}

QTEST_GUILESS_MAIN(TestNumeri)
#include "tst_numeri.moc"
