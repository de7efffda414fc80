#pragma once

#include <QString>

class QWidget;

// "Apri database condiviso…", from whichever window's menu: asks for a
// libpq connection ("service=NOME" or "host=… port=… dbname=… user=…"),
// asks for the password only when the server wants one that libpq has not
// found (.pgpass, the service file), and puts the shared database in use.
// The password stays in memory; the connection text is remembered for the
// session only, and never with a password in it.
namespace aperturaCondivisa {

// True when the shared database was opened; a refusal throws Errore.
bool chiediEApri(QWidget *genitore);
// A connection written out in full, that the question shows whole.
inline const QString ConnessioneTipica =
    QStringLiteral("host=server.studio.local port=5432 dbname=punti user=geom.rossi sslmode=require");
// The same without asking for the connection; the password is still asked.
bool apri(QWidget *genitore, const QString &connessione);

} // namespace aperturaCondivisa
