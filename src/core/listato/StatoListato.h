#pragma once

#include "numeri/Calcoli.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace listato {

// A worksheet's listing besides its lines, which the worksheet's list
// shows: its station line, whether the results in the fields are a
// computation of the fields as they stand, whether a file has its lines,
// and the recovery copy that keeps them until one does.  The rules of a
// listing live here: one station per listing, only a computed point joins
// it, a point leaves with its separator, the station line never leaves.
class StatoListato
{
public:
    // percorsoRecupero: where the recovery copy of the unsaved lines goes,
    // asked at each use (the user's data folder may change under a test).
    explicit StatoListato(std::function<QString()> percorsoRecupero);

    // The listing's station line; empty while the listing has none.
    QString RigaStazione;

    // "Calcola" went through: the field texts it read and wrote, and the
    // station it read.
    void calcolato(const QStringList &testiCampi, TPuntoXY stazione);
    // The fields were reset: no result in them is a computation any more.
    void campiAzzerati() { m_testiCalcolati.clear(); }
    // Whether the field texts are those the last "Calcola" left.
    bool risultatiAttuali(const QStringList &testiCampi) const;
    // The station line the station name gives with the station last computed.
    QString rigaStazioneCalcolata(const QString &nome) const;

    // Why a point whose station line is rigaDeiCampi does not join the
    // listing; empty when it does.
    QString rifiutoAltraStazione(const QString &rigaDeiCampi) const;
    // The lines "Nuovo Punto" appends for that point: the station line
    // first, when the listing has none yet (it becomes RigaStazione).
    QStringList righeNuovoPunto(const QString &rigaDeiCampi, const QString &rigaPunto);

    // The lines "Elimina riga" takes out for the selected line i (-1: none
    // selected): a point and the separator before it, a separator and the
    // point it opens.  Nothing, with the reason, for no selection and for
    // the station line.
    struct Tratto
    {
        int primo = 0;
        int quante = 0;
        QString rifiuto;
    };
    static Tratto daEliminare(const QStringList &righe, int i);

    // A file's lines became the listing ("Apri", a restored copy): its
    // first line is the station line.  Throws Errore for no lines, naming
    // the file, and changes nothing then.
    void prendiRighe(const QStringList &righe, const QString &origine);

    // Whether the listing holds lines that no file has.
    bool nonSalvato() const { return m_nonSalvato; }
    // The lines changed: unsaved, and written to the recovery copy (whole,
    // through a rename).  Throws Errore when the copy cannot be written.
    void cambiato(const QStringList &righe);
    // The lines are a file's, or none: saved, and no recovery copy.
    void salvato();
    // The lines came back from the recovery copy, which stays until saved.
    void ripristinato() { m_nonSalvato = true; }
    // "Nuova Stazione": no lines, no station line, nothing computed.
    void svuotato();

    QString percorsoRecupero() const { return m_percorsoRecupero(); }
    // The lines of a recovery copy left behind; none when there is no copy,
    // and an empty copy is removed.  Throws Errore when it cannot be read.
    QStringList righeRecupero() const { return righeCopia(percorsoRecupero()); }
    // The same for the recovery copy at that path (another place's).
    static QStringList righeCopia(const QString &percorso);
    // Anything but a regular file at a recovery copy's path (a symbolic
    // link, a pipe, a folder) is never followed, read or written: it is
    // renamed aside once, with a message through avvisi naming both names.
    // True when something was set aside.
    static bool mettiDaParte(const QString &percorso);
    // The question that offers the copy back: its points and station line.
    static QString testoRecupero(const QString &titolo, const QStringList &righe);

private:
    std::function<QString()> m_percorsoRecupero;
    bool m_nonSalvato = false;
    TPuntoXY m_stazioneCalcolata;
    QStringList m_testiCalcolati;
};

} // namespace listato
