/*
 * Turns a distance and an angle measured from a station into the point's coordinates, and passes
 * computed points on to other parts of the program. The constructor arranges the controls the base
 * supplies; calcola fills two read-only fields, and rigaPunto makes the listing line from them.
 * From the listing a line can go to the points database by double click, or all of them to a DXF
 * drawing by the context menu. The same menu opens the windows that can fill the listing.
 */
#include "gui/fogli/FormPolarCart.h"

#include "database/DatabasePunti.h"
#include "file/FileAtomico.h"
#include "gui/database/FormAggiungi.h"
#include "gui/poligonale/FormPoligonale.h"
#include "gui/rilievo/FormRilievo.h"
#include "gui/rilievo/ImportaStrumento.h"
#include "gui/widget/Caratteri.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/DialoghiFile.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Messaggi.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"
#include "scambio/EsportaListato.h"

#include <QMenu>

TFormPolarCart *FormPolarCart = nullptr;

namespace {
// The extended value nearest to 399.9999.
constexpr Esteso AngoloMassimo = 399.9999L;
} // namespace

// The extension zeqpc marks listings whose point lines hold coordinates, unlike the zeqcp ones of
// the opposite conversion.
TFormPolarCart::TFormPolarCart(QWidget *genitore)
    : FoglioLavoro({QStringLiteral("FormPolarCart"), QStringLiteral("Polari-Cartesiane"), QStringLiteral("zeqpc")},
                   genitore)
{
    setWindowTitle(QStringLiteral("Polari -> Cartesiane"));
    setFixedSize(718, 374);
    setFont(caratteri::msSansSerif(11, false));

    (new Smussatura(QStringLiteral("Bevel1"), Smussatura::Forma::Riquadro, this))->setGeometry(8, 8, 265, 313);
    (new Smussatura(QStringLiteral("Bevel2"), Smussatura::Forma::Riquadro, this))->setGeometry(296, 272, 409, 89);

    const QFont grande = caratteri::msSansSerif(13);
    etichetta(QStringLiteral("Label5"), QStringLiteral("Nome stazione"), {21, 32, 104, 16}, grande, this);
    etichetta(QStringLiteral("Label1"), QStringLiteral("X=NORD"), {59, 64, 62, 16}, grande, this);
    etichetta(QStringLiteral("Label2"), QStringLiteral("Y=EST"), {72, 96, 49, 16}, grande, this);
    etichetta(QStringLiteral("Label6"), QStringLiteral("Nome Punto"), {40, 136, 85, 16}, grande, this);
    etichetta(QStringLiteral("Label8"), QStringLiteral("Distanza"), {60, 168, 61, 16}, grande, this);
    etichetta(QStringLiteral("Label9"), QStringLiteral("Angolo"), {71, 200, 50, 16}, grande, this);
    etichetta(QStringLiteral("Label7"), QStringLiteral("Coordinate"), {48, 232, 77, 16}, grande, this);
    etichetta(QStringLiteral("Label3"), QStringLiteral("X=NORD"), {59, 264, 62, 16}, grande, this);
    etichetta(QStringLiteral("Label4"), QStringLiteral("Y=EST"), {72, 296, 49, 16}, grande, this);

    EditNomeStaz->setGeometry(128, 24, 121, 24);
    EditStazX->setGeometry(128, 56, 121, 24);
    EditStazY->setGeometry(128, 88, 121, 24);
    editNomePunto->setGeometry(128, 128, 121, 24);
    EditDistanza->setGeometry(128, 160, 121, 24);
    EditAngolo->setGeometry(128, 192, 121, 24);
    EditPuntoX->setGeometry(128, 256, 121, 24);
    EditPuntoY->setGeometry(128, 288, 121, 24);
    // The computed pair is read-only because rigaPunto lists its text as it stands; the typed
    // operands here are the distance and the angle.
    EditPuntoX->setReadOnly(true);
    EditPuntoY->setReadOnly(true);
    filtraNumeri({EditStazX, EditStazY, EditDistanza, EditAngolo});

    ListBox1->setGeometry(280, 8, 433, 249);
    // The hand cursor and the tooltip announce the double click connected below; the cursor is set
    // on the viewport because that is the widget lying under the mouse over the lines.
    ListBox1->viewport()->setCursor(Qt::PointingHandCursor);
    ListBox1->setToolTip(QStringLiteral("Doppio clic per memorizzare il punto sul database"));
    collega(ListBox1, &ListaRighe::doppioClic, this, &TFormPolarCart::ListBox1DblClick);

    ButtonCalcola->setGeometry(152, 224, 97, 25);
    BtnDataBase->setGeometry(304, 280, 161, 33);
    BitBtn2 = new PulsanteFigura(QStringLiteral("BitBtn2"), QStringLiteral("Stampa"), QStringLiteral("stampa"), this);
    BitBtn2->setFont(grande);
    BitBtn2->setGeometry(304, 320, 161, 33);
    collega(BitBtn2, &QPushButton::clicked, this, &TFormPolarCart::BitBtn2Click);
    BitBtn3->setGeometry(584, 320, 113, 33);
    LMDButton1->setGeometry(8, 336, 129, 25);
    LMDButton2->setGeometry(144, 336, 129, 25);
    BtnApri->setGeometry(472, 320, 105, 33);
    BtnSalva->setGeometry(472, 280, 105, 33);

    // Enter and Tab follow the second list: station, point name, distance, angle, ButtonCalcola,
    // then LMDButton2. BitBtn2 appears in the first list and so must exist by now.
    impostaOrdineTab(
        {EditNomeStaz, EditStazX, EditStazY, editNomePunto, EditDistanza, EditAngolo, ButtonCalcola, EditPuntoX,
         EditPuntoY, ListBox1, BtnDataBase, BitBtn2, BitBtn3, LMDButton1, LMDButton2, BtnApri, BtnSalva},
        {EditNomeStaz, EditStazX, EditStazY, editNomePunto, EditDistanza, EditAngolo, ButtonCalcola, LMDButton2});
    completa();
}

// Checks run in stages, station first, then angle, then the computed point, and each failure
// leaves before the result fields are touched. The members are written along the way, so after a
// refusal they may already differ from what the window shows.
void TFormPolarCart::calcola()
{
    Stazione.X = numeri::leggi(EditStazX->text());
    Stazione.Y = numeri::leggi(EditStazY->text());
    if (oltreLimite({{EditStazX, Stazione.X, QStringLiteral("X Nord della stazione")},
                     {EditStazY, Stazione.Y, QStringLiteral("Y Est della stazione")}}))
        return;
    Polare.Angolo = numeri::leggi(EditAngolo->text());
    // Both ends are accepted: 0 and 399.9999 pass, while 400 and -0.0001 are refused. The limit is
    // a long double literal because one rounded to double could fall just below a 399.9999 read at
    // higher precision and refuse it.
    if (Polare.Angolo < 0 || Polare.Angolo > AngoloMassimo) {
        messaggi::errore(QStringLiteral("Angolo non valido: verificare che angolo sia compreso tra 0  e 399.9999"));
        EditAngolo->setFocus(Qt::TabFocusReason);
        return;
    }
    Polare.Distanza = numeri::leggi(EditDistanza->text());
    Punto = PolariCartesiane(Stazione, Polare);
    // The distance has no limit check of its own; an excessive one shows up in the result. With
    // the station at X 1000 and a distance of 50, X lands between 950 and 1050. Both entries name
    // EditDistanza, since the focus must go to a field the user can change, and the result fields
    // are read-only.
    if (oltreLimite({{EditDistanza, Punto.X, QStringLiteral("X Nord del punto calcolato")},
                     {EditDistanza, Punto.Y, QStringLiteral("Y Est del punto calcolato")}}))
        return;
    EditPuntoX->setTesto(numeri::fisso(Punto.X, 3));
    EditPuntoY->setTesto(numeri::fisso(Punto.Y, 3));
    // Only a calculation that got this far may be added by "Nuovo Punto" as belonging to the
    // current fields.
    calcoloRiuscito();
}

// Offers the selected line to the points database. The dialog is a shared window that must already
// exist, and its three fields are overwritten at each double click, so nothing remains from the
// previous point. Cancelling it adds nothing.
void TFormPolarCart::ListBox1DblClick()
{
    const int i = ListBox1->indiceSelezionato();
    // A negative index means no line is selected, as when the listing is empty.
    if (i < 0)
        return;
    // The texts as they stand in the line; "Salva" reads the numbers back.
    const listato::Campi campi = listato::EstraiCampi(ListBox1->riga(i));
    FormAggiungi->EditNome->setTesto(campi.campo1);
    FormAggiungi->EditX->setTesto(campi.campo2);
    FormAggiungi->EditY->setTesto(campi.campo3);
    if (FormAggiungi->exec() == QDialog::Accepted)
        AggiungiPunto(PuntoCorrente);
}

// Takes the coordinates as displayed, already cut to three decimals, instead of the full values in
// Punto.
QString TFormPolarCart::rigaPunto() const
{
    return listato::rigaPuntoCartesiano(editNomePunto->text(), EditPuntoX->text(), EditPuntoY->text());
}

// Singles out the station's Y field: there the Enter rule runs on key-down as well, while for the
// other fields the answer is no.
bool TFormPolarCart::invioAncheInPressione(QObject *o) const
{
    return o == EditStazY;
}

// The base entries come first and these four follow. Going through voce makes each handler run
// protected. The last three hand over this worksheet, which the set-up windows fill through its
// FoglioPunti side.
void TFormPolarCart::costruisciMenuListato(QMenu &menu)
{
    FoglioLavoro::costruisciMenuListato(menu);
    voce(menu, QStringLiteral("Esporta punti in DXF…"), [this] { esportaPuntiDxf(); });
    voce(menu, QStringLiteral("Rilievo celerimetrico…"), [this] { FormRilievo::mostraPer(this); });
    voce(menu, QStringLiteral("Poligonale…"), [this] { FormPoligonale::mostra(this, this); });
    voce(menu, QStringLiteral("Importa dati strumento…"), [this] { importaStrumento::importa(this); });
}

void TFormPolarCart::esportaPuntiDxf()
{
    // The coordinates are read before the file is asked for: a listing that
    // cannot be drawn says so at once.
    const esportaListato::PuntiListato p = esportaListato::punti(righeDaEsportare());
    const QString percorso = dialoghiFile::salva(this, QStringLiteral("Disegno DXF"), QStringLiteral("dxf"),
                                                 QStringLiteral("Esporta punti in DXF"));
    // An empty path means the file dialog was cancelled, and nothing is written. The writer
    // captures p by reference, so p has to outlive the call.
    if (!percorso.isEmpty())
        scriviFileAtomico(percorso, [&](QIODevice &file) { dxf::disegno(file, p.punti, p.stazione); });
}
