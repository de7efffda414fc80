// The database grid's model on its own: records in, texts out, and the two
// sorts against the exchange sort the window was designed with.  Qt's model
// tester watches every change.
#include "database/ModelloGriglia.h"
#include "OrdinaAScambi.h"
#include "PuntiSuFile.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// A record straight from bytes: the name's and the note's length bytes are
// taken as given, even past their fields' capacity (a damaged file).
TRecordPunto recordGrezzo(const QByteArray &nome, int lunghezzaNome, double x, double y, int foglio,
                          const QByteArray &note, int lunghezzaNote)
{
    TRecordPunto r;
    r.byte[0] = static_cast<std::uint8_t>(lunghezzaNome);
    std::memcpy(r.byte.data() + 1, nome.constData(), std::min<qsizetype>(nome.size(), 20));
    r.setX(x);
    r.setY(y);
    r.setFoglio(static_cast<std::uint8_t>(foglio));
    r.byte[41] = static_cast<std::uint8_t>(lunghezzaNote);
    std::memcpy(r.byte.data() + 42, note.constData(), std::min<qsizetype>(note.size(), 40));
    return r;
}

QList<QStringList> righe(const ModelloGriglia &m)
{
    QList<QStringList> tutte;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList riga;
        for (int c = 0; c < m.columnCount(); ++c)
            riga << m.index(r, c).data().toString();
        tutte << riga;
    }
    return tutte;
}

} // namespace

class TestModelloGriglia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void senzaRecordUnaRigaVuota();
    void celleDeiRecord();
    void ordinamentiComeAScambi_data();
    void ordinamentiComeAScambi();
    void ordineERicarica();

private:
    std::unique_ptr<ModelloGriglia> m_modello;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestModelloGriglia::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void TestModelloGriglia::init()
{
    m_tester.reset();
    m_modello = std::make_unique<ModelloGriglia>(nullptr);
    m_tester = std::make_unique<QAbstractItemModelTester>(m_modello.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestModelloGriglia::senzaRecordUnaRigaVuota()
{
    const QList<QStringList> vuota{QStringList(5)};
    QCOMPARE(righe(*m_modello), vuota);
    m_modello->impostaRecord(byteDi(TRecordPunto()) + byteDi(TRecordPunto()));
    QCOMPARE(m_modello->rowCount(), 2);
    m_modello->impostaRecord({});
    QCOMPARE(m_modello->numeroRecord(), 0);
    QCOMPARE(righe(*m_modello), vuota);
    m_modello->ordinaPerNome();
    m_modello->ordinaPerFoglio();
    QCOMPARE(righe(*m_modello), vuota);
}

void TestModelloGriglia::celleDeiRecord()
{
    const QByteArray nome20 = "ABCDEFGHIJKLMNOPQRST";
    const QByteArray note40 = QByteArray(40, 'n');
    const TRecordPunto r1 = recordGrezzo("P\xe8 1", 4, 1234.5, -12.3456, 7, "nota", 4);
    // Length bytes beyond the fields: the texts stop at the fields' ends.
    const TRecordPunto r2 = recordGrezzo(nome20, 200, 1e-5, 123456789012345.6, 255, note40, 99);
    m_modello->impostaIntestazione({"Nome", "X=Nord", "Y=Est", "Foglio", "Note"});
    m_modello->impostaRecord(byteDi(r1) + byteDi(r2));

    QCOMPARE(m_modello->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Note"));
    QCOMPARE(righe(*m_modello),
             (QList<QStringList>{
                 {QStringLiteral("Pè 1"), "1234,5", "-12,3456", "7", "nota"},
                 {QString::fromLatin1(nome20), "1E-5", "123456789012346", "255", QString::fromLatin1(note40)},
             }));
    QCOMPARE(byteDi(m_modello->record(1)), byteDi(r2));
}

void TestModelloGriglia::ordinamentiComeAScambi_data()
{
    QTest::addColumn<quint32>("seme");
    QTest::addColumn<QString>("ordini");
    for (quint32 seme : {7u, 8u}) {
        for (const char *ordini : {"nome", "foglio", "nome foglio", "foglio nome", "nome nome"})
            QTest::addRow("%s, seme %u", ordini, seme) << seme << QString::fromLatin1(ordini);
    }
}

// Names built to reach every branch of the name order: long common
// prefixes (past the first eight bytes, with longer names among them or not), the bytes around a-z, bytes above
// 127, a zero byte, names that begin other names, and length bytes past the
// field; few sheets, so that most keys tie.
void TestModelloGriglia::ordinamentiComeAScambi()
{
    QFETCH(quint32, seme);
    QFETCH(QString, ordini);
    // A prefix and the most characters after it: the "Stazione" names tie on
    // their first eight bytes and end within the next eight.
    static const std::pair<QByteArray, int> prefissi[] = {
        {"", 12},          {"", 12},           {"PuntoTrig", 12}, {"PUNTOTRIG", 12},
        {"puntotrig", 12}, {"PuntoTrigA", 12}, {"Stazione", 6},   {"STAZIONE", 6},
    };
    static const QByteArray lettere("aAzZ`{@[1\x80\xe8\xc8\x9d", 13);
    QRandomGenerator caso(seme);
    QByteArray record;
    for (int i = 0; i < 400; ++i) {
        const auto &[prefisso, coda] = prefissi[caso.bounded(int(std::size(prefissi)))];
        QByteArray nome = prefisso;
        for (int k = caso.bounded(coda + 1); k > 0; --k)
            nome += caso.bounded(30) == 0 ? '\0' : lettere[caso.bounded(lettere.size())];
        nome.truncate(20);
        const int lunghezza = coda > 6 && caso.bounded(20) == 0 ? 21 + caso.bounded(200) : int(nome.size());
        if (lunghezza > nome.size())
            nome = nome.leftJustified(20, 'q');
        const QByteArray nota = "n" + QByteArray::number(i);
        record += byteDi(recordGrezzo(nome, lunghezza, i, -i, caso.bounded(4) * 85, nota, int(nota.size())));
    }
    m_modello->impostaRecord(record);

    QList<QStringList> attese = righe(*m_modello);
    for (const QString &ordine : ordini.split(QLatin1Char(' '))) {
        if (ordine == QLatin1String("nome")) {
            m_modello->ordinaPerNome();
            ordinaAScambi(attese, nomeMaggiore);
        } else {
            m_modello->ordinaPerFoglio();
            ordinaAScambi(attese, foglioMaggiore);
        }
        QCOMPARE(righe(*m_modello), attese);
    }
}

void TestModelloGriglia::ordineERicarica()
{
    // Sheets in the opposite order to the file's.
    QByteArray record;
    for (int i = 0; i < 3; ++i)
        record += byteDi(recordGrezzo("R" + QByteArray::number(i), 2, i, i, 3 - i, "", 0));
    m_modello->impostaRecord(record);
    m_modello->ordinaPerFoglio();
    QCOMPARE(m_modello->cella(0, 0), QStringLiteral("R2"));
    QCOMPARE(m_modello->cella(2, 0), QStringLiteral("R0"));
    QCOMPARE(m_modello->record(0).X(), 2.0);

    // A reload shows the records in the order given, whatever the sorts did.
    m_modello->impostaRecord(record);
    QCOMPARE(m_modello->cella(0, 0), QStringLiteral("R0"));
    QCOMPARE(m_modello->cella(2, 0), QStringLiteral("R2"));
}

QTEST_GUILESS_MAIN(TestModelloGriglia)
#include "tst_modellogriglia.moc"
