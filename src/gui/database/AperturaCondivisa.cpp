/*
 * Turns a connection text into the shared database in use. chiediEApri collects the text in a
 * dialog and passes it to apri, which can also be called directly with a text already known. apri
 * hands it to condiviso::usa with a callback that asks for the password. Both share g_ultima, the
 * text the dialog offers, which apri replaces once usa has returned.
 */
#include "gui/database/AperturaCondivisa.h"

#include "condiviso/DatabaseCondiviso.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString g_ultima = QStringLiteral("service=");

// The connection text without a password written in it, to offer again.
QString senzaPassword(const QString &connessione)
{
    // Matches a bare value up to the next blank or a quoted one with its backslash escapes, and
    // the blank before the key: "host=a password='x y' user=b" becomes "host=a user=b".
    static const QRegularExpression password(QStringLiteral(R"((^|\s)password\s*=\s*('([^'\\]|\\.)*'|\S*))"));
    QString t = connessione;
    t.remove(password);
    return t.trimmed();
}

} // namespace

namespace aperturaCondivisa {

bool chiediEApri(QWidget *genitore)
{
    QInputDialog d(genitore);
    d.setWindowTitle(QStringLiteral("Apri database condiviso"));
    d.setLabelText(QStringLiteral("Connessione PostgreSQL: service=NOME (pg_service.conf)\n"
                                  "oppure host=… port=… dbname=… user=… sslmode=…"));
    d.setTextValue(g_ultima);
    // A whole connection line in view, not only its tail.
    d.resize(std::max(d.sizeHint().width(), d.fontMetrics().horizontalAdvance(ConnessioneTipica) + 60),
             d.sizeHint().height());
    if (d.exec() != QDialog::Accepted)
        return false;
    const QString connessione = d.textValue();
    if (connessione.trimmed().isEmpty())
        return false;
    return apri(genitore, connessione);
}

bool apri(QWidget *genitore, const QString &connessione)
{
    const auto chiedi = [genitore](const QString &richiesta) -> std::optional<QByteArray> {
        bool ok = false;
        QString p = QInputDialog::getText(genitore, QStringLiteral("Password del database condiviso"), richiesta,
                                          QLineEdit::Password, QString(), &ok);
        // Cancel gives nullopt, distinct from an empty password confirmed with OK.
        if (!ok)
            return std::nullopt;
        QByteArray password = p.toUtf8();
        // Our copy of the text goes; the connection keeps the bytes.
        p.fill(QChar(0));
        return password;
    };
    condiviso::usa(connessione, chiedi);
    // An exception from usa skips this line, so g_ultima keeps its former text.
    g_ultima = senzaPassword(connessione);
    return true;
}

} // namespace aperturaCondivisa
