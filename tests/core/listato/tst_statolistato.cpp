/*
 * Checks the state behind a survey listing through its return values, its exceptions and the
 * recovery file it leaves on disk. Each StatoListato receives the path of its recovery copy as a
 * function, so two of them can work on one file as successive sessions would. The temporary folder
 * is shared by the whole test object, which is why init clears the copy and sets the number format
 * before each test and each data row. The deletion and recovery-text rules are static functions,
 * tested from data tables without any state.
 */
#include "base/Errore.h"
#include "listato/Listato.h"
#include "listato/StatoListato.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using listato::StatoListato;

// The listing's rules without a window: what "Nuovo Punto", "Elimina riga",
// "Apri" and the recovery copy do to a listing's state.
class TestStatoListato : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void unaStazionePerListato();
    void soloUnPuntoCalcolato();
    void daEliminare_data();
    void daEliminare();
    void copiaDiRecupero();
    void copiaNonScritta();
    void fileVuotoRifiutato();
    void testoRecupero_data();
    void testoRecupero();

private:
    QTemporaryDir m_dir;
    // The subfolder is not created here: cambiato has to make it on its first write.
    QString recupero() const { return m_dir.filePath(QStringLiteral("zeqombrex/recupero.zeqcp")); }
};

// Qt Test runs this before each test function and each data row. The Italian locale gives the
// decimal comma that expected texts such as "10,000" rely on; removing a copy that does not exist
// merely returns false.
void TestStatoListato::init()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QFile::remove(recupero());
}

void TestStatoListato::unaStazionePerListato()
{
    StatoListato s([this] { return recupero(); });
    const QString base = listato::rigaStazione(QStringLiteral("S1"), 10, 20);
    // Same name, but X is 0.001 m away: the comparison must rest on the coordinates as well as on
    // the name.
    const QString altra = listato::rigaStazione(QStringLiteral("S1"), 10.001L, 20);
    QCOMPARE(s.rifiutoAltraStazione(altra), QString()); // no station line yet: any station starts it

    const QString p1 = listato::rigaPuntoPolare(QStringLiteral("1"), QStringLiteral("5,000"), QStringLiteral("0,0000"));
    QCOMPARE(s.righeNuovoPunto(base, p1), (QStringList{base, listato::rigaSeparatore(), p1}));
    // righeNuovoPunto returns the lines to append and also remembers the station line, which is
    // what makes the next call leave it out.
    QCOMPARE(s.RigaStazione, base);
    // The second point of the same station: no second station line.
    QCOMPARE(s.righeNuovoPunto(base, p1), (QStringList{listato::rigaSeparatore(), p1}));

    // A millimetre elsewhere is another station, and both are named.
    QCOMPARE(s.rifiutoAltraStazione(base), QString());
    const QString rifiuto = s.rifiutoAltraStazione(altra);
    QVERIFY(rifiuto.startsWith(QStringLiteral("Il punto non è stato aggiunto: il listato è della stazione "
                                              "\"S1\" (X=Nord 10,000; Y=Est 20,000), i campi della stazione "
                                              "indicano la stazione \"S1\" (X=Nord 10,001; Y=Est 20,000).")));
    // A name carrying place markers comes through as typed.
    const QString strana = listato::rigaStazione(QStringLiteral("%2 e %1"), 1, 2);
    // If the message were built with chained arg() calls, a "%2" inside the name would be filled
    // by the next argument; this name shows that it is not.
    QVERIFY(s.rifiutoAltraStazione(strana).contains(QStringLiteral("\"%2 e %1\" (X=Nord 1,000; Y=Est 2,000)")));

    // Emptying the listing forgets its station, so the station refused above is accepted again.
    s.svuotato();
    QVERIFY(s.RigaStazione.isEmpty());
    QCOMPARE(s.rifiutoAltraStazione(altra), QString());
}

void TestStatoListato::soloUnPuntoCalcolato()
{
    StatoListato s([this] { return recupero(); });
    // From (1, 2) to (3, 4) both differences are 2: the distance is √8 = 2,828 and the azimuth 50
    // gon. Results count among the compared fields too.
    const QStringList campi{QStringLiteral("1"), QStringLiteral("2"),     QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("2,828"), QStringLiteral("50,0000")};
    QVERIFY(!s.risultatiAttuali(campi)); // nothing computed yet
    s.calcolato(campi, {1, 2});
    QVERIFY(s.risultatiAttuali(campi));
    // The station line is built from the coordinates handed to calcolato, here {1, 2}; the caller
    // supplies the name alone.
    QCOMPARE(s.rigaStazioneCalcolata(QStringLiteral("A")), listato::rigaStazione(QStringLiteral("A"), 1, 2));
    // A field typed into since: the results are no longer its computation.
    QStringList cambiati = campi;
    cambiati[3] = QStringLiteral("4,5");
    QVERIFY(!s.risultatiAttuali(cambiati));
    // A point appended consumes the computation; so do reset fields.
    s.righeNuovoPunto(s.rigaStazioneCalcolata(QStringLiteral("A")), QStringLiteral("p"));
    QVERIFY(!s.risultatiAttuali(campi));
    s.calcolato(campi, {1, 2});
    s.campiAzzerati();
    QVERIFY(!s.risultatiAttuali(campi));
}

// Rows with a refusal carry 0 and 0 for primo and quante, which daEliminare does not compare.
void TestStatoListato::daEliminare_data()
{
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<int>("scelta");
    QTest::addColumn<int>("primo");
    QTest::addColumn<int>("quante");
    QTest::addColumn<QString>("rifiuto");
    const QString sep = listato::rigaSeparatore();
    // Indexes: 0 station, 1 separator, 2 P1, 3 separator, 4 P2. A valid choice therefore runs from
    // 1 to 4, and 5 is the first index past the end.
    const QStringList tre{QStringLiteral("Stazione"), sep, QStringLiteral("P1"), sep, QStringLiteral("P2")};
    const QString nessuna = QStringLiteral("Nessuna riga selezionata: selezionare il punto da eliminare.");
    QTest::newRow("nessuna scelta") << tre << -1 << 0 << 0 << nessuna;
    QTest::newRow("oltre la fine") << tre << 5 << 0 << 0 << nessuna;
    QTest::newRow("stazione") << tre << 0 << 0 << 0
                              << QStringLiteral("La riga della stazione non si può eliminare: ogni punto del "
                                                "listato è misurato da questa stazione.\r\n"
                                                "Per iniziare un listato nuovo usare \"Nuova Stazione\".");
    // Choosing P2 at 4 also takes the separator above it: two lines from 3. The next row goes the
    // other way, from separator 1 down to P1 at 2.
    QTest::newRow("punto col suo separatore") << tre << 4 << 3 << 2 << QString();
    QTest::newRow("separatore col suo punto") << tre << 1 << 1 << 2 << QString();
    QTest::newRow("separatore in fondo, solo")
        << (QStringList{QStringLiteral("Stazione"), sep}) << 1 << 1 << 1 << QString();
    // The line after the chosen separator is another separator, not a point, so one line goes and
    // P keeps the separator directly above it.
    QTest::newRow("separatori di fila") << (QStringList{QStringLiteral("Stazione"), sep, sep, QStringLiteral("P")}) << 1
                                        << 1 << 1 << QString();
    // The line above the point is the station, which must not be taken along as if it were a
    // separator.
    QTest::newRow("riga senza separatore")
        << (QStringList{QStringLiteral("Stazione"), QStringLiteral("P")}) << 1 << 1 << 1 << QString();
}

void TestStatoListato::daEliminare()
{
    QFETCH(QStringList, righe);
    QFETCH(int, scelta);
    const StatoListato::Tratto t = StatoListato::daEliminare(righe, scelta);
    QTEST(t.rifiuto, "rifiuto");
    if (t.rifiuto.isEmpty()) {
        QTEST(t.primo, "primo");
        QTEST(t.quante, "quante");
    }
}

void TestStatoListato::copiaDiRecupero()
{
    StatoListato s([this] { return recupero(); });
    QVERIFY(!s.nonSalvato());
    QCOMPARE(s.righeRecupero(), QStringList()); // no copy: nothing to offer

    // The accented letter makes the comparison below cover the file's text encoding as well.
    const QStringList righe{listato::rigaStazione(QStringLiteral("S"), 1, 2), listato::rigaSeparatore(),
                            QStringLiteral("Punto: è")};
    s.cambiato(righe); // the folder is made on the way
    QVERIFY(s.nonSalvato());
    QCOMPARE(listato::carica(recupero()), righe);

    // Another state over the same copy, as the next session: it gets the lines.
    StatoListato dopo([this] { return recupero(); });
    QCOMPARE(dopo.righeRecupero(), righe);
    // Taking the lines sets the station line from the first of them; after ripristinato the
    // listing counts as unsaved, since its only file is the recovery copy.
    dopo.prendiRighe(righe, recupero());
    dopo.ripristinato();
    QVERIFY(dopo.nonSalvato());
    QCOMPARE(dopo.RigaStazione, righe.first());
    QVERIFY(QFileInfo::exists(recupero())); // kept until saved

    dopo.salvato();
    QVERIFY(!dopo.nonSalvato());
    QVERIFY(!QFileInfo::exists(recupero()));

    // An empty copy is no listing: removed, nothing offered.
    QFile vuoto(recupero());
    // Opening for writing creates a file of zero bytes. QFile makes no folders, so this relies on
    // the one cambiato left behind.
    QVERIFY(vuoto.open(QIODevice::WriteOnly));
    vuoto.close();
    QCOMPARE(s.righeRecupero(), QStringList());
    QVERIFY(!QFileInfo::exists(recupero()));
}

void TestStatoListato::copiaNonScritta()
{
    // The copy's folder cannot be made: a file stands where it should be.
    const QString bloccata = m_dir.filePath(QStringLiteral("bloccata"));
    QFile ostacolo(bloccata);
    QVERIFY(ostacolo.open(QIODevice::WriteOnly));
    ostacolo.close();
    // The path runs through "bloccata" as if it were a folder, so neither the folder nor the copy
    // can be created.
    StatoListato s([&] { return bloccata + QStringLiteral("/zeqombrex/recupero.zeqpc"); });
    try {
        s.cambiato({QStringLiteral("Stazione")});
        // Reached only if cambiato returns normally; QFAIL records the failure and leaves the
        // function.
        QFAIL("la copia non scritta non è stata segnalata");
    } catch (const Errore &e) {
        // The beginning and end of the message are fixed; what stands between the parentheses is
        // left unchecked.
        QVERIFY2(e.testo().startsWith(QStringLiteral("La copia di recupero del listato non è stata scritta (")),
                 qPrintable(e.testo()));
        QVERIFY(e.testo().endsWith(QStringLiteral("): salvare il listato con \"Salva\"")));
    }
    // Still unsaved: the end of the program must ask.
    QVERIFY(s.nonSalvato());
}

void TestStatoListato::fileVuotoRifiutato()
{
    StatoListato s([this] { return recupero(); });
    s.RigaStazione = QStringLiteral("prima");
    try {
        // The "%1" in the path must reach the message unchanged, like the markers in a station
        // name.
        s.prendiRighe({}, QStringLiteral("/tmp/vuoto %1.zeqcp"));
        QFAIL("un file vuoto è stato preso per un listato");
    } catch (const Errore &e) {
        QCOMPARE(e.testo(), QStringLiteral("Il file /tmp/vuoto %1.zeqcp è vuoto: manca la riga della stazione"));
    }
    // A refused file leaves the earlier station in place: the check comes before any change to the
    // state.
    QCOMPARE(s.RigaStazione, QStringLiteral("prima"));
}

void TestStatoListato::testoRecupero_data()
{
    // The singular belongs to 1 alone; zero takes the plural, as in "0 punti".
    QTest::addColumn<int>("punti");
    QTest::addColumn<QString>("quanti");
    QTest::newRow("nessuno") << 0 << "0 punti";
    QTest::newRow("uno") << 1 << "1 punto";
    QTest::newRow("due") << 2 << "2 punti";
}

void TestStatoListato::testoRecupero()
{
    QFETCH(int, punti);
    QFETCH(QString, quanti);
    QStringList righe{QStringLiteral("Stazione: S1;   X=Nord:  1,000;  Y=Est:  2,000")};
    // Each point adds a separator and one line, so two points make five lines in all. The text
    // must count points, not lines.
    for (int i = 0; i < punti; ++i)
        righe << listato::rigaSeparatore() << QStringLiteral("Punto %1").arg(i);
    QCOMPARE(StatoListato::testoRecupero(QStringLiteral("Cartesiane -> Polari"), righe),
             QStringLiteral("È rimasto un listato di \"Cartesiane -> Polari\" non salvato (%1), dalla sessione "
                            "precedente che non è terminata regolarmente.\r\n"
                            "Stazione: S1;   X=Nord:  1,000;  Y=Est:  2,000\r\n"
                            "Ripristinarlo?")
                 .arg(quanti));
}

QTEST_GUILESS_MAIN(TestStatoListato)
#include "tst_statolistato.moc"
