/*
 * Keeps an editable list of sizes in step with a font name. seguiCarattere() refills the list
 * through the stored function and locks the field while the name is empty; m_conCarattere holds
 * that state and turns impostaDimensione() and the check on leaving the field off.
 * impostaDimensioni() only stores the function, so it must come before seguiCarattere() for the
 * list to have entries.
 */
#include "gui/widget/SceltaDimensione.h"

#include "gui/widget/CifreESegni.h"
#include "numeri/NumeriTesto.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

SceltaDimensione::SceltaDimensione(const QString &nome, QWidget *genitore) : QComboBox(genitore)
{
    setObjectName(nome);
    setEditable(true);
    // Otherwise Enter would add the typed size to the font's list.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setValidator(new QRegularExpressionValidator(cifreESegni::regola(), this));
    lineEdit()->setReadOnly(true);
}

void SceltaDimensione::impostaDimensioni(Dimensioni dimensioni)
{
    m_dimensioni = std::move(dimensioni);
}

void SceltaDimensione::seguiCarattere(const QString &carattere)
{
    // Read before clear(), which can empty the text: 12 stays 12 under the new font even if its
    // list lacks it, while 1000 becomes 10.
    const std::optional<qint32> prima = numeri::intero(currentText());
    m_conCarattere = !carattere.isEmpty();
    clear();
    lineEdit()->setReadOnly(!m_conCarattere);
    if (!m_conCarattere)
        return;
    for (int d : m_dimensioni ? m_dimensioni(carattere) : QList<int>())
        addItem(QString::number(d));
    mostra(prima && *prima > 0 && *prima < 1000 ? *prima : 10);
}

void SceltaDimensione::impostaDimensione(int punti)
{
    if (m_conCarattere)
        mostra(punti);
}

void SceltaDimensione::mostra(int punti)
{
    const QString testo = QString::number(punti);
    const int i = findText(testo);
    // For a size not listed the index is -1, and selecting that can blank the field, so the text
    // is written afterwards.
    setCurrentIndex(i);
    if (i < 0)
        setEditText(testo);
}

qint32 SceltaDimensione::numero() const
{
    return numeri::intero(currentText()).value_or(-1);
}

void SceltaDimensione::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // Opening the list or another window does not leave the field.
    if (!m_conCarattere || e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    const std::optional<qint32> n = numeri::intero(currentText());
    if (!n || *n <= 0 || *n >= 1000)
        mostra(10);
}
