#pragma once

#include "gui/fogli/FoglioLavoro.h"

// Polar to cartesian: the point at a distance and angle from the station.
class TFormPolarCart : public FoglioLavoro
{
    Q_OBJECT
public:
    explicit TFormPolarCart(QWidget *genitore);

    PulsanteFigura *BitBtn2;

    void calcola() override;
    void BitBtn2Click() { stampa(); }
    // Offers the selected listing line's point for storing in the database.
    void ListBox1DblClick();
    // The listing's lines carry coordinates: they go to CAD as well.
    void costruisciMenuListato(QMenu &menu) override;
    void esportaPuntiDxf();

protected:
    QString rigaPunto() const override;
    bool invioAncheInPressione(QObject *o) const override;
};

extern TFormPolarCart *FormPolarCart;
