/*
 * Keeps a drawing and the view it is seen through, and turns wheel, mouse and resize events into
 * changes of that view followed by a repaint. Label sizes are measured when a drawing arrives or
 * its highlight changes, not in paintEvent. The flag m_mossa decides what a resize does: the view
 * is fitted again while it is false and kept once the user has zoomed or panned. Hints are looked
 * up on pointer moves outside a drag.
 */
#include "gui/schizzo/TelaSchizzo.h"

#include "gui/widget/Protezione.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

using namespace schizzo;

namespace {

// Pixels around a point where resting the pointer shows its hint.
constexpr double RaggioSuggerimento = 7;

} // namespace

TelaSchizzo::TelaSchizzo(QWidget *genitore) : QWidget(genitore)
{
    setObjectName(QStringLiteral("Tela"));
    // Without tracking, Qt reports moves only while a button is held, and no hint would appear
    // under a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips clearing the background, so each paint has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 150);
    m_vista.impostaDimensione(size());
}

namespace {

// Names measured by the advance of each character, looked up in a table:
// a million names take milliseconds, where laying out each would take
// seconds.  A name is drawn at its left edge without kerning between
// characters, so the sum is its width; a rare character outside the table is
// measured once and remembered.
class MisuraNomi
{
public:
    explicit MisuraNomi(bool grassetto) : m_fm(fontNomiSchizzo(grassetto))
    {
        for (int c = 0; c < 256; ++c)
            m_avanzi[c] = m_fm.horizontalAdvance(QChar(c));
    }
    QSizeF operator()(const QString &nome)
    {
        double larghezza = 0;
        for (const QChar c : nome) {
            if (c.unicode() < 256) {
                larghezza += m_avanzi[c.unicode()];
                continue;
            }
            auto trovato = m_altri.constFind(c);
            // A missing character is inserted and its new entry read below just like one already
            // found.
            if (trovato == m_altri.constEnd())
                trovato = m_altri.insert(c, m_fm.horizontalAdvance(c));
            larghezza += *trovato;
        }
        return {std::ceil(larghezza), m_fm.height()};
    }

private:
    QFontMetricsF m_fm;
    double m_avanzi[256];
    QHash<QChar, double> m_altri;
};

MisuraNomi &misura(bool grassetto)
{
    // Built on the first call and then shared by every canvas. Since operator() adds to m_altri
    // without a lock, the tables belong to the GUI thread.
    static MisuraNomi normale(false), marcato(true);
    return grassetto ? marcato : normale;
}

} // namespace

void TelaSchizzo::misuraNome(Elemento &e) const
{
    // The weight follows e.evidenziato, so the flag must be up to date before this call.
    e.etichetta = misura(e.evidenziato)(e.nome);
}

void TelaSchizzo::impostaDisegno(Disegno d, bool adattaVista)
{
    // Names are measured once here, not in every frame.
    d.stazione.etichetta = misura(true)(d.stazione.nome);
    for (Elemento &s : d.altreStazioni)
        s.etichetta = misura(true)(s.nome);
    // The old indices refer to the drawing being replaced and mean nothing in the new one.
    m_evidenziati.clear();
    for (size_t i = 0; i < d.punti.size(); ++i) {
        Elemento &e = d.punti[i];
        misuraNome(e);
        if (e.evidenziato)
            m_evidenziati.push_back(int(i));
    }
    d.indicizza();
    m_disegno = std::move(d);
    m_suggerimento.clear();
    if (adattaVista)
        adatta();
    else
        update();
}

void TelaSchizzo::evidenzia(const QSet<QString> &nomi)
{
    std::vector<std::uint32_t> accesi;
    if (!nomi.isEmpty())
        for (size_t i = 0; i < m_disegno.punti.size(); ++i)
            if (nomi.contains(m_disegno.punti[i].nome))
                accesi.push_back(std::uint32_t(i));
    // The flags change before any measuring, since misuraNome reads them. Going from points {2, 5}
    // to {5, 9} measures 2 and 5, then 5 and 9: point 2 gets its plain width back and 9 its bold
    // one.
    m_disegno.evidenziaSoltanto(accesi);
    // A highlighted name is bold, and so wider.
    for (int i : m_evidenziati)
        misuraNome(m_disegno.punti[size_t(i)]);
    m_evidenziati.assign(accesi.begin(), accesi.end());
    for (int i : m_evidenziati)
        misuraNome(m_disegno.punti[size_t(i)]);
    update();
}

void TelaSchizzo::adatta()
{
    m_vista.impostaDimensione(size());
    m_vista.adatta(m_disegno.limiti());
    m_mossa = false;
    update();
}

void TelaSchizzo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    disegnaSchizzo(p, m_disegno, m_vista);
}

void TelaSchizzo::resizeEvent(QResizeEvent *)
{
    // Until the user moves it, the view keeps everything in sight.
    if (m_mossa)
        m_vista.impostaDimensione(size());
    else
        adatta();
}

void TelaSchizzo::wheelEvent(QWheelEvent *e)
{
    protetto([&] {
        // A wheel notch is 120 units: two notches forward zoom by 1.25² = 1.5625, one backward by
        // 0.8, and a fine step of 30 by about 1.06.
        const double scatti = e->angleDelta().y() / 120.0;
        if (scatti == 0)
            return;
        m_vista.zoom(std::pow(1.25, scatti), e->position());
        m_mossa = true;
        update();
        e->accept();
    });
}

void TelaSchizzo::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_trascina = true;
    m_ultima = e->position();
    setCursor(Qt::ClosedHandCursor);
}

void TelaSchizzo::mouseMoveEvent(QMouseEvent *e)
{
    protetto([&] {
        if (m_trascina) {
            m_vista.sposta(e->position() - m_ultima);
            // Moving the reference at each event makes every shift only the distance since the
            // last one.
            m_ultima = e->position();
            m_mossa = true;
            update();
            return;
        }
        aggiornaSuggerimento(e->position(), e->globalPosition().toPoint());
    });
}

void TelaSchizzo::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_trascina)
        return QWidget::mouseReleaseEvent(e);
    m_trascina = false;
    setCursor(Qt::OpenHandCursor);
}

void TelaSchizzo::leaveEvent(QEvent *)
{
    // Forgetting the text lets the same hint show again when the pointer comes back to the same
    // point.
    m_suggerimento.clear();
    QToolTip::hideText();
}

void TelaSchizzo::aggiornaSuggerimento(QPointF posizione, QPoint globale)
{
    const Elemento *e = piuVicino(m_disegno, m_vista, posizione, RaggioSuggerimento);
    const QString testo = e ? testoSuggerimento(m_disegno, *e) : QString();
    // Unchanged text leaves the tooltip as it is instead of showing it anew at every pixel.
    if (testo == m_suggerimento)
        return;
    m_suggerimento = testo;
    if (testo.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globale, testo, this);
}
