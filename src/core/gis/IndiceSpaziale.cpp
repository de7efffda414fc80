#include "gis/IndiceSpaziale.h"

#include "base/Errore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace gis {

// SQLite's rtree widens a bound that float cannot hold by a relative step
// of 2^-23 outward (rtreeValueDown / rtreeValueUp): the same here, so that
// a tree built here holds what one filled by SQLite's inserts would.
float arrotondaGiu(double d)
{
    float f = float(d);
    if (double(f) > d)
        f = float(d * (d < 0 ? 1.0 + 1.0 / 8388608.0 : 1.0 - 1.0 / 8388608.0));
    return f;
}

float arrotondaSu(double d)
{
    float f = float(d);
    if (double(f) < d)
        f = float(d * (d < 0 ? 1.0 - 1.0 / 8388608.0 : 1.0 + 1.0 / 8388608.0));
    return f;
}

namespace {

// The rtree module's limit on the cells of a node; fewer where the page
// holds fewer (its node size is the page's less 64 bytes).
constexpr int MassimoCelle = 51;
// A cell: the rowid (for a leaf the feature's id, otherwise the child
// node's number), then minx, maxx, miny, maxy, big-endian.
constexpr int ByteCella = 8 + 4 * 4;

struct Cella
{
    std::int64_t id;
    float x0, x1, y0, y1;
    double cx() const { return (double(x0) + double(x1)) / 2; }
    double cy() const { return (double(y0) + double(y1)) / 2; }
};

struct Nodo
{
    std::int64_t numero;
    std::vector<Cella> celle;
};

void scriviIntero(char *p, std::uint64_t v, int byte)
{
    for (int i = byte - 1; i >= 0; --i) {
        p[i] = char(v & 0xff);
        v >>= 8;
    }
}

void scriviFloat(char *p, float f)
{
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, sizeof u);
    scriviIntero(p, u, 4);
}

Cella inviluppo(std::int64_t numero, const std::vector<Cella> &celle)
{
    Cella c{numero, celle.front().x0, celle.front().x1, celle.front().y0, celle.front().y1};
    for (const Cella &d : celle) {
        c.x0 = std::min(c.x0, d.x0);
        c.x1 = std::max(c.x1, d.x1);
        c.y0 = std::min(c.y0, d.y0);
        c.y1 = std::max(c.y1, d.y1);
    }
    return c;
}

// Sort-tile-recursive grouping of one level: the cells sorted by x into
// vertical slices, each slice sorted by y and cut into nodes.  Every cut is
// as even as it can be, so that every node holds between half and all of
// `celle` and a later deletion finds no node below SQLite's minimum.
// Ties are broken by id: the same points give the same file.
std::vector<std::vector<Cella>> raggruppa(std::vector<Cella> celle, size_t perNodo)
{
    const size_t n = celle.size();
    const size_t nodi = (n + perNodo - 1) / perNodo;
    const size_t fette = size_t(std::ceil(std::sqrt(double(nodi))));
    const auto perX = [](const Cella &a, const Cella &b) {
        return a.cx() != b.cx() ? a.cx() < b.cx() : a.cy() != b.cy() ? a.cy() < b.cy() : a.id < b.id;
    };
    const auto perY = [](const Cella &a, const Cella &b) {
        return a.cy() != b.cy() ? a.cy() < b.cy() : a.cx() != b.cx() ? a.cx() < b.cx() : a.id < b.id;
    };
    std::sort(celle.begin(), celle.end(), perX);
    std::vector<std::vector<Cella>> gruppi;
    gruppi.reserve(nodi);
    // The nodes shared out between the slices as evenly as the cells.
    size_t nodoFatto = 0;
    for (size_t f = 0; f < fette; ++f) {
        const size_t nodoFine = nodi * (f + 1) / fette;
        const size_t inizio = n * nodoFatto / nodi, fine = n * nodoFine / nodi;
        std::sort(celle.begin() + std::ptrdiff_t(inizio), celle.begin() + std::ptrdiff_t(fine), perY);
        for (size_t k = nodoFatto; k < nodoFine; ++k)
            gruppi.emplace_back(celle.begin() + std::ptrdiff_t(n * k / nodi),
                                celle.begin() + std::ptrdiff_t(n * (k + 1) / nodi));
        nodoFatto = nodoFine;
    }
    return gruppi;
}

class Connessione
{
public:
    explicit Connessione(const QString &percorso)
    {
        if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fallisce(percorso);
    }
    ~Connessione() { sqlite3_close(db_); }
    Connessione(const Connessione &) = delete;
    Connessione &operator=(const Connessione &) = delete;

    [[noreturn]] void fallisce(const QString &cosa) const
    {
        throw Errore(QStringLiteral("L'indice spaziale di %1 non si scrive: %2")
                         .arg(QFileInfo(cosa).fileName(), QString::fromUtf8(sqlite3_errmsg(db_))));
    }

    sqlite3 *db() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
};

class Istruzione
{
public:
    Istruzione(const Connessione &c, const QByteArray &sql, const QString &percorso) : c_(c), percorso_(percorso)
    {
        if (sqlite3_prepare_v2(c.db(), sql.constData(), int(sql.size()), &s_, nullptr) != SQLITE_OK)
            c.fallisce(percorso);
    }
    ~Istruzione() { sqlite3_finalize(s_); }
    Istruzione(const Istruzione &) = delete;
    Istruzione &operator=(const Istruzione &) = delete;

    sqlite3_stmt *s() const { return s_; }
    // One step; true while it gives rows.
    bool passo()
    {
        const int r = sqlite3_step(s_);
        if (r == SQLITE_ROW)
            return true;
        if (r != SQLITE_DONE)
            c_.fallisce(percorso_);
        return false;
    }
    void inserisci(std::int64_t a, std::int64_t b)
    {
        sqlite3_bind_int64(s_, 1, a);
        sqlite3_bind_int64(s_, 2, b);
        passo();
        sqlite3_reset(s_);
    }

private:
    const Connessione &c_;
    QString percorso_;
    sqlite3_stmt *s_ = nullptr;
};

QByteArray nomeTabella(const QString &rtree, const char *parte)
{
    QString nome = rtree + QLatin1String(parte);
    nome.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + nome.toUtf8() + '"';
}

} // namespace

void scriviIndice(const QString &percorso, const QString &rtree, const std::vector<VoceIndice> &voci,
                  const QByteArray &dopo)
{
    Connessione c(percorso);
    const auto esegui = [&](const QByteArray &sql) {
        if (sqlite3_exec(c.db(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            c.fallisce(percorso);
    };
    const QByteArray nodi = nomeTabella(rtree, "_node"), righe = nomeTabella(rtree, "_rowid"),
                     genitori = nomeTabella(rtree, "_parent");
    esegui("BEGIN IMMEDIATE");
    const auto nonIndice = [&] {
        return Errore(
            QStringLiteral("L'indice spaziale di %1 non si scrive: %2 non è un indice spaziale vuoto a due dimensioni")
                .arg(QFileInfo(percorso).fileName(), rtree));
    };
    // An rtree of floats in two dimensions (id, minx, maxx, miny, maxy),
    // nothing in it yet.
    {
        Istruzione tabella(c, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", percorso);
        const QByteArray nome = rtree.toUtf8();
        sqlite3_bind_text(tabella.s(), 1, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
        if (!tabella.passo() || !QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tabella.s(), 0)))
                                     .contains(QRegularExpression(QStringLiteral("\\bUSING\\s+rtree\\s*\\("),
                                                                  QRegularExpression::CaseInsensitiveOption)))
            throw nonIndice();
    }
    {
        Istruzione colonne(c, "SELECT count(*) FROM pragma_table_info(?)", percorso);
        const QByteArray nome = rtree.toUtf8();
        sqlite3_bind_text(colonne.s(), 1, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
        if (!colonne.passo() || sqlite3_column_int(colonne.s(), 0) != 5)
            throw nonIndice();
    }
    // The node size is the root's, as the rtree module reads it back.
    int byteNodo = 0;
    {
        Istruzione radice(
            c, "SELECT length(data), (SELECT count(*) FROM " + righe + ") FROM " + nodi + " WHERE nodeno = 1",
            percorso);
        if (radice.passo()) {
            byteNodo = sqlite3_column_int(radice.s(), 0);
            if (sqlite3_column_int64(radice.s(), 1) != 0)
                byteNodo = 0;
        }
    }
    const size_t perNodo = size_t(std::min(MassimoCelle, (byteNodo - 4) / ByteCella));
    // Two cells a node at least, or the levels would never narrow to a root.
    if (perNodo < 2)
        throw nonIndice();

    // Bottom-up: the leaves hold the points; each level above holds the
    // envelopes of the one below, until one node, the root (number 1),
    // holds them all.
    std::vector<Cella> livello;
    livello.reserve(voci.size());
    for (const VoceIndice &v : voci) {
        const float x0 = arrotondaGiu(v.x), x1 = arrotondaSu(v.x), y0 = arrotondaGiu(v.y), y1 = arrotondaSu(v.y);
        livello.push_back({v.fid, x0, x1, y0, y1});
    }
    std::vector<Nodo> scritti;
    std::vector<std::pair<std::int64_t, std::int64_t>> fogliaDi, genitoreDi; // (fid, leaf), (node, parent)
    fogliaDi.reserve(voci.size());
    std::int64_t prossimo = 2;
    int profondita = 0;
    while (livello.size() > perNodo) {
        std::vector<Cella> sopra;
        for (std::vector<Cella> &g : raggruppa(std::move(livello), perNodo)) {
            const std::int64_t numero = prossimo++;
            for (const Cella &figlio : g)
                (profondita == 0 ? fogliaDi : genitoreDi).emplace_back(figlio.id, numero);
            sopra.push_back(inviluppo(numero, g));
            scritti.push_back({numero, std::move(g)});
        }
        livello = std::move(sopra);
        ++profondita;
    }
    for (const Cella &figlio : livello)
        (profondita == 0 ? fogliaDi : genitoreDi).emplace_back(figlio.id, 1);
    scritti.push_back({1, std::move(livello)});

    {
        esegui("DELETE FROM " + nodi);
        Istruzione nodo(c, "INSERT INTO " + nodi + " VALUES (?, ?)", percorso);
        QByteArray dati(byteNodo, '\0');
        for (const Nodo &n : scritti) {
            dati.fill('\0');
            char *p = dati.data();
            // The tree's depth stands at the head of the root only.
            if (n.numero == 1)
                scriviIntero(p, std::uint64_t(profondita), 2);
            scriviIntero(p + 2, n.celle.size(), 2);
            for (size_t i = 0; i < n.celle.size(); ++i) {
                char *q = p + 4 + i * ByteCella;
                const Cella &k = n.celle[i];
                scriviIntero(q, std::uint64_t(k.id), 8);
                scriviFloat(q + 8, k.x0);
                scriviFloat(q + 12, k.x1);
                scriviFloat(q + 16, k.y0);
                scriviFloat(q + 20, k.y1);
            }
            sqlite3_bind_int64(nodo.s(), 1, n.numero);
            sqlite3_bind_blob(nodo.s(), 2, dati.constData(), int(dati.size()), SQLITE_STATIC);
            nodo.passo();
            sqlite3_reset(nodo.s());
        }
    }
    // In rowid order: each row appended to its table's b-tree.
    std::sort(fogliaDi.begin(), fogliaDi.end());
    std::sort(genitoreDi.begin(), genitoreDi.end());
    {
        Istruzione riga(c, "INSERT INTO " + righe + " VALUES (?, ?)", percorso);
        for (size_t i = 0; i < fogliaDi.size(); ++i) {
            if (i > 0 && fogliaDi[i].first == fogliaDi[i - 1].first)
                throw Errore(QStringLiteral("L'indice spaziale di %1 non si scrive: l'elemento %2 è dato due volte")
                                 .arg(QFileInfo(percorso).fileName(), QString::number(fogliaDi[i].first)));
            riga.inserisci(fogliaDi[i].first, fogliaDi[i].second);
        }
        Istruzione genitore(c, "INSERT INTO " + genitori + " VALUES (?, ?)", percorso);
        for (const auto &[n, g] : genitoreDi)
            genitore.inserisci(n, g);
    }
    if (!dopo.isEmpty())
        esegui(dopo);
    esegui("COMMIT");
}

} // namespace gis
