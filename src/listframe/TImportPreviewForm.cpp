/*
 * Builds, wholly in its constructor, a dialog that lists the rows read from an import file with
 * the problems found in each. One count of the problem rows decides the summary text, its colour
 * and whether the OK button can be pressed. The form itself imports nothing; it only displays the
 * rows it is given.
 */
#include "TImportPreviewForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column 0 holds the row number in the file and column 1 the problems, so the record's own values
// start at column 2.
constexpr int kProblemColumn = 1;

const QColor &problemColor()
{
    static const QColor red(0xC0, 0x00, 0x00);
    return red;
}

} // namespace

TImportPreviewForm::TImportPreviewForm(const QString &noun, const QString &fileName, const QStringList &captions,
                                       const QVector<Qt::Alignment> &alignments, const QVector<TImportRow> &rows,
                                       QWidget *parent)
    : TBaseDialogForm(parent)
{
    setObjectName(QStringLiteral("TImportPreviewForm"));
    LabelTitle()->setText(QStringLiteral("导入%1").arg(noun));
    setWindowTitle(LabelTitle()->text());
    LabelDesc()->setText(QStringLiteral("文件：%1").arg(fileName));

    grdRows = new QTableWidget(int(rows.size()), int(captions.size()) + 2, ClientArea());
    grdRows->setObjectName(QStringLiteral("grdRows"));
    // The problems next to the row number, where a wide row never pushes them out of sight.
    grdRows->setHorizontalHeaderLabels(QStringList{QStringLiteral("行号"), QStringLiteral("问题")} + captions);
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRows->verticalHeader()->hide();
    grdRows->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int r = 0; r < rows.size(); ++r) {
        const TImportRow &row = rows[r];
        // Shown has to follow the order of captions, since its values are placed by position
        // alone.
        QStringList cells = QStringList{QString::number(row.FileRow), row.Problems.join(QStringLiteral("；"))} + row.Shown;
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // One problem colours every cell of the row, not just the problem column.
            if (!row.Problems.isEmpty())
                item->setForeground(problemColor());
            // The first value, at c = 2, takes alignments[0]; a column beyond the end of the list
            // falls back to left.
            if (c == kProblemColumn)
                item->setToolTip(row.Problems.join(u'\n'));
            else if (c > kProblemColumn)
                // Each value aligned as the list aligns its column: amounts to the right.
                item->setTextAlignment(alignments.value(c - kProblemColumn - 1, Qt::AlignLeft) | Qt::AlignVCenter);
            // The table takes ownership of the item.
            grdRows->setItem(r, c, item);
        }
    }
    grdRows->setWordWrap(true);
    grdRows->resizeColumnsToContents();
    // The problems wrap; the tooltip holds them whole as well.
    grdRows->setColumnWidth(kProblemColumn, 300);
    // Has to follow the fixed column width, because the height of a wrapped text depends on it.
    grdRows->resizeRowsToContents();

    const int problems = ProblemCount(rows);
    lblSummary = new QLabel(ClientArea());
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setContentsMargins(8, 4, 8, 4);
    // Tested before the problem count: an empty file has no problems either and would otherwise be
    // announced as ready to import.
    if (rows.isEmpty())
        lblSummary->setText(QStringLiteral("文件中没有可导入的行。"));
    else if (problems > 0)
        lblSummary->setText(QStringLiteral("共 %1 行，其中 %2 行有问题（红色）。导入时全部写入或全部不写入：请在文件中改正后重新导入。")
                                .arg(rows.size())
                                .arg(problems));
    else
        lblSummary->setText(QStringLiteral("共 %1 行，均可导入。按“导入”一次写入全部行。").arg(rows.size()));
    if (problems > 0)
        lblSummary->setStyleSheet(QStringLiteral("color: #C00000;"));
    ClientLayout()->addWidget(grdRows, 1);
    ClientLayout()->addWidget(lblSummary);

    BBtnOK()->setText(QStringLiteral("导入"));
    // A single problem row blocks the whole import, and so does a file without rows; the disabled
    // button then gives the summary as its tooltip.
    BBtnOK()->setEnabled(!rows.isEmpty() && problems == 0);
    if (!BBtnOK()->isEnabled())
        BBtnOK()->setToolTip(lblSummary->text());
    resize(900, 480);
}

int TImportPreviewForm::ProblemCount(const QVector<TImportRow> &rows)
{
    // Counts rows, not messages: a row with three problems adds one.
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const TImportRow &row) { return !row.Problems.isEmpty(); }));
}
