#pragma once

#include <QString>
#include <QStringList>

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

// zeqombrex --poligonale REPORT.pdf FILE [--insisti] [--zona Z]
// [--precisione "DIR MM PPM CENTR"]: the raw file's set-ups adjusted as one
// network (poligonale::calcola), the known points the database's and the
// file's; the report written as PDF to REPORT.pdf and one listing per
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
