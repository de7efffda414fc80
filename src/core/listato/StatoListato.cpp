/*
 * Keeps what a listing needs besides its lines: the station line, a snapshot of the last
 * computation, the unsaved flag and the recovery copy on disk. A point passes through calcolato,
 * risultatiAttuali and rifiutoAltraStazione before righeNuovoPunto, which checks nothing itself,
 * so callers must ask first. The lines stay with the caller, who hands them to cambiato to be
 * marked unsaved and written out. Both writing and reading a copy go through mettiDaParte first.
 */
#include "listato/StatoListato.h"

#include "base/Avvisi.h"
#include "base/Errore.h"
#include "file/FileAtomico.h"
#include "listato/Listato.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace listato {

StatoListato::StatoListato(std::function<QString()> percorsoRecupero) : m_percorsoRecupero(std::move(percorsoRecupero))
{
}

void StatoListato::calcolato(const QStringList &testiCampi, TPuntoXY stazione)
{
    m_stazioneCalcolata = stazione;
    m_testiCalcolati = testiCampi;
}

bool StatoListato::risultatiAttuali(const QStringList &testiCampi) const
{
    // A cleared snapshot would equal an empty list, hence the first test. The comparison is of
    // text, not of numbers: retyping "10,0" as "10,00" makes the results stale.
    return !m_testiCalcolati.isEmpty() && m_testiCalcolati == testiCampi;
}

QString StatoListato::rigaStazioneCalcolata(const QString &nome) const
{
    return rigaStazione(nome, m_stazioneCalcolata.X, m_stazioneCalcolata.Y);
}

QString StatoListato::rifiutoAltraStazione(const QString &rigaDeiCampi) const
{
    // The whole line is compared, so the same coordinates under another station name are refused
    // too.
    if (RigaStazione.isEmpty() || rigaDeiCampi == RigaStazione)
        return {};
    auto descrivi = [](const Campi &c) {
        return QStringLiteral("\"%1\" (X=Nord %2; Y=Est %3)").arg(c.campo1, c.campo2.trimmed(), c.campo3.trimmed());
    };
    return QStringLiteral("Il punto non è stato aggiunto: il listato è della stazione %1, "
                          "i campi della stazione indicano la stazione %2.\r\n"
                          "Un listato ha una sola stazione. Per continuare questo listato rimettere nei campi "
                          "la stazione %1; per misurare dalla nuova stazione salvare il listato e iniziarne "
                          "uno nuovo con \"Nuova Stazione\".")
        .arg(descrivi(EstraiCampi(RigaStazione)), descrivi(EstraiCampi(rigaDeiCampi)));
}

// The first point yields three lines (station, separator, point), later ones two. Once a station
// is set, rigaDeiCampi is ignored here.
QStringList StatoListato::righeNuovoPunto(const QString &rigaDeiCampi, const QString &rigaPunto)
{
    QStringList righe;
    if (RigaStazione.isEmpty()) {
        RigaStazione = rigaDeiCampi;
        righe << RigaStazione;
    }
    righe << rigaSeparatore() << rigaPunto;
    // The computation is used up: risultatiAttuali answers false until the next calcolato.
    m_testiCalcolati.clear();
    return righe;
}

StatoListato::Tratto StatoListato::daEliminare(const QStringList &righe, int i)
{
    if (i < 0 || i >= righe.size())
        return {0, 0, QStringLiteral("Nessuna riga selezionata: selezionare il punto da eliminare.")};
    if (i == 0)
        return {0, 0,
                QStringLiteral("La riga della stazione non si può eliminare: ogni punto del listato "
                               "è misurato da questa stazione.\r\n"
                               "Per iniziare un listato nuovo usare \"Nuova Stazione\".")};
    // A point is its line and the separator before it; a separator chosen
    // stands for the point it opens.
    const QString &separatore = rigaSeparatore();
    // In station, separator, P1, separator, P2, choosing i = 3 gives {3, 2}. A separator at the
    // end or followed by another goes alone, so the next point keeps its own.
    if (righe[i] == separatore)
        return {i, i + 1 < righe.size() && righe[i + 1] != separatore ? 2 : 1, {}};
    if (i > 1 && righe[i - 1] == separatore)
        return {i - 1, 2, {}};
    return {i, 1, {}};
}

void StatoListato::prendiRighe(const QStringList &righe, const QString &origine)
{
    if (righe.isEmpty())
        throw Errore(QStringLiteral("Il file %1 è vuoto: manca la riga della stazione").arg(origine));
    // The unsaved flag is untouched here; salvato or ripristinato sets it according to where the
    // lines came from.
    RigaStazione = righe.first();
}

void StatoListato::cambiato(const QStringList &righe)
{
    // Set before the write, so the listing still counts as unsaved when the copy fails.
    m_nonSalvato = true;
    // Written whole through a rename: a crash leaves the previous copy or
    // this one, never half of one.
    try {
        const QString cartella = QFileInfo(percorsoRecupero()).absolutePath();
        if (!QDir().mkpath(cartella))
            throw Errore(QStringLiteral("impossibile creare la cartella %1").arg(cartella));
        // A folder left at this path would make the final rename fail, so it has to be moved away
        // before writing.
        mettiDaParte(percorsoRecupero());
        scriviFileAtomico(percorsoRecupero(), codificaFile(righe));
    } catch (const Errore &e) {
        throw Errore(QStringLiteral("La copia di recupero del listato non è stata scritta (%1): "
                                    "salvare il listato con \"Salva\"")
                         .arg(e.testo()));
    }
}

void StatoListato::salvato()
{
    m_nonSalvato = false;
    // Without a place of its own (a data folder that cannot be made) this
    // copy wrote no recovery copy: nothing to remove.
    try {
        QFile::remove(percorsoRecupero());
    } catch (const Errore &) {
    }
}

// The computed station keeps its old value, but with the snapshot empty risultatiAttuali no longer
// vouches for it.
void StatoListato::svuotato()
{
    RigaStazione.clear();
    m_testiCalcolati.clear();
    salvato();
}

QStringList StatoListato::righeCopia(const QString &percorso)
{
    // The order matters: isFile follows links, so a link to a regular file would pass it.
    // mettiDaParte looks at the entry itself and moves it away first; isFile then covers a missing
    // copy.
    if (mettiDaParte(percorso) || !QFileInfo(percorso).isFile())
        return {};
    const QStringList righe = carica(percorso);
    if (righe.isEmpty())
        QFile::remove(percorso);
    return righe;
}

bool StatoListato::mettiDaParte(const QString &percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    struct stat st;
    // lstat describes a link rather than its target. When it fails, as for a missing entry, there
    // is nothing to move.
    if (::lstat(nome.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return false;
    // The new name stays in the same folder, so the rename does not cross file systems, and its
    // suffix keeps abbandonati from matching it as a recovery copy.
    const QString altrove =
        QStringLiteral("%1.messo-da-parte-%2")
            .arg(percorso, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    const QString cosa = S_ISLNK(st.st_mode)    ? QStringLiteral("un collegamento simbolico")
                         : S_ISDIR(st.st_mode)  ? QStringLiteral("una cartella")
                         : S_ISFIFO(st.st_mode) ? QStringLiteral("una pipe")
                                                : QStringLiteral("un file speciale");
    if (::rename(nome.constData(), QFile::encodeName(altrove).constData()) != 0) {
        // Read at once, before later calls can change errno.
        const QString causa = QString::fromLocal8Bit(std::strerror(errno));
        throw Errore(QStringLiteral("Al posto della copia di recupero del listato %1 c'è %2, che non si può "
                                    "spostare (%3): rimuoverlo")
                         .arg(QDir::toNativeSeparators(percorso), cosa, causa));
    }
    avvisi::erroreTipizzato(QStringLiteral("Al posto della copia di recupero del listato %1 c'era %2: non è stato "
                                           "usato ed è stato messo da parte come %3.")
                                .arg(QDir::toNativeSeparators(percorso), cosa, QDir::toNativeSeparators(altrove)));
    return true;
}

QString StatoListato::testoRecupero(const QString &titolo, const QStringList &righe)
{
    // Points are counted by their separators, as righeNuovoPunto puts one before each: station,
    // separator, P1, separator, P2 gives 2.
    const int punti = int(righe.count(rigaSeparatore()));
    return QStringLiteral("È rimasto un listato di \"%1\" non salvato (%2), dalla sessione precedente che non è "
                          "terminata regolarmente.\r\n%3\r\n"
                          "Ripristinarlo?")
        .arg(titolo, punti == 1 ? QStringLiteral("1 punto") : QString::number(punti) + QStringLiteral(" punti"),
             righe.isEmpty() ? QString() : righe.first());
}

} // namespace listato
