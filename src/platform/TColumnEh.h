#pragma once

#include "TColCellParamsEh.h"
#include "TColumnTitleEh.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class TDBGridEh;
class TField;

// One column of a TDBGridEh, owned by the grid's TColumnsEh. The field is looked up by name in
// the grid's current data set each time, so a column survives a change of record set.
class TColumnEh
{
public:
    explicit TColumnEh(TDBGridEh *grid);
    TColumnEh(const TColumnEh &) = delete;
    TColumnEh &operator=(const TColumnEh &) = delete;

    TDBGridEh *Grid() const { return grid_; }

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name);
    TField *Field() const; // nullptr without an open data set or such a field

    TColumnTitleEh &Title() { return title_; }
    const TColumnTitleEh &Title() const { return title_; }

    int Width() const { return width_; }
    void SetWidth(int width);
    // Left by default, right for numeric fields, until set.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);

    // Code column: with both lists set, a cell shows PickList[i] where KeyList[i] is the
    // field's text; a code missing from KeyList shows as it is.
    QStringList &KeyList() { return keyList_; }
    const QStringList &KeyList() const { return keyList_; }
    void SetKeyList(const QStringList &keys);
    QStringList &PickList() { return pickList_; }
    const QStringList &PickList() const { return pickList_; }
    void SetPickList(const QStringList &picks);

    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool AutoFitColWidth() const { return autoFitColWidth_; }
    void SetAutoFitColWidth(bool on);
    // Whether the column's amounts add up, so the totals row sums them: changes, amounts
    // settled and interest do; costs, cumulative values, balances and market values, which
    // restate a position on each date, do not.
    bool Additive() const { return additive_; }
    void SetAdditive(bool additive);

    // Position among the grid's columns; setting it moves the column.
    int Index() const;
    void SetIndex(int index);

    // What the cell of the 1-based record shows.
    QString DisplayText(int recNo) const;
    // The cell's tooltip: the code behind a name, or a text the column is too narrow for.
    QString ToolTipText(int recNo) const;
    // Text, check state (from the field: true or non-zero), alignment of the record's cell,
    // then the column's OnGetCellParams.
    void GetColCellParams(int recNo, TColCellParamsEh &params) const;

    std::function<void(TColumnEh *column, TColCellParamsEh &params)> OnGetCellParams;

    // Called by the title when it changes; repaints the grid's titles.
    void TitleChanged();

private:
    void changed(bool layout);
    Qt::CheckState fieldCheckState(int recNo) const;

    TDBGridEh *grid_;
    QString fieldName_;
    TColumnTitleEh title_;
    int width_ = 64;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool alignmentSet_ = false;
    QStringList keyList_;
    QStringList pickList_;
    bool checkboxes_ = false;
    bool wordWrap_ = false;
    bool visible_ = true;
    bool autoFitColWidth_ = false;
    bool additive_ = true;
};
