/*
 * Drives export and import of record lists through the real window: a list is written to a file
 * with the export button, read back with the import button, and the preview dialog is answered by
 * a script. The first fixture covers the valuation list and feeds altered CSV copies back to check
 * refusals; the second repeats the plain round trip for four other categories. Paths and dialog
 * scripts wait in queues, so each has to be queued before the click that consumes it. Record
 * counts and texts taken before an import are the base for the checks after it.
 */
#include "E2eFixture.h"

#include "FileChooserScript.h"
#include "GzlsList.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TField.h"
#include "TImportPreviewForm.h"
#include "TImportTable.h"
#include "TRecordListFrame.h"
#include "Vycalendar.h"
#include "Vypubedit.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using namespace Qt::Literals::StringLiterals;

// A day's valuations exported from the list and read back in through 导入, on the real
// window and services.
class ImportEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override
    {
        // Window() is used from the next statement on, so a false Start has to end the set-up
        // here.
        if (!Start(GetParam()))
            return;
        // One week of one account set keeps the file small.
        Window()->vycbbZT->SetValue(QStringLiteral("1"));
        // Counting both ends this is seven days: an end on the 10th gives a begin on the 4th.
        const QDate end = Window()->dtpEnd->Date();
        Window()->dtpBegin->SetDate(end.addDays(-6));
        FList = Select<TvyGzlsList>(2002);
        ASSERT_NE(FList, nullptr);
        FList->RefreshCurrent();
        // At least three records are needed, because the tests below alter file rows 5 and 6, the
        // second and third records under three heading rows.
        ASSERT_GT(FList->AdoQhfy->RecordCount(), 2);
    }

    QString Path(const QString &name) const { return FFolder.filePath(name); }

    // Refreshes the action states first, so that the enabled check sees the current ones. A click
    // on a disabled button would do nothing and the test would fail later for a less obvious
    // reason. The ASSERT leaves Press alone; the caller carries on.
    void Press(QToolButton *button)
    {
        TAction::UpdateActions();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The path is queued before the click because the click opens the file chooser. The path is
    // returned without checking that the file was written.
    QString Export()
    {
        const QString path = Path(QStringLiteral("valuations.xlsx"));
        FFiles.Queue(path);
        Press(Window()->btnExcel);
        return path;
    }

    // Imports path; preview sees the preview and answers it.
    void Import(const QString &path, const std::function<int(TImportPreviewForm &)> &preview)
    {
        FFiles.Queue(path);
        // The script's return value becomes the dialog's result. If another dialog turns up, the
        // test fails and that dialog is cancelled, so nothing is confirmed by accident.
        FModals.Queue([preview](QDialog &dialog) {
            auto *form = dynamic_cast<TImportPreviewForm *>(&dialog);
            EXPECT_NE(form, nullptr) << dialog.windowTitle().toStdString();
            return form ? preview(*form) : int(mrCancel);
        });
        Press(Window()->btnImport);
    }

    // The exported rows as CSV, the cell of one row and column replaced.
    QString CsvWith(const QString &xlsx, int fileRow, const QString &caption, const QString &value)
    {
        QVector<TImportLine> lines = TImportTable::Read(xlsx);
        // -1 means the header line has not been reached. Title and period lines have no cell equal
        // to caption, so indexOf keeps giving -1; the header sets the column and is not altered
        // itself, thanks to the else. A caption that is never found leaves the rows unchanged.
        int column = -1;
        QString text;
        for (TImportLine &line : lines) {
            if (column < 0)
                column = int(line.Cells.indexOf(caption));
            else if (line.FileRow == fileRow)
                line.Cells[column] = value;
            QStringList cells;
            // Every cell is quoted and inner quotes are doubled, so a"b becomes "a""b" and commas
            // inside amounts such as 1,234.50 do not split a cell. The copy is needed because
            // replace works in place.
            for (const QString &cell : line.Cells)
                cells.append(QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
            text += cells.join(u',') + QStringLiteral("\r\n");
        }
        const QString path = Path(QStringLiteral("valuations.csv"));
        // The file is closed when this local goes out of scope, so its content is on disk before
        // the caller hands the path to the import.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // Counts what the list has loaded, not what the services hold; call RefreshCurrent first to
    // compare with the stored records.
    int Rows() const { return FList->AdoQhfy->RecordCount(); }

    TestKit::FileChooserScript FFiles;
    // Google Test builds a new fixture for each test, so the fixed file names used above cannot
    // meet files of another test.
    QTemporaryDir FFolder;
    TvyGzlsList *FList = nullptr;
};

// Compares records as "contract number/amount" texts and expects each text twice afterwards. This
// relies on the texts being distinct in the exported week: two equal records would count 4.
TEST_P(ImportEndToEnd, AnExportedWorkbookComesBackAsNewRecordsOfTheSameValues)
{
    const int exported = Rows();
    QStringList values;
    for (int r = 1; r <= exported; ++r) {
        FList->AdoQhfy->SetRecNo(r);
        values.append(FList->AdoQhfy->FieldByName(QStringLiteral("vc_hybh"))->AsString() + u'/' +
                      FList->AdoQhfy->FieldByName(QStringLiteral("en_gzzz"))->DisplayText());
    }
    const QString path = Export();
    // Drops what the export may have shown, so that the single box expected below is the import's.
    FBoxes.Clear();
    Import(path, [&](TImportPreviewForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("导入估增流水"));
        EXPECT_EQ(form.grdRows->rowCount(), exported);
        EXPECT_TRUE(form.BBtnOK()->isEnabled()) << form.lblSummary->text().toStdString();
        // Column 1 holds the problem found in a row; an empty text means the row was accepted.
        for (int r = 0; r < form.grdRows->rowCount(); ++r)
            EXPECT_TRUE(form.grdRows->item(r, 1)->text().isEmpty()) << form.grdRows->item(r, 1)->text().toStdString();
        EXPECT_EQ(FList->AdoQhfy->RecordCount(), exported) << "nothing is written before the user confirms";
        // Amounts read as the list shows them, to the right.
        int amounts = 0;
        // Starts at 2, past the file row number and the problem text. Counting the matches keeps
        // the checks inside from passing unseen when no header has this caption.
        for (int c = 2; c < form.grdRows->columnCount(); ++c) {
            if (form.grdRows->horizontalHeaderItem(c)->text() != QStringLiteral("当日估值变动"))
                continue;
            ++amounts;
            // Takes what follows the first slash: "X/1,234.50" gives "1,234.50". The first
            // contract number must not contain a slash itself.
            EXPECT_EQ(form.grdRows->item(0, c)->text(), values.first().section(u'/', 1));
            EXPECT_TRUE(form.grdRows->item(0, c)->textAlignment() & Qt::AlignRight);
        }
        EXPECT_EQ(amounts, 1);
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    });
    // No refresh is called before this count, so it also shows that the list reloads itself after
    // an import.
    ASSERT_EQ(Rows(), 2 * exported) << (FBoxes.Count() ? FBoxes.Last().Text.toStdString() : "");
    ASSERT_EQ(FBoxes.Count(), 1);
    EXPECT_TRUE(FBoxes.Last().Text.startsWith(QStringLiteral("已导入 %1 条估增流水").arg(exported))) << FBoxes.Last().Text.toStdString();
    QStringList after;
    for (int r = 1; r <= Rows(); ++r) {
        FList->AdoQhfy->SetRecNo(r);
        after.append(FList->AdoQhfy->FieldByName(QStringLiteral("vc_hybh"))->AsString() + u'/' +
                     FList->AdoQhfy->FieldByName(QStringLiteral("en_gzzz"))->DisplayText());
        EXPECT_EQ(FList->AdoQhfy->FieldByName(QStringLiteral("l_ztbh"))->AsInteger(), 1);
    }
    for (const QString &value : values)
        EXPECT_EQ(after.count(value), 2) << value.toStdString();
}

// The over-long contract number passes the preview and is refused by the service. It sits in the
// third record, so two sound rows come before it and would stay behind if rows were kept one at a
// time.
TEST_P(ImportEndToEnd, OneRowTheServicesRefuseRefusesAllAndNamesItsRow)
{
    const int before = Rows();
    const QString csv = CsvWith(Export(), 6, QStringLiteral("合约编号"), QString(51, u'H'));
    FBoxes.Clear();
    Import(csv, [](TImportPreviewForm &form) {
        EXPECT_TRUE(form.BBtnOK()->isEnabled()) << "the width is the service's check";
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    });
    EXPECT_EQ(Rows(), before);
    // The first count covers the list as it stood after the refusal, the second what the services
    // return on a new load.
    FList->RefreshCurrent();
    EXPECT_EQ(Rows(), before) << "all rows or none";
    ASSERT_EQ(FBoxes.Count(), 1);
    EXPECT_EQ(FBoxes.Last().Caption, QStringLiteral("导入估增流水"));
    EXPECT_TRUE(FBoxes.Last().Text.startsWith(QStringLiteral("第 6 行："))) << FBoxes.Last().Text.toStdString();
    EXPECT_TRUE(FBoxes.Last().Text.contains(QStringLiteral("没有导入任何记录"))) << FBoxes.Last().Text.toStdString();
}

// Here the preview finds the fault itself, 12.345 having three decimals, and blocks OK, so the
// script can do no more than cancel.
TEST_P(ImportEndToEnd, RowsWithProblemsAreMarkedAndNothingCanBeWritten)
{
    const int before = Rows();
    const QString csv = CsvWith(Export(), 5, QStringLiteral("当日估值变动"), QStringLiteral("12.345"));
    FBoxes.Clear();
    Import(csv, [](TImportPreviewForm &form) {
        EXPECT_FALSE(form.BBtnOK()->isEnabled());
        const int problems = 1; // beside the row number
        // Grid row 0 is file row 4, so grid row 1 is file row 5, the one altered.
        EXPECT_EQ(form.grdRows->item(1, 0)->text(), QStringLiteral("5")) << "under the title, the period and the header";
        EXPECT_EQ(form.grdRows->item(1, problems)->text(), QStringLiteral("当日估值变动“12.345”多于两位小数"));
        EXPECT_TRUE(form.grdRows->item(0, problems)->text().isEmpty());
        EXPECT_TRUE(form.lblSummary->text().contains(QStringLiteral("1 行有问题"))) << form.lblSummary->text().toStdString();
        return int(mrCancel);
    });
    EXPECT_EQ(FBoxes.Count(), 0);
    FList->RefreshCurrent();
    EXPECT_EQ(Rows(), before);
}

CWQQ_INSTANTIATE_BACKENDS(ImportEndToEnd);

// Every other entered kind comes back from its own export through the dialog that enters it:
// its codes, names (the fund account by the name the list shows) and amounts as typed.
class ImportEveryKind : public TE2eFixture, public testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override
    {
        if (!Start(GetParam()))
            return;
        Window()->vycbbZT->SetValue(QStringLiteral("1"));
        // Settlements and openings are few: a year holds some of each.
        Window()->dtpBegin->SetDate(Window()->dtpEnd->Date().addYears(-1));
    }

    // The list's records, each as the texts of its shown columns, in a stable order.
    static QStringList Shown(TRecordListFrame &list)
    {
        // Sorting makes the result independent of the list's own order, which may change when
        // records are added. The walk leaves the last record current.
        QStringList records;
        for (int r = 1; r <= list.ListData->RecordCount(); ++r) {
            list.ListData->SetRecNo(r);
            QStringList cells;
            // FindField gives null for a field the list does not have, so one set of names serves
            // all four lists and a missing field adds no cell.
            for (const QString &field : {u"d_rq"_s, u"vc_hybh"_s, u"vc_zjzhmc"_s, u"EN_ZJLX"_s, u"EN_JXJE"_s,
                                         u"en_jsje"_s, u"en_bbqqcb"_s, u"vc_jydsf"_s, u"vc_jyds"_s})
                if (TField *value = list.ListData->FindField(field))
                    cells.append(value->DisplayText());
            records.append(cells.join(u'|'));
        }
        records.sort();
        return records;
    }

    TestKit::FileChooserScript FFiles;
    QTemporaryDir FFolder;
};

TEST_P(ImportEveryKind, EachListTakesBackWhatItExported)
{
    struct TKindCase
    {
        int Category;
        QString Noun;
    };
    const TKindCase kinds[] = {{2003, u"结算流水"_s}, {2001, u"开仓流水"_s}, {3002, u"资金变动记录"_s}, {3003, u"资金结息记录"_s}};
    for (const TKindCase &kind : kinds) {
        SCOPED_TRACE(kind.Noun.toStdString());
        auto *list = Select<TRecordListFrame>(kind.Category);
        ASSERT_NE(list, nullptr);
        list->RefreshCurrent();
        const QStringList before = Shown(*list);
        ASSERT_FALSE(before.isEmpty()) << "the demo book has records of every kind in the period";

        // One file per category, so an export does not overwrite an earlier one. The path is
        // queued twice, once for the export and once for the import.
        const QString path = FFolder.filePath(QString::number(kind.Category) + u".xlsx"_s);
        FFiles.Queue(path);
        TAction::UpdateActions();
        ASSERT_TRUE(Window()->btnExcel->isEnabled());
        QTest::mouseClick(Window()->btnExcel, Qt::LeftButton);
        FBoxes.Clear();
        FFiles.Queue(path);
        FModals.Queue([&](QDialog &dialog) {
            auto *form = dynamic_cast<TImportPreviewForm *>(&dialog);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(mrCancel);
            EXPECT_EQ(form->windowTitle(), u"导入"_s + kind.Noun);
            for (int r = 0; r < form->grdRows->rowCount(); ++r)
                EXPECT_TRUE(form->grdRows->item(r, 1)->text().isEmpty()) << form->grdRows->item(r, 1)->text().toStdString();
            QTest::mouseClick(form->BBtnOK(), Qt::LeftButton);
            return form->result();
        });
        TAction::UpdateActions();
        ASSERT_TRUE(Window()->btnImport->isEnabled());
        QTest::mouseClick(Window()->btnImport, Qt::LeftButton);

        // A failure here ends the whole test, so the remaining kinds are not tried; the trace
        // above names the kind that failed.
        ASSERT_EQ(FBoxes.Count(), 1);
        EXPECT_TRUE(FBoxes.Last().Text.startsWith(u"已导入 %1 条%2"_s.arg(before.size()).arg(kind.Noun)))
            << FBoxes.Last().Text.toStdString();
        // Doubling the earlier records copes with equal ones: a, a, b becomes a, a, a, a, b, b.
        QStringList twice;
        for (const QString &record : before)
            twice << record << record;
        twice.sort();
        EXPECT_EQ(Shown(*list), twice);
    }
}

CWQQ_INSTANTIATE_E2E_BACKENDS(ImportEveryKind);

} // namespace
