#include "rilievo/Osservazioni.h"

#include "numeri/Limite.h"
#include "numeri/NumeriTesto.h"

#include "base/Errore.h"
#include "file/LetturaFile.h"
#include "rilievo/Gsi.h"
#include "rilievo/Raccolta.h"
#include "rilievo/Sdr33.h"

#include <QFileInfo>

#include <cmath>

namespace rilievo {

std::optional<double> Osservazione::distanzaOrizzontale() const
{
    if (orizzontale)
        return orizzontale;
    if (inclinata && v)
        return *inclinata * std::sin(*v * (M_PI / 200.0));
    return std::nullopt;
}

namespace interno {

double normalizzaGon(double gon)
{
    double a = std::fmod(gon, 400.0);
    if (a < 0)
        a += 400.0;
    if (a >= 400.0) // -tiny + 400 rounds to 400
        a = 0;
    return a;
}

double differenzaGon(double a, double b)
{
    double d = std::fmod(a - b, 400.0);
    if (d <= -200.0)
        d += 400.0;
    else if (d > 200.0)
        d -= 400.0;
    return d;
}

bool sessagesimaliInGon(double gradi, double primi, double secondi, double &gon)
{
    if (primi >= 60 || secondi >= 60)
        return false;
    gon = (gradi + primi / 60.0 + secondi / 3600.0) * (400.0 / 360.0);
    return true;
}

QString nomePunto(QStringView campo)
{
    QStringView t = campo.trimmed();
    qsizetype i = 0;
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

bool Raccolta::aggiungi(Osservazione o, bool faccia2)
{
    MessaInStazione &s = stazioneOImplicita(o.riga);
    if (!faccia2 || !m_opzioni.mediaFacce) {
        s.osservazioni.push_back(std::move(o));
        return true;
    }
    // The face II reading as face I would have read it.
    const double hz2 = normalizzaGon(o.hz - 200.0);
    const std::optional<double> v2 = o.v ? std::optional<double>(400.0 - *o.v) : std::nullopt;
    for (auto it = s.osservazioni.rbegin(); it != s.osservazioni.rend(); ++it) {
        if (it->dueFacce || it->punto != o.punto)
            continue;
        Osservazione &uno = *it;
        const double dHz = differenzaGon(hz2, uno.hz);
        const auto discorde = [](std::optional<double> a, std::optional<double> b, double limite) {
            return a && b && std::abs(*a - *b) > limite;
        };
        if (std::abs(dHz) > ScartoFacceGon || discorde(uno.v, v2, ScartoFacceGon) ||
            discorde(uno.inclinata, o.inclinata, ScartoFacceMetri) ||
            discorde(uno.orizzontale, o.orizzontale, ScartoFacceMetri)) {
            scarta(o.riga,
                   QStringLiteral("le letture nelle due facce al punto %1 non concordano con quelle della riga %2")
                       .arg(o.punto, QString::number(uno.riga)));
            return false;
        }
        uno.hz = normalizzaGon(uno.hz + dHz / 2);
        uno.v = media(uno.v, v2);
        uno.inclinata = media(uno.inclinata, o.inclinata);
        uno.orizzontale = media(uno.orizzontale, o.orizzontale);
        if (!uno.altezzaPrisma)
            uno.altezzaPrisma = o.altezzaPrisma;
        if (!uno.coordinate)
            uno.coordinate = o.coordinate;
        if (uno.nota.isEmpty())
            uno.nota = o.nota;
        uno.dueFacce = true;
        return true;
    }
    o.hz = hz2;
    o.v = v2;
    s.osservazioni.push_back(std::move(o));
    return true;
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
    std::stable_sort(d.scartate.begin(), d.scartate.end(),
                     [](const RigaScartata &a, const RigaScartata &b) { return a.riga < b.riga; });
}

} // namespace

DatiStrumento leggiDatiStrumento(const QByteArray &dati, OpzioniLettura opzioni)
{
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
    if (letti.stazioni.empty() && letti.puntiNoti.empty())
        throw Errore(QStringLiteral("Il file non contiene nessuna osservazione né punto che si possa leggere"));
    return letti;
}

DatiStrumento leggiDatiStrumento(const QString &percorso, OpzioniLettura opzioni)
{
    return leggiDatiStrumento(
        leggiFileRegolare(percorso, DimensioneMassima, QStringLiteral("un file di dati dello strumento")), opzioni);
}

bool estensioneDatiStrumento(const QString &percorso)
{
    const QString e = QFileInfo(percorso).suffix();
    return e.compare(QLatin1String("gsi"), Qt::CaseInsensitive) == 0 ||
           e.compare(QLatin1String("sdr"), Qt::CaseInsensitive) == 0;
}

} // namespace rilievo
