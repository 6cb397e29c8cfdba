#pragma once

#include "Base_dlgform.h"

#include <QString>
#include <QVariant>
#include <memory>

class TADODataSet;
class TDataSource;
class TDBGridEh;
class TRecordSet;

// Shows the history of the record nodeId of the kind ywlx ("GZ", "JS", "KCLS", "ZJBD",
// "ZJJX") from CWQQ_LSJL_List: who entered, changed, verified, un-verified and deleted it,
// when, and each changed field with its old and new value. A failed load is reported (flag
// 16) and shows no dialog.
void ShowRecordHistory(const QString &ywlx, const QVariant &nodeId);

// The dialog "历史记录": one read-only grid row per operation and per changed field, the
// time in local time, codes as their names; OK closes.
class THistoryForm : public TBaseDialogForm
{
    Q_OBJECT
public:
    explicit THistoryForm(QWidget *parent = nullptr);

    TDBGridEh *DBGridEh1;
    TADODataSet *adsHistory;
    TDataSource *dsHistory;

    // The rows of the service's answer, as the grid shows them.
    void ShowHistory(const TRecordSet &answer);
};
