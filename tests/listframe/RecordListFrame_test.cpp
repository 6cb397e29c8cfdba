/*
 * Shows that a record list gains a file import purely through the optional import entry in its
 * kind. A small list class is built with and without that entry. With it, the test runs the whole
 * path from a chosen CSV file through the confirmation dialog and the import service to the
 * reloaded list. The helper functions supply the dialog's side of the import and the records that
 * the reload returns.
 */
#include "Base_dlgform.h"
#include "FileChooserScript.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TPopupMenu.h"
#include "TRecordListFrame.h"
#include "TRecordSet.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TestKit;

namespace {

// A made-up record list whose kind alone decides whether it imports.
class TTestRecordList : public TRecordListFrame
{
    Q_OBJECT
public:
    // The import is moved along into the kind, and apart from that entry two lists built here are
    // configured alike.
    explicit TTestRecordList(std::optional<TImport> import)
        : TRecordListFrame(nullptr,
                           {0,
                            {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), 80},
                             {QStringLiteral("EN_JXJE"), QStringLiteral("结息金额"), 120}}},
                           kind(std::move(import)), [](QString &document) {
                               document = R"(<param ZTBH="1" StartDate="2024-03-01" EndDate="2024-03-31"/>)";
                               return true;
                           })
    {
    }

private:
    // Static because it is called while the base class is being initialised, before any member of
    // this class could be used.
    static TKind kind(std::optional<TImport> import)
    {
        // One handler that does nothing and returns false fills the four remaining event slots.
        const TEditNodeEvent none = [](const QVariant &) { return false; };
        return {QStringLiteral("ADODataSet1"),
                QStringLiteral("ZJJX"),
                {QStringLiteral("CWQQ_GZLS_List"), QStringLiteral("ZJJX"),
                 QStringLiteral("获取资金结息记录列表")},
                {QStringLiteral("VyZJJX_Del_CWQQ"),
                 QStringLiteral("ItemID"),
                 true,
                 QStringLiteral("请确认是否删除所选的资金结息记录"),
                 {QStringLiteral("d_rq")},
                 QStringLiteral("删除资金结息记录")},
                {QStringLiteral("VyZJJX_Verify_CWQQ"), QStringLiteral("VyZJJX_UnVerify_CWQQ"),
                 QStringLiteral("<Params/>"), QStringLiteral("ItemID"), QStringLiteral("资金结息记录"),
                 TBulkVerify::FundRecordName()},
                {QStringLiteral("EN_JXJE")},
                QStringLiteral(",##0.00"),
                {22},
                TVerifyTest::UnlessOff,
                QStringLiteral("场外期权_资金结息"),
                {[](const QString &, QVariant &) { return false; }, none, none, none, none},
                std::move(import)};
    }
};

// The dialog's filling of a row, as a fund dialog would write its add document: the upper-case
// amount column arrives as a number, thousands separators and all.
TRecordImport::TRowDocument interestRows()
{
    // Row numbers count from 1, and the record holds the one row being imported. The amount is
    // read as a number and written with two decimals, so a cell of 1,012.50 becomes 1012.50 in the
    // document.
    return [](const std::shared_ptr<TRecordSet> &record, QStringList &) {
        return QStringLiteral(R"(<Param jxje="%1"/>)").arg(record->ValueAt(1, record->FieldIndex(u"EN_JXJE")).toDouble(), 0, 'f', 2);
    };
}

// Passed by address in the import entry. The list supplies the noun and the add service, and this
// function adds the fields and the row filling.
TRecordImport::TKind interestDialog(const QString &noun, const QString &addService)
{
    return {noun, addService, {QStringLiteral("EN_JXJE")}, interestRows(), QString()};
}

// The record has number 41, the same as the import service returns below, so the reload can find
// the new record.
ServiceAnswer interestRecords()
{
    return RowsetAnswer(
        {{"l_bh", TFieldType::ftInteger}, {"d_rq", TFieldType::ftDate}, {"EN_JXJE", TFieldType::ftFloat}},
        {{41, QDate(2024, 3, 1), 12.5}});
}

} // namespace

// Any list of the family imports once its kind names the add service, the dialog's fields and
// its row filling: the action, its menu item before 编辑, and the write of the file's rows.
TEST(RecordListFrameTest, TheImportIsOneEntryOfTheKind)
{
    ScriptedHost host;
    MessageBoxRecorder boxes;
    // The run without an import comes first and only checks that neither the action nor the menu
    // item exists.
    for (const bool imports : {false, true}) {
        SCOPED_TRACE(imports);
        std::optional<TRecordListFrame::TImport> import;
        if (imports)
            import = TRecordListFrame::TImport{QStringLiteral("VyZJJX_Add_CWQQ"), &interestDialog};
        TTestRecordList list(import);
        EXPECT_EQ(list.property("acImport").value<TAction *>() != nullptr, imports);
        EXPECT_EQ(list.findChild<QAction *>(QStringLiteral("NacImport")) != nullptr, imports);
        if (!imports)
            continue;
        const QList<QAction *> items = list.PopupMenu1->actions();
        // Index plus one equal to the edit item's index means directly before it, not merely
        // somewhere above.
        EXPECT_EQ(items.indexOf(list.NacImport) + 1, items.indexOf(list.NacEdit));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("interest.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The heading is row 1, the column header row 2 and the data row 3, which is why the
        // service call below must carry rows="3".
        file.write(QStringLiteral("场外期权_资金结息\r\n估值日期,结息金额\r\n2024-03-01,\"1,012.50\"\r\n").toUtf8());
        // Closing flushes the buffered text, so the import finds the complete file.
        file.close();
        FileChooserScript files;
        // The file choice, the accepted dialog and the service answers are all set up first,
        // because the action runs through them in one call.
        files.Queue(path);
        ModalScript modals;
        modals.Queue([](QDialog &) { return int(mrOk); });
        host.Queue(QStringLiteral("CWQQ_Import"), {1, QStringLiteral("41"), {}});
        // The list query has a standing answer, so the reload after the import is served however
        // often it asks.
        host.Always(QStringLiteral("CWQQ_GZLS_List"), interestRecords());
        list.actImportExecute(list.actImport);

        ASSERT_EQ(host.CallsTo(QStringLiteral("CWQQ_Import")).size(), 1);
        EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_Import"))[0].Params.toStdString(),
                  R"(<Import service="VyZJJX_Add_CWQQ" rows="3"><Param jxje="1012.50"/></Import>)");
        EXPECT_EQ(boxes.Last().Caption, QStringLiteral("导入资金结息记录"));
        // The list was never refreshed by the test itself, so its one record can only come from
        // the reload that the import triggers.
        EXPECT_EQ(list.ListData->RecordCount(), 1) << "reloaded onto the new record";
    }
}

#include "RecordListFrame_test.moc"
