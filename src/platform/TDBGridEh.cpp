/*
 * Shows a data set's records in two table views over one model: the grid itself and a frozen view
 * laid over its left part, which share a selection and scroll vertically together. The position
 * runs both ways: dataSetMoved turns a record number into the current row, and currentChanged
 * hands a row the user picks back through syncCurrentToDataSet, with syncing_ keeping one from
 * setting off the other. Column widths and visibility reach both views through applyColumnLayout,
 * while applyingLayout_ marks size changes that are not the user's. Records count from 1 and model
 * rows from 0; a view section is the column's index plus IndicatorOffset(). A large data set may
 * show only its first rows for a while, so code that needs them all calls completeRows or the
 * model's CompleteRows first.
 */
#include "TDBGridEh.h"

#include "DBGridEhDelegate.h"
#include "DBGridEhFrozenView.h"
#include "DBGridEhModel.h"
#include "DBGridEhTitle.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDataSource.h"
#include "TField.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kIndicatorWidth = 12;
constexpr int kTextMargin = 2;
constexpr int kCheckBoxSide = 13;

// Both views get the same settings, so that their rows and titles line up where the frozen view
// covers the grid. The vertical header is hidden but still holds the row heights.
void setUpView(QTableView *view, TDBGridEh *grid, QAbstractItemDelegate *delegate)
{
    view->setHorizontalHeader(new DBGridEhTitle(grid, view));
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without this the style's own minimum could be wider than the indicator and would stretch its
    // section.
    view->horizontalHeader()->setMinimumSectionSize(kIndicatorWidth);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setItemDelegate(delegate);
}

} // namespace

TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent),
      columns_(std::make_unique<TColumnsEh>(this)),
      model_(new DBGridEhModel(this)),
      frozen_(new DBGridEhFrozenView(this))
{
    auto *delegate = new DBGridEhDelegate(this);
    setUpView(this, this, delegate);
    setUpView(frozen_, this, delegate);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    SetRowHeight(fontMetrics().height() + 2 * kTextMargin + 2);

    setModel(model_);
    frozen_->setModel(model_);
    // Must follow both setModel calls, as each of them gives its view a new selection model.
    // Sharing one means a click in either view moves the same current cell.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Above the cells and the title row, which scroll underneath it.
    frozen_->raise();

    // The two scroll bars drive each other. This ends by itself, because setValue emits
    // valueChanged only when the value really changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TDBGridEh::sectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEh::titleClicked);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TDBGridEh::titleClicked);
    watchTitle(horizontalHeader());
    watchTitle(frozen_->horizontalHeader());
    dataSetReset();
}

TDBGridEh::~TDBGridEh()
{
    // Views and model go before the columns they read.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    // frozen_ is cleared before setModel(nullptr), since that call can still reach currentChanged
    // and updateFrozenGeometry, and both return early when the pointer is null.
    delete frozen_;
    frozen_ = nullptr;
    setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

void TDBGridEh::SetDataSource(TDataSource *source)
{
    if (dataSource_ == source)
        return;
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = source;
    if (source)
        connect(source, &TDataSource::DataSetChanged, this, &TDBGridEh::bindDataSet);
    bindDataSet(source ? source->DataSet() : nullptr);
}

TADODataSet *TDBGridEh::DataSet() const
{
    return dataSet_;
}

// Reached from SetDataSource and whenever the source switches its data set. Disconnecting drops
// all connections from the old data set at once, the lambda's included, since it is connected with
// the grid as its context.
void TDBGridEh::bindDataSet(TADODataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    if (dataSet) {
        connect(dataSet, &TADODataSet::DataChanged, this, &TDBGridEh::dataSetReset);
        connect(dataSet, &TADODataSet::CurrentChanged, this, &TDBGridEh::dataSetMoved);
        connect(dataSet, &TADODataSet::LayoutChanged, this, [this] {
            Invalidate();
        });
        connect(dataSet, &QObject::destroyed, this, &TDBGridEh::dataSetReset);
    }
    dataSetReset();
}

void TDBGridEh::dataSetReset()
{
    // While the model resets, the current index changes for reasons that have nothing to do with
    // the user. The flag keeps those changes from moving the data set's record.
    syncing_ = true;
    resetModel([this] { columns_->RebuildFromFields(); });
    applyColumnLayout();
    syncing_ = false;
    // Runs only after syncing_ is cleared, as dataSetMoved does nothing while it is set. A closed
    // or absent data set gives 0, which just repaints.
    dataSetMoved(dataSet_ && dataSet_->Active() ? dataSet_->RecNo() : 0);
    // Actions that depend on the records (edit, delete, find) re-check on idle.
    TAction::RequestUpdate();
}

// A big data set's first show takes its first rows only; the rest follow when the event loop
// runs again, before any input the user gives after that show.
void TDBGridEh::resetModel(const std::function<void()> &change)
{
    model_->Reset(change);
    // Queued, so it runs from the event loop and not inside the reset. Several resets in a row may
    // queue several calls; the later ones find nothing pending and return.
    if (model_->RowsPending())
        QMetaObject::invokeMethod(this, &TDBGridEh::completeRows, Qt::QueuedConnection);
}

// The current record and the scroll position stay where they were.
void TDBGridEh::completeRows()
{
    if (!model_->RowsPending())
        return;
    const int top = verticalScrollBar()->value();
    syncing_ = true;
    model_->CompleteRows();
    syncing_ = false;
    verticalScrollBar()->setValue(top);
    dataSetMoved(dataSet_ && dataSet_->Active() ? dataSet_->RecNo() : 0);
}

// Makes the record's row current, keeping the current column. Record 7 becomes row 6; a number
// below 1 or past the last row only repaints and leaves the current cell alone.
void TDBGridEh::dataSetMoved(int recNo)
{
    if (syncing_)
        return;
    TAction::RequestUpdate();
    // The record may lie behind the rows shown so far: with 100 rows loaded and record 500 wanted,
    // the rest must be added before the row can be found.
    if (recNo > model_->rowCount())
        model_->CompleteRows();
    if (recNo < 1 || recNo > model_->rowCount()) {
        Invalidate();
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column()
                                                : IndicatorOffset() + firstVisibleDataCol();
    // With no visible column firstVisibleDataCol gives -1, and the sum could be negative; qMax
    // falls back to section 0.
    const QModelIndex target = model_->index(recNo - 1, qMax(0, column));
    syncing_ = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    syncing_ = false;
    scrollTo(target);
}

void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!frozen_)
        return; // being destroyed
    // The indicator is no data column, so the current cell is moved on to the first visible one in
    // the same row. That call comes back into this method with the new index and does the
    // remaining work, hence the return. NoUpdate leaves the row selected as it is.
    if (current.isValid() && current.column() < IndicatorOffset()
        && firstVisibleDataCol() >= 0) {
        selectionModel()->setCurrentIndex(
            model_->index(current.row(), IndicatorOffset() + firstVisibleDataCol()),
            QItemSelectionModel::NoUpdate);
        return;
    }
    if (current.isValid())
        selectedCol_ = current.column() - IndicatorOffset();
    // The whole rows repaint: the current-row colours and the indicator move with them.
    Invalidate();
    if (!syncing_)
        syncCurrentToDataSet();
}

// Row to record: row 6 asks for record 7. syncing_ is set around SetRecNo so that the data set's
// own move signal does not come back through dataSetMoved.
void TDBGridEh::syncCurrentToDataSet()
{
    const QModelIndex current = currentIndex();
    if (!dataSet_ || !dataSet_->Active() || !current.isValid())
        return;
    const int wanted = current.row() + 1;
    if (dataSet_->RecNo() != wanted) {
        syncing_ = true;
        dataSet_->SetRecNo(wanted);
        syncing_ = false;
    }
    // An AfterScroll handler may have moved the record elsewhere: follow the data set.
    if (dataSet_ && dataSet_->RecNo() != wanted)
        dataSetMoved(dataSet_->RecNo());
}

void TDBGridEh::Invalidate()
{
    viewport()->update();
    if (frozen_)
        frozen_->viewport()->update();
}

// Gives a column index without the indicator offset, or -1 when all columns are hidden; callers
// add IndicatorOffset() to get a section.
int TDBGridEh::firstVisibleDataCol() const
{
    for (int i = 0; i < columns_->Count(); ++i) {
        if (columns_->Item(i)->Visible())
            return i;
    }
    return -1;
}

// For changes to the set of columns. The reset loses the current cell, so the record number is
// read first and its row made current again at the end. ColumnLayoutChanged does without the
// reset.
void TDBGridEh::ColumnsChanged()
{
    const int recNo = dataSet_ && dataSet_->Active() ? dataSet_->RecNo() : 0;
    syncing_ = true;
    resetModel();
    applyColumnLayout();
    syncing_ = false;
    dataSetMoved(recNo);
}

void TDBGridEh::ColumnLayoutChanged()
{
    applyColumnLayout();
    model_->TitlesChanged();
    Invalidate();
}

// Counts the indicator as frozen too, and limits the frozen columns to those that exist: with an
// offset of 1, three columns and five asked for, the result is 4.
int TDBGridEh::frozenSectionCount() const
{
    return IndicatorOffset() + qBound(0, frozenCols_, columns_->Count());
}

void TDBGridEh::applyColumnLayout()
{
    // setColumnWidth makes the header emit sectionResized. Without the flag, fitted or programmed
    // widths would be taken for a drag by the user.
    applyingLayout_ = true;
    const int offset = IndicatorOffset();
    const int frozenSections = frozenSectionCount();
    if (offset > 0) {
        setColumnWidth(0, kIndicatorWidth);
        frozen_->setColumnWidth(0, kIndicatorWidth);
        frozen_->setColumnHidden(0, false);
    }
    const QList<int> widths = displayWidths();
    for (int i = 0; i < columns_->Count(); ++i) {
        const TColumnEh *column = columns_->Item(i);
        const int section = i + offset;
        setColumnHidden(section, !column->Visible());
        setColumnWidth(section, widths[i]);
        // Both views hold all sections of the model, so the frozen one must hide those it does not
        // freeze. With an offset of 1 and two frozen columns it shows sections 0 to 2 and hides 3
        // onwards.
        frozen_->setColumnHidden(section, section >= frozenSections || !column->Visible());
        frozen_->setColumnWidth(section, widths[i]);
    }
    applyingLayout_ = false;
    updateFrozenView();
}

// The widths to show, one per column, hidden ones included so that the index matches the column's.
// Columns are only ever widened: when they already fill the viewport, or none is marked to fit,
// their own widths are returned.
QList<int> TDBGridEh::displayWidths() const
{
    QList<int> widths;
    int used = IndicatorOffset() * kIndicatorWidth;
    int fitWeight = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TColumnEh *column = columns_->Item(i);
        widths << column->Width();
        if (!column->Visible())
            continue;
        used += column->Width();
        if (column->AutoFitColWidth())
            fitWeight += qMax(1, column->Width());
    }
    const int spare = viewport()->width() - used;
    if (!autoFitColWidths_ || spare <= 0 || fitWeight == 0)
        return widths;
    // Shares in proportion to the widths; the last fitting column takes the rounding.
    int given = 0;
    int last = -1;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TColumnEh *column = columns_->Item(i);
        if (!column->Visible() || !column->AutoFitColWidth())
            continue;
        // In a 400 pixel viewport with a 12 pixel indicator and fitting columns of 100 and 200, 88
        // pixels are spare. The shares round down to 29 and 58, and the pixel left over goes to
        // the last column: 129 and 259. The product is 64-bit so that it cannot overflow, and qMax
        // gives a column of width 0 a small weight.
        const int share = int(qint64(spare) * qMax(1, column->Width()) / fitWeight);
        widths[i] += share;
        given += share;
        last = i;
    }
    // last is valid here, because a fitWeight above 0 means at least one column passed the same
    // test in this loop.
    widths[last] += spare - given;
    return widths;
}

void TDBGridEh::SetAutoFitColWidths(bool on)
{
    autoFitColWidths_ = on;
    applyColumnLayout();
}

void TDBGridEh::sectionResized(int logicalIndex, int oldSize, int newSize)
{
    if (applyingLayout_)
        return;
    frozen_->setColumnWidth(logicalIndex, newSize);
    // A width is kept only when it is the column's own: with fitting on, the shown size includes a
    // share of the spare room. Hiding a section reports size 0, which must not replace the width
    // the column returns to when shown again.
    if (TColumnEh *column = model_->ColumnAt(logicalIndex);
        column && newSize > 0 && !autoFitColWidths_) {
        applyingLayout_ = true;
        column->SetWidth(newSize);
        applyingLayout_ = false;
    }
    updateFrozenGeometry();
}

void TDBGridEh::updateFrozenView()
{
    frozen_->setVisible(frozenSectionCount() > 0 && model_->columnCount() > 0);
    updateFrozenGeometry();
}

// Places the frozen view from the top of the title row to the bottom of the cells, as wide as the
// visible frozen sections together. Called after each change of size, width or header height, as
// no layout manages this view.
void TDBGridEh::updateFrozenGeometry()
{
    if (!frozen_ || !model_)
        return;
    int width = 0;
    for (int section = 0; section < frozenSectionCount() && section < model_->columnCount();
         ++section) {
        if (!isColumnHidden(section))
            width += columnWidth(section);
    }
    const QRect area = viewport()->geometry();
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // QRect's bottom() is the last row of pixels inside, hence the + 1: a title from 0 and cells
    // from 20 to 219 give a height of 220.
    frozen_->setGeometry(area.left(), horizontalHeader()->geometry().top(), width,
                         area.bottom() - horizontalHeader()->geometry().top() + 1);
}

void TDBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Fitted widths depend on the viewport's width, which the base class has just changed.
    if (autoFitColWidths_)
        applyColumnLayout();
    updateFrozenGeometry();
}

void TDBGridEh::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // The base class may scroll sideways to reveal a frozen column's cell in the grid underneath.
    // The frozen view already shows it, so the horizontal position is put back.
    const int keep = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < frozenSectionCount()) {
        horizontalScrollBar()->setValue(keep);
        return;
    }
    // Scrolled columns must not end up under the frozen ones.
    const int frozenWidth = frozen_->isVisible() ? frozen_->width() : 0;
    const QRect cell = visualRect(index);
    // A cell starting at 40 beneath a frozen view 150 wide is scrolled back by 110. Counting in
    // pixels works because the constructor sets ScrollPerPixel.
    if (cell.left() < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth - cell.left()));
}

QModelIndex TDBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A key that comes before the rest of the rows still moves among all of them.
    completeRows();
    const int rows = model_->rowCount();
    // Home and End go to the first and last record in the same column, where the base class would
    // move within the row.
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && rows > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column()
                                                    : IndicatorOffset() + firstVisibleDataCol();
        return model_->index(cursorAction == MoveHome ? 0 : rows - 1, qMax(0, column));
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TDBGridEh::SetFrozenCols(int count)
{
    frozenCols_ = qMax(0, count);
    applyColumnLayout();
}

int TDBGridEh::RowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TDBGridEh::SetRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    frozen_->verticalHeader()->setDefaultSectionSize(height);
}

void TDBGridEh::SetShowIndicator(bool show)
{
    // An unchanged value returns early, since ColumnsChanged resets the model and sets the current
    // row again.
    if (showIndicator_ == show)
        return;
    showIndicator_ = show;
    ColumnsChanged();
}

void TDBGridEh::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

void TDBGridEh::SetFlat(bool flat)
{
    flat_ = flat;
    viewport()->update();
}

void TDBGridEh::SetTitleButtons(bool on)
{
    // Overwrites the flag of each present column, so a title set on its own before this call loses
    // its setting.
    titleButtons_ = on;
    for (int i = 0; i < columns_->Count(); ++i)
        columns_->Item(i)->Title().SetTitleButton(on);
}

void TDBGridEh::SetTitleFont(const QFont &font)
{
    horizontalHeader()->setFont(font);
    frozen_->horizontalHeader()->setFont(font);
    // Another font can change the title row's height, and the frozen title and view have to take
    // the same height.
    updateGeometries();
}

QFont TDBGridEh::TitleFont() const
{
    return horizontalHeader()->font();
}

// The remembered column can lie past the end once columns are removed; the first visible one then
// stands in, or -1 if there is none. SelectedField turns -1 into nullptr, as Item does for an
// index out of range.
int TDBGridEh::SelectedIndex() const
{
    return selectedCol_ < columns_->Count() ? selectedCol_ : firstVisibleDataCol();
}

void TDBGridEh::SetSelectedIndex(int index)
{
    if (index < 0 || index >= columns_->Count())
        return;
    // Remembered even when there is no current row.
    selectedCol_ = index;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        selectionModel()->setCurrentIndex(model_->index(current.row(), index + IndicatorOffset()),
                                          QItemSelectionModel::NoUpdate);
    }
}

TField *TDBGridEh::SelectedField() const
{
    const TColumnEh *column = columns_->Item(SelectedIndex());
    return column ? column->Field() : nullptr;
}

void TDBGridEh::SetPopupMenu(QMenu *menu)
{
    popupMenu_ = menu;
}

// Takes a point in the grid's own coordinates. The frozen view is asked first because it covers
// the grid's sections there, which may have scrolled to other columns.
TGridCoord TDBGridEh::MouseCoord(int x, int y) const
{
    const QPoint point(x, y);
    if (frozen_->isVisible() && frozen_->geometry().contains(point))
        return coordIn(frozen_, point - frozen_->pos());
    return coordIn(this, point);
}

// X is a section, so it counts the indicator; Y is 0 for the title, the record number for a cell
// and -1 below the last row. With a 20 pixel title and rows of 18, unscrolled, y = 45 lies 25 into
// the cells, which is row 1 and so Y = 2.
TGridCoord TDBGridEh::coordIn(const QTableView *view, const QPoint &viewPos) const
{
    TGridCoord coord;
    const QHeaderView *title = view->horizontalHeader();
    const QRect titleArea = title->geometry();
    const QRect cells = view->viewport()->geometry();
    if (titleArea.contains(viewPos)) {
        coord.X = title->logicalIndexAt(viewPos.x() - titleArea.left());
        coord.Y = 0;
    } else if (cells.contains(viewPos)) {
        coord.X = title->logicalIndexAt(viewPos.x() - cells.left());
        const int row = view->verticalHeader()->logicalIndexAt(viewPos.y() - cells.top());
        coord.Y = row < 0 ? -1 : row + 1;
    }
    return coord;
}

void TDBGridEh::watchTitle(QHeaderView *title)
{
    // Mouse and menu events go to the header's viewport, not to the header itself, so the filter
    // has to sit there.
    title->viewport()->installEventFilter(this);
}

bool TDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && event->type() == QEvent::ContextMenu) {
        const QPoint globalPos = static_cast<QContextMenuEvent *>(event)->globalPos();
        if (OnTitleContextMenu)
            OnTitleContextMenu(globalPos);
        else
            showPopup(globalPos);
        // Stops the event here, so that the header does not handle the same request again.
        return true;
    }
    // Presses are reported but not consumed: the header still gets them for sorting clicks and
    // resizing. A title's handler therefore runs before the header acts, while a cell's runs after
    // the base class has handled the press.
    if (widget && (event->type() == QEvent::MouseButtonPress
                   || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress)
            afterMousePress(mouse, widget);
        else
            afterDoubleClick(mouse, widget);
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGridEh::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    afterMousePress(event, viewport());
}

void TDBGridEh::afterMousePress(QMouseEvent *event, QWidget *source)
{
    // Mapped from the widget that got the event to the grid, so the handler's x and y can be
    // passed to MouseCoord.
    lastMousePos_ = source->mapTo(this, event->position().toPoint());
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), lastMousePos_.x(), lastMousePos_.y());
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    afterDoubleClick(event, viewport());
}

void TDBGridEh::afterDoubleClick(QMouseEvent *event, QWidget *source)
{
    lastMousePos_ = source->mapTo(this, event->position().toPoint());
    if (OnDblClick)
        OnDblClick();
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent *event)
{
    showPopup(event->globalPos());
}

void TDBGridEh::showPopup(const QPoint &globalPos)
{
    if (popupMenu_)
        popupMenu_->popup(globalPos);
}

// Serves both headers, whose section numbers agree as they share the model. A title that is a
// button fires OnTitleClick first and then OnTitleBtnClick; a section without a column fires
// neither.
void TDBGridEh::titleClicked(int logicalIndex)
{
    TColumnEh *column = model_->ColumnAt(logicalIndex);
    if (!column)
        return;
    if (OnTitleClick)
        OnTitleClick(column);
    if (column->Title().TitleButton() && OnTitleBtnClick)
        OnTitleBtnClick(column->Index(), column);
}

void TDBGridEh::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        // The handler gets a local variable and not the event's own key. If it comes back as 0 the
        // key counts as used: the event is accepted and the table neither moves nor edits.
        int key = event->key();
        OnKeyDown(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TDBGridEh::DefaultDrawColumnCell(QPainter &painter, const QRect &rect, int dataCol,
                                      TColumnEh *column, TGridDrawState state)
{
    // The background comes from the painter's brush, so the caller sets brush, pen and font before
    // calling. A section without a column gets just this fill.
    painter.fillRect(rect, painter.brush());
    if (!column)
        return;
    TColCellParamsEh params;
    // Runs the column's OnGetCellParams as well, so that handler is called for each cell painted
    // here and should be quick.
    column->GetColCellParams(state.RecNo, params);
    if (column->Checkboxes()) {
        QStyleOptionButton box;
        // The box shrinks to fit a small cell: in one of 40 by 10 it is 13 by 10, centred.
        box.rect = QRect(0, 0, qMin(kCheckBoxSide, rect.width()), qMin(kCheckBoxSide, rect.height()));
        box.rect.moveCenter(rect.center());
        box.state = QStyle::State_Enabled
            | (params.CheckState == Qt::Checked ? QStyle::State_On
               : params.CheckState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                            : QStyle::State_Off);
        if (flat_)
            box.features |= QStyleOptionButton::Flat;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
        return;
    }
    const QRect textRect = rect.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
    const int flags = column->WordWrap()
        ? int(params.Alignment | Qt::AlignTop | Qt::TextWordWrap)
        : int(params.Alignment | Qt::AlignVCenter | Qt::TextSingleLine);
    // Only single-line text is shortened with an ellipsis, measured against the width inside the
    // margins; wrapped text goes on to further lines and starts at the top of the cell.
    const QString shown = column->WordWrap() ? params.Text
                                             : painter.fontMetrics().elidedText(params.Text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, flags, shown);
}
