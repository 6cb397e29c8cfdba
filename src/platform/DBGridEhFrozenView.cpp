/*
 * Hands clicks, double clicks and menu requests on the frozen part to the grid, after the table
 * view's own press and double-click handling. Mouse positions are relative to this view's
 * viewport, so it is passed along with the event.
 */
#include "DBGridEhFrozenView.h"

#include "TDBGridEh.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

DBGridEhFrozenView::DBGridEhFrozenView(TDBGridEh *grid) : QTableView(grid), grid_(grid)
{
}

void DBGridEhFrozenView::mousePressEvent(QMouseEvent *event)
{
    // The keys belong to the grid, whichever part of it was clicked.
    if (grid_->focusPolicy() & Qt::ClickFocus)
        grid_->setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(event);
    grid_->afterMousePress(event, viewport());
}

void DBGridEhFrozenView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    grid_->afterDoubleClick(event, viewport());
}

void DBGridEhFrozenView::contextMenuEvent(QContextMenuEvent *event)
{
    grid_->showPopup(event->globalPos());
}
