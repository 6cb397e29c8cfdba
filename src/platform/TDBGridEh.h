#pragma once

#include "DBGridEhTypes.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TADODataSet.h"
#include "TDataSource.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QHeaderView;
class QPainter;
class TField;
class DBGridEhModel;
class DBGridEhFrozenView;

// A read-only data grid over a data source. Rows are the data set's records in view order and
// the grid's current row is always the data set's current record. Grid column 0 is the
// indicator while it is shown, data column k is grid column k + 1 (hidden columns keep their
// place). Only painted cells read the data set, so a million records cost nothing up front.
class TDBGridEh : public QTableView
{
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    TDataSource *DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource *source);
    TADODataSet *DataSet() const; // the data source's data set, or nullptr

    TColumnsEh &Columns() { return *columns_; }
    const TColumnsEh &Columns() const { return *columns_; }

    // The first FrozenCols data columns (and the indicator) stay put when scrolling sideways.
    int FrozenCols() const { return frozenCols_; }
    void SetFrozenCols(int count);

    // Every data row has this height; word-wrapped columns show as many lines as fit.
    int RowHeight() const;
    void SetRowHeight(int height);

    bool ShowIndicator() const { return showIndicator_; }
    void SetShowIndicator(bool show);
    int IndicatorOffset() const { return showIndicator_ ? 1 : 0; }

    // Columns marked AutoFitColWidth share the room left at the right, so the columns fill
    // the grid's width; their Width stays the least they get.
    bool AutoFitColWidths() const { return autoFitColWidths_; }
    void SetAutoFitColWidths(bool on);

    // The grid never edits cells (records change through dialogs); the flag is kept for
    // callers that read it.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    // Turns the title button on or off for every column and for columns added later.
    void SetTitleButtons(bool on);
    bool TitleButtons() const { return titleButtons_; }
    void SetTitleFont(const QFont &font);
    QFont TitleFont() const;

    // The current data column (index into Columns()) and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField *SelectedField() const;

    // Shown on a right click (cells or titles) or the context-menu key.
    QMenu *PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu *menu);

    // (x, y) in the grid widget's own coordinates.
    TGridCoord MouseCoord(int x, int y) const;
    // Where the last mouse event happened, in the grid's coordinates (for OnDblClick handlers).
    QPoint LastMousePos() const { return lastMousePos_; }

    // Cell painting: OnGetCellParams may change font, background and text colour; then, while
    // DefaultDrawing is on, DefaultDrawColumnCell paints the cell; then OnDrawColumnCell runs.
    // Both receive the painter with brush = background, pen = text colour and font set.
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on) { defaultDrawing_ = on; }
    void DefaultDrawColumnCell(QPainter &painter, const QRect &rect, int dataCol,
                               TColumnEh *column, TGridDrawState state);

    std::function<void(TColumnEh *column, QFont &font, QColor &background, QColor &textColor,
                       TGridDrawState state)>
        OnGetCellParams;
    std::function<void(QPainter &painter, const QRect &rect, int dataCol, TColumnEh *column,
                       TGridDrawState state)>
        OnDrawColumnCell;
    // Setting key to 0 marks the key handled.
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void()> OnDblClick;
    std::function<void(int colIndex, TColumnEh *column)> OnTitleBtnClick;
    std::function<void(TColumnEh *column)> OnTitleClick;
    // A right click on the title row, instead of the grid's pop-up menu.
    std::function<void(const QPoint &globalPos)> OnTitleContextMenu;
    // Raised after the grid has moved the current record to the clicked row.
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseDown;

    // Repaints every cell, the frozen ones included (after a selection change, say).
    void Invalidate();

    DBGridEhModel *GridModel() const { return model_; }

    // Called by columns and the column collection.
    void ColumnsChanged();
    void ColumnLayoutChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;

private:
    friend class DBGridEhFrozenView;
    void bindDataSet(TADODataSet *dataSet);
    void dataSetReset();
    void resetModel(const std::function<void()> &change = {});
    void completeRows();
    void dataSetMoved(int recNo);
    void syncCurrentToDataSet();
    void titleClicked(int logicalIndex);
    void sectionResized(int logicalIndex, int oldSize, int newSize);
    void applyColumnLayout();
    void updateFrozenView();
    void updateFrozenGeometry();
    void afterMousePress(QMouseEvent *event, QWidget *source);
    void afterDoubleClick(QMouseEvent *event, QWidget *source);
    void showPopup(const QPoint &globalPos);
    TGridCoord coordIn(const QTableView *view, const QPoint &viewPos) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void watchTitle(QHeaderView *title);
    int firstVisibleDataCol() const;
    int frozenSectionCount() const;
    QList<int> displayWidths() const;

    std::unique_ptr<TColumnsEh> columns_;
    DBGridEhModel *model_;
    DBGridEhFrozenView *frozen_;
    QPointer<TDataSource> dataSource_;
    QPointer<TADODataSet> dataSet_;
    QPointer<QMenu> popupMenu_;
    QPoint lastMousePos_;
    int frozenCols_ = 0;
    bool showIndicator_ = true;
    bool readOnly_ = false;
    bool flat_ = false;
    bool defaultDrawing_ = true;
    bool titleButtons_ = false;
    bool autoFitColWidths_ = false;
    int selectedCol_ = 0;
    bool syncing_ = false;
    bool applyingLayout_ = false;
};
