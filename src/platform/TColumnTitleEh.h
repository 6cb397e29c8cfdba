#pragma once

#include "DBGridEhTypes.h"

#include <QString>
#include <Qt>

class TColumnEh;

// The title cell of a column: caption, alignment, sort marker and whether it acts as a button.
class TColumnTitleEh
{
public:
    explicit TColumnTitleEh(TColumnEh *column);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    TSortMarkerEh SortMarker() const { return sortMarker_; }
    void SetSortMarker(TSortMarkerEh marker);
    bool TitleButton() const { return titleButton_; }
    void SetTitleButton(bool on);

private:
    TColumnEh *column_;
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TSortMarkerEh sortMarker_ = smNoneEh;
    bool titleButton_ = false;
};
