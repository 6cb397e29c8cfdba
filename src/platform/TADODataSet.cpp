/*
 * Puts a cursor, field objects and change notifications on top of a shared record set, which holds
 * the rows and the current position. Moves go to the record set first, then update the local begin
 * and end flags, and finally tell the views and AfterScroll. Filter, sort and delete take a
 * heavier path that puts the cursor back on a record and resets the views. While controls are
 * disabled, signals are only remembered as pending flags, and the last EnableControls sends them.
 */
#include "TADODataSet.h"

namespace {

QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QStringLiteral("数据集") : object->objectName();
}

// Re-enables controls on every way out, so a throwing step cannot leave them disabled.
class ControlsPause
{
public:
    explicit ControlsPause(TADODataSet *dataSet) : dataSet_(dataSet) { dataSet_->DisableControls(); }
    ~ControlsPause() { dataSet_->EnableControls(); }
    ControlsPause(const ControlsPause &) = delete;
    ControlsPause &operator=(const ControlsPause &) = delete;

private:
    TADODataSet *dataSet_;
};

} // namespace

TADODataSet::TADODataSet(QObject *parent) : QObject(parent) {}

TADODataSet::~TADODataSet() = default;

void TADODataSet::SetRecordset(std::shared_ptr<TRecordSet> recordset)
{
    // One reset for the views, not one for the close and one for the open.
    const ControlsPause paused(this);
    // Closing comes first because Open returns at once on an active data set and would keep the
    // fields of the old record set.
    Close();
    recordset_ = std::move(recordset);
    if (recordset_)
        Open();
}

void TADODataSet::Open()
{
    if (!recordset_)
        throw EDatabaseError(QStringLiteral("%1：没有可打开的记录集").arg(nameOf(this)));
    if (active_)
        return;
    // Runs before active_ is set: if the record set rejects the filter or sort, the exception
    // leaves the data set closed, though the record set stays attached.
    applySettings();
    active_ = true;
    rebuildFields();
    recordset_->MoveFirst();
    bof_ = true;
    // A single record gives Bof without Eof, so a loop that runs until Eof still visits it.
    eof_ = recordset_->IsEmpty();
    notifyData();
    if (AfterScroll)
        AfterScroll(this);
}

void TADODataSet::Close()
{
    if (!active_)
        return;
    active_ = false;
    fields_.clear();
    bof_ = eof_ = true;
    notifyData();
}

bool TADODataSet::Active() const
{
    return active_;
}

void TADODataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

bool TADODataSet::IsEmpty() const
{
    return !active_ || recordset_->IsEmpty();
}

int TADODataSet::RecordCount() const
{
    return active_ ? recordset_->RecordCount() : 0;
}

int TADODataSet::RecNo() const
{
    if (IsEmpty())
        return 0;
    // A negative position from the record set is reported as 0.
    return std::max(recordset_->AbsolutePosition(), 0);
}

void TADODataSet::SetRecNo(int recNo)
{
    if (!active_ || recNo < 1 || recNo > RecordCount() || recNo == RecNo())
        return;
    recordset_->SetAbsolutePosition(recNo);
    setMoved();
    scrolled();
}

void TADODataSet::First()
{
    if (!active_)
        return;
    recordset_->MoveFirst();
    bof_ = true;
    eof_ = recordset_->IsEmpty();
    scrolled();
}

void TADODataSet::Last()
{
    if (!active_)
        return;
    recordset_->MoveLast();
    eof_ = true;
    bof_ = recordset_->IsEmpty();
    scrolled();
}

void TADODataSet::Next()
{
    if (!active_)
        return;
    // On the last record only the flags change: the cursor stays, and neither CurrentChanged nor
    // AfterScroll fires. With 3 records, the third Next after First is the one that sets Eof.
    if (IsEmpty() || RecNo() >= RecordCount()) {
        eof_ = true;
        bof_ = IsEmpty();
        return;
    }
    recordset_->MoveNext();
    setMoved();
    scrolled();
}

void TADODataSet::Prior()
{
    if (!active_)
        return;
    if (IsEmpty() || RecNo() <= 1) {
        bof_ = true;
        eof_ = IsEmpty();
        return;
    }
    recordset_->MovePrevious();
    setMoved();
    scrolled();
}

bool TADODataSet::Bof() const
{
    return !active_ || bof_;
}

bool TADODataSet::Eof() const
{
    return !active_ || eof_;
}

TBookmark TADODataSet::GetBookmark() const
{
    return IsEmpty() ? kNoBookmark : recordset_->Bookmark();
}

bool TADODataSet::GotoBookmark(TBookmark bookmark)
{
    if (!active_ || !recordset_->SetBookmark(bookmark))
        return false;
    setMoved();
    scrolled();
    return true;
}

int TADODataSet::FieldCount() const
{
    return int(fields_.size());
}

TField *TADODataSet::Fields(int index) const
{
    // Closing empties fields_, so on a closed data set every index throws.
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(
            QStringLiteral("%1：没有第 %2 个字段").arg(nameOf(this), QString::number(index)));
    return fields_[index].get();
}

TField *TADODataSet::FindField(const QString &name) const
{
    if (!active_)
        return nullptr;
    const int index = recordset_->FieldIndex(name);
    // The record set's field index can be used directly because rebuildFields creates one TField
    // per column in the same order.
    return index >= 0 ? fields_[index].get() : nullptr;
}

TField *TADODataSet::FieldByName(const QString &name) const
{
    TField *field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("%1：找不到字段“%2”").arg(nameOf(this), name));
    return field;
}

void TADODataSet::SetDisplayFormat(const QStringList &fields, const QString &format) const
{
    for (const QString &name : fields) {
        if (TField *field = FindField(name))
            field->SetDisplayFormat(format);
    }
}

void TADODataSet::SetFiltered(bool filtered)
{
    if (filtered == filtered_)
        return;
    // The record set goes first: if it throws on the text, filtered_ keeps its old value and still
    // matches the filter in force.
    if (active_)
        recordset_->SetFilter(filtered ? filter_ : QString());
    filtered_ = filtered;
    if (active_)
        afterReshape();
}

void TADODataSet::SetFilter(const QString &filter)
{
    if (filter == filter_)
        return;
    // While closed or not filtered, the text is just stored, so a bad one throws only when it is
    // applied later by SetFiltered or Open.
    const bool apply = active_ && filtered_;
    if (apply)
        recordset_->SetFilter(filter);
    filter_ = filter;
    if (apply)
        afterReshape();
}

QString TADODataSet::Sort() const
{
    return sort_;
}

void TADODataSet::SetSort(const QString &sort)
{
    if (sort == sort_)
        return;
    if (active_)
        recordset_->SetSort(sort);
    sort_ = sort;
    if (active_)
        afterReshape();
}

bool TADODataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    if (!active_)
        return false;
    QStringList names;
    for (const QStringView part : QStringView(keyFields).tokenize(u';')) {
        for (const QStringView item : part.tokenize(u',')) {
            const QString name = item.trimmed().toString();
            // An unknown name throws instead of counting as not found. "a;b,c" yields three names,
            // each replaced by the field's own FieldName.
            if (!name.isEmpty())
                names << FieldByName(name)->FieldName();
        }
    }
    if (names.isEmpty() || !recordset_->Locate(names, keyValues, options))
        return false;
    setMoved();
    scrolled();
    return true;
}

void TADODataSet::Delete()
{
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("%1：没有可删除的记录").arg(nameOf(this)));
    recordset_->Delete();
    afterReshape();
}

void TADODataSet::DisableControls()
{
    ++disableCount_;
}

void TADODataSet::EnableControls()
{
    // A surplus call at count 0 does nothing, and with nested calls only the one that brings the
    // count from 1 to 0 goes on.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    const bool data = pendingData_;
    const bool layout = pendingLayout_;
    const bool current = pendingCurrent_;
    // Cleared before emitting, so a slot that disables and enables controls again does not send
    // the same notifications twice.
    pendingData_ = pendingLayout_ = pendingCurrent_ = false;
    // A reset makes views read everything again, so it replaces the pending layout and current
    // signals.
    if (data) {
        Q_EMIT DataChanged();
        return;
    }
    if (layout)
        Q_EMIT LayoutChanged();
    // Many moves collapse into one signal carrying the final record number.
    if (current)
        Q_EMIT CurrentChanged(RecNo());
}

void TADODataSet::applySettings()
{
    // Only real changes: re-applying the same text would rebuild the view row by row.
    const QString filter = filtered_ ? filter_ : QString();
    if (recordset_->Filter() != filter)
        recordset_->SetFilter(filter);
    if (recordset_->Sort() != sort_)
        recordset_->SetSort(sort_);
}

void TADODataSet::rebuildFields()
{
    // Destroys the previous TField objects, so pointers obtained earlier from Fields or FindField
    // must not be kept across a reopen.
    fields_.clear();
    for (int i = 0; i < recordset_->FieldCount(); ++i)
        fields_.push_back(std::make_unique<TField>(this, i));
}

// After filter, sort or delete: the cursor stays on a record while there is one.
void TADODataSet::afterReshape()
{
    if (!recordset_->IsEmpty() && (recordset_->Bof() || recordset_->Eof()))
        recordset_->MoveFirst();
    // Both flags are false on a non-empty view, even when the cursor has just been put on the
    // first record.
    bof_ = eof_ = recordset_->IsEmpty();
    notifyData();
    if (AfterScroll)
        AfterScroll(this);
}

void TADODataSet::setMoved()
{
    bof_ = eof_ = false;
}

void TADODataSet::notifyData()
{
    if (ControlsDisabled())
        pendingData_ = true;
    else
        Q_EMIT DataChanged();
}

void TADODataSet::notifyCurrent()
{
    if (ControlsDisabled())
        pendingCurrent_ = true;
    else
        Q_EMIT CurrentChanged(RecNo());
}

void TADODataSet::notifyLayout()
{
    if (ControlsDisabled())
        pendingLayout_ = true;
    else
        Q_EMIT LayoutChanged();
}

void TADODataSet::scrolled()
{
    // Views hear of the move before AfterScroll runs, unless controls are disabled; then the
    // handler runs now and the views catch up later.
    notifyCurrent();
    if (AfterScroll)
        AfterScroll(this);
}
