/*
 * Turns a point given in cartesian coordinates into its distance and angle from a station, and
 * lays out the window where this is done. The shared base supplies the fields, the listing and
 * nearly all the buttons; the code here places them, computes and words the point line. Data runs
 * from four numeric fields through calcola into two read-only fields, and rigaPunto later takes
 * its texts from those, so a calculation has to come before a line is added.
 */
#include "gui/fogli/FormCartPolar.h"

#include "gui/widget/Caratteri.h"
#include "gui/widget/Controlli.h"
#include "gui/widget/ListaRighe.h"
#include "gui/widget/Protezione.h"
#include "listato/Listato.h"
#include "numeri/NumeriTesto.h"

// The constructor does not set this pointer; it stays null until whoever creates the window
// assigns it.
TFormCartPolar *FormCartPolar = nullptr;

// The braces fill the base's Tipo. The extension zeqcp keeps these polar listings apart from the
// zeqpc ones, whose lines hold coordinates. The body uses the shared controls without creating
// them, so the base constructor must already have done so.
TFormCartPolar::TFormCartPolar(QWidget *genitore)
    : FoglioLavoro({QStringLiteral("FormCartPolar"), QStringLiteral("Cartesiane-Polari"), QStringLiteral("zeqcp")},
                   genitore)
{
    setWindowTitle(QStringLiteral("Cartesiane -> Polari"));
    setFixedSize(727, 391);
    setFont(caratteri::msSansSerif(11));

    (new Smussatura(QStringLiteral("Bevel2"), Smussatura::Forma::Cornice, this))->setGeometry(8, 8, 265, 313);
    (new Smussatura(QStringLiteral("Bevel1"), Smussatura::Forma::Riquadro, this))->setGeometry(296, 272, 417, 89);

    const QFont grande = caratteri::msSansSerif(13);
    const QFont piccolo = caratteri::msSansSerif(11);
    etichetta(QStringLiteral("Label5"), QStringLiteral("Nome stazione"), {21, 32, 104, 16}, grande, this);
    etichetta(QStringLiteral("Label1"), QStringLiteral("X=NORD"), {69, 64, 52, 13}, piccolo, this);
    etichetta(QStringLiteral("Label2"), QStringLiteral("Y=EST"), {81, 96, 40, 13}, piccolo, this);
    etichetta(QStringLiteral("Label6"), QStringLiteral("Nome Punto"), {40, 136, 85, 16}, grande, this);
    etichetta(QStringLiteral("Label3"), QStringLiteral("X=NORD"), {69, 168, 52, 13}, piccolo, this);
    etichetta(QStringLiteral("Label4"), QStringLiteral("Y=EST"), {81, 200, 40, 13}, piccolo, this);
    etichetta(QStringLiteral("Label7"), QStringLiteral("Coordinate polari"), {20, 232, 121, 16}, grande, this);
    etichetta(QStringLiteral("Label8"), QStringLiteral("Distanza"), {60, 264, 61, 16}, grande, this);
    etichetta(QStringLiteral("Label9"), QStringLiteral("Angolo"), {71, 296, 50, 16}, grande, this);

    EditNomeStaz->setGeometry(128, 24, 121, 24);
    EditStazX->setGeometry(128, 56, 121, 24);
    EditStazY->setGeometry(128, 88, 121, 24);
    editNomePunto->setGeometry(128, 128, 121, 24);
    EditPuntoX->setGeometry(128, 160, 121, 24);
    EditPuntoY->setGeometry(128, 192, 121, 24);
    EditDistanza->setGeometry(128, 256, 121, 24);
    EditAngolo->setGeometry(128, 288, 121, 24);
    // Results cannot be typed over, because rigaPunto copies their text: a hand edit would enter
    // the listing as if it had been computed.
    EditDistanza->setReadOnly(true);
    EditAngolo->setReadOnly(true);
    filtraNumeri({EditStazX, EditStazY, EditPuntoX, EditPuntoY});

    ListBox1->setGeometry(280, 8, 441, 249);
    ListBox1->viewport()->setCursor(Qt::ForbiddenCursor);

    ButtonCalcola->setGeometry(152, 224, 97, 25);
    BtnDataBase->setGeometry(304, 280, 161, 33);
    BtnStampa =
        new PulsanteFigura(QStringLiteral("BtnStampa"), QStringLiteral("Stampa"), QStringLiteral("stampa"), this);
    BtnStampa->setFont(grande);
    BtnStampa->setGeometry(304, 320, 161, 33);
    collega(BtnStampa, &QPushButton::clicked, this, &TFormCartPolar::BtnStampaClick);
    BitBtn3->setGeometry(592, 320, 113, 33);
    LMDButton1->setGeometry(8, 336, 129, 25);
    LMDButton2->setGeometry(144, 336, 129, 25);
    BtnSalva->setGeometry(472, 280, 105, 33);
    BtnApri->setGeometry(472, 320, 105, 33);

    // The second list holds the tab stops: from ButtonCalcola the focus goes straight to
    // LMDButton2, past the results. BtnStampa is in the first list, so it must be created before
    // this call.
    impostaOrdineTab(
        {EditNomeStaz, EditStazX, EditStazY, editNomePunto, EditPuntoX, EditPuntoY, ButtonCalcola, EditDistanza,
         EditAngolo, ListBox1, BtnDataBase, BtnStampa, BitBtn3, LMDButton1, LMDButton2, BtnSalva, BtnApri},
        {EditNomeStaz, EditStazX, EditStazY, editNomePunto, EditPuntoX, EditPuntoY, ButtonCalcola, LMDButton2});
    completa();
}

// Each value goes straight into its member, so when a field stops the reading, the ones before it
// are already replaced while the displayed results are still the old ones.
void TFormCartPolar::calcola()
{
    Stazione.X = numeri::leggi(EditStazX->text());
    Stazione.Y = numeri::leggi(EditStazY->text());
    Punto.X = numeri::leggi(EditPuntoX->text());
    Punto.Y = numeri::leggi(EditPuntoY->text());
    if (oltreLimite({{EditStazX, Stazione.X, QStringLiteral("X Nord della stazione")},
                     {EditStazY, Stazione.Y, QStringLiteral("Y Est della stazione")},
                     {EditPuntoX, Punto.X, QStringLiteral("X Nord del punto")},
                     {EditPuntoY, Punto.Y, QStringLiteral("Y Est del punto")}}))
        return;
    Polare = CartesianePolari(Stazione, Punto);
    EditDistanza->setTesto(numeri::fisso(Polare.Distanza, 3));
    EditAngolo->setTesto(numeri::fisso(Polare.Angolo, 4));
    // Comes last, so that a refused or interrupted calculation never marks the displayed results
    // as belonging to the current fields.
    calcoloRiuscito();
}

// Uses the displayed texts rather than Polare, so the listing shows the same digits as the window.
QString TFormCartPolar::rigaPunto() const
{
    return listato::rigaPuntoPolare(editNomePunto->text(), EditDistanza->text(), EditAngolo->text());
}
