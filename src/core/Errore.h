#pragma once

#include <QString>
#include <exception>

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
