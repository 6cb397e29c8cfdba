#pragma once

#include "Base_dlgform.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class QLineEdit;
class TADODataSet;
class QPushButton;
class TCurrencyEdit;
class TDBGridEh;
class TField;
class TvyComboBoxValue;
class TvyfDateTimePicker;

// Whether a field text passes a condition code against a value text: "99" always, "0" equal,
// "1" not equal, "2" begins with, "3" ends with, "4" contains, "5" does not contain (texts
// exact and case-sensitive), "6" greater, "7" less (both texts numbers); any other code never.
// Both texts are trimmed; with isDate every '-' goes, so yyyy-MM-dd dates compare as digits.
bool MatchCondition(const QString &valueText, const QString &fieldText, const QString &code, bool isDate);
// The key-list codes of the grid's code column colIndex whose pick-list texts pass the
// condition, each followed by ';', in pick-list order.
QString MatchPickList(TDBGridEh *grid, int colIndex, const QString &valueText, const QString &code);

// One condition row as the user left it: field name, condition code and value text (a date
// as yyyy-MM-dd, empty when unticked).
struct TFindCondition
{
    QString Field;
    QString Code;
    QString Value;
    bool operator==(const TFindCondition &) const = default;
};

// Shows the find dialog over the grid's visible columns, filled with the conditions last used,
// and, when confirmed, deletes from the loaded records every one that fails a condition; the
// business service keeps them all. The confirmed conditions are handed back for next time.
void FindInLoadedRecords(TDBGridEh *grid, TADODataSet &dataSet, QList<TFindCondition> &conditions);

// The find dialog: up to ten rows, each a field, a condition and a value; the frame offers
// the fields and, once confirmed, judges the records by the rows read as TRowCheck.
class TSelectForm : public TBaseDialogForm
{
    Q_OBJECT
public:
    static constexpr int MaxRows = 10;
    // Field kinds, as the frame reads them from the field types.
    static const QString KindString;
    static const QString KindNumber;
    static const QString KindDate;

    explicit TSelectForm(QWidget *parent = nullptr);

    QWidget *PanelMiddle() const { return FPanelMiddle; }
    QPushButton *ToolButton1() const { return FToolButton1; }
    // Row controls, row 1 to MaxRows: zdN, tjN, EditN, cEditN, dEditN.
    TvyComboBoxValue *zd(int row) const { return at(row).zd; }
    TvyComboBoxValue *tj(int row) const { return at(row).tj; }
    QLineEdit *Edit(int row) const { return at(row).edit; }
    TCurrencyEdit *cEdit(int row) const { return at(row).cedit; }
    TvyfDateTimePicker *dEdit(int row) const { return at(row).dedit; }

    int RowCount() const { return FRowCount; }
    const QStringList &FieldKinds() const { return FFieldKinds; }

    // Offers a field (caption, field name, kind) in every row's chooser; the first offered
    // is the one selected.
    void AddField(const QString &caption, const QString &fieldName, const QString &kind);
    // Refills the row's conditions for its field's kind and shows that kind's editor.
    void SetupConditionRow(int row);
    void ToolButton1Click();
    // The rows in use as conditions, and back: a condition on a field not offered is left out.
    QList<TFindCondition> Conditions() const;
    void SetConditions(const QList<TFindCondition> &conditions);

    // One row in use, read from its controls once for a walk over many records.
    struct TRowCheck
    {
        const TField *Field = nullptr;
        QString Code;
        QString Value; // of a number row in plain form
        bool IsDate = false;
        bool IsNumber = false;
        bool IsCodeColumn = false;
        QSet<QString> Codes;  // of a code column: the codes whose texts pass
        QSet<QString> Listed; // of a code column: every code it shows as a text
        // Whether the data set's current record passes the row.
        bool Passes() const;
    };
    // The rows in use that set a condition; columns[i] is the grid column of the i-th offered
    // field. A row with the empty condition or without a field sets none.
    QList<TRowCheck> RowChecks(TDBGridEh *grid, const TADODataSet &dataSet, const QList<int> &columns) const;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    struct TConditionRow
    {
        TvyComboBoxValue *zd = nullptr;
        TvyComboBoxValue *tj = nullptr;
        QLineEdit *edit = nullptr;
        TCurrencyEdit *cedit = nullptr;
        TvyfDateTimePicker *dedit = nullptr;
    };

    const TConditionRow &at(int row) const;
    void buildRow(int row);
    void showRow(int row);
    QString kindOf(int row) const;
    QString valueText(int row) const;

    QWidget *FPanelMiddle = nullptr;
    QPushButton *FToolButton1 = nullptr;
    std::array<TConditionRow, MaxRows> FRows;
    QStringList FFieldKinds;
    int FRowCount = 1;
};
