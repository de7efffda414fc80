#include "schizzo/TelaSchizzo.h"

#include "app/Protezione.h"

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
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 150);
    m_vista.impostaDimensione(size());
}

void TelaSchizzo::misuraNome(Elemento &e) const
{
    static const QFontMetricsF normale(fontNomiSchizzo()), grassetto(fontNomiSchizzo(true));
    const QFontMetricsF &fm = e.evidenziato ? grassetto : normale;
    e.etichetta = QSizeF(fm.horizontalAdvance(e.nome), fm.height());
}

void TelaSchizzo::impostaDisegno(Disegno d, bool adattaVista)
{
    // Names are measured once here, not in every frame.
    const QFontMetricsF normale(fontNomiSchizzo()), grassetto(fontNomiSchizzo(true));
    d.stazione.etichetta = QSizeF(grassetto.horizontalAdvance(d.stazione.nome), grassetto.height());
    m_evidenziati.clear();
    for (size_t i = 0; i < d.punti.size(); ++i) {
        Elemento &e = d.punti[i];
        const QFontMetricsF &fm = e.evidenziato ? grassetto : normale;
        e.etichetta = QSizeF(fm.horizontalAdvance(e.nome), fm.height());
        if (e.evidenziato)
            m_evidenziati.push_back(int(i));
    }
    m_disegno = std::move(d);
    m_suggerimento.clear();
    if (adattaVista)
        adatta();
    else
        update();
}

void TelaSchizzo::evidenzia(const QSet<QString> &nomi)
{
    for (int i : m_evidenziati) {
        Elemento &e = m_disegno.punti[size_t(i)];
        e.evidenziato = false;
        misuraNome(e);
    }
    m_evidenziati.clear();
    if (!nomi.isEmpty())
        for (size_t i = 0; i < m_disegno.punti.size(); ++i) {
            Elemento &e = m_disegno.punti[i];
            if (!nomi.contains(e.nome))
                continue;
            e.evidenziato = true;
            misuraNome(e);
            m_evidenziati.push_back(int(i));
        }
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
    m_suggerimento.clear();
    QToolTip::hideText();
}

void TelaSchizzo::aggiornaSuggerimento(QPointF posizione, QPoint globale)
{
    const Elemento *e = piuVicino(m_disegno, m_vista, posizione, RaggioSuggerimento);
    const QString testo = e ? testoSuggerimento(*e) : QString();
    if (testo == m_suggerimento)
        return;
    m_suggerimento = testo;
    if (testo.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globale, testo, this);
}
