/*
 * Carries out the service calls behind the fund lists: each function builds a parameter document,
 * calls the service, and treats a negative result as failure. Loading replaces the grid's record
 * set only after a successful answer, and deleting asks the user before anything is sent.
 */
#include "FundListSupport.h"

#include "Base_ListFrame.h"
#include "Dllinterface.h"
#include "TADODataSet.h"
#include "TField.h"
#include "TFilterDocument.h"
#include "TRecordSet.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"


namespace FundList {

void FormatMoney(TADODataSet *dataSet, const QStringList &fields)
{
    dataSet->SetDisplayFormat(fields, QStringLiteral(",##0.00"));
}

bool LoadRecords(const TFilterRequest &request, const QString &ywlx, const QString &caption,
                 TADODataSet *dataSet, const QStringList &moneyFields)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(request);
    if (!filter)
        return false;
    TXMLOperator params(QStringLiteral("<Param/>"));
    params.SetElement(QString(),
                      {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate"),
                       QStringLiteral("ywlx")},
                      {filter->ZTBH, filter->StartDate, filter->EndDate, ywlx});
    QVariant data;
    QString error;
    // A failed call still returns true, since false is kept for a missing filter; a caller cannot
    // tell from the result whether rows arrived.
    if (BussinessMethod(QStringLiteral("CWQQ_GZLS_List"), params.XML(), data, error) < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, caption, 16);
        return true;
    }
    std::shared_ptr<TRecordSet> rows;
    if (XmlToRecordSet(data, rows)) {
        dataSet->SetRecordset(rows);
        FormatMoney(dataSet, moneyFields);
    }
    return true;
}

bool DeleteRecord(const QString &service, const QString &question, const QString &caption,
                  const TBaseListFrame &frame, const QVariant &nodeId, bool verify)
{
    // Any answer but 1 ends here, before a request is built.
    if (vyMsgBox(question, QStringLiteral("确认删除"), 289) != 1)
        return false;
    TXMLOperator params(QStringLiteral("<Param/>"));
    QStringList names{QStringLiteral("ItemID"), QStringLiteral("Verify")};
    QStringList values{nodeId.toString(), verify ? QStringLiteral("1") : QStringLiteral("0")};
    // Names and values are paired by position, so the version has to join both lists together, and
    // before SetElement reads them.
    frame.AppendCurrentVersion(names, values);
    params.SetElement(QString(), names, values);
    QVariant data;
    QString error;
    if (BussinessMethod(service, params.XML(), data, error) < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, caption, 16);
        return false;
    }
    return true;
}

} // namespace FundList
