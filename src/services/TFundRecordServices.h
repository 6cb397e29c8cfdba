#pragma once

// Fund changes (ZJBD) and fund interest (ZJJX) of the option business: the same services,
// the same documents, two tables.

class QString;
class TServiceContext;
class TServiceRegistry;
struct TListRange;

class TFundRecordServices
{
public:
    static void Register(TServiceRegistry &registry);
    // The list of CWQQ_GZLS_List for ywlx ZJBD or ZJJX.
    static int List(TServiceContext &ctx, const QString &kind, const TListRange &range, QString &data);
};
