// Feeds arbitrary bytes to the record decoding and, as a database file, to
// the read-all loop and the read in one go, find, delete and append; checks
// each against a plain model of the file: whole records followed by a
// cut-short tail.  Inputs run past the reader's buffer (1489 records), so its
// refills are covered.  The whole records also go through the database
// grid's two sorts, checked against a plain stable sort of their keys, and
// through a copy's reading and check of them.
#include "base/Avvisi.h"
#include "database/DatabasePunti.h"
#include "base/Errore.h"
#include "condiviso/CopiaPunti.h"
#include "database/ModelloGriglia.h"
#include "Verifica.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kDim = TRecordPunto::Dimensione;

std::string g_cartella;

void togliCartella()
{
    // Plain C: the statics behind database::percorso() are gone by now.
    const std::string file = g_cartella + "/Database.zqpt";
    unlink(file.c_str());
    rmdir(g_cartella.c_str());
}

const QString &cartella()
{
    static const QString c = [] {
        // $TMPDIR (scripts/fuzz.sh points it at a tmpfs, where the syncs
        // after each write cost nothing), else /tmp.
        const char *base = std::getenv("TMPDIR");
        std::string modello = std::string(base && *base ? base : "/tmp") + "/fuzz_database.XXXXXX";
        VERIFICA(mkdtemp(modello.data()));
        g_cartella = modello;
        std::atexit(togliCartella);
        // Every open in a private folder must work: a report is a fault.
        avvisi::impostaGestoreErrori([](const QString &) { std::abort(); });
        return QString::fromLocal8Bit(g_cartella.c_str());
    }();
    return c;
}

QByteArray leggiFile()
{
    QFile f(database::percorso());
    VERIFICA(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void scriviFile(const QByteArray &dati)
{
    QFile f(database::percorso());
    VERIFICA(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    VERIFICA(f.write(dati) == dati.size());
}

// The name bytes a record stands for: its length byte cut at the field.
QByteArray nomeGrezzo(const QByteArray &record)
{
    const int n = std::min<int>(static_cast<std::uint8_t>(record[TRecordPunto::PosNome]), TRecordPunto::MaxNome);
    return record.mid(TRecordPunto::PosNome + 1, n);
}

TRecordPunto comeRecord(const QByteArray &b)
{
    TRecordPunto r;
    std::memcpy(r.byte.data(), b.constData(), kDim);
    return r;
}

QByteArray grezzo(const TRecordPunto &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.byte.data()), kDim);
}

// Runs op and gives back the text of the Errore it throws, if any.
template <typename F> std::optional<QString> errore(F &&op)
{
    try {
        op();
    } catch (const Errore &e) {
        return e.testo();
    }
    return std::nullopt;
}

void decodifica(const QByteArray &b)
{
    const TRecordPunto r = comeRecord(b);
    const QString nome = r.Nome();
    const QString note = r.Note();
    VERIFICA(nome.size() <= TRecordPunto::MaxNome && note.size() <= TRecordPunto::MaxNote);
    VERIFICA(r.haNome(nome));

    // Putting back what was taken out changes nothing but an over-long
    // length byte, which comes back cut at the field.
    TRecordPunto copia = r;
    copia.setNome(nome);
    copia.setNote(note);
    copia.setX(r.X());
    copia.setY(r.Y());
    copia.setFoglio(r.Foglio());
    QByteArray atteso = b;
    atteso[TRecordPunto::PosNome] = char(nome.size());
    atteso[TRecordPunto::PosNote] = char(note.size());
    VERIFICA(grezzo(copia) == atteso);
}

// The grid's rows after "Ordina per nome" and then "Ordina per foglio",
// against std::stable_sort on keys taken straight from the bytes.
void ordinamenti(const std::vector<QByteArray> &record)
{
    // Enough rows for the sorts' long path (more than 32): copies of the
    // records, told apart by a byte of X, so that their ties show.
    std::vector<QByteArray> attesi;
    for (int copia = 0; !record.empty() && attesi.size() < 40; ++copia) {
        for (QByteArray r : record) {
            r[TRecordPunto::PosX] = static_cast<char>(copia);
            attesi.push_back(r);
        }
    }
    QByteArray blocco;
    for (const QByteArray &r : attesi)
        blocco += r;
    ModelloGriglia modello(nullptr);
    modello.impostaRecord(blocco);

    auto chiaveNome = [](const QByteArray &r) {
        QByteArray k = nomeGrezzo(r);
        for (char &c : k)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return k;
    };
    auto verifica = [&] {
        VERIFICA(modello.numeroRecord() == static_cast<int>(attesi.size()));
        for (std::size_t i = 0; i < attesi.size(); ++i)
            VERIFICA(grezzo(modello.record(static_cast<int>(i))) == attesi[i]);
    };
    modello.ordinaPerNome();
    std::stable_sort(attesi.begin(), attesi.end(),
                     [&](const QByteArray &a, const QByteArray &b) { return chiaveNome(a) < chiaveNome(b); });
    verifica();
    modello.ordinaPerFoglio();
    std::stable_sort(attesi.begin(), attesi.end(), [](const QByteArray &a, const QByteArray &b) {
        return static_cast<std::uint8_t>(a[TRecordPunto::PosFoglio]) <
               static_cast<std::uint8_t>(b[TRecordPunto::PosFoglio]);
    });
    verifica();
}

} // namespace

// The file as a copy reads it (a damaged one refused as it is), and the
// copy's check of it against the names of its first half: every record is
// added, refused or a name already present, each once and in order; a
// record added passes the rules, and without importaDoppi no name is added
// twice nor one present.
void copia(const std::vector<QByteArray> &record, bool coda)
{
    std::vector<TRecordPunto> punti;
    const auto e = errore([&] { punti = copiaPunti::leggiFile(database::percorso()); });
    VERIFICA(e.has_value() == coda);
    VERIFICA(!e || e->contains(QLatin1String("danneggiato")));
    if (coda) {
        VERIFICA(leggiFile().size() % qsizetype(kDim) != 0);
        return;
    }
    VERIFICA(punti.size() == record.size());
    for (std::size_t i = 0; i < punti.size(); ++i)
        VERIFICA(grezzo(punti[i]) == record[i]);
    const std::vector<csvPunti::ChiaveNome> presenti =
        copiaPunti::nomi(std::vector<TRecordPunto>(punti.begin(), punti.begin() + std::ptrdiff_t(punti.size() / 2)));
    for (const bool doppi : {false, true}) {
        const csvPunti::Importazione imp = copiaPunti::confronta(punti, presenti, doppi);
        std::size_t a = 0, s = 0, d = 0;
        std::set<csvPunti::ChiaveNome> visti;
        for (std::size_t i = 0; i < punti.size(); ++i) {
            const auto numero = qint64(i) + 1;
            if (s < imp.scartate.size() && imp.scartate[s].riga == numero) {
                VERIFICA(DatabaseCondiviso::rifiutoRecord(punti[i]).has_value());
                ++s;
                continue;
            }
            VERIFICA(!DatabaseCondiviso::rifiutoRecord(punti[i]));
            const csvPunti::ChiaveNome k = csvPunti::chiaveNome(punti[i]);
            const bool doppio = d < imp.doppi.size() && imp.doppi[d].riga == numero;
            const bool presente = std::binary_search(presenti.begin(), presenti.end(), k);
            const bool ripetuto = visti.count(k) > 0;
            if (doppio) {
                VERIFICA(imp.doppi[d].nome == k && imp.doppi[d].nelDatabase == presente);
                ++d;
            }
            if (doppi || !doppio) {
                VERIFICA(a < imp.record.size() && grezzo(imp.record[a]) == record[i]);
                ++a;
            }
            VERIFICA(doppio == (presente || ripetuto));
            visti.insert(k);
        }
        VERIFICA(a == imp.record.size() && s == imp.scartate.size() && d == imp.doppi.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t dimensione)
{
    database::impostaCartella(cartella());
    const QByteArray file(reinterpret_cast<const char *>(dati), static_cast<qsizetype>(dimensione));
    const qsizetype completi = file.size() / kDim;
    const bool coda = file.size() % kDim != 0;
    std::vector<QByteArray> record;
    for (qsizetype i = 0; i < completi; ++i)
        record.push_back(file.mid(i * kDim, kDim));

    for (const QByteArray &r : record)
        decodifica(r);

    // Read all: every complete record as it stands, then the read error.
    scriviFile(file);
    qsizetype letti = 0;
    const auto e = errore([&] {
        auto f = ApriDatabase();
        VERIFICA(f);
        while (!f->allaFine()) {
            const TRecordPunto r = f->leggi();
            VERIFICA(grezzo(r) == record[static_cast<std::size_t>(letti)]);
            ++letti;
        }
    });
    VERIFICA(letti == completi);
    VERIFICA(e.has_value() == coda);
    VERIFICA(!e || *e == QLatin1String("Errore di lettura del file database"));

    // The same in one go: the same bytes, then the same error.
    QByteArray tutti;
    const auto eTutti = errore([&] {
        auto f = ApriDatabase();
        VERIFICA(f);
        f->leggiTutti(tutti);
    });
    VERIFICA(tutti == file.left(completi * kDim));
    VERIFICA(eTutti == e);

    ordinamenti(record);
    copia(record, coda);

    // A name to look for: one of the records' (chosen by the first byte), or
    // one no record has.
    QString nome = QStringLiteral("\u0141 nessuno");
    if (!file.isEmpty() && completi > 0) {
        const auto k = static_cast<std::size_t>(static_cast<std::uint8_t>(file[0])) % (record.size() + 1);
        if (k < record.size())
            nome = comeRecord(record[k]).Nome();
    }
    std::optional<std::size_t> primo;
    for (std::size_t i = 0; i < record.size() && !primo; ++i)
        if (comeRecord(record[i]).haNome(nome))
            primo = i;
    VERIFICA(!primo || nomeGrezzo(record[*primo]).size() == nome.size());

    TRecordPunto trovato;
    bool esito = false;
    const auto eCerca = errore([&] { esito = CercaPunto(nome, trovato); });
    VERIFICA(eCerca.has_value() == (!primo && coda));
    VERIFICA(esito == primo.has_value());
    VERIFICA(!primo || grezzo(trovato) == record[*primo]);
    VERIFICA(leggiFile() == file);

    // Delete: the last complete record fills the hole and the tail goes.
    const auto eCancella = errore([&] { CancellaPunto(nome); });
    VERIFICA(eCancella.has_value() == (!primo && coda));
    QByteArray atteso = file;
    if (primo) {
        std::vector<QByteArray> resto = record;
        resto[*primo] = resto.back();
        resto.pop_back();
        atteso.clear();
        for (const QByteArray &r : resto)
            atteso += r;
    }
    VERIFICA(leggiFile() == atteso);

    // Append: after the last complete record.
    scriviFile(file);
    TRecordPunto nuovo;
    nuovo.setNome(QStringLiteral("Nuovo"));
    AggiungiPunto(nuovo);
    VERIFICA(leggiFile() == file.left(completi * kDim) + grezzo(nuovo));
    return 0;
}
