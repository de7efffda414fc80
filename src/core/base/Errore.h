#pragma once

#include <QString>
#include <exception>

// How a refusal travels, and who shows it.
//
// A routine throws Errore when it cannot do what it was asked: a file that
// cannot be read, written or opened, contents that are not what it reads, a
// computation without a solution, a text that is not a number
// (ErroreConversione).  The Errore ends the event handler; the handler's
// boundary (protetto() and collega() in widget/Protezione.h, and
// Applicazione::notify behind them) turns it into the application's error
// report.  Code that sees an Errore pass may add what it knows and throw
// again (the file's name, the worksheet's recovery copy), or clean up and
// throw again (the database window's reload).
//
// A routine returns the refusal as a value when refusing is one of its
// ordinary answers, and the caller decides what becomes of it:
// - a check of what the user typed: std::optional<controlloPunto::Rifiuto>,
//   or a bool with the reason in a QString (leggiScala).  The window shows
//   the reason in a box of its own and stays where it was (the dialog open,
//   the field to correct), or in a label that follows the typing.  A
//   Rifiuto marked grave (a coordinate beyond the double range) the dialog
//   throws instead, so that it reaches the error report;
// - a request a rule refuses (StatoListato: a point of another station, the
//   station line chosen for deletion): the text to show, empty when the
//   request goes through; the window shows it as a warning and nothing
//   changes;
// - a reader that goes on past a bad line: each one with its line number
//   (RigaScartata) in the result it returns, listed by the window;
// - a false or nullptr result: what was looked for is not there.  Where the
//   database file cannot be opened the routine has already shown the typed
//   box (avvisi::erroreTipizzato) and the caller only returns.
//
// A window catches an Errore for two things only: to show its text in place
// of a result that is recomputed as the user edits (the survey window's
// results, the CSV import's preview, the raw-file panel's orientation), and
// to go on with the next item of a batch, naming the refused ones in the
// batch's one report (the raw-file panel's "Salva listati…").  The core
// swallows one: a record cut short at the end of the database, where the
// sketch draws the whole records before it.  Any other Errore reaches the
// boundary.

// An error that ends the event handler it happens in and reaches the
// application's error report with its text.
class Errore : public std::exception
{
public:
    explicit Errore(QString testo) : m_testo(std::move(testo)), m_utf8(m_testo.toUtf8()) {}

    const QString &testo() const noexcept { return m_testo; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_testo;
    QByteArray m_utf8;
};

// Raised where a text should hold a number and does not.
class ErroreConversione : public Errore
{
public:
    using Errore::Errore;
};
