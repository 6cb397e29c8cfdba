#pragma once

#include "TField.h"
#include "TRecordSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The data set over a TRecordSet: open/close, the current record, fields by name, filter and
// sort, and the notifications that data-aware controls (the grid) listen to.
class TADODataSet : public QObject
{
    Q_OBJECT
public:
    explicit TADODataSet(QObject *parent = nullptr);
    ~TADODataSet() override;

    // Attaching a record set opens the data set on it (first record current); a null pointer
    // closes it. The data set keeps its Filtered/Filter/Sort settings and applies them to the
    // new record set (a Sort text the new one rejects throws, leaving the data set closed).
    void SetRecordset(std::shared_ptr<TRecordSet> recordset);
    std::shared_ptr<TRecordSet> Recordset() const { return recordset_; }

    void Open(); // throws EDatabaseError without a record set
    void Close();
    bool Active() const;
    void SetActive(bool active);

    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based number of the current record in the view; 0 when closed or empty.
    int RecNo() const;
    void SetRecNo(int recNo); // out-of-range values are ignored

    void First();
    void Last();
    void Next();
    void Prior();
    // As the data components have them: the cursor always stays on a record while the view
    // is not empty. Bof is true after First and after Prior on the first record; Eof after
    // Last and after Next on the last record; both on an empty or closed data set.
    bool Bof() const;
    bool Eof() const;

    TBookmark GetBookmark() const;
    bool GotoBookmark(TBookmark bookmark);

    int FieldCount() const;
    TField *Fields(int index) const;
    TField *FindField(const QString &name) const;   // case-insensitive; nullptr when none
    TField *FieldByName(const QString &name) const; // throws EDatabaseError when none
    // Gives each of the named fields that the data set has the display format.
    void SetDisplayFormat(const QStringList &fields, const QString &format) const;

    // Filtering: Filter applies while Filtered is on. A text the record set rejects throws
    // EDatabaseError and leaves the previous filter in force.
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter);
    QString Sort() const;
    void SetSort(const QString &sort);

    // keyFields separated by ';' (',' also accepted); keyValues a value or a QVariantList.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);
    void Delete(); // deletes the current record of the view

    // Controls are notified only while the count is 0; EnableControls sends one catch-up
    // notification when something changed in between. Calls nest.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Called after every move of the current record (also while controls are disabled).
    std::function<void(TADODataSet *)> AfterScroll;

Q_SIGNALS:
    // Records, fields or their order changed (open, close, new record set, filter, sort,
    // delete): views reset and read the current record again (no CurrentChanged follows).
    void DataChanged();
    // The current record moved; recNo is the new RecNo().
    void CurrentChanged(int recNo);
    // A field's display format changed: views repaint.
    void LayoutChanged();

private:
    friend class TField; // reports display format changes

    void applySettings();
    void rebuildFields();
    void afterReshape();
    void setMoved();
    void notifyData();
    void notifyCurrent();
    void notifyLayout();
    void scrolled();

    std::shared_ptr<TRecordSet> recordset_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool active_ = false;
    bool filtered_ = false;
    QString filter_;
    QString sort_;
    int disableCount_ = 0;
    bool pendingData_ = false;
    bool pendingCurrent_ = false;
    bool pendingLayout_ = false;
    bool bof_ = true;
    bool eof_ = true;
};

// Holds the controls of a data set off for a scope, so a walk over many records repaints once.
// Survives the data set's destruction.
class TControlsDisabled
{
public:
    explicit TControlsDisabled(TADODataSet *dataSet) : FDataSet(dataSet)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    ~TControlsDisabled()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    QPointer<TADODataSet> FDataSet;
};
