/*
 * Wraps PROJ: checks and describes EPSG systems, picks one operation between two of them, and runs
 * points through it. Every code passes through crea, which brings it to one spelling and admits
 * only flat or 2D geographic systems. Conversione does the costly search once, in its constructor,
 * and keeps the chosen operation with its context; converti then only applies it. A database's
 * system lives in a small file beside it, and both reading and writing that file go through
 * descrivi, so a code PROJ does not know is refused either way.
 */
#include "sistemi/Sistemi.h"

#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "file/LetturaFile.h"
#include "numeri/NumeriTesto.h"

#include <proj.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace sistemi {

const QString TestoLocale = QStringLiteral("locale, nessun sistema");

namespace {

// Owners of PROJ's objects.
struct Contesto
{
    // With PROJ's own log silenced, failures reach the user only as the Errore thrown here.
    PJ_CONTEXT *c = proj_context_create();
    Contesto() { proj_log_level(c, PJ_LOG_NONE); }
    ~Contesto() { proj_context_destroy(c); }
};
// Each PJ has one owner, and moving hands it over. An empty owner is fine, since proj_destroy
// accepts null.
struct Oggetto
{
    PJ *p = nullptr;
    explicit Oggetto(PJ *q = nullptr) : p(q) {}
    ~Oggetto() { proj_destroy(p); }
    Oggetto(Oggetto &&o) noexcept : p(std::exchange(o.p, nullptr)) {}
    Oggetto &operator=(Oggetto &&o) noexcept
    {
        // The object held before goes to the other side and is destroyed with it.
        std::swap(p, o.p);
        return *this;
    }
};

QString codiceNormale(const QString &testo)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*(?:EPSG\\s*:\\s*)?(\\d{1,6})\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch())
        throw Errore(QStringLiteral("\"%1\" non è un codice EPSG (si scrive EPSG:6707 o 6707)").arg(testo));
    // Passing through a number drops leading zeros, so "epsg: 06707" and "6707" both become
    // EPSG:6707 and can be compared as text.
    return QStringLiteral("EPSG:") + QString::number(m.captured(1).toLongLong());
}

Oggetto crea(PJ_CONTEXT *ctx, const QString &codice, Sistema &s)
{
    // s must come in fresh: geografico is only ever set to true here, never back to false.
    s.codice = codiceNormale(codice);
    Oggetto o(proj_create(ctx, s.codice.toLatin1().constData()));
    if (!o.p)
        throw Errore(QStringLiteral("Il sistema %1 non è noto a PROJ").arg(s.codice));
    // Other kinds, such as geocentric, vertical or compound systems, are refused because a point
    // here converts as two coordinates only.
    const PJ_TYPE tipo = proj_get_type(o.p);
    if (tipo == PJ_TYPE_GEOGRAPHIC_2D_CRS)
        s.geografico = true;
    else if (tipo != PJ_TYPE_PROJECTED_CRS)
        throw Errore(QStringLiteral("%1 (%2) non è un sistema piano o geografico 2D: X e Y non vi hanno senso")
                         .arg(s.codice, QString::fromUtf8(proj_get_name(o.p))));
    s.nome = QString::fromUtf8(proj_get_name(o.p));
    return o;
}

// A change of projection within one datum: formulas only, no stated
// accuracy needed because none is lost.
bool soloConversioni(PJ_CONTEXT *ctx, PJ *op)
{
    switch (proj_get_type(op)) {
    case PJ_TYPE_CONVERSION:
        return true;
    // A chain passes only if each of its steps does, nested chains included; one datum shift among
    // them is enough to fail it. A chain with no steps proves nothing and fails too.
    case PJ_TYPE_CONCATENATED_OPERATION: {
        const int n = proj_concatoperation_get_step_count(ctx, op);
        for (int i = 0; i < n; ++i) {
            Oggetto passo(proj_concatoperation_get_step(ctx, op, i));
            if (!passo.p || !soloConversioni(ctx, passo.p))
                return false;
        }
        return n > 0;
    }
    default:
        return false;
    }
}

QString metri(double v)
{
    // Finer figures get more decimals: 0.005 is written with three, 0.35 with two, 2.5 with one.
    return numeri::fisso(v, v < 0.01 ? 3 : v < 1 ? 2 : 1);
}

} // namespace

const std::vector<Sistema> &elenco()
{
    // Built at the first call and kept, so the reference stays valid. The list does not limit what
    // can be used: descrivi and Conversione accept codes outside it.
    static const std::vector<Sistema> sistemi = {
        {QStringLiteral("EPSG:3003"), QStringLiteral("Monte Mario / Gauss-Boaga fuso Ovest"), false},
        {QStringLiteral("EPSG:3004"), QStringLiteral("Monte Mario / Gauss-Boaga fuso Est"), false},
        {QStringLiteral("EPSG:6707"), QStringLiteral("RDN2008 / UTM 32N"), false},
        {QStringLiteral("EPSG:6708"), QStringLiteral("RDN2008 / UTM 33N"), false},
        {QStringLiteral("EPSG:6709"), QStringLiteral("RDN2008 / UTM 34N"), false},
        {QStringLiteral("EPSG:6875"), QStringLiteral("RDN2008 / Italy zone"), false},
        {QStringLiteral("EPSG:25832"), QStringLiteral("ETRS89 / UTM 32N"), false},
        {QStringLiteral("EPSG:25833"), QStringLiteral("ETRS89 / UTM 33N"), false},
        {QStringLiteral("EPSG:32632"), QStringLiteral("WGS84 / UTM 32N"), false},
        {QStringLiteral("EPSG:32633"), QStringLiteral("WGS84 / UTM 33N"), false},
        {QStringLiteral("EPSG:23032"), QStringLiteral("ED50 / UTM 32N"), false},
        {QStringLiteral("EPSG:23033"), QStringLiteral("ED50 / UTM 33N"), false},
        {QStringLiteral("EPSG:6706"), QStringLiteral("RDN2008 geografiche (latitudine, longitudine)"), true},
        {QStringLiteral("EPSG:4326"), QStringLiteral("WGS84 geografiche (latitudine, longitudine)"), true},
    };
    return sistemi;
}

Sistema descrivi(const QString &codice)
{
    // The context lasts for this call only; the Sistema returned holds no PROJ object.
    Contesto ctx;
    Sistema s;
    crea(ctx.c, codice, s);
    return s;
}

bool Operazione::richiedeConferma() const
{
    // An accuracy of exactly 1 m needs no confirmation; an unknown one does.
    return !accuratezza || *accuratezza > 1.0;
}

QString Operazione::descrizione() const
{
    QString t = QStringLiteral("Operazione: %1; accuratezza: %2")
                    .arg(nome, !accuratezza        ? QStringLiteral("sconosciuta")
                               : *accuratezza == 0 ? QStringLiteral("esatta (solo formule di proiezione)")
                                                   : metri(*accuratezza) + QStringLiteral(" m"));
    if (richiedeConferma())
        t += accuratezza ? QStringLiteral(" (peggiore di 1 m)") : QStringLiteral(" (nessuna accuratezza dichiarata)");
    for (const QString &g : griglieMancanti)
        t += QStringLiteral("\nGriglia mancante su questo computer: %1").arg(g);
    return t;
}

struct Conversione::Stato
{
    // Declared before op so that it is destroyed after it: a PJ must not outlive its context.
    Contesto ctx;
    Oggetto op;
    Sistema da, a;
    Operazione operazione;
};

Conversione::Conversione(const QString &da, const QString &a) : m(std::make_unique<Stato>())
{
    PJ_CONTEXT *ctx = m->ctx.c;
    Oggetto sorgente = crea(ctx, da, m->da);
    Oggetto destinazione = crea(ctx, a, m->a);

    // Every candidate in PROJ's order of preference, grids or not: one that
    // needs a grid this machine lacks is named and passed over.
    PJ_OPERATION_FACTORY_CONTEXT *fabbrica = proj_create_operation_factory_context(ctx, nullptr);
    // Candidates whose area of use merely overlaps that of the two systems are kept as well.
    proj_operation_factory_context_set_spatial_criterion(ctx, fabbrica, PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
    proj_operation_factory_context_set_grid_availability_use(ctx, fabbrica, PROJ_GRID_AVAILABILITY_IGNORED);
    proj_operation_factory_context_set_allow_use_intermediate_crs(ctx, fabbrica, PROJ_INTERMEDIATE_CRS_USE_ALWAYS);
    PJ_OBJ_LIST *candidate = proj_create_operations(ctx, sorgente.p, destinazione.p, fabbrica);
    proj_operation_factory_context_destroy(fabbrica);
    const int n = candidate ? proj_list_get_count(candidate) : 0;
    // Operations passed over for a missing grid, with their accuracy (-1
    // unknown): those better than the one picked are named.
    std::vector<std::pair<double, QString>> senzaGriglia;
    // The loop runs to the end even after an operation is picked, since a later candidate may be a
    // more accurate one that lacks its grid.
    for (int i = 0; i < n; ++i) {
        Oggetto op(proj_list_get(ctx, candidate, i));
        if (!op.p)
            continue;
        const QString nome = QString::fromUtf8(proj_get_name(op.p));
        const double acc = proj_coordoperation_get_accuracy(ctx, op.p);
        QStringList mancanti;
        const int griglie = proj_coordoperation_get_grid_used_count(ctx, op.p);
        for (int g = 0; g < griglie; ++g) {
            const char *corto = nullptr;
            int disponibile = 0;
            proj_coordoperation_get_grid_used(ctx, op.p, g, &corto, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              &disponibile);
            if (!disponibile)
                mancanti << QString::fromUtf8(corto);
        }
        if (!mancanti.isEmpty()) {
            senzaGriglia.emplace_back(acc,
                                      QStringLiteral("%1 (per %2)").arg(mancanti.join(QStringLiteral(", ")), nome));
            continue;
        }
        // The first candidate that PROJ can run is taken, which respects its order of preference.
        if (m->op.p || !proj_coordoperation_is_instantiable(ctx, op.p))
            continue;
        m->operazione.nome = nome;
        // A negative figure means that PROJ states none. It is taken as 0 when nothing but
        // projection formulas are involved, as from one UTM zone to another in the same datum, or
        // when the two systems are equivalent. Otherwise accuratezza stays unset and
        // richiedeConferma holds.
        if (acc >= 0)
            m->operazione.accuratezza = acc;
        else if (soloConversioni(ctx, op.p) || proj_is_equivalent_to(sorgente.p, destinazione.p, PJ_COMP_EQUIVALENT))
            m->operazione.accuratezza = 0;
        // East (longitude) first, north (latitude) second, degrees and
        // metres: the program swaps to X north itself.
        m->op = Oggetto(proj_normalize_for_visualization(ctx, op.p));
    }
    // With an operation at 3 m, a passed-over one at 0.1 m is named, while one at 5 m or of
    // unknown accuracy is not. With none picked all are named, and they end up in the error below.
    for (const auto &[acc, testo] : senzaGriglia)
        if (!m->op.p || (acc >= 0 && (!m->operazione.accuratezza || acc < *m->operazione.accuratezza)))
            m->operazione.griglieMancanti << testo;
    // Freed before the throw below. The operations taken from the list are objects of their own
    // and do not depend on it.
    if (candidate)
        proj_list_destroy(candidate);
    if (!m->op.p)
        throw Errore(QStringLiteral("PROJ non trova un'operazione da %1 a %2%3")
                         .arg(m->da.codice, m->a.codice,
                              m->operazione.griglieMancanti.isEmpty()
                                  ? QString()
                                  : QStringLiteral(": mancano le griglie ") +
                                        m->operazione.griglieMancanti.join(QStringLiteral(", "))));
}

// Defined here because Stato must be a complete type where it is destroyed.
Conversione::~Conversione() = default;

const Sistema &Conversione::sorgente() const
{
    return m->da;
}
const Sistema &Conversione::destinazione() const
{
    return m->a;
}
const Operazione &Conversione::operazione() const
{
    return m->operazione;
}

TPuntoXY Conversione::converti(TPuntoXY p, const QString &nome) const
{
    // The error number stays set on the operation, so without this one failed point would make
    // every later one fail too. As that state is shared, one Conversione must not be used from two
    // threads at once.
    proj_errno_reset(m->op.p);
    // East goes first and north second, as the normalized operation expects; the return below
    // swaps them back.
    const PJ_COORD in = proj_coord(double(p.Y), double(p.X), 0, 0);
    const PJ_COORD out = proj_trans(m->op.p, PJ_FWD, in);
    // proj_trans does not throw: it marks a failure by the error number or by HUGE_VAL in the
    // coordinates, so both are tested.
    if (proj_errno(m->op.p) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || out.xy.x == HUGE_VAL)
        throw Errore(
            QStringLiteral("Il punto %1 (%2; %3) non si converte da %4 a %5")
                .arg(nome, numeri::generale(double(p.X)), numeri::generale(double(p.Y)), m->da.codice, m->a.codice));
    return {out.xy.y, out.xy.x};
}

QString percorsoSistema(const QString &percorsoDatabase)
{
    // Added after the extension, not in its place: "a.dat" gives "a.dat.sistema", so databases
    // differing only in extension keep separate files.
    return percorsoDatabase + QStringLiteral(".sistema");
}

std::optional<QString> leggiSistema(const QString &percorsoDatabase)
{
    const QString percorso = percorsoSistema(percorsoDatabase);
    // No file means local coordinates. A file whose content is not a valid code throws instead, so
    // that it is not mistaken for that case.
    if (!QFileInfo::exists(percorso))
        return std::nullopt;
    const QByteArray dati = leggiFileRegolare(percorso, 4096, QStringLiteral("letto come sistema del database"));
    try {
        // Trimming removes the newline that scriviSistema adds.
        return descrivi(QString::fromUtf8(dati).trimmed()).codice;
    } catch (const Errore &e) {
        throw Errore(QStringLiteral("Il sistema del database (%1) non si legge: %2").arg(percorso, e.testo()));
    }
}

void scriviSistema(const QString &percorsoDatabase, const std::optional<QString> &codice)
{
    const QString percorso = percorsoSistema(percorsoDatabase);
    // No code means local coordinates, which is stored as the absence of the file; if it is
    // already absent there is nothing to do.
    if (!codice) {
        if (QFileInfo::exists(percorso) && !QFile::remove(percorso))
            throw Errore(QStringLiteral("Impossibile rimuovere %1").arg(percorso));
        return;
    }
    // descrivi runs before the write, so an unknown code throws and leaves the existing file as it
    // was.
    scriviFileAtomico(percorso, (descrivi(*codice).codice + QStringLiteral("\n")).toUtf8());
}

} // namespace sistemi
