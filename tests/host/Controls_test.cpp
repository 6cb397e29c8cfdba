/*
 * Plays a user against the combo boxes and the date picker and checks the values, texts and change
 * reports that follow. Assignments by the program are expected to change a value silently, while a
 * user's change goes out through OnChange and the Changed signal, so several tests count those
 * calls. Multiple-choice boxes gather ticks while their list is open and report once when it
 * closes. The fixture gives the scripted host its account sets and rights before a test creates
 * controls, and its two click helpers need the drop-down to be open already.
 */
#include "MessageBoxRecorder.h"
#include "ScriptedHost.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCompleter>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TestKit::ScriptedHost;

// Three sets to browse, one of them to edit; rights: 3 edit+delete, 7 edit+verify, 9 none.
class ControlsTest : public ::testing::Test
{
protected:
    ControlsTest()
    {
        host.SetAccountSets(0, {{3, QStringLiteral("基金A")}, {7, QStringLiteral("基金B")}, {9, QStringLiteral("基金C")}});
        host.SetAccountSets(1, {{7, QStringLiteral("基金B")}});
        // Rights are bits: 1 edit, 2 delete, 4 verify. Set 3 gets 1 + 2 = 3 and set 7 gets 1 + 4 =
        // 5, so edit is the one right they share.
        host.SetBookGrant(3, 1 | 2);
        host.SetBookGrant(7, 1 | 4);
        host.SetBookGrant(9, 0);
    }

    // Rows count from 0 in the order of the list. The click goes to the viewport, because that is
    // the part of an item view that receives the mouse.
    static void clickRow(TvyCustomComboBox &box, int row)
    {
        QListWidget *list = box.PopupList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // Clicks a day of the shown month in the picker's drop-down calendar. The first cell
    // showing the day is this month's for days up to 14 (the weeks before are in row 1).
    static void clickCalendarDay(TvyfDateTimePicker &picker, int day)
    {
        auto *view = picker.calendarWidget()->findChild<QTableView *>();
        // An ASSERT in a helper ends just the helper, so the calling test carries on after a
        // failure here.
        ASSERT_TRUE(view && view->isVisible());
        const QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                // Cells are matched by their text, without regard to the month. For a late day
                // such as 31, a leading cell of the month before could match first.
                if (model->data(index).toString() == QString::number(day)) {
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                    return;
                }
            }
        }
        FAIL() << "no calendar cell for day " << day;
    }

    ScriptedHost host;
};

TEST_F(ControlsTest, ComboBookValueChoosesOfferedSetsInOfferedOrder)
{
    struct Case
    {
        bool multi;
        QString assigned;
        QString value;
        QString text;
    };
    // The assigned text is split at commas, semicolons and blanks and read as numbers: " 03 ;x 9"
    // gives 3 and 9, and x is dropped. With multiple choice the result follows the offered order,
    // so "7,3" becomes "3,7". A single choice takes the first assigned number that is offered: in
    // "99,9,3" that is 9, although 3 is offered earlier.
    const Case cases[] = {
        {true, "7,3", "3,7", "3 基金A, 7 基金B"},
        {true, "3, 99", "3", "3 基金A"},
        {true, " 03 ;x 9", "3,9", "3 基金A, 9 基金C"},
        {true, "-1", "", ""},
        {true, "", "", ""},
        {false, "99,9,3", "9", "9 基金C"},
        {false, "abc", "", ""},
    };
    for (const Case &c : cases) {
        TvyComboBook box;
        box.SetMultiSelect(c.multi);
        box.SetValue(QStringLiteral("7")); // replaced, not added to
        box.SetValue(c.assigned);
        EXPECT_EQ(box.Value(), c.value) << c.assigned.toStdString();
        EXPECT_EQ(box.Text(), c.text) << c.assigned.toStdString();
    }
}

TEST_F(ControlsTest, ComboBookEntryIdRereadsOfferedSetsAndKeepsTheStillOfferedChoice)
{
    TvyComboBook box;
    box.SetMultiSelect(true);
    // Attached before the first assignment, so that the final count of 0 covers the assignments,
    // both entry changes and the book type.
    QSignalSpy changes(&box, &TvyCustomComboBox::Changed);
    box.SetValue(QStringLiteral("3,7"));
    EXPECT_EQ(box.OfferedBooks(), (QVector<int>{3, 7, 9}));

    // Entry 1 offers just set 7, so of the chosen 3 and 7 only 7 can stay.
    box.SetEntryID(1);
    EXPECT_EQ(box.OfferedBooks(), QVector<int>{7});
    EXPECT_EQ(box.Value(), QStringLiteral("7"));
    // Set 3 is not offered under this entry. The assignment still replaces the old choice, so the
    // box ends up empty and does not keep 7.
    box.SetValue(QStringLiteral("3"));
    EXPECT_EQ(box.Value(), QString());

    box.SetEntryID(0);
    EXPECT_EQ(box.OfferedBooks(), (QVector<int>{3, 7, 9}));
    // A book type for which the host has no sets offers nothing.
    box.SetBookType(QStringLiteral("其他账套"));
    EXPECT_TRUE(box.OfferedBooks().isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ControlsTest, ComboBookRights)
{
    // Set 11 is offered but gets no SetBookGrant, so it stands for a set the user has no rights
    // to.
    host.SetAccountSets(0, {{3, "基金A"}, {7, "基金B"}, {9, "基金C"}, {11, "不可见"}});
    struct Case
    {
        QString chosen;
        int grant;
        int addGrant;
    };
    // Grant keeps the rights that all chosen sets share: for "3,7" that is 3 & 5 = 1. AddGrant
    // does the same, but with nothing chosen it joins the rights of the offered sets: 3 | 5 | 0 =
    // 7.
    const Case cases[] = {
        {"", 0, 1 | 2 | 4}, // nothing chosen: adding relies on any offered set
        {"3", 1 | 2, 1 | 2},
        {"3,7", 1, 1},
        {"9", 0, 0},
        {"7,11", 0, 0}, // a chosen set without rights spoils the lot
    };
    TvyComboBook box;
    box.SetMultiSelect(true);
    for (const Case &c : cases) {
        box.SetValue(c.chosen);
        EXPECT_EQ(box.Grant(), c.grant) << c.chosen.toStdString();
        EXPECT_EQ(box.AddGrant(), c.addGrant) << c.chosen.toStdString();
    }
    EXPECT_EQ(box.GetBookGrant(7), 1 | 4);
    // -1 has all bits set, so 5 & -1 would still be 5 and an unknown set would seem to grant
    // everything. It has to become 0 before it is combined.
    EXPECT_EQ(box.GetBookGrant(42), 0); // the host's -1 would pass every bit test

    // Emptied before SetEntryID, which is what rereads the offered sets. With none offered
    // AddGrant is -1, which callers can tell from 0, offered sets without rights.
    host.SetAccountSets(1, {});
    box.SetEntryID(1);
    EXPECT_EQ(box.AddGrant(), -1);
}

TEST_F(ControlsTest, CheckComboValueFollowsItemOrder)
{
    TvyCheckComboBox box;
    box.AddItem(QStringLiteral("权利方"), QStringLiteral("1"));
    box.AddItem(QStringLiteral("义务方"), QStringLiteral("2"));
    box.AddItem(QStringLiteral("其他"), QStringLiteral("3"));
    EXPECT_EQ(box.Value(), QString());

    // The code zz belongs to no item and is dropped; the others come back in item order, not in
    // the order assigned.
    box.SetValue(QStringLiteral("3,1,zz"));
    EXPECT_EQ(box.Value(), QStringLiteral("1,3"));
    EXPECT_EQ(box.Text(), QStringLiteral("权利方, 其他"));
    box.SetValue(QStringLiteral("2"));
    EXPECT_EQ(box.Value(), QStringLiteral("2"));
    EXPECT_EQ(box.Items(), (QStringList{"权利方", "义务方", "其他"}));
    EXPECT_EQ(box.Values(), (QStringList{"1", "2", "3"}));

    // A code with a blank goes round through Value unchanged.
    box.AddItem(QStringLiteral("CITIC Securities"), QStringLiteral("CITIC SEC"));
    // Here just the comma separates and blanks around a code are trimmed, so "CITIC SEC" stays in
    // one piece. Splitting at blanks, as the account set box does, would tear it in two.
    box.SetValue(QStringLiteral("CITIC SEC, 2"));
    EXPECT_EQ(box.Value(), QStringLiteral("2,CITIC SEC"));
    box.SetValue(box.Value());
    EXPECT_EQ(box.Value(), QStringLiteral("2,CITIC SEC"));

    // Gives Clear a current item to reset besides the ticks; an index left at 1 would point into
    // an empty list.
    box.SetItemIndex(1);
    box.Clear();
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.Value(), QString());
    EXPECT_EQ(box.Text(), QString());
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(ControlsTest, CheckComboAutoWidthFitsTheLongestText)
{
    TvyCheckComboBox box;
    box.resize(100, 24);
    box.AddItem(QStringLiteral("一个名字很长很长很长很长的交易对手方"), QStringLiteral("A1"));
    // Set while the list is closed, since the width is worked out when it drops down. That is why
    // the test closes and reopens it after switching the option off.
    box.SetDropDownAutoWidth(true);
    box.DropDown();
    EXPECT_GT(box.PopupList()->window()->width(), 100);
    box.CloseUp();
    box.SetDropDownAutoWidth(false);
    box.DropDown();
    // Without auto width the list is exactly as wide as the box, which was resized to 100 above.
    EXPECT_EQ(box.PopupList()->window()->width(), 100);
    box.CloseUp();
}

// The line never cuts a text without saying so: it grows with its entries up to a limit, then
// shows a count or an elided text, with everything in the tooltip.
TEST_F(ControlsTest, CheckComboLineFitsItsEntriesAndTellsTheRest)
{
    TvyCheckComboBox box;
    box.setToolTip(QStringLiteral("交易对手方"));
    const QString longName = QStringLiteral("云杉证券股份有限公司上海分公司");
    box.AddItem(longName, QStringLiteral("A1"));
    box.AddItem(QStringLiteral("白鹭证券"), QStringLiteral("B2"));
    // The hint must exceed the bare text width, because the frame and the drop-down button need
    // room as well.
    EXPECT_GT(box.sizeHint().width(), box.fontMetrics().horizontalAdvance(longName));
    // Eighty wide characters would ask for far more than the limit, so this entry shows that the
    // growth stops.
    box.AddItem(QString(80, QChar(0x957f)), QStringLiteral("C3"));
    EXPECT_LT(box.sizeHint().width(), 400) << "a sensible limit";

    box.SetValue(QStringLiteral("A1,B2"));
    // Half the long name's width cannot hold even the first of the two texts, so the line falls
    // back to the count. With a single choice there is nothing to count, and the text is elided
    // instead.
    const int narrow = box.fontMetrics().horizontalAdvance(longName) / 2;
    EXPECT_EQ(box.ShownText(narrow), QStringLiteral("已选 2 个"));
    EXPECT_EQ(box.ShownText(4000), box.Text());
    box.SetValue(QStringLiteral("A1"));
    EXPECT_TRUE(box.ShownText(narrow).endsWith(QChar(0x2026))) << "one text is elided";

    box.resize(60, box.sizeHint().height());
    box.show();
    // Sent directly, so the test depends on neither the mouse position nor the tooltip delay. The
    // result joins the box's own hint with the full text that 60 pixels cannot show.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&box, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("交易对手方：") + longName);
    // The tooltip is shared by the whole application and would otherwise stay up into the next
    // test.
    QToolTip::hideText();
}

TEST_F(ControlsTest, CheckComboListTicksAllOrNone)
{
    TvyCheckComboBox box;
    for (const char *code : {"1", "2", "3"})
        box.AddItem(QString::fromLatin1(code), QString::fromLatin1(code));
    int changes = 0;
    box.OnChange = [&changes] { ++changes; };
    box.SetValue(QStringLiteral("2"));
    box.DropDown();
    auto *all = box.findChild<QToolButton *>(QStringLiteral("btnSelectAll"));
    auto *none = box.findChild<QToolButton *>(QStringLiteral("btnSelectNone"));
    ASSERT_TRUE(all && none);
    // Asks whether the button would show inside the list's own window, so the answer does not
    // depend on other windows.
    EXPECT_TRUE(all->isVisibleTo(box.PopupList()->window()));
    all->click();
    // Value follows the ticks at once, while OnChange waits: going from "2" to "1,2,3" to nothing
    // is reported as one change after CloseUp.
    EXPECT_EQ(box.Value(), QStringLiteral("1,2,3"));
    EXPECT_EQ(box.PopupList()->item(0)->checkState(), Qt::Checked);
    none->click();
    EXPECT_EQ(box.Value(), QString());
    box.CloseUp();
    EXPECT_EQ(changes, 1) << "one change when the list closes";

    TvyComboBook single;
    single.DropDown();
    EXPECT_FALSE(single.findChild<QToolButton *>(QStringLiteral("btnSelectAll"))
                     ->isVisibleTo(single.PopupList()->window()))
        << "a single choice has nothing to tick all";
    single.CloseUp();
}

TEST_F(ControlsTest, ValueComboSelectsByValue)
{
    TvyComboBoxValue box;
    box.AddItemValue(QStringLiteral("权利方"), QStringLiteral("1"));
    box.AddItemValue(QStringLiteral("义务方"), QStringLiteral("2"));
    EXPECT_EQ(box.ItemIndex(), -1); // adding selects nothing
    EXPECT_EQ(box.Value(), QString());

    box.SetValue(QStringLiteral("2"));
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.Value(), QStringLiteral("2"));
    // An unknown value clears the selection instead of leaving the earlier "2" in place, so Value
    // does not report a code that was never assigned.
    box.SetValue(QStringLiteral("9"));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Value(), QString());

    // Fills the second list as well, so that the checks after Clear prove both lists are emptied.
    box.AddItemValue2(QStringLiteral("权利方"), QStringLiteral("1"));
    box.Clear();
    EXPECT_TRUE(box.Items().isEmpty());
    EXPECT_TRUE(box.Items2().isEmpty());
    EXPECT_TRUE(box.Values2().isEmpty());
}

TEST_F(ControlsTest, ValueComboAutoFilterOffersMatchingCaptionsOfTheSecondList)
{
    TvyComboBoxValue box;
    // Typed text goes through key events, which take ASCII only.
    const QStringList names{"Huatai Securities", "Citic Securities", "Merchants Bank"};
    const QStringList codes{"HT", "ZX", "ZS"};
    // Both lists get the same entries: the filter searches the second one, and the picked caption
    // must lead back to a code of the first.
    for (int i = 0; i < names.size(); ++i) {
        box.AddItemValue(names[i], codes[i]);
        box.AddItemValue2(names[i], codes[i]);
    }
    box.SetItemIndex(0);
    box.SetAutoFilter(true);
    QSignalSpy changes(&box, &TvyComboBoxValue::Changed);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_TRUE(box.isEditable());
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("Huatai Securities"));

    box.lineEdit()->clear();
    // Matches inside the caption and ignores case: "SEC" finds "Securities" in two of the three
    // names, and "Merchants Bank" drops out.
    QTest::keyClicks(box.lineEdit(), QStringLiteral("SEC"));
    QCompleter *completer = box.completer();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->completionCount(), 2);
    // Rows count within the matches, so row 1 is the second match, Citic Securities, not the
    // second item by luck of its index.
    completer->setCurrentRow(1);
    QAbstractItemView *popup = completer->popup();
    // Copies the completer's row to the popup, because Return picks the popup's current entry.
    popup->setCurrentIndex(completer->currentIndex());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(box.Value(), QStringLiteral("ZX"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("Citic Securities"));
    EXPECT_EQ(changes.count(), 1);

    // Leaving a text that is no caption brings the chosen caption back.
    box.lineEdit()->setText(QStringLiteral("nobody"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("Citic Securities"));
    EXPECT_EQ(box.Value(), QStringLiteral("ZX"));
    EXPECT_EQ(changes.count(), 1);

    // Switching the filter off makes the box a plain list again, and the choice has to survive
    // that.
    box.SetAutoFilter(false);
    EXPECT_FALSE(box.isEditable());
    EXPECT_EQ(box.Value(), QStringLiteral("ZX"));
}

TEST_F(ControlsTest, PickerTickBoxMeansNoDate)
{
    TvyfDateTimePicker picker;
    EXPECT_TRUE(picker.Checked());
    EXPECT_FALSE(picker.CheckBox()->isVisibleTo(&picker));
    // The picker holds a date only: the time 15:30 is cut to midnight.
    picker.SetDateTime(QDateTime(QDate(2024, 3, 5), QTime(15, 30)));
    EXPECT_EQ(picker.DateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(picker.text(), QStringLiteral("2024-03-05"));

    // An invalid value unticks the box and also brings the tick box into view, so the user can see
    // that there is no date. The last date stays underneath, ready for when the box is ticked
    // again.
    picker.SetDateTime(QDateTime()); // a missing date is not shown as one
    EXPECT_FALSE(picker.Checked());
    EXPECT_TRUE(picker.ShowCheckbox());
    EXPECT_EQ(picker.Date(), QDate(2024, 3, 5));

    // Hiding the tick box has to tick it, or the picker would be without a date with nothing on
    // screen to show or undo it.
    picker.SetShowCheckbox(false);
    EXPECT_TRUE(picker.Checked());
}

// Program assignments never fire OnChange; each user change fires it once.
TEST_F(ControlsTest, ChangeFiresForUserChangesOnly)
{
    // make builds the control, program assigns values and must fire nothing, user acts on the
    // control and must fire userChanges times. valueAfter is compared with the text from valueOf.
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
        std::function<void(QWidget *)> program;
        std::function<void(QWidget *)> user;
        int userChanges;
        QString valueAfter;
    };
    auto book = [](bool multi) {
        // Captures multi by value, since the parameter is gone by the time the returned function
        // runs.
        return [multi]() -> QWidget * {
            auto *box = new TvyComboBook;
            box->SetMultiSelect(multi);
            box->SetShowEditButton(true);
            return box;
        };
    };
    auto checkCombo = []() -> QWidget * {
        auto *box = new TvyCheckComboBox;
        box->AddItem("A", "A1");
        box->AddItem("B", "B2");
        box->AddItem("C", "C3");
        return box;
    };
    auto valueCombo = []() -> QWidget * {
        auto *box = new TvyComboBoxValue;
        box->AddItemValue("A", "1");
        box->AddItemValue("B", "2");
        return box;
    };
    auto picker = []() -> QWidget * {
        auto *p = new TvyfDateTimePicker;
        p->SetDate(QDate(2024, 1, 31));
        return p;
    };
    auto valueOf = [](QWidget *w) {
        if (auto *box = qobject_cast<TvyCustomComboBox *>(w))
            return box->Value();
        if (auto *combo = qobject_cast<TvyComboBoxValue *>(w))
            return combo->Value();
        auto *p = static_cast<TvyfDateTimePicker *>(w);
        return p->Checked() ? p->Date().toString(Qt::ISODate) : QStringLiteral("unticked");
    };
    // These three casts are unchecked, so the steps of a case must match the control that its make
    // builds.
    auto custom = [](QWidget *w) { return static_cast<TvyCustomComboBox *>(w); };
    auto values = [](QWidget *w) { return static_cast<TvyComboBoxValue *>(w); };
    auto dates = [](QWidget *w) { return static_cast<TvyfDateTimePicker *>(w); };

    const Case cases[] = {
        {"book ticks two sets in one drop-down", book(true),
         [&](QWidget *w) { custom(w)->SetValue("3,9"); },
         [&](QWidget *w) {
             // Starts at "3,9": the click on row 0 unticks 3, the click on row 1 ticks 7. Two
             // clicks, but one change when Return closes the list.
             custom(w)->DropDown();
             clickRow(*custom(w), 0);
             clickRow(*custom(w), 1);
             QTest::keyClick(custom(w)->PopupList(), Qt::Key_Return);
         },
         1, "7,9"},
        {"book ticks and unticks: no change", book(true), [&](QWidget *w) { custom(w)->SetValue(""); },
         [&](QWidget *w) {
             // The click ticks row 2 and makes it current, so Space unticks the same row. The
             // choice ends where it began, and closing reports nothing.
             custom(w)->DropDown();
             clickRow(*custom(w), 2);
             QTest::keyClick(custom(w)->PopupList(), Qt::Key_Space);
             QTest::keyClick(custom(w)->PopupList(), Qt::Key_Escape);
         },
         0, ""},
        {"book single choice by click", book(false), [&](QWidget *w) { custom(w)->SetValue("3"); },
         [&](QWidget *w) {
             QTest::mouseClick(static_cast<TvyComboBook *>(w)->findChild<QWidget *>("EditButton"), Qt::LeftButton);
             // The lambda returns nothing, so a failed ASSERT leaves just the lambda and the loop
             // below still checks its counts.
             ASSERT_TRUE(custom(w)->DroppedDown());
             clickRow(*custom(w), 1);
             EXPECT_FALSE(custom(w)->DroppedDown());
         },
         1, "7"},
        {"book single choice stepped with Down twice", book(false), [&](QWidget *w) { custom(w)->SetValue("7"); },
         [&](QWidget *w) {
             QTest::keyClick(w, Qt::Key_Down);
             QTest::keyClick(w, Qt::Key_Down);
         },
         1, "9"}, // from 7 to 9, then at the end: no further change
        {"book assigned by the program while dropped down", book(true),
         [&](QWidget *w) { custom(w)->SetValue("3,9"); },
         [&](QWidget *w) {
             // The list was opened on "3,9". Closing it must neither write those ticks back over
             // the assigned 7 nor take the assignment for a user's change.
             custom(w)->DropDown();
             custom(w)->SetValue("7");
             QTest::keyClick(custom(w)->PopupList(), Qt::Key_Escape);
         },
         0, "7"},
        {"check combo ticked with Space", checkCombo, [&](QWidget *w) { custom(w)->SetValue("A1,C3"); },
         [&](QWidget *w) {
             QTest::keyClick(w, Qt::Key_F4);
             // Space toggles the current row, which is the first one here: A1 goes and C3 remains.
             QTest::keyClick(custom(w)->PopupList(), Qt::Key_Space);
             QTest::keyClick(custom(w)->PopupList(), Qt::Key_Return);
         },
         1, "C3"},
        {"check combo cleared with Delete", checkCombo, [&](QWidget *w) { custom(w)->SetValue("B2"); },
         [&](QWidget *w) {
             custom(w)->SetValue("B2");
             QTest::keyClick(w, Qt::Key_Delete);
         },
         1, ""},
        {"value combo stepped with Down", valueCombo, [&](QWidget *w) { values(w)->SetValue("2"); },
         [&](QWidget *w) {
             // An assignment within the user step; it must stay silent as well, so that the one
             // change comes from the first Down.
             values(w)->SetItemIndex(0);
             QTest::keyClick(w, Qt::Key_Down);
             QTest::keyClick(w, Qt::Key_Down); // already on the last: no change
         },
         1, "2"},
        {"picker date stepped with Up", picker, [&](QWidget *w) { dates(w)->SetDate(QDate(2023, 5, 1)); },
         [&](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }, 1, "2024-05-01"},
        {"picker day typed", picker, [&](QWidget *w) { dates(w)->SetDate(QDate(2024, 1, 31)); },
         [&](QWidget *w) {
             // The two keys of "25" make one change; the day 2 in between must not be reported as
             // a date of its own.
             w->setFocus();
             dates(w)->setSelectedSection(QDateTimeEdit::DaySection);
             QTest::keyClicks(w, "25");
         },
         1, "2024-01-25"},
        {"picker day clicked in the calendar", picker, [&](QWidget *w) { dates(w)->SetDate(QDate(2024, 1, 31)); },
         [&](QWidget *w) {
             // Eight pixels from the right edge is on the drop-down button. At the width of 160
             // set below, that is x = 152.
             QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 8, w->height() / 2));
             clickCalendarDay(*dates(w), 10);
             EXPECT_FALSE(dates(w)->calendarWidget()->isVisible());
         },
         1, "2024-01-10"},
        {"picker unticked and ticked", picker,
         [&](QWidget *w) {
             // The tick box has to be shown before it is unticked, because without it the picker
             // counts as ticked.
             dates(w)->SetShowCheckbox(true);
             dates(w)->SetChecked(false);
         },
         [&](QWidget *w) {
             // The click ticks the box and Space unticks it again. Both are changes of their own,
             // hence 2, although the end state equals the start.
             QTest::mouseClick(dates(w)->CheckBox(), Qt::LeftButton);
             QTest::keyClick(w, Qt::Key_Space);
         },
         2, "unticked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget(c.make());
        int fired = 0;
        // OnChange is a member of separate classes with no shared base used here, so the counter
        // is attached by type.
        if (auto *box = qobject_cast<TvyCustomComboBox *>(widget.get()))
            box->OnChange = [&] { ++fired; };
        else if (auto *combo = qobject_cast<TvyComboBoxValue *>(widget.get()))
            combo->OnChange = [&] { ++fired; };
        else
            static_cast<TvyfCommonCalendar *>(widget.get())->OnChange = [&] { ++fired; };
        widget->resize(160, 24);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));

        c.program(widget.get());
        // Checked between the two steps, so a wrongly reported assignment cannot be mistaken for a
        // user's change.
        EXPECT_EQ(fired, 0);
        c.user(widget.get());
        EXPECT_EQ(fired, c.userChanges);
        EXPECT_EQ(valueOf(widget.get()), c.valueAfter);
    }
}

// A date is typed in one go in the usual forms, from the whole text selected (a click or Tab
// into the box) or from its first section; text that is no date is refused by name and the
// box keeps its date.
TEST_F(ControlsTest, PickerTakesATypedDateInOneGo)
{
    TestKit::MessageBoxRecorder boxes;
    QWidget window;
    auto *picker = new TvyfDateTimePicker(&window);
    // A second control that can take the focus, since leaving the picker is one of the ways to
    // finish a typed date.
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // Waits for an active window, not just a visible one, because the test depends on focus moving
    // between the two controls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy changes(picker, &TvyfCommonCalendar::Changed);
    struct Case
    {
        QString typed;
        QDate date; // invalid: refused
    };
    // The refused texts fail in different ways: 30 February does not exist, 20261301 has month 13,
    // and "2026" is a year alone.
    const Case cases[] = {
        {QStringLiteral("20260901"), QDate(2026, 9, 1)},
        {QStringLiteral("2026-09-01"), QDate(2026, 9, 1)},
        {QStringLiteral("2026/9/1"), QDate(2026, 9, 1)},
        {QStringLiteral("2026.12.31"), QDate(2026, 12, 31)},
        {QStringLiteral("2026-2-30"), QDate()},
        {QStringLiteral("20261301"), QDate()},
        {QStringLiteral("2026"), QDate()},
    };
    for (const bool wholeSelected : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed.toStdString() + (wholeSelected ? " over the whole text" : " from the year"));
            picker->SetDate(QDate(2024, 5, 6));
            changes.clear();
            boxes.Clear();
            // Moves the focus away and back, so that each round enters the picker afresh, as with
            // Tab.
            other->setFocus();
            picker->setFocus(Qt::TabFocusReason);
            if (wholeSelected)
                picker->selectAll();
            QTest::keyClicks(picker, c.typed);
            // Tries both ways to finish the input: leaving the box when the whole text was
            // selected, Return when typing began at the year.
            if (wholeSelected)
                other->setFocus();
            else
                QTest::keyClick(picker, Qt::Key_Return);
            if (c.date.isValid()) {
                EXPECT_EQ(picker->Date(), c.date);
                EXPECT_EQ(changes.count(), 1);
                EXPECT_EQ(boxes.Count(), 0);
                EXPECT_EQ(picker->text(), c.date.toString(QStringLiteral("yyyy-MM-dd")));
            } else {
                // A refusal restores the old date and text and takes the focus back, even when the
                // other control had just received it.
                EXPECT_EQ(picker->Date(), QDate(2024, 5, 6));
                EXPECT_EQ(changes.count(), 0);
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_EQ(boxes.Last().Text, QStringLiteral("“%1”不是有效的日期，请按 20260901、2026-09-01 或 2026/9/1 的样子输入。").arg(c.typed));
                EXPECT_EQ(boxes.Last().Flags, 48);
                EXPECT_EQ(picker->text(), QStringLiteral("2024-05-06"));
                EXPECT_TRUE(picker->hasFocus()) << "back in the box to type again";
            }
        }
    }

    // Backspace takes a typed character back; Escape drops the typed text.
    boxes.Clear();
    picker->SetDate(QDate(2024, 5, 6));
    picker->setFocus(Qt::TabFocusReason);
    picker->selectAll();
    // Backspace leaves 202609, and the 01 typed next completes 20260901. Had the keys gone into
    // single sections, the date would differ.
    QTest::keyClicks(picker, QStringLiteral("2026093"));
    QTest::keyClick(picker, Qt::Key_Backspace);
    QTest::keyClicks(picker, QStringLiteral("01"));
    other->setFocus();
    EXPECT_EQ(picker->Date(), QDate(2026, 9, 1));
    picker->setFocus(Qt::TabFocusReason);
    picker->selectAll();
    QTest::keyClicks(picker, QStringLiteral("1999"));
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_EQ(picker->text(), QStringLiteral("2026-09-01"));
    // Tab after a whole date leaves the box instead of walking its sections.
    picker->selectAll();
    QTest::keyClicks(picker, QStringLiteral("20261231"));
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(picker->Date(), QDate(2026, 12, 31));
    EXPECT_TRUE(other->hasFocus());
    picker->setFocus(Qt::TabFocusReason);
    // A section still takes its own digits.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, QStringLiteral("15"));
    other->setFocus();
    EXPECT_EQ(picker->Date(), QDate(2026, 12, 15));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(ControlsTest, ReadOnlyControlsRefuseTheUser)
{
    // The values are assigned before the controls become read-only, so the checks at the end
    // compare with a known state.
    TvyComboBook book;
    book.SetValue("3");
    book.SetReadOnly(true);
    TvyComboBoxValue combo;
    combo.AddItemValue("A", "1");
    combo.AddItemValue("B", "2");
    combo.SetItemIndex(0);
    combo.SetReadOnly(true);
    TvyfDateTimePicker picker;
    picker.SetDate(QDate(2024, 1, 31));
    picker.SetShowCheckbox(true);
    picker.SetReadOnly(true);
    int fired = 0;
    // One counter serves all three controls, so a single 0 at the end covers them together.
    book.OnChange = combo.OnChange = picker.OnChange = [&] { ++fired; };
    for (QWidget *w : {static_cast<QWidget *>(&book), static_cast<QWidget *>(&combo), static_cast<QWidget *>(&picker)}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // These are inputs that change editable controls in the tests above: Down steps, Space
        // toggles, Delete clears, and a click near the right edge opens the list.
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Space);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 5, w->height() / 2));
    }
    // The tick box is a widget of its own, so clicks on the picker do not reach it and it needs a
    // separate try.
    QTest::mouseClick(picker.CheckBox(), Qt::LeftButton);
    EXPECT_FALSE(book.DroppedDown());
    EXPECT_EQ(book.Value(), QStringLiteral("3"));
    EXPECT_EQ(combo.Value(), QStringLiteral("1"));
    EXPECT_FALSE(combo.view()->isVisible());
    EXPECT_EQ(picker.Date(), QDate(2024, 1, 31));
    EXPECT_TRUE(picker.Checked());
    EXPECT_EQ(fired, 0);
}

} // namespace
