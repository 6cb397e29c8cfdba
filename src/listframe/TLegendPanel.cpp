/*
 * Builds a one-line colour legend and attaches it to the frame passed in. The constructor does all
 * the work: it makes the labels, lines them up in a row, and appends itself to the frame's layout
 * if that is a box layout.
 */
#include "TLegendPanel.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

QLabel *swatch(QWidget *parent, const char *name, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(12, 12);
    // A label doesn't paint its background by default, so without this the palette colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
    return label;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TLegendPanel::TLegendPanel(QWidget *frame, int height) : QWidget(frame)
{
    setObjectName(QStringLiteral("PanelSM"));
    setFixedHeight(height);
    Label31 = swatch(this, "Label31", Qt::red);
    Label32 = caption(this, "Label32", QStringLiteral("未复核"));
    Label33 = swatch(this, "Label33", Qt::black);
    Label34 = caption(this, "Label34", QStringLiteral("已复核"));
    Label35 = caption(this, "Label35", QStringLiteral("注意：当前操作员修改的部分不能复核"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    for (QLabel *label : {Label31, Label32, Label33, Label34})
        row->addWidget(label);
    row->addSpacing(16);
    row->addWidget(Label35);
    // The stretch takes up the spare width and keeps the labels together at the left.
    row->addStretch();

    // The panel lands after whatever the layout holds at this moment, so a frame adds the widgets
    // that go before it first. With another kind of layout, or none, the panel stays a child that
    // the caller has to place.
    if (auto *column = qobject_cast<QBoxLayout *>(frame->layout()))
        column->addWidget(this);
}
