#pragma once

#include "TFrameFactoryRegistry.h"
#include "Vyexportutils.h"

#include <QString>

#include <functional>
#include <vector>

class TAction;
class TBaseListFrame;
class TDBGridEh;
struct TFilterDocument;

// The export to a workbook and the print of a list's grid, the same for every list but for
// its title. The export names its file after the list, the account set and the period.
class TListReport
{
public:
    struct TSettings
    {
        QString BaseTitle;
        // Caption of the message when the account-set name cannot be fetched.
        QString NameCaption = QStringLiteral("获取账套名称");
        // Whether the print object is made with the list as owner.
        bool PrintOwnedByList = true;
    };

    TListReport(TBaseListFrame *frame, TFilterRequest request, TSettings settings);

    // An action of the frame's action list whose execute runs work, errors reported.
    static TAction *AddAction(TBaseListFrame *frame, const QString &name, const QString &caption, int image,
                              std::function<void()> work);

    void Export(TDBGridEh *grid) const;
    // pages follow the table's, under the same page header.
    void Print(TDBGridEh *grid, const std::vector<TPrintPage> &pages = {}) const;

    // "账套：<names>　期间：<start> 至 <end>", the line every printed page carries; names come from
    // the host's account-set dictionary, a number it does not know stays a number.
    static QString PeriodLine(const TFilterDocument &filter);

    // "<title>_<ztbh>_<name>_[<start>_<end>]", or "<title>[<start>_<end>]" without a name.
    static QString FileName(const QString &baseTitle, const QString &ztbh, const QString &name,
                            const QString &start, const QString &end);

private:
    QString AccountSetName(const QString &ztbh) const;

    TBaseListFrame *FFrame;
    TFilterRequest FRequest;
    TSettings FSettings;
};
