#pragma once

#include "gui/fogli/FoglioLavoro.h"

// Cartesian to polar: distance and angle of a point seen from the station.
class TFormCartPolar : public FoglioLavoro
{
    Q_OBJECT
public:
    explicit TFormCartPolar(QWidget *genitore);

    PulsanteFigura *BtnStampa;

    void calcola() override;
    void BtnStampaClick() { stampa(); }

protected:
    QString rigaPunto() const override;
};

extern TFormCartPolar *FormCartPolar;
