/*
 * Draws the column titles through the header's own painting, then adds a small triangle for a
 * sorted column. The sort state is read from the grid's column at paint time, so a changed marker
 * needs only a repaint.
 */
#include "DBGridEhTitle.h"

#include "DBGridEhModel.h"
#include "TDBGridEh.h"

#include <QPainter>
#include <QPainterPath>

DBGridEhTitle::DBGridEhTitle(TDBGridEh *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void DBGridEhTitle::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const TColumnEh *column = grid_->GridModel()->ColumnAt(logicalIndex);
    if (!column || column->Title().SortMarker() == smNoneEh || rect.width() < 16)
        return;
    // A small triangle at the right edge: point up for ascending, down for descending.
    const qreal half = 3.5;
    const qreal x = rect.right() - 8;
    const qreal y = rect.center().y() + 0.5;
    // The base lies 2 and the tip 3 pixels from y: for smUpEh dir is -1, which puts the base at y
    // + 2 and the tip at y - 3.
    const qreal dir = column->Title().SortMarker() == smUpEh ? -1 : 1;
    QPainterPath marker;
    marker.moveTo(x - half, y - dir * 2);
    marker.lineTo(x + half, y - dir * 2);
    marker.lineTo(x, y + dir * 3);
    marker.closeSubpath();
    painter->save();
    // The base painting leaves an emptied clip behind.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(marker, palette().buttonText());
    painter->restore();
}
