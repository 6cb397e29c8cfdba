/*
 * Paints one grid cell at a time, taking the indicator path for columns before the grid's
 * indicator offset and the data path for the rest. Both paths compare the cell with the grid's
 * current index, so a new current cell shows only once the affected rows are repainted. A data
 * cell takes its colours from the grid's palette, lets OnGetCellParams change them, loads them
 * into the painter, and then runs default drawing and OnDrawColumnCell in that order, so the event
 * paints over the default.
 */
#include "DBGridEhDelegate.h"

#include "DBGridEhModel.h"
#include "TDBGridEh.h"

#include <QPainter>
#include <QPainterPath>

DBGridEhDelegate::DBGridEhDelegate(TDBGridEh *grid) : QStyledItemDelegate(grid), grid_(grid)
{
}

void DBGridEhDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    if (index.column() < grid_->IndicatorOffset())
        paintIndicator(painter, option, index);
    else
        paintDataCell(painter, option, index);
}

void DBGridEhDelegate::paintIndicator(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const QRect rect = option.rect;
    painter->fillRect(rect, grid_->palette().button());
    // Without a current cell the current row is -1, which no painted row equals, so no arrow
    // appears.
    if (index.row() != grid_->currentIndex().row())
        return;
    // The current record's triangle, pointing at the row.
    const int side = qMin(rect.width() - 4, rect.height() - 6) / 2 * 2;
    // side is rounded down to an even number: a 12 by 20 cell gives min(8, 14) = 8, an arrow 8
    // high and 4 wide. Cells too small for one end up at 0 or less.
    if (side <= 0)
        return;
    const QPointF centre = QRectF(rect).center();
    QPainterPath arrow;
    arrow.moveTo(centre.x() - side / 4.0, centre.y() - side / 2.0);
    arrow.lineTo(centre.x() + side / 4.0, centre.y());
    arrow.lineTo(centre.x() - side / 4.0, centre.y() + side / 2.0);
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, grid_->palette().buttonText());
    painter->restore();
}

void DBGridEhDelegate::paintDataCell(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const int dataCol = index.column() - grid_->IndicatorOffset();
    TColumnEh *column = grid_->Columns().Item(dataCol);
    if (!column)
        return;
    const QModelIndex current = grid_->currentIndex();
    TGridDrawState state;
    state.RecNo = index.row() + 1;
    // By row, not by cell: the whole current row counts as selected, while gdFocused below needs
    // the exact cell.
    if (index.row() == current.row())
        state.Flags |= TGridDrawState::gdSelected;
    if (index == current && grid_->hasFocus())
        state.Flags |= TGridDrawState::gdFocused;

    const QPalette &palette = grid_->palette();
    const bool selected = state.Has(TGridDrawState::gdSelected);
    QFont font = option.font;
    QColor background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    QColor textColor =
        selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    if (grid_->OnGetCellParams)
        grid_->OnGetCellParams(column, font, background, textColor, state);

    painter->save();
    painter->setClipRect(option.rect);
    painter->setBrush(background);
    painter->setPen(textColor);
    painter->setFont(font);
    if (grid_->DefaultDrawing())
        grid_->DefaultDrawColumnCell(*painter, option.rect, dataCol, column, state);
    if (grid_->OnDrawColumnCell)
        grid_->OnDrawColumnCell(*painter, option.rect, dataCol, column, state);
    painter->restore();
}
