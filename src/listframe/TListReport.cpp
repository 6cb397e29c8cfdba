/*
 * Exports or prints a list's grid under a line naming the account sets and period. Both ways ask
 * FRequest for the filter at the time of the call, so the heading follows the current choice.
 * Without a filter Export stops, while Print goes on without the subtitle. The export and print
 * objects live for one call and are released once Execute returns.
 */
#include "TListReport.h"

#include "Base_ListFrame.h"
#include "HandlerErrors.h"
#include "TAction.h"
#include "TActionList.h"
#include "TCwqqImageList.h"
#include "TFilterDocument.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vydate.h"
#include "Vyexportutils.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"

#include <memory>

namespace {

// Passing through a date gives file names and period lines the same day format, whatever form the
// filter's text has.
QString periodDay(const QString &text)
{
    return vyDateToStr(vyStrToDateTime(text, vyDateZero()));
}

} // namespace

TListReport::TListReport(TBaseListFrame *frame, TFilterRequest request, TSettings settings)
    : FFrame(frame), FRequest(std::move(request)), FSettings(std::move(settings))
{
}

TAction *TListReport::AddAction(TBaseListFrame *frame, const QString &name, const QString &caption, int image,
                                std::function<void()> work)
{
    TAction *action = frame->ActionList1->Add(name, caption);
    action->SetImageIndex(image);
    action->setIcon(frame->ImageList->Icon(image));
    action->SetHint(caption);
    // The handler keeps its own copy of work, so whatever work captures by reference or pointer
    // has to live as long as the action can be executed.
    action->OnExecute = [work = std::move(work)](TAction *) { RunReportingErrors(work); };
    return action;
}

QString TListReport::AccountSetName(const QString &ztbh) const
{
    const TServiceCall call(QStringLiteral("GetZtmc"),
                            ParamDocument(QStringLiteral("<param/>"), {QStringLiteral("ztbh")}, {ztbh}));
    // An empty name is a valid answer here: after a failed call, no rows or a missing vc_name
    // field the export still runs, and FileName falls back to its shorter form. Only the failed
    // call shows a message.
    if (!call.Ok()) {
        vyMsgBox(call.Error(), FSettings.NameCaption, mbError);
        return {};
    }
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    if (!rows || rows->RecordCount() == 0)
        return {};
    const int field = rows->FieldIndex(QStringLiteral("vc_name"));
    return field < 0 ? QString() : rows->Value(field).toString();
}

void TListReport::Export(TDBGridEh *grid) const
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    if (!filter)
        return;
    const QString name = AccountSetName(filter->ZTBH);
    const auto excel = std::make_unique<TRepExportExcel>(FFrame);
    excel->SetGrid(grid);
    excel->SetFileName(FileName(FSettings.BaseTitle, filter->ZTBH, name, periodDay(filter->StartDate),
                                periodDay(filter->EndDate)));
    excel->SetTitle(FSettings.BaseTitle);
    // Whose books and which days, as on the printout.
    excel->SetSubTitle(PeriodLine(*filter));
    excel->SetExportTitle(true);
    excel->SetUseDisplayFormat(true);
    excel->Execute();
}

void TListReport::Print(TDBGridEh *grid, const std::vector<TPrintPage> &pages) const
{
    const auto print = std::make_unique<TRepPrintAction>(FSettings.PrintOwnedByList ? FFrame : nullptr);
    print->SetGrid(grid);
    print->SetFitToPageWidth(true);
    print->SetTitle(FSettings.BaseTitle);
    // A sheet that leaves the office says whose books and which days it shows.
    if (const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest))
        print->SetSubTitle(PeriodLine(*filter));
    for (const TPrintPage &page : pages)
        print->AddPage(page);
    print->Execute();
}

QString TListReport::PeriodLine(const TFilterDocument &filter)
{
    QStringList codes;
    QStringList names;
    FillDictionaryToItems(QStringLiteral("用户账套"), codes, names);
    QStringList books;
    for (const QString &code : filter.ZTBH.split(u',', Qt::SkipEmptyParts)) {
        // codes and names run parallel; a code without a name at its index is printed itself. With
        // "101,205" and only 101 known, the line shows the name of 101, then 205.
        const qsizetype at = codes.indexOf(code.trimmed());
        books << (at >= 0 && at < names.size() ? names[at] : code.trimmed());
    }
    // An unset choice arrives as -1 or as text without codes, and the loop above would print the
    // -1 as if it were an account set.
    if (filter.ZTBH == u"-1" || books.isEmpty())
        books = QStringList{QStringLiteral("未选择")};
    return QStringLiteral("账套：%1　期间：%2 至 %3")
        .arg(books.join(QStringLiteral("、")), periodDay(filter.StartDate), periodDay(filter.EndDate));
}

QString TListReport::FileName(const QString &baseTitle, const QString &ztbh, const QString &name,
                              const QString &start, const QString &end)
{
    const QString period = QStringLiteral("[%1_%2]").arg(start, end);
    if (name.isEmpty())
        return baseTitle + period;
    // One arg call fills all four places in a single pass, so a %1 inside a title or name stays
    // text instead of being replaced by a later argument.
    return QStringLiteral("%1_%2_%3_%4").arg(baseTitle, ztbh, name, period);
}
