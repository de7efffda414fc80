#pragma once

#include <QString>
#include <exception>

// How the core tells a failure:
// - throw Errore: the failure ends the handler; the handler's boundary
//   (protetto/collega in the GUI) shows the application's error report;
// - avvisi: a typed message box is shown and the routine carries on;
// - a false or nullptr result: what was looked for is not there.
// No window catches an Errore to show it its own way.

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
