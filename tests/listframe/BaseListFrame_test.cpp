/*
 * Drives TBaseListFrame through its actions, events, grid clicks, keys and menus, and checks the
 * current record, the ticks and the drawing that result. The fixture wires a frame to a data set
 * of its own and to a queue of record sets: a test queues rows, and the next refresh, started
 * directly or by an action, takes the front one. With nothing queued a refresh leaves the rows
 * alone, so rows have to be queued before the action that reloads. Tests that need an unconfigured
 * frame, or another key or design, build one locally.
 */
#include "Base_ListFrame.h"
#include "EDatabaseError.h"
#include "MessageBoxRecorder.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TPopupMenu.h"
#include "TRecordSet.h"
#include "TVariantList.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The order matters: recordsWithKeys fills its values in this order, and SetUp adds one column per
// field, so Columns()[1] is vc_hybh until a verification or tick column is put in front.
const QVector<TFieldDef> kFields = {{QStringLiteral("l_bh"), TFieldType::ftInteger},
                                    {QStringLiteral("vc_hybh"), TFieldType::ftString, 20},
                                    {QStringLiteral("state"), TFieldType::ftInteger},
                                    {QStringLiteral("l_ztbh"), TFieldType::ftInteger}};

// Records with the given keys; contract "H<key>", state = key % 2, account set 1 or 2.
QVector<QVariantList> recordsWithKeys(const QVector<int> &keys)
{
    // Key 3 gives {3, "H3", 1, 2} and key 4 gives {4, "H4", 0, 1}, so odd keys have state 1 and
    // account set 2, even ones state 0 and account set 1.
    QVector<QVariantList> rows;
    for (const int key : keys)
        rows.append({key, QStringLiteral("H%1").arg(key), key % 2, key % 2 + 1});
    return rows;
}

// Both ends are included: keysFrom(1, 5) gives 1, 2, 3, 4, 5. A last below first gives an empty
// list.
QVector<int> keysFrom(int first, int last)
{
    QVector<int> keys;
    for (int key = first; key <= last; ++key)
        keys.append(key);
    return keys;
}

// A list as the business lists build one: its own data set, key l_bh, designed columns, and a
// refresh that loads whatever the test queued.
class ListFrameTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so rows, ticks and queued record sets do not
    // carry over from one test to the next.
    void SetUp() override
    {
        frame.dsData->SetDataSet(&ado);
        for (const TFieldDef &field : kFields) {
            TColumnEh *column = frame.DBGridEh1->Columns().Add();
            column->SetFieldName(field.Name);
            // The upper-case captions are the item texts the column chooser test expects, such as
            // L_BH.
            column->Title().SetCaption(field.Name.toUpper());
        }
        frame.SetLookField(QStringLiteral("l_bh"));
        frame.SetOnRefresh([this](TADODataSet *&) {
            ++refreshes;
            // The throw comes before the queue is touched, so a failed refresh leaves both the
            // rows and the waiting record sets as they were.
            if (failRefresh)
                throw EDatabaseError(QStringLiteral("列表服务不可用"));
            // An empty queue keeps the present record set, so an action that refreshes without a
            // prepared reload still finds its rows.
            if (!loads.empty()) {
                ado.SetRecordset(loads.front());
                loads.pop_front();
            }
        });
    }

    void queue(const QVector<int> &keys) { loads.push_back(TestKit::MakeRecordSet(kFields, recordsWithKeys(keys))); }
    // The refresh takes the front of the queue, so the given keys show up only when no earlier
    // record set is still waiting.
    void load(const QVector<int> &keys)
    {
        queue(keys);
        frame.RefreshCurrent();
    }
    // An invalid id converts to 0, which none of these tests uses as a key, so a missing current
    // record cannot pass for a real one.
    int currentKey() const { return frame.GetCurrentNodeID().toInt(); }

    // Members are built in this order and destroyed in reverse, so the scripted host and the
    // message box recorder are in place before the frame is constructed and outlive it.
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    TBaseListFrame frame;
    TADODataSet ado;
    // Waiting record sets, oldest first. A refresh removes the one it hands over, so each is
    // loaded once.
    std::deque<std::shared_ptr<TRecordSet>> loads;
    int refreshes = 0;
    bool failRefresh = false;
};

// Pins down the frame as constructed, with no data set and no handlers: first the actions row by
// row, then the popup menu's items, their order and its default entry.
TEST(BaseListFrame, ActionsAndPopupItemsAsDesigned)
{
    TBaseListFrame frame;
    struct Row
    {
        TAction *action;
        const char *name;
        QString caption;
        int image;
        QKeySequence key;
        bool visible;
        bool enabled;
    };
    const Row rows[] = {
        {frame.acOpen, "acOpen", QStringLiteral("查看"), 17, QKeySequence(Qt::Key_Return), false, true},
        {frame.acVerify, "acVerify", QStringLiteral("复核"), 1, {}, false, false},
        {frame.acUnVerify, "acUnVerify", QStringLiteral("取消复核"), 2, {}, false, false},
        {frame.acAdd, "acAdd", QStringLiteral("新建"), 15, QKeySequence(Qt::Key_Insert), true, true},
        {frame.acEdit, "acEdit", QStringLiteral("编辑"), 8, QKeySequence(Qt::Key_F2), true, true},
        {frame.acDel, "acDel", QStringLiteral("删除"), 0, QKeySequence(Qt::Key_Delete), true, true},
        {frame.acUndo, "acUndo", QStringLiteral("撤销"), 0, {}, false, false},
        {frame.acRefresh, "acRefresh", QStringLiteral("刷新"), 20, QKeySequence(Qt::Key_F5), true, true},
        {frame.acFind, "acFind", QStringLiteral("查找"), 21, QKeySequence(Qt::CTRL | Qt::Key_F), true, true},
        {frame.acClose, "acClose", QStringLiteral("关闭"), 3, {}, true, true},
        {frame.acHistory, "acHistory", QStringLiteral("历史记录"), -1, {}, false, true},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.action->objectName(), QLatin1String(r.name));
        EXPECT_EQ(r.action->Caption(), r.caption) << r.name;
        EXPECT_EQ(r.action->Hint(), r.caption) << r.name;
        EXPECT_EQ(r.action->ImageIndex(), r.image) << r.name;
        EXPECT_EQ(r.action->ShortCut(), r.key) << r.name;
        // Has to be read before the action is shown below, which overwrites it. The enabled state
        // has to wait until after.
        EXPECT_EQ(r.action->isVisible(), r.visible) << r.name;
        // A hidden QAction reads as disabled; it gets its own state back when shown.
        r.action->SetVisible(true);
        EXPECT_EQ(r.action->isEnabled(), r.enabled) << r.name;
    }

    QStringList items;
    // Writes an item as its object name and a colon, with a dash added for a separator: NacAdd
    // gives "NacAdd:" and Nac_Sep1 gives "Nac_Sep1:-". One string then compares names, kinds and
    // order at once.
    for (const QAction *item : frame.PopupMenu1->actions())
        items << item->objectName() + u':' + (item->isSeparator() ? QStringLiteral("-") : QString());
    EXPECT_EQ(items.join(u' '), QStringLiteral("NacOpen: Nac_Sep1:- NacAdd: NacEdit: NacDel: NacUndo: "
                                               "Nac_SepCheck:- NacVerify: NacUnVerify: NacHistory: Nac_Sep2:- NacRefresh: "
                                               "NacFind:"));
    EXPECT_EQ(TPopupMenu::ItemAction(frame.NacFind), frame.acFind);
    EXPECT_EQ(frame.PopupMenu1->defaultAction(), frame.NacOpen);
    // The loop above has already shown acOpen, so this separator does not follow the action's
    // visibility. It appears once an open handler is set, as the double-click test checks.
    EXPECT_FALSE(frame.Nac_Sep1->isVisible());
}

// Enabling, disabling and renaming an action are changes its menu item takes over, and none of
// them may bring back an item the list has hidden itself. Only a change of the action's own
// visibility reaches the item's.
TEST(BaseListFrame, AMenuItemAListHidStaysHiddenUntilItsActionIsHidden)
{
    TBaseListFrame frame;
    frame.NacFind->setVisible(false);
    frame.acFind->setEnabled(false);
    frame.acFind->setEnabled(true);
    frame.acFind->setText(QStringLiteral("查找"));
    EXPECT_FALSE(frame.NacFind->isVisible());

    // acFind is visible by design, so it is hidden first; showing it straight away would be no
    // change for the item to follow.
    frame.acFind->SetVisible(false);
    frame.acFind->SetVisible(true);
    EXPECT_TRUE(frame.NacFind->isVisible()) << "the action's own change still shows";
}

TEST(LookField, ParsesKeyFieldsAndIgnoresAnEmptyText)
{
    // keys is the parsed list and stored the text LookField() gives back. They part ways for the
    // empty text: the keys stay at "previous" while the stored text becomes empty.
    struct Case
    {
        QString text;
        QStringList keys;
        QString stored;
    };
    // Separators and blanks at the ends go, and inner commas or bars become semicolons, so "
    // ,d_rq,l_ztbh, " is stored as "d_rq;l_ztbh". A blank after an inner separator stays in the
    // stored text but not in the key name.
    const Case cases[] = {
        {QStringLiteral("l_bh"), {QStringLiteral("l_bh")}, QStringLiteral("l_bh")},
        {QStringLiteral(" ,d_rq,l_ztbh, "), {QStringLiteral("d_rq"), QStringLiteral("l_ztbh")},
         QStringLiteral("d_rq;l_ztbh")},
        {QStringLiteral("|d_rq|l_ztbh|"), {QStringLiteral("d_rq"), QStringLiteral("l_ztbh")},
         QStringLiteral("d_rq;l_ztbh")},
        {QStringLiteral("l_bh, l_ztbh"), {QStringLiteral("l_bh"), QStringLiteral("l_ztbh")},
         QStringLiteral("l_bh; l_ztbh")},
        {QString(), {QStringLiteral("previous")}, QString()},
    };
    for (const Case &c : cases) {
        TBaseListFrame frame;
        // A known key is set first, so that a text which leaves the keys alone can be told from
        // one that clears them.
        frame.SetLookField(QStringLiteral("previous"));
        frame.SetLookField(c.text);
        EXPECT_EQ(frame.KeyFields(), c.keys) << c.text.toStdString();
        EXPECT_EQ(frame.LookField(), c.stored) << c.text.toStdString();
    }
}

TEST_F(ListFrameTest, ListWithoutLookFieldTakesTheFirstFieldAfterItsFirstLoad)
{
    // The fixture's frame already got its look field in SetUp, so this test needs one without.
    TBaseListFrame bare;
    TADODataSet data;
    bare.dsData->SetDataSet(&data);
    bare.SetOnRefresh([&](TADODataSet *&) { data.SetRecordset(TestKit::MakeRecordSet(kFields, recordsWithKeys({4, 5}))); });
    // Before the first load there are no fields to take a key from, so the id is an invalid
    // QVariant.
    EXPECT_FALSE(bare.GetCurrentNodeID().isValid());
    bare.RefreshCurrent();
    EXPECT_EQ(bare.LookField(), QStringLiteral("l_bh"));
    EXPECT_EQ(bare.GetCurrentNodeID().toInt(), 4);
}

// The current record after each record action and its reload.
TEST_F(ListFrameTest, ReloadMakesTheRightRecordCurrent)
{
    // currentRecNo counts from 1. With the keys 1 to 5 loaded it is also the key of the record the
    // action is run on.
    struct Case
    {
        const char *name;
        int currentRecNo;
        QVector<int> reloaded;
        int expectedKey;
    };
    // Deleting record 2 leaves 1, 3, 4, 5; key 2 is gone, so the record that followed it, 3,
    // becomes current. After the last record, 5, none follows, and the new last, 4, is taken. In
    // the third case the reload still holds key 2, now at record 4, and the key wins over the old
    // position.
    const Case cases[] = {
        {"deleteInTheMiddleTakesTheFollowingRecord", 2, {1, 3, 4, 5}, 3},
        {"deleteOfTheLastTakesTheNewLast", 5, {1, 2, 3, 4}, 4},
        {"editKeepsTheRecordWhereverItMoved", 2, {5, 4, 3, 2, 1}, 2},
    };
    for (const Case &c : cases) {
        load(keysFrom(1, 5));
        ado.SetRecNo(c.currentRecNo);
        frame.SetOnDelNode([](const QVariant &) { return true; });
        // Queued before the action runs, because the reload happens inside Execute() once the
        // handler has returned true.
        queue(c.reloaded);
        frame.acDel->Execute();
        EXPECT_EQ(currentKey(), c.expectedKey) << c.name;
    }

    // The handler hands the new key back through its reference parameter. The frame looks for that
    // key after the reload, so 9 is current although it stands third of the four records.
    frame.SetOnAddNode([](QVariant &id) {
        id = 9;
        return true;
    });
    queue({1, 2, 9, 3});
    frame.acAdd->Execute();
    EXPECT_EQ(currentKey(), 9) << "after new, the new record";

    // The rows are 1, 2, 9, 3 at this point, so record 2 is key 2.
    ado.SetRecNo(2);
    queue({3, 2, 1});
    frame.acRefresh->Execute();
    EXPECT_EQ(currentKey(), 2) << "a plain refresh keeps the record";
}

TEST_F(ListFrameTest, ActionsNeedingARecordDoNothingOnAnEmptyList)
{
    int calls = 0;
    // The comma expression counts the call and then yields true, so the handler also reports
    // success.
    const TEditNodeEvent count = [&](const QVariant &) { return ++calls, true; };
    // All three handlers are set, so an action that refuses to run does so for want of a record
    // and not for want of a handler.
    frame.SetOnEditNode(count);
    frame.SetOnDelNode(count);
    frame.SetOnOpenNode(count);
    load({});
    for (TAction *action : {frame.acOpen, frame.acEdit, frame.acDel}) {
        EXPECT_FALSE(action->Execute()) << action->objectName().toStdString();
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_EQ(calls, 0);
    load({7});
    EXPECT_TRUE(frame.acEdit->Execute());
    EXPECT_EQ(calls, 1);
}

// The same error takes two ways out. Through the action it ends in one message box and Execute()
// still returns true; through RefreshData it reaches the caller as an exception. Both ways must
// first enable the data set's controls again and take back the wait cursor.
TEST_F(ListFrameTest, FailingRefreshRestoresControlsAndCursorAndReachesTheUser)
{
    load({1, 2});
    failRefresh = true;
    EXPECT_TRUE(frame.acRefresh->Execute());
    EXPECT_FALSE(ado.ControlsDisabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("列表服务不可用"));
    EXPECT_EQ(boxes.Last().Flags, 16);
    EXPECT_EQ(ado.RecordCount(), 2) << "the rows stay";

    EXPECT_THROW(frame.RefreshData(1), EDatabaseError) << "callers of RefreshData see the error";
    EXPECT_FALSE(ado.ControlsDisabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ListFrameTest, VerificationColumnsActionsAndFrozenCount)
{
    // frozenWhenOn counts the state column that verification puts in front: three frozen columns
    // become four. With none frozen the count stays 0, so a list without frozen columns does not
    // get one.
    struct Case
    {
        int designedFrozen;
        int frozenWhenOn;
    };
    for (const Case c : {Case{3, 4}, Case{0, 0}}) {
        TBaseListFrame list;
        for (const TFieldDef &field : kFields)
            list.DBGridEh1->Columns().Add()->SetFieldName(field.Name);
        list.DBGridEh1->SetFrozenCols(c.designedFrozen);

        list.SetVerifyEnabled(true);
        EXPECT_EQ(list.DBGridEh1->FrozenCols(), c.frozenWhenOn);
        // The field name is matched without regard to case. With false as second argument a
        // missing column gives nullptr, which the checks after switching off rely on.
        TColumnEh *state = list.FindColumn(QStringLiteral("STATE"), false);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->Index(), 0);
        EXPECT_EQ(state->Title().Caption(), QStringLiteral("复核状态"));
        EXPECT_EQ(state->KeyList(), QStringList({QStringLiteral("0"), QStringLiteral("1")}));
        EXPECT_EQ(state->PickList(), QStringList({QStringLiteral("未复核"), QStringLiteral("复核")}));
        // The fields used here include neither of these two, so both columns come from switching
        // verification on.
        EXPECT_EQ(list.FindColumn(QStringLiteral("vc_llr"), false)->Title().Caption(), QStringLiteral("修改人"));
        EXPECT_EQ(list.FindColumn(QStringLiteral("vc_fhr"), false)->Title().Caption(), QStringLiteral("复核人"));
        EXPECT_TRUE(list.acVerify->isVisible());
        EXPECT_TRUE(list.acUnVerify->isVisible());
        EXPECT_FALSE(list.acUndo->isVisible());

        // The modes choose between the actions: with vmUndo alone, acUndo is shown and acUnVerify
        // is hidden.
        list.SetVerifyModes({vmUndo});
        EXPECT_TRUE(list.acUndo->isVisible());
        EXPECT_FALSE(list.acUnVerify->isVisible());

        // Empty modes switch verification off and take back its changes, the frozen count
        // included. The state column goes as well, although this list had added one itself before.
        list.SetVerifyModes({});
        EXPECT_FALSE(list.VerifyEnabled());
        EXPECT_EQ(list.DBGridEh1->FrozenCols(), c.designedFrozen);
        for (const char *field : {"state", "VC_LLR", "VC_FHR"})
            EXPECT_EQ(list.FindColumn(QString::fromLatin1(field), false), nullptr) << field;
        EXPECT_FALSE(list.acVerify->isVisible());

        list.SetVerifyEnabled(true);
        EXPECT_FALSE(list.VerifyEnabled()) << "no modes, no verification";
    }
}

// A list that turns verification on first thing in its constructor, as the business lists do.
class TDesignedList : public TBaseListFrame
{
    Q_OBJECT
public:
    // The base constructor creates the columns from the design, so they exist when the body
    // switches verification on. The leading 3 is the number of frozen columns, and vc_llr is
    // designed here on purpose of the check below: verification must use that column and not add a
    // second.
    TDesignedList()
        : TBaseListFrame(nullptr, TGridDesign{3,
                                              {{QStringLiteral("d_rq"), QStringLiteral("估值日期")},
                                               {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200},
                                               {QStringLiteral("vc_hybh"), QStringLiteral("合约编号"), 120,
                                                Qt::AlignCenter},
                                               {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83}}})
    {
        SetVerifyEnabled(true);
    }
};

TEST(BaseListFrame, DesignedColumnsExistBeforeTheListConfiguresTheFrame)
{
    TDesignedList list;
    const TColumnsEh &columns = list.DBGridEh1->Columns();
    QStringList fields;
    for (int i = 0; i < columns.Count(); ++i)
        fields << columns[i]->FieldName();
    // Verification moves state in front of the designed columns and appends VC_FHR, while vc_llr
    // keeps its designed place and its spelling.
    EXPECT_EQ(fields, QStringList({QStringLiteral("state"), QStringLiteral("d_rq"), QStringLiteral("l_ztbh"),
                                   QStringLiteral("vc_hybh"), QStringLiteral("vc_llr"), QStringLiteral("VC_FHR")}));
    EXPECT_EQ(list.DBGridEh1->FrozenCols(), 4);
    // These indexes count the state column at 0, so 1 is d_rq, 2 is l_ztbh and 3 is vc_hybh. The
    // design gives d_rq no alignment, and its title is centred all the same.
    EXPECT_EQ(columns[2]->Width(), 200);
    EXPECT_EQ(columns[3]->Alignment(), Qt::AlignCenter);
    EXPECT_EQ(columns[1]->Title().Alignment(), Qt::AlignCenter);
}

TEST_F(ListFrameTest, FindEnabledDecidesWhetherFindCanRun)
{
    load({1});
    frame.acFind->Update();
    EXPECT_TRUE(frame.acFind->isEnabled());
    frame.SetFindEnabled(false);
    EXPECT_FALSE(frame.FindEnabled());
    // Execute() has to refuse by itself here, with no Update() since the switch. After switching
    // back on, the enabled state is read only after an Update().
    EXPECT_FALSE(frame.acFind->Execute());
    EXPECT_FALSE(frame.acFind->isEnabled());
    frame.SetFindEnabled(true);
    frame.acFind->Update();
    EXPECT_TRUE(frame.acFind->isEnabled());
}

TEST_F(ListFrameTest, ViewIsOfferedOnceAHandlerExistsAndRunsOnADataRowDoubleClick)
{
    EXPECT_FALSE(frame.acOpen->isVisible());
    QVariantList opened;
    frame.SetOnOpenNode([&](const QVariant &id) { return opened.append(id), true; });
    EXPECT_TRUE(frame.acOpen->isVisible());
    EXPECT_TRUE(frame.Nac_Sep1->isVisible());
    EXPECT_EQ(frame.PopupMenu1->defaultAction(), frame.NacOpen);

    frame.resize(500, 300);
    // The clicks below are aimed at positions computed from the laid-out grid, so the frame gets a
    // size and is shown first.
    frame.show();
    load({1, 2, 3});
    TDBGridEh *grid = frame.DBGridEh1;
    QHeaderView *title = grid->horizontalHeader();
    QTest::mouseDClick(title->viewport(), Qt::LeftButton, {},
                       QPoint(title->sectionViewportPosition(1) + 5, title->height() / 2));
    EXPECT_TRUE(opened.isEmpty()) << "the title row opens nothing";

    // Model rows count from 0, so row 1 is the second record and the id handed to the handler is
    // 2.
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toInt(), 2);
}

TEST_F(ListFrameTest, RawKeyModeReadsHiddenKeysFromTheRecordSet)
{
    TBaseListFrame list;
    TADODataSet data;
    list.dsData->SetDataSet(&data);
    list.SetLookField(QStringLiteral("l_bh|vc_key"));
    const QVector<TFieldDef> fields = {{QStringLiteral("l_bh"), TFieldType::ftInteger},
                                       {QStringLiteral("vc_key"), TFieldType::ftString, 10, 0, 0, true}};
    list.SetOnRefresh([&](TADODataSet *&) {
        data.SetRecordset(TestKit::MakeRecordSet(fields, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}}));
    });
    list.RefreshCurrent();
    data.SetRecNo(2);
    // Two key fields give the id as a list, in the order the look field names them: record 2 gives
    // {2, "b"}. A single key field gives the plain value instead, as in the other tests.
    EXPECT_EQ(list.GetCurrentNodeID(), QVariant(QVariantList{2, QStringLiteral("b")}));
}

TEST_F(ListFrameTest, ReloadFindsEighteenDigitDecimalKeysExactly)
{
    TBaseListFrame list;
    TADODataSet data;
    list.dsData->SetDataSet(&data);
    list.SetLookField(QStringLiteral("l_bh"));
    const QVector<TFieldDef> fields = {{QStringLiteral("l_bh"), TFieldType::ftBCD, 0, 18, 6}};
    // The keys differ in their eighteenth digit only. Doubles of this size are about 0.000015
    // apart, so both keys would round to the same number; they have to stay decimal to be told
    // apart.
    QVector<QVariantList> rows = {{QStringLiteral("123456789012.345678")}, {QStringLiteral("123456789012.345679")}};
    list.SetOnRefresh([&](TADODataSet *&) { data.SetRecordset(TestKit::MakeRecordSet(fields, rows)); });
    list.RefreshCurrent();
    data.SetRecNo(2);
    // The refresh handler holds rows by reference, so reversing them here changes what the next
    // refresh loads.
    std::reverse(rows.begin(), rows.end());
    list.RefreshCurrent();
    EXPECT_EQ(data.RecNo(), 1) << "the record moved to the top";
    EXPECT_EQ(list.GetCurrentNodeID().toString(), QStringLiteral("123456789012.345679"));
}

// --- Grid presentation -----------------------------------------------------------------------

TEST_F(ListFrameTest, CellColoursMarkCurrentAlternateAndUnverifiedRows)
{
    // The four colours differ from each other and from black, so an expected colour points to one
    // source.
    const TSkinSchema skin{Qt::white, QColor(0xee, 0xee, 0xee), QColor(0x99, 0xcc, 0xff), Qt::red};
    host.SetSkin(skin);
    load(keysFrom(1, 5));
    // Taken before verification puts state in front. The pointer goes on meaning vc_hybh, while
    // index 1 would then be l_bh.
    TColumnEh *column = frame.DBGridEh1->Columns()[1];
    struct Case
    {
        int recNo;
        bool current;
        QColor background;
        QColor verifiedOnText;
    };
    // Keys equal record numbers here; state is key % 2, so even records are unverified.
    const Case cases[] = {
        {1, false, skin.GridBackground, Qt::black},
        {2, false, skin.AlternateRow, skin.UnverifiedText},
        {3, true, skin.SelectedRow, Qt::black},
        {4, false, skin.AlternateRow, skin.UnverifiedText},
        {4, true, skin.SelectedRow, skin.UnverifiedText},
    };
    // Two rules meet in these rows. The background is the selected colour for the current row,
    // else it alternates, with even records taking AlternateRow. The text colour depends on the
    // state and on verification being on, whether or not the row is current: record 4 keeps
    // UnverifiedText in both of its cases.
    for (const bool verify : {true, false}) {
        frame.SetVerifyEnabled(verify);
        for (const Case &c : cases) {
            QFont font;
            QColor background;
            QColor text;
            TGridDrawState state;
            state.RecNo = c.recNo;
            // The handler learns from this flag alone that the row is current, so the data set's
            // record need not be moved for each case.
            state.Flags = c.current ? TGridDrawState::gdSelected : 0;
            frame.DBGridEh1GetCellParams(column, font, background, text, state);
            EXPECT_EQ(background, c.background) << c.recNo;
            EXPECT_EQ(text, verify ? c.verifiedOnText : QColor(Qt::black)) << c.recNo << " verify " << verify;
        }
    }
}

// Rows of the painted image that hold any ink, top to bottom.
int inkedLineBands(const QImage &image)
{
    // A band begins where an inked pixel row follows a blank one: ink in rows 3 to 10 and 14 to 20
    // gives 2. It is counted at its start, so a band that reaches the bottom edge counts too.
    int bands = 0;
    bool inInk = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // One dark pixel settles the row, so the scan stops there. Greys of 128 and lighter do not
        // count as ink, which keeps faint smoothed edges from joining two lines.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !inInk)
            ++bands;
        inInk = ink;
    }
    return bands;
}

TEST_F(ListFrameTest, WordWrapColumnsDrawSeveralLinesOthersOneCentredLine)
{
    const QVector<TFieldDef> fields = {{QStringLiteral("l_bh"), TFieldType::ftInteger},
                                       {QStringLiteral("vc_hybh"), TFieldType::ftString, 80}};
    // Pushed onto the queue directly, because queue() builds its records from kFields and this
    // test needs a longer text field.
    loads.push_back(TestKit::MakeRecordSet(fields, {{1, QStringLiteral("alpha beta gamma delta epsilon")}}));
    frame.RefreshCurrent();
    TColumnEh *column = frame.FindColumn(QStringLiteral("vc_hybh"), false);
    for (const bool wrap : {true, false}) {
        column->SetWordWrap(wrap);
        // The test counts on 70 pixels being too narrow for the five words, and on 80 pixels of
        // height leaving room for at least three lines.
        QImage image(70, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::black);
        TGridDrawState state;
        state.RecNo = 1;
        frame.DBGridEh1DrawColumnCell(painter, image.rect(), 1, column, state);
        painter.end();
        // The font decides how many lines the wrapped text takes, so that check is a lower bound.
        // Unwrapped text has to give exactly one band, however much of it is cut off.
        if (wrap)
            EXPECT_GE(inkedLineBands(image), 3);
        else
            EXPECT_EQ(inkedLineBands(image), 1);
    }
}

TEST_F(ListFrameTest, CheckBoxCellsDrawACentredBoxShowingTheValue)
{
    const QVector<TFieldDef> fields = {{QStringLiteral("l_bh"), TFieldType::ftInteger},
                                       {QStringLiteral("b_on"), TFieldType::ftBoolean}};
    loads.push_back(TestKit::MakeRecordSet(fields, {{1, true}, {2, false}}));
    frame.RefreshCurrent();
    // b_on is not among the columns SetUp added, so this call passes true where look-ups of
    // existing columns pass false.
    TColumnEh *column = frame.FindColumn(QStringLiteral("b_on"), true);
    TBaseListFrame::ApplyColumnSpec(column, QStringLiteral("Checkbox=true"));
    const auto paint = [&](int recNo) {
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        TGridDrawState state;
        state.RecNo = recNo;
        frame.DBGridEh1DrawColumnCell(painter, image.rect(), column->Index(), column, state);
        return image;
    };
    const QImage ticked = paint(1);
    const QImage unticked = paint(2);
    EXPECT_NE(ticked, unticked);
    // The cell is 60 by 30, so its centre is (29, 14) and the box covers x 23 to 35 and y 8 to 20.
    // One pixel of margin is allowed around it, and what lies beyond x 22 to 36 or y 7 to 21 must
    // still be white.
    QRect box(0, 0, 13, 13);
    box.moveCenter(ticked.rect().center());
    for (int y = 0; y < ticked.height(); ++y) {
        for (int x = 0; x < ticked.width(); ++x) {
            if (!box.adjusted(-1, -1, 1, 1).contains(x, y)) {
                // ASSERT ends the test at the first stray pixel; EXPECT would report each one.
                ASSERT_EQ(ticked.pixel(x, y), QColor(Qt::white).rgb()) << x << "," << y;
            }
        }
    }
}

TEST_F(ListFrameTest, ASelectBoxThatMayNotBeTickedLooksDisabled)
{
    load({1, 2});
    frame.SetMultiSelect(true);
    frame.Selection()->Clear();
    // The handler answers through its reference parameter, record by record: key 1 may be ticked
    // and key 2 may not.
    frame.SetOnCanSelect([](const QVariant &id, bool &can) { can = id.toInt() == 1; });
    TColumnEh *column = frame.FindColumn(QStringLiteral("_Select"), false);
    const auto paint = [&](int recNo) {
        QImage image(30, 20, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        TGridDrawState state;
        state.RecNo = recNo;
        frame.DBGridEh1DrawColumnCell(painter, image.rect(), column->Index(), column, state);
        return image;
    };
    EXPECT_NE(paint(1), paint(2)) << "an empty box and a refused one differ";
}

TEST(BaseListFrame, TurningMultiSelectionOffDetachesOnlyTheFramesOwnHandlers)
{
    TBaseListFrame frame;
    frame.SetMultiSelect(true);
    EXPECT_TRUE(frame.DBGridEh1->OnTitleClick);
    EXPECT_TRUE(frame.DBGridEh1->OnMouseDown);
    frame.SetMultiSelect(false);
    EXPECT_FALSE(frame.DBGridEh1->OnTitleClick);
    EXPECT_FALSE(frame.DBGridEh1->OnMouseDown);

    // In the second round the title handler is replaced after the frame has put in its own.
    // Switching off must notice that and clear only the mouse handler, which is still the frame's.
    frame.SetMultiSelect(true);
    int listClicks = 0;
    frame.DBGridEh1->OnTitleClick = [&](TColumnEh *) { ++listClicks; };
    frame.SetMultiSelect(false);
    ASSERT_TRUE(frame.DBGridEh1->OnTitleClick) << "the list's own handler stays";
    // The handler ignores its column, so nullptr will do. The call shows that the handler left in
    // place is the list's and not merely some handler.
    frame.DBGridEh1->OnTitleClick(nullptr);
    EXPECT_EQ(listClicks, 1);
    EXPECT_FALSE(frame.DBGridEh1->OnMouseDown);
}

TEST_F(ListFrameTest, TitleClicksSortWithMarkersAndKeepTheCurrentRecord)
{
    frame.SetSortEnabled(true);
    load({2, 5, 1, 4, 3});
    ado.SetRecNo(2); // key 5
    TDBGridEh *grid = frame.DBGridEh1;
    TColumnEh *a = grid->Columns()[0];
    TColumnEh *b = grid->Columns()[1];
    struct Step
    {
        TColumnEh *clicked;
        QString sort;
        TSortMarkerEh markerA;
        TSortMarkerEh markerB;
    };
    // The first click sorts ascending and a second on the same column turns the direction. A click
    // on another column keeps the direction, so vc_hybh starts with DESC and turns to ASC on the
    // next click. The marker sits on the sorted column alone.
    const Step steps[] = {
        {a, QStringLiteral("l_bh ASC"), smUpEh, smNoneEh},
        {a, QStringLiteral("l_bh DESC"), smDownEh, smNoneEh},
        {b, QStringLiteral("vc_hybh DESC"), smNoneEh, smDownEh},
        {b, QStringLiteral("vc_hybh ASC"), smNoneEh, smUpEh},
    };
    for (const Step &step : steps) {
        frame.SortByTitle(step.clicked->Index(), step.clicked);
        EXPECT_EQ(ado.Sort(), step.sort);
        EXPECT_EQ(a->Title().SortMarker(), step.markerA) << step.sort.toStdString();
        EXPECT_EQ(b->Title().SortMarker(), step.markerB) << step.sort.toStdString();
        EXPECT_EQ(currentKey(), 5) << step.sort.toStdString();
    }
    // The steps ended with vc_hybh ASC, so l_bh now starts with ASC, and the click after that
    // turns it to DESC.
    frame.SortByTitle(0, a);
    EXPECT_EQ(ado.Sort(), QStringLiteral("l_bh ASC")) << "another column takes the last direction";
    frame.SortByTitle(0, a);
    // The reload arrives in ascending order, so the first record is key 5 only if the descending
    // sort is applied again.
    queue({1, 2, 3, 4, 5});
    frame.acRefresh->Execute();
    EXPECT_EQ(ado.Sort(), QStringLiteral("l_bh DESC")) << "the user's sort survives a refresh";
    EXPECT_EQ(a->Title().SortMarker(), smDownEh);
    ado.First();
    EXPECT_EQ(currentKey(), 5);
}

TEST_F(ListFrameTest, ColumnMenuShowsEachColumnOnceAndKeepsTheLastOneVisible)
{
    frame.SetColVisibility(true);
    const TColumnsEh &columns = frame.DBGridEh1->Columns();
    // Opened twice, because a column menu added anew at each opening would only show as a second
    // entry then.
    for (int open = 0; open < 2; ++open)
        emit frame.PopupMenu1->aboutToShow();

    const QList<QAction *> top = frame.PopupMenu1->actions();
    const auto shows = std::count_if(top.begin(), top.end(), [](QAction *item) { return item->text() == u"显示"; });
    ASSERT_EQ(shows, 1);
    QAction *show = FindMenuPath(frame.PopupMenu1, QStringLiteral("显示"), false, nullptr);
    ASSERT_NE(show->menu(), nullptr);
    const QList<QAction *> items = show->menu()->actions();
    ASSERT_EQ(items.size(), columns.Count());
    EXPECT_TRUE(top[top.indexOf(show) - 1]->isSeparator());

    // The items follow the column order. With four columns the first three triggers hide theirs;
    // the fourth would leave the grid without a column and is refused.
    for (QAction *item : items)
        item->trigger();
    for (int i = 0; i < columns.Count() - 1; ++i)
        EXPECT_FALSE(columns[i]->Visible()) << i;
    EXPECT_TRUE(columns[columns.Count() - 1]->Visible()) << "the last visible column stays";
    // Triggering a checkable item toggles its mark whether or not the column followed. After the
    // next opening the marks must agree with the columns, so the refused last item is ticked.
    emit frame.PopupMenu1->aboutToShow();
    EXPECT_TRUE(items.last()->isChecked());
    EXPECT_FALSE(items.first()->isChecked());

    frame.DBGridEh1->Columns().Delete(0);
    emit frame.PopupMenu1->aboutToShow();
    // Counts the visible items only, so the check holds whether a removed column's item is deleted
    // or just hidden.
    const QList<QAction *> after = show->menu()->actions();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](QAction *item) { return item->isVisible(); }),
              columns.Count())
        << "a removed column leaves the menu";

    frame.SetColVisibility(false);
    EXPECT_FALSE(show->isVisible());
    EXPECT_FALSE(top[top.indexOf(show) - 1]->isVisible());
}

// The menu's own OnPopup handler runs once per opening, whichever way the column menu is
// switched, and the column menu follows ColVisibility also while sorting keeps it attached.
TEST_F(ListFrameTest, ColumnMenuChainsTheMenusOwnPopupHandlerOnce)
{
    for (const bool sorting : {false, true}) {
        TBaseListFrame list;
        list.DBGridEh1->Columns().Add()->SetFieldName(QStringLiteral("l_bh"));
        int ownPopups = 0;
        // Set before sorting and the column menu are switched on, so both have to call it in
        // addition to their own work.
        list.PopupMenu1->OnPopup = [&](TPopupMenu *) { ++ownPopups; };
        list.SetSortEnabled(sorting);
        // Gives whether the column menu can be seen after an opening; an entry that was never
        // created and one that is hidden both count as not shown.
        const auto open = [&] {
            emit list.PopupMenu1->aboutToShow();
            QAction *show = FindMenuPath(list.PopupMenu1, QStringLiteral("显示"), false, nullptr);
            return show && show->isVisible();
        };
        struct Step
        {
            bool colVisibility;
            bool menuShown;
        };
        // Off and on again is the critical part: a handler chained a second time on the way back
        // would raise ownPopups by two in one opening.
        const Step steps[] = {{true, true}, {false, false}, {true, true}};
        int opened = 0;
        for (const Step &step : steps) {
            list.SetColVisibility(step.colVisibility);
            EXPECT_EQ(open(), step.menuShown) << "sorting " << sorting << " step " << opened;
            // Advancing the count here leaves the step number in the message above starting at 0.
            EXPECT_EQ(ownPopups, ++opened) << "sorting " << sorting;
        }
    }
}

TEST(FindMenuPath, FindsIgnoringHotKeysAndCaseAndCreatesOnlyWhenAsked)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&File"));
    EXPECT_EQ(FindMenuPath(&menu, QStringLiteral("file|Open"), false, nullptr), nullptr);
    int clicks = 0;
    // "FILE" matches "&File" with case, hot key and outer blanks ignored, so only the missing Open
    // is created below it. The menu itself must still hold one entry.
    QAction *open = FindMenuPath(&menu, QStringLiteral(" FILE|Open "), true, [&](QAction *) { ++clicks; });
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(FindMenuPath(&menu, QStringLiteral("file|open"), false, nullptr), open);
    open->trigger();
    EXPECT_EQ(clicks, 0) << "finding without a handler clears the handler";
    // A look-up with a handler gives it to an existing item even without permission to create one.
    FindMenuPath(&menu, QStringLiteral("file|open"), false, [&](QAction *) { ++clicks; });
    open->trigger();
    EXPECT_EQ(clicks, 1);
}

// Sorted, so tests compare which records are ticked and not the order of ticking. Call it only
// while multi-selection is on, because Selection() is null otherwise.
QVector<int> selectedKeys(const TBaseListFrame &frame)
{
    QVector<int> keys;
    for (int i = 0; i < frame.Selection()->Count(); ++i)
        keys.append(frame.Selection()->Get(i).toInt());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The title row's chooser shows and hides columns, never the last one shown, and 恢复默认列设置
// puts back the order, widths and columns the list had at its first load.
TEST_F(ListFrameTest, ColumnChooserHidesShowsAndResetsTheLayout)
{
    load({1, 2});
    TColumnsEh &columns = frame.DBGridEh1->Columns();
    // Writes the columns in grid order as field, width and a dash when hidden: l_bh hidden at 200
    // wide reads "l_bh:200-". Comparing two such texts covers order, width and visibility
    // together.
    const auto layout = [&columns] {
        QStringList shown;
        for (int i = 0; i < columns.Count(); ++i)
            shown << QStringLiteral("%1:%2%3").arg(columns[i]->FieldName()).arg(columns[i]->Width()).arg(columns[i]->Visible() ? "" : "-");
        return shown.join(u' ');
    };
    const QString first = layout();
    QMenu menu;
    frame.FillColumnChooser(&menu);
    QStringList items;
    for (QAction *item : menu.actions())
        items << (item->isSeparator() ? QStringLiteral("|") : item->text() + (item->isChecked() ? "+" : ""));
    EXPECT_EQ(items.join(u' ').toStdString(), "L_BH+ VC_HYBH+ STATE+ L_ZTBH+ | 恢复默认列设置");
    menu.findChild<QAction *>(QStringLiteral("NacColumn_vc_hybh"))->toggle();
    EXPECT_FALSE(frame.FindColumn(QStringLiteral("vc_hybh"), false)->Visible());
    // After these steps l_ztbh stands first, vc_hybh, state and l_ztbh are hidden, and l_bh, 200
    // wide, is the only column still shown.
    frame.FindColumn(QStringLiteral("l_ztbh"), false)->SetIndex(0);
    frame.FindColumn(QStringLiteral("l_bh"), false)->SetWidth(200);
    for (const char *field : {"state", "l_ztbh"})
        frame.FindColumn(QLatin1String(field), false)->SetVisible(false);
    // The same menu is filled again, so its items must now describe the changed columns.
    frame.FillColumnChooser(&menu);
    EXPECT_FALSE(menu.findChild<QAction *>(QStringLiteral("NacColumn_l_bh"))->isEnabled()) << "the last one shown stays";
    EXPECT_TRUE(menu.findChild<QAction *>(QStringLiteral("NacColumn_state"))->isEnabled());

    // A later refresh must not turn the changed layout into the new default; the reset goes back
    // to the one at the first load.
    frame.RefreshCurrent();
    menu.findChild<QAction *>(QStringLiteral("NacColumnReset"))->trigger();
    EXPECT_EQ(layout(), first);
}

// Ctrl+C copies the current row, or the ticked ones in the list's order, under the column
// titles as the grid shows them: tab-separated lines a spreadsheet pastes as cells. Ctrl+A
// ticks every record in view.
TEST_F(ListFrameTest, CtrlCCopiesTheTickedRowsOrTheCurrentOneAndCtrlATicksAll)
{
    TColumnEh *book = frame.FindColumn(QStringLiteral("l_ztbh"), false);
    // Account set is key % 2 + 1, so record 2 has 1 and shows the pick text with the tab, which
    // the copy turns into a blank. Record 1 has 2 and shows the other text.
    book->SetKeyList({QStringLiteral("1"), QStringLiteral("2")});
    book->SetPickList({QStringLiteral("一号\t基金"), QStringLiteral("二号基金")});
    frame.FindColumn(QStringLiteral("vc_hybh"), false)->Title().SetCaption(QStringLiteral("合约编号"));
    book->Title().SetCaption(QStringLiteral("账套"));
    frame.FindColumn(QStringLiteral("l_bh"), false)->Title().SetCaption(QStringLiteral("编号"));
    // A hidden column is left out of the copied titles and of the rows.
    frame.FindColumn(QStringLiteral("state"), false)->SetVisible(false);
    load({1, 2, 3, 4});
    ado.SetRecNo(2);
    // A known text goes in first, so a key press that copied nothing would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(frame.DBGridEh1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("编号\t合约编号\t账套\n2\tH2\t一号 基金\n"))
        << "the current row; a tab inside a text would split its cell";
    QTest::keyClick(frame.DBGridEh1, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("编号\t合约编号\t账套\n2\tH2\t一号 基金\n"));

    QTest::keyClick(frame.DBGridEh1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(frame.Selection(), nullptr) << "nothing to tick without the 选择 column";
    frame.SetMultiSelect(true);
    // Ticked as 4, then 1, yet the copy lists 1 before 4: the list's order counts, not the order
    // of ticking.
    frame.Selection()->Add(4);
    frame.Selection()->Add(1);
    QTest::keyClick(frame.DBGridEh1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("编号\t合约编号\t账套\n1\tH1\t二号基金\n4\tH4\t一号 基金\n"))
        << "the ticks, not the current row, without the tick column";

    // The filter takes record 3 out of view. Ctrl+A then adds 2 to the existing ticks 1 and 4 and
    // must leave 3 alone.
    ado.SetFilter(QStringLiteral("l_bh <> 3"));
    ado.SetFiltered(true);
    QSignalSpy changed(&frame, &TBaseListFrame::SelectionChanged);
    QTest::keyClick(frame.DBGridEh1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedKeys(frame), QVector<int>({1, 2, 4})) << "every record in view";
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(frame.SelectionSummary(), QStringLiteral("已选 3 条")) << "no amount to add up";
}

// --- Multi-selection -------------------------------------------------------------------------

TEST_F(ListFrameTest, MultiSelectionFollowsClicksAndSurvivesReloads)
{
    frame.resize(600, 400);
    frame.show();
    load(keysFrom(1, 8));
    ado.SetRecNo(2);
    frame.SetMultiSelect(true);
    ASSERT_TRUE(frame.MultiSelect());
    EXPECT_TRUE(selectedKeys(frame).isEmpty()) << "only the user ticks, never the current row by itself";
    EXPECT_EQ(frame.FindColumn(QStringLiteral("_Select"), false)->Index(), 0);

    TDBGridEh *grid = frame.DBGridEh1;
    // Translates to model positions: record numbers count from 1 and model rows from 0, and
    // IndicatorOffset() skips what the grid puts before its data columns. Data column 0 is the
    // tick box here, and 2 is an ordinary column.
    const auto click = [&](int recNo, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int dataCol) {
        const QRect cell = grid->visualRect(grid->model()->index(recNo - 1, dataCol + grid->IndicatorOffset()));
        QTest::mouseClick(grid->viewport(), button, modifiers, cell.center());
    };
    // The steps build on each other. The click on 3 sets the anchor without ticking; shift on 6
    // ticks 3 to 6, and shift on 1 spans again from 3, dropping 4 to 6. The right click removes
    // the anchor that the click on 7 had set, so shift on 4 ticks nothing, where it would
    // otherwise have spanned 4 to 7.
    struct Step
    {
        const char *name;
        int recNo;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int dataCol;
        QVector<int> selected;
    };
    // Every click moves the current row to the clicked record; only some tick.
    const Step steps[] = {
        {"plainClickOnlyMovesTheCurrentRow", 3, Qt::LeftButton, Qt::NoModifier, 2, {}},
        {"shiftClickSpansFromTheAnchor", 6, Qt::LeftButton, Qt::ShiftModifier, 2, {3, 4, 5, 6}},
        {"furtherShiftClickReSpans", 1, Qt::LeftButton, Qt::ShiftModifier, 2, {1, 2, 3}},
        {"ctrlClickToggles", 8, Qt::LeftButton, Qt::ControlModifier, 2, {1, 2, 3, 8}},
        {"selectBoxToggles", 2, Qt::LeftButton, Qt::NoModifier, 0, {1, 3, 8}},
        {"plainClickKeepsTheTicks", 7, Qt::LeftButton, Qt::NoModifier, 2, {1, 3, 8}},
        {"rightClickDropsTheAnchor", 5, Qt::RightButton, Qt::NoModifier, 2, {1, 3, 8}},
        {"shiftClickWithoutAnchorOnlySetsIt", 4, Qt::LeftButton, Qt::ShiftModifier, 2, {1, 3, 8}},
    };
    for (const Step &step : steps) {
        click(step.recNo, step.button, step.modifiers, step.dataCol);
        // A menu opened by the right click would take the clicks of the following steps, so it is
        // closed first.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(selectedKeys(frame), step.selected) << step.name;
        EXPECT_EQ(currentKey(), step.recNo) << step.name;
    }

    // The ticks are 1, 3 and 8, and the reload lacks 3, so 1 and 8 remain.
    queue({1, 2, 4, 5, 6, 7, 8});
    frame.RefreshCurrent();
    EXPECT_EQ(selectedKeys(frame), QVector<int>({1, 8})) << "a record that went leaves the selection";

    frame.SetOnCanSelect([](const QVariant &id, bool &can) { can = id.toInt() % 2 == 0; });
    TColumnEh *select = frame.FindColumn(QStringLiteral("_Select"), false);
    frame.GridTitleClick(select);
    EXPECT_TRUE(selectedKeys(frame).isEmpty()) << "a title click with a selection selects none";
    frame.GridTitleClick(select);
    EXPECT_EQ(selectedKeys(frame), QVector<int>({2, 4, 6, 8})) << "then all that may be selected";

    // A third title click clears the four ticks again, so the delete check below starts with
    // nothing ticked.
    frame.GridTitleClick(select);
    frame.SetOnDelNode([](const QVariant &) { return true; });
    frame.acDel->Update();
    EXPECT_TRUE(frame.acDel->isEnabled()) << "nothing ticked: the current row is there to delete";

    frame.SetMultiSelect(false);
    EXPECT_EQ(frame.Selection(), nullptr);
    EXPECT_EQ(frame.FindColumn(QStringLiteral("_Select"), false), nullptr);
}

// Whatever is ticked, view, edit, delete, history and a double-click take the current row;
// verify and cancel verification too while nothing is ticked.
TEST_F(ListFrameTest, TheRecordActionsTakeTheCurrentRowTicksOrNot)
{
    frame.resize(600, 400);
    frame.show();
    load(keysFrom(1, 5));
    frame.SetMultiSelect(true);
    QVector<QPair<QString, int>> taken;
    // Makes a handler that notes its name and the key it was given. The name is captured by value,
    // because the parameter is gone by the time the handler runs, while the list is shared by
    // reference.
    const auto recorder = [&](const char *name) {
        return [&taken, name](const QVariant &id) {
            taken.append({QString::fromLatin1(name), id.toInt()});
            return false;
        };
    };
    frame.SetOnOpenNode(recorder("open"));
    frame.SetOnEditNode(recorder("edit"));
    frame.SetOnDelNode(recorder("del"));
    frame.SetOnVerifyNode(recorder("verify"));
    frame.SetOnUnVerifyNode(recorder("unverify"));
    struct Case
    {
        const char *name;
        int current;
        QVector<int> ticked;
    };
    const Case cases[] = {
        {"noTicks", 2, {}},
        {"theCurrentRowTicked", 3, {3}},
        {"anotherRowTicked", 4, {1}},
        {"severalTicked", 5, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        frame.Selection()->Clear();
        for (const int key : c.ticked)
            frame.Selection()->Add(key);
        ado.SetRecNo(c.current);
        taken.clear();
        for (TAction *action : {frame.acOpen, frame.acEdit, frame.acDel}) {
            action->Update();
            EXPECT_TRUE(action->isEnabled()) << c.name << " " << action->objectName().toStdString();
            action->Execute();
        }
        // Data column 2 is away from the tick box in column 0, so the double-click opens the
        // record and changes no tick.
        const QRect cell = frame.DBGridEh1->visualRect(
            frame.DBGridEh1->model()->index(c.current - 1, 2 + frame.DBGridEh1->IndicatorOffset()));
        QTest::mouseDClick(frame.DBGridEh1->viewport(), Qt::LeftButton, {}, cell.center());
        // The second "open" comes from the double-click, after the three actions.
        QVector<QPair<QString, int>> expected{
            {"open", c.current}, {"edit", c.current}, {"del", c.current}, {"open", c.current}};
        // With ticks present, verification goes by the ticked records instead of the current row,
        // so these two join in only when nothing is ticked. VerifyRecNos() below shows which
        // records would be taken in either case.
        if (c.ticked.isEmpty()) {
            frame.acVerifyExecute(frame.acVerify);
            frame.acUnVerifyExecute(frame.acUnVerify);
            expected << QPair<QString, int>{"verify", c.current}
                     << QPair<QString, int>{"unverify", c.current};
        }
        EXPECT_EQ(taken, expected) << c.name;
        EXPECT_EQ(selectedKeys(frame), c.ticked) << c.name << ": acting on a record ticks nothing";
        EXPECT_EQ(frame.VerifyRecNos(),
                  c.ticked.isEmpty() ? QList<int>{c.current} : QList<int>(c.ticked.begin(), c.ticked.end()))
            << c.name << ": keys equal record numbers here";
    }
    EXPECT_EQ(boxes.Count(), 0);
}

// Space ticks and unticks the current row; the arrow keys move it and tick nothing; the
// current row, not the ticked ones, carries the selected-row colour.
TEST_F(ListFrameTest, SpaceTicksTheCurrentRowAndTheArrowKeysOnlyMoveIt)
{
    const TSkinSchema skin{Qt::white, QColor(0xee, 0xee, 0xee), QColor(0x99, 0xcc, 0xff), Qt::red};
    host.SetSkin(skin);
    frame.resize(600, 400);
    frame.show();
    load(keysFrom(1, 6));
    frame.SetMultiSelect(true);
    // Created after multi-selection is switched on, so it counts the notices of the key presses
    // only.
    QSignalSpy changes(&frame, &TBaseListFrame::SelectionChanged);
    TDBGridEh *grid = frame.DBGridEh1;
    grid->setFocus();
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        QVector<int> ticked;
    };
    // Space ticks record 1, two Downs lead to 3, which is ticked too, and two Ups lead back to 1,
    // which Space unticks. Shift with Down also just moves and does not span. Three presses of
    // Space make the three notices expected below.
    const Step steps[] = {
        {Qt::Key_Space, Qt::NoModifier, 1, {1}}, {Qt::Key_Down, Qt::NoModifier, 2, {1}},
        {Qt::Key_Down, Qt::NoModifier, 3, {1}},  {Qt::Key_Space, Qt::NoModifier, 3, {1, 3}},
        {Qt::Key_Up, Qt::NoModifier, 2, {1, 3}}, {Qt::Key_Up, Qt::NoModifier, 1, {1, 3}},
        {Qt::Key_Space, Qt::NoModifier, 1, {3}}, {Qt::Key_Down, Qt::ShiftModifier, 2, {3}},
    };
    int step = 0;
    for (const Step &s : steps) {
        QTest::keyClick(grid, s.key, s.modifiers);
        EXPECT_EQ(currentKey(), s.current) << "step " << step;
        EXPECT_EQ(selectedKeys(frame), s.ticked) << "step " << step;
        ++step;
    }
    EXPECT_EQ(changes.count(), 3) << "one notice a tick or untick";

    // The steps leave record 2 current and record 3 ticked, so the two markings fall on different
    // rows.
    for (const int recNo : {2, 3}) {
        QFont font;
        QColor background;
        QColor text;
        TGridDrawState state;
        state.RecNo = recNo;
        state.Flags = recNo == currentKey() ? TGridDrawState::gdSelected : 0;
        frame.DBGridEh1GetCellParams(grid->Columns()[1], font, background, text, state);
        EXPECT_EQ(background, recNo == 2 ? skin.SelectedRow : skin.GridBackground)
            << recNo << ": the current row is marked, the ticked one shows its tick only";
    }
}

// A record that leaves the view, by a filter, the find's deletion, a reload or a delete, loses
// its tick, so coming back it is not ticked and nothing acts on it unseen.
TEST_F(ListFrameTest, ARecordThatLeavesTheViewLosesItsTick)
{
    load(keysFrom(1, 6));
    frame.SetMultiSelect(true);
    QSignalSpy changes(&frame, &TBaseListFrame::SelectionChanged);
    struct Case
    {
        const char *name;
        std::function<void()> leave;
        QVector<int> ticked;
    };
    // Filtering is switched on while the expression is still empty, so it is the new expression
    // that takes records out of view. An empty expression switches filtering off.
    const auto filter = [&](const QString &expression) {
        ado.SetFiltered(!expression.isEmpty());
        ado.SetFilter(expression);
    };
    // Each case starts with 1, 2, 3 and 5 ticked. The filter hides 1 and 2, and lifting it does
    // not bring their ticks back. Deleting 2 costs that tick alone. The reload lacks 2 and 3, so 1
    // and 5 remain, while the unchanged reload keeps all four.
    const Case cases[] = {
        {"filter", [&] { filter(QStringLiteral("l_bh > 2")); }, {3, 5}},
        {"filterAndBack",
         [&] {
             filter(QStringLiteral("l_bh > 2"));
             filter(QString());
         },
         {3, 5}},
        {"findDeletesLoadedRecords",
         [&] {
             ado.Locate(QStringLiteral("l_bh"), 2, {});
             ado.Delete();
         },
         {1, 3, 5}},
        {"reload",
         [&] {
             queue({1, 4, 5, 6});
             frame.RefreshCurrent();
         },
         {1, 5}},
        {"unchangedReload",
         [&] {
             queue(keysFrom(1, 6));
             frame.RefreshCurrent();
         },
         {1, 2, 3, 5}},
    };
    for (const Case &c : cases) {
        // Undoes what the previous case did, in this order: the filter goes, the full rows are
        // loaded, and only then are the ticks set, as records out of view lose theirs.
        filter(QString());
        queue(keysFrom(1, 6));
        frame.RefreshCurrent();
        frame.Selection()->Clear();
        for (const int key : {1, 2, 3, 5})
            frame.Selection()->Add(key);
        // Drops the notices that setting up the ticks has caused, so the count below belongs to
        // the case itself.
        changes.clear();
        c.leave();
        EXPECT_EQ(selectedKeys(frame), c.ticked) << c.name;
        // Losing ticks gives one notice, however many go at once. Four ticks left means none was
        // lost, and then there must be no notice.
        EXPECT_EQ(changes.count(), c.ticked.size() == 4 ? 0 : 1) << c.name;
        QVector<int> shown;
        // The selection also comes as record numbers, which are turned back into keys here: after
        // the reload to 1, 4, 5, 6 the ticked keys 1 and 5 stand at records 1 and 3.
        for (const int recNo : frame.SelectedRecNos())
            shown << frame.ReadNodeIdAt(recNo).toInt();
        EXPECT_EQ(shown, c.ticked) << c.name;
    }
}

// The selection column is frozen with the others; a selection change must repaint it there.
TEST_F(ListFrameTest, SelectionChangeRepaintsTheFrozenSelectColumn)
{
    frame.DBGridEh1->SetFrozenCols(1);
    frame.resize(600, 400);
    frame.show();
    load(keysFrom(1, 4));
    frame.SetMultiSelect(true);
    // The frozen columns are drawn by a second table view inside the grid, found here as the
    // visible one that is not the grid itself.
    QTableView *frozen = nullptr;
    for (QTableView *view : frame.DBGridEh1->findChildren<QTableView *>()) {
        if (view != frame.DBGridEh1 && view->isVisible())
            frozen = view;
    }
    ASSERT_NE(frozen, nullptr);
    // Lets the paint events still pending from showing and loading pass, so that they are not
    // counted.
    QCoreApplication::processEvents();

    struct PaintCounter : QObject
    {
        int paints = 0;
        // Returning false lets the event go on to the view, so counting does not suppress the
        // painting.
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    // The filter goes on the viewport, because that is the widget of a scroll area that receives
    // the paint events.
    frozen->viewport()->installEventFilter(&counter);
    frame.GridTitleClick(frame.FindColumn(QStringLiteral("_Select"), false));
    // A repaint asked for by update() is only posted, so the events have to be processed before
    // the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedKeys(frame), QVector<int>({1, 2, 3, 4})) << "the title click ticked every record";
    EXPECT_GT(counter.paints, 0);
}

} // namespace

#include "BaseListFrame_test.moc"
