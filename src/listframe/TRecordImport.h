#pragma once

// The import of a list's records from a file in the layout its export writes: the columns are
// found by the grid's captions, code columns turned back from the texts they show, each row
// handed to the dialog's own filling, checks and save document, and, once the user has seen
// the rows in the preview, all rows written in one write through CWQQ_Import.

#include "TImportPreviewForm.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QWidget;
class TDBGridEh;
class TRecordSet;
struct TImportLine;

class TRecordImport
{
public:
    // Fills a dialog in mode new from the record (one row, the fields of TKind::Fields) and
    // answers the add document it would send; what its checks refuse goes into problems.
    using TRowDocument = std::function<QString(const std::shared_ptr<TRecordSet> &record, QStringList &problems)>;

    struct TKind
    {
        QString Noun;       // "估增流水"
        QString AddService; // "CWQQ_GZLS_Add"
        QStringList Fields; // the record fields the dialog reads, each a column of the grid
        TRowDocument RowDocument;
        QString MoneyFormat; // the list's: the preview shows the amounts it read as the list does
    };

    // Not owned; the grid's columns name and decode the file's columns.
    TRecordImport(const TDBGridEh *grid, TKind kind);

    // Asks for the file, shows the preview and, once confirmed, writes every row and says
    // how many; the new records' keys, empty when nothing was written.
    QStringList Run(QWidget *parent) const;

    QStringList Captions() const;
    QVector<Qt::Alignment> Alignments() const; // the list's, per caption
    // The data rows of the file under its header row, each with its problems or its document.
    // Throws EWorkbookError when the file cannot be read or lacks a column.
    QVector<TImportRow> ReadRows(const QString &path) const;
    QVector<TImportRow> ReadLines(const QVector<TImportLine> &lines) const;

private:
    struct TColumn
    {
        QString Field;
        QString Caption;
        QStringList Keys;
        QStringList Picks;
        Qt::Alignment Alignment;
    };

    TImportRow ReadLine(const TImportLine &line, const QVector<int> &positions) const;
    QStringList Write(const QVector<TImportRow> &rows) const;

    TKind FKind;
    QVector<TColumn> FColumns;
};
