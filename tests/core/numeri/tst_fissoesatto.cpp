// numeri::fisso writes by exact integer steps what the C library's "%.17Le"
// and the rounding at the last shown decimal wrote before: the same text for
// every value, ties included, against that writer kept as the reference.
#include "FissoDiRiferimento.h"
#include "base/Errore.h"
#include "numeri/NumeriTesto.h"

#include <QRandomGenerator>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

Q_DECLARE_METATYPE(Esteso)

namespace {

QByteArray descrivi(Esteso v, int decimali, int larghezza)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%La (%.21Le), %d decimals, width %d", v, v, decimali, larghezza);
    return buf;
}

// What leggi reads from a text, or nothing where it refuses it.
std::optional<Esteso> riletto(const QString &testo)
{
    Esteso v = 0;
    if (!numeri::prova(testo, v))
        return std::nullopt;
    return v;
}

// The text and number of fissoLetto and generaleLetto against the text
// fisso and generale write and what leggi reads from it, to the last bit;
// nothing when they agree.
QByteArray lettoDiverso(Esteso v, int decimali)
{
    const auto confronta = [&](const char *nome, const QString &testo, auto scrivi) -> QByteArray {
        const std::optional<Esteso> atteso = riletto(testo);
        try {
            const numeri::Scritto s = scrivi();
            if (s.testo != testo || !atteso || std::memcmp(&s.valore, &*atteso, 10) != 0)
                return descrivi(v, decimali, 0) + ": " + nome + " gives " + s.testo.toLatin1() + " as " +
                       QByteArray::number(double(s.valore), 'g', 21) + ", the text " + testo.toLatin1() + " reads as " +
                       (atteso ? QByteArray::number(double(*atteso), 'g', 21) : "nothing");
        } catch (const ErroreConversione &) {
            if (atteso)
                return descrivi(v, decimali, 0) + ": " + nome + " refused " + testo.toLatin1();
        }
        return {};
    };
    QByteArray d = confronta("fissoLetto", numeri::fisso(v, decimali), [&] { return numeri::fissoLetto(v, decimali); });
    if (d.isEmpty())
        d = confronta("generaleLetto", numeri::generale(double(v)), [&] { return numeri::generaleLetto(double(v)); });
    return d;
}

// The first value, of `quanti` made by `genera`, written otherwise than by
// the reference, or whose number fissoLetto finds otherwise than reading
// the text back; nothing when all agree.
template <typename Genera> QByteArray primoDiverso(int quanti, Genera genera)
{
    for (int i = 0; i < quanti; ++i) {
        int decimali = 0, larghezza = 0;
        const Esteso v = genera(decimali, larghezza);
        if (numeri::fisso(v, decimali, larghezza) != riferimento::fisso(v, decimali, larghezza))
            return descrivi(v, decimali, larghezza) + " -> " + numeri::fisso(v, decimali, larghezza).toLatin1() +
                   " instead of " + riferimento::fisso(v, decimali, larghezza).toLatin1();
        if (QByteArray d = lettoDiverso(v, decimali); !d.isEmpty())
            return d;
    }
    return {};
}

Esteso leggiC(const char *testo)
{
    return std::strtold(testo, nullptr);
}

} // namespace

class TestFissoEsatto : public QObject
{
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void comeIlRiferimento_data();
    void comeIlRiferimento();
    void casualiComeIlRiferimento_data();
    void casualiComeIlRiferimento();
};

void TestFissoEsatto::comeIlRiferimento_data()
{
    QTest::addColumn<Esteso>("valore");
    QTest::addColumn<int>("decimali");
    QTest::addColumn<QString>("atteso");
    // Exact halves at the last shown decimal go away from zero.
    QTest::newRow("metà a tre decimali") << 0.0625L << 3 << "0,063";
    QTest::newRow("metà negativa") << -1234567.0625L << 3 << "-1234567,063";
    QTest::newRow("metà a zero decimali") << 2.5L << 0 << "3";
    QTest::newRow("metà sotto l'unità") << 0.5L << 0 << "1";
    QTest::newRow("metà a due decimali") << 0.125L << 2 << "0,13";
    // Exact halves at the 18th significant digit go to the even digit, as the
    // C library rounds, and only then does the shown decimal round.
    QTest::newRow("1 + 2^-18, pari giù") << (1 + std::ldexp(1.0L, -18)) << 17 << "1,00000381469726562";
    QTest::newRow("1 + 3·2^-18, pari su") << (1 + 3 * std::ldexp(1.0L, -18)) << 17 << "1,00001144409179688";
    QTest::newRow("100 + 2^-16") << (100 + std::ldexp(1.0L, -16)) << 15 << "100,000015258789062";
    QTest::newRow("1E17 + 0,5") << (1e17L + 0.5L) << 0 << "100000000000000000";
    QTest::newRow("1E17 + 1,5") << (1e17L + 1.5L) << 0 << "100000000000000002";
    QTest::newRow("1E17 + 1,5 a un decimale") << (1e17L + 1.5L) << 1 << "100000000000000002,0";
    QTest::newRow("18 cifre poi metà") << leggiC("1.00049999999999999999") << 3 << "1,001";
    QTest::newRow("appena sotto la metà") << leggiC("1.00049999999999999") << 3 << "1,000";
    // Carries through every digit, and to a power of ten at 18 digits.
    QTest::newRow("riporto fino agli interi") << leggiC("9.9995") << 3 << "10,000";
    QTest::newRow("riporto sotto l'unità") << leggiC("0.0005") << 3 << "0,001";
    QTest::newRow("nove fino a 1E17") << leggiC("99999999999999999.99") << 1 << "100000000000000000,0";
    QTest::newRow("nove a 18 cifre") << leggiC("0.9999999999999999999") << 0 << "1";
    QTest::newRow("zero negativo") << -0.0L << 2 << "0,00";
    QTest::newRow("negativo che va a zero") << -0.0004L << 3 << "0,000";
    QTest::newRow("tutto tagliato") << 4e-7L << 3 << "0,000";
    QTest::newRow("un millesimo") << 0.001L << 3 << "0,001";
    // The ends of the exact steps' range and beyond it.
    QTest::newRow("1E-20") << 1e-20L << 25 << "0,0000000000000000000100000";
    QTest::newRow("sotto 1E-20") << 9.999e-21L << 24 << "0,000000000000000000009999";
    // 1E18 - 1/16: eighteen digits make it 1E18.
    QTest::newRow("appena sotto 1E18") << std::nextafter(1e18L, 0.0L) << 2 << "1000000000000000000,00";
    QTest::newRow("1E18") << 1e18L << 2 << "1000000000000000000,00";
    QTest::newRow("1E25") << 1e25L << 0 << "10000000000000000000000000";
    QTest::newRow("il minimo subnormale") << std::numeric_limits<Esteso>::denorm_min() << 3 << "0,000";
    QTest::newRow("molti decimali") << 0.1L << 45 << "0,100000000000000000000000000000000000000000000";
    QTest::newRow("infinito") << std::numeric_limits<Esteso>::infinity() << 3 << "0,000";
    QTest::newRow("NaN") << std::numeric_limits<Esteso>::quiet_NaN() << 1 << "0,0";
}

void TestFissoEsatto::comeIlRiferimento()
{
    QFETCH(Esteso, valore);
    QFETCH(int, decimali);
    QFETCH(QString, atteso);
    QCOMPARE(riferimento::fisso(valore, decimali), atteso);
    QCOMPARE(numeri::fisso(valore, decimali), atteso);
    for (int larghezza : {0, 8, 30})
        QCOMPARE(numeri::fisso(valore, decimali, larghezza), riferimento::fisso(valore, decimali, larghezza));
    QCOMPARE(lettoDiverso(valore, decimali), QByteArray());
    QLocale::setDefault(QLocale(QLocale::English));
    QCOMPARE(numeri::fisso(valore, decimali), riferimento::fisso(valore, decimali));
    QCOMPARE(lettoDiverso(valore, decimali), QByteArray());
}

void TestFissoEsatto::casualiComeIlRiferimento_data()
{
    QTest::addColumn<int>("famiglia");
    QTest::newRow("ogni bit") << 0;
    QTest::newRow("grandezze di un rilievo") << 1;
    QTest::newRow("decimali presso la metà") << 2;
    QTest::newRow("metà esatte all'ultimo decimale") << 3;
    QTest::newRow("metà esatte alla diciottesima cifra") << 4;
}

void TestFissoEsatto::casualiComeIlRiferimento()
{
    QFETCH(int, famiglia);
    QRandomGenerator caso(38 + famiglia);
    const auto decimaliCasuali = [&](int &decimali, int &larghezza) {
        decimali = int(caso.bounded(10));
        larghezza = caso.bounded(4) == 0 ? int(caso.bounded(16)) : 0;
    };
    QByteArray diverso;
    switch (famiglia) {
    case 0: // any 80-bit pattern the hardware produces: mostly far beyond a survey's numbers
        diverso = primoDiverso(200000, [&](int &d, int &l) {
            decimaliCasuali(d, l);
            Esteso v = 0;
            const quint64 m = caso.generate64() | (quint64(1) << 63);
            const auto e = quint16(caso.generate());
            std::memcpy(&v, &m, 8);
            std::memcpy(reinterpret_cast<char *>(&v) + 8, &e, 2);
            return v;
        });
        break;
    case 1: // every binary exponent from 1E-22 to 1E19, every mantissa bit random
        diverso = primoDiverso(2000000, [&](int &d, int &l) {
            decimaliCasuali(d, l);
            const Esteso f = Esteso(caso.generate64() | (quint64(1) << 63)) * std::ldexp(1.0L, -64);
            const Esteso v = std::ldexp(f, int(caso.bounded(-73, 64)));
            return caso.bounded(2) ? -v : v;
        });
        break;
    case 2: // decimal texts with 17 to 21 digits ending near a half, read to the nearest
        diverso = primoDiverso(500000, [&](int &d, int &l) {
            decimaliCasuali(d, l);
            static const char *const code[] = {"5", "49", "51", "4999", "5001", "50", "499999", "500001"};
            char testo[80];
            std::snprintf(testo, sizeof testo, "%llu.%0*llue%d%s", (unsigned long long)caso.bounded(10),
                          int(caso.bounded(12, 17)), (unsigned long long)caso.bounded(Q_UINT64_C(10000000000000000)),
                          int(caso.bounded(-12, 15)), "");
            std::string t(testo);
            const auto e = t.find('e');
            t.insert(e, code[caso.bounded(8)]);
            return leggiC(t.c_str());
        });
        break;
    case 3: // n + odd / 2^(d+1): an exact half at the d-th decimal
        diverso = primoDiverso(300000, [&](int &d, int &l) {
            decimaliCasuali(d, l);
            d = int(caso.bounded(0, 9));
            const Esteso intera = Esteso(caso.bounded(Q_UINT64_C(10000000000)));
            const Esteso frazione = std::ldexp(Esteso(2 * caso.bounded(1 << d) + 1), -(d + 1));
            return caso.bounded(2) ? -(intera + frazione) : intera + frazione;
        });
        break;
    case 4: // odd / 2^j with 19 significant digits: an exact half at the 18th
        diverso = primoDiverso(300000, [&](int &d, int &l) {
            decimaliCasuali(d, l);
            const int e10 = int(caso.bounded(0, 18)); // the value is about 10^e10
            const int j = 18 - e10;                   // decimals of odd / 2^j
            const Esteso unita = std::ldexp(1.0L, j);
            const Esteso dispari =
                std::floor((1 + caso.generateDouble() * 8.99) * std::pow(10.0L, e10) * unita / 2) * 2 + 1;
            d = 15 + int(caso.bounded(5)) - e10;
            d = std::max(d, 0);
            return dispari / unita;
        });
        break;
    }
    QVERIFY2(diverso.isEmpty(), diverso.constData());
}

QTEST_GUILESS_MAIN(TestFissoEsatto)
#include "tst_fissoesatto.moc"
