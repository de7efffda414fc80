/*
 * Turns the raw bytes of a total station file into one DatiStrumento and holds the averaging
 * behind it. leggiDatiStrumento takes off the serial frame, picks the SDR33 or GSI reader from the
 * first meaningful line, and drops coordinates out of range before it decides whether anything is
 * left. The Raccolta methods build the set-ups: aggiungi pairs the two faces as the readings
 * arrive, and prendi averages repeated sets at the end, so the sets it compares already hold face
 * means. Both steps stay within one set-up and are skipped when mediaFacce is off.
 */
#include "rilievo/Osservazioni.h"

#include "numeri/Limite.h"
#include "numeri/NumeriTesto.h"

#include "base/Errore.h"
#include "file/LetturaFile.h"
#include "rilievo/Gsi.h"
#include "rilievo/Raccolta.h"
#include "rilievo/Sdr33.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>

namespace rilievo {

std::optional<double> Osservazione::distanzaOrizzontale() const
{
    if (orizzontale)
        return orizzontale;
    // The zenith angle is measured from the vertical, hence the sine. 100 m at 50 gon gives 100 *
    // sin(45°), about 70.711 m.
    if (inclinata && v)
        return *inclinata * std::sin(*v * (M_PI / 200.0));
    return std::nullopt;
}

namespace interno {

double normalizzaGon(double gon)
{
    // fmod keeps the sign of its first operand, so -50 stays -50 here and becomes 350 below.
    double a = std::fmod(gon, 400.0);
    if (a < 0)
        a += 400.0;
    if (a >= 400.0) // -tiny + 400 rounds to 400
        a = 0;
    return a;
}

double differenzaGon(double a, double b)
{
    // Plain subtraction fails across the zero of the circle: 399.99 against 0.01 gives 399.98,
    // which the reduction turns into -0.02. Exactly -200 becomes +200, so opposite directions have
    // one form only.
    double d = std::fmod(a - b, 400.0);
    if (d <= -200.0)
        d += 400.0;
    else if (d > 200.0)
        d -= 400.0;
    return d;
}

bool sessagesimaliInGon(double gradi, double primi, double secondi, double &gon)
{
    // On refusal gon is left untouched, so the caller must look at the result before using it.
    if (primi >= 60 || secondi >= 60)
        return false;
    gon = (gradi + primi / 60.0 + secondi / 3600.0) * (400.0 / 360.0);
    return true;
}

QString nomePunto(QStringView campo)
{
    QStringView t = campo.trimmed();
    qsizetype i = 0;
    // The bound i + 1 spares the last character, so a name of zeros alone keeps one of them and an
    // empty field stays empty.
    while (i + 1 < t.size() && t[i] == u'0')
        ++i;
    return t.mid(i).toString();
}

QString nomePunto(QByteArrayView campo)
{
    QByteArrayView t = campo.trimmed();
    qsizetype i = 0;
    while (i + 1 < t.size() && t[i] == '0')
        ++i;
    return QString::fromLatin1(t.sliced(i));
}

Raccolta::Raccolta(Formato formato, OpzioniLettura opzioni) : m_opzioni(opzioni)
{
    m_dati.formato = formato;
}

MessaInStazione &Raccolta::nuovaStazione(const QString &nome, qint64 riga)
{
    MessaInStazione s;
    s.nome = nome;
    s.riga = riga;
    // The reference returned points into the vector: starting another set-up may move the elements
    // and leave it dangling.
    m_dati.stazioni.push_back(std::move(s));
    return m_dati.stazioni.back();
}

MessaInStazione *Raccolta::stazione()
{
    return m_dati.stazioni.empty() ? nullptr : &m_dati.stazioni.back();
}

MessaInStazione &Raccolta::stazioneOImplicita(qint64 riga)
{
    if (m_dati.stazioni.empty())
        return nuovaStazione(QString(), riga);
    return m_dati.stazioni.back();
}

namespace {

std::optional<double> media(std::optional<double> a, std::optional<double> b)
{
    if (a && b)
        return (*a + *b) / 2;
    return a ? a : b;
}

} // namespace

// Merges o into uno, or leaves uno as it was. It returns false both when o is refused and when it
// is kept under a new name, so aggiungi tells the two apart by the sizes of the lists.
bool Raccolta::accoppia(MessaInStazione &s, Osservazione &uno, Osservazione &o, bool unoFaccia1)
{
    // Both as face I reads them: o already reduced.
    const double dHz = differenzaGon(o.hz, uno.hz);
    // A value missing from either reading counts as no difference, so a reading with angles only
    // can still pair with one that also has distances.
    const auto scarto = [](std::optional<double> a, std::optional<double> b) {
        return a && b ? std::abs(*a - *b) : 0.0;
    };
    const double dV = scarto(uno.v, o.v);
    const double dD = std::max(scarto(uno.inclinata, o.inclinata), scarto(uno.orizzontale, o.orizzontale));
    const Osservazione &primo = unoFaccia1 ? uno : o;
    // The wide limits come first, as whatever exceeds them also exceeds the narrow ones. A
    // difference of 12 gon makes a separate point, 0.3 gon refuses the line and 0.05 gon is
    // averaged.
    if (std::abs(dHz) > AltroPuntoGon || dV > AltroPuntoGon || dD > AltroPuntoMetri) {
        // Not the same target: the number was used again.
        QString nome;
        // The suffix is unique within this set-up only: with P1#2 already taken, the next one is
        // P1#3.
        for (int n = 2;; ++n) {
            nome = QStringLiteral("%1#%2").arg(o.punto, QString::number(n));
            const bool usato = std::any_of(s.osservazioni.begin(), s.osservazioni.end(),
                                           [&](const Osservazione &x) { return x.punto == nome; });
            if (!usato)
                break;
        }
        s.avvisi << QStringLiteral("Riga %1: la lettura al punto %2 non può essere dello stesso punto della riga %3 "
                                   "(Hz %4 gon di differenza): tenuta come punto %5.")
                        .arg(QString::number(o.riga), o.punto, QString::number(uno.riga),
                             QString::number(std::abs(dHz), 'f', 4), nome);
        o.punto = nome;
        // This may reallocate the vector that uno and primo refer to, so neither can be used after
        // it.
        s.osservazioni.push_back(std::move(o));
        return false;
    }
    if (std::abs(dHz) > ScartoFacceGon || dV > ScartoFacceGon || dD > ScartoFacceMetri) {
        // The later line is refused: the earlier one was read and kept.
        scarta(o.riga, QStringLiteral("le letture nelle due facce al punto %1 non concordano con quelle della riga %2")
                           .arg(o.punto, QString::number(uno.riga)));
        return false;
    }
    // Half the signed difference is added instead of averaging the two readings, which would fail
    // across zero: 399.98 and 0.04 differ by 0.06 and give 0.01, not 200.01.
    uno.hz = normalizzaGon(uno.hz + dHz / 2);
    uno.v = media(uno.v, o.v);
    uno.inclinata = media(uno.inclinata, o.inclinata);
    uno.orizzontale = media(uno.orizzontale, o.orizzontale);
    if (!uno.altezzaPrisma)
        uno.altezzaPrisma = o.altezzaPrisma;
    if (!uno.coordinate)
        uno.coordinate = o.coordinate;
    if (uno.nota.isEmpty())
        uno.nota = o.nota;
    uno.riga = primo.riga;
    uno.dueFacce = true;
    uno.soloFaccia2 = false;
    return true;
}

bool Raccolta::aggiungi(Osservazione o, bool faccia2)
{
    MessaInStazione &s = stazioneOImplicita(o.riga);
    if (!m_opzioni.mediaFacce) {
        s.osservazioni.push_back(std::move(o));
        return true;
    }
    if (faccia2) {
        // The face II reading as face I would have read it.
        o.hz = normalizzaGon(o.hz - 200.0);
        // Zenith angles in the two faces add up to 400: a face II reading of hz 250.002 and v
        // 299.998 becomes hz 50.002 and v 100.002.
        if (o.v)
            o.v = 400.0 - *o.v;
    }
    // The latest unpaired reading of each name in this set-up.
    if (m_inAttesaDi != m_dati.stazioni.size()) {
        // The indexes kept here are positions in the previous set-up's observations and would
        // point at the wrong readings in the new one.
        m_inAttesa.clear();
        m_inAttesaDi = m_dati.stazioni.size();
    }
    if (const auto t = m_inAttesa.constFind(o.punto); t != m_inAttesa.cend()) {
        // A waiting reading of the same face is not paired. The new one replaces it in m_inAttesa,
        // so in the order I, I, II the second and third are averaged and the first stays alone.
        Osservazione &uno = s.osservazioni[*t];
        // A face I waits for face II, a lone face II for its face I.
        if (uno.soloFaccia2 != faccia2) {
            m_inAttesa.remove(o.punto);
            const size_t prima = s.osservazioni.size();
            const size_t scartate = m_dati.scartate.size();
            accoppia(s, uno, o, faccia2);
            if (s.osservazioni.size() > prima) // kept apart under a name of its own
                m_inAttesa.insert(s.osservazioni.back().punto, prima);
            // Only a refused line gives false; a reading kept under another name counts as added.
            return m_dati.scartate.size() == scartate;
        }
    }
    o.soloFaccia2 = faccia2;
    m_inAttesa.insert(o.punto, s.osservazioni.size());
    s.osservazioni.push_back(std::move(o));
    return true;
}

namespace {

// One set-up's repeated sets averaged into the first.
void mediaSerie(MessaInStazione &s)
{
    // Cuts the readings in sets, opening a new one at the first name already seen in the current
    // set: A, B, C, A, B becomes {A, B, C} and {A, B}. No name occurs twice within a set.
    std::vector<std::vector<size_t>> serie(1);
    QSet<QString> nomi;
    for (size_t i = 0; i < s.osservazioni.size(); ++i) {
        const QString &n = s.osservazioni[i].punto;
        if (nomi.contains(n)) {
            serie.emplace_back();
            nomi.clear();
        }
        nomi.insert(n);
        serie.back().push_back(i);
    }
    if (serie.size() < 2)
        return;
    auto &os = s.osservazioni;
    QHash<QString, size_t> prima;
    for (size_t i : serie[0])
        prima.insert(os[i].punto, i);
    // Averaged readings are only marked here and taken out at the end, because serie and prima
    // hold positions that an earlier removal would shift.
    std::vector<bool> tolta(os.size(), false);
    int mediate = 0;
    for (size_t k = 1; k < serie.size(); ++k) {
        double somma = 0;
        int comuni = 0;
        for (size_t i : serie[k])
            if (const auto t = prima.constFind(os[i].punto); t != prima.cend()) {
                // The offset that brings this set onto the first. With A at 10 and B at 110 in the
                // first set, 60 and 160.002 here give -50 and -50.002, so the offset is -50.001.
                somma += differenzaGon(os[*t].hz, os[i].hz);
                ++comuni;
            }
        if (comuni < 2)
            continue; // nothing to turn it by: left as read
        const double offset = somma / comuni;
        // Every shared point must agree with the offset, or the set is no
        // repetition of the first.
        bool concorda = true;
        for (size_t i : serie[k])
            if (const auto t = prima.constFind(os[i].punto); t != prima.cend())
                concorda =
                    concorda && std::abs(differenzaGon(os[*t].hz, normalizzaGon(os[i].hz + offset))) <= ScartoFacceGon;
        if (!concorda)
            continue;
        for (size_t i : serie[k]) {
            Osservazione &o = os[i];
            // Reached only by sets that agree as a whole; a set that fails the test keeps all its
            // readings unturned.
            o.hz = normalizzaGon(o.hz + offset);
            const auto t = prima.constFind(o.punto);
            // Such a point is not added to prima, so one found only in the second and third sets
            // remains as two observations.
            if (t == prima.cend())
                continue; // seen in this set only: kept, turned
            Osservazione &m = os[*t];
            const int n = m.serie;
            const auto pesata = [n](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
                // The running mean weighs the stored value by the sets already in it: 100.000 from
                // two sets and 100.003 from a third give 100.001.
                if (a && b)
                    return (*a * n + *b) / (n + 1);
                return a ? a : b;
            };
            m.hz = normalizzaGon(m.hz + differenzaGon(o.hz, m.hz) / (n + 1));
            m.v = pesata(m.v, o.v);
            m.inclinata = pesata(m.inclinata, o.inclinata);
            m.orizzontale = pesata(m.orizzontale, o.orizzontale);
            m.serie = n + 1;
            tolta[i] = true;
        }
        ++mediate;
    }
    if (mediate == 0)
        return;
    std::vector<Osservazione> rimaste;
    for (size_t i = 0; i < os.size(); ++i)
        if (!tolta[i])
            rimaste.push_back(std::move(os[i]));
    os = std::move(rimaste);
    // The first set is counted too, hence the + 1.
    s.avvisi << QStringLiteral("%1 serie di letture mediate con la prima, ciascuna col proprio orientamento del "
                               "cerchio.")
                    .arg(mediate + 1);
}

} // namespace

DatiStrumento Raccolta::prendi()
{
    // This must wait until all readings are in: a set is complete only when the next one starts or
    // the set-up ends.
    if (m_opzioni.mediaFacce)
        for (MessaInStazione &s : m_dati.stazioni)
            mediaSerie(s);
    // The data are moved out, so the collector is not to be used after this call.
    return std::move(m_dati);
}

void Raccolta::puntoNoto(const QString &nome, const Coordinate &c, qint64 riga)
{
    m_dati.puntiNoti.push_back(PuntoNoto{nome, c, riga});
}

void Raccolta::scarta(qint64 riga, const QString &motivo)
{
    m_dati.scartate.push_back(RigaScartata{riga, motivo});
}

} // namespace interno

namespace {

[[noreturn]] void nonDatiStrumento()
{
    throw Errore(
        QStringLiteral("Il file non contiene dati di uno strumento: non è un file GSI (Leica) né SDR33 (Sokkia)"));
}

} // namespace

namespace {

bool coordinateEntro(const Coordinate &c)
{
    return numeri::entroLimite(c.x) && numeri::entroLimite(c.y);
}

QString testoCoordinate(const Coordinate &c)
{
    return QStringLiteral("X=Nord %1, Y=Est %2").arg(numeri::generale(c.x), numeri::generale(c.y));
}

// Coordinates beyond any survey are refused where they enter: the file's
// station, known point or computed coordinates are left out, each named
// with its line among the lines not read.
void togliOltreLimite(DatiStrumento &d)
{
    // The three places are filled by a single arg call, so a percent sign in a station or point
    // name is not taken for a place marker.
    const QString motivo = QStringLiteral("%1 %2: %3 non usate");
    for (MessaInStazione &s : d.stazioni) {
        if (s.coordinate && !coordinateEntro(*s.coordinate)) {
            d.scartate.push_back(
                {s.riga, motivo.arg(QStringLiteral("stazione"), s.nome,
                                    numeri::rifiutoLimite(
                                        QStringLiteral("le coordinate (%1)").arg(testoCoordinate(*s.coordinate))))});
            s.coordinate.reset();
        }
        for (Osservazione &o : s.osservazioni)
            if (o.coordinate && !coordinateEntro(*o.coordinate)) {
                d.scartate.push_back(
                    {o.riga,
                     motivo.arg(QStringLiteral("punto"), o.punto,
                                numeri::rifiutoLimite(
                                    QStringLiteral("le coordinate (%1)").arg(testoCoordinate(*o.coordinate))))});
                o.coordinate.reset();
            }
    }
    std::vector<PuntoNoto> noti;
    for (PuntoNoto &p : d.puntiNoti) {
        if (coordinateEntro(p.coordinate)) {
            noti.push_back(std::move(p));
            continue;
        }
        d.scartate.push_back(
            {p.riga, motivo.arg(QStringLiteral("punto noto"), p.nome,
                                numeri::rifiutoLimite(
                                    QStringLiteral("le coordinate (%1)").arg(testoCoordinate(p.coordinate))))});
    }
    d.puntiNoti = std::move(noti);
    // The refusals added above come after those of the reader. Sorting puts them in file order,
    // and stability keeps the order of those on the same line.
    std::stable_sort(d.scartate.begin(), d.scartate.end(),
                     [](const RigaScartata &a, const RigaScartata &b) { return a.riga < b.riga; });
}

// A serial transfer's frame: the start-of-text byte (STX) before the first
// line, the end-of-text byte (ETX) after the last with the checksum the
// instrument sends behind it (a few bytes).  The frame is taken off; the
// lines keep their numbers.
QByteArray senzaCornice(const QByteArray &dati)
{
    constexpr char Stx = 0x02, Etx = 0x03;
    QByteArray d = dati;
    qsizetype i = 0;
    while (i < d.size() && (d[i] == ' ' || d[i] == '\t'))
        ++i;
    if (i < d.size() && d[i] == Stx)
        d.remove(i, 1);
    const qsizetype fine = d.lastIndexOf(Etx);
    if (fine >= 0) {
        // Behind ETX: the checksum (and line ends), never more than a line.
        const QByteArrayView coda = QByteArrayView(d).sliced(fine + 1);
        // A longer tail is taken for data, and then nothing is cut, not even the ETX byte.
        if (coda.trimmed().size() <= 8)
            d.truncate(fine);
    }
    return d;
}

} // namespace

DatiStrumento leggiDatiStrumento(const QByteArray &grezzi, OpzioniLettura opzioni)
{
    const QByteArray dati = senzaCornice(grezzi);
    // Tested after the frame is off, so a zero byte in the checksum cut away does not refuse the
    // file.
    if (dati.contains('\0'))
        nonDatiStrumento();
    // The first line that holds something tells the format.
    const QByteArrayView prima = interno::primaRiga(dati);
    DatiStrumento letti;
    if (sembraSdr33(prima))
        letti = leggiSdr33(dati, opzioni);
    else if (sembraGsi(prima))
        letti = leggiGsi(dati, opzioni);
    else
        nonDatiStrumento();
    togliOltreLimite(letti);
    // Known points out of range are already gone here, so a file that held nothing else ends in
    // this error.
    if (letti.stazioni.empty() && letti.puntiNoti.empty())
        throw Errore(QStringLiteral("Il file non contiene nessuna osservazione né punto che si possa leggere"));
    return letti;
}

DatiStrumento leggiDatiStrumento(const QString &percorso, OpzioniLettura opzioni)
{
    return leggiDatiStrumento(
        leggiFileRegolare(percorso, DimensioneMassima, QStringLiteral("un file di dati dello strumento")), opzioni);
}

bool sembraDatiStrumento(const QString &percorso)
{
    try {
        // The whole file is read although one line decides, since the end of the frame is looked
        // for from the back.
        const QByteArray dati = senzaCornice(
            leggiFileRegolare(percorso, DimensioneMassima, QStringLiteral("un file di dati dello strumento")));
        if (dati.contains('\0'))
            return false;
        const QByteArrayView prima = interno::primaRiga(dati);
        return sembraSdr33(prima) || sembraGsi(prima);
    } catch (const Errore &) {
        return false;
    }
}

bool estensioneDatiStrumento(const QString &percorso)
{
    // Only what follows the last dot counts, and the file itself is not opened.
    const QString e = QFileInfo(percorso).suffix();
    return e.compare(QLatin1String("gsi"), Qt::CaseInsensitive) == 0 ||
           e.compare(QLatin1String("sdr"), Qt::CaseInsensitive) == 0;
}

} // namespace rilievo
