#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

// A list box of text lines: the worksheet listing.  The model is its only
// store of the lines.
class ListaRighe : public QListView
{
    Q_OBJECT
public:
    ListaRighe(const QString &nome, QWidget *genitore);

    static constexpr int AltezzaRiga = 16;
    // A line is shown up to this many characters (some 30,000 pixels), far
    // past the listing's edge; the line itself is kept whole.
    static constexpr int CaratteriMostrati = 4096;

    QStringList righe() const;
    int conta() const;
    QString riga(int i) const;
    void aggiungi(const QString &riga);
    void imposta(const QStringList &righe);
    void svuota();
    // Takes out `quante` lines from line `primo` on.
    void rimuovi(int primo, int quante);
    // -1 when no line is selected.
    int indiceSelezionato() const;

signals:
    // A double-click with the left button anywhere in the list, on a line or
    // on the empty area below the lines.
    void doppioClic();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QStringListModel *m_modello;
};
