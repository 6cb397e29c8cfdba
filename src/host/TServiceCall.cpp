/*
 * Runs a business service while the object is being built and stores the outcome, so Rows and Tell
 * only read members and can be called in either order, more than once.
 */
#include "TServiceCall.h"

#include "Dllinterface.h"
#include "TRecordSet.h"
#include "Vyxmloperate.h"

QString ParamDocument(const QString &root, const QStringList &names, const QStringList &values)
{
    TXMLOperator document(root);
    document.SetElement(QString(), names, values);
    return document.XML();
}

TServiceCall::TServiceCall(const QString &service, const QString &params)
    : FResult(BussinessMethod(service, params, FData, FError))
{
}

std::shared_ptr<TRecordSet> TServiceCall::Rows() const
{
    std::shared_ptr<TRecordSet> rows;
    // A failed call skips the parse and leaves rows null.
    if (Ok())
        XmlToRecordSet(FData, rows);
    return rows;
}

bool TServiceCall::Tell(const QString &caption, int flags) const
{
    if (!Ok() && !FError.isEmpty())
        vyMsgBox(FError, caption, flags);
    return Ok();
}
