#include "TServiceRegistry.h"

#include "TContractDetailServices.h"
#include "TFlowServices.h"
#include "TFundBalanceService.h"
#include "TFundRecordServices.h"
#include "TLookupServices.h"
#include "TOpeningFlowServices.h"
#include "TOperatorServices.h"
#include "TRecordHistory.h"

TServiceRegistry::TServiceRegistry()
{
    TFlowServices::Register(*this);
    TOpeningFlowServices::Register(*this);
    TFundRecordServices::Register(*this);
    TFundBalanceService::Register(*this);
    TContractDetailServices::Register(*this);
    TLookupServices::Register(*this);
    TRecordHistory::Register(*this);
    TOperatorServices::Register(*this);
}

void TServiceRegistry::Add(const QString &name, TServiceHandler handler)
{
    handlers_.insert(name, std::move(handler));
}

const TServiceHandler *TServiceRegistry::Find(const QString &name) const
{
    const auto it = handlers_.constFind(name);
    return it == handlers_.constEnd() ? nullptr : &it.value();
}

QStringList TServiceRegistry::Names() const
{
    QStringList names = handlers_.keys();
    names.sort();
    return names;
}
