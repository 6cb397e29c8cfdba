/*
 * Verifies or unverifies the records selected in a list frame, with one service call per record.
 * Run collects the selected rows, asks for confirmation, sends each record as an XML document and
 * reloads the list after one closing message. A refusal doesn't stop the remaining calls, so a run
 * can succeed in part.
 */
#include "TBulkVerify.h"

#include "Base_ListFrame.h"
#include "Dllinterface.h"
#include "TADODataSet.h"
#include "TDataSource.h"
#include "TField.h"
#include "TVariantList.h"
#include "TWaitCursor.h"
#include "Vyfuncs.h"
#include "Vyxmloperate.h"

#include <QStringList>

namespace {

constexpr int kOkCancelQuestion = 289;
constexpr int kWarningIcon = 48;
constexpr int kInformationIcon = 64;

// The version each list service gives with its records.
const QString kVersionField = QStringLiteral("l_version");

QString actionText(bool verify)
{
    return verify ? QStringLiteral("复核") : QStringLiteral("取消复核");
}

QString summary(const QString &action, int done, const QStringList &refused)
{
    // %1 occurs twice and a single arg call fills both. With 复核, 3 done and 1 refused, the text
    // starts 已复核 3 条，未复核 1 条.
    const QString counts = QStringLiteral("已%1 %2 条，未%1 %3 条").arg(action).arg(done).arg(refused.size());
    if (refused.isEmpty())
        return counts + QStringLiteral("。");
    return counts + QStringLiteral("：\n") + refused.join(QLatin1Char('\n'));
}

} // namespace

const QList<TBulkVerify::TNamePart> &TBulkVerify::FlowRecordName()
{
    static const QList<TNamePart> name{{QStringLiteral("编号"), QStringLiteral("l_bh")},
                                       {QStringLiteral("合约编号"), QStringLiteral("vc_hybh")},
                                       {QStringLiteral("估值日期"), QStringLiteral("d_rq")}};
    return name;
}

const QList<TBulkVerify::TNamePart> &TBulkVerify::FundRecordName()
{
    static const QList<TNamePart> name{{QStringLiteral("编号"), QStringLiteral("l_bh")},
                                       {QStringLiteral("估值日期"), QStringLiteral("d_rq")},
                                       {QStringLiteral("交易对手方"), QStringLiteral("vc_jydsf")}};
    return name;
}

TBulkVerify::TBulkVerify(TBaseListFrame *frame, TSettings settings) : FFrame(frame), FSettings(std::move(settings)) {}

// The selected records the list shows, in its order; a selected record that a filter hides
// is not decided on.
QList<TBulkVerify::TListedRecord> TBulkVerify::selectedRecords() const
{
    QList<TListedRecord> records;
    const TVariantList *selection = FFrame->Selection();
    const TADODataSet *dataSet = FFrame->dsData->DataSet();
    // Fewer than two selected records give an empty list, which Run answers with false.
    if (!selection || selection->Count() < 2 || !dataSet || !dataSet->Active())
        return records;
    const TField *version = dataSet->FindField(kVersionField);
    // Record numbers start at 1. Each row is read by its number, which leaves the current record
    // where it is.
    for (int recNo = 1; recNo <= dataSet->RecordCount(); ++recNo) {
        const QVariant id = FFrame->ReadNodeIdAt(recNo);
        if (selection->IndexOf(id) < 0)
            continue;
        QStringList name;
        for (const TNamePart &part : FSettings.Name) {
            // A name part whose field the data set lacks is left out of the record's name.
            if (const TField *field = dataSet->FindField(part.Field))
                name << part.Label + QLatin1Char(' ') + field->DisplayTextAt(recNo);
        }
        records.append({id.toString(), version ? version->ValueAt(recNo).toString() : QString(),
                        name.join(QStringLiteral("，"))});
    }
    return records;
}

QString TBulkVerify::document(const TListedRecord &record) const
{
    QStringList names{FSettings.KeyName};
    QStringList values{record.Key};
    // A record without a version is sent with its key alone. Names and values grow together
    // because they are paired by position.
    if (!record.Version.isEmpty()) {
        names << QStringLiteral("version");
        values << record.Version;
    }
    TXMLOperator xml(FSettings.Element);
    xml.SetElement(QString(), names, values);
    return xml.XML();
}

QString TBulkVerify::refusal(const QString &service, const TListedRecord &record) const
{
    QVariant data;
    QString error;
    // A negative result means refusal. An empty return stands for success here, so a refusal
    // without a message gets a substitute text; otherwise Run would count it as done.
    if (BussinessMethod(service, document(record), data, error) >= 0)
        return QString();
    return error.isEmpty() ? QStringLiteral("业务服务未说明原因") : error;
}

bool TBulkVerify::Run(bool verify) const
{
    const QList<TListedRecord> records = selectedRecords();
    // Counts the listed records, not the selection: with three selected and two of them hidden by
    // a filter, one remains and Run returns false without asking.
    if (records.size() < 2)
        return false;
    const QString action = actionText(verify);
    const QString question =
        QStringLiteral("请确认是否%1所选的 %2 条%3").arg(action).arg(records.size()).arg(FSettings.Noun);
    // Only the answer 1 goes on. Declining still returns true, because the request has been dealt
    // with.
    if (vyMsgBox(question, QStringLiteral("确认") + action, kOkCancelQuestion) != 1)
        return true;
    const QString service = verify ? FSettings.VerifyService : FSettings.UnVerifyService;
    QStringList refused;
    {
        // The inner block ends the cursor's lifetime before the summary box opens.
        const TWaitCursor cursor;
        for (const TListedRecord &record : records) {
            const QString reason = refusal(service, record);
            if (!reason.isEmpty())
                refused << record.Name + QStringLiteral("：") + reason;
        }
    }
    // The done count is what the refusals leave: 5 records with 2 refused give 3.
    vyMsgBox(summary(action, int(records.size() - refused.size()), refused), action,
             refused.isEmpty() ? kInformationIcon : kWarningIcon);
    // Reloads even after refusals, since other records may have changed. An exception from the
    // list's OnRefresh reaches Run's caller.
    FFrame->RefreshCurrent();
    return true;
}
