#pragma once

// Export and print of a grid. The caller creates an action, fills it, calls Execute once and
// releases it. While the work runs, a modal QProgressDialog named "ExportProgress" (a child of
// the grid's window, or of the print preview that lays pages out) shows it and lets the user
// cancel; it appears once the work takes longer than a moment. The actions are defined in
// Vyexportutils.cpp; the work itself is WorkbookWriter's, TablePrinter's and WorkProgress's.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QRectF;
class TDBGridEh;

// The CJK font family of printouts; everything printed uses it.
QString PrintFontFamily();

class TRepExportAction : public QObject
{
    Q_OBJECT
public:
    explicit TRepExportAction(QObject *owner = nullptr);

    // Not owned; an action whose grid goes away finds none.
    TDBGridEh *Grid() const;
    void SetGrid(TDBGridEh *grid);
    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    // The account set and period, shown under the title.
    QString SubTitle() const { return subTitle_; }
    void SetSubTitle(const QString &subTitle) { subTitle_ = subTitle; }

    // True when the work was done; false when the user cancelled or it failed (a failure
    // has been reported through the message box seam).
    virtual bool Execute() = 0;

    // Called with the running Execute's progress (records written, pages printed) each time
    // the progress dialog moves.
    std::function<void(int done, int total)> OnProgress;

protected:
    // The grid's data set is open and the grid shows a column; reports otherwise.
    bool CheckGrid(const QString &caption) const;

private:
    QPointer<TDBGridEh> grid_;
    QString title_;
    QString subTitle_;
};

// Writes the grid's visible columns to an .xlsx workbook at a path the user chooses through
// the file chooser seam. Suggested: FileName + ".xlsx", with / \ : * ? " < > | made "_" so
// that an account-set name never turns it into a folder. The header row of column titles is
// frozen, filtered and repeated on printed pages; then one row per record of the data set's
// view as the grid filters and sorts it. Numeric fields are numbers, dates are dates, code
// columns and the rest are their shown text. An exact number (an amount, a whole number, a
// total) of more than 15 significant digits, which a cell's number would round, goes in as
// the text the list shows for it, right-aligned; the export then says once how many did. More records than a sheet holds continue on
// further sheets, each with the same title and header rows. The workbook is written beside
// the target and takes its place only when complete, so a cancelled or failed export leaves
// any earlier file as it was.
class TRepExportExcel : public TRepExportAction
{
    Q_OBJECT
public:
    explicit TRepExportExcel(QObject *owner = nullptr);

    QString FileName() const { return fileName_; }
    void SetFileName(const QString &fileName) { fileName_ = fileName; }
    // The title (and the subtitle, when set) as lines above the header row.
    bool ExportTitle() const { return exportTitle_; }
    void SetExportTitle(bool on) { exportTitle_ = on; }
    // Numbers keep their column's display format as the cell's number format.
    bool UseDisplayFormat() const { return useDisplayFormat_; }
    void SetUseDisplayFormat(bool on) { useDisplayFormat_ = on; }
    // Rows of one sheet, title and header rows included; the format's limit unless set.
    int MaxSheetRows() const { return maxSheetRows_; }
    void SetMaxSheetRows(int rows) { maxSheetRows_ = rows; }

    // Ends with a message naming the file, which offers to open it or its folder.
    bool Execute() override;

private:
    void TellExported(const QString &path, int exactTexts) const;

    QString fileName_;
    bool exportTitle_ = false;
    bool useDisplayFormat_ = false;
    int maxSheetRows_;
};

// Paints one page of a printout: area is the room between the page header and the page
// number, in the painter's units.
using TPrintPage = std::function<void(QPainter &painter, const QRectF &area)>;

// Prints the grid's visible columns as a paginated table through the print target seam. Every
// page shows the title, the subtitle, the print date, the operator (the host's current user)
// and "第 n 页/共 m 页"; the table's pages also the header row. A table wider than a portrait
// page is printed in landscape; one still too wide is scaled down (FitToPageWidth, never below
// a readable font) and what then does not fit continues on following pages, so no column is
// left out. Pages added with AddPage follow the table, one each, counted in "共 m 页".
class TRepPrintAction : public TRepExportAction
{
    Q_OBJECT
public:
    explicit TRepPrintAction(QObject *owner = nullptr);

    // Scales the table down so that the columns fit the page width, as far as stays readable.
    bool FitToPageWidth() const { return fitToPageWidth_; }
    void SetFitToPageWidth(bool on) { fitToPageWidth_ = on; }

    // A page after the table's; a preview may have it painted more than once.
    void AddPage(TPrintPage page) { pages_.push_back(std::move(page)); }
    const std::vector<TPrintPage> &Pages() const { return pages_; }

    bool Execute() override;

private:
    bool fitToPageWidth_ = false;
    std::vector<TPrintPage> pages_;
};
