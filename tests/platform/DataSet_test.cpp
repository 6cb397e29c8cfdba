/*
 * Checks a data set on top of in-memory record sets: navigation, notifications, filter and sort,
 * field access, bookmarks and error messages. makeRecordset() builds the data, the data set
 * presents it in filtered and sorted order, and keys() reads that order back. Signal spies are
 * mostly attached after the data set is opened, so that they count only what the test does next.
 * Assigning a record set also opens the data set. Errors are expected as EDatabaseError and must
 * leave a usable state behind.
 */
#include "TADODataSet.h"
#include "TDataSource.h"

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records l_bh = 1..count with vc_mc "名称<n>", en_je n * 1000.5 and en_f n / 8; record 2
// has a Null amount.
std::shared_ptr<TRecordSet> makeRecordset(int count)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    rs->AddField({QStringLiteral("vc_mc"), TFieldType::ftWideString, 20});
    rs->AddField({QStringLiteral("en_je"), TFieldType::ftBCD, 0, 18, 2});
    rs->AddField({QStringLiteral("en_f"), TFieldType::ftFloat});
    for (int n = 1; n <= count; ++n) {
        const TBookmark row = rs->AppendRecord();
        rs->SetFieldText(row, 0, std::to_string(n));
        rs->SetFieldText(row, 1, QStringLiteral("名称%1").arg(n).toStdString());
        // A field that is never written stays Null; tests read record 2 for that.
        if (n != 2)
            rs->SetFieldText(row, 2, std::to_string(n * 1000) + ".5");
        rs->SetFieldText(row, 3, std::to_string(n / 8.0));
    }
    return rs;
}

// Lists the keys in the order the data set shows them, so filter and sort apply. ValueAt() reads
// by record number without moving, so a test can still check RecNo() afterwards.
std::vector<int> keys(TADODataSet &ds)
{
    std::vector<int> result;
    for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo)
        result.push_back(ds.FieldByName(QStringLiteral("l_bh"))->ValueAt(recNo).toInt());
    return result;
}

// One move and the state expected after it.
struct Step
{
    const char *what;
    std::function<void(TADODataSet &)> move;
    bool bof;
    bool eof;
    int recNo;
};

TEST(DataSetTest, NavigatesLikeTheDataComponents)
{
    // The steps share one data set, so each starts where the previous one ended and their order
    // matters. Reaching record 3 with Next() leaves Eof false; only a further Next() or a call of
    // Last() sets it. Bof mirrors this at the front. A record number outside 1 to 3 is ignored and
    // leaves position and flags alone.
    const std::vector<Step> steps = {
        {"opened", [](TADODataSet &) {}, true, false, 1},
        {"next", [](TADODataSet &ds) { ds.Next(); }, false, false, 2},
        {"next", [](TADODataSet &ds) { ds.Next(); }, false, false, 3},
        {"next on the last", [](TADODataSet &ds) { ds.Next(); }, false, true, 3},
        {"prior", [](TADODataSet &ds) { ds.Prior(); }, false, false, 2},
        {"prior", [](TADODataSet &ds) { ds.Prior(); }, false, false, 1},
        {"prior on the first", [](TADODataSet &ds) { ds.Prior(); }, true, false, 1},
        {"last", [](TADODataSet &ds) { ds.Last(); }, false, true, 3},
        {"first", [](TADODataSet &ds) { ds.First(); }, true, false, 1},
        {"RecNo 2", [](TADODataSet &ds) { ds.SetRecNo(2); }, false, false, 2},
        {"RecNo out of range", [](TADODataSet &ds) { ds.SetRecNo(4); }, false, false, 2},
        {"RecNo 0", [](TADODataSet &ds) { ds.SetRecNo(0); }, false, false, 2},
    };
    TADODataSet ds;
    ds.SetRecordset(makeRecordset(3));
    for (const Step &step : steps) {
        step.move(ds);
        EXPECT_EQ(ds.Bof(), step.bof) << step.what;
        EXPECT_EQ(ds.Eof(), step.eof) << step.what;
        EXPECT_EQ(ds.RecNo(), step.recNo) << step.what;
    }
}

TEST(DataSetTest, EmptyAndClosedDataSetsHaveNoRecord)
{
    TADODataSet ds;
    // There is no record set to open yet.
    EXPECT_THROW(ds.Open(), EDatabaseError);
    ds.SetRecordset(makeRecordset(0));
    // Moving in an empty data set is harmless, whereas deleting throws. Bof and Eof are both true
    // and the record number is 0.
    ds.Next();
    ds.Last();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.Bof() && ds.Eof() && ds.IsEmpty());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.GetBookmark(), kNoBookmark);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    // Without a current record a field reads as Null, and a Null converts to 0.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("l_bh"))->IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("l_bh"))->AsInteger(), 0);

    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.FindField(QStringLiteral("l_bh")), nullptr);
    // Close() drops the fields but keeps the record set, so activating again brings all four back.
    ds.SetActive(true);
    EXPECT_EQ(ds.FieldCount(), 4);
}

TEST(DataSetTest, NotifiesMovesOnceAndOnlyWhenTheRecordChanges)
{
    TADODataSet ds;
    int scrolls = 0;
    ds.AfterScroll = [&](TADODataSet *) { ++scrolls; };
    ds.SetRecordset(makeRecordset(2));
    QSignalSpy current(&ds, &TADODataSet::CurrentChanged);
    QSignalSpy data(&ds, &TADODataSet::DataChanged);
    // Discards any scrolls counted while the record set was opened.
    scrolls = 0;

    ds.Next();
    // This call only sets Eof. The record stays the same, so neither the signal nor AfterScroll
    // may fire.
    ds.Next(); // already on the last record
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
    EXPECT_EQ(scrolls, 1);

    ds.SetRecordset(makeRecordset(3));
    EXPECT_EQ(data.count(), 1) << "a new record set resets the views once";
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST(DataSetTest, DisabledControlsGetOneCatchUpNotification)
{
    TADODataSet ds;
    ds.SetRecordset(makeRecordset(3));
    QSignalSpy data(&ds, &TADODataSet::DataChanged);
    QSignalSpy current(&ds, &TADODataSet::CurrentChanged);
    QSignalSpy layout(&ds, &TADODataSet::LayoutChanged);
    int scrolls = 0;
    ds.AfterScroll = [&](TADODataSet *) { ++scrolls; };

    // The calls nest: two disables need two enables before anything is sent. The two moves then
    // arrive as one signal carrying the final record number, 3.
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.Last();
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_EQ(current.count(), 0);
    ds.EnableControls();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 3);
    EXPECT_EQ(scrolls, 2) << "AfterScroll runs while controls are disabled";

    // A format change, a move and a deletion are pending together. Only the full reset is sent,
    // since views reread everything on it; the count of 1 for the moves is still the one from
    // above.
    ds.DisableControls();
    ds.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    ds.Prior();
    ds.Delete();
    ds.EnableControls();
    ds.EnableControls(); // unbalanced: ignored
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(current.count(), 1) << "a reset covers the move";
    EXPECT_EQ(layout.count(), 0) << "a reset covers the format";
    EXPECT_FALSE(ds.ControlsDisabled());
}

// Walks from the last record to the first and deletes on the way, as a search over a loaded list
// does. Prior() on the first record sets Bof and ends the walk, as does deleting the last
// remaining record. A kept record that becomes current again after a deletion is simply passed
// once more.
TEST(DataSetTest, FindWalkDeletesTheRecordsThatFail)
{
    struct Case
    {
        std::function<bool(int)> keep;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {[](int key) { return key % 2 == 0; }, {2, 4}},
        {[](int) { return false; }, {}},
        {[](int) { return true; }, {1, 2, 3, 4, 5}},
        {[](int key) { return key != 1; }, {2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        TADODataSet ds;
        ds.SetRecordset(makeRecordset(5));
        QSignalSpy data(&ds, &TADODataSet::DataChanged);
        ds.DisableControls();
        ds.Last();
        // The limit of 20 turns a walk that never reaches Bof into a failed expectation instead of
        // a hang.
        for (int guard = 0; !ds.Bof() && guard < 20; ++guard) {
            if (c.keep(ds.FieldByName(QStringLiteral("l_bh"))->AsInteger()))
                ds.Prior();
            else
                ds.Delete();
        }
        ds.EnableControls();
        EXPECT_TRUE(ds.Bof());
        EXPECT_EQ(keys(ds), c.kept);
        // Keeping all five records changes no data and sends no reset; otherwise the deletions
        // share one, because controls were disabled.
        EXPECT_EQ(data.count(), c.kept.size() == 5 ? 0 : 1);
    }
}

TEST(DataSetTest, RejectedFilterOrSortKeepsThePreviousState)
{
    TADODataSet ds;
    ds.SetRecordset(makeRecordset(4));
    ds.SetFilter(QStringLiteral("l_bh >= 2"));
    ds.SetFiltered(true);
    ds.SetSort(QStringLiteral("l_bh DESC"));
    ASSERT_EQ(keys(ds), (std::vector<int>{4, 3, 2}));
    // Moves off the first record, so that a reset of the position by a rejected setting would
    // show.
    ds.SetRecNo(2);

    QSignalSpy data(&ds, &TADODataSet::DataChanged);
    // The first filter is incomplete, the other two settings name an unknown field. Each must be
    // rejected before anything is replaced: texts, order and position stay, and the views hear
    // nothing.
    EXPECT_THROW(ds.SetFilter(QStringLiteral("l_bh >= ")), EDatabaseError);
    EXPECT_THROW(ds.SetFilter(QStringLiteral("l_xx = 1")), EDatabaseError);
    EXPECT_THROW(ds.SetSort(QStringLiteral("l_xx")), EDatabaseError);
    EXPECT_EQ(ds.Filter(), QStringLiteral("l_bh >= 2"));
    EXPECT_EQ(ds.Sort(), QStringLiteral("l_bh DESC"));
    EXPECT_EQ(keys(ds), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(data.count(), 0);

    // Turning the filter off brings record 1 back but leaves the sort in force.
    ds.SetFiltered(false);
    EXPECT_EQ(keys(ds), (std::vector<int>{4, 3, 2, 1}));
    ds.SetFiltered(true);
    ds.SetRecordset(makeRecordset(5));
    EXPECT_EQ(keys(ds), (std::vector<int>{5, 4, 3, 2})) << "settings carry over to a new record set";

    // The filter and sort that carry over need l_bh, which this record set lacks. Unlike a
    // rejected setting, this failure leaves the data set closed.
    auto other = std::make_shared<TRecordSet>();
    other->AddField({QStringLiteral("x"), TFieldType::ftInteger});
    EXPECT_THROW(ds.SetRecordset(other), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

TEST(DataSetTest, FieldsReadTheCurrentRecord)
{
    TADODataSet ds;
    ds.setObjectName(QStringLiteral("adsData"));
    ds.SetRecordset(makeRecordset(3));
    // Lookup ignores case and returns the same field object for each spelling, while FieldName()
    // keeps the declared one.
    TField *amount = ds.FieldByName(QStringLiteral("EN_JE"));
    EXPECT_EQ(amount, ds.FindField(QStringLiteral("en_je")));
    EXPECT_EQ(amount->FieldName(), QStringLiteral("en_je"));
    EXPECT_EQ(ds.FindField(QStringLiteral("nope")), nullptr);
    try {
        ds.FieldByName(QStringLiteral("nope"));
        ADD_FAILURE() << "no error for an unknown field";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nope")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("adsData")));
    }
    // Indexes start at 0, so 4 is one past the last of the four fields.
    EXPECT_THROW(ds.Fields(4), EDatabaseError);

    QSignalSpy layout(&ds, &TADODataSet::LayoutChanged);
    amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
    ds.FieldByName(QStringLiteral("en_f"))->SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(layout.count(), 2);

    TField *name = ds.FieldByName(QStringLiteral("vc_mc"));
    EXPECT_EQ(amount->DisplayText(), QStringLiteral("1,000.50"));
    EXPECT_EQ(amount->AsFloat(), 1000.5);
    // Halves round away from zero here: 1000.5 becomes 1001, not the even 1000. Likewise 1 / 8 =
    // 0.125 is shown as 0.13 below.
    EXPECT_EQ(amount->AsInteger(), 1001);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("en_f"))->DisplayText(), QStringLiteral("0.13"));
    EXPECT_EQ(name->AsString(), QStringLiteral("名称1"));
    EXPECT_EQ(amount->DisplayTextAt(3), QStringLiteral("3,000.50"));
    EXPECT_EQ(ds.RecNo(), 1) << "reading another record does not move";
    // Text that is no number throws, unlike a Null, which reads as 0.
    EXPECT_THROW(name->AsInteger(), EDatabaseError);
    EXPECT_THROW(name->AsFloat(), EDatabaseError);

    // The field pointers stay valid across the move and now read record 2, whose amount is Null.
    ds.Next();
    EXPECT_TRUE(amount->IsNull());
    EXPECT_EQ(amount->DisplayText(), QString());
    EXPECT_EQ(amount->AsFloat(), 0.0);
    // A record number past the end gives an invalid variant, not an error.
    EXPECT_EQ(amount->ValueAt(9), QVariant());
}

TEST(DataSetTest, LocateAndBookmarksFindTheirRecord)
{
    TADODataSet ds;
    ds.SetRecordset(makeRecordset(4));
    EXPECT_TRUE(ds.Locate(QStringLiteral("L_BH"), 3, 0));
    EXPECT_EQ(ds.RecNo(), 3);
    // A search without a match returns false and leaves the position alone, whereas an unknown
    // field name throws.
    EXPECT_FALSE(ds.Locate(QStringLiteral("l_bh"), 9, 0));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_THROW(ds.Locate(QStringLiteral("l_xx"), 1, 0), EDatabaseError);
    // Several fields are separated by semicolons, with their values listed in the same order.
    EXPECT_TRUE(ds.Locate(QStringLiteral("l_bh;vc_mc"), QVariantList{2, QStringLiteral("名称2")}, 0));
    EXPECT_EQ(ds.RecNo(), 2);

    // A bookmark stands for the record, not its position. Key 2 is second now; in descending order
    // 4, 3, 2, 1 it is third, and the bookmark still finds it. Once the record is deleted, going
    // there returns false.
    const TBookmark bookmark = ds.GetBookmark();
    ds.SetSort(QStringLiteral("l_bh DESC"));
    ds.First();
    EXPECT_TRUE(ds.GotoBookmark(bookmark));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("l_bh"))->AsInteger(), 2);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Delete();
    EXPECT_FALSE(ds.GotoBookmark(bookmark));
}

TEST(DataSourceTest, FollowsItsDataSet)
{
    TDataSource source;
    QSignalSpy changed(&source, &TDataSource::DataSetChanged);
    auto *ds = new TADODataSet;
    source.SetDataSet(ds);
    // Assigning the same data set again must not signal. The two signals counted below come from
    // the first assignment and from the deletion, which resets the source to null.
    source.SetDataSet(ds);
    EXPECT_EQ(source.DataSet(), ds);
    delete ds;
    EXPECT_EQ(source.DataSet(), nullptr);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<TADODataSet *>(), nullptr);
}


// Each case triggers one kind of error. The message must contain a Chinese character and, where a
// name or expression is at fault, quote it so the user can tell which one.
TEST(DataSetTest, RuntimeErrorsReachTheUserInChineseQuotingTheirNames)
{
    TADODataSet ds;
    ds.setObjectName(QStringLiteral("adsData"));
    ds.SetRecordset(makeRecordset(3));
    ds.SetFiltered(true);
    const struct
    {
        const char *what;
        std::function<void()> run;
        const char *quoted;
    } cases[] = {
        {"unknown field", [&] { ds.FieldByName(QStringLiteral("vc_nope")); }, "vc_nope"},
        {"bad filter", [&] { ds.SetFilter(QStringLiteral("l_bh == 1")); }, "l_bh == 1"},
        {"filter on an unknown field", [&] { ds.SetFilter(QStringLiteral("vc_x = 'a'")); }, "vc_x"},
        {"bad sort", [&] { ds.SetSort(QStringLiteral("l_bh UP")); }, "l_bh UP"},
        {"no number", [&] { ds.FieldByName(QStringLiteral("vc_mc"))->AsInteger(); }, "vc_mc"},
        {"locate on an unknown field", [&] { ds.Recordset()->Locate({QStringLiteral("l_x")}, 1, 0); }, "l_x"},
        {"read-only clone", [&] { ds.Recordset()->Clone(true)->Delete(); }, ""},
    };
    for (const auto &c : cases) {
        try {
            c.run();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error: " << c.what;
        } catch (const EDatabaseError &e) {
            const QString message = e.Message();
            // One character from the block of CJK unified ideographs, U+4E00 to U+9FFF, is enough.
            EXPECT_TRUE(std::any_of(message.begin(), message.end(), [](QChar ch) { return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF; }))
                << c.what << ": " << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.quoted))) << c.what << ": " << message.toStdString();
        }
    }
}

} // namespace
