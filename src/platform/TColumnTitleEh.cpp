/*
 * Stores what a column's title shows and tells the column about a new caption, alignment or sort
 * marker.
 */
#include "TColumnTitleEh.h"

#include "TColumnEh.h"

TColumnTitleEh::TColumnTitleEh(TColumnEh *column) : column_(column)
{
}

void TColumnTitleEh::SetCaption(const QString &caption)
{
    caption_ = caption;
    column_->TitleChanged();
}

void TColumnTitleEh::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    column_->TitleChanged();
}

void TColumnTitleEh::SetSortMarker(TSortMarkerEh marker)
{
    sortMarker_ = marker;
    column_->TitleChanged();
}

void TColumnTitleEh::SetTitleButton(bool on)
{
    // No TitleChanged here: the flag is read when the title is clicked.
    titleButton_ = on;
}
