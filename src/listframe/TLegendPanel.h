#pragma once

#include <QWidget>

class QLabel;

// The legend under a list that verifies records: the colour of unverified and verified rows
// and the rule that an operator never verifies his own change. It docks at the bottom of the
// frame it is made for.
class TLegendPanel : public QWidget
{
    Q_OBJECT
public:
    TLegendPanel(QWidget *frame, int height);

    QLabel *Label31; // red swatch
    QLabel *Label32;
    QLabel *Label33; // black swatch
    QLabel *Label34;
    QLabel *Label35;
};
