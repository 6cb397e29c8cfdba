/*
 * Checks how a column's settings text is read and then applied to a grid column. A table of texts
 * goes through TColumnSettings::Parse, with an empty optional standing for a setting that must
 * stay unset. A second test feeds similar texts to TBaseListFrame::ApplyColumnSpec on one column
 * of a ten-column grid. Its calls build on each other, so each expectation depends on the state
 * the earlier calls left.
 */
#include "Base_ListFrame.h"
#include "TColumnEh.h"
#include "TColumnSettings.h"
#include "TDBGridEh.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Except for the name and text, an empty optional means that Parse must leave the setting unset,
// which differs from setting it to false or 0. autoWidth comes last with a default, so rows that
// do not concern it can leave it out.
struct SettingsCase
{
    const char *name;
    QString text;
    std::optional<int> width;
    std::optional<QString> title;
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> wordWrap;
    std::optional<bool> checkbox;
    std::optional<int> index;
    std::optional<bool> autoWidth = {};
};

class ColumnSettingsParse : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(ColumnSettingsParse, ReadsTheSettingsItNames)
{
    const SettingsCase &c = GetParam();
    const TColumnSettings spec = TColumnSettings::Parse(c.text);
    EXPECT_EQ(spec.Width, c.width);
    EXPECT_EQ(spec.Title, c.title);
    EXPECT_EQ(spec.Alignment, c.alignment);
    EXPECT_EQ(spec.WordWrap, c.wordWrap);
    EXPECT_EQ(spec.Checkbox, c.checkbox);
    EXPECT_EQ(spec.Index, c.index);
    EXPECT_EQ(spec.AutoWidth, c.autoWidth);
}

// Values are upper-cased before use, so title=abc gives ABC. RIGHTLEFT contains both words and
// gives left, because left is tested first. WORDWRAP=0 is a readable false, while CHECKBOXS=maybe
// stays unset. AutoWidth=2 counts as true, and Index=-1 is parsed as -1; refusing it is left to
// the code that applies the settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnSettingsParse,
    ::testing::Values(
        SettingsCase{"LowerCaseKeys", QStringLiteral("width=80;title=期权成本;align=right"), 80,
                 QStringLiteral("期权成本"), Qt::AlignRight, {}, {}, {}},
        SettingsCase{"StateColumn", QStringLiteral("Width=60;Title=复核状态;align=center;Index=1"), 60,
                 QStringLiteral("复核状态"), Qt::AlignHCenter, {}, {}, 1},
        SettingsCase{"CommasWithoutSemicolon", QStringLiteral("Width=30,Checkbox=true,Index=0"), 30, {}, {}, {},
                 true, 0},
        SettingsCase{"BlanksSeparateAndValuesArriveUpperCase", QStringLiteral("title=abc  wordwrap=1"), {},
                 QStringLiteral("ABC"), {}, true, {}, {}},
        SettingsCase{"AlignmentTestedLeftThenRightThenCenter", QStringLiteral("ALIGNMENT=RIGHTLEFT"), {}, {},
                 Qt::AlignLeft, {}, {}, {}},
        SettingsCase{"UnreadableValuesLeaveSettings",
                 QStringLiteral("WIDTH=wide;ALIGN=middle;CHECKBOXS=maybe;INDEX=x;WORDWRAP=0"), {}, {}, {},
                 false, {}, {}},
        SettingsCase{"ItemsWithoutValueOrKnownKeyIgnored", QStringLiteral("Width=;Title;Colour=red;Checkbox=FALSE"),
                 {}, {}, {}, {}, false, {}},
        SettingsCase{"AutoWidthAndTheCheckboxesSpelling", QStringLiteral("AutoWidth=2;CheckBoxs=0;Index=-1"), {}, {}, {},
                 {}, false, -1, true}),
    [](const ::testing::TestParamInfo<SettingsCase> &info) { return info.param.name; });

// Applying leaves alone what the text does not set, and moves only within the grid.
TEST(ApplyColumnSpec, ChangesOnlyWhatItReadsAndMovesWithinTheGrid)
{
    TDBGridEh grid;
    for (int i = 0; i < 10; ++i)
        grid.Columns().Add()->SetFieldName(QStringLiteral("f%1").arg(i));
    TColumnEh *column = grid.Columns()[3];
    column->SetWidth(50);
    column->Title().SetCaption(QStringLiteral("old"));

    // Each setting stands alone: the unreadable width and the index past the last column, 9, are
    // dropped, yet the title in the same text still takes effect.
    TBaseListFrame::ApplyColumnSpec(column, QStringLiteral("WIDTH=abc;INDEX=99;title=new"));
    EXPECT_EQ(column->Width(), 50);
    EXPECT_EQ(column->Index(), 3);
    EXPECT_EQ(column->Title().Caption(), QStringLiteral("NEW"));

    // Index 9 is the last valid place in a grid of ten.
    TBaseListFrame::ApplyColumnSpec(column, QStringLiteral("Index=9;Width=80;WordWrap=true;AutoWidth=true"));
    EXPECT_EQ(column->Index(), 9);
    EXPECT_EQ(column->Width(), 80);
    EXPECT_TRUE(column->WordWrap());
    EXPECT_TRUE(column->AutoFitColWidth());

    TBaseListFrame::ApplyColumnSpec(column, QStringLiteral("Index=-1"));
    EXPECT_EQ(column->Index(), 9);

    // A null column must be tolerated, and an empty text must change nothing.
    TBaseListFrame::ApplyColumnSpec(nullptr, QStringLiteral("Width=1"));
    TBaseListFrame::ApplyColumnSpec(column, QString());
    EXPECT_EQ(column->Width(), 80);
}

} // namespace
