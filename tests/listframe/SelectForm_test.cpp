#include "BaseListFrame_Select.h"
#include "Base_ListFrame.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TCurrencyEdit.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"
#include "TVariantList.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "WaitFormRecorder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// --- Matching -------------------------------------------------------------------------------

TEST(MatchCondition, FollowsTheConditionTable)
{
    struct Case
    {
        const char *value;
        const char *field;
        const char *code;
        bool date;
        bool passes;
    };
    const Case cases[] = {
        {"abc", "", "99", false, true},
        {"", "xyz", "99", false, true},
        {"A", "A", "0", false, true},
        {" A ", "A  ", "0", false, true},
        {"a", "A", "0", false, false},
        {"", "", "0", false, true},
        {"A", "B", "1", false, true},
        {"A", "A", "1", false, false},
        {"AB", "ABC", "2", false, true},
        {"BC", "ABC", "2", false, false},
        {"", "ABC", "2", false, false},
        {"BC", "ABC", "3", false, true},
        {"AB", "ABC", "3", false, false},
        {"", "ABC", "3", false, true},
        {"B", "ABC", "4", false, true},
        {"b", "ABC", "4", false, false},
        {"", "ABC", "4", false, false},
        {"D", "ABC", "5", false, true},
        {"B", "ABC", "5", false, false},
        {"", "ABC", "5", false, true},
        {"5", "6", "6", false, true},
        {"5", "5", "6", false, false},
        {"10", "9", "6", false, false},
        {"-1.5", "-1", "6", false, true},
        {"", "6", "6", false, false},
        {"1,000", "2000", "6", false, false},
        {"5", "abc", "6", false, false},
        {"5", "4", "7", false, true},
        {"5", "6", "7", false, false},
        {"5", "", "7", false, false},
        {"2024-01-31", "2024-01-31", "0", true, true},
        {"2024-01-31", "20240131", "0", true, true},
        {"2024-01-31", "2024-01-31", "0", false, true},
        {"2024-01-01", "2024-01-31", "6", true, true},
        {"2024-02-01", "2024-01-31", "6", true, false},
        {"2024-02-01", "2024-01-31", "7", true, true},
        {"2024-01-01", "2024-01-31", "6", false, false},
        {"", "", "0", true, true},
        {"", "2024-01-31", "0", true, false},
        {"A", "A", "8", false, false},
        {"A", "A", "", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MatchCondition(QString::fromUtf8(c.value), QString::fromUtf8(c.field), QString::fromUtf8(c.code), c.date),
                  c.passes)
            << "value \"" << c.value << "\" field \"" << c.field << "\" code " << c.code << " date " << c.date;
    }
}

TEST(MatchPickList, ListsTheCodesWhoseTextsPassInPickListOrder)
{
    TDBGridEh grid;
    grid.Columns().Add()->SetFieldName(QStringLiteral("l_bh"));
    TColumnEh *book = grid.Columns().Add();
    book->SetFieldName(QStringLiteral("l_ztbh"));
    book->SetKeyList({QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("2")});
    book->SetPickList({QStringLiteral("一号基金"), QStringLiteral("十一号基金"), QStringLiteral("二号基金")});
    struct Case
    {
        QString value;
        const char *code;
        QString codes;
    };
    const Case cases[] = {
        {QStringLiteral("一号"), "4", QStringLiteral("1;11;")},
        {QStringLiteral("一号基金"), "0", QStringLiteral("1;")},
        {QStringLiteral("一号"), "5", QStringLiteral("2;")},
        {QStringLiteral("十"), "2", QStringLiteral("11;")},
        {QString(), "4", QString()},
        {QString(), "99", QStringLiteral("1;11;2;")},
        {QStringLiteral("三号"), "4", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchPickList(&grid, 1, c.value, QString::fromLatin1(c.code)), c.codes)
            << c.value.toStdString() << " " << c.code;
}

// --- The dialog ------------------------------------------------------------------------------

// The user's choice of an item, which (unlike the program's) runs the row's change handler.
void pick(TvyComboBoxValue *combo, const QString &caption)
{
    const int index = combo->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

void pickCondition(TSelectForm &form, int row, const QString &caption)
{
    const int index = form.tj(row)->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    form.tj(row)->SetItemIndex(index);
}

QStringList visibleRowControls(const TSelectForm &form)
{
    QStringList names;
    for (int row = 1; row <= TSelectForm::MaxRows; ++row) {
        for (const QWidget *control : {static_cast<QWidget *>(form.zd(row)), static_cast<QWidget *>(form.tj(row)),
                                       static_cast<QWidget *>(form.Edit(row)), static_cast<QWidget *>(form.cEdit(row)),
                                       static_cast<QWidget *>(form.dEdit(row))}) {
            if (control->isVisibleTo(form.PanelMiddle()))
                names << control->objectName();
        }
    }
    return names;
}

TEST(SelectForm, BuiltAsDesigned)
{
    TestKit::ScriptedHost host;
    TSelectForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("筛选条件设置"));
    EXPECT_EQ(form.PanelMiddle()->objectName(), QStringLiteral("PanelMiddle"));
    EXPECT_EQ(form.ToolButton1()->objectName(), QStringLiteral("ToolButton1"));
    EXPECT_EQ(form.ToolButton1()->text(), QStringLiteral("新增筛选项"));
    EXPECT_EQ(form.ToolButton1()->geometry(), QRect(302, 5, 75, 25));
    EXPECT_TRUE(form.ToolButton1()->isEnabled());
    EXPECT_EQ(form.RowCount(), 1);
    EXPECT_EQ(form.height(), 150);
    EXPECT_FALSE(form.LabelDesc()->isVisibleTo(&form));
    EXPECT_TRUE(form.LabelTitle()->isVisibleTo(&form));
    EXPECT_TRUE(form.BBtnOK()->isVisibleTo(&form));
    EXPECT_TRUE(form.BBtnCancel()->isVisibleTo(&form));
    EXPECT_EQ(visibleRowControls(form), QStringList({QStringLiteral("zd1"), QStringLiteral("tj1"), QStringLiteral("Edit1")}));

    for (int row = 1; row <= TSelectForm::MaxRows; ++row) {
        const int top = 40 + 30 * (row - 1);
        const QString n = QString::number(row);
        const struct
        {
            QWidget *control;
            QString name;
            int left;
            int width;
        } controls[] = {
            {form.zd(row), QStringLiteral("zd") + n, 22, 114},
            {form.tj(row), QStringLiteral("tj") + n, 150, 73},
            {form.Edit(row), QStringLiteral("Edit") + n, 237, 129},
            {form.cEdit(row), QStringLiteral("cEdit") + n, 237, 129},
            {form.dEdit(row), QStringLiteral("dEdit") + n, 237, 129},
        };
        for (const auto &c : controls) {
            EXPECT_EQ(c.control->objectName(), c.name);
            EXPECT_EQ(c.control->x(), c.left) << c.name.toStdString();
            EXPECT_EQ(c.control->y(), top) << c.name.toStdString();
            EXPECT_EQ(c.control->width(), c.width) << c.name.toStdString();
            EXPECT_TRUE(c.control->font().families().contains(QStringLiteral("SimSun"))) << c.name.toStdString();
            EXPECT_EQ(c.control->font().pixelSize(), 12) << c.name.toStdString();
        }
        EXPECT_EQ(form.zd(row)->maxVisibleItems(), 16);
        EXPECT_EQ(form.tj(row)->maxVisibleItems(), 16);
        EXPECT_EQ(form.cEdit(row)->DisplayFormat(), QStringLiteral(",0.00;-,0.00"));
        EXPECT_EQ(form.cEdit(row)->MaxLength(), 21);
        EXPECT_TRUE(form.cEdit(row)->FormatOnEditing());
        EXPECT_TRUE(form.dEdit(row)->calendarPopup());
        EXPECT_EQ(form.dEdit(row)->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    }
}

class SelectFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetAccountDate(QDate(2024, 3, 15));
        form.AddField(QStringLiteral("名称"), QStringLiteral("vc_name"), TSelectForm::KindString);
        form.AddField(QStringLiteral("金额"), QStringLiteral("en_je"), TSelectForm::KindNumber);
        form.AddField(QStringLiteral("日期"), QStringLiteral("d_rq"), TSelectForm::KindDate);
        form.SetupConditionRow(1);
    }

    TestKit::ScriptedHost host;
    TSelectForm form;
};

TEST_F(SelectFormTest, AddButtonAddsRowsUpToTenEachThirtyPixelsTaller)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.height(), 150);
    for (int row = 2; row <= TSelectForm::MaxRows; ++row) {
        ASSERT_TRUE(form.ToolButton1()->isEnabled()) << row;
        const int height = form.height();
        const int top = form.y();
        QTest::mouseClick(form.ToolButton1(), Qt::LeftButton);
        EXPECT_EQ(form.RowCount(), row);
        EXPECT_EQ(form.height(), height + 30) << row;
        EXPECT_EQ(form.y(), top - 15) << row;
        EXPECT_TRUE(form.zd(row)->isVisible()) << row;
        EXPECT_TRUE(form.tj(row)->isVisible()) << row;
        EXPECT_TRUE(form.Edit(row)->isVisible()) << row;
        EXPECT_EQ(form.zd(row)->ItemIndex(), 0) << row;
        EXPECT_EQ(form.tj(row)->Value(), QStringLiteral("0")) << row;
    }
    EXPECT_EQ(form.height(), 150 + 9 * 30);
    EXPECT_FALSE(form.ToolButton1()->isEnabled());
    EXPECT_TRUE(form.zd(TSelectForm::MaxRows)->geometry().bottom() < form.PanelMiddle()->height())
        << "the tenth row fits";
}

TEST_F(SelectFormTest, FieldKindChoosesConditionsAndEditor)
{
    struct Case
    {
        QString field;
        QStringList captions;
        QStringList codes;
        const QWidget *editor;
    };
    const Case cases[] = {
        {QStringLiteral("金额"),
         {QString(), QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("大于"), QStringLiteral("小于")},
         {QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("7")},
         form.cEdit(2)},
        {QStringLiteral("日期"),
         {QString(), QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("大于"), QStringLiteral("小于")},
         {QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("7")},
         form.dEdit(2)},
        {QStringLiteral("名称"),
         {QString(), QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("开头是"), QStringLiteral("结尾是"),
          QStringLiteral("包含"), QStringLiteral("不包含")},
         {QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
          QStringLiteral("4"), QStringLiteral("5")},
         form.Edit(2)},
    };
    form.ToolButton1Click();
    for (const Case &c : cases) {
        form.dEdit(2)->SetDate(QDate(2020, 1, 1));
        form.dEdit(2)->SetChecked(false);
        pick(form.zd(2), c.field);
        EXPECT_EQ(form.tj(2)->Items(), c.captions) << c.field.toStdString();
        EXPECT_EQ(form.tj(2)->Values(), c.codes) << c.field.toStdString();
        EXPECT_EQ(form.tj(2)->ItemIndex(), 1) << c.field.toStdString();
        for (const QWidget *editor : {static_cast<QWidget *>(form.Edit(2)), static_cast<QWidget *>(form.cEdit(2)),
                                      static_cast<QWidget *>(form.dEdit(2))})
            EXPECT_EQ(editor->isVisibleTo(&form), editor == c.editor)
                << c.field.toStdString() << " " << editor->objectName().toStdString();
    }
    pick(form.zd(2), QStringLiteral("日期"));
    EXPECT_EQ(form.dEdit(2)->Date(), QDate(2024, 3, 15)) << "the accounting date";
    EXPECT_TRUE(form.dEdit(2)->ShowCheckbox());
    EXPECT_TRUE(form.dEdit(2)->Checked());
    EXPECT_EQ(form.tj(1)->Values().size(), 7) << "row 1 keeps its own conditions";
}

// --- Finds through a list ------------------------------------------------------------------

const QVector<TFieldDef> kFields = {
    {QStringLiteral("l_bh"), TFieldType::ftInteger},
    {QStringLiteral("vc_name"), TFieldType::ftString, 40},
    {QStringLiteral("en_je"), TFieldType::ftBCD, 0, 18, 2},
    {QStringLiteral("d_rq"), TFieldType::ftDate},
    {QStringLiteral("l_ztbh"), TFieldType::ftInteger},
    {QStringLiteral("en_sl"), TFieldType::ftFloat},
    {QStringLiteral("l_check"), TFieldType::ftInteger},
    {QStringLiteral("vc_llr"), TFieldType::ftString, 20},
};

// Records 1 to 6: name, amount, date, account set, quantity, tick, user.
const QVector<QVariantList> kRows = {
    {1, QStringLiteral("甲方A"), QStringLiteral("1234.50"), QDate(2024, 1, 31), 1, 100000000.0, 0, QStringLiteral("A1")},
    {2, QStringLiteral("乙方A"), QStringLiteral("10.00"), QDate(2024, 2, 1), 11, 0.5, 1, QStringLiteral("BA1")},
    {3, QStringLiteral("甲方B"), QStringLiteral("-5.00"), QVariant(), 2, 3.0, 0, QStringLiteral("A1")},
    {4, QStringLiteral("乙方B"), QStringLiteral("1234.50"), QDate(2024, 1, 31), 11, 2.0, 1, QStringLiteral("BA1")},
    {5, QStringLiteral("丙方A"), QStringLiteral("0.00"), QDate(2023, 12, 31), 1, 1.0, 0, QStringLiteral("A1")},
    {6, QString(), QVariant(), QDate(2024, 3, 1), 99, QVariant(), 1, QString()},
};
const QVector<int> kAll = {1, 2, 3, 4, 5, 6};

using TFill = std::function<void(TSelectForm &form)>;

// A list as the business lists build one; its grid offers every column but the hidden one,
// the tick column and the one without a field.
class FindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.dsData->SetDataSet(&ado);
        addColumn(QStringLiteral("l_bh"), QStringLiteral("编号"));
        addColumn(QStringLiteral("vc_name"), QStringLiteral("名称"));
        addColumn(QStringLiteral("en_je"), QStringLiteral("金额"));
        addColumn(QStringLiteral("d_rq"), QStringLiteral("日期"));
        TColumnEh *book = addColumn(QStringLiteral("l_ztbh"), QStringLiteral("账套"));
        book->SetKeyList({QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("2")});
        book->SetPickList({QStringLiteral("一号基金"), QStringLiteral("十一号基金"), QStringLiteral("二号基金")});
        addColumn(QStringLiteral("en_sl"), QStringLiteral("数量"));
        addColumn(QStringLiteral("l_check"), QStringLiteral("选中"))->SetCheckboxes(true);
        TColumnEh *user = addColumn(QStringLiteral("vc_llr"), QStringLiteral("录入人"));
        user->SetKeyList({QStringLiteral("A1"), QStringLiteral("BA1")});
        user->SetPickList({QStringLiteral("张三"), QStringLiteral("李四")});
        addColumn(QStringLiteral("vc_none"), QStringLiteral("无此字段"));
        addColumn(QStringLiteral("l_bh"), QStringLiteral("隐藏"))->SetVisible(false);
        frame.SetLookField(QStringLiteral("l_bh"));
        frame.SetOnRefresh([this](TADODataSet *&) { ado.SetRecordset(TestKit::MakeRecordSet(kFields, kRows)); });
        frame.RefreshCurrent();
        host.ClearCalls();
    }

    TColumnEh *addColumn(const QString &field, const QString &caption)
    {
        TColumnEh *column = frame.DBGridEh1->Columns().Add();
        column->SetFieldName(field);
        column->Title().SetCaption(caption);
        return column;
    }

    // Runs the find; the dialog is filled as the user would and closed with OK or Cancel.
    QVector<int> find(const TFill &fill, bool confirm = true)
    {
        modal.Queue([&](QDialog &dialog) {
            auto *form = qobject_cast<TSelectForm *>(&dialog);
            if (!form) {
                ADD_FAILURE() << "not the find dialog";
                return int(mrCancel);
            }
            seenHeight = form->height();
            seenCentreOffset = form->frameGeometry().center() - form->screen()->availableGeometry().center();
            fill(*form);
            QTest::mouseClick(confirm ? form->BBtnOK() : form->BBtnCancel(), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_TRUE(frame.acFind->Execute());
        return keys();
    }

    QVector<int> keys()
    {
        QVector<int> keys;
        TADODataSet copy;
        copy.SetRecordset(ado.Recordset()->Clone(true));
        for (copy.First(); !copy.Eof(); copy.Next())
            keys << copy.FieldByName(QStringLiteral("l_bh"))->AsInteger();
        return keys;
    }

    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    TestKit::ModalScript modal;
    TestKit::WaitFormRecorder wait;
    TBaseListFrame frame;
    TADODataSet ado;
    int seenHeight = 0;
    QPoint seenCentreOffset;
};

TEST_F(FindTest, OffersTheVisibleBoundColumnsWithTheirKinds)
{
    QStringList captions;
    QStringList fields;
    QStringList kinds;
    find([&](TSelectForm &form) {
        captions = form.zd(1)->Items();
        fields = form.zd(1)->Values();
        kinds = form.FieldKinds();
        for (int row = 1; row <= TSelectForm::MaxRows; ++row)
            EXPECT_EQ(form.zd(row)->Items(), captions) << row;
        EXPECT_EQ(form.zd(10)->ItemIndex(), 0);
        EXPECT_EQ(form.tj(1)->Value(), QStringLiteral("0"));
    }, false);
    EXPECT_EQ(captions, QStringList({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额"),
                                     QStringLiteral("日期"), QStringLiteral("账套"), QStringLiteral("数量"),
                                     QStringLiteral("录入人")}));
    EXPECT_EQ(fields, QStringList({QStringLiteral("l_bh"), QStringLiteral("vc_name"), QStringLiteral("en_je"),
                                   QStringLiteral("d_rq"), QStringLiteral("l_ztbh"), QStringLiteral("en_sl"),
                                   QStringLiteral("vc_llr")}));
    EXPECT_EQ(kinds, QStringList({QStringLiteral("number"), QStringLiteral("string"), QStringLiteral("number"),
                                  QStringLiteral("date"), QStringLiteral("string"), QStringLiteral("number"),
                                  QStringLiteral("string")}))
        << "a code column is searched by its texts";
    EXPECT_EQ(seenHeight, 150);
    EXPECT_LE(seenCentreOffset.manhattanLength(), 2) << "centred on the screen";
    EXPECT_EQ(modal.Titles(), QStringList({QStringLiteral("筛选条件设置")}));
}

struct FindCase
{
    const char *name;
    TFill fill;
    QVector<int> kept;
};

void oneRow(TSelectForm &form, const QString &field, const QString &condition)
{
    pick(form.zd(1), field);
    pickCondition(form, 1, condition);
}

TEST_F(FindTest, KeepsExactlyTheRecordsPassingEveryRow)
{
    const FindCase cases[] = {
        {"containsNothingRemovesAll", [](TSelectForm &f) { oneRow(f, QStringLiteral("名称"), QStringLiteral("包含")); }, {}},
        {"notContainsNothingRemovesNone",
         [](TSelectForm &f) { oneRow(f, QStringLiteral("名称"), QStringLiteral("不包含")); }, kAll},
        {"emptyConditionKeepsAll",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("名称"), QString());
             f.Edit(1)->setText(QStringLiteral("无人"));
         },
         kAll},
        {"emptyConditionOnACodeColumnKeepsUnlistedCodes",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("账套"), QString());
             f.Edit(1)->setText(QStringLiteral("一号"));
         },
         kAll},
        {"beginsWith",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("名称"), QStringLiteral("开头是"));
             f.Edit(1)->setText(QStringLiteral("甲"));
         },
         {1, 3}},
        {"twoRowsCombineWithAnd",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("名称"), QStringLiteral("结尾是"));
             f.Edit(1)->setText(QStringLiteral("A"));
             f.ToolButton1Click();
             pick(f.zd(2), QStringLiteral("金额"));
             f.cEdit(2)->SetValue(1234.5);
         },
         {1}},
        {"shownAmountEqualsFieldText",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("金额"), QStringLiteral("等于"));
             f.cEdit(1)->SetValue(1234.5);
             EXPECT_EQ(f.cEdit(1)->text(), QStringLiteral("1,234.50"));
         },
         {1, 4}},
        {"amountGreaterThanAThousand",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("金额"), QStringLiteral("大于"));
             f.cEdit(1)->SetValue(1000);
         },
         {1, 4}},
        {"amountLessThanZeroDropsTheNull",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("金额"), QStringLiteral("小于"));
             f.cEdit(1)->SetValue(0);
         },
         {3}},
        {"floatFieldOfAHundredMillion",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("数量"), QStringLiteral("等于"));
             f.cEdit(1)->SetValue(100000000);
         },
         {1}},
        {"integerColumnNotEqual",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("编号"), QStringLiteral("不等于"));
             f.cEdit(1)->SetValue(2);
         },
         {1, 3, 4, 5, 6}},
        {"codeColumnContainsPartOfAName",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("账套"), QStringLiteral("包含"));
             f.Edit(1)->setText(QStringLiteral("二号"));
         },
         {3}},
        {"codeOneIsNotKeptByAHitOnCodeEleven",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("账套"), QStringLiteral("开头是"));
             f.Edit(1)->setText(QStringLiteral("十一"));
         },
         {2, 4}},
        {"codeElevenIsNotKeptByAHitOnCodeOne",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("账套"), QStringLiteral("等于"));
             f.Edit(1)->setText(QStringLiteral("一号基金"));
         },
         {1, 5}},
        {"unlistedCodeIsComparedAsShown",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("账套"), QStringLiteral("等于"));
             f.Edit(1)->setText(QStringLiteral("99"));
         },
         {6}},
        {"userCodeA1IsNotKeptByAHitOnBA1",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("录入人"), QStringLiteral("等于"));
             f.Edit(1)->setText(QStringLiteral("李四"));
         },
         {2, 4}},
        {"dateEqualsTheAccountDate",
         [](TSelectForm &f) { oneRow(f, QStringLiteral("日期"), QStringLiteral("等于")); }, {6}},
        {"dateAfter",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("日期"), QStringLiteral("大于"));
             f.dEdit(1)->SetDate(QDate(2024, 1, 31));
         },
         {2, 6}},
        {"untickedDateEqualsOnlyAnEmptyDate",
         [](TSelectForm &f) {
             oneRow(f, QStringLiteral("日期"), QStringLiteral("等于"));
             QTest::mouseClick(f.dEdit(1)->CheckBox(), Qt::LeftButton);
             EXPECT_FALSE(f.dEdit(1)->Checked());
         },
         {3}},
    };
    host.SetAccountDate(QDate(2024, 3, 1));
    for (const FindCase &c : cases) {
        frame.RefreshCurrent();
        frame.SetFindConditionTexts({}); // each case starts from an empty dialog
        EXPECT_EQ(find(c.fill), c.kept) << c.name;
    }
    EXPECT_TRUE(host.Calls().isEmpty()) << "the loaded copy only: " << host.CallNames().join(u',').toStdString();
    EXPECT_EQ(boxes.Count(), 0);
}

// The dialog opens with the conditions last confirmed in this list, which a host may keep
// between starts; a cancelled find keeps the earlier ones and a field no longer offered drops.
TEST_F(FindTest, TheListRemembersTheConditionsLastConfirmed)
{
    host.SetAccountDate(QDate(2024, 3, 1));
    frame.RefreshCurrent();
    EXPECT_EQ(find([](TSelectForm &f) {
                  oneRow(f, QStringLiteral("名称"), QStringLiteral("结尾是"));
                  f.Edit(1)->setText(QStringLiteral("A"));
                  f.ToolButton1Click();
                  pick(f.zd(2), QStringLiteral("日期"));
                  f.SetupConditionRow(2);
                  f.dEdit(2)->SetDate(QDate(2024, 1, 31));
              }),
              QVector<int>({1}));
    const QStringList remembered = frame.FindConditionTexts();
    EXPECT_EQ(remembered, QStringList({"vc_name\t3\tA", "d_rq\t0\t2024-01-31"}));

    frame.RefreshCurrent();
    EXPECT_EQ(find([](TSelectForm &f) {
                  EXPECT_EQ(f.RowCount(), 2);
                  EXPECT_EQ(f.zd(1)->Value(), "vc_name");
                  EXPECT_EQ(f.tj(1)->Value(), "3");
                  EXPECT_EQ(f.Edit(1)->text(), "A");
                  EXPECT_EQ(f.zd(2)->Value(), "d_rq");
                  EXPECT_EQ(f.dEdit(2)->Date(), QDate(2024, 1, 31));
                  f.Edit(1)->setText(QStringLiteral("B"));
              }, false),
              kAll) << "cancelled: nothing removed";
    EXPECT_EQ(frame.FindConditionTexts(), remembered) << "a cancelled find keeps the earlier conditions";

    frame.SetFindConditionTexts({"vc_gone\t0\tx", "vc_name\t4\t乙", "broken"});
    EXPECT_EQ(find([](TSelectForm &f) { EXPECT_EQ(f.RowCount(), 1); }), QVector<int>({2, 4}));
}

TEST_F(FindTest, GridWithoutAColumnToOfferRemovesNothing)
{
    for (int i = 0; i < frame.DBGridEh1->Columns().Count(); ++i)
        frame.DBGridEh1->Columns()[i]->SetVisible(false);
    EXPECT_EQ(find([](TSelectForm &f) {
                  EXPECT_TRUE(f.zd(1)->Items().isEmpty());
                  EXPECT_FALSE(f.ToolButton1()->isEnabled());
              }),
              kAll);
    EXPECT_TRUE(wait.Texts().isEmpty());
}

TEST_F(FindTest, CancelChangesNothing)
{
    ado.SetRecNo(3);
    EXPECT_EQ(find([](TSelectForm &f) { oneRow(f, QStringLiteral("名称"), QStringLiteral("包含")); }, false), kAll);
    EXPECT_EQ(ado.RecNo(), 3);
    EXPECT_TRUE(wait.Texts().isEmpty());
    EXPECT_TRUE(host.Calls().isEmpty());
}

TEST_F(FindTest, ShowsTheWaitNoticeWhileFilteringAndRefreshBringsAllBack)
{
    EXPECT_EQ(find([](TSelectForm &f) {
                  oneRow(f, QStringLiteral("名称"), QStringLiteral("包含"));
                  f.Edit(1)->setText(QStringLiteral("乙"));
              }),
              QVector<int>({2, 4}));
    EXPECT_EQ(wait.Texts(), QStringList({QStringLiteral("正在努力为您筛选数据，请稍候..."), QStringLiteral("筛选数据成功")}));
    EXPECT_EQ(wait.CloseCount(), 1);
    EXPECT_FALSE(wait.Shown());
    EXPECT_FALSE(ado.ControlsDisabled());
    EXPECT_EQ(ado.RecordCount(), 2);

    EXPECT_EQ(find([](TSelectForm &f) { oneRow(f, QStringLiteral("金额"), QStringLiteral("小于")); }), QVector<int>({}))
        << "a later find filters what is loaded";
    frame.acFind->Update();
    EXPECT_FALSE(frame.acFind->isEnabled()) << "nothing left to find in";

    frame.acRefresh->Execute();
    EXPECT_EQ(keys(), kAll);
    EXPECT_TRUE(host.Calls().isEmpty());
}

TEST_F(FindTest, RemovedRecordsLeaveTheSelection)
{
    frame.SetMultiSelect(true);
    for (const int key : {2, 3})
        frame.Selection()->Add(key);
    EXPECT_EQ(find([](TSelectForm &f) {
                  oneRow(f, QStringLiteral("名称"), QStringLiteral("包含"));
                  f.Edit(1)->setText(QStringLiteral("乙"));
              }),
              QVector<int>({2, 4}));
    ASSERT_EQ(frame.Selection()->Count(), 1);
    EXPECT_EQ(frame.Selection()->Get(0).toInt(), 2);
}

} // namespace
