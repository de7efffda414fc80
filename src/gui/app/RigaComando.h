#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class FoglioLavoro;
class QTextStream;

// A listing file named on the command line, as the file manager does for a
// double-clicked listing: it opens in its worksheet exactly as "Apri" would.
namespace rigaComando {

// The worksheet a listing file belongs to, by its extension: ".zeqcp" to
// "Cartesiane -> Polari", ".zeqpc" to "Polari -> Cartesiane".  Throws Errore
// for any other file.
FoglioLavoro *foglioPer(const QString &percorso);

// A raw file of a total station (.gsi, .sdr, any case) opens instead in
// "Rilievo celerimetrico" over the polar-to-cartesian worksheet.
//
// Once the event loop runs, reads the file named in argomenti (the program's
// arguments, the program itself first) into its worksheet and shows that
// worksheet modally.  A file that cannot be read gets the error report and
// the main window stays as at a start without arguments; so does no argument.
void apriListato(const QStringList &argomenti);

// The uses without a window, before any window is made: "--help" prints the
// program's uses; "--salva-listati CARTELLA FILE [--database PERCORSO]"
// saves every set-up's listing of a raw file as "Salva listati…" does and
// prints one line per set-up.  Returns the exit status, or nothing when the
// arguments ask for the windows.
std::optional<int> senzaFinestre(int argc, char **argv);

// "--converti EPSG:A EPSG:B IN.csv OUT.csv [--accetta-precisione]": the
// points of a CSV file from one system to another, without any window.
// Returns nullopt when the arguments are no --converti; otherwise the exit
// status (0 converted, 1 a file or a point that failed, 2 wrong arguments,
// 3 an operation without a known accuracy or worse than 1 m, not accepted).
std::optional<int> converti(int argc, char **argv);

// --database-condiviso CONNESSIONE (a libpq connection string, or
// service=NAME): takes the option and its value out of argomenti and puts
// the shared database in use for the rest of the run (start-up, the
// other command-line uses).  A connection refused is said on standard error
// and gives false: the program then ends rather than work on the file.
bool usaDatabaseCondiviso(QStringList &argomenti);

// --copia-punti FILE together with --database-condiviso: copies the file's
// points into the shared database with the import's rules, prints what it did
// and gives the exit status (0 done, 1 refused or failed, 2 a wrong command
// line); nullopt when the arguments do not ask for it.  Needs no display,
// and asks for no password: libpq's own means (.pgpass, the service file)
// must give it.  Runs before any application object exists.
std::optional<int> copiaPunti(int argc, char **argv);

// The lines --help gives for these two options.
QString aiutoDatabaseCondiviso();

// zeqombrex --poligonale REPORT.pdf FILE [--database PATH] [--insisti] [--zona Z]
// [--precisione "DIR MM PPM CENTR"]: the raw file's set-ups adjusted as one
// network (poligonale::calcola), the known points the database's (the one
// at PATH, read and never made, where given: one that cannot be read is a
// wrong command line) and the file's; the report written as PDF to REPORT.pdf and one listing per
// station beside it (none for a refused hanging traverse); the outcome on
// standard output, errors and warnings on standard error.  Exit status: 0
// accepted, 1 an error (unreadable file, nothing to adjust, cannot write),
// 2 a wrong command line, 3 adjusted but not accepted (the global test
// failed, a misclosure beyond its tolerance, a station or the traverse
// unchecked).  `--poligonale --help` prints the usage.
bool richiestaPoligonale(int argc, char **argv);
// The whole headless run: its own application object (no window, no
// display needed), then poligonale().
int eseguiPoligonale(int &argc, char **argv);
// The run itself, in a running application; argomenti as the program's
// (the program first).
int poligonale(const QStringList &argomenti, QTextStream &uscita, QTextStream &errori);

} // namespace rigaComando
