#include "LimiteFile.h"
#include "PuntiSuFile.h"
#include "base/Avvisi.h"
#include "base/Errore.h"
#include "database/DatabasePunti.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The database's writes, syncs and truncations as they reach the system, in
// order, and failures injected into them.
#include "RegistroChiamate.h"

namespace {

// An 88-byte record put together field by field at the offsets of the file
// format; everything not named stays zero.
QByteArray fisso(const QByteArray &nome, const char *xLe, const char *yLe, quint8 foglio, const QByteArray &nota)
{
    QByteArray r(88, '\0');
    r[0] = char(nome.size());
    r.replace(1, nome.size(), nome);
    r.replace(24, 8, QByteArray::fromHex(xLe));
    r.replace(32, 8, QByteArray::fromHex(yLe));
    r[40] = char(foglio);
    r[41] = char(nota.size());
    r.replace(42, nota.size(), nota);
    Q_ASSERT(r.size() == 88);
    return r;
}

quint64 bit(double d)
{
    return std::bit_cast<quint64>(d);
}

// Runs as a separate process started by the tests:
//   aiutante <folder|-> aggiungi <name>     one append; prints "ok" or "rifiutato"
//   aiutante <folder|-> tieni               holds the file open until stdin closes
//   aiutante <folder|-> gara <tag> <n>      appends and deletes in a loop, logging each
//   aiutante <folder|-> importa <n>         appends n records in one batch, after printing "via"
//   aiutante <folder|-> importaNuovi <n>    the same with the names checked at the append,
//                                           retried while refused; prints how many it left out
// "-" leaves the database in the executable's folder.
int aiutante(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    if (a[2] != QLatin1String("-"))
        database::impostaCartella(a[2]);
    bool rifiutato = false;
    avvisi::impostaGestoreErrori([&](const QString &t) {
        if (t == QLatin1String(TestoErroreApertura))
            rifiutato = true;
    });
    const QString &comando = a[3];
    try {
        if (comando == QLatin1String("aggiungi") && a.size() == 5) {
            AggiungiPunto(recordNumerato(a[4], 1));
            std::printf("%s\n", rifiutato ? "rifiutato" : "ok");
            return 0;
        }
        if (comando == QLatin1String("importa") && a.size() == 5) {
            std::vector<TRecordPunto> record;
            for (int i = 0; i < a[4].toInt(); ++i)
                record.push_back(recordNumerato(QStringLiteral("I%1").arg(i), i));
            // Ready: the kills fall within the append.
            std::printf("via\n");
            std::fflush(stdout);
            AggiungiPunti(record);
            std::printf("%s\n", rifiutato ? "rifiutato" : "ok");
            return 0;
        }
        if (comando == QLatin1String("importaNuovi") && a.size() == 5) {
            std::vector<TRecordPunto> record;
            for (int i = 0; i < a[4].toInt(); ++i)
                record.push_back(recordNumerato(QStringLiteral("I%1").arg(i), i));
            std::printf("via\n");
            std::fflush(stdout);
            // As a user who tries again while the other copy holds the file.
            QStringList saltati;
            do {
                rifiutato = false;
                saltati.clear();
                AggiungiPuntiNuovi(record, saltati);
            } while (rifiutato);
            std::printf("saltati %lld\n", qlonglong(saltati.size()));
            return 0;
        }
        if (comando == QLatin1String("tieni")) {
            auto f = ApriDatabase();
            std::printf("%s\n", f ? "aperto" : "rifiutato");
            std::fflush(stdout);
            std::string riga;
            std::getline(std::cin, riga);
            return 0;
        }
        if (comando == QLatin1String("gara") && a.size() == 6) {
            const QString tag = a[4];
            const int n = a[5].toInt();
            auto esito = [&](char op, int i) {
                std::printf("%c %d %s\n", op, i, rifiutato ? "no" : "ok");
                rifiutato = false;
            };
            for (int i = 0; i < n; ++i) {
                AggiungiPunto(recordNumerato(tag + QString::number(i), i));
                esito('A', i);
                if (i % 2 == 1) {
                    CancellaPunto(tag + QString::number(i - 1));
                    esito('C', i - 1);
                }
                if (i % 16 == 0) {
                    if (auto f = ApriDatabase())
                        while (!f->allaFine())
                            f->leggi();
                }
            }
            return 0;
        }
    } catch (const Errore &e) {
        std::printf("errore %s\n", e.what());
        return 1;
    }
    return 2;
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formato_data();
    void formato();
    void byteSenzaSignificato();
    void lunghezzaOltreCapacita();
    void fileMancante();
    void aggiunteInCoda();
    void cerca_data();
    void cerca();
    void cancella_data();
    void cancella();
    void fileDanneggiato_data();
    void fileDanneggiato();
    void leggiTuttiInUnaVolta_data();
    void leggiTuttiInUnaVolta();
    void byteCasuali();
    void scritturaFallita_data();
    void scritturaFallita();
    void aperturaImpossibile_data();
    void aperturaImpossibile();
    void nonFileRegolare_data();
    void nonFileRegolare();
    void datiSuDiscoPrimaDelTaglio_data();
    void datiSuDiscoPrimaDelTaglio();
    void guastoIniettato_data();
    void guastoIniettato();
    void giornaleLasciato_data();
    void giornaleLasciato();
    void giornaleEstraneo_data();
    void giornaleEstraneo();
    void importazioniInsieme();
    void importazioneInterrotta();
    void bloccoTraProcessi();
    void processiInsieme();
    void cartellaEseguibile();

private:
    QString file() const { return database::percorso(); }
    QByteArray scriviRecord(const QStringList &nomi);
    QProcess *avvia(const QStringList &argomenti, const QString &cartella);

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_avvisi;
};

void TestDatabase::initTestCase()
{
    avvisi::impostaGestoreErrori([this](const QString &t) { m_avvisi << t; });
}

void TestDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    database::impostaCartella(m_dir->path());
    m_avvisi.clear();
}

void TestDatabase::cleanup()
{
    registro::attivo = false;
    registro::fallisce.clear();
    registro::fallisceDopo = 0;
    database::impostaCartella(QString());
    m_dir.reset();
}

// Writes one record per name (record i carries i in its numbers) and
// returns the file's bytes.
QByteArray TestDatabase::scriviRecord(const QStringList &nomi)
{
    QByteArray tutto;
    for (int i = 0; i < nomi.size(); ++i)
        tutto += byteDi(recordNumerato(nomi[i], i));
    scriviFile(file(), tutto);
    return tutto;
}

QProcess *TestDatabase::avvia(const QStringList &argomenti, const QString &cartella)
{
    auto *p = new QProcess(this);
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(QStringList{QStringLiteral("aiutante"), cartella} + argomenti);
    p->start();
    return p;
}

void TestDatabase::formato_data()
{
    QTest::addColumn<QByteArray>("atteso");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("foglio");
    QTest::addColumn<QString>("note");

    const char *zero = "0000000000000000";
    QTest::newRow("tutto vuoto") << fisso("", zero, zero, 0, "") << "" << 0.0 << 0.0 << 0 << "";
    QTest::newRow("nome di 20, nota di 40")
        << fisso("ABCDEFGHIJKLMNOPQRST", "adfa5c6d454a9340", zero, 1, "0123456789012345678901234567890123456789")
        << "ABCDEFGHIJKLMNOPQRST" << 1234.5678 << 0.0 << 1 << "0123456789012345678901234567890123456789";
    QTest::newRow("coordinate negative") << fisso("PF12", "4eb7e6c7b22753c1", "8ab0e1e9d61cf8c0", 17, "spigolo")
                                         << "PF12" << -5021387.123456789 << -98765.4321 << 17 << "spigolo";
    QTest::newRow("molti decimali") << fisso("V", "78ba35bfd46c5141", "cd68cb9f0c24fe40", 3, "") << "V"
                                    << 4567890.987654321 << 123456.78901234567 << 3 << "";
    QTest::newRow("quasi zero") << fisso("t", "fca9f1d24d6250bf", "59f3f8c21f6ea501", 0, "") << "t" << -0.001 << 1e-300
                                << 0 << "";
    QTest::newRow("foglio 255") << fisso("F", zero, zero, 255, "ultimo") << "F" << 0.0 << 0.0 << 255 << "ultimo";
    QTest::newRow("accentati") << fisso("Gi\xe0\x80", zero, zero, 9, "Citt\xe0 \xe9") << QStringLiteral("Già€") << 0.0
                               << 0.0 << 9 << QStringLiteral("Città é");
}

// The same record three ways: decoded from the fixture, built with the
// setters, and written to and read back from the file.
void TestDatabase::formato()
{
    QFETCH(QByteArray, atteso);
    QFETCH(QString, nome);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, foglio);
    QFETCH(QString, note);

    const TRecordPunto letto = recordDaByte(atteso);
    QCOMPARE(letto.Nome(), nome);
    QCOMPARE(bit(letto.X()), bit(x));
    QCOMPARE(bit(letto.Y()), bit(y));
    QCOMPARE(int(letto.Foglio()), foglio);
    QCOMPARE(letto.Note(), note);
    QVERIFY(letto.haNome(nome));

    TRecordPunto fatto;
    fatto.setNome(nome);
    fatto.setX(x);
    fatto.setY(y);
    fatto.setFoglio(std::uint8_t(foglio));
    fatto.setNote(note);
    QCOMPARE(byteDi(fatto), atteso);

    AggiungiPunto(fatto);
    QCOMPARE(leggiFile(file()), atteso);
    auto f = ApriDatabase();
    QVERIFY(f);
    QVERIFY(!f->allaFine());
    QCOMPARE(byteDi(f->leggi()), atteso);
    QVERIFY(f->allaFine());
    QVERIFY(m_avvisi.isEmpty());
}

// Putting a text leaves the bytes after its length alone, and an append
// writes the buffer's filler bytes as they stand.
void TestDatabase::byteSenzaSignificato()
{
    QByteArray prima = fisso("ABCDEFGH", "0000000000000000", "0000000000000000", 0, "una nota lunga");
    prima.replace(21, 3, "\xaa\xbb\xcc");
    prima.replace(82, 6, "\x11\x22\x33\x44\x55\x66");
    TRecordPunto r = recordDaByte(prima);
    r.setNome(QStringLiteral("XY"));
    r.setNote(QStringLiteral("breve"));

    QByteArray atteso = prima;
    atteso.replace(0, 3, "\x02XY");
    atteso.replace(41, 6,
                   "\x05"
                   "breve");
    QCOMPARE(byteDi(r), atteso);
    QCOMPARE(r.Nome(), QStringLiteral("XY"));
    QCOMPARE(r.Note(), QStringLiteral("breve"));

    AggiungiPunto(r);
    QCOMPARE(leggiFile(file()), atteso);
}

// Only a damaged file has a length byte above the capacity: the text is cut
// at the field's end and never takes the bytes that follow it.
void TestDatabase::lunghezzaOltreCapacita()
{
    QByteArray b = fisso("ABCDEFGHIJKLMNOPQRST", "adfa5c6d454a9340", "0000000000000000", 4,
                         "0123456789012345678901234567890123456789");
    b[0] = char(200);
    b[41] = char(255);
    b.replace(21, 3, "xyz");
    b.replace(82, 6, "uvwxyz");
    const TRecordPunto r = recordDaByte(b);
    QCOMPARE(r.Nome(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(r.Note(), QStringLiteral("0123456789012345678901234567890123456789"));
    QCOMPARE(r.X(), 1234.5678);

    scriviFile(file(), b);
    TRecordPunto trovato;
    QVERIFY(CercaPunto(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), trovato));
    QCOMPARE(byteDi(trovato), b);
    QVERIFY(!CercaPunto(QStringLiteral("ABCDEFGHIJKLMNOPQRSTxyz"), trovato));
}

void TestDatabase::fileMancante()
{
    QVERIFY(!QFile::exists(file()));
    TRecordPunto r;
    QVERIFY(!CercaPunto(QStringLiteral("P1"), r));
    QVERIFY(QFile::exists(file()));
    QCOMPARE(QFileInfo(file()).size(), 0);

    QVERIFY(QFile::remove(file()));
    auto f = ApriDatabase();
    QVERIFY(f);
    QVERIFY(f->allaFine());
    f.reset();
    QCOMPARE(QFileInfo(file()).size(), 0);

    QVERIFY(QFile::remove(file()));
    CancellaPunto(QStringLiteral("P1"));
    QCOMPARE(QFileInfo(file()).size(), 0);
    QVERIFY(m_avvisi.isEmpty());
}

void TestDatabase::aggiunteInCoda()
{
    QByteArray atteso;
    for (int i = 0; i < 3; ++i) {
        const TRecordPunto r = recordNumerato(QStringLiteral("P%1").arg(i), i);
        AggiungiPunto(r);
        atteso += byteDi(r);
        QCOMPARE(leggiFile(file()), atteso);
    }
    auto f = ApriDatabase();
    QVERIFY(f);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(byteDi(f->leggi()), atteso.mid(i * 88, 88));
    QVERIFY(f->allaFine());
}

void TestDatabase::cerca_data()
{
    QTest::addColumn<QStringList>("nomi");
    QTest::addColumn<QString>("cercato");
    QTest::addColumn<int>("atteso"); // index of the record found, -1 none

    QTest::newRow("file vuoto") << QStringList{} << "P1" << -1;
    QTest::newRow("primo dei doppioni") << QStringList{"A", "P1", "B", "P1"} << "P1" << 1;
    QTest::newRow("ultimo") << QStringList{"A", "B", "C"} << "C" << 2;
    QTest::newRow("maiuscole") << QStringList{"P1"} << "p1" << -1;
    QTest::newRow("spazio finale cercato") << QStringList{"P1"} << "P1 " << -1;
    QTest::newRow("spazio finale salvato") << QStringList{"P1 ", "P1"} << "P1" << 1;
    QTest::newRow("spazio iniziale") << QStringList{" P1"} << "P1" << -1;
    QTest::newRow("prefisso") << QStringList{"P10", "P1"} << "P1" << 1;
    QTest::newRow("nome vuoto") << QStringList{"A", "", "B"} << "" << 1;
    QTest::newRow("accentati") << QStringList{"Citta", "Città"} << QStringLiteral("Città") << 1;
    // A character the code page lacks is written as '?', yet must not match one.
    QTest::newRow("fuori codice") << QStringList{"?"} << QStringLiteral("Ł") << -1;
    QTest::newRow("oltre 20") << QStringList{"ABCDEFGHIJKLMNOPQRST"} << "ABCDEFGHIJKLMNOPQRSTU" << -1;
}

void TestDatabase::cerca()
{
    QFETCH(QStringList, nomi);
    QFETCH(QString, cercato);
    QFETCH(int, atteso);

    const QByteArray prima = scriviRecord(nomi);
    TRecordPunto trovato;
    QCOMPARE(CercaPunto(cercato, trovato), atteso >= 0);
    if (atteso >= 0)
        QCOMPARE(byteDi(trovato), prima.mid(atteso * 88, 88));
    QCOMPARE(leggiFile(file()), prima);
    QVERIFY(m_avvisi.isEmpty());
}

void TestDatabase::cancella_data()
{
    QTest::addColumn<QStringList>("nomi");
    QTest::addColumn<QStringList>("daCancellare");
    QTest::addColumn<QList<int>>("restano"); // original indices, in file order

    QTest::newRow("centrale") << QStringList{"A", "B", "C"} << QStringList{"B"} << QList<int>{0, 2};
    QTest::newRow("primo") << QStringList{"A", "B", "C"} << QStringList{"A"} << QList<int>{2, 1};
    QTest::newRow("ultimo") << QStringList{"A", "B", "C"} << QStringList{"C"} << QList<int>{0, 1};
    QTest::newRow("unico") << QStringList{"A"} << QStringList{"A"} << QList<int>{};
    QTest::newRow("doppioni") << QStringList{"P1", "X", "P1"} << QStringList{"P1"} << QList<int>{2, 1};
    QTest::newRow("doppioni due volte") << QStringList{"P1", "X", "P1"} << QStringList{"P1", "P1"} << QList<int>{1};
    QTest::newRow("maiuscole") << QStringList{"P1"} << QStringList{"p1"} << QList<int>{0};
    QTest::newRow("spazio finale") << QStringList{"P1"} << QStringList{"P1 "} << QList<int>{0};
    QTest::newRow("spazio finale salvato") << QStringList{"P1 ", "P1"} << QStringList{"P1"} << QList<int>{0};
    QTest::newRow("file vuoto") << QStringList{} << QStringList{"A"} << QList<int>{};
    QTest::newRow("non trovato") << QStringList{"A", "B"} << QStringList{"Z"} << QList<int>{0, 1};
    QTest::newRow("tutti uno per volta") << QStringList{"A", "B", "C", "D"} << QStringList{"B", "D", "A", "C"}
                                         << QList<int>{};
}

void TestDatabase::cancella()
{
    QFETCH(QStringList, nomi);
    QFETCH(QStringList, daCancellare);
    QFETCH(QList<int>, restano);

    const QByteArray prima = scriviRecord(nomi);
    for (const QString &n : daCancellare)
        CancellaPunto(n);
    QByteArray atteso;
    for (int i : restano)
        atteso += prima.mid(i * 88, 88);
    QCOMPARE(leggiFile(file()), atteso);
    QVERIFY(QFile::exists(file()));
    QVERIFY(m_avvisi.isEmpty());
}

void TestDatabase::fileDanneggiato_data()
{
    QTest::addColumn<int>("completi");
    QTest::addColumn<int>("coda");
    QTest::newRow("solo un byte") << 0 << 1;
    QTest::newRow("quasi un record") << 0 << 87;
    QTest::newRow("due record e un byte") << 2 << 1;
    QTest::newRow("tre record e 87 byte") << 3 << 87;
    QTest::newRow("un record e mezzo") << 1 << 44;
}

// A length that is no multiple of 88: the cut-short record fails to read
// with the stream error, and no operation damages a complete record.
void TestDatabase::fileDanneggiato()
{
    QFETCH(int, completi);
    QFETCH(int, coda);

    QStringList nomi;
    for (int i = 0; i < completi; ++i)
        nomi << QStringLiteral("R%1").arg(i);
    const QByteArray record = scriviRecord(nomi);
    const QByteArray danneggiato = record + byteDi(recordNumerato(QStringLiteral("Coda"), 99)).left(coda);
    auto ripristina = [&] { scriviFile(file(), danneggiato); };
    auto erroreLettura = [](auto &&azione) {
        try {
            azione();
        } catch (const Errore &e) {
            return e.testo();
        }
        return QString();
    };
    const QString letturaFallita = QStringLiteral("Errore di lettura del file database");

    // Reading all: every complete record, then the error; the file is closed.
    ripristina();
    int letti = 0;
    const QString errore = erroreLettura([&] {
        auto f = ApriDatabase();
        QVERIFY(f);
        while (!f->allaFine()) {
            const TRecordPunto r = f->leggi();
            QCOMPARE(byteDi(r), record.mid(letti * 88, 88));
            ++letti;
        }
    });
    QCOMPARE(errore, letturaFallita);
    QCOMPARE(letti, completi);
    QVERIFY(ApriDatabase());

    // Finding and deleting a name that is not there reach the cut-short
    // record and fail without a change.
    TRecordPunto trovato;
    QCOMPARE(erroreLettura([&] { CercaPunto(QStringLiteral("Z"), trovato); }), letturaFallita);
    QCOMPARE(erroreLettura([&] { CancellaPunto(QStringLiteral("Z")); }), letturaFallita);
    QCOMPARE(leggiFile(file()), danneggiato);

    if (completi > 0) {
        QVERIFY(CercaPunto(QStringLiteral("R0"), trovato));
        QCOMPARE(byteDi(trovato), record.left(88));

        // The last complete record fills the hole; the tail goes.
        CancellaPunto(QStringLiteral("R0"));
        QByteArray atteso = record.right(88) + record.mid(88, (completi - 2) * 88);
        if (completi == 1)
            atteso.clear();
        QCOMPARE(leggiFile(file()), atteso);
        ripristina();
    }

    // An append replaces the tail after the last complete record.
    const TRecordPunto nuovo = recordNumerato(QStringLiteral("Nuovo"), 7);
    AggiungiPunto(nuovo);
    QCOMPARE(leggiFile(file()), record + byteDi(nuovo));
    QVERIFY(m_avvisi.isEmpty());
}

void TestDatabase::leggiTuttiInUnaVolta_data()
{
    QTest::addColumn<int>("completi");
    QTest::addColumn<int>("primaUnoAUno");
    QTest::addColumn<int>("coda");
    QTest::newRow("file vuoto") << 0 << 0 << 0;
    QTest::newRow("un record") << 1 << 0 << 0;
    QTest::newRow("oltre il buffer di lettura") << 3000 << 0 << 0;
    QTest::newRow("dopo alcuni letti uno a uno") << 3000 << 1500 << 0;
    QTest::newRow("tutti gia letti") << 5 << 5 << 0;
    QTest::newRow("solo una coda") << 0 << 0 << 40;
    QTest::newRow("record e coda") << 2000 << 7 << 87;
}

// The whole rest of the file in one call gives the same bytes as reading it
// record by record, wherever it starts; a cut-short tail fails after them.
void TestDatabase::leggiTuttiInUnaVolta()
{
    QFETCH(int, completi);
    QFETCH(int, primaUnoAUno);
    QFETCH(int, coda);
    QStringList nomi;
    for (int i = 0; i < completi; ++i)
        nomi << QStringLiteral("R%1").arg(i);
    const QByteArray record = scriviRecord(nomi);
    scriviFile(file(), record + QByteArray(coda, 'x'));

    QString errore;
    QByteArray letti("prima");
    {
        auto f = ApriDatabase();
        QVERIFY(f);
        for (int i = 0; i < primaUnoAUno; ++i)
            QCOMPARE(byteDi(f->leggi()), record.mid(i * 88, 88));
        try {
            f->leggiTutti(letti);
        } catch (const Errore &e) {
            errore = e.testo();
        }
        if (coda == 0)
            QVERIFY(f->allaFine());
    }
    QCOMPARE(letti, "prima" + record.mid(primaUnoAUno * 88));
    QCOMPARE(errore, coda ? QStringLiteral("Errore di lettura del file database") : QString());
    // The file was let go.
    QVERIFY(ApriDatabase());
}

// Files of random bytes: every complete record comes out with texts no
// longer than their fields, then the read error when a tail is left; an
// append keeps every complete record.
void TestDatabase::byteCasuali()
{
    QRandomGenerator caso(20240611);
    for (int lunghezza : {1, 88, 88 * 3, 88 * 5 + 13, 4000, 88 * 1600 + 7}) {
        QByteArray dati(lunghezza, Qt::Uninitialized);
        for (char &c : dati)
            c = char(caso.generate());
        scriviFile(file(), dati);

        int letti = 0;
        bool errore = false;
        try {
            auto f = ApriDatabase();
            QVERIFY(f);
            while (!f->allaFine()) {
                const TRecordPunto r = f->leggi();
                QVERIFY(r.Nome().size() <= 20);
                QVERIFY(r.Note().size() <= 40);
                QVERIFY(r.haNome(r.Nome()));
                ++letti;
            }
        } catch (const Errore &e) {
            QCOMPARE(e.testo(), QStringLiteral("Errore di lettura del file database"));
            errore = true;
        }
        QCOMPARE(letti, lunghezza / 88);
        QCOMPARE(errore, lunghezza % 88 != 0);

        const qsizetype completi = lunghezza - lunghezza % 88;
        AggiungiPunto(recordNumerato(QStringLiteral("N"), 1));
        const QByteArray dopo = leggiFile(file());
        QCOMPARE(dopo.size(), completi + 88);
        QCOMPARE(dopo.left(completi), dati.left(completi));
    }
}

void TestDatabase::scritturaFallita_data()
{
    QTest::addColumn<int>("completi");
    QTest::addColumn<int>("coda");
    QTest::addColumn<int>("spazio"); // bytes the disk still takes past the end

    QTest::newRow("disco pieno") << 3 << 0 << 0;
    QTest::newRow("a metà record") << 3 << 0 << 40;
    QTest::newRow("manca un byte") << 1 << 0 << 87;
    QTest::newRow("dopo una coda tagliata") << 2 << 30 << 10;
}

// A write that stops part-way (the file size limit acts as a full disk)
// reports the error and leaves the file exactly as it was.
void TestDatabase::scritturaFallita()
{
    QFETCH(int, completi);
    QFETCH(int, coda);
    QFETCH(int, spazio);

    QStringList nomi;
    for (int i = 0; i < completi; ++i)
        nomi << QStringLiteral("R%1").arg(i);
    const QByteArray prima = scriviRecord(nomi) + QByteArray(coda, '\x5a');
    scriviFile(file(), prima);

    QString errore;
    {
        LimiteFile limite(rlim_t(prima.size() + spazio));
        try {
            AggiungiPunto(recordNumerato(QStringLiteral("Nuovo"), 5));
        } catch (const Errore &e) {
            errore = e.testo();
        }
    }
    QCOMPARE(errore, QStringLiteral("Errore di scrittura del file database: il file è rimasto com'era"));
    QCOMPARE(leggiFile(file()), prima);
    QVERIFY(m_avvisi.isEmpty());

    AggiungiPunto(recordNumerato(QStringLiteral("Nuovo"), 5));
    QCOMPARE(QFileInfo(file()).size(), (completi + 1) * 88);
}

void TestDatabase::aperturaImpossibile_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("aperto da questo processo") << "aperto";
    QTest::newRow("cartella mancante") << "cartella";
    QTest::newRow("al suo posto una cartella") << "directory";
    QTest::newRow("sola lettura") << "solalettura";
}

// Every routine reports the open failure once, returns normally and
// changes nothing; the next operation works once the cause is gone.
void TestDatabase::aperturaImpossibile()
{
    QFETCH(QString, caso);

    const QByteArray prima = scriviRecord({QStringLiteral("A"), QStringLiteral("B")});
    std::unique_ptr<FileDatabase> tenuto;
    if (caso == QLatin1String("aperto")) {
        tenuto = ApriDatabase();
        QVERIFY(tenuto);
    } else if (caso == QLatin1String("cartella")) {
        database::impostaCartella(m_dir->filePath(QStringLiteral("manca")));
    } else if (caso == QLatin1String("directory")) {
        database::impostaCartella(m_dir->filePath(QStringLiteral("sotto")));
        QVERIFY(QDir().mkpath(file()));
    } else {
        if (geteuid() == 0)
            QSKIP("root writes read-only files all the same");
        QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner));
    }

    QVERIFY(!ApriDatabase());
    QVERIFY(m_avvisi.isEmpty());
    AggiungiPunto(recordNumerato(QStringLiteral("C"), 2));
    CancellaPunto(QStringLiteral("A"));
    TRecordPunto trovato;
    QVERIFY(!CercaPunto(QStringLiteral("A"), trovato));
    const QString testo = QString::fromLatin1(TestoErroreApertura);
    QCOMPARE(m_avvisi, (QStringList{testo, testo, testo}));

    if (caso == QLatin1String("aperto")) {
        QCOMPARE(leggiFile(file()), prima);
        tenuto.reset();
        QVERIFY(CercaPunto(QStringLiteral("A"), trovato));
        QCOMPARE(m_avvisi.size(), 3);
    }
}

void TestDatabase::nonFileRegolare_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("dispositivo") << "dispositivo";
}

// A pipe in the file's place once blocked the open for ever, a device was
// read until memory ran out: every routine refuses it at once with a clear
// error and leaves it as it was.
void TestDatabase::nonFileRegolare()
{
    QFETCH(QString, caso);
    const QByteArray nome = QFile::encodeName(file());
    if (caso == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(nome.constData(), 0600), 0);
    else
        QCOMPARE(::symlink("/dev/zero", nome.constData()), 0);

    auto rifiuta = [&](const std::function<void()> &operazione) {
        try {
            operazione();
            QFAIL("accepted");
        } catch (const Errore &e) {
            QVERIFY2(e.testo().contains(QStringLiteral("non è un file regolare")) && e.testo().contains(file()),
                     qPrintable(e.testo()));
        }
    };
    rifiuta([] { ApriDatabase(); });
    rifiuta([] { AggiungiPunto(recordNumerato(QStringLiteral("A"), 1)); });
    rifiuta([] { CancellaPunto(QStringLiteral("A")); });
    rifiuta([] {
        TRecordPunto r;
        CercaPunto(QStringLiteral("A"), r);
    });
    QVERIFY(m_avvisi.isEmpty());
    struct stat st;
    QCOMPARE(::lstat(nome.constData(), &st), 0);
    QVERIFY(caso == QLatin1String("pipe") ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
}

void TestDatabase::datiSuDiscoPrimaDelTaglio_data()
{
    QTest::addColumn<QString>("operazione");
    QTest::addColumn<QStringList>("chiamate");
    QTest::newRow("aggiunta") << "aggiungi" << QStringList{"write", "fdatasync"};
    // The last record moved over the first reaches the disk before the cut,
    // so a power failure cannot keep the cut and lose the record; the cut is
    // on the disk before the deletion counts as done.
    QTest::newRow("cancella il primo") << "A" << QStringList{"write", "fdatasync", "ftruncate", "fdatasync"};
    // Nothing to move: only the cut.
    QTest::newRow("cancella l'ultimo") << "C" << QStringList{"ftruncate", "fdatasync"};
    // The journal (contents, then its name) is on the disk before the file
    // changes; the records are, before the journal goes; its removal is,
    // before the append counts as done.
    QTest::newRow("importazione") << "importa" << QStringList{"write",     "fsync",  "fsync cartella", "write",
                                                              "fdatasync", "unlink", "fsync cartella"};
    // A new file's name is on the disk before anything goes into it.
    QTest::newRow("creazione") << "crea" << QStringList{"fsync cartella", "write", "fdatasync"};
}

void TestDatabase::datiSuDiscoPrimaDelTaglio()
{
    QFETCH(QString, operazione);
    QFETCH(QStringList, chiamate);
    if (operazione != QLatin1String("crea"))
        scriviRecord({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    registro::inizia();
    if (operazione == QLatin1String("aggiungi") || operazione == QLatin1String("crea"))
        AggiungiPunto(recordNumerato(QStringLiteral("D"), 3));
    else if (operazione == QLatin1String("importa"))
        AggiungiPunti({recordNumerato(QStringLiteral("D"), 3), recordNumerato(QStringLiteral("E"), 4)});
    else
        CancellaPunto(operazione);
    QCOMPARE(registro::viste(), chiamate);
    const qint64 attesa = operazione == QLatin1String("crea")       ? 88
                          : operazione == QLatin1String("importa")  ? 5 * 88
                          : operazione == QLatin1String("aggiungi") ? 4 * 88
                                                                    : 2 * 88;
    QCOMPARE(QFileInfo(file()).size(), attesa);
    QVERIFY(!QFile::exists(file() + QStringLiteral(".giornale")));
}

void TestDatabase::guastoIniettato_data()
{
    QTest::addColumn<QString>("operazione");
    QTest::addColumn<QString>("chiamata");
    QTest::addColumn<int>("volta"); // which call of that name fails, from 1
    QTest::newRow("importazione: scrittura del giornale") << "importa"
                                                          << "write" << 1;
    QTest::newRow("importazione: sync del giornale") << "importa"
                                                     << "fsync" << 1;
    QTest::newRow("importazione: sync della cartella del giornale") << "importa"
                                                                    << "fsync cartella" << 1;
    QTest::newRow("importazione: scrittura dei record") << "importa"
                                                        << "write" << 2;
    QTest::newRow("importazione: sync dei record") << "importa"
                                                   << "fdatasync" << 1;
    QTest::newRow("importazione: rimozione del giornale") << "importa"
                                                          << "unlink" << 1;
    QTest::newRow("importazione: sync della rimozione") << "importa"
                                                        << "fsync cartella" << 2;
    QTest::newRow("aggiunta: sync") << "aggiungi"
                                    << "fdatasync" << 1;
    QTest::newRow("cancella: sync del record spostato") << "A"
                                                        << "fdatasync" << 1;
    QTest::newRow("cancella: taglio") << "A"
                                      << "ftruncate" << 1;
    QTest::newRow("cancella: sync del taglio") << "A"
                                               << "fdatasync" << 2;
    QTest::newRow("cancella l'ultimo: sync del taglio") << "C"
                                                        << "fdatasync" << 1;
}

// A failed write, sync, cut or journal step shows "Errore di scrittura del file database: il file è rimasto com'era"
// and leaves the file exactly as it was, with no journal behind.
void TestDatabase::guastoIniettato()
{
    QFETCH(QString, operazione);
    QFETCH(QString, chiamata);
    QFETCH(int, volta);
    const QByteArray prima = scriviRecord({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    registro::inizia();
    registro::fallisce = chiamata.toStdString();
    registro::fallisceDopo = volta - 1;
    registro::errore = EIO;
    QString errore;
    try {
        if (operazione == QLatin1String("aggiungi"))
            AggiungiPunto(recordNumerato(QStringLiteral("D"), 3));
        else if (operazione == QLatin1String("importa"))
            AggiungiPunti({recordNumerato(QStringLiteral("D"), 3), recordNumerato(QStringLiteral("E"), 4)});
        else
            CancellaPunto(operazione);
    } catch (const Errore &e) {
        errore = e.testo();
    }
    const QStringList chiamate = registro::viste();
    QVERIFY2(registro::fallisce.empty(), qPrintable(chiamate.join(QLatin1Char(','))));
    QCOMPARE(errore, QStringLiteral("Errore di scrittura del file database: il file è rimasto com'era"));
    QCOMPARE(leggiFile(file()), prima);
    // A journal that could not be removed names the file as it is: the next
    // opening finds nothing to undo and removes it.
    QCOMPARE(QFile::exists(file() + QStringLiteral(".giornale")), chiamata == QLatin1String("unlink"));
    QVERIFY(LeggiPunti());
    QCOMPARE(leggiFile(file()), prima);
    QVERIFY(!QFile::exists(file() + QStringLiteral(".giornale")));
    QVERIFY(m_avvisi.isEmpty());
}

void TestDatabase::giornaleLasciato_data()
{
    QTest::addColumn<int>("coda");     // bytes of a cut-short record before the append
    QTest::addColumn<int>("aggiunti"); // whole records the append got on the disk
    QTest::addColumn<int>("taglio");   // bytes of a record it cut short
    QTest::addColumn<bool>("valido");  // the journal itself complete
    QTest::newRow("a metà, record tagliato") << 0 << 700 << 40 << true;
    QTest::newRow("nulla ancora scritto") << 0 << 0 << 0 << true;
    QTest::newRow("tutto scritto, giornale ancora lì") << 0 << 1000 << 0 << true;
    QTest::newRow("sopra una coda tagliata") << 30 << 5 << 12 << true;
    QTest::newRow("giornale tagliato") << 0 << 0 << 0 << false;
}

// A journal left by an append a crash cut short: the next opening, by any
// routine, rolls the append back before it does anything else, and the
// journal goes.
void TestDatabase::giornaleLasciato()
{
    QFETCH(int, coda);
    QFETCH(int, aggiunti);
    QFETCH(int, taglio);
    QFETCH(bool, valido);
    const QByteArray prima =
        scriviRecord({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) + QByteArray(coda, '\x5a');
    scriviFile(file(), prima);

    // The journal as an append writes it: a real one, left behind by an
    // append whose removal of it failed (the append itself undone).
    registro::inizia();
    registro::fallisce = "unlink";
    std::vector<TRecordPunto> nuovi;
    for (int i = 0; i < 1000; ++i)
        nuovi.push_back(recordNumerato(QStringLiteral("N%1").arg(i), i));
    QVERIFY_THROWS_EXCEPTION(Errore, AggiungiPunti(nuovi));
    registro::viste();
    const QString nomeGiornale = file() + QStringLiteral(".giornale");
    QVERIFY(QFile::exists(nomeGiornale));
    QByteArray giornale = leggiFile(nomeGiornale);
    if (!valido)
        giornale.chop(3);
    scriviFile(nomeGiornale, giornale);

    // What the crash left: the file's complete records, then some of the
    // new ones and a cut-short one (over the old tail, as the append writes).
    QByteArray lasciato = prima.left(prima.size() - coda);
    for (int i = 0; i < aggiunti; ++i)
        lasciato += byteDi(nuovi[std::size_t(i)]);
    if (taglio > 0)
        lasciato += byteDi(nuovi[std::size_t(aggiunti)]).left(taglio);
    if (valido)
        scriviFile(file(), lasciato);
    else
        scriviFile(file(), prima);

    QVERIFY(ApriDatabase());
    QCOMPARE(leggiFile(file()), prima);
    QVERIFY(!QFile::exists(nomeGiornale));
    AggiungiPunto(recordNumerato(QStringLiteral("D"), 3));
    QCOMPARE(leggiFile(file()), prima.left(3 * 88) + byteDi(recordNumerato(QStringLiteral("D"), 3)));
}

void TestDatabase::giornaleEstraneo_data()
{
    // What stands beside a journal left by an append of 100 records to a
    // database of 1,000: a backup copied back over the file, or another
    // file put in its place.
    QTest::addColumn<int>("record");        // records of the file found
    QTest::addColumn<QString>("come");      // "copiato" over it, "rinominato" into place
    QTest::addColumn<QString>("contenuto"); // "stessi" records as the journal's database, or "altri"
    QTest::addColumn<QString>("motivo");
    QTest::newRow("più lungo dell'aggiunta") << 101000 << "copiato"
                                             << "stessi"
                                             << "lungo";
    QTest::newRow("più corto di prima") << 10 << "copiato"
                                        << "stessi"
                                        << "lungo";
    QTest::newRow("stessa lunghezza, altri record") << 1050 << "copiato"
                                                    << "altri"
                                                    << "precedono";
    QTest::newRow("aggiunta completa, altri record dopo") << 1100 << "copiato"
                                                          << "stessi"
                                                          << "dopo";
    QTest::newRow("un altro file al suo posto") << 1050 << "rinominato"
                                                << "stessi"
                                                << "altro file";
}

// A journal that belongs to another file is never applied: the file stays
// exactly as found, the journal is set aside under a name of its own, and
// the message names both.
void TestDatabase::giornaleEstraneo()
{
    QFETCH(int, record);
    QFETCH(QString, come);
    QFETCH(QString, contenuto);
    QFETCH(QString, motivo);
    QByteArray base;
    for (int i = 0; i < 1000; ++i)
        base += byteDi(recordNumerato(QStringLiteral("B%1").arg(i), i));
    scriviFile(file(), base);
    registro::inizia();
    registro::fallisce = "unlink";
    std::vector<TRecordPunto> nuovi;
    for (int i = 0; i < 100; ++i)
        nuovi.push_back(recordNumerato(QStringLiteral("N%1").arg(i), i));
    QVERIFY_THROWS_EXCEPTION(Errore, AggiungiPunti(nuovi));
    registro::viste();
    const QString nomeGiornale = file() + QStringLiteral(".giornale");
    QVERIFY(QFile::exists(nomeGiornale));

    QByteArray trovato;
    for (int i = 0; i < record; ++i)
        trovato += byteDi(
            recordNumerato(QStringLiteral("%1%2").arg(contenuto == QLatin1String("altri") ? "X" : "B").arg(i), i));
    if (come == QLatin1String("copiato")) {
        scriviFile(file(), trovato);
    } else {
        scriviFile(file() + QStringLiteral(".nuovo"), trovato);
        QVERIFY(::rename(QFile::encodeName(file() + QStringLiteral(".nuovo")).constData(),
                         QFile::encodeName(file()).constData()) == 0);
    }
    if (come == QLatin1String("copiato") && record == 1050) {
        // Same length as a half-done append, but other records before it.
        trovato = byteDi(recordNumerato(QStringLiteral("X"), 0)) + trovato.mid(88);
        scriviFile(file(), trovato);
    }

    const auto letti = LeggiPunti();
    QVERIFY(letti);
    QCOMPARE(qint64(letti->size()), qint64(record));
    QCOMPARE(leggiFile(file()), trovato);
    QVERIFY(!QFile::exists(nomeGiornale));
    const QStringList messi = QFileInfo(file()).dir().entryList({QStringLiteral("*.giornale.scartato-*")});
    QCOMPARE(messi.size(), 1);
    QCOMPARE(m_avvisi.size(), 1);
    QVERIFY2(m_avvisi[0].contains(QDir::toNativeSeparators(file())) && m_avvisi[0].contains(messi[0]) &&
                 m_avvisi[0].contains(motivo),
             qPrintable(m_avvisi[0]));
    m_avvisi.clear();
    // Set aside once: the next opening says nothing more.
    QVERIFY(LeggiPunti());
    QVERIFY(m_avvisi.isEmpty());
}

// Two copies import the same points at once: each name is added once,
// whichever copy gets the file first; the other leaves them all out.
void TestDatabase::importazioniInsieme()
{
    const int n = 5000;
    const QByteArray prima = scriviRecord({QStringLiteral("A"), QStringLiteral("I7")});
    QProcess *uno = avvia({QStringLiteral("importaNuovi"), QString::number(n)}, m_dir->path());
    QProcess *due = avvia({QStringLiteral("importaNuovi"), QString::number(n)}, m_dir->path());
    qlonglong saltati = 0;
    for (QProcess *p : {uno, due}) {
        QVERIFY(p->waitForFinished(60000));
        const QByteArray uscita = p->readAllStandardOutput();
        const qsizetype i = uscita.indexOf("saltati ");
        QVERIFY2(i >= 0, uscita.constData());
        saltati += uscita.mid(i + 8).trimmed().toLongLong();
    }
    // "I7" was there before both.
    QCOMPARE(saltati, qlonglong(n + 1));
    const auto letti = LeggiPunti();
    QVERIFY(letti);
    QCOMPARE(qsizetype(letti->size()), qsizetype(n + 1));
    QSet<QString> nomi;
    for (const TRecordPunto &r : *letti)
        nomi.insert(r.Nome());
    QCOMPARE(nomi.size(), n + 1);
    QVERIFY(leggiFile(file()).startsWith(prima));

    // The one-copy case, for the names it leaves out.
    QStringList fuori;
    QVERIFY(
        AggiungiPuntiNuovi({recordNumerato(QStringLiteral("A"), 9), recordNumerato(QStringLiteral("Z"), 9)}, fuori));
    QCOMPARE(fuori, QStringList{QStringLiteral("A")});
    QCOMPARE(qsizetype(LeggiPunti()->size()), qsizetype(n + 2));
}

// An import of 100,000 points killed at random moments: the database holds
// afterwards either its records as they were or those and every new one,
// never part of the batch, once any routine has opened it.
void TestDatabase::importazioneInterrotta()
{
    const int n = 100000;
    const int prove = 100;
    const QByteArray prima = scriviRecord({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QByteArray nuovi;
    for (int i = 0; i < n; ++i)
        nuovi += byteDi(recordNumerato(QStringLiteral("I%1").arg(i), i));

    // How long a whole append takes, from the moment the helper is ready.
    QProcess *intero = avvia({QStringLiteral("importa"), QString::number(n)}, m_dir->path());
    QVERIFY(intero->waitForReadyRead(10000));
    QElapsedTimer t;
    t.start();
    QVERIFY(intero->waitForFinished(60000));
    const qint64 durata = std::max<qint64>(t.elapsed(), 5);
    QCOMPARE(leggiFile(file()), prima + nuovi);

    int restaPrima = 0, tutti = 0, lasciatoGiornale = 0, strappati = 0;
    for (int i = 0; i < prove; ++i) {
        scriviFile(file(), prima);
        QProcess *p = avvia({QStringLiteral("importa"), QString::number(n)}, m_dir->path());
        QVERIFY(p->waitForReadyRead(10000));
        const int attesa = int(QRandomGenerator::global()->bounded(durata + durata / 4));
        if (!p->waitForFinished(attesa)) {
            ::kill(pid_t(p->processId()), SIGKILL);
            QVERIFY(p->waitForFinished(10000));
        }
        delete p;
        const qint64 lunghezza = QFileInfo(file()).size();
        if (QFile::exists(file() + QStringLiteral(".giornale")))
            ++lasciatoGiornale;
        if (lunghezza != prima.size() && lunghezza != prima.size() + nuovi.size())
            ++strappati;
        // Any routine's opening puts things right first.
        const auto letti = LeggiPunti();
        QVERIFY(letti);
        const QByteArray dopo = leggiFile(file());
        QVERIFY2(dopo == prima || dopo == prima + nuovi,
                 qPrintable(QStringLiteral("prova %1: %2 byte").arg(i).arg(dopo.size())));
        QCOMPARE(qint64(letti->size()) * 88, dopo.size());
        QVERIFY(!QFile::exists(file() + QStringLiteral(".giornale")));
        ++(dopo == prima ? restaPrima : tutti);
    }
    qInfo("%d imports of %d points killed within %lld ms: %d left the database as it was, %d fully appended; "
          "%d had left the file part-appended and %d a journal, all rolled back on the next opening",
          prove, n, durata, restaPrima, tutti, strappati, lasciatoGiornale);
    QVERIFY(restaPrima > 0);
    QCOMPARE(m_avvisi, QStringList());
}

// The lock holds between running copies, both ways, and lets go as soon
// as the holder closes.
void TestDatabase::bloccoTraProcessi()
{
    const QByteArray prima = scriviRecord({QStringLiteral("A")});

    // Another copy holds the file: this one is refused.
    QProcess *tiene = avvia({QStringLiteral("tieni")}, m_dir->path());
    QVERIFY(tiene->waitForReadyRead(10000));
    QCOMPARE(tiene->readLine().trimmed(), QByteArray("aperto"));
    AggiungiPunto(recordNumerato(QStringLiteral("B"), 1));
    QCOMPARE(m_avvisi, QStringList{QString::fromLatin1(TestoErroreApertura)});
    QCOMPARE(leggiFile(file()), prima);
    tiene->closeWriteChannel();
    QVERIFY(tiene->waitForFinished(10000));
    AggiungiPunto(recordNumerato(QStringLiteral("B"), 1));
    QCOMPARE(m_avvisi.size(), 1);
    QCOMPARE(QFileInfo(file()).size(), 2 * 88);

    // This copy holds the file: the other is refused, then succeeds.  A
    // process started meanwhile must not inherit the lock and keep it.
    auto f = ApriDatabase();
    QVERIFY(f);
    QProcess *aggiunge = avvia({QStringLiteral("aggiungi"), QStringLiteral("C")}, m_dir->path());
    QVERIFY(aggiunge->waitForFinished(10000));
    QCOMPARE(aggiunge->readAllStandardOutput().trimmed(), QByteArray("rifiutato"));
    tiene = avvia({QStringLiteral("tieni")}, m_dir->path());
    QVERIFY(tiene->waitForReadyRead(10000));
    QCOMPARE(tiene->readLine().trimmed(), QByteArray("rifiutato"));
    f.reset();
    QVERIFY(ApriDatabase());
    tiene->closeWriteChannel();
    QVERIFY(tiene->waitForFinished(10000));
    aggiunge = avvia({QStringLiteral("aggiungi"), QStringLiteral("C")}, m_dir->path());
    QVERIFY(aggiunge->waitForFinished(10000));
    QCOMPARE(aggiunge->readAllStandardOutput().trimmed(), QByteArray("ok"));
    QCOMPARE(QFileInfo(file()).size(), 3 * 88);
}

// Three copies append and delete on one file at once.  Each operation
// either works or is refused with the open error, and the file ends holding
// exactly the records whose append worked and whose deletion did not, each
// one intact.
void TestDatabase::processiInsieme()
{
    const int n = 1500;
    const QStringList tag{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QList<QProcess *> processi;
    for (const QString &t : tag)
        processi << avvia({QStringLiteral("gara"), t, QString::number(n)}, m_dir->path());

    QMap<QString, int> attesi; // name -> number
    int rifiuti = 0;
    for (int k = 0; k < processi.size(); ++k) {
        QProcess *p = processi[k];
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QList<QByteArray> righe = p->readAllStandardOutput().split('\n');
        int operazioni = 0;
        for (const QByteArray &riga : righe) {
            if (riga.isEmpty())
                continue;
            const QList<QByteArray> c = riga.split(' ');
            QCOMPARE(c.size(), 3);
            const int i = c[1].toInt();
            const QString nome = tag[k] + QString::number(i);
            ++operazioni;
            if (c[2] == "no") {
                ++rifiuti;
                continue;
            }
            QCOMPARE(c[2], QByteArray("ok"));
            if (c[0] == "A")
                attesi.insert(nome, i);
            else
                attesi.remove(nome);
        }
        QCOMPARE(operazioni, n + n / 2);
    }
    qInfo("%d of %d operations met the file held by another copy", rifiuti, int(tag.size()) * (n + n / 2));

    const QByteArray dati = leggiFile(file());
    QCOMPARE(dati.size() % 88, 0);
    QMap<QString, int> trovati;
    for (qsizetype pos = 0; pos < dati.size(); pos += 88) {
        const TRecordPunto r = recordDaByte(dati.mid(pos, 88));
        QVERIFY2(attesi.contains(r.Nome()), qPrintable(r.Nome()));
        QVERIFY(!trovati.contains(r.Nome()));
        QCOMPARE(byteDi(r), byteDi(recordNumerato(r.Nome(), attesi.value(r.Nome()))));
        trovati.insert(r.Nome(), 0);
    }
    QCOMPARE(trovati.size(), attesi.size());
}

// Without a folder set, the file is the one beside the running executable,
// wherever the working directory is.
void TestDatabase::cartellaEseguibile()
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString lavoro = m_dir->filePath(QStringLiteral("lavoro"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(lavoro));
    const QString copia = bin + QStringLiteral("/tst_database");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copia));

    QProcess p;
    p.setWorkingDirectory(lavoro);
    p.start(copia,
            {QStringLiteral("aiutante"), QStringLiteral("-"), QStringLiteral("aggiungi"), QStringLiteral("Qui")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("ok"));
    QCOMPARE(leggiFile(bin + QStringLiteral("/Database.zqpt")), byteDi(recordNumerato(QStringLiteral("Qui"), 1)));
    QVERIFY(QDir(lavoro).isEmpty());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "aiutante") == 0)
        return aiutante(argc, argv);
    QCoreApplication app(argc, argv);
    TestDatabase t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_database.moc"
