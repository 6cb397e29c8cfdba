/*
 * Fetches one record's history from a service and shows it in a modal grid. ShowRecordHistory
 * makes the call, reports an error or an unreadable answer in a message box, and builds the form
 * only once it has rows to pass on. ShowHistory copies the answer into a new rowset of plain text,
 * turning times, codes and amounts into what the user reads, and gives it to the dataset that
 * feeds the grid through the data source.
 */
#include "THistoryForm.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "FormatFloat.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TGridDesign.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"

#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("历史记录");

// The grid's fields, all text: the answer's values as the user reads them.
const QStringList kFields{QStringLiteral("d_czsj"),  QStringLiteral("vc_czlx"), QStringLiteral("vc_czy"),
                          QStringLiteral("vc_zdmc"), QStringLiteral("vc_jz"),   QStringLiteral("vc_xz")};

// The field names here have to occur in kFields as well, because the rowset behind the grid has
// only those fields.
TGridDesign gridDesign()
{
    const auto centre = Qt::Alignment(Qt::AlignCenter);
    return {0,
            {{"d_czsj", "操作时间", 130, centre},
             {"vc_czlx", "操作", 70, centre},
             {"vc_czy", "操作员", 80, centre},
             {"vc_zdmc", "字段", 110},
             {"vc_jz", "原值", 160},
             {"vc_xz", "新值", 160}}};
}

// Two parallel lists: the name at a position belongs to the code at the same position.
struct TCodeNames
{
    QStringList Codes;
    QStringList Names;
};

// The fields whose values are codes, with the names the lists show for them.
QHash<QString, TCodeNames> codeFields()
{
    TCodeNames accountSets;
    // ShowHistory builds this table once per answer, so the dictionary is not read again for each
    // row.
    FillDictionaryToItems(QStringLiteral("用户账套"), accountSets.Codes, accountSets.Names);
    const TCodeNames accountKinds{AccountKindCodes(), AccountKindNames()};
    return {{QStringLiteral("l_ztbh"), accountSets},
            {QStringLiteral("vc_qqlx"), {OptionTypeCodes(), OptionTypeNames()}},
            {QStringLiteral("vc_qljszzh"), accountKinds},
            {QStringLiteral("vc_jskjszh"), accountKinds}};
}

QString shownValue(const QString &field, const QString &value, const QHash<QString, TCodeNames> &codes)
{
    // Tested first, so that a missing old or new value stays blank and does not reach the amount
    // format.
    if (value.isEmpty())
        return value;
    // Amounts come as exact plain decimals and are shown as the lists show money.
    if (field.startsWith(QLatin1String("en_")))
        return FormatDecimal(QStringLiteral("#,##0.00"), value);
    const auto it = codes.constFind(field);
    if (it == codes.constEnd())
        return value;
    const qsizetype at = it->Codes.indexOf(value);
    // A code that is not in the list, or has no name at its position, is shown as it came, so the
    // user still sees a value.
    return at >= 0 && at < it->Names.size() ? it->Names.at(at) : value;
}

// The service answers UTC; the rowset's dateTime carries no zone.
QString localTime(const QVariant &utc)
{
    if (!utc.isValid() || utc.isNull())
        return {};
    const QDateTime stamp = utc.toDateTime();
    // The date and time are taken over unchanged and only declared to be UTC before the
    // conversion. A stamp of 2024-01-01 20:00:00 thus shows as 2024-01-02 04:00:00 on a computer
    // at UTC+8.
    return QDateTime(stamp.date(), stamp.time(), QTimeZone::utc())
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString textAt(const TRecordSet &answer, int position, const QString &field)
{
    const int index = answer.FieldIndex(field);
    // A field the answer lacks reads as empty, just like a null; the index is tested first because
    // the other two calls need a valid one.
    return index < 0 || answer.IsNullAt(position, index) ? QString() : answer.TextAt(position, index);
}

} // namespace

void ShowRecordHistory(const QString &ywlx, const QVariant &nodeId)
{
    // The id is sent as a whole number; a variant that cannot be converted goes out as 0.
    const TServiceCall call(QStringLiteral("CWQQ_LSJL_List"),
                            ParamDocument(QStringLiteral("<Param/>"), {QStringLiteral("ywlx"), QStringLiteral("id")},
                                          {ywlx, QString::number(nodeId.toLongLong())}));
    if (!call.Ok()) {
        // The service's own reason is preferred, and the general text stands in when it gave none.
        vyMsgBox(call.Error().isEmpty() ? QStringLiteral("获取历史记录失败") : call.Error(), kCaption, mbError);
        return;
    }
    const std::shared_ptr<TRecordSet> answer = call.Rows();
    if (!answer) {
        vyMsgBox(QStringLiteral("历史记录的格式无法识别"), kCaption, mbError);
        return;
    }
    THistoryForm form;
    // The rows are filled in before the modal loop starts; the form lives on the stack and is gone
    // when this function returns.
    form.ShowHistory(*answer);
    form.ShowModal();
}

THistoryForm::THistoryForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(kCaption);
    LabelTitle()->setText(kCaption);
    LabelDesc()->setText(QStringLiteral("记录的录入、修改、复核、取消复核和删除"));
    BBtnCancel()->setVisible(false);
    resize(760, 420);

    adsHistory = new TADODataSet(this);
    adsHistory->setObjectName(QStringLiteral("adsHistory"));
    dsHistory = new TDataSource(this);
    dsHistory->setObjectName(QStringLiteral("dsHistory"));
    dsHistory->SetDataSet(adsHistory);
    DBGridEh1 = new TDBGridEh(ClientArea());
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(dsHistory);
    DBGridEh1->SetReadOnly(true);
    gridDesign().ApplyTo(DBGridEh1);
    // Comes after ApplyTo, which creates the column named here.
    ShowUserNames(DBGridEh1, QStringLiteral("vc_czy"), Qt::AlignCenter);
    ClientLayout()->addWidget(DBGridEh1);
    FormCreate();
}

void THistoryForm::ShowHistory(const TRecordSet &answer)
{
    auto rows = std::make_shared<TRecordSet>();
    for (const QString &name : kFields)
        rows->AddField({name, TFieldType::ftWideString, 255});
    const QHash<QString, TCodeNames> codes = codeFields();
    const int stamp = answer.FieldIndex(u"d_czsj");
    // Record positions start at 1, while field indexes start at 0.
    for (int position = 1; position <= answer.RecordCount(); ++position) {
        // The changed field's own name never appears in the grid, which shows vc_zdmc; it only
        // decides how the old and new values are formatted.
        const QString field = textAt(answer, position, QStringLiteral("vc_zd"));
        // The order must match kFields, because the loop below uses the position in this list as
        // the field index.
        const QStringList texts{stamp < 0 ? QString() : localTime(answer.ValueAt(position, stamp)),
                                textAt(answer, position, QStringLiteral("vc_czlx")),
                                textAt(answer, position, QStringLiteral("vc_czy")),
                                textAt(answer, position, QStringLiteral("vc_zdmc")),
                                shownValue(field, textAt(answer, position, QStringLiteral("vc_jz")), codes),
                                shownValue(field, textAt(answer, position, QStringLiteral("vc_xz")), codes)};
        // The returned bookmark addresses the new record while its cells are filled; empty texts
        // are skipped and leave their cells unset.
        const TBookmark row = rows->AppendRecord();
        for (int column = 0; column < texts.size(); ++column) {
            if (!texts.at(column).isEmpty())
                rows->SetValue(row, column, texts.at(column));
        }
    }
    adsHistory->SetRecordset(rows);
    // Records entered before the books kept a history have none, or only their later entries.
    if (answer.RecordCount() == 0)
        LabelDesc()->setText(QStringLiteral("该记录尚无历史记录"));
}
