#pragma once

// Fund changes (ZJBD) and fund interest (ZJJX) of the option business: the same services,
// the same documents, two tables. Their lists are CWQQ_GZLS_List's for ywlx ZJBD or ZJJX.

class TRecordKind;
class TServiceRegistry;

class TFundRecordServices
{
public:
    static void Register(TServiceRegistry &registry);
    static const TRecordKind &Change();
    static const TRecordKind &Interest();
};
