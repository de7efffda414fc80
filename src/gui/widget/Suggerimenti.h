#pragma once

#include <QObject>

class QAbstractItemView;
class QPoint;
class QWidget;

// Hints (tool tips): shown when the pointer has rested 100 ms on a control
// that has one, hidden 4000 ms later whatever their length.  Qt's own hide
// time grows with the text and is at least 10 s, so every hint goes through
// here with the fixed time.
namespace suggerimenti {

constexpr int Attesa = 100;
constexpr int Durata = 4000;

// Shows testo at the global position for the fixed time.
void mostra(const QPoint &posizione, const QString &testo, QWidget *widget);

// Installed once on the application: a control's own hint is shown for the
// fixed time.
class Tempi : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

// A hint with the whole text of a cell or list entry that its view cuts
// (elided or past the visible area).  Owned by the view.
void testoInteroCelle(QAbstractItemView *vista);

} // namespace suggerimenti
