#pragma once

// Export and print of a grid. The caller creates an action, fills it, calls Execute once and
// releases it.

#include <QObject>
#include <QPointer>
#include <QString>

class TDBGridEh;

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

    // True when the work was done; false when the user cancelled or it failed (a failure
    // has been reported through the message box seam).
    virtual bool Execute() = 0;

protected:
    // The grid's data set is open and the grid shows a column; reports otherwise.
    bool CheckGrid(const QString &caption) const;

private:
    QPointer<TDBGridEh> grid_;
    QString title_;
};

// Writes the grid's visible columns to an .xlsx workbook at a path the user chooses through
// the file chooser seam (suggested: FileName + ".xlsx"): the header row of column titles
// (frozen), then one row per record of the data set's view as the grid filters and sorts it.
// Numeric fields are numbers, dates are dates, code columns and the rest are their shown text.
// More records than a sheet holds are refused, never cut off.
class TRepExportExcel : public TRepExportAction
{
    Q_OBJECT
public:
    explicit TRepExportExcel(QObject *owner = nullptr);

    QString FileName() const { return fileName_; }
    void SetFileName(const QString &fileName) { fileName_ = fileName; }
    // The title as a first line above the header row.
    bool ExportTitle() const { return exportTitle_; }
    void SetExportTitle(bool on) { exportTitle_ = on; }
    // Numbers keep their column's display format as the cell's number format.
    bool UseDisplayFormat() const { return useDisplayFormat_; }
    void SetUseDisplayFormat(bool on) { useDisplayFormat_ = on; }

    bool Execute() override;

private:
    QString fileName_;
    bool exportTitle_ = false;
    bool useDisplayFormat_ = false;
};

// Prints the grid's visible columns as a paginated table with the title through the print
// target seam; the header row repeats on every page.
class TRepPrintAction : public TRepExportAction
{
    Q_OBJECT
public:
    explicit TRepPrintAction(QObject *owner = nullptr);

    // Scales the table down so that every column fits the page width.
    bool FitToPageWidth() const { return fitToPageWidth_; }
    void SetFitToPageWidth(bool on) { fitToPageWidth_ = on; }

    bool Execute() override;

private:
    bool fitToPageWidth_ = false;
};
