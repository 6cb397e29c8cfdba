#pragma once

#include "Base_dlgform.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QTableWidget;

// One row of a file to import, as the preview shows it.
struct TImportRow
{
    int FileRow = 0;
    QStringList Shown;    // the file's texts, in the order of the captions
    QStringList Problems; // what keeps the row from being written, in words
    QString Document;     // the add service's parameter document when there is no problem
};

// Lists the rows of a file before anything is written, each row's problems marked in red.
// 导入 (OK) writes all rows; it stays disabled while any row has a problem, since an import
// writes all rows or none.
class TImportPreviewForm : public TBaseDialogForm
{
    Q_OBJECT
public:
    TImportPreviewForm(const QString &noun, const QString &fileName, const QStringList &captions,
                       const QVector<Qt::Alignment> &alignments,
                       const QVector<TImportRow> &rows, QWidget *parent = nullptr);

    QTableWidget *grdRows;
    // "共 N 行，M 行有问题" ...
    QLabel *lblSummary;

    static int ProblemCount(const QVector<TImportRow> &rows);
};
