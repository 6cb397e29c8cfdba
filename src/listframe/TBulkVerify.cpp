/*
 * Verifies or un-verifies the ticked records of a list frame, one service call per record. Run
 * first copies key, version and display name of each ticked record, asks once for the whole batch,
 * then sends the calls and collects the reasons of the refused ones. A single box reports the
 * outcome, and the frame reloads afterwards.
 */
#include "TBulkVerify.h"

#include "Base_ListFrame.h"
#include "TADODataSet.h"
#include "TDataSource.h"
#include "TField.h"
#include "TServiceCall.h"
#include "TWaitCursor.h"
#include "Vyfuncs.h"

#include <QStringList>

namespace {

// The version each list service gives with its records.
const QString kVersionField = QStringLiteral("l_version");

QString actionText(bool verify)
{
    return verify ? QStringLiteral("复核") : QStringLiteral("取消复核");
}

// With 3 done and 2 refused, 复核 gives "已复核 3 条，未复核 2 条：" followed by one line per refused record.
QString summary(const QString &action, int done, const QStringList &refused)
{
    const QString counts = QStringLiteral("已%1 %2 条，未%1 %3 条").arg(action).arg(done).arg(refused.size());
    if (refused.isEmpty())
        return counts + QStringLiteral("。");
    return counts + QStringLiteral("：\n") + refused.join(QLatin1Char('\n'));
}

} // namespace

const QList<TBulkVerify::TNamePart> &TBulkVerify::FlowRecordName()
{
    // What the user sees in the list, never the internal number.
    static const QList<TNamePart> name{{QStringLiteral("估值日期"), QStringLiteral("d_rq")},
                                       {QStringLiteral("合约编号"), QStringLiteral("vc_hybh")}};
    return name;
}

const QList<TBulkVerify::TNamePart> &TBulkVerify::FundRecordName()
{
    static const QList<TNamePart> name{{QStringLiteral("估值日期"), QStringLiteral("d_rq")},
                                       {QStringLiteral("交易对手方"), QStringLiteral("vc_jydsf")}};
    return name;
}

TBulkVerify::TBulkVerify(TBaseListFrame *frame, TSettings settings) : FFrame(frame), FSettings(std::move(settings)) {}

// The ticked records the list shows, in its order; a tick never outlives its record's place
// in the view.
QList<TBulkVerify::TListedRecord> TBulkVerify::selectedRecords() const
{
    QList<TListedRecord> records;
    const TADODataSet *dataSet = FFrame->dsData->DataSet();
    const QList<int> recNos = FFrame->SelectedRecNos();
    // Returns before the data set is used, so the code below runs only with ticked records.
    if (recNos.isEmpty())
        return records;
    const TField *version = dataSet->FindField(kVersionField);
    for (const int recNo : recNos) {
        QStringList name;
        for (const TNamePart &part : FSettings.Name) {
            // A part whose field the data set lacks is left out, so a name may be shorter than the
            // settings describe.
            if (const TField *field = dataSet->FindField(part.Field))
                name << part.Label + QLatin1Char(' ') + field->DisplayTextAt(recNo);
        }
        records.append({FFrame->ReadNodeIdAt(recNo).toString(),
                        version ? version->ValueAt(recNo).toString() : QString(),
                        name.join(QStringLiteral("，"))});
    }
    return records;
}

QString TBulkVerify::document(const TListedRecord &record) const
{
    QStringList names{FSettings.KeyName};
    QStringList values{record.Key};
    // Without a version the parameter is omitted, not sent empty. Names and values must grow
    // together, as they are paired by position.
    if (!record.Version.isEmpty()) {
        names << QStringLiteral("version");
        values << record.Version;
    }
    return ParamDocument(FSettings.Element, names, values);
}

QString TBulkVerify::refusal(const QString &service, const TListedRecord &record) const
{
    const TServiceCall call(service, document(record));
    if (call.Ok())
        return QString();
    // A failed call must yield some text, since Run takes an empty reason as success.
    return call.Error().isEmpty() ? QStringLiteral("业务服务未说明原因") : call.Error();
}

bool TBulkVerify::Run(bool verify) const
{
    const QList<TListedRecord> records = selectedRecords();
    // False means only that nothing was ticked; declining the question below returns true.
    if (records.isEmpty())
        return false;
    const QString action = actionText(verify);
    const QString question =
        QStringLiteral("请确认是否%1所选的 %2 条%3").arg(action).arg(records.size()).arg(FSettings.Noun);
    if (vyMsgBox(question, QStringLiteral("确认") + action, mbOkCancelQuestion) != 1)
        return true;
    const QString service = verify ? FSettings.VerifyService : FSettings.UnVerifyService;
    QStringList refused;
    {
        // The inner block ends the wait cursor before the result box opens.
        const TWaitCursor cursor;
        // A refusal does not stop the loop; the remaining records are still sent.
        for (const TListedRecord &record : records) {
            const QString reason = refusal(service, record);
            if (!reason.isEmpty())
                refused << record.Name + QStringLiteral("：") + reason;
        }
    }
    // The done count is derived: 5 ticked with 2 refused gives 3.
    vyMsgBox(summary(action, int(records.size() - refused.size()), refused), action,
             refused.isEmpty() ? mbInformation : mbWarning);
    // Reloads even when some or all were refused.
    FFrame->RefreshCurrent();
    return true;
}
