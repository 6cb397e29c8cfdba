/*
 * Shows the records of a data set in a grid, with actions, a popup menu, sorting, ticks and
 * verification columns, and leaves loading and editing to handlers set from outside. An action
 * runs its handler with the current record's key; when the handler reports a change, RefreshData
 * reloads and finds the record again. That key, built from FKeyFields, also identifies ticked
 * records in FSelection, so the several methods that read it must give it the same shape.
 * PruneSelection drops ticks whose records have left the view, and FViewRevision tells
 * SelectedRecNos when its cached record numbers are out of date.
 */
#include "Base_ListFrame.h"

#include "BaseListFrame_Select.h"
#include "DBGridEhFooter.h"
#include "HandlerErrors.h"
#include "Psadodb.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TActionList.h"
#include "TColumnChooser.h"
#include "TColumnEh.h"
#include "TColumnSettings.h"
#include "TCwqqImageList.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "THistoryForm.h"
#include "TPopupMenu.h"
#include "TRecordSet.h"
#include "TVariantList.h"
#include "TWaitCursor.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

const QString kStateField = QStringLiteral("state");
const QString kModifierField = QStringLiteral("VC_LLR");
const QString kVerifierField = QStringLiteral("VC_FHR");
// Field name of the tick column. SetMultiSelect creates the column under this name, and its check
// marks come from FSelection through SelectCellParams.
const QString kSelectField = QStringLiteral("_Select");
const QString kShowMenu = QStringLiteral("显示");
const QString kUserDictionary = QStringLiteral("用户列表");
// Object name of the child that holds a menu item's click connection, by which bindClick finds the
// earlier one.
const char *const kClickBinding = "cwqqClickBinding";
constexpr int kCellMargin = 2;
constexpr int kCheckBoxSize = 13;

bool isOpen(const TADODataSet *dataSet)
{
    return dataSet && dataSet->Active();
}

bool isBcd(TFieldType type)
{
    return type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd;
}

// A field of BCD type with more than four decimals, or a hidden column, is read from the
// record set itself rather than through the data set's fields.
bool needsRawRead(const TFieldDef &def)
{
    return isBcd(def.DataType) ? def.NumericScale > 4 : def.Hidden;
}

// Cuts at the tab that precedes a shortcut text and drops the '&' marks, so "&Show\tF5" becomes
// "Show" and can be compared with a step of a menu path.
QString stripHotKey(QString caption)
{
    const qsizetype tab = caption.indexOf(u'\t');
    if (tab >= 0)
        caption.truncate(tab);
    caption.remove(u'&');
    return caption;
}

QAction *findItem(const QMenu *level, const QString &step)
{
    for (QAction *item : level->actions()) {
        if (stripHotKey(item->text()).compare(step, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// Replaces the item's click handler. The connection has the child object as its context, so
// deleting that object ends the connection; without this, each opening of the column menu would
// add one more handler and a click would toggle a column several times. An empty handler only
// removes the old one.
void bindClick(QAction *item, const TMenuClickHandler &onClick)
{
    delete item->findChild<QObject *>(QLatin1String(kClickBinding), Qt::FindDirectChildrenOnly);
    if (!onClick)
        return;
    auto *binding = new QObject(item);
    binding->setObjectName(QLatin1String(kClickBinding));
    QObject::connect(item, &QAction::triggered, binding, [item, onClick] { onClick(item); });
}

bool isSelectColumn(const TColumnEh *column)
{
    return column && column->FieldName().compare(kSelectField, Qt::CaseInsensitive) == 0;
}

// The frame's own grid handlers while multi-selection is on, of types of their own so that
// turning it off detaches them only, never a handler a list put there since.
struct TSelectTitleClick
{
    TBaseListFrame *frame;
    void operator()(TColumnEh *clicked) const
    {
        RunReportingErrors([&] { frame->GridTitleClick(clicked); });
    }
};

struct TSelectMouseDown
{
    TBaseListFrame *frame;
    void operator()(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) const
    {
        RunReportingErrors([&] { frame->GridMouseDown(button, shift, x, y); });
    }
};

// One key field gives its plain value, several give a list in field order. No values at all would
// give an empty list, which still counts as a valid QVariant, so ReadNodeID and ReadNodeIdAt turn
// away empty FKeyFields beforehand.
QVariant keyValue(const QVariantList &values)
{
    return values.size() == 1 ? values.first() : QVariant(values);
}

} // namespace

TColumnEh *FindColumn(TDBGridEh *grid, const QString &fieldName)
{
    if (!grid)
        return nullptr;
    const TColumnsEh &columns = grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return columns[i];
    }
    return nullptr;
}

void KeepOutOfTotals(TDBGridEh *grid, const QStringList &fieldNames)
{
    for (const QString &fieldName : fieldNames) {
        if (TColumnEh *column = FindColumn(grid, fieldName))
            column->SetAdditive(false);
    }
}

// Adding the grid and footer to the layout makes them children of the pane, so they live and move
// with it from then on.
QWidget *GridPane(TDBGridEh *grid, DBGridEhFooter *footer, QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(grid);
    column->addWidget(footer);
    return pane;
}

// Follows a path such as "a|b" from the menu down, one submenu per step, and returns the item of
// the last step. With create set, missing items and submenus are made; otherwise the first gap
// returns null. The handler is bound in either case, so a lookup with an empty handler also
// removes the one the item had.
QAction *FindMenuPath(QMenu *menu, const QString &path, bool create, const TMenuClickHandler &onClick)
{
    if (!menu)
        return nullptr;
    const QStringList steps = path.trimmed().split(u'|');
    QMenu *level = menu;
    QAction *item = nullptr;
    for (const QString &step : steps) {
        if (!level) {
            if (!create)
                return nullptr;
            // An item exists by the time level is null: level starts as the menu and turns null
            // only when the item just found or made has no submenu.
            level = new QMenu(menu);
            item->setMenu(level);
        }
        item = findItem(level, step);
        if (!item) {
            if (!create)
                return nullptr;
            item = new QAction(step, menu);
            level->addAction(item);
        }
        level = item->menu();
    }
    bindClick(item, onClick);
    return item;
}

// Sorts by the clicked title and moves the marker there. A first click sorts ascending, and a
// second on the same title turns ascending into descending. A marker on another column hands its
// direction on: with A descending, a click on B sorts B descending.
void ApplyTitleSort(TDBGridEh *grid, const QString &fieldName)
{
    if (fieldName.isEmpty() || !grid || !grid->DataSource())
        return;
    TADODataSet *dataSet = grid->DataSource()->DataSet();
    if (!isOpen(dataSet))
        return;
    const TColumnsEh &columns = grid->Columns();
    QString direction = QStringLiteral(" ASC");
    for (int i = 0; i < columns.Count(); ++i) {
        TSortMarkerEh marker = columns[i]->Title().SortMarker();
        if (marker == smNoneEh)
            continue;
        if (columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            marker = marker == smUpEh ? smDownEh : smUpEh;
        direction = marker == smUpEh ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    }
    dataSet->SetSort(fieldName + direction);
    // The markers are set after the sort, and every column but the clicked one loses its own, so
    // the next click finds at most one to start from.
    const TColumnEh *clicked = FindColumn(grid, fieldName);
    for (int i = 0; i < columns.Count(); ++i) {
        const TSortMarkerEh marker =
            columns[i] != clicked ? smNoneEh : (direction == u" DESC" ? smDownEh : smUpEh);
        columns[i]->Title().SetSortMarker(marker);
    }
}

// The order matters: the actions need the action list and the images, the menu needs the actions,
// and the grid needs the data source and the menu. The design is applied last, to a grid that is
// already bound.
TBaseListFrame::TBaseListFrame(QWidget *owner, const TGridDesign &design) : QWidget(owner)
{
    resize(557, 343);
    dsData = new TDataSource(this);
    dsData->setObjectName(QStringLiteral("dsData"));
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ImageList = new TCwqqImageList(TCwqqImageList::TKind::Toolbar, this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    createActions();
    createPopupMenu();
    bindGrid();
    design.ApplyTo(DBGridEh1);
    FVerifyModes = {vmUnVerify};
    connect(dsData, &TDataSource::DataSetChanged, this,
            [this](TADODataSet *dataSet) { watchDataSet(dataSet); });
}

// Whatever takes records out of the view (the window's filters, the find, a reload, a delete)
// tells the data set's views; their ticks go with them.
void TBaseListFrame::watchDataSet(TADODataSet *dataSet)
{
    // Lets go of the former data set, whose changes would otherwise keep pruning ticks that belong
    // to the new one.
    disconnect(FDataWatch);
    ++FViewRevision;
    if (dataSet)
        FDataWatch = connect(dataSet, &TADODataSet::DataChanged, this, [this] { PruneSelection(); });
    PruneSelection();
}

// Defined here because destroying the unique_ptr to TVariantList needs the complete type, which
// this file includes.
TBaseListFrame::~TBaseListFrame() = default;

// Creates an action whose handler is a member function of the frame. The call goes through
// RunReportingErrors, so an error raised by a handler set from outside is handled there, the same
// way for every action.
TAction *TBaseListFrame::addAction(const QString &name, const QString &caption, int image,
                                   const QKeySequence &key, void (TBaseListFrame::*execute)(TAction *))
{
    TAction *action = ActionList1->Add(name, caption);
    action->SetImageIndex(image);
    action->setIcon(ImageList->Icon(image));
    action->SetShortCut(key);
    action->SetHint(caption);
    action->OnExecute = [this, execute](TAction *sender) {
        RunReportingErrors([&] { (this->*execute)(sender); });
    };
    return action;
}

void TBaseListFrame::createActions()
{
    acOpen = addAction(QStringLiteral("acOpen"), QStringLiteral("查看"), 17, Qt::Key_Return,
                       &TBaseListFrame::acOpenExecute);
    // Qt treats the main Return key and the keypad's Enter as different keys, so both are listed;
    // this replaces the single key set by addAction.
    acOpen->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    acVerify = addAction(QStringLiteral("acVerify"), QStringLiteral("复核"), 1, {},
                         &TBaseListFrame::acVerifyExecute);
    acUnVerify = addAction(QStringLiteral("acUnVerify"), QStringLiteral("取消复核"), 2, {},
                           &TBaseListFrame::acUnVerifyExecute);
    acAdd = addAction(QStringLiteral("acAdd"), QStringLiteral("新建"), 15, Qt::Key_Insert,
                      &TBaseListFrame::acAddExecute);
    acEdit = addAction(QStringLiteral("acEdit"), QStringLiteral("编辑"), 8, Qt::Key_F2,
                       &TBaseListFrame::acEditExecute);
    acDel = addAction(QStringLiteral("acDel"), QStringLiteral("删除"), 0, Qt::Key_Delete,
                      &TBaseListFrame::acDelExecute);
    acUndo = addAction(QStringLiteral("acUndo"), QStringLiteral("撤销"), 0, {}, &TBaseListFrame::acUndoExecute);
    acRefresh = addAction(QStringLiteral("acRefresh"), QStringLiteral("刷新"), 20, Qt::Key_F5,
                          &TBaseListFrame::acRefreshExecute);
    acFind = addAction(QStringLiteral("acFind"), QStringLiteral("查找"), 21, QKeySequence(Qt::CTRL | Qt::Key_F),
                       &TBaseListFrame::acFindExecute);
    acHistory = addAction(QStringLiteral("acHistory"), QStringLiteral("历史记录"), -1, {},
                          &TBaseListFrame::acHistoryExecute);
    acClose = addAction(QStringLiteral("acClose"), QStringLiteral("关闭"), 3, {}, &TBaseListFrame::acCloseExecute);

    // Hidden until there is something to run: SetOnOpenNode shows acOpen, SetHistoryKind shows
    // acHistory, and showVerifyActions takes care of the three verification actions.
    acOpen->SetVisible(false);
    acHistory->SetVisible(false);
    acHistory->OnUpdate = [this](TAction *sender) { acHistoryUpdate(sender); };
    for (TAction *action : {acVerify, acUnVerify, acUndo}) {
        action->SetVisible(false);
        action->SetEnabled(false);
    }
    const auto selectUpdate = [this](TAction *sender) { acSelectUpdate(sender); };
    acOpen->OnUpdate = selectUpdate;
    acEdit->OnUpdate = selectUpdate;
    acDel->OnUpdate = selectUpdate;
    acFind->OnUpdate = [this](TAction *sender) { acFindUpdate(sender); };
}

void TBaseListFrame::createPopupMenu()
{
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    NacOpen = PopupMenu1->AddActionItem(QStringLiteral("NacOpen"), acOpen);
    Nac_Sep1 = PopupMenu1->AddSeparatorItem(QStringLiteral("Nac_Sep1"));
    // Separates the open item from the rest, so it stays hidden as long as acOpen does;
    // SetOnOpenNode shows both.
    Nac_Sep1->setVisible(false);
    NacAdd = PopupMenu1->AddActionItem(QStringLiteral("NacAdd"), acAdd);
    NacEdit = PopupMenu1->AddActionItem(QStringLiteral("NacEdit"), acEdit);
    NacDel = PopupMenu1->AddActionItem(QStringLiteral("NacDel"), acDel);
    NacUndo = PopupMenu1->AddActionItem(QStringLiteral("NacUndo"), acUndo);
    Nac_SepCheck = PopupMenu1->AddSeparatorItem(QStringLiteral("Nac_SepCheck"));
    NacVerify = PopupMenu1->AddActionItem(QStringLiteral("NacVerify"), acVerify);
    NacUnVerify = PopupMenu1->AddActionItem(QStringLiteral("NacUnVerify"), acUnVerify);
    NacHistory = PopupMenu1->AddActionItem(QStringLiteral("NacHistory"), acHistory);
    Nac_Sep2 = PopupMenu1->AddSeparatorItem(QStringLiteral("Nac_Sep2"));
    NacRefresh = PopupMenu1->AddActionItem(QStringLiteral("NacRefresh"), acRefresh);
    NacFind = PopupMenu1->AddActionItem(QStringLiteral("NacFind"), acFind);
    // The default item also decides what a double click runs, see GridListDblClick.
    PopupMenu1->setDefaultAction(NacOpen);
}

void TBaseListFrame::bindGrid()
{
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSource(dsData);
    DBGridEh1->SetPopupMenu(PopupMenu1);
    DBGridEh1->SetReadOnly(true);
    // Titles in the cells' font: a second face of another size reads as a different program.
    DBGridEh1->SetTitleFont(DBGridEh1->font());
    // Lets popupGrid find out which grid the menu was opened on.
    PopupMenu1->TrackPopupComponent(DBGridEh1);
    DBGridEh1->OnDblClick = [this] { RunReportingErrors([this] { GridListDblClick(); }); };
    DBGridEh1->OnGetCellParams = [this](TColumnEh *column, QFont &font, QColor &background, QColor &text,
                                        TGridDrawState state) {
        DBGridEh1GetCellParams(column, font, background, text, state);
    };
    DBGridEh1->OnDrawColumnCell = [this](QPainter &painter, const QRect &rect, int dataCol, TColumnEh *column,
                                         TGridDrawState state) {
        DBGridEh1DrawColumnCell(painter, rect, dataCol, column, state);
    };
    DBGridEh1->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) { DBGridEh1KeyDown(key, shift); };
    // Focus given to the frame, as SetZOrder does, lands on the grid, so the grid's keys work at
    // once.
    setFocusProxy(DBGridEh1);
    FColumnChooser = new TColumnChooser(DBGridEh1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGridEh1);
    GridFooter = new DBGridEhFooter(DBGridEh1, this);
    layout->addWidget(GridFooter);
}

// Takes grid and footer out of the frame's own layout and returns them in a pane of their own. The
// frame's layout no longer places them, so the caller has to put the pane somewhere.
QWidget *TBaseListFrame::TakeGridPane()
{
    layout()->removeWidget(DBGridEh1);
    layout()->removeWidget(GridFooter);
    return GridPane(DBGridEh1, GridFooter, this);
}

void TBaseListFrame::RefreshCurrent()
{
    RefreshData(QVariant());
}

// Reloads through FOnRefresh while keeping sort order, position and ticks as far as the new
// records allow. A valid nodeId is the record to stand on afterwards; an invalid one means the
// record that is current now.
void TBaseListFrame::RefreshData(const QVariant &nodeId)
{
    // The list as it set itself up, before any layout the user or a host gave it.
    FColumnChooser->TakeDefaults();
    if (!FOnRefresh)
        return;
    TADODataSet *dataSet = dsData->DataSet();
    const TControlsDisabled controls(isOpen(dataSet) ? dataSet : nullptr);
    const TWaitCursor cursor;

    // The id and the record number are read before the handler runs, because both belong to the
    // old records. The number is kept only for an id passed in: after a plain refresh a vanished
    // record has no substitute position.
    QVariant id = nodeId;
    int fallback = -1;
    if (!id.isValid())
        id = GetCurrentNodeID();
    else
        fallback = isOpen(dataSet) ? dataSet->RecNo() : -1;

    // The sort order is remembered across the reload only while title sorting is on; the handler
    // may hand back records in another order or another data set altogether.
    const QString sort = FSortEnabled && dataSet ? dataSet->Sort() : QString();
    FOnRefresh(dataSet);
    if (dataSet && !sort.isEmpty())
        dataSet->SetSort(sort);
    if (dataSet != dsData->DataSet())
        dsData->SetDataSet(dataSet);

    // Whether keys need the raw reading depends on the field types of the new record set, so this
    // is decided again after each reload and before anything reads a key.
    if (isOpen(dataSet))
        decideRawKeys();
    PruneSelection();
    if (isOpen(dataSet)) {
        // Without a look field the first field of the result becomes the key. This happens on the
        // first load, so that run does no locating; later ones do.
        if (FLookField.isEmpty()) {
            if (dataSet->FieldCount() > 0)
                SetLookField(dataSet->Fields(0)->FieldName());
        } else if (id.isValid() && !dataSet->IsEmpty()) {
            locateAfterRefresh(id, fallback);
        }
    }
}

// Looks for the key first, then falls back on the old record number, cut to the new count.
// Deleting record 8 of 8 leaves 7, so min(8, 7) puts the cursor on the new last record. With no
// records left the cursor is not moved.
void TBaseListFrame::locateAfterRefresh(const QVariant &nodeId, int fallback)
{
    TADODataSet *dataSet = dsData->DataSet();
    if (dataSet->Locate(FKeyFields.join(u';'), nodeId, int(TLocateOption::CaseInsensitive)))
        return;
    if (fallback <= 0)
        return;
    fallback = qMin(fallback, dataSet->RecordCount());
    if (fallback > 0)
        dataSet->SetRecNo(fallback);
}

void TBaseListFrame::decideRawKeys()
{
    FRawKeys = false;
    const std::shared_ptr<TRecordSet> recordset = dsData->DataSet()->Recordset();
    if (!recordset || recordset->FieldCount() == 0)
        return;
    // With no key fields yet, the first field is judged, since RefreshData is about to make it the
    // key.
    if (FKeyFields.isEmpty()) {
        const TFieldDef &first = recordset->FieldDef(0);
        FRawKeys = isBcd(first.DataType) && first.NumericScale > 4;
        return;
    }
    for (const QString &name : FKeyFields) {
        const int field = recordset->FieldIndex(name);
        if (field >= 0 && needsRawRead(recordset->FieldDef(field)))
            FRawKeys = true;
    }
}

bool TBaseListFrame::hasRows() const
{
    const TADODataSet *dataSet = dsData->DataSet();
    return isOpen(dataSet) && !dataSet->IsEmpty();
}

QVariant TBaseListFrame::GetCurrentNodeID() const
{
    return ReadNodeID();
}

// Adds a name and a value together or neither, so the two lists stay in step. A list without rows,
// without the l_version field or with a Null in it sends no version.
void TBaseListFrame::AppendCurrentVersion(QStringList &names, QStringList &values) const
{
    const TField *version = hasRows() ? dsData->DataSet()->FindField(QStringLiteral("l_version")) : nullptr;
    if (!version || version->Value().isNull())
        return;
    names << QStringLiteral("version");
    values << version->Value().toString();
}

// Returns the current record's key, or an invalid QVariant when there is no record or no key.
// Callers test isValid before they act, which is how actions on an empty list end without doing
// anything.
QVariant TBaseListFrame::ReadNodeID() const
{
    if (!hasRows() || FLookField.isEmpty() || FKeyFields.isEmpty())
        return {};
    if (FRawKeys && dsData->DataSet()->Recordset())
        return readNodeIdFromRecordset();
    const TADODataSet *dataSet = dsData->DataSet();
    QVariantList values;
    for (const QString &name : FKeyFields)
        values << dataSet->FieldByName(name)->Value();
    return keyValue(values);
}

// Reads the key from a clone placed on the same record number, so the grid's cursor stays put. A
// key field missing from the record set raises an error here, whereas recordsetNodeId and
// ReadNodeIdAt put an empty value in its place.
QVariant TBaseListFrame::readNodeIdFromRecordset() const
{
    const TADODataSet *dataSet = dsData->DataSet();
    const std::shared_ptr<TRecordSet> clone = dataSet->Recordset()->Clone(true);
    clone->SetAbsolutePosition(dataSet->RecNo());
    QVariantList values;
    for (const QString &name : FKeyFields) {
        const int field = clone->FieldIndex(name);
        if (field < 0)
            throw EDatabaseError(QStringLiteral("找不到字段“%1”").arg(name));
        values << TpsADOData::GetFieldValue(*clone, field);
    }
    return keyValue(values);
}

// The search ignores case, and an existing column is returned as it is even with create set. A new
// one goes to the end of the columns, and ApplyColumnSpec can move it.
TColumnEh *TBaseListFrame::FindColumn(const QString &fieldName, bool create)
{
    TColumnEh *column = ::FindColumn(DBGridEh1, fieldName);
    if (column || !create)
        return column;
    column = DBGridEh1->Columns().Add();
    column->SetFieldName(fieldName);
    column->Title().SetAlignment(Qt::AlignCenter);
    return column;
}

// Changes only the settings the text names: "Width=60" leaves title, alignment and position alone.
// An index outside the present columns is ignored rather than cut to the range.
void TBaseListFrame::ApplyColumnSpec(TColumnEh *column, const QString &spec)
{
    if (!column || spec.isEmpty())
        return;
    const TColumnSettings parsed = TColumnSettings::Parse(spec);
    if (parsed.Width)
        column->SetWidth(*parsed.Width);
    if (parsed.Title)
        column->Title().SetCaption(*parsed.Title);
    if (parsed.Alignment)
        column->SetAlignment(*parsed.Alignment);
    if (parsed.WordWrap)
        column->SetWordWrap(*parsed.WordWrap);
    if (parsed.Checkbox)
        column->SetCheckboxes(*parsed.Checkbox);
    if (parsed.AutoWidth)
        column->SetAutoFitColWidth(*parsed.AutoWidth);
    if (parsed.Index && *parsed.Index >= 0 && *parsed.Index < column->Grid()->Columns().Count())
        column->SetIndex(*parsed.Index);
}

void TBaseListFrame::SetZOrder(bool topMost)
{
    if (!topMost) {
        lower();
        return;
    }
    // In a stacked widget just the current page is visible, so raising the frame would not bring
    // it up; the stack itself has to switch pages.
    if (auto *stack = qobject_cast<QStackedWidget *>(parentWidget()))
        stack->setCurrentWidget(this);
    else
        raise();
    if (isEnabled())
        setFocus();
}

// Turns the title buttons and their handler on or off together. Turning them off does not undo a
// sort already applied, but RefreshData then no longer carries it over a reload.
void TBaseListFrame::SetSortEnabled(bool enabled)
{
    if (enabled == FSortEnabled)
        return;
    FSortEnabled = enabled;
    DBGridEh1->SetTitleButtons(enabled);
    if (enabled) {
        DBGridEh1->OnTitleBtnClick = [this](int colIndex, TColumnEh *column) {
            RunReportingErrors([&] { SortByTitle(colIndex, column); });
        };
    } else {
        DBGridEh1->OnTitleBtnClick = nullptr;
    }
}

// The action's handler is itself the switch; there is no separate flag. Whoever clears or sets
// acFind's OnExecute directly changes this answer too, and with it what acFindUpdate enables.
bool TBaseListFrame::FindEnabled() const
{
    return bool(acFind->OnExecute);
}

void TBaseListFrame::SetFindEnabled(bool enabled)
{
    if (enabled == FindEnabled())
        return;
    if (enabled) {
        acFind->OnExecute = [this](TAction *sender) { RunReportingErrors([&] { acFindExecute(sender); }); };
    } else {
        acFind->OnExecute = nullptr;
    }
    acFind->Update();
}

// Adds a list of columns with check marks to the grid's popup menu. The items are not made here
// but in ColumnMenuPopup, each time the menu opens.
void TBaseListFrame::SetColVisibility(bool visible)
{
    if (visible == FColVisibility)
        return;
    FColVisibility = visible;
    auto *menu = qobject_cast<TPopupMenu *>(DBGridEh1->PopupMenu());
    if (visible) {
        // Hooks the menu's popup event once. Hooking the same menu twice would store
        // ColumnMenuPopup as its own predecessor, and opening the menu would then call itself
        // without end.
        if (menu && FColumnMenu != menu) {
            FPrevOnPopup = menu->OnPopup;
            menu->OnPopup = [this](TPopupMenu *opened) { ColumnMenuPopup(opened); };
            FColumnMenu = menu;
        }
        return;
    }
    if (!FSortEnabled && FColumnMenu) {
        FColumnMenu->OnPopup = FPrevOnPopup;
        FColumnMenu = nullptr;
    }
    hideColumnMenu(menu);
}

// Hides the submenu and the separator right before it, which would otherwise be left hanging at
// the end of a group. The items stay in the menu for ColumnMenuPopup to show again.
void TBaseListFrame::hideColumnMenu(QMenu *menu)
{
    QAction *show = FindMenuPath(menu, kShowMenu, false, nullptr);
    if (!show)
        return;
    show->setVisible(false);
    const QList<QAction *> items = menu->actions();
    const qsizetype at = items.indexOf(show);
    if (at > 0 && items[at - 1]->isSeparator())
        items[at - 1]->setVisible(false);
}

// The list of ticks exists exactly while multi-selection is on, and most selection methods return
// early when it is null. Switching on adds the tick column and the mouse handlers; switching off
// removes them and forgets the ticks.
void TBaseListFrame::SetMultiSelect(bool multiSelect)
{
    if (multiSelect == MultiSelect())
        return;
    FAnchorRecNo = -1;
    if (multiSelect) {
        FSelection = std::make_unique<TVariantList>();
        TColumnEh *column = FindColumn(kSelectField, true);
        ApplyColumnSpec(column, QStringLiteral("Width=30;Title=选择;Checkbox=true;Index=0"));
        column->OnGetCellParams = [this](TColumnEh *cell, TColCellParamsEh &params) {
            SelectCellParams(cell, params);
        };
        DBGridEh1->OnTitleClick = TSelectTitleClick{this};
        DBGridEh1->OnMouseDown = TSelectMouseDown{this};
        // The tick column goes in at position 0, so the count of frozen columns grows by one to
        // keep the same data columns frozen: 2 becomes 3. Nought means nothing is frozen and stays
        // nought.
        if (DBGridEh1->FrozenCols() > 0)
            DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() + 1);
        selectionChanged();
        return;
    }
    FSelection.reset();
    selectionChanged();
    // The handler's type tells whether it is still the frame's own. One that was assigned in the
    // meantime has another type and is kept.
    if (DBGridEh1->OnTitleClick.target<TSelectTitleClick>())
        DBGridEh1->OnTitleClick = nullptr;
    if (DBGridEh1->OnMouseDown.target<TSelectMouseDown>())
        DBGridEh1->OnMouseDown = nullptr;
    if (TColumnEh *column = FindColumn(kSelectField, false))
        DBGridEh1->Columns().Remove(column);
    if (DBGridEh1->FrozenCols() > 0)
        DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() - 1);
}

// One walk over the view keeps the ticks of the records it still shows, in their order.
void TBaseListFrame::PruneSelection()
{
    ++FViewRevision;
    if (!FSelection || FSelection->Count() == 0)
        return;
    const TADODataSet *dataSet = dsData->DataSet();
    // One flag per tick, by its position in FSelection. Each record in the view marks the tick it
    // matches, so a single pass over the records is enough; a closed data set or a missing look
    // field marks none, and all ticks go.
    std::vector<bool> shown(FSelection->Count(), false);
    if (isOpen(dataSet) && !FLookField.isEmpty() && dataSet->Recordset()) {
        const std::shared_ptr<TRecordSet> clone = dataSet->Recordset()->Clone(true);
        for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
            const int at = FSelection->IndexOf(recordsetNodeId(*clone));
            if (at >= 0)
                shown[at] = true;
        }
    }
    QVariantList kept;
    for (int i = 0; i < FSelection->Count(); ++i) {
        const QVariant id = FSelection->Get(i);
        // The handler is asked again, because a record still in view may have become one that must
        // not be ticked.
        if (shown[i] && canSelect(id))
            kept << id;
    }
    // Nothing was lost, so listeners get no signal and the grid is not repainted. This runs on
    // every data change, where that is the usual case.
    if (kept.size() == FSelection->Count())
        return;
    FSelection->Clear();
    for (const QVariant &id : kept)
        FSelection->Add(id);
    selectionChanged();
}

// Callers change FSelection first and then call this once, so listeners see the finished state and
// a range of ticks raises one signal.
void TBaseListFrame::selectionChanged()
{
    ++FViewRevision;
    DBGridEh1->Invalidate();
    Q_EMIT SelectionChanged();
}

// Gives the ticked records' numbers in view order, not in the order of ticking. The result is
// cached, as finding it reads the key of every record; a new view revision or a new selection
// revision rebuilds it. The reference points to that cache, so copy the list if the selection or
// the view may change while it is in use.
const QList<int> &TBaseListFrame::SelectedRecNos() const
{
    if (!FSelection || FSelection->Count() == 0) {
        FSelectedRecNos.clear();
        return FSelectedRecNos;
    }
    if (FSelectedViewRevision == FViewRevision && FSelectedRevision == FSelection->Revision())
        return FSelectedRecNos;
    FSelectedRecNos.clear();
    const TADODataSet *dataSet = dsData->DataSet();
    for (int recNo = 1; isOpen(dataSet) && recNo <= dataSet->RecordCount(); ++recNo) {
        if (FSelection->IndexOf(ReadNodeIdAt(recNo)) >= 0)
            FSelectedRecNos << recNo;
    }
    FSelectedViewRevision = FViewRevision;
    FSelectedRevision = FSelection->Revision();
    return FSelectedRecNos;
}

// The ticked records win; without any, the current one stands in, and an empty list means there is
// nothing to verify.
QList<int> TBaseListFrame::VerifyRecNos() const
{
    if (!SelectedRecNos().isEmpty())
        return SelectedRecNos();
    return hasRows() ? QList<int>{dsData->DataSet()->RecNo()} : QList<int>{};
}

// Adds a second line that names the current record by the given fields, each with its column title
// and shown text. Missing fields, Nulls, blank texts and zero amounts are left out, and if nothing
// remains the question comes back unchanged. A field without a column appears under its field
// name.
QString TBaseListFrame::QuestionNamingCurrent(const QString &question, const QStringList &fields) const
{
    if (!hasRows())
        return question;
    const TADODataSet *dataSet = dsData->DataSet();
    const int recNo = dataSet->RecNo();
    QStringList parts;
    for (const QString &name : fields) {
        const TField *field = dataSet->FindField(name);
        if (!field || field->ValueAt(recNo).isNull())
            continue;
        const TColumnEh *column = ::FindColumn(DBGridEh1, name);
        const QString text = column ? column->DisplayText(recNo) : field->DisplayTextAt(recNo);
        // An amount of nought names nothing; read from the text, so every numeric type agrees.
        const bool nought =
            IsNumericFieldType(field->DataType()) &&
            std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
        if (!nought && !text.trimmed().isEmpty())
            parts << (column ? column->Title().Caption() : name) + u' ' + text;
    }
    return parts.isEmpty() ? question : question + u'\n' + parts.join(QStringLiteral("，"));
}

void TBaseListFrame::SelectCellParams(TColumnEh *, TColCellParamsEh &params)
{
    if (FSelection)
        params.CheckState = FSelection->IndexOf(ReadNodeIdAt(params.RecNo)) >= 0 ? Qt::Checked : Qt::Unchecked;
}

// Without a handler each record may be ticked. The answer starts as true, so a handler need only
// act on those it refuses.
bool TBaseListFrame::canSelect(const QVariant &nodeId) const
{
    bool allowed = true;
    if (FOnCanSelect)
        FOnCanSelect(nodeId, allowed);
    return allowed;
}

// Reads the key from the record set's own current position, for walks over a clone. A missing
// field leaves an empty value in its place, so the key keeps its length and order and can be
// compared with those in FSelection.
QVariant TBaseListFrame::recordsetNodeId(const TRecordSet &records) const
{
    QVariantList values;
    for (const QString &name : FKeyFields) {
        const int field = records.FieldIndex(name);
        values << (field >= 0 ? records.Value(field) : QVariant());
    }
    return keyValue(values);
}

// Select all reads a clone of the records, so the grid's current record does not move.
void TBaseListFrame::selectAll()
{
    const TADODataSet *dataSet = dsData->DataSet();
    if (!isOpen(dataSet) || !dataSet->Recordset() || FKeyFields.isEmpty())
        return;
    const std::shared_ptr<TRecordSet> clone = dataSet->Recordset()->Clone(true);
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        const QVariant id = recordsetNodeId(*clone);
        if (canSelect(id))
            FSelection->Add(id);
    }
}

// A click on the tick column's title clears the ticks if there are any, even a few, and ticks
// everything that may be ticked if there are none. The anchor goes too, so the next Shift click
// starts a new range.
void TBaseListFrame::GridTitleClick(TColumnEh *column)
{
    if (!FSelection || !isSelectColumn(column))
        return;
    FAnchorRecNo = -1;
    if (FSelection->Count() > 0)
        FSelection->Clear();
    else
        selectAll();
    selectionChanged();
}

// Replaces all ticks by the records between two numbers, given in either order: 7 and 3 tick
// records 3 to 7. The anchor itself is not touched, so a further Shift click spans from the same
// record again. The caller has made sure that the record set exists.
void TBaseListFrame::selectRange(int from, int to)
{
    FSelection->Clear();
    const std::shared_ptr<TRecordSet> clone = dsData->DataSet()->Recordset()->Clone(true);
    if (!clone->SetAbsolutePosition(qMin(from, to)))
        return;
    for (; !clone->Eof() && clone->AbsolutePosition() <= qMax(from, to); clone->MoveNext()) {
        const QVariant id = recordsetNodeId(*clone);
        if (canSelect(id) && FSelection->IndexOf(id) < 0)
            FSelection->Add(id);
    }
}

// Leaves the signal to the caller. A record that may not be ticked is left as it is, in either
// direction.
void TBaseListFrame::toggleCurrent()
{
    const QVariant id = GetCurrentNodeID();
    if (!id.isValid() || !canSelect(id))
        return;
    const int at = FSelection->IndexOf(id);
    if (at >= 0)
        FSelection->Delete(at);
    else
        FSelection->Add(id);
}

// Space ticks or unticks the current row, and a Shift click spans from it.
void TBaseListFrame::tickCurrentByKey()
{
    if (!FSelection || !hasRows())
        return;
    FAnchorRecNo = dsData->DataSet()->RecNo();
    toggleCurrent();
    selectionChanged();
}

// Uses the data set's current record as the clicked row, so it depends on the grid having moved
// there before this handler runs.
void TBaseListFrame::GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!FSelection || !hasRows() || !dsData->DataSet()->Recordset())
        return;
    const TGridCoord cell = DBGridEh1->MouseCoord(x, y);
    // MouseCoord counts the indicator column, the list of columns does not. With an offset of 1,
    // cell 3 is column 2 and cell 0 gives -1, which is turned away along with the title row.
    const int dataCol = cell.X - DBGridEh1->IndicatorOffset();
    if (cell.X < 0 || dataCol < 0 || cell.Y <= 0)
        return;
    const int recNo = dsData->DataSet()->RecNo();
    const bool onSelect = isSelectColumn(DBGridEh1->Columns()[dataCol]);
    const bool left = button == Qt::LeftButton;
    // In the tick column a click with any button toggles the row; elsewhere it takes Ctrl and the
    // left button. Only the latter sets the anchor for a later range.
    if (onSelect || (left && (shift & Qt::ControlModifier))) {
        if (!onSelect)
            FAnchorRecNo = recNo;
        toggleCurrent();
    } else if (left && (shift & Qt::ShiftModifier)) {
        // A Shift click without an anchor just sets one; the next Shift click then ticks the range
        // between the two.
        if (FAnchorRecNo < 0)
            FAnchorRecNo = recNo;
        else
            selectRange(FAnchorRecNo, recNo);
    } else if (left) {
        // A plain click only moves the current row: the ticks stay as the user set them.
        FAnchorRecNo = recNo;
        return;
    } else {
        // Another button, such as the one that opens the menu, keeps the ticks, so a menu command
        // can work on them.
        FAnchorRecNo = -1;
        return;
    }
    selectionChanged();
}

// Accepts key fields separated by comma, bar or semicolon and stores them with semicolons:
// "a,b|c;" becomes "a;b;c". FKeyFields holds the separate names in the same order, which is also
// the order of the values in a key.
void TBaseListFrame::SetLookField(const QString &lookField)
{
    if (lookField == FLookField)
        return;
    QString text = lookField.trimmed();
    FLookField = text;
    if (text.isEmpty())
        return;
    text.replace(u',', u';').replace(u'|', u';');
    if (text.startsWith(u';'))
        text.remove(0, 1);
    if (text.endsWith(u';'))
        text.chop(1);
    FLookField = text;
    // "l_bh, l_ztbh" names l_ztbh, not " l_ztbh", which no field would match.
    FKeyFields.clear();
    for (const QString &name : text.split(u';'))
        FKeyFields << name.trimmed();
}

// Without any mode there would be nothing to offer, so switching on is refused until
// SetVerifyModes has set at least one.
void TBaseListFrame::SetVerifyEnabled(bool enabled)
{
    if (enabled == FVerifyEnabled)
        return;
    if (enabled && FVerifyModes.Empty())
        return;
    FVerifyEnabled = enabled;
    if (enabled)
        addVerifyColumns();
    else
        removeVerifyColumns();
    showVerifyActions();
}

void TBaseListFrame::addVerifyColumns()
{
    TColumnEh *state = FindColumn(kStateField, true);
    // The state column comes first, or second when the tick column already holds position 0.
    ApplyColumnSpec(state, QStringLiteral("Width=60;Title=复核状态;align=center;Index=") +
                               (MultiSelect() ? u'1' : u'0'));
    // Codes and texts pair up by position, so "0" shows the first text and "1" the second. Both
    // lists must change together.
    state->SetKeyList({QStringLiteral("0"), QStringLiteral("1")});
    state->SetPickList({QStringLiteral("未复核"), QStringLiteral("复核")});

    const std::pair<QString, QString> userColumns[] = {{kModifierField, QStringLiteral("Width=60;Title=修改人")},
                                                       {kVerifierField, QStringLiteral("Width=60;Title=复核人")}};
    QStringList codes;
    QStringList names;
    // Read once and shared by both user columns, which show names for the user codes in their
    // fields.
    FillDictionaryToItems(kUserDictionary, codes, names);
    for (const auto &[field, spec] : userColumns) {
        TColumnEh *column = FindColumn(field, true);
        ApplyColumnSpec(column, spec);
        column->SetKeyList(codes);
        column->SetPickList(names);
    }
    // Just the state column is placed at the front, so the frozen part grows by one column
    // although three were set up. removeVerifyColumns takes the one off again.
    if (DBGridEh1->FrozenCols() > 0)
        DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() + 1);
}

void TBaseListFrame::removeVerifyColumns()
{
    for (const QString &field : {kStateField, kModifierField, kVerifierField}) {
        if (TColumnEh *column = FindColumn(field, false))
            DBGridEh1->Columns().Remove(column);
    }
    if (DBGridEh1->FrozenCols() > 0)
        DBGridEh1->SetFrozenCols(DBGridEh1->FrozenCols() - 1);
}

void TBaseListFrame::showVerifyActions()
{
    acVerify->SetVisible(FVerifyEnabled);
    acUndo->SetVisible(FVerifyEnabled && FVerifyModes.Contains(vmUndo));
    acUnVerify->SetVisible(FVerifyEnabled && FVerifyModes.Contains(vmUnVerify));
}

// The modes are stored even while verification is off, ready for SetVerifyEnabled. While it is on,
// an empty set switches it off and any other set only changes which actions show.
void TBaseListFrame::SetVerifyModes(TVerifyModes modes)
{
    if (modes == FVerifyModes)
        return;
    FVerifyModes = modes;
    if (!FVerifyEnabled)
        return;
    if (modes.Empty())
        SetVerifyEnabled(false);
    else
        showVerifyActions();
}

void TBaseListFrame::SetOnOpenNode(TEditNodeEvent handler)
{
    FOnOpenNode = std::move(handler);
    if (!FOnOpenNode)
        return;
    acOpen->SetVisible(true);
    Nac_Sep1->setVisible(true);
    PopupMenu1->setDefaultAction(NacOpen);
}

// Runs a handler on the current record and reloads when it returns true. After an edit the cursor
// returns to the record by its id; after a deletion the id is no longer found, and
// locateAfterRefresh falls back on the record number.
void TBaseListFrame::runEditEvent(const TEditNodeEvent &event)
{
    if (!event)
        return;
    const QVariant id = GetCurrentNodeID();
    if (id.isValid() && event(id))
        RefreshData(id);
}

// Ticked records go to the bulk run, if one is set up; without ticks or without a bulk setup the
// current record goes to the single handler. The bulk path returns without a reload of its own
// here.
void TBaseListFrame::runVerifyEvent(const TEditNodeEvent &event, bool verify)
{
    if (FBulkVerify && !SelectedRecNos().isEmpty()) {
        FBulkVerify->Run(verify);
        return;
    }
    runEditEvent(event);
}

void TBaseListFrame::SetBulkVerify(TBulkVerify::TSettings settings)
{
    FBulkVerify = std::make_unique<TBulkVerify>(this, std::move(settings));
}

// Opening does not reload the list, unlike runEditEvent, and ignores whatever the handler returns.
void TBaseListFrame::acOpenExecute(TAction *)
{
    const QVariant id = GetCurrentNodeID();
    if (FOnOpenNode && id.isValid())
        FOnOpenNode(id);
}

void TBaseListFrame::acAddExecute(TAction *)
{
    if (!FOnAddNode)
        return;
    // Starts out invalid and is filled in by the handler, so that the reload can stand on the new
    // record. If it stays invalid, the reload keeps the current one.
    QVariant id;
    if (FOnAddNode(id))
        RefreshData(id);
}

void TBaseListFrame::acEditExecute(TAction *)
{
    runEditEvent(FOnEditNode);
}

void TBaseListFrame::acDelExecute(TAction *)
{
    runEditEvent(FOnDelNode);
}

void TBaseListFrame::acVerifyExecute(TAction *)
{
    runVerifyEvent(FOnVerifyNode, true);
}

void TBaseListFrame::acUndoExecute(TAction *)
{
    runEditEvent(FOnUndoNode);
}

void TBaseListFrame::acUnVerifyExecute(TAction *)
{
    runVerifyEvent(FOnUnVerifyNode, false);
}

// An empty kind hides the command. Update lets acHistoryUpdate decide at once whether it is
// enabled, as that depends on the kind too.
void TBaseListFrame::SetHistoryKind(const QString &ywlx)
{
    FHistoryKind = ywlx;
    acHistory->SetVisible(!ywlx.isEmpty());
    acHistory->Update();
}

void TBaseListFrame::acHistoryExecute(TAction *)
{
    const QVariant id = GetCurrentNodeID();
    if (!FHistoryKind.isEmpty() && id.isValid())
        ShowRecordHistory(FHistoryKind, id);
}

void TBaseListFrame::acRefreshExecute(TAction *)
{
    RefreshCurrent();
}

void TBaseListFrame::acFindExecute(TAction *)
{
    TADODataSet *dataSet = dsData->DataSet();
    if (!hasRows() || DBGridEh1->Columns().Count() == 0)
        return;
    // The conditions go in as the last ones used and come back as the confirmed ones, so the next
    // search starts from them.
    FindInLoadedRecords(DBGridEh1, *dataSet, FFindConditions);
    PruneSelection();
}

void TBaseListFrame::FillColumnChooser(QMenu *menu)
{
    FColumnChooser->Fill(menu);
}

void TBaseListFrame::ResetColumnLayout()
{
    FColumnChooser->Reset();
}

// Leaves a list that can be read, searched and refreshed but not changed. SetOnOpenNode,
// SetHistoryKind and the verification setters show their actions again, so call this after them.
void TBaseListFrame::HideRecordCommands()
{
    for (TAction *action : {acOpen, acAdd, acEdit, acDel, acUndo, acVerify, acUnVerify, acHistory})
        action->SetVisible(false);
    for (QAction *item : {Nac_Sep1, Nac_SepCheck})
        item->setVisible(false);
}

// One line per condition, with field, code and value separated by tabs; SetFindConditionTexts
// reads the same form back.
QStringList TBaseListFrame::FindConditionTexts() const
{
    QStringList texts;
    for (const TFindCondition &condition : FFindConditions)
        texts << QStringList{condition.Field, condition.Code, condition.Value}.join(u'\t');
    return texts;
}

void TBaseListFrame::SetFindConditionTexts(const QStringList &texts)
{
    FFindConditions.clear();
    for (const QString &text : texts) {
        const QStringList parts = text.split(u'\t');
        // A text with more or fewer than three parts, for example one whose value holds a tab, is
        // left out and the rest are still taken.
        if (parts.size() == 3)
            FFindConditions.append({parts[0], parts[1], parts[2]});
    }
}

// Closes the whole window that holds the frame, not just the frame. A frame without a parent is
// its own window and stays open.
void TBaseListFrame::acCloseExecute(TAction *)
{
    if (parentWidget())
        window()->close();
}

void TBaseListFrame::acSelectUpdate(TAction *sender)
{
    sender->SetEnabled(hasRows() && sender->OnExecute);
}

void TBaseListFrame::acFindUpdate(TAction *sender)
{
    sender->SetEnabled(hasRows() && acFind->OnExecute);
}

void TBaseListFrame::acHistoryUpdate(TAction *sender)
{
    sender->SetEnabled(hasRows() && !FHistoryKind.isEmpty());
}

// A double click runs the popup menu's default item, edit or open, so changing that item changes
// the double click. Clicks on the title row or outside the cells do nothing.
void TBaseListFrame::GridListDblClick()
{
    const QPoint at = DBGridEh1->LastMousePos();
    const TGridCoord cell = DBGridEh1->MouseCoord(at.x(), at.y());
    if (cell.X < 0 || cell.Y <= 0)
        return;
    const auto run = [](QAction *item, TAction *fallback) {
        TAction *action = TPopupMenu::ItemAction(item);
        (action ? action : fallback)->Execute();
    };
    if (PopupMenu1->defaultAction() == NacEdit)
        run(NacEdit, acEdit);
    if (PopupMenu1->defaultAction() == NacOpen)
        run(NacOpen, acOpen);
}

// The record that was current stays current: its key is read before the sort and located again
// afterwards. Columns without a field, such as the tick column, cannot be sorted.
void TBaseListFrame::SortByTitle(int, TColumnEh *column)
{
    if (!column || !column->Field())
        return;
    const QVariant id = GetCurrentNodeID();
    ApplyTitleSort(DBGridEh1, column->FieldName());
    if (id.isValid())
        dsData->DataSet()->Locate(FKeyFields.join(u';'), id, int(TLocateOption::CaseInsensitive));
}

// The menu can be opened on a grid other than the frame's own; the column list then belongs to
// that grid. If the opener is not a grid, the frame's own is used.
TDBGridEh *TBaseListFrame::popupGrid() const
{
    auto *grid = qobject_cast<TDBGridEh *>(PopupMenu1->PopupComponent());
    return grid ? grid : DBGridEh1;
}

// Rebuilds the column submenu each time the menu opens, after the handler that was there before
// has run. The switch is tested here as well, since the hook may still be in place when the list
// is turned off.
void TBaseListFrame::ColumnMenuPopup(TPopupMenu *menu)
{
    if (FPrevOnPopup)
        FPrevOnPopup(menu);
    if (!FColVisibility)
        return;
    QAction *show = FindMenuPath(menu, kShowMenu, true, nullptr);
    show->setVisible(true);
    const QList<QAction *> items = menu->actions();
    const qsizetype at = items.indexOf(show);
    // Makes sure there is one separator before the submenu: an existing one is shown again, as
    // hideColumnMenu may have hidden it, and a new one is added only if the item before is
    // something else.
    if (at > 0) {
        if (items[at - 1]->isSeparator()) {
            items[at - 1]->setVisible(true);
        } else {
            auto *separator = new QAction(menu);
            separator->setSeparator(true);
            menu->insertAction(show, separator);
        }
    }
    // Items of columns that have gone since the last opening would toggle a wrong column.
    if (show->menu()) {
        for (QAction *item : show->menu()->actions())
            item->setVisible(false);
    }
    const TDBGridEh *grid = popupGrid();
    const TColumnsEh &columns = grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        // An item left from an earlier opening is found by its caption and used again; its handler
        // is replaced, not added to.
        QAction *item = FindMenuPath(menu, kShowMenu + u'|' + columns[i]->Title().Caption(), true,
                                     [this](QAction *clicked) { ColumnMenuClick(clicked); });
        item->setVisible(true);
        // Carries the column's index to ColumnMenuClick. It is set anew at each opening, because
        // columns may have been moved, added or removed since.
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(columns[i]->Visible());
    }
}

void TBaseListFrame::ColumnMenuClick(QAction *item)
{
    TDBGridEh *grid = popupGrid();
    bool ok = false;
    const int index = item->data().toInt(&ok);
    if (!ok || index < 0 || index >= grid->Columns().Count())
        return;
    TColumnEh *column = grid->Columns()[index];
    int visibleCount = 0;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        visibleCount += grid->Columns()[i]->Visible() ? 1 : 0;
    // The last visible column stays: a grid without columns could not be brought back.
    if (!(column->Visible() && visibleCount == 1))
        column->SetVisible(!column->Visible());
    // A checkable item flips its own mark when clicked. When the last visible column is kept, this
    // puts the mark back to match.
    item->setChecked(column->Visible());
}

// Reads the key of any record by number without moving the cursor, which makes it usable while the
// grid paints. Numbers run from 1 to the record count; others give an invalid value.
QVariant TBaseListFrame::ReadNodeIdAt(int recNo) const
{
    const TADODataSet *dataSet = dsData->DataSet();
    if (!isOpen(dataSet) || FKeyFields.isEmpty() || recNo < 1 || recNo > dataSet->RecordCount())
        return {};
    QVariantList values;
    for (const QString &name : FKeyFields) {
        const TField *field = dataSet->FindField(name);
        values << (field ? field->ValueAt(recNo) : QVariant());
    }
    return keyValue(values);
}

// The current row is the one every record action takes, so it is the one marked; ticks show
// in their boxes.
bool TBaseListFrame::highlighted(TGridDrawState state) const
{
    return state.Has(TGridDrawState::gdSelected) && hasRows();
}

void TBaseListFrame::DBGridEh1GetCellParams(TColumnEh *, QFont &, QColor &background, QColor &textColor,
                                            TGridDrawState state)
{
    const TSkinSchema skin = SkinSchema();
    const TADODataSet *dataSet = DBGridEh1->DataSet();
    const bool open = isOpen(dataSet);
    // The current row wins over the striping. Of the rest, even record numbers get the alternate
    // colour, so the stripes follow the record and not the position on the screen.
    if (highlighted(state))
        background = skin.SelectedRow;
    else if (open && state.RecNo % 2 == 0)
        background = skin.AlternateRow;
    else
        background = skin.GridBackground;

    textColor = Qt::black;
    if (!FVerifyEnabled || !open)
        return;
    // A Null state reads as 0, as the field's integer value does.
    if (const TField *field = dataSet->FindField(kStateField); field && field->ValueAt(state.RecNo).toInt() == 0)
        textColor = skin.UnverifiedText;
}

// Fixed cells are not drawn here. Check-box columns and text columns each have their own routine,
// and both fill the cell from the painter's brush first.
void TBaseListFrame::DBGridEh1DrawColumnCell(QPainter &painter, const QRect &rect, int, TColumnEh *column,
                                             TGridDrawState state)
{
    if (!column || state.Has(TGridDrawState::gdFixed))
        return;
    if (column->Checkboxes())
        drawCheckCell(painter, rect, column, state);
    else
        drawTextCell(painter, rect, column, state);
}

void TBaseListFrame::drawTextCell(QPainter &painter, const QRect &rect, TColumnEh *column, TGridDrawState state)
{
    // FCellParams is one object used again for each cell, so its values hold only until the next
    // cell asks for its own.
    column->GetColCellParams(state.RecNo, FCellParams);
    painter.fillRect(rect, painter.brush());
    const QRect inner = rect.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
    const Qt::Alignment horizontal = FCellParams.Alignment & Qt::AlignHorizontal_Mask;
    // Wrapped text starts at the top and may be cut off below; single-line text is centred
    // vertically and shortened with an ellipsis to the width left inside the margins.
    const int flags = column->WordWrap() ? int(horizontal | Qt::AlignTop) | Qt::TextWordWrap
                                         : int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine;
    const QString shown = column->WordWrap() ? FCellParams.Text
                                             : painter.fontMetrics().elidedText(FCellParams.Text, Qt::ElideRight, inner.width());
    painter.drawText(inner, flags, shown);
}

void TBaseListFrame::drawCheckCell(QPainter &painter, const QRect &rect, TColumnEh *column, TGridDrawState state)
{
    painter.fillRect(rect, painter.brush());
    QStyleOptionButton option;
    option.initFrom(DBGridEh1);
    // The box is 13 by 13 but shrinks with the cell, so in a row 10 high it is 10 high; it is then
    // centred.
    option.rect = QRect(0, 0, qMin(kCheckBoxSize, rect.width()), qMin(kCheckBoxSize, rect.height()));
    option.rect.moveCenter(rect.center());
    bool enabled = true;
    bool ticked = false;
    // The key is read and the handler asked only for the tick column and only if there is a
    // handler; otherwise every box counts as enabled. A refused record shows an empty box whatever
    // its tick.
    if (isSelectColumn(column) && FSelection && FOnCanSelect)
        enabled = canSelect(ReadNodeIdAt(state.RecNo));
    if (enabled) {
        column->GetColCellParams(state.RecNo, FCellParams);
        ticked = FCellParams.CheckState == Qt::Checked;
    }
    option.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                   (ticked ? QStyle::State_On : QStyle::State_Off);
    // Styles paint from the palette's current group: a refused box must look disabled.
    option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    if (!DBGridEh1->Flat())
        option.state |= QStyle::State_Raised;
    DBGridEh1->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, DBGridEh1);
}

// Space ticks the current row, Ctrl+C copies and Ctrl+A ticks everything. The key is passed by
// reference and set to 0 once used, while other keys go on unchanged. Without multi-selection
// neither Space nor Ctrl+A is taken.
void TBaseListFrame::DBGridEh1KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Space && FSelection && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
        tickCurrentByKey();
        key = 0;
        return;
    }
    if (!(shift & Qt::ControlModifier))
        return;
    if (key == Qt::Key_C) {
        copyRows();
        key = 0;
    } else if (key == Qt::Key_A && FSelection) {
        FAnchorRecNo = -1;
        // Cleared first because selectAll only adds; without this, records already ticked would be
        // in the list twice.
        FSelection->Clear();
        selectAll();
        selectionChanged();
        key = 0;
    }
}

// Builds a table with tabs between cells and one line per record, titles first. The ticked records
// are used in view order, or the current one if none is ticked. Hidden columns, check boxes and
// columns without a field are left out, and an empty list gives an empty text.
QString TBaseListFrame::RowsAsText() const
{
    TADODataSet *dataSet = DBGridEh1->DataSet();
    if (!isOpen(dataSet) || dataSet->IsEmpty())
        return {};
    QList<int> recNos = SelectedRecNos();
    if (recNos.isEmpty())
        recNos << dataSet->RecNo();
    // A tab or line break inside a text would split the cell in the spreadsheet.
    const auto cell = [](QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' '); };
    QList<const TColumnEh *> columns;
    QStringList titles;
    const TColumnsEh &all = DBGridEh1->Columns();
    for (int i = 0; i < all.Count(); ++i) {
        if (all[i]->Visible() && !all[i]->Checkboxes() && all[i]->Field()) {
            columns << all[i];
            titles << cell(all[i]->Title().Caption());
        }
    }
    QString text = titles.join(u'\t') + u'\n';
    for (const int recNo : recNos) {
        QStringList cells;
        for (const TColumnEh *column : columns)
            cells << cell(column->DisplayText(recNo));
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

// Gives the number of ticked records followed by the sum of each column the footer can add up,
// formatted by the footer. Columns without a sum are skipped, and with no ticks the text is empty.
QString TBaseListFrame::SelectionSummary() const
{
    const QList<int> &recNos = SelectedRecNos();
    if (recNos.isEmpty())
        return {};
    QStringList parts{QStringLiteral("已选 %1 条").arg(recNos.size())};
    const TColumnsEh &columns = DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (const std::optional<QString> sum = GridFooter->SumOf(i, recNos))
            parts << columns[i]->Title().Caption() + u' ' + GridFooter->Shown(i, *sum);
    }
    return parts.join(QStringLiteral("，"));
}

void TBaseListFrame::copyRows()
{
    const QString text = RowsAsText();
    // With no rows to copy the clipboard keeps what it held.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
