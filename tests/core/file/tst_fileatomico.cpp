#include "PuntiSuFile.h"
#include "RegistroChiamate.h"
#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "listato/Listato.h"
#include "scambio/CsvPunti.h"
#include "scambio/Dxf.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray leggi(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void scrivi(const QString &percorso, const QByteArray &dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(dati), dati.size());
}

// A listing of n points, as "Salva" writes it.
QStringList listatoDi(int n)
{
    QStringList righe{listato::rigaStazione(QStringLiteral("S1"), 100, 200)};
    for (int i = 0; i < n; ++i) {
        righe << listato::rigaSeparatore();
        righe << listato::rigaPuntoCartesiano(QStringLiteral("P%1").arg(i), QString::number(i * 1.5, 'f', 3),
                                              QString::number(-i * 0.25, 'f', 3));
    }
    return righe;
}

std::vector<TRecordPunto> recordDi(int n)
{
    std::vector<TRecordPunto> r;
    r.reserve(n);
    for (int i = 0; i < n; ++i)
        r.push_back(recordNumerato(QStringLiteral("P%1").arg(i), i));
    return r;
}

// The writers of the program that go through the atomic writer, each
// writing a file of about n points.
void scriviCome(const QString &scrittore, const QString &percorso, int n)
{
    if (scrittore == QLatin1String("salva")) {
        listato::salva(percorso, listatoDi(n));
    } else if (scrittore == QLatin1String("csv")) {
        scriviFileAtomico(percorso, csvPunti::esporta(recordDi(n)));
    } else if (scrittore == QLatin1String("dxf")) {
        std::vector<dxf::PuntoDisegno> punti;
        for (int i = 0; i < n; ++i)
            punti.push_back({QStringLiteral("P%1").arg(i), i * 1.5, -i * 0.25});
        scriviFileAtomico(percorso, dxf::disegno(punti));
    } else {
        // A streaming writer, such as the PDF export: many small writes.
        scriviFileAtomico(percorso, [n](QIODevice &uscita) {
            for (int i = 0; i < n; ++i)
                uscita.write(QByteArray::number(i).append('\n'));
        });
    }
}

// The contents the writer gives for n points, written once in full.
QByteArray contenutoDi(const QString &scrittore, int n, const QString &cartella)
{
    const QString p = cartella + QStringLiteral("/atteso-") + scrittore;
    scriviCome(scrittore, p, n);
    return leggi(p);
}

// Runs as a separate process, killed by the tests at random moments:
//   aiutante <writer> <path> <n>
int aiutante(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5)
        return 2;
    // Start-up is over: the kills fall within the writing.
    std::printf("via\n");
    std::fflush(stdout);
    try {
        scriviCome(a[2], a[3], a[4].toInt());
    } catch (const Errore &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Files the writer left in the folder other than the ones named.
QStringList altriFile(const QString &cartella, const QStringList &noti)
{
    QStringList altri;
    const auto voci = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &v : voci)
        if (!noti.contains(v))
            altri << v;
    return altri;
}

} // namespace

class TestFileAtomico : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ordineChiamate_data();
    void ordineChiamate();
    void guastoIniettato_data();
    void guastoIniettato();
    void erroreDelloScrittore();
    void modoEProprietario_data();
    void modoEProprietario();
    void collegamentoSimbolico();
    void collegamentoFisico();
    void nonFileRegolare();
    void segnapostiNelPercorso_data();
    void segnapostiNelPercorso();
    void interrotto_data();
    void interrotto();
    void temporaneiAvanzati_data();
    void temporaneiAvanzati();
    void temporaneoDiUnoUcciso();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString file() const { return m_dir->filePath(QStringLiteral("listato.zeqcp")); }
};

void TestFileAtomico::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileAtomico::cleanup()
{
    registro::attivo = false;
    registro::fallisce.clear();
    registro::fallisceDopo = 0;
    m_dir.reset();
}

void TestFileAtomico::ordineChiamate_data()
{
    QTest::addColumn<QString>("scrittore");
    QTest::addColumn<bool>("esiste");
    QTest::addColumn<QStringList>("chiamate");
    // Over an old file the names are exchanged, so the old file is at hand
    // until the folder is on the disk; then it goes.
    const QStringList sopra{"write", "fsync", "renameat2", "fsync cartella", "unlink"};
    const QStringList nuovo{"write", "fsync", "rename", "fsync cartella"};
    for (const char *s : {"salva", "csv", "dxf", "flusso"}) {
        QTest::addRow("%s sopra un file", s) << s << true << sopra;
        QTest::addRow("%s nuovo", s) << s << false << nuovo;
    }
}

// The contents, then the file, reach the disk before the rename; the rename
// reaches it (folder synced) before the write counts as done.
void TestFileAtomico::ordineChiamate()
{
    QFETCH(QString, scrittore);
    QFETCH(bool, esiste);
    QFETCH(QStringList, chiamate);
    if (esiste)
        scrivi(file(), "vecchio");
    const QByteArray atteso = contenutoDi(scrittore, 2000, m_dir->path());
    registro::inizia();
    scriviCome(scrittore, file(), 2000);
    QCOMPARE(registro::viste(), chiamate);
    QCOMPARE(leggi(file()), atteso);
    QCOMPARE(altriFile(m_dir->path(), {QStringLiteral("listato.zeqcp"), QStringLiteral("atteso-") + scrittore}),
             QStringList());
}

void TestFileAtomico::guastoIniettato_data()
{
    QTest::addColumn<QString>("chiamata");
    QTest::addColumn<bool>("esiste");
    QTest::addColumn<QString>("messaggio");
    const QString scrittura = QStringLiteral("Errore di scrittura del file");
    for (bool esiste : {true, false}) {
        const char *caso = esiste ? "sopra un file" : "nuovo";
        QTest::addRow("scrittura, %s", caso) << "write" << esiste << scrittura;
        QTest::addRow("sync del file, %s", caso)
            << "fsync" << esiste << "sincronizzazione del file sul disco non riuscita";
        QTest::addRow("rinomina, %s", caso)
            << (esiste ? "renameat2" : "rename") << esiste << "Impossibile sostituire il file";
        QTest::addRow("sync della cartella, %s", caso)
            << "fsync cartella" << esiste << "sincronizzazione della cartella sul disco non riuscita";
    }
}

// A failure at any step leaves the old file as it was (or none where there
// was none), leaves no temporary file and says which step failed.
void TestFileAtomico::guastoIniettato()
{
    QFETCH(QString, chiamata);
    QFETCH(bool, esiste);
    QFETCH(QString, messaggio);
    const QByteArray vecchio = "Stazione: vecchia\r\n";
    if (esiste)
        scrivi(file(), vecchio);
    registro::inizia();
    registro::fallisce = chiamata.toStdString();
    registro::errore = EIO;
    QString errore;
    try {
        listato::salva(file(), listatoDi(50));
    } catch (const Errore &e) {
        errore = e.testo();
    }
    const QStringList viste = registro::viste();
    QVERIFY2(viste.contains(chiamata), qPrintable(viste.join(QLatin1Char(','))));
    QVERIFY2(errore.contains(messaggio) && errore.contains(file()), qPrintable(errore));
    QVERIFY2(errore.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(errore));
    if (esiste)
        QCOMPARE(leggi(file()), vecchio);
    else
        QVERIFY(!QFileInfo::exists(file()));
    QCOMPARE(altriFile(m_dir->path(), {QStringLiteral("listato.zeqcp")}), QStringList());

    // Nothing is left in the way of the next save.
    listato::salva(file(), listatoDi(50));
    QCOMPARE(leggi(file()), listato::codificaFile(listatoDi(50)));
}

// A writer that fails part-way (the PDF writer meeting an error) leaves the
// old file alone and its error goes through.
void TestFileAtomico::erroreDelloScrittore()
{
    scrivi(file(), "vecchio");
    try {
        scriviFileAtomico(file(), [](QIODevice &uscita) {
            uscita.write(QByteArray(1 << 20, 'x'));
            throw Errore(QStringLiteral("pagina non disegnata"));
        });
        QFAIL("accepted");
    } catch (const Errore &e) {
        QCOMPARE(e.testo(), QStringLiteral("pagina non disegnata"));
    }
    QCOMPARE(leggi(file()), QByteArray("vecchio"));
    QCOMPARE(altriFile(m_dir->path(), {QStringLiteral("listato.zeqcp")}), QStringList());
}

void TestFileAtomico::modoEProprietario_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<bool>("altroProprietario");
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0600 di un altro, salvato da root") << 0600 << true;
    QTest::newRow("0664 di un altro, salvato da root") << 0664 << true;
    QTest::newRow("0755") << 0755 << false;
}

// The replaced file keeps its mode, and its owner and group where the
// process may set them (root saving a user's file).
void TestFileAtomico::modoEProprietario()
{
    QFETCH(int, modo);
    QFETCH(bool, altroProprietario);
    const QByteArray nome = QFile::encodeName(file());
    scrivi(file(), "vecchio");
    QCOMPARE(::chmod(nome.constData(), mode_t(modo)), 0);
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (altroProprietario) {
        if (::geteuid() != 0)
            QSKIP("only root gives a file to another user");
        uid = 4321;
        gid = 5432;
        QCOMPARE(::chown(nome.constData(), uid, gid), 0);
    }
    listato::salva(file(), listatoDi(3));
    struct stat st;
    QCOMPARE(::stat(nome.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), modo);
    QCOMPARE(st.st_uid, uid);
    QCOMPARE(st.st_gid, gid);
    QCOMPARE(leggi(file()), listato::codificaFile(listatoDi(3)));
}

// Saving through a symbolic link replaces its target, and the link stays a
// link to it; a link to a file not there yet creates the file.
void TestFileAtomico::collegamentoSimbolico()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("altrove")));
    const QString bersaglio = m_dir->filePath(QStringLiteral("altrove/vero.zeqcp"));
    scrivi(bersaglio, "vecchio");
    QCOMPARE(::symlink("altrove/vero.zeqcp", QFile::encodeName(file()).constData()), 0);

    listato::salva(file(), listatoDi(2));
    QCOMPARE(QFileInfo(file()).symLinkTarget(), QFileInfo(bersaglio).absoluteFilePath());
    QCOMPARE(leggi(bersaglio), listato::codificaFile(listatoDi(2)));
    QCOMPARE(altriFile(m_dir->filePath(QStringLiteral("altrove")), {QStringLiteral("vero.zeqcp")}), QStringList());

    QVERIFY(QFile::remove(bersaglio));
    listato::salva(file(), listatoDi(1));
    QVERIFY(QFileInfo(file()).isSymLink());
    QCOMPARE(leggi(bersaglio), listato::codificaFile(listatoDi(1)));
}

// A hard link is split, as the header says: the saved name gets the new
// file, the other name keeps the old contents.
void TestFileAtomico::collegamentoFisico()
{
    const QString altro = m_dir->filePath(QStringLiteral("altro.zeqcp"));
    scrivi(file(), "vecchio");
    QCOMPARE(::link(QFile::encodeName(file()).constData(), QFile::encodeName(altro).constData()), 0);
    listato::salva(file(), listatoDi(2));
    QCOMPARE(leggi(file()), listato::codificaFile(listatoDi(2)));
    QCOMPARE(leggi(altro), QByteArray("vecchio"));
}

// A folder named with "%1" or "%3" is written into: the temporary file
// beside the file is named from the path in one step.
void TestFileAtomico::segnapostiNelPercorso_data()
{
    QTest::addColumn<QString>("cartella");
    QTest::newRow("cartella %3") << "cartella %3";
    QTest::newRow("cartella %1") << "%1";
}

void TestFileAtomico::segnapostiNelPercorso()
{
    QFETCH(QString, cartella);
    QVERIFY(QDir(m_dir->path()).mkdir(cartella));
    const QString dove = m_dir->filePath(cartella);
    const QString file = QDir(dove).filePath(QStringLiteral("listato.zeqcp"));
    QVERIFY_THROWS_NO_EXCEPTION(scriviFileAtomico(file, QByteArray("contenuto")));
    QCOMPARE(leggi(file), QByteArray("contenuto"));
    QCOMPARE(altriFile(dove, {QStringLiteral("listato.zeqcp")}), QStringList());
}

// A pipe or a device, also behind a symbolic link, is refused and stays.
void TestFileAtomico::nonFileRegolare()
{
    const QString pipe = m_dir->filePath(QStringLiteral("pipe"));
    const QString link = m_dir->filePath(QStringLiteral("collegamento"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(::symlink("/dev/null", QFile::encodeName(link).constData()), 0);
    for (const QString &p : {pipe, link, QStringLiteral("/dev/null")}) {
        try {
            scriviFileAtomico(p, QByteArray("x"));
            QFAIL("accepted");
        } catch (const Errore &e) {
            QVERIFY2(e.testo().contains(QStringLiteral("non è un file regolare")), qPrintable(e.testo()));
        }
    }
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(::lstat(QFile::encodeName(link).constData(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(altriFile(m_dir->path(), {QStringLiteral("pipe"), QStringLiteral("collegamento")}), QStringList());
}

void TestFileAtomico::interrotto_data()
{
    QTest::addColumn<QString>("scrittore");
    QTest::addColumn<int>("punti");
    QTest::addColumn<int>("prove");
    QTest::newRow("Salva, 20.000 punti") << "salva" << 20000 << 100;
    QTest::newRow("esportazione CSV, 20.000 punti") << "csv" << 20000 << 100;
}

// A writer killed at a random moment leaves the old file or the complete
// new one, never anything in between.
void TestFileAtomico::interrotto()
{
    QFETCH(QString, scrittore);
    QFETCH(int, punti);
    QFETCH(int, prove);
    const QByteArray vecchio = contenutoDi(scrittore, 7, m_dir->path());
    const QByteArray nuovo = contenutoDi(scrittore, punti, m_dir->path());
    QVERIFY(vecchio != nuovo);
    const QStringList argomenti{QStringLiteral("aiutante"), scrittore, file(), QString::number(punti)};

    // How long a whole write takes, from the moment the helper is ready:
    // the kills fall anywhere within it, and a little after.
    QProcess intero;
    intero.start(QCoreApplication::applicationFilePath(), argomenti);
    QVERIFY(intero.waitForReadyRead(10000));
    QElapsedTimer t;
    t.start();
    QVERIFY(intero.waitForFinished(60000));
    const qint64 durata = std::max<qint64>(t.elapsed(), 5);
    QCOMPARE(leggi(file()), nuovo);

    int restaVecchio = 0, restaNuovo = 0, finiti = 0;
    for (int i = 0; i < prove; ++i) {
        scrivi(file(), vecchio);
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), argomenti);
        QVERIFY(p.waitForReadyRead(10000));
        const int attesa = int(QRandomGenerator::global()->bounded(durata + durata / 4));
        if (!p.waitForFinished(attesa)) {
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(10000));
        } else {
            QCOMPARE(p.exitCode(), 0);
            ++finiti;
        }
        const QByteArray dopo = leggi(file());
        QVERIFY2(dopo == vecchio || dopo == nuovo,
                 qPrintable(QStringLiteral("prova %1: %2 byte").arg(i).arg(dopo.size())));
        ++(dopo == vecchio ? restaVecchio : restaNuovo);
        // A killed writer leaves its temporary file behind.
        for (const QString &t : altriFile(m_dir->path(), {QStringLiteral("listato.zeqcp")}))
            if (t.endsWith(QLatin1String(".tmp")))
                QFile::remove(m_dir->filePath(t));
    }
    qInfo("%s: %d trials over %lld ms, %d left the old file, %d the new one (%d ran to the end)", qPrintable(scrittore),
          prove, durata, restaVecchio, restaNuovo, finiti);
    QVERIFY(restaVecchio > 0 && restaNuovo > 0);
}

void TestFileAtomico::temporaneiAvanzati_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("eta");     // seconds since it last changed
    QTest::addColumn<bool>("tenuto"); // a running writer holds it
    QTest::addColumn<bool>("rimosso");
    QTest::newRow("avanzato") << ".listato.zeqcp.0a1b2c3d.tmp" << 3600 << false << true;
    QTest::newRow("di un altro file della cartella") << ".altro.csv.deadbeef.tmp" << 3600 << false << true;
    QTest::newRow("scrittore al lavoro") << ".listato.zeqcp.0a1b2c3e.tmp" << 3600 << true << false;
    QTest::newRow("appena fatto") << ".listato.zeqcp.0a1b2c3f.tmp" << 0 << false << false;
    QTest::newRow("non del nostro schema: 4 cifre") << ".listato.zeqcp.0a1b.tmp" << 3600 << false << false;
    QTest::newRow("non del nostro schema: maiuscole") << ".listato.zeqcp.0A1B2C3D.tmp" << 3600 << false << false;
    QTest::newRow("non del nostro schema: visibile") << "listato.zeqcp.0a1b2c3d.tmp" << 3600 << false << false;
}

// The next write in a folder removes the temporary files writers killed
// before their rename left there, and nothing else.
void TestFileAtomico::temporaneiAvanzati()
{
    QFETCH(QString, nome);
    QFETCH(int, eta);
    QFETCH(bool, tenuto);
    QFETCH(bool, rimosso);
    const QString avanzo = m_dir->filePath(nome);
    scrivi(avanzo, QByteArray(1000, 'x'));
    const QByteArray n = QFile::encodeName(avanzo);
    const struct timespec tempi[2] = {{::time(nullptr) - eta, 0}, {::time(nullptr) - eta, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, n.constData(), tempi, 0), 0);
    const int fd = ::open(n.constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    if (tenuto)
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    scriviFileAtomico(file(), QByteArray("nuovo"));
    ::close(fd);
    QCOMPARE(!QFile::exists(avanzo), rimosso);
    QCOMPARE(leggi(file()), QByteArray("nuovo"));
}

// A writer killed for real leaves its temporary file; once it is old, the
// next write removes it.
void TestFileAtomico::temporaneoDiUnoUcciso()
{
    const QStringList argomenti{QStringLiteral("aiutante"), QStringLiteral("flusso"), file(),
                                QStringLiteral("3000000")};
    QStringList avanzi;
    for (int prova = 0; prova < 50 && avanzi.isEmpty(); ++prova) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), argomenti);
        QVERIFY(p.waitForReadyRead(10000));
        QTest::qSleep(5 + prova);
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(10000));
        for (const QString &t : altriFile(m_dir->path(), {QStringLiteral("listato.zeqcp")}))
            if (t.endsWith(QLatin1String(".tmp")))
                avanzi << m_dir->filePath(t);
    }
    QVERIFY(!avanzi.isEmpty());
    for (const QString &a : avanzi) {
        const struct timespec tempi[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), tempi, 0), 0);
    }
    scriviFileAtomico(file(), QByteArray("nuovo"));
    for (const QString &a : avanzi)
        QVERIFY2(!QFile::exists(a), qPrintable(a));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "aiutante") == 0)
        return aiutante(argc, argv);
    QCoreApplication app(argc, argv);
    TestFileAtomico t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fileatomico.moc"
