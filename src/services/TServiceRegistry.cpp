/*
 * Maps service names to handlers and runs them for callers that want the answer as text or as
 * UTF-8. The constructor lets each group of services add its own handlers; a caller then gets an
 * entry from Find and passes it to one of the two Run overloads, which converts the answer when
 * the handler's form is the other one. Subject keeps a separate table of names, so a new service
 * needs a row there as well to be named specifically in messages.
 */
#include "TServiceRegistry.h"

#include "TContractDetailServices.h"
#include "TFlowServices.h"
#include "TFundBalanceService.h"
#include "TFundRecordServices.h"
#include "TImportService.h"
#include "TLookupServices.h"
#include "TOpeningFlowServices.h"
#include "TOperatorServices.h"
#include "TRecordHistory.h"

#include <utility>

// The members are already constructed when this body runs, so the groups can add to handlers_
// through the reference. A name added twice keeps the later handler.
TServiceRegistry::TServiceRegistry()
{
    TFlowServices::Register(*this);
    TOpeningFlowServices::Register(*this);
    TFundRecordServices::Register(*this);
    TFundBalanceService::Register(*this);
    TContractDetailServices::Register(*this);
    TLookupServices::Register(*this);
    TRecordHistory::Register(*this);
    TImportService::Register(*this);
    TOperatorServices::Register(*this);
}

void TServiceRegistry::Add(const QString &name, TServiceHandler handler)
{
    // The other function stays empty, and that is how Run tells which form the handler answers in.
    handlers_.insert(name, TServiceEntry{std::move(handler), {}});
}

void TServiceRegistry::AddUtf8(const QString &name, TUtf8ServiceHandler handler)
{
    handlers_.insert(name, TServiceEntry{{}, std::move(handler)});
}

// Gives null for an unknown name, which must be checked before Run, since that takes a reference.
// The pointer leads into the hash, so it should not be held across a later Add or AddUtf8.
const TServiceEntry *TServiceRegistry::Find(const QString &name) const
{
    const auto it = handlers_.constFind(name);
    return it == handlers_.constEnd() ? nullptr : &it.value();
}

int TServiceRegistry::Run(const TServiceEntry &handler, TServiceContext &ctx, const QString &params, QString &data)
{
    if (handler.Text)
        return handler.Text(ctx, params, data);
    // The answer is built aside and converted at the end, so a handler that throws leaves the
    // caller's data as it was.
    TRowsetText utf8;
    const int result = handler.Utf8(ctx, params, utf8);
    data = QString::fromUtf8(utf8.Whole());
    return result;
}

int TServiceRegistry::Run(const TServiceEntry &handler, TServiceContext &ctx, const QString &params, TRowsetText &data)
{
    // The direct path: the handler fills the caller's object itself and its pieces are not joined
    // or converted here.
    if (handler.Utf8)
        return handler.Utf8(ctx, params, data);
    QString text;
    const int result = handler.Text(ctx, params, text);
    data = TRowsetText(text.toUtf8());
    return result;
}

QStringList TServiceRegistry::Names() const
{
    // QHash gives its keys in no defined order, hence the sort, which is case-sensitive.
    QStringList names = handlers_.keys();
    names.sort();
    return names;
}

QString TServiceRegistry::Subject(const QString &name)
{
    // Filled on the first call only and constant afterwards; C++ makes that initialization run
    // once even when threads arrive together.
    static const QHash<QString, QString> subjects = [] {
        QHash<QString, QString> table;
        const std::pair<const char *, const char16_t *> rows[] = {
            {"CWQQ_GZLS_List", u"读取流水列表"},
            {"CWQQ_GZLS_ITEM", u"读取估增或结算流水"},
            {"CWQQ_GZLS_Add", u"新增估增流水"},
            {"CWQQ_GZLS_Edit", u"修改估增流水"},
            {"CWQQ_GZLS_Del", u"删除估增或结算流水"},
            {"CWQQ_GZLS_Verify", u"复核估增流水"},
            {"CWQQ_GZLS_UnVerify", u"取消复核估增流水"},
            {"CWQQ_JSLS_Add", u"新增结算流水"},
            {"CWQQ_JSLS_Edit", u"修改结算流水"},
            {"CWQQ_JSLS_Verify", u"复核结算流水"},
            {"CWQQ_JSLS_UnVerify", u"取消复核结算流水"},
            {"CWQQ_KCLS_List", u"读取开仓流水列表"},
            {"CWQQ_KCLS_Item", u"读取开仓流水"},
            {"CWQQ_KCLS_Insert", u"新增开仓流水"},
            {"CWQQ_KCLS_ItemUpdate", u"修改开仓流水"},
            {"CWQQ_KCLS_Del", u"删除开仓流水"},
            {"CWQQ_KCLS_Verify", u"复核开仓流水"},
            {"CWQQ_KCLS_UnVerify", u"取消复核开仓流水"},
            {"CWQQ_GZLS_JYDSList", u"读取交易对手方列表"},
            {"CWQQ_KCLS_GetQSList", u"读取交易对手方列表"},
            {"VyZJBD_Qsbh_List", u"读取交易对手方列表"},
            {"CWQQ_KCLS_GetZJZHListByZT", u"读取资金账户列表"},
            {"VyZJBD_Zjzh_List", u"读取资金账户列表"},
            {"CWQQ_QQHYMX_MXHZ", u"读取期权合约汇总"},
            {"CWQQ_QQHYMX_MX", u"读取期权合约明细"},
            {"ZJYE_query", u"读取资金余额"},
            {"VyZJBD_Item", u"读取资金变动记录"},
            {"VyZJBD_Add_CWQQ", u"新增资金变动记录"},
            {"VyZJBD_Edit_CWQQ", u"修改资金变动记录"},
            {"VyZJBD_Del_CWQQ", u"删除资金变动记录"},
            {"VyZJBD_Verify_CWQQ", u"复核资金变动记录"},
            {"VyZJBD_UnVerify_CWQQ", u"取消复核资金变动记录"},
            {"VyZJJX_Item", u"读取资金结息记录"},
            {"VyZJJX_Add_CWQQ", u"新增资金结息记录"},
            {"VyZJJX_Edit_CWQQ", u"修改资金结息记录"},
            {"VyZJJX_Del_CWQQ", u"删除资金结息记录"},
            {"VyZJJX_Verify_CWQQ", u"复核资金结息记录"},
            {"VyZJJX_UnVerify_CWQQ", u"取消复核资金结息记录"},
            {"GetZtmc", u"读取账套名称"},
            {"CWQQ_LSJL_List", u"读取历史记录"},
            {"CWQQ_Import", u"导入记录"},
            {"CWQQ_CZY_List", u"读取操作员列表"},
            {"CWQQ_CZY_GrantList", u"读取操作员的账套权限"},
            {"CWQQ_CZY_Add", u"新增操作员"},
            {"CWQQ_CZY_Edit", u"修改操作员"},
            {"CWQQ_CZY_ResetPassword", u"重设操作员口令"},
            {"CWQQ_CZY_Grant", u"设置操作员的账套权限"},
        };
        // Several services may share one text, as the three that read the counterparty list do,
        // but each name should have a single row, since a later one would replace it.
        for (const auto &[service, subject] : rows)
            table.insert(QString::fromLatin1(service), QString::fromUtf16(subject));
        return table;
    }();
    // Names must match in case too: "CWQQ_GZLS_ITEM" has its own text, while "CWQQ_GZLS_Item"
    // would get the general one, as any unlisted name does.
    return subjects.value(name, QStringLiteral("处理业务"));
}
