/*
 * Checks the grid widget against a live data set: columns, the shared current record, keyboard and
 * mouse input, painting and the model underneath. The fixture attaches eight generated records to
 * a data set, which feeds the grid through a data source; the tests then drive one end and look at
 * the other. Record numbers start at 1 while model rows start at 0, and model columns are shifted
 * by the indicator column, so most index arithmetic here converts between those counts. Tests that
 * send clicks or need real geometry call show() first. The last tests cover record sets too big to
 * be shown in one step.
 */
#include "DBGridEhModel.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "TRecordSet.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records l_bh = 1..n, vc_mc = "name<i>", state = i % 2, and a hidden key.
std::shared_ptr<TRecordSet> makeRecords(int n)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    rs->AddField({QStringLiteral("vc_mc"), TFieldType::ftString, 40});
    rs->AddField({QStringLiteral("state"), TFieldType::ftInteger});
    TFieldDef hidden{QStringLiteral("l_key"), TFieldType::ftInteger};
    // A hidden field gets no default column but can still be shown through a column added by name.
    hidden.Hidden = true;
    rs->AddField(hidden);
    rs->Reserve(std::size_t(n));
    for (int i = 1; i <= n; ++i) {
        const TBookmark row = rs->AppendRecord();
        rs->SetValue(row, 0, i);
        rs->SetValue(row, 1, QStringLiteral("name%1").arg(i));
        rs->SetValue(row, 2, i % 2);
        rs->SetValue(row, 3, i * 10);
    }
    return rs;
}

// Owns the chain from data set to grid. The members are destroyed in reverse order, the grid
// first, so it does not outlive the source and the data set it is attached to.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override { attach(makeRecords(8)); }

    // Can be called again on a grid already in use: the same data set takes the new records and
    // the source and grid are set to the objects they already have.
    void attach(std::shared_ptr<TRecordSet> rs)
    {
        dataSet.SetRecordset(std::move(rs));
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        grid.resize(400, 300);
    }

    void show()
    {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Centre of the cell of data column col (0-based) and record recNo, in grid coordinates.
    QPoint cellCentre(int col, int recNo) const
    {
        // visualRect answers in viewport coordinates, while MouseCoord takes grid coordinates that
        // include the frame and the title; hence the mapping in the next step.
        const QRect rect = grid.visualRect(grid.model()->index(recNo - 1, col + grid.IndicatorOffset()));
        return grid.viewport()->mapTo(&grid, rect.center());
    }

    // The same cell centre left in viewport coordinates, for clicks sent straight to the viewport.
    QPoint viewportPoint(int col, int recNo) const
    {
        return grid.visualRect(grid.model()->index(recNo - 1, col + grid.IndicatorOffset())).center();
    }

    TADODataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
};

TEST_F(GridTest, DefaultColumnsFollowVisibleFieldsAndAddedColumnsKeepThem)
{
    ASSERT_EQ(grid.Columns().Count(), 3); // the hidden field gets no column
    EXPECT_EQ(grid.Columns()[2]->FieldName(), QStringLiteral("state"));
    EXPECT_EQ(grid.Columns()[0]->Alignment(), Qt::AlignRight);
    EXPECT_EQ(grid.Columns()[1]->Alignment(), Qt::AlignLeft);

    TColumnEh *extra = grid.Columns().Add();
    // The field is called l_key, so this also shows that the name is looked up without regard to
    // case.
    extra->SetFieldName(QStringLiteral("L_KEY"));
    EXPECT_EQ(grid.Columns().Count(), 4);
    EXPECT_EQ(extra->Field(), dataSet.FindField(QStringLiteral("l_key")));
    // Four data columns and the indicator column.
    EXPECT_EQ(grid.model()->columnCount(), 5);

    attach(makeRecords(3)); // customised columns survive a new record set
    EXPECT_EQ(grid.Columns().Count(), 4);
    // Record 2 holds l_key = 2 * 10. The column kept its field name and found the field again in
    // the new record set.
    EXPECT_EQ(extra->DisplayText(2), QStringLiteral("20"));

    extra->SetIndex(0);
    EXPECT_EQ(grid.Columns()[0], extra);
    EXPECT_EQ(extra->Index(), 0);
    grid.Columns().Remove(extra);
    EXPECT_EQ(grid.Columns().IndexOf(extra), -1);
    EXPECT_EQ(grid.model()->columnCount(), 4);
}

TEST_F(GridTest, CurrentRowAndRecordMoveTogetherBothWays)
{
    show();
    dataSet.SetRecNo(5);
    EXPECT_EQ(grid.currentIndex().row(), 4);
    dataSet.Last();
    EXPECT_EQ(grid.currentIndex().row(), 7);

    // from and expected are record numbers, one more than the grid's row. Home and End move
    // between records here, with or without Ctrl. The page keys reach the ends because all eight
    // rows fit into one page.
    struct KeyCase { Qt::Key key; Qt::KeyboardModifiers mods; int from; int expected; };
    const KeyCase cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 3, 4},
        {Qt::Key_Up, Qt::NoModifier, 3, 2},
        {Qt::Key_Home, Qt::NoModifier, 5, 1},
        {Qt::Key_End, Qt::NoModifier, 2, 8},
        {Qt::Key_Home, Qt::ControlModifier, 6, 1},
        {Qt::Key_End, Qt::ControlModifier, 1, 8},
        {Qt::Key_PageDown, Qt::NoModifier, 1, 8},
        {Qt::Key_PageUp, Qt::NoModifier, 8, 1},
    };
    grid.setFocus();
    for (const KeyCase &c : cases) {
        // Each case sets its own start, so one failing key does not disturb the next.
        dataSet.SetRecNo(c.from);
        QTest::keyClick(&grid, c.key, c.mods);
        EXPECT_EQ(dataSet.RecNo(), c.expected) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(grid.currentIndex().row() + 1, c.expected);
    }

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, viewportPoint(1, 6));
    EXPECT_EQ(dataSet.RecNo(), 6);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    EXPECT_EQ(grid.SelectedField(), dataSet.FindField(QStringLiteral("vc_mc")));
}

TEST_F(GridTest, DataSetMovesMadeByAfterScrollWinOverTheGrid)
{
    show();
    // The nested move to record 6 cannot loop: the handler acts on record 4 alone.
    dataSet.AfterScroll = [](TADODataSet *ds) {
        if (ds->RecNo() == 4)
            ds->SetRecNo(6);
    };
    grid.setFocus();
    dataSet.SetRecNo(3);
    // The key asks for record 4, the handler moves on to 6, and the grid has to end on row 5, not
    // on the row the key asked for.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dataSet.RecNo(), 6);
    EXPECT_EQ(grid.currentIndex().row(), 5);
}

TEST_F(GridTest, DataChangesResetRowsAndKeepTheCurrentRecord)
{
    dataSet.SetRecNo(4);
    // state is i % 2, so records 2, 4, 6 and 8 remain and the model has four rows.
    dataSet.SetFilter(QStringLiteral("state = 0"));
    dataSet.SetFiltered(true);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row() + 1, dataSet.RecNo());
    // Adding a column makes the column list a customised one that outlives Close(); without it the
    // pointer could not be used after closing. The column then has no field and shows empty text.
    TColumnEh *name = grid.Columns().Add();
    name->SetFieldName(QStringLiteral("vc_mc"));
    dataSet.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(name->Field(), nullptr);
    EXPECT_TRUE(name->DisplayText(1).isEmpty());
}

TEST_F(GridTest, CodeColumnShowsTheTextOfItsCode)
{
    TColumnEh *state = grid.Columns()[2];
    // The two lists are parallel: the code at one position is shown as the text at the same
    // position. Record 1 has state 1 and record 2 has state 0.
    state->SetKeyList({QStringLiteral("0"), QStringLiteral("1")});
    state->SetPickList({QStringLiteral("未复核"), QStringLiteral("复核")});
    EXPECT_EQ(state->DisplayText(1), QStringLiteral("复核"));
    EXPECT_EQ(state->DisplayText(2), QStringLiteral("未复核"));
    // Row 1 is record 2, and model column 3 is data column 2 behind the indicator.
    EXPECT_EQ(grid.model()->index(1, 3).data().toString(), QStringLiteral("未复核"));

    state->SetKeyList({QStringLiteral("1")}); // a code outside the key list stays readable
    state->SetPickList({QStringLiteral("复核")});
    EXPECT_EQ(state->DisplayText(2), QStringLiteral("0"));

    // Ctrl+C copies the selected cell as it is displayed, the text for code 1 and not the code
    // itself.
    dataSet.SetRecNo(1);
    grid.SetSelectedIndex(2);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("复核"));
}

TEST_F(GridTest, CheckStateComesFromTheFieldUnlessTheColumnEventSetsIt)
{
    TColumnEh *state = grid.Columns()[2];
    state->SetCheckboxes(true);
    TColCellParamsEh params;
    state->GetColCellParams(1, params);
    EXPECT_EQ(params.CheckState, Qt::Checked);
    state->GetColCellParams(2, params);
    EXPECT_EQ(params.CheckState, Qt::Unchecked);

    TColumnEh *select = grid.Columns().Add();
    // The record set has no field of this name, so the check state can come from the event alone.
    select->SetFieldName(QStringLiteral("_Select"));
    select->SetCheckboxes(true);
    select->OnGetCellParams = [](TColumnEh *, TColCellParamsEh &p) {
        p.CheckState = p.RecNo == 3 ? Qt::Checked : Qt::Unchecked;
    };
    select->GetColCellParams(3, params);
    EXPECT_EQ(params.CheckState, Qt::Checked);
    select->GetColCellParams(4, params);
    EXPECT_EQ(params.CheckState, Qt::Unchecked);
}

TEST_F(GridTest, TitleClicksRaiseTheirEventsWithoutMovingTheRecord)
{
    show();
    dataSet.SetRecNo(5);
    QList<TColumnEh *> clicked;
    QList<int> buttonClicks;
    grid.OnTitleClick = [&](TColumnEh *column) { clicked << column; };
    grid.OnTitleBtnClick = [&](int index, TColumnEh *) { buttonClicks << index; };
    // Clicks the middle of a title section. The position is relative to the header's viewport,
    // which is also the widget that has to receive the event.
    auto clickTitle = [&](int col) {
        QHeaderView *title = grid.horizontalHeader();
        const int section = col + grid.IndicatorOffset();
        const QPoint at(title->sectionViewportPosition(section) + title->sectionSize(section) / 2,
                        title->height() / 2);
        QTest::mouseClick(title->viewport(), Qt::LeftButton, {}, at);
    };

    // The first click comes before the titles become buttons and raises OnTitleClick only; the
    // second raises both events. That is why clicked has two entries and buttonClicks has one.
    clickTitle(1);
    grid.SetTitleButtons(true);
    clickTitle(2);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0], grid.Columns()[1]);
    EXPECT_EQ(clicked[1], grid.Columns()[2]);
    EXPECT_EQ(buttonClicks, QList<int>{2});
    EXPECT_EQ(dataSet.RecNo(), 5);
    EXPECT_TRUE(grid.Columns().Add()->Title().TitleButton()); // later columns get buttons too

    TColumnTitleEh &title = grid.Columns()[1]->Title();
    EXPECT_EQ(title.SortMarker(), smNoneEh);
    for (TSortMarkerEh marker : {smUpEh, smDownEh, smNoneEh}) {
        title.SetSortMarker(marker);
        EXPECT_EQ(title.SortMarker(), marker);
    }
}

TEST_F(GridTest, MouseCoordCountsTheIndicatorAndTheTitleRow)
{
    show();
    QHeaderView *title = grid.horizontalHeader();
    const QPoint titleOfName(cellCentre(1, 1).x(), title->geometry().center().y());
    const QPoint indicator(grid.frameWidth() + 3, cellCentre(0, 3).y());
    // X counts the indicator as 0, so data column 1 is X = 2; Y is 0 on the title row and the
    // record number below it. A point under the last record keeps its X and has Y = -1, and a
    // point outside the grid gives -1 for both.
    struct CoordCase { QPoint at; TGridCoord expected; };
    const CoordCase cases[] = {
        {titleOfName, {2, 0}},
        {cellCentre(0, 1), {1, 1}},
        {cellCentre(2, 4), {3, 4}},
        {indicator, {0, 3}},
        {QPoint(cellCentre(1, 1).x(), grid.height() - grid.frameWidth() - 20), {2, -1}},
        {QPoint(-5, -5), {-1, -1}},
    };
    for (const CoordCase &c : cases) {
        const TGridCoord got = grid.MouseCoord(c.at.x(), c.at.y());
        EXPECT_EQ(got, c.expected) << c.at.x() << "," << c.at.y() << " -> " << got.X << "," << got.Y;
    }
    // Without the indicator the data columns start at X = 0, while the title row still counts, so
    // record 2 stays Y = 2.
    grid.SetShowIndicator(false);
    EXPECT_EQ(grid.MouseCoord(cellCentre(0, 2).x(), cellCentre(0, 2).y()), (TGridCoord{0, 2}));
}

TEST_F(GridTest, MouseDownIsRaisedAfterTheRecordMoved)
{
    show();
    int recNoSeen = 0;
    TGridCoord coordSeen;
    // Takes the record number inside the handler: a check after the click would pass even if the
    // event came before the move.
    grid.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        recNoSeen = dataSet.RecNo();
        coordSeen = grid.MouseCoord(x, y);
    };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(1, 7));
    EXPECT_EQ(recNoSeen, 7);
    EXPECT_EQ(coordSeen, (TGridCoord{2, 7}));

    int doubleClicks = 0;
    grid.OnDblClick = [&] { ++doubleClicks; };
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, viewportPoint(0, 2));
    EXPECT_EQ(doubleClicks, 1);
    // LastMousePos is in the coordinates MouseCoord takes; data column 0 is X = 1 behind the
    // indicator.
    EXPECT_EQ(grid.MouseCoord(grid.LastMousePos().x(), grid.LastMousePos().y()), (TGridCoord{1, 2}));

    QMenu menu;
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    menu.addAction(QStringLiteral("刷新"));
    grid.SetPopupMenu(&menu);
    // The cells and the titles have separate viewports, and a context menu event on either must
    // open the same popup menu.
    for (QWidget *target : {grid.viewport(), grid.horizontalHeader()->viewport()}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 5), target->mapToGlobal(QPoint(30, 5)));
        QApplication::sendEvent(target, &event);
        // The menu may open after sendEvent has returned, so this waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
        menu.close();
    }
    EXPECT_EQ(grid.PopupMenu()->objectName(), QStringLiteral("PopupMenu1"));
}

TEST_F(GridTest, FrozenColumnsStayWhenScrollingSideways)
{
    // Three columns of 300 in a grid 400 wide give the horizontal scroll bar a range; without that
    // the test would scroll nothing.
    for (int i = 0; i < grid.Columns().Count(); ++i)
        grid.Columns()[i]->SetWidth(300);
    grid.SetFrozenCols(1);
    show();
    // Taken before scrolling. The same point must still hit data column 0 afterwards, which is
    // what frozen means.
    const QPoint firstCol = cellCentre(0, 2);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid.MouseCoord(firstCol.x(), firstCol.y()), (TGridCoord{1, 2}));

    int recNoSeen = 0;
    grid.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { recNoSeen = dataSet.RecNo(); };
    // The frozen cells belong to a widget other than the viewport, so the click has to be sent to
    // that widget and in its own coordinates. It must still move the record before OnMouseDown is
    // raised.
    QWidget *frozenCells = grid.childAt(firstCol);
    ASSERT_NE(frozenCells, grid.viewport());
    QTest::mouseClick(frozenCells, Qt::LeftButton, {}, frozenCells->mapFrom(&grid, firstCol));
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(recNoSeen, 2);

    grid.SetFrozenCols(0); // only the indicator stays in front
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    EXPECT_NE(grid.MouseCoord(firstCol.x(), firstCol.y()).X, 1);
}

TEST_F(GridTest, AutoFitColumnsShareTheSpareWidth)
{
    show();
    grid.Columns()[0]->SetAutoFitColWidth(true);
    grid.Columns()[1]->SetAutoFitColWidth(true);
    // The widths act as weights. Column 0 has 64 and column 1 has 128, so column 1 takes twice the
    // spare width: of 90 spare pixels, 30 and 60. The check allows 2 pixels for rounding.
    grid.Columns()[1]->SetWidth(128);
    grid.SetAutoFitColWidths(true);
    // columnWidth() counts model columns: 0 is the indicator and 1 to 3 are the data columns.
    const int total = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2) + grid.columnWidth(3);
    EXPECT_EQ(total, grid.viewport()->width());
    EXPECT_EQ(grid.columnWidth(3), 64); // not fitting: keeps its width
    EXPECT_NEAR(grid.columnWidth(2) - 128, 2 * (grid.columnWidth(1) - 64), 2);
    // Fitting changes the shown width but not the column's own Width, so switching it off brings
    // 128 back.
    EXPECT_EQ(grid.Columns()[1]->Width(), 128);
    grid.SetAutoFitColWidths(false);
    EXPECT_EQ(grid.columnWidth(2), 128);
}

TEST_F(GridTest, CellParamsChooseTheColoursThatArePainted)
{
    TColumnEh *seen = nullptr;
    grid.OnGetCellParams = [&](TColumnEh *column, QFont &, QColor &background, QColor &text,
                               TGridDrawState state) {
        seen = column;
        background = state.RecNo % 2 == 0 ? QColor(Qt::yellow) : QColor(Qt::cyan);
        text = Qt::red;
        // Comes after the choice by record number so that it overrides it: record 1 is odd and
        // would be cyan, but as the current record it is painted green.
        if (state.Has(TGridDrawState::gdSelected))
            background = Qt::green;
    };
    int drawn = 0;
    // Checks the pen inside the handler, since the text colour from OnGetCellParams has to be set
    // before custom drawing starts.
    grid.OnDrawColumnCell = [&](QPainter &painter, const QRect &, int, TColumnEh *, TGridDrawState) {
        EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
        ++drawn;
    };
    dataSet.SetRecNo(1);
    show();
    const QImage image = grid.grab().toImage();
    auto pixelAt = [&](int recNo) {
        // Samples close to the right edge of data column 1, whose short text is left-aligned, so
        // the pixel shows background and no letter.
        const QRect cell = grid.visualRect(grid.model()->index(recNo - 1, 2));
        return image.pixelColor(grid.viewport()->mapTo(&grid, QPoint(cell.right() - 3, cell.center().y())));
    };
    EXPECT_NE(seen, nullptr);
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(pixelAt(1), QColor(Qt::green));
    EXPECT_EQ(pixelAt(2), QColor(Qt::yellow));
    EXPECT_EQ(pixelAt(3), QColor(Qt::cyan));
}

TEST_F(GridTest, KeyDownHandlerCanSwallowAKey)
{
    show();
    grid.setFocus();
    dataSet.SetRecNo(2);
    // The key is passed by reference; setting it to 0 stops the grid from acting on it. Other keys
    // pass through unchanged, as the Up key shows.
    grid.OnKeyDown = [](int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    };
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dataSet.RecNo(), 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(dataSet.RecNo(), 1);
}

// A big data set's rows come in two steps; whatever reaches the grid between them (a move of the
// data set, a key) already finds every record.
TEST_F(GridTest, RowsBeyondTheFirstShowAreThereForMovesAndKeys)
{
    // Follows the model's signals during the whole test and aborts if rows are inserted in an
    // inconsistent way.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    show();
    constexpr int kRecords = DBGridEhModel::kFirstRows + 500;
    const auto big = makeRecords(kRecords);

    // Just after the attach only the first step of rows is in the model. Last() needs a row beyond
    // it, so the remaining rows have to be there before the current index moves.
    dataSet.SetRecordset(big);
    ASSERT_EQ(grid.model()->rowCount(), DBGridEhModel::kFirstRows);
    dataSet.Last();
    EXPECT_EQ(grid.model()->rowCount(), kRecords);
    EXPECT_EQ(grid.currentIndex().row(), kRecords - 1);

    dataSet.SetRecordset(makeRecords(kRecords));
    ASSERT_EQ(grid.model()->rowCount(), DBGridEhModel::kFirstRows);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(dataSet.RecNo(), kRecords);

    // This time nothing asks for a late row; the rest arrives through the event loop, which
    // qWaitFor keeps running.
    dataSet.SetRecordset(makeRecords(kRecords));
    dataSet.SetRecNo(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.model()->rowCount() == kRecords; }));
    EXPECT_EQ(grid.currentIndex().row(), 9) << "the rest of the rows keep the current record";
    EXPECT_EQ(dataSet.RecNo(), 10);

    // The second record set replaces the first before the event loop has run, so the completion
    // for the big one meets a model of three rows.
    dataSet.SetRecordset(big);
    dataSet.SetRecordset(makeRecords(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.model()->rowCount(), 3) << "a completion still queued for an earlier data set adds nothing";
}

TEST_F(GridTest, ModelPassesTheItemModelTester)
{
    // Filtering, adding a column, hiding the indicator, closing and reopening change the model's
    // shape in different ways. The filter is still on after Open(): of l_bh 1 to 8, five are above
    // 3.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    dataSet.SetFilter(QStringLiteral("l_bh > 3"));
    dataSet.SetFiltered(true);
    grid.Columns().Add()->SetFieldName(QStringLiteral("vc_mc"));
    grid.SetShowIndicator(false);
    dataSet.Close();
    dataSet.Open();
    EXPECT_EQ(grid.model()->rowCount(), 5);
}

TEST(GridLargeTest, AMillionRecordsReadOnlyThePaintedCells)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    constexpr int kRows = 1'000'000;
    rs->Reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rs->SetValue(rs->AppendRecord(), 0, i);
    TADODataSet dataSet;
    TDataSource source;
    source.SetDataSet(&dataSet);
    TDBGridEh grid;
    grid.SetDataSource(&source);
    grid.resize(300, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // CellReads() is a running total, so the reading before the attach is subtracted to leave out
    // the painting of the empty grid.
    const qint64 before = grid.GridModel()->CellReads();
    dataSet.SetRecordset(rs);
    grid.grab();
    const qint64 afterAttach = grid.GridModel()->CellReads() - before;
    EXPECT_EQ(grid.model()->rowCount(), DBGridEhModel::kFirstRows) << "the first show takes the first records";
    EXPECT_GT(afterAttach, 0);
    // A bound far below the row count: it fails as soon as attaching or painting reads cells in
    // proportion to the number of records.
    EXPECT_LT(afterAttach, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.model()->rowCount() == kRows; })) << "then all of them";

    // The jump to the last record must not read the cells in between; attaching, loading the
    // remaining rows and both paints share the 400 reads.
    dataSet.Last();
    grid.grab();
    EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
    EXPECT_LT(grid.GridModel()->CellReads() - before, 400);
}

} // namespace
