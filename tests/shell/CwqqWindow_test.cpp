/*
 * Drives the window TfrmCwqqyw against a scripted host and checks its tree, buttons, filter bar,
 * update rules and error messages. The fixture replaces the registered frame factories with one
 * that makes TTestList, whose rows and fields come from the shared script(). A test therefore
 * prepares the script, host and factories first, then calls open() to build the window and fill
 * its tree, and select() to bring a category's list to the front. A list stores the filter
 * document of each refresh, so the size of Documents counts its loads and last() shows what the
 * filter bar delivered. The factory registry and script() outlive a single test, so SetUp and
 * TearDown reset them.
 */
#include "Base_ListFrame.h"
#include "EDatabaseError.h"
#include "HostNotify.h"
#include "INavigationBar.h"
#include "MessageBoxRecorder.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TActionList.h"
#include "TColumnEh.h"
#include "TCwqqImageList.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TFrameFactoryRegistry.h"
#include "TVariantList.h"
#include "TYwlbNode.h"
#include "TYwlbTreeView.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vypubedit.h"
#include "vyCwqqywFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Every category the tree is expected to offer: one child in the first group, three in the second
// and three in the third. A category left out here would keep whatever factory was registered
// before the test, and frame() could then cast a foreign list.
const int kCategories[] = {1001, 2001, 2002, 2003, 3001, 3002, 3003};

// The order gives the meaning of the values in script().rows: {11, 1, 0, "AB01", "A1", "1"} is
// l_bh 11 in set 1 with state 0, contract AB01, counterparty A1 and option type 1.
const QVector<TFieldDef> kRecordFields = {{QStringLiteral("l_bh"), TFieldType::ftInteger},
                                          {QStringLiteral("L_ZTBH"), TFieldType::ftInteger},
                                          {QStringLiteral("state"), TFieldType::ftInteger},
                                          {QStringLiteral("vc_hybh"), TFieldType::ftString, 20},
                                          {QStringLiteral("vc_jydsf"), TFieldType::ftString, 20},
                                          {QStringLiteral("vc_qqlx"), TFieldType::ftString, 2}};

// What the next test lists load, and the lists made so far.
struct TListScript
{
    // Read twice by a list: in its constructor for the grid columns and on each refresh for the
    // record set. Change it before the list is created, or the two will disagree.
    QVector<TFieldDef> fields = kRecordFields;
    // Read on each refresh, so a list that already exists picks up new rows at its next load.
    QVector<QVariantList> rows;
    // Counts calls of CreateTestList. It stays at 2 after two categories are visited repeatedly,
    // which shows that frames are reused.
    int created = 0;
};

// A function-local static gives the plain factory function and the lists access to the same script
// without a pointer to the fixture.
TListScript &script()
{
    static TListScript s;
    return s;
}

// A small list of the window: loads the scripted rows and keeps the filter documents it got.
class TTestList : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel)
    Q_PROPERTY(TAction *acPrint READ acPrint)
public:
    // Takes over the callback that fills in the filter document. It is stored here and first
    // needed when the refresh handler runs.
    TTestList(QWidget *parent, TFilterRequest request) : TBaseListFrame(parent), FRequest(std::move(request))
    {
        dsData->SetDataSet(&Ado);
        // One column per scripted field, fixed at this moment; later changes to script().fields do
        // not reach the grid.
        for (const TFieldDef &field : script().fields)
            DBGridEh1->Columns().Add()->SetFieldName(field.Name);
        // Each field set scripted in this file keeps l_bh, so the look field exists even in the
        // lists that drop other columns.
        SetLookField(QStringLiteral("l_bh"));
        actExcel = ActionList1->Add(QStringLiteral("actExcel"), QStringLiteral("导出"));
        actPrint = ActionList1->Add(QStringLiteral("actPrint"), QStringLiteral("打印"));
        actExcel->SetImageIndex(9);
        actPrint->SetImageIndex(19);
        // Empty handlers are enough, since the tests look at whether the actions are enabled and
        // which buttons carry them, not at an export or a printout.
        for (TAction *action : {actExcel, actPrint})
            action->OnExecute = [](TAction *) {};
        SetVerifyEnabled(true);
        // Stands in for edit, delete, verify and cancel verification alike. The tests check when
        // these actions are enabled and never run them, so the handlers just return false.
        const TEditNodeEvent done = [](const QVariant &) { return false; };
        SetOnAddNode([](QVariant &) { return false; });
        SetOnEditNode(done);
        SetOnDelNode(done);
        SetOnVerifyNode(done);
        SetOnUnVerifyNode(done);
        // The whole load of a test list: ask for the filter, record it, then replace the rows.
        // Each run appends exactly one document, so a list that was opened, reselected and
        // refreshed by its button ends with three.
        SetOnRefresh([this](TADODataSet *&) {
            // Starts empty on each refresh, so nothing of an earlier filter can carry over into
            // the new document.
            QString document;
            FRequest(document);
            Documents << document;
            // The filter document does not narrow the scripted rows. A row count below the
            // scripted number therefore comes from the local filter on the data set.
            Ado.SetRecordset(TestKit::MakeRecordSet(script().fields, script().rows));
        });
    }

    // Read function of the acExcel property, which makes the action reachable by name through the
    // meta-object as well as directly by the tests.
    TAction *acExcel() const { return actExcel; }
    TAction *acPrint() const { return actPrint; }

    // Public so that tests can move the current record and read the local filter and the row
    // count.
    TADODataSet Ado;
    TAction *actExcel;
    TAction *actPrint;
    // One entry per refresh, oldest first.
    QStringList Documents;

private:
    // Called again on each refresh, so the document reflects the filter bar at that time, not at
    // the creation of the list.
    TFilterRequest FRequest;
};

// Has the signature the registry expects. The category id is ignored because the seven categories
// can share one list type; differences between them must then come from the window.
TBaseListFrame *CreateTestList(QWidget *parent, int, const TFilterRequest &request)
{
    ++script().created;
    return new TTestList(parent, request);
}

// Owns the host, the message recorder and the window of a test, and swaps the global frame
// factories for its duration.
class CwqqWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Brings back the default fields and a zero creation count, which an earlier test may have
        // changed.
        script() = TListScript();
        // The rows differ where the rules and filters look: sets 1, 2, 1 and states 0, 1, 1, three
        // distinct contract prefixes, one with a quote for the escaping tests, and a null
        // counterparty in the third.
        script().rows = {{11, 1, 0, QStringLiteral("AB01"), QStringLiteral("A1"), QStringLiteral("1")},
                         {12, 2, 1, QStringLiteral("O'K9"), QStringLiteral("B2"), QStringLiteral("2")},
                         {13, 1, 1, QStringLiteral("CD02"), QVariant(), QStringLiteral("3")}};
        // Register hands back the factory it replaces, which is kept so that TearDown can restore
        // it.
        for (const int id : kCategories)
            previous[id] = TFrameFactoryRegistry::Register(id, CreateTestList);
        host.SetAccountSets(0, {{1, QStringLiteral("一号基金")}, {2, QStringLiteral("二号基金")}});
        // Mask 15 grants everything the rules ask for. Tests lower it to take rights away: 7 loses
        // cancel verification, 2 leaves just delete, and 1 keeps edit but loses delete.
        host.SetBookGrant(1, 15);
        host.SetBookGrant(2, 15);
        // The default period derives from this date: the first of its month up to the day itself,
        // so 2024-03-01 to 2024-03-15.
        host.SetAccountDate(QDate(2024, 3, 15));
        // The standing answer for the counterparty box, giving the codes A1 and B2. A test that
        // needs another answer for one opening queues it, and the queued one is used first.
        host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"),
                    TestKit::RowsetAnswer({{QStringLiteral("vc_bh"), TFieldType::ftString, 10},
                                           {QStringLiteral("vc_mc"), TFieldType::ftString, 20}},
                                          {{QStringLiteral("A1"), QStringLiteral("甲")},
                                           {QStringLiteral("B2"), QStringLiteral("乙")}}));
    }

    void TearDown() override
    {
        // The window goes first, so it and its lists are gone before the registry changes under
        // them.
        window.reset();
        // The registry is shared by the whole process; without this, tests run later would get the
        // scripted lists.
        for (const auto &[id, factory] : previous)
            TFrameFactoryRegistry::Register(id, factory);
    }

    // A null verifyParam leaves the parameter unset.
    TfrmCwqqyw &open(const QString &verifyParam = QStringLiteral("1"))
    {
        // The parameter is put in place before the window is constructed, so it is there whenever
        // the window reads it.
        if (verifyParam.isNull())
            host.RemoveSysParam(QStringLiteral("JCSZ_CWQQSFFH"));
        else
            host.SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), verifyParam);
        // On a repeated call the new window is constructed before the old one is destroyed. After
        // that, references and list pointers from the previous open() are dead, which is why the
        // loops fetch them anew for each case.
        window = std::make_unique<TfrmCwqqyw>();
        // Fills the tree and selects the first category that yields a frame, so one list is
        // normally loaded when open() returns.
        window->InitNavigationBar();
        return *window;
    }

    // Finds a category by its id. Groups are skipped because they have no factory, and so is a
    // category registered with a null factory: both end in nullptr, and such a node has to be
    // reached by its position in the tree.
    TYwlbNode *node(int categoryId) const
    {
        for (QTreeWidgetItemIterator it(window->tvYwlb); *it; ++it) {
            TYwlbNode *n = TYwlbNode::Cast(*it);
            if (n->FrameFactory && n->CategoryID == categoryId)
                return n;
        }
        return nullptr;
    }

    // Making the node current is what loads the list, and a return to an earlier category loads it
    // again. If the factory fails, the result is the frame that stayed in front, not one for
    // categoryId.
    TTestList *select(int categoryId)
    {
        window->tvYwlb->setCurrentItem(node(categoryId));
        return frame();
    }

    // The unchecked cast holds because each factory registered in this file either makes a
    // TTestList or makes nothing. A test that registers another frame type must not use it.
    TTestList *frame() const { return static_cast<TTestList *>(window->CurrentFrame()); }

    // Declared before the window: members are destroyed in reverse order, so the host and the
    // message recorder outlive it.
    TestKit::ScriptedHost host;
    // Keeps the count and the last text, caption and flags of the messages shown. Loops clear it
    // per case so that a count belongs to one case.
    TestKit::MessageBoxRecorder boxes;
    // The factories from before the test, by category id. An entry may be null, and is then put
    // back as null.
    std::map<int, TFrameFactory> previous;
    std::unique_ptr<TfrmCwqqyw> window;
};

// Uses a bare window without InitNavigationBar, to show what exists before the host asks for the
// tree.
TEST_F(CwqqWindowTest, WindowOffersItsNavigationBarAndWaitsForTheHost)
{
    TfrmCwqqyw shown;
    // The cast goes through Qt's meta-object, so it also proves that the window declares the
    // interface to Qt and does not merely inherit it.
    auto *navigation = qobject_cast<INavigationBar *>(&shown);
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->GetNavigationBar(), shown.Panel1.data());
    EXPECT_EQ(shown.tvYwlb->topLevelItemCount(), 0) << "the tree waits for the host";
    EXPECT_EQ(script().created, 0);
    // isHidden is asked because the window itself is not shown: isVisible would be false for every
    // child, whatever the window had set.
    for (const QToolButton *button :
         {shown.btnView, shown.btnAdd, shown.btnEdit, shown.btnDel, shown.btnVerify, shown.btnUnVerify})
        EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString() << " before a selection";
    EXPECT_FALSE(shown.btnRefresh->isHidden());
    // QFontInfo reports the font actually resolved, not the one requested, so this check depends
    // on the fonts installed where the test runs.
    EXPECT_EQ(QFontInfo(shown.font()).family(), QStringLiteral("Noto Sans CJK SC"))
        << "宋体 is missing here: the maintained CJK family stands in";
}

// Covers the shape of the tree and then the ways a user could lose the selection: clicking a
// group, toggling with Ctrl, or clicking empty space.
TEST_F(CwqqWindowTest, TreeHoldsThreeGroupsAndSelectsTheContractDetails)
{
    TfrmCwqqyw &w = open();
    TYwlbTreeView *tree = w.tvYwlb;
    const QStringList groups = {QStringLiteral("期权合约明细数据"), QStringLiteral("交易流水"),
                                QStringLiteral("资金数据")};
    const QVector<int> children = {1, 3, 3};
    // Asserted, since the loop below dereferences three top-level items.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    for (int g = 0; g < 3; ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        EXPECT_EQ(group->text(0), groups[g]);
        EXPECT_EQ(group->childCount(), children[g]);
        EXPECT_TRUE(group->isExpanded());
        EXPECT_EQ(TYwlbNode::Cast(group)->FrameFactory, nullptr);
    }
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("估增流水"));
    EXPECT_EQ(TYwlbNode::Cast(tree->topLevelItem(2)->child(2))->CategoryID, 3003);
    EXPECT_EQ(tree->indentation(), 23);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->sizeHint(0).height(), 27);

    ASSERT_EQ(w.SelectedNode(), node(1001));
    ASSERT_NE(frame(), nullptr);
    // Selecting the node during opening already refreshed the list once; a second document would
    // mean a double load.
    EXPECT_EQ(frame()->Documents.size(), 1) << "the first category is loaded";
    EXPECT_EQ(w.pnlFrames->currentWidget(), frame());

    // The tree needs a laid-out, shown window before item rectangles and simulated clicks mean
    // anything.
    w.show();
    const QRect groupRect = tree->visualItemRect(tree->topLevelItem(1));
    // visualItemRect is in viewport coordinates and the viewport receives the mouse events, so the
    // click goes there and not to the tree widget.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, groupRect.center());
    EXPECT_EQ(w.SelectedNode(), node(1001)) << "groups cannot be selected";
    tree->collapseItem(tree->topLevelItem(1));
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded()) << "nor collapsed";

    // Ctrl+click and Ctrl+Space would unselect the single selection: a category stays selected.
    const QRect selectedRect = tree->visualItemRect(node(1001));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, selectedRect.center());
    EXPECT_EQ(w.SelectedNode(), node(1001)) << "Ctrl+click";
    // Ctrl+Space acts on the current item of the tree, so focus and the current item are set
    // first; the keys would otherwise test some other node.
    tree->setFocus();
    tree->setCurrentItem(node(1001));
    QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(w.SelectedNode(), node(1001)) << "Ctrl+Space";
    // Twenty pixels under the last node lies outside every item, the place where an item view
    // would usually clear its selection.
    const QRect last = tree->visualItemRect(node(3003));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_EQ(w.SelectedNode(), node(1001)) << "a click below the nodes";
}

// An image is told apart by its pixels: the icons are drawn anew on every request.
QImage picture(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    // Fixed size, pixel ratio and format make two images comparable with ==; a mere difference in
    // format or scale would otherwise count as a different picture.
    return icon.pixmap(QSize(20, 20), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A group shows tree image 1, a category image 2, and a selected category image 3.
TEST_F(CwqqWindowTest, TreeNodesShowTheirGroupAndCategoryImages)
{
    TfrmCwqqyw &w = open();
    QTreeWidgetItem *group = w.tvYwlb->topLevelItem(1);
    EXPECT_EQ(picture(group->icon(0)), picture(TCwqqImageList::TreeIcon(1)));
    EXPECT_EQ(picture(node(2002)->icon(0)), picture(TCwqqImageList::TreeIcon(2)));
    EXPECT_EQ(picture(node(2002)->icon(0), QIcon::Selected), picture(TCwqqImageList::TreeIcon(3)));
    // Without this, the check of the selected image would also pass if both states looked the
    // same.
    EXPECT_NE(picture(TCwqqImageList::TreeIcon(2)), picture(TCwqqImageList::TreeIcon(3)));
}

// Follows two lists through selection, refresh and a rebuilt tree. The details load at opening, on
// reselection and on the refresh button, hence 3 documents, while the flows stay at 1.
TEST_F(CwqqWindowTest, ReselectingACategoryReloadsItsOneFrame)
{
    open();
    TTestList *details = frame();
    TTestList *flows = select(2002);
    EXPECT_NE(flows, details);
    EXPECT_EQ(select(1001), details);
    EXPECT_EQ(script().created, 2);
    EXPECT_EQ(details->Documents.size(), 2);
    // The shared toolbar buttons are rebound to the actions of the list in front, so they must
    // point at the details again after the visit to the flows.
    EXPECT_EQ(window->btnRefresh->defaultAction(), details->acRefresh);
    EXPECT_EQ(window->btnExcel->defaultAction(), details->acExcel());
    EXPECT_EQ(window->btnPrint->defaultAction(), details->acPrint());
    // The click runs the button's default action, which is why just the list in front reloads.
    window->btnRefresh->click();
    EXPECT_EQ(details->Documents.size(), 3);
    EXPECT_EQ(flows->Documents.size(), 1);

    // New nodes replace the old ones here, so node pointers taken earlier must not be used
    // afterwards. The frames survive, as the unchanged creation count shows.
    window->InitNavigationBar();
    EXPECT_EQ(frame(), details) << "a rebuilt tree keeps the frames";
    EXPECT_EQ(select(2002), flows);
    EXPECT_EQ(script().created, 2);
}

TEST_F(CwqqWindowTest, CategoryWithoutFactoryCreatesNothingAndTheFirstWithAFrameIsSelected)
{
    // Replaces the fixture's factory before open(). TearDown still restores the one from before
    // the test, because that was saved in SetUp.
    TFrameFactoryRegistry::Register(1001, nullptr);
    TfrmCwqqyw &w = open();
    EXPECT_EQ(w.SelectedNode(), node(2001));
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(script().created, 1);
    EXPECT_FALSE(w.btnAdd->isHidden()) << "the buttons follow the opening flows";
    // Taken by position, as node() passes over a category without a factory.
    QTreeWidgetItem *details = w.tvYwlb->topLevelItem(0)->child(0);
    // Both handlers are called directly: the first must refuse the change, and the second must
    // create nothing even when the change reaches it anyway.
    EXPECT_FALSE(w.tvYwlbChanging(details));
    w.tvYwlbChange(details);
    EXPECT_EQ(script().created, 1);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_NE(select(2002), nullptr);
}

// A throwing factory differs from a missing one: the user gets one message, and the selection
// still moves on to 2001.
TEST_F(CwqqWindowTest, FirstCategoryWhoseFactoryFailsGivesWayToTheNext)
{
    TFrameFactoryRegistry::Register(1001, [](QWidget *, int, const TFilterRequest &) -> TBaseListFrame * {
        throw EDatabaseError(QStringLiteral("列表无法创建"));
    });
    TfrmCwqqyw &w = open();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(w.SelectedNode(), node(2001));
    EXPECT_EQ(w.pnlFrames->currentWidget(), frame());
}

// Here a frame is already in front when the factory throws, so the selection returns to it, along
// with its buttons, and does not move on to another category.
TEST_F(CwqqWindowTest, FactoryThatFailsGivesTheSelectionBackToTheFrameInFront)
{
    TFrameFactoryRegistry::Register(2002, [](QWidget *, int, const TFilterRequest &) -> TBaseListFrame * {
        throw EDatabaseError(QStringLiteral("列表无法创建"));
    });
    open();
    TTestList *details = frame();
    // Set directly because no new frame is expected; the frame in front is compared below.
    window->tvYwlb->setCurrentItem(node(2002));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("列表无法创建"));
    EXPECT_EQ(window->SelectedNode(), node(1001));
    EXPECT_EQ(frame(), details);
    EXPECT_EQ(window->btnRefresh->defaultAction(), details->acRefresh);
    EXPECT_FALSE(window->btnAdd->isVisible()) << "the buttons still follow the contract details";
}

TEST_F(CwqqWindowTest, ButtonsAndFiltersFollowTheCategory)
{
    struct Case
    {
        int category;
        // "1" turns verification on and "2" off; a null string opens the window with the parameter
        // removed.
        QString verifyParam;
        // Expected visibility of view, add, edit and delete as one group.
        bool records;
        // Covers the verify buttons and also the two separator lines, which would otherwise stand
        // next to nothing.
        bool verification;
        // Expected visibility of the contract number filter and its label.
        bool contract;
        // Expected visibility of the counterparty and option type boxes with their labels, which
        // belong to the contract details alone.
        bool details;
    };
    // Verification needs both a category with record buttons and the parameter: 2001 with "1"
    // shows it, 2003 with "2" does not, and 1001 and 3001 do not even with "1".
    const Case cases[] = {
        {1001, "1", false, false, true, true},  {2001, "1", true, true, true, false},
        {2003, "2", true, false, true, false},  {3001, "1", false, false, false, false},
        {3002, "1", true, true, false, false},  {3003, "2", true, false, false, false},
        // Unset, the window verifies as the lists do.
        {2002, QString(), true, true, true, false}, {3002, QString(), true, true, false, false},
    };
    for (const Case &c : cases) {
        TfrmCwqqyw &w = open(c.verifyParam);
        select(c.category);
        const auto shown = [](QWidget *widget) { return !widget->isHidden(); };
        for (QWidget *widget : {w.btnView, w.btnAdd, w.btnEdit, w.btnDel})
            EXPECT_EQ(shown(widget), c.records) << c.category << widget->objectName().toStdString();
        // The casts give the braced list one element type; with mixed pointer types the loop would
        // not compile.
        for (QWidget *widget : {static_cast<QWidget *>(w.btnVerify), static_cast<QWidget *>(w.btnUnVerify),
                                static_cast<QWidget *>(w.btnLine1), static_cast<QWidget *>(w.btnLine2)})
            EXPECT_EQ(shown(widget), c.verification) << c.category << widget->objectName().toStdString();
        for (QWidget *widget : {static_cast<QWidget *>(w.Label2), static_cast<QWidget *>(w.edtHYBH)})
            EXPECT_EQ(shown(widget), c.contract) << c.category << widget->objectName().toStdString();
        for (QWidget *widget : {static_cast<QWidget *>(w.lbldsf), static_cast<QWidget *>(w.cbbJYDSF),
                                static_cast<QWidget *>(w.lblqqlx), static_cast<QWidget *>(w.cbbQQLX)})
            EXPECT_EQ(shown(widget), c.details) << c.category << widget->objectName().toStdString();
        for (QWidget *widget : {w.btnRefresh, w.btnExcel, w.btnPrint, w.btnClose})
            EXPECT_TRUE(shown(widget)) << c.category;
    }
}

// Runs each rule on a list of one record in set 1, varying the rights, the state, the parameter
// and whether there is a record at all.
TEST_F(CwqqWindowTest, UpdateRulesFollowRightsAndVerificationState)
{
    struct Case
    {
        const char *name;
        QString verifyParam;
        int rightsOnRecordBook; // book 1; the chosen set is book 1 with rights 15
        // 0 is an unverified record and 1 a verified one.
        int state;
        bool empty;
        // The expected state of each action; data stands for export and print, which need a record
        // but no right.
        bool add, edit, del, verify, unVerify, data;
    };
    // Add follows the chosen set, so it stays on for a verified record and for an empty list.
    // State 1 blocks edit and delete with parameter "1" but not with "2". The mask -1 must grant
    // nothing, though as a bit pattern it would have every right set.
    const Case cases[] = {
        {"unverifiedRecord", "1", 15, 0, false, true, true, true, true, false, true},
        {"verifiedRecord", "1", 15, 1, false, true, false, false, false, true, true},
        {"verifiedWithoutCancelRight", "1", 7, 1, false, true, false, false, false, false, true},
        {"noVerificationIgnoresState", "2", 15, 1, false, true, true, true, false, false, true},
        {"deleteOnlyRight", "1", 2, 0, false, false, false, true, false, false, true},
        {"emptyList", "1", 15, 0, true, true, false, false, false, false, false},
        {"negativeRightsMask", "1", -1, 0, false, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        // Set before open(), because the rights are read once per set and then kept until the host
        // sends its notice.
        host.SetBookGrant(1, c.rightsOnRecordBook);
        script().rows = c.empty ? QVector<QVariantList>{}
                                : QVector<QVariantList>{{11, 1, c.state, QStringLiteral("AB"), QVariant(), QVariant()}};
        open(c.verifyParam);
        // The rule for add looks at the sets ticked here, not at the record, so one set must be
        // chosen for it to be enabled.
        window->vycbbZT->SetValue(QStringLiteral("1"));
        TTestList *list = select(2002);
        // The update pass is run by hand, so the states read below reflect the rights and rows
        // just set up.
        TAction::UpdateActions();
        EXPECT_EQ(list->acAdd->isEnabled(), c.add) << c.name;
        EXPECT_EQ(list->acEdit->isEnabled(), c.edit) << c.name;
        EXPECT_EQ(list->acDel->isEnabled(), c.del) << c.name;
        EXPECT_EQ(list->acVerify->isEnabled(), c.verify) << c.name;
        EXPECT_EQ(list->acUnVerify->isEnabled(), c.unVerify) << c.name;
        EXPECT_EQ(list->acExcel()->isEnabled(), c.data) << c.name;
        EXPECT_EQ(list->acPrint()->isEnabled(), c.data) << c.name;
        EXPECT_EQ(window->btnEdit->isEnabled(), c.edit) << c.name;
    }

    // A new record goes into one set: with two ticked, 新建 says why it is off.
    host.SetBookGrant(1, 15);
    host.SetBookGrant(2, 15);
    open(QStringLiteral("1"));
    window->vycbbZT->SetValue(QStringLiteral("1,2"));
    TTestList *list = select(2002);
    TAction::UpdateActions();
    EXPECT_FALSE(list->acAdd->isEnabled());
    EXPECT_EQ(window->btnAdd->toolTip(), QStringLiteral("新建记录只能录入一个账套：请在“账套”中只勾选要录入的账套"));
    EXPECT_EQ(list->acAdd->statusTip(), window->btnAdd->toolTip());
    // Down to one set, the explanation must disappear again from both the tooltip and the status
    // tip.
    window->vycbbZT->SetValue(QStringLiteral("2"));
    TAction::UpdateActions();
    EXPECT_TRUE(list->acAdd->isEnabled());
    EXPECT_EQ(window->btnAdd->toolTip(), QStringLiteral("新建"));
    EXPECT_TRUE(list->acAdd->statusTip().isEmpty());
}

// Edit and delete are judged on the current row, verify and cancel verification on the ticked
// records (every one of them) or, without a tick, on the current row: each rule judges what its
// action will take. The status area counts the ticks of the list in front.
TEST_F(CwqqWindowTest, UpdateRulesJudgeTheRecordsTheirActionsTake)
{
    // Record 11: set 1, unverified; 12: set 2, verified; 13: set 1, verified.
    struct Case
    {
        const char *name;
        // A record number counted from 1: 1 is record 11, 2 is record 12 and 3 is record 13.
        int current;
        QVector<int> ticked; // record numbers, ticked with Space
        // Applies to record 12 alone; records 11 and 13 are in set 1, which keeps mask 15.
        int rightsOnBook2;
        // edit is the expected state of delete as well.
        bool edit, verify, unVerify;
    };
    // Ticking 1 and 3 mixes states 0 and 1, so neither verify nor its cancellation fits every
    // record. In the last case 2 and 3 are both verified, but mask 7 lacks the cancel right for
    // set 2, and one such record is enough to turn the action off.
    const Case cases[] = {
        {"unverifiedCurrentNoTicks", 1, {}, 15, true, true, false},
        {"unverifiedCurrentVerifiedTicked", 1, {2, 3}, 15, true, false, true},
        {"verifiedCurrentUnverifiedTicked", 2, {1}, 15, false, true, false},
        {"tickedMixed", 1, {1, 3}, 15, true, false, false},
        {"aTickedRecordsSetWithoutTheRight", 3, {2, 3}, 7, false, false, false},
    };
    for (const Case &c : cases) {
        host.SetBookGrant(2, c.rightsOnBook2);
        open();
        window->vycbbZT->SetValue(QStringLiteral("1,2"));
        TTestList *list = select(2002);
        // Ticks need multiple selection; it is switched on before Space is sent to the grid.
        list->SetMultiSelect(true);
        for (const int recNo : c.ticked) {
            list->Ado.SetRecNo(recNo);
            QTest::keyClick(list->DBGridEh1, Qt::Key_Space);
        }
        // Ticking moved the current record, so it is put back before the rules are run.
        list->Ado.SetRecNo(c.current);
        TAction::UpdateActions();
        EXPECT_EQ(list->acEdit->isEnabled(), c.edit) << c.name;
        EXPECT_EQ(list->acDel->isEnabled(), c.edit) << c.name;
        EXPECT_EQ(list->acVerify->isEnabled(), c.verify) << c.name;
        EXPECT_EQ(list->acUnVerify->isEnabled(), c.unVerify) << c.name;
        EXPECT_EQ(host.StatusText(),
                  c.ticked.isEmpty() ? QString() : QStringLiteral("已选 %1 条").arg(c.ticked.size()))
            << c.name;
    }

    // Continues with the window of the last case, whose list 2002 has records 12 and 13 ticked.
    select(2003);
    EXPECT_EQ(host.StatusText(), QString()) << "the list in front has no ticks";
    // The list was reloaded by this selection, yet both ticks are still there.
    TTestList *list = select(2002);
    EXPECT_EQ(host.StatusText(), QStringLiteral("已选 2 条"));
    window->edtHYBH->setText(QStringLiteral("CD"));
    EXPECT_EQ(host.StatusText(), QStringLiteral("已选 1 条")) << "record 12 left the view with its tick";
    window->edtHYBH->setText(QString());
    // Removing the filter brings record 12 back without its tick, so one tick, that of record 13,
    // remains.
    EXPECT_EQ(list->Selection()->Count(), 1);
}

// The rows have no L_ZTBH column, so no rights can be found for the record. Edit and verify go
// off, while add depends on the chosen set and stays on.
TEST_F(CwqqWindowTest, RecordWithoutAccountSetFailsTheRulesAndDetailsKeepVerify)
{
    script().fields = {{QStringLiteral("l_bh"), TFieldType::ftInteger}, {QStringLiteral("state"), TFieldType::ftInteger}};
    script().rows = {{1, 0}};
    open();
    window->vycbbZT->SetValue(QStringLiteral("1"));
    TTestList *list = select(2001);
    TAction::UpdateActions();
    EXPECT_FALSE(list->acEdit->isEnabled());
    EXPECT_FALSE(list->acVerify->isEnabled());
    EXPECT_TRUE(list->acAdd->isEnabled());

    TTestList *details = select(1001);
    // Enabled by hand first, so the call below would be noticed if it switched the action off.
    details->acVerify->SetEnabled(true);
    window->UpdateVerifyAction(details->acVerify);
    EXPECT_TRUE(details->acVerify->isEnabled()) << "the contract details leave verify as it is";
}

TEST_F(CwqqWindowTest, RecordWhoseAccountSetOrStateIsNoNumberGrantsNothing)
{
    struct Case
    {
        const char *name;
        // The column type varies with the case, since a text value needs a text column.
        TFieldType bookType;
        QVariant book;
        TFieldType stateType;
        QVariant state;
    };
    // Each case spoils one value: a set that is text, a set that is null, and a state that is
    // text. The other value would on its own allow editing, so the refusal can be traced to the
    // spoiled one.
    const Case cases[] = {
        {"bookIsText", TFieldType::ftString, QStringLiteral("一"), TFieldType::ftInteger, 0},
        {"bookIsNull", TFieldType::ftInteger, QVariant(), TFieldType::ftInteger, 0},
        {"stateIsText", TFieldType::ftInteger, 1, TFieldType::ftString, QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        script().fields = {{QStringLiteral("l_bh"), TFieldType::ftInteger},
                           {QStringLiteral("L_ZTBH"), c.bookType, 10},
                           {QStringLiteral("state"), c.stateType, 10}};
        script().rows = {{1, c.book, c.state}};
        // Clears the recorder so that the zero count below speaks for this case.
        boxes.Clear();
        open();
        window->vycbbZT->SetValue(QStringLiteral("1"));
        TTestList *list = select(2001);
        TAction::UpdateActions();
        EXPECT_FALSE(list->acEdit->isEnabled()) << c.name;
        EXPECT_FALSE(list->acDel->isEnabled()) << c.name;
        EXPECT_FALSE(list->acVerify->isEnabled()) << c.name;
        EXPECT_TRUE(list->acAdd->isEnabled()) << c.name;
        EXPECT_EQ(boxes.Count(), 0) << c.name << ": an update rule never shows a message";
    }
}

TEST_F(CwqqWindowTest, HostNotificationTakesTheCurrentAccountSetOnlyFor9999)
{
    TfrmCwqqyw &w = open();
    // Set before the other notices are sent, so that a wrongly accepted one would show up as "2"
    // in the box.
    host.SetCurrentAccountBook(QStringLiteral("2"));
    // Includes both neighbours of 9999, which would expose a range check in place of an exact
    // comparison.
    for (const int wParam : {0, 1, 9998, 10000}) {
        THostNotifyEvent other(wParam);
        QCoreApplication::sendEvent(&w, &other);
        EXPECT_EQ(w.vycbbZT->Value(), QString()) << wParam;
    }
    EXPECT_EQ(frame()->Documents.size(), 1) << "other notices reload nothing";
    // The event can live on the stack and be sent again below, because sendEvent delivers at once
    // and takes no ownership.
    THostNotifyEvent notify(9999);
    QCoreApplication::sendEvent(&w, &notify);
    EXPECT_EQ(w.vycbbZT->Value(), QStringLiteral("2"));
    ASSERT_EQ(frame()->Documents.size(), 2) << "the list in front follows its filter bar";
    EXPECT_TRUE(frame()->Documents.last().contains(QStringLiteral("ZTBH=\"2\"")));
    QCoreApplication::sendEvent(&w, &notify);
    EXPECT_EQ(frame()->Documents.size(), 2) << "the same set again reloads nothing";
}

// Update passes run on every key and click; the rights behind them are read once per set
// until the host's notice says they may have changed.
TEST_F(CwqqWindowTest, RightsAreReadOnceUntilTheHostsNotice)
{
    open();
    window->vycbbZT->SetValue(QStringLiteral("1"));
    TTestList *list = select(2002);
    TAction::UpdateActions();
    // Taken after a first pass, when the rights of the set have already been read, so any later
    // increase is a repeated read.
    const int reads = host.BookGrantReads();
    for (int pass = 0; pass < 20; ++pass)
        TAction::UpdateActions();
    EXPECT_EQ(host.BookGrantReads(), reads);
    EXPECT_TRUE(list->acDel->isEnabled());

    host.SetBookGrant(1, 1);
    // Set 1 is already the chosen one, so the box does not change; the notice alone must discard
    // the remembered rights.
    host.SetCurrentAccountBook(QStringLiteral("1"));
    THostNotifyEvent notify(9999);
    QCoreApplication::sendEvent(window.get(), &notify);
    TAction::UpdateActions();
    // Mask 1 no longer covers delete but still covers edit, so the two actions now differ.
    EXPECT_FALSE(list->acDel->isEnabled()) << "the rights were read again";
    EXPECT_TRUE(list->acEdit->isEnabled());
}

TEST_F(CwqqWindowTest, FilterDocumentCarriesTheSixValuesEscaped)
{
    TfrmCwqqyw &w = open();
    EXPECT_EQ(w.dtpBegin->Date(), QDate(2024, 3, 1)) << "the accounting date's month";
    EXPECT_EQ(w.dtpEnd->Date(), QDate(2024, 3, 15));
    EXPECT_EQ(w.cbbJYDSF->Value(), QStringLiteral("A1,B2")) << "every counterparty ticked";
    EXPECT_EQ(w.cbbQQLX->Value(), QStringLiteral("1,2,3"));

    // An empty string makes RequestFilter write a whole new document. With no set ticked, ZTBH is
    // "-1".
    QString document;
    EXPECT_TRUE(w.RequestFilter(document));
    EXPECT_EQ(document, QStringLiteral(R"(<param ZTBH="-1" StartDate="2024-03-01" EndDate="2024-03-15" )"
                                       R"(HYBH="" Jydsf="A1,B2" Qqlx="1,2,3"/>)"));

    w.vycbbZT->SetValue(QStringLiteral("1,2"));
    w.dtpEnd->SetDate(QDate(2024, 4, 1));
    // The outer blanks are trimmed, and <, & and the double quote become entities. The apostrophe
    // stays, as the attributes are enclosed in double quotes.
    w.edtHYBH->setText(QStringLiteral("  O'K<&\"  "));
    w.cbbQQLX->SetValue(QString());
    // The handler is called once after the values are set, so the last document holds all of them.
    w.vycbbZTChange();
    EXPECT_EQ(frame()->Documents.last(),
              QStringLiteral(R"(<param ZTBH="1,2" StartDate="2024-03-01" EndDate="2024-04-01" )"
                             R"(HYBH="O'K&lt;&amp;&quot;" Jydsf="A1,B2" Qqlx=""/>)"));

    // An existing document is completed, not replaced: HYBH is overwritten in place, the unknown
    // attribute extra survives, and the missing values are appended after it.
    QString given = QStringLiteral(R"(<param HYBH="old" extra="x"/>)");
    w.RequestFilter(given);
    EXPECT_TRUE(given.startsWith(QStringLiteral(R"(<param HYBH="O'K&lt;&amp;&quot;" extra="x" ZTBH="1,2")")));
}

// The user's own changes reach the handlers: each reloads the frame in front once, no other.
TEST_F(CwqqWindowTest, UserChangesOfAccountSetsAndDatesReloadOnlyTheFrameInFront)
{
    // Real key events are used here, unlike the tests that call the handlers directly, so the
    // connection from control to handler is covered too.
    const auto keyOn = [](QWidget *widget, Qt::Key key) { QTest::keyClick(widget, key); };
    struct Case
    {
        const char *name;
        std::function<void(TfrmCwqqyw &)> change;
    };
    // The begin date moves down and the end date up, which keeps the period in order; a begin
    // after the end would be refused and load nothing.
    const Case cases[] = {
        {"endDate", [&](TfrmCwqqyw &w) { keyOn(w.dtpEnd, Qt::Key_Up); }},
        {"beginDate", [&](TfrmCwqqyw &w) { keyOn(w.dtpBegin, Qt::Key_Down); }},
        {"accountSets", [&](TfrmCwqqyw &w) { keyOn(w.vycbbZT, Qt::Key_Delete); }},
    };
    for (const Case &c : cases) {
        TfrmCwqqyw &w = open();
        // Gives the Delete key a chosen set to remove, so that the new document differs from the
        // previous one.
        w.vycbbZT->SetValue(QStringLiteral("1"));
        TTestList *behind = select(2001);
        TTestList *front = select(2002);
        const QString before = front->Documents.last();
        c.change(w);
        // One load from the selection and one from the change.
        EXPECT_EQ(front->Documents.size(), 2) << c.name;
        EXPECT_NE(front->Documents.last(), before) << c.name;
        EXPECT_EQ(behind->Documents.size(), 1) << c.name;
    }
}

TEST_F(CwqqWindowTest, LocalFiltersNarrowTheLoadedRows)
{
    struct Case
    {
        int category;
        // A null value in this or the next two fields leaves the control as open() set it up.
        QString contract;
        QString counterparties;
        QString optionTypes;
        // Compared as exact text, including the two blanks after like. An empty expression means
        // no filter is active.
        QString expression;
        int rows;
    };
    // A quote in the contract is doubled for the filter: O'K becomes 'O''K%' and still finds O'K9.
    // Text with the wildcards % or * sets no filter, so all three rows remain. The contract
    // narrows 1001 and 2002 but not the 300x lists, which do not show that box.
    const Case cases[] = {
        {2002, QStringLiteral("AB"), {}, {}, QStringLiteral("VC_HYBH like  'AB%'"), 1},
        {2002, QStringLiteral("O'K"), {}, {}, QStringLiteral("VC_HYBH like  'O''K%'"), 1},
        {2002, QStringLiteral("%AB"), {}, {}, QString(), 3},
        {2002, QStringLiteral("*"), {}, {}, QString(), 3},
        {1001, QStringLiteral("CD"), {}, {}, QStringLiteral("VC_HYBH like  'CD%'"), 1},
        // Entries a category does not show leave its list whole.
        {2002, {}, QStringLiteral("A1,B2"), {}, QString(), 3},
        {2002, {}, QStringLiteral(""), {}, QString(), 3},
        {2002, {}, {}, QStringLiteral(""), QString(), 3},
        {2002, {}, {}, QStringLiteral("1,3"), QString(), 3},
        {3001, QStringLiteral("AB"), {}, {}, QString(), 3},
        {3002, QStringLiteral("AB"), QStringLiteral("A1"), QStringLiteral("1"), QString(), 3},
        {3003, QStringLiteral("AB"), {}, {}, QString(), 3},
    };
    for (const Case &c : cases) {
        TfrmCwqqyw &w = open();
        TTestList *list = select(c.category);
        if (!c.contract.isNull())
            w.edtHYBH->setText(c.contract);
        if (!c.counterparties.isNull()) {
            w.cbbJYDSF->SetValue(c.counterparties);
            w.cbbJYDSFChange();
        }
        if (!c.optionTypes.isNull()) {
            w.cbbQQLX->SetValue(c.optionTypes);
            w.cbbQQLXChange();
        }
        // The filter text counts only while filtering is switched on.
        EXPECT_EQ(list->Ado.Filtered() ? list->Ado.Filter() : QString(), c.expression) << c.category;
        EXPECT_EQ(list->Ado.RecordCount(), c.rows) << c.category << " " << c.expression.toStdString();
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(CwqqWindowTest, CounterpartyCodeWithAQuoteIsLoadedWholeAndNarrowsNoOtherList)
{
    // Must be queued before open(), as the box is filled while the window is being set up.
    host.Queue(QStringLiteral("CWQQ_GZLS_JYDSList"),
               TestKit::RowsetAnswer({{QStringLiteral("vc_bh"), TFieldType::ftString, 10},
                                      {QStringLiteral("vc_mc"), TFieldType::ftString, 20}},
                                     {{QStringLiteral("O'K"), QStringLiteral("甲")},
                                      {QStringLiteral("B2"), QStringLiteral("乙")}}));
    script().rows = {{11, 1, 0, QStringLiteral("AB01"), QStringLiteral("O'K"), QStringLiteral("1")},
                     {12, 1, 0, QStringLiteral("AB02"), QStringLiteral("A1"), QStringLiteral("1")}};
    TfrmCwqqyw &w = open();
    EXPECT_EQ(w.cbbJYDSF->Value(), QStringLiteral("O'K,B2"));
    TTestList *list = select(2002);
    // The second row has counterparty A1, which is not among the loaded codes. Both rows must
    // remain, as this category does not show the counterparty box.
    w.cbbJYDSFChange();
    EXPECT_EQ(list->Ado.Filter(), QString());
    EXPECT_EQ(list->Ado.RecordCount(), 2);
    EXPECT_EQ(boxes.Count(), 0);
}

// For the details the choice goes into the filter document and causes a reload, so it must not
// also appear as a local filter on the data set.
TEST_F(CwqqWindowTest, ContractDetailsReloadOnCounterpartyChoice)
{
    TfrmCwqqyw &w = open();
    TTestList *details = frame();
    w.cbbJYDSF->SetValue(QStringLiteral("B2"));
    w.cbbJYDSFChange();
    EXPECT_EQ(details->Documents.size(), 2);
    EXPECT_TRUE(details->Documents.last().contains(QStringLiteral(R"(Jydsf="B2")")));
    EXPECT_EQ(details->Ado.Filter(), QString()) << "no local filter for the details";
}

TEST_F(CwqqWindowTest, RejectedLocalFilterIsShownAndLeavesTheRows)
{
    // Without a vc_hybh column, the contract filter typed below names a field the rows do not
    // have.
    script().fields = {{QStringLiteral("l_bh"), TFieldType::ftInteger}};
    script().rows = {{1}, {2}};
    TfrmCwqqyw &w = open();
    TTestList *list = select(2002);
    w.edtHYBH->setText(QStringLiteral("AB"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Flags, 16);
    // A refused filter must not leave the list empty or half filtered.
    EXPECT_EQ(list->Ado.RecordCount(), 2);
}

TEST_F(CwqqWindowTest, CounterpartyLoadFailuresLeaveTheBoxEmptyAndSaySo)
{
    struct Case
    {
        const char *name;
        TestKit::ServiceAnswer answer;
        // How many messages the opening is expected to show.
        int messages;
        const char *text = nullptr; // the window's own words, when it has them
    };
    // A well-formed rowset with both columns and no rows.
    const TestKit::ServiceAnswer none = TestKit::RowsetAnswer(
        {{QStringLiteral("vc_bh"), TFieldType::ftString, 10}, {QStringLiteral("vc_mc"), TFieldType::ftString, 10}}, {});
    // An empty rowset is reported when error text comes with it and passes silently without one.
    // Text that is no rowset, or a rowset without the two needed columns, gets the window's own
    // message.
    const Case cases[] = {
        {"serviceFails", {-1, QString(), QStringLiteral("服务失败")}, 1},
        {"serviceFailsWithoutText", {-1, QString(), QString()}, 1},
        {"noRecordsWithErrorText", {0, none.Data, QStringLiteral("没有交易对手方")}, 1},
        {"noRecordsSilently", none, 0},
        {"notARowset", {0, QStringLiteral("garbage"), QString()}, 1, "交易对手方列表无法读取"},
        {"withoutCodeAndNameColumns",
         TestKit::RowsetAnswer({{QStringLiteral("vc_code"), TFieldType::ftString, 10}},
                               {{QStringLiteral("A1")}}),
         1, "交易对手方列表无法读取：缺少名称（vc_mc）或编号（vc_bh）"},
    };
    for (const Case &c : cases) {
        // Serves just the next opening; each case queues its own answer over the fixture's
        // standing one.
        host.Queue(QStringLiteral("CWQQ_GZLS_JYDSList"), c.answer);
        boxes.Clear();
        open();
        EXPECT_EQ(window->cbbJYDSF->Count(), 0) << c.name;
        EXPECT_EQ(window->cbbJYDSF->Value(), QString()) << c.name;
        // The parameter reads 1 as usual, so the failed load did not cut the rest of the setup
        // short.
        EXPECT_EQ(window->VerifyParam(), 1) << c.name << ": the creation went on";
        ASSERT_EQ(boxes.Count(), c.messages) << c.name;
        if (c.messages) {
            EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取交易对手方信息"));
            EXPECT_EQ(boxes.Last().Flags, 48);
        }
        // Cases without a text leave the wording open and are checked for caption and flags only.
        if (c.text) {
            EXPECT_EQ(boxes.Last().Text, QString::fromUtf8(c.text)) << "the thing, never the service, is named";
        }
    }
    EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_GZLS_JYDSList")).first().Params, QString());
}

// "yes" yields 0, which is neither on nor off by the usual values. It hides the verify button on
// 2002, where "1" would show it.
TEST_F(CwqqWindowTest, VerifyParameterThatIsNoNumberIsReportedAndTurnsVerificationOff)
{
    TfrmCwqqyw &w = open(QStringLiteral("yes"));
    EXPECT_EQ(w.VerifyParam(), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().Text.contains(QStringLiteral("yes")));
    select(2002);
    EXPECT_TRUE(w.btnVerify->isHidden());
}

// Each list has its own refresh action, so F5 could reach one behind or be ambiguous between
// several. The key must act on the list in front alone.
TEST_F(CwqqWindowTest, ShortcutsReachOnlyTheFrameInFront)
{
    TfrmCwqqyw &w = open();
    TTestList *behind = select(2001);
    TTestList *front = select(2002);
    w.show();
    // Shortcuts and focus need an active window, so the test waits for it before sending a key.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    front->SetZOrder(true);
    // The key below goes to the focus widget; were it outside the front list, the test would prove
    // nothing about that list.
    ASSERT_TRUE(front->isAncestorOf(QApplication::focusWidget()));
    // The list behind was loaded by its own selection, so its count is compared with this value
    // and not with zero.
    const qsizetype before = behind->Documents.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(front->Documents.size(), 2);
    EXPECT_EQ(behind->Documents.size(), before);
}

TEST_F(CwqqWindowTest, BeginDateAfterTheEndDateIsRefused)
{
    TfrmCwqqyw &w = open();
    const QDate end = w.dtpEnd->Date();
    // Begin equal to end, a period of one day, is still valid and makes the next step upward the
    // first invalid one.
    w.dtpBegin->SetDate(end);
    w.vycbbZTChange(); // accepted, as a change by the user is
    const qsizetype listed = frame()->Documents.size();
    w.dtpBegin->setFocus();
    // With the day section current, Up moves from the 15th to the 16th, one day past the end.
    w.dtpBegin->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(w.dtpBegin, Qt::Key_Up);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("开始日期不能晚于结束日期。"));
    EXPECT_EQ(boxes.Last().Flags, 48);
    EXPECT_EQ(w.dtpBegin->Date(), end) << "the period goes back";
    EXPECT_EQ(frame()->Documents.size(), listed) << "nothing is listed for it";
    // The 14th is valid again: the refusal must not have blocked later changes, and exactly one
    // load follows.
    QTest::keyClick(w.dtpBegin, Qt::Key_Down);
    EXPECT_EQ(frame()->Documents.size(), listed + 1);
}

TEST_F(CwqqWindowTest, FilterBoxesGrowWithTheirEntriesAndEveryControlHasATooltip)
{
    // Replaces the fixture's answer with a single long name, wide enough to need a wider box.
    host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"),
                TestKit::RowsetAnswer({{QStringLiteral("vc_bh"), TFieldType::ftString, 10},
                                       {QStringLiteral("vc_mc"), TFieldType::ftString, 40}},
                                      {{QStringLiteral("A1"), QStringLiteral("云杉证券股份有限公司")}}));
    TfrmCwqqyw &w = open();
    // Leaves room for the box to grow, so that a lack of space cannot be what shortens the name.
    w.resize(1600, 500);
    w.show();
    const QString name = QStringLiteral("云杉证券股份有限公司");
    EXPECT_GT(w.cbbJYDSF->width(), w.cbbJYDSF->fontMetrics().horizontalAdvance(name));
    // The line in a combo box is narrower than the widget by its frame and arrow, so the style is
    // asked for the real text area.
    QStyleOptionComboBox option;
    option.initFrom(w.cbbJYDSF);
    const QRect field = w.cbbJYDSF->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                            QStyle::SC_ComboBoxEditField, w.cbbJYDSF);
    EXPECT_EQ(w.cbbJYDSF->ShownText(field.width()), name) << "the whole name in the line";
    for (QWidget *control :
         std::initializer_list<QWidget *>{w.vycbbZT, w.dtpBegin, w.dtpEnd, w.edtHYBH, w.cbbJYDSF, w.cbbQQLX})
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
}

// Uses a window without InitNavigationBar, so the controls are seen as the constructor leaves
// them.
TEST_F(CwqqWindowTest, FilterBarControlsInOrderWithTheirLabelsAndSettings)
{
    TfrmCwqqyw w;
    const QStringList expected = {
        QStringLiteral("Label1:账套"),      QStringLiteral("vycbbZT"),  QStringLiteral("Label3:日期"),
        QStringLiteral("dtpBegin"),         QStringLiteral("Label4:～"), QStringLiteral("dtpEnd"),
        QStringLiteral("Label2:合约编号"),  QStringLiteral("edtHYBH"),  QStringLiteral("lbldsf:交易对手方"),
        QStringLiteral("cbbJYDSF"),         QStringLiteral("lblqqlx:期权类型"), QStringLiteral("cbbQQLX")};
    QStringList actual;
    QLayout *layout = w.pnlClientTop->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Layout items that hold no widget, such as spacers, are passed over; labels are listed
        // with their text and other controls by name alone.
        if (QWidget *widget = layout->itemAt(i)->widget()) {
            auto *label = qobject_cast<QLabel *>(widget);
            actual << (label ? widget->objectName() + u':' + label->text() : widget->objectName());
        }
    }
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(w.lbldsf->isHidden());
    EXPECT_TRUE(w.lblqqlx->isHidden());

    EXPECT_EQ(w.vycbbZT->BookType(), QStringLiteral("用户账套"));
    EXPECT_TRUE(w.vycbbZT->MultiSelect());
    EXPECT_TRUE(w.vycbbZT->ShowEditButton());
    EXPECT_EQ(w.vycbbZT->EntryID(), 0);
    EXPECT_TRUE(w.cbbJYDSF->DropDownAutoWidth());
    // Items and values run in parallel: the first entry stands for "1", the second for "2" and the
    // third for "3".
    EXPECT_EQ(w.cbbQQLX->Items(),
              QStringList({QStringLiteral("权利方"), QStringLiteral("义务方"), QStringLiteral("其他")}));
    EXPECT_EQ(w.cbbQQLX->Values(), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    EXPECT_EQ(w.windowTitle(), QStringLiteral("场外期权业务"));
    EXPECT_EQ(w.Panel1->width(), 169);
    EXPECT_EQ(w.Panel3->text(), QStringLiteral("【场外期权业务列表】"));
    EXPECT_EQ(w.Panel3->height(), 41);
    EXPECT_EQ(w.pnlClientTop->height(), 41);
    EXPECT_GE(w.vycbbZT->sizeHint().width(), 160) << "never narrower than the form gives it";
    EXPECT_EQ(w.edtHYBH->width(), 80);
}

TEST_F(CwqqWindowTest, ToolbarButtonsInOrderWithTheirCaptions)
{
    TfrmCwqqyw &w = open();
    const QStringList expected = {
        QStringLiteral("btnView:查看"),   QStringLiteral("btnAdd:新建"),     QStringLiteral("btnEdit:编辑"),
        QStringLiteral("btnDel:删除"),    QStringLiteral("btnLine1:"),       QStringLiteral("btnVerify:复核"),
        QStringLiteral("btnUnVerify:取消复核"), QStringLiteral("btnLine2:"), QStringLiteral("btnRefresh:刷新"),
        QStringLiteral("btnFind:查找"),   QStringLiteral("btnLine3:"),      QStringLiteral("btnImport:导入"),
        QStringLiteral("btnExcel:导出"),  QStringLiteral("btnPrint:打印"),
        QStringLiteral("ToolButton8:"),   QStringLiteral("btnClose:关闭")};
    QStringList actual;
    // A second window is needed because open() selects a category, and the buttons then take their
    // icons from the actions of its list.
    TfrmCwqqyw unbound; // the buttons' own images, before a frame's actions take them over
    const std::map<QString, int> images = {{"btnView", 17},    {"btnAdd", 15},   {"btnEdit", 8},
                                           {"btnDel", 0},      {"btnVerify", 1}, {"btnUnVerify", 2},
                                           {"btnRefresh", 20}, {"btnFind", 21},  {"btnImport", 22},
                                           {"btnExcel", 9},    {"btnPrint", 19}, {"btnClose", 3}};
    for (const auto &[name, index] : images) {
        auto *button = unbound.findChild<QToolButton *>(name);
        // Asserted because the button is dereferenced next; a renamed button fails here by name.
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_EQ(button->icon().pixmap(QSize(36, 34), 1.0).toImage(),
                  TCwqqImageList::ToolbarIcon(index).pixmap(QSize(36, 34), 1.0).toImage())
            << name.toStdString();
    }
    // Guards the picture table above: equal pictures for two indexes would let a wrong index pass.
    EXPECT_NE(TCwqqImageList::ToolbarIcon(22).pixmap(QSize(36, 34), 1.0).toImage(),
              TCwqqImageList::ToolbarIcon(15).pixmap(QSize(36, 34), 1.0).toImage())
        << "导入 has a picture of its own, not 新建's";
    QLayout *layout = w.ToolBar1->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        if (!widget)
            continue;
        // A widget that is no tool button is listed with an empty caption, and the checks of size
        // and icon are skipped for it.
        auto *button = qobject_cast<QToolButton *>(widget);
        actual << widget->objectName() + u':' + (button ? button->text() : QString());
        if (button) {
            EXPECT_EQ(button->size(), QSize(55, 53));
            EXPECT_FALSE(button->icon().isNull()) << widget->objectName().toStdString();
        }
    }
    EXPECT_EQ(actual, expected);
}

} // namespace

#include "CwqqWindow_test.moc"
