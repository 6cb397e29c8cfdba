#pragma once

#include "DBGridEhTypes.h"
#include "BaseListFrame_Select.h"
#include "TBulkVerify.h"
#include "TColCellParamsEh.h"
#include "TGridDesign.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QMenu;
class QPainter;
class TAction;
class TActionList;
class TADODataSet;
class DBGridEhFooter;
class TColumnChooser;
class TColumnEh;
class TCwqqImageList;
class TDataSource;
class TDBGridEh;
class TRecordSet;
class TPopupMenu;
class TVariantList;

enum TVerifyMode : quint8 { vmUndo = 0, vmUnVerify = 1 };

// A set of TVerifyMode in one byte: bit 0 vmUndo, bit 1 vmUnVerify.
class TVerifyModes
{
public:
    constexpr TVerifyModes() = default;
    constexpr TVerifyModes(std::initializer_list<TVerifyMode> modes)
    {
        for (const TVerifyMode mode : modes)
            FBits |= quint8(1u << mode);
    }
    constexpr bool Contains(TVerifyMode mode) const { return (FBits & (1u << mode)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr quint8 Bits() const { return FBits; }
    constexpr bool operator==(const TVerifyModes &) const = default;

private:
    quint8 FBits = 0;
};

// The handler may hand back another data set through the argument.
using TRefreshEvent = std::function<void(TADODataSet *&dataSet)>;
// Returns the new record's node id through the argument; true when something was added.
using TAddNodeEvent = std::function<bool(QVariant &nodeId)>;
// True when the record changed and the list should reload.
using TEditNodeEvent = std::function<bool(const QVariant &nodeId)>;
using TCanSelectEvent = std::function<void(const QVariant &nodeId, bool &canSelect)>;
using TMultiSelectAction = std::function<void(QObject *sender, QVariant &selects, const QString &act)>;
using TMenuClickHandler = std::function<void(QAction *item)>;

// The first column of grid bound to fieldName (case-insensitive), or nullptr.
TColumnEh *FindColumn(TDBGridEh *grid, const QString &fieldName);
// The item reached by a '|'-separated caption path (hot-key marks and case ignored), creating
// missing steps when create is set; the item found gets onClick (an empty one clears it).
QAction *FindMenuPath(QMenu *menu, const QString &path, bool create, const TMenuClickHandler &onClick);
// The amount columns of grid bound to fieldNames state a position on each date (costs,
// cumulative values, balances, market values): the totals row leaves them empty.
void KeepOutOfTotals(TDBGridEh *grid, const QStringList &fieldNames);
// A grid with its totals row under it as one widget of parent, for a splitter pane.
QWidget *GridPane(TDBGridEh *grid, DBGridEhFooter *footer, QWidget *parent);
// Sorts the grid's data set by the clicked column's field and moves the title markers.
void ApplyTitleSort(TDBGridEh *grid, const QString &fieldName);

// The generic record list: one read-only grid over dsData, a pop-up menu and the standard record
// actions. A derived list hands its designed grid to the base constructor, configures the frame
// in its own constructor and does the work in its events.
// Records are identified by their node id: the value of the LookField key field, or a
// QVariantList of the values of several; an invalid QVariant means no record.
//
// Which record an action takes is decided here, for every list: view, edit, delete, history and
// a double-click take the current row, the one the indicator marks, ticks or not. Ticks (the
// selection, while MultiSelect is on) feed only verify and cancel verification, through the
// bulk path; without a tick those too take the current row. A record that leaves the view
// loses its tick.
class TBaseListFrame : public QWidget
{
    Q_OBJECT
    // The find's last conditions, one "field<TAB>code<TAB>value" each, for a host to keep.
    Q_PROPERTY(QStringList FindConditions READ FindConditionTexts WRITE SetFindConditionTexts)
public:
    explicit TBaseListFrame(QWidget *owner = nullptr, const TGridDesign &design = {});
    ~TBaseListFrame() override;

    TDBGridEh *DBGridEh1;
    // The totals row under the grid, shown while the grid shows an amount column.
    DBGridEhFooter *GridFooter;
    TDataSource *dsData;
    TPopupMenu *PopupMenu1;
    TActionList *ActionList1;
    TCwqqImageList *ImageList;

    QAction *NacOpen;
    QAction *Nac_Sep1;
    QAction *NacAdd;
    QAction *NacEdit;
    QAction *NacDel;
    QAction *NacUndo;
    QAction *Nac_SepCheck;
    QAction *NacVerify;
    QAction *NacUnVerify;
    QAction *NacHistory;
    QAction *Nac_Sep2;
    QAction *NacRefresh;
    QAction *NacFind;

    TAction *acOpen;
    TAction *acVerify;
    TAction *acUnVerify;
    TAction *acHistory;
    TAction *acAdd;
    TAction *acEdit;
    TAction *acDel;
    TAction *acUndo;
    TAction *acRefresh;
    TAction *acFind;
    TAction *acClose;

    // Reloads the list and keeps the current record.
    void RefreshCurrent();
    // Reloads the list and makes the record with nodeId current; an invalid nodeId keeps the
    // current record. Exceptions of OnRefresh pass to the caller after the controls and the
    // cursor are restored.
    virtual void RefreshData(const QVariant &nodeId);
    QVariant GetCurrentNodeID() const;
    // Adds "version" with the current record's "l_version" as the list service gave it, when
    // it has one: a delete names it, so a record changed since the list was loaded stays.
    void AppendCurrentVersion(QStringList &names, QStringList &values) const;
    // The node id of the record at recNo of dsData's view, without moving to it.
    QVariant ReadNodeIdAt(int recNo) const;
    // The grid column bound to fieldName; with create, a missing one is appended.
    TColumnEh *FindColumn(const QString &fieldName, bool create);
    static void ApplyColumnSpec(TColumnEh *column, const QString &spec);
    // Takes DBGridEh1 and its totals row out of the frame's layout, as one pane for a splitter.
    QWidget *TakeGridPane();
    // Shows this frame in front of its siblings and gives it the keyboard focus, so the
    // actions' shortcuts reach it.
    void SetZOrder(bool topMost);

    QString ID() const { return FID; }
    void SetID(const QString &id) { FID = id; }
    bool SortEnabled() const { return FSortEnabled; }
    void SetSortEnabled(bool enabled);
    bool FindEnabled() const;
    void SetFindEnabled(bool enabled);
    QStringList FindConditionTexts() const;
    void SetFindConditionTexts(const QStringList &texts);
    bool ColVisibility() const { return FColVisibility; }
    void SetColVisibility(bool visible);
    bool MultiSelect() const { return FSelection != nullptr; }
    virtual void SetMultiSelect(bool multiSelect);
    // Ticked records are verified and un-verified at once through these services.
    void SetBulkVerify(TBulkVerify::TSettings settings);
    QString LookField() const { return FLookField; }
    void SetLookField(const QString &lookField);
    QStringList KeyFields() const { return FKeyFields; }
    bool VerifyEnabled() const { return FVerifyEnabled; }
    virtual void SetVerifyEnabled(bool enabled);
    TVerifyModes VerifyModes() const { return FVerifyModes; }
    virtual void SetVerifyModes(TVerifyModes modes);
    // "历史记录" of the current record in the pop-up menu, for records of the kind ywlx of
    // CWQQ_LSJL_List ("GZ", "JS", "KCLS", "ZJBD", "ZJJX"); an empty kind hides it.
    QString HistoryKind() const { return FHistoryKind; }
    void SetHistoryKind(const QString &ywlx);
    // The selected node ids while MultiSelect is on, else nullptr.
    TVariantList *Selection() const { return FSelection.get(); }
    // The numbers in dsData's view of the ticked records, in the view's order.
    const QList<int> &SelectedRecNos() const;
    // The records verify and cancel verification take: the ticked ones, else the current one.
    QList<int> VerifyRecNos() const;
    // The question with, on a second line, the current record as the list shows it: each
    // field's column title and shown text, "估值日期 2024-01-30，合约编号 H-8"; empty texts and
    // zero amounts are left out. Without a record the question stands alone.
    QString QuestionNamingCurrent(const QString &question, const QStringList &fields) const;
    // The ticked records, else the current one, as the grid shows them, under the column titles:
    // tab-separated lines a spreadsheet pastes as cells (what Ctrl+C copies).
    QString RowsAsText() const;
    // "已选 N 条" with the sum over the ticked records of each shown amount that adds up, for the
    // status bar; empty while nothing is ticked.
    QString SelectionSummary() const;
    // The column chooser of the grid's title row: a tick per titled column to show or hide it,
    // and 恢复默认列设置, which puts back the order, widths and columns the list started with.
    void FillColumnChooser(QMenu *menu);
    void ResetColumnLayout();
    // For a list that is only read: its pop-up offers no record command it does not have.
    void HideRecordCommands();

    const TCanSelectEvent &OnCanSelect() const { return FOnCanSelect; }
    void SetOnCanSelect(TCanSelectEvent handler) { FOnCanSelect = std::move(handler); }
    const TMultiSelectAction &MultiSelectAction() const { return FMultiSelectAction; }
    void SetMultiSelectAction(TMultiSelectAction handler) { FMultiSelectAction = std::move(handler); }
    const TRefreshEvent &OnRefresh() const { return FOnRefresh; }
    void SetOnRefresh(TRefreshEvent handler) { FOnRefresh = std::move(handler); }
    const TAddNodeEvent &OnAddNode() const { return FOnAddNode; }
    void SetOnAddNode(TAddNodeEvent handler) { FOnAddNode = std::move(handler); }
    const TEditNodeEvent &OnEditNode() const { return FOnEditNode; }
    void SetOnEditNode(TEditNodeEvent handler) { FOnEditNode = std::move(handler); }
    const TEditNodeEvent &OnDelNode() const { return FOnDelNode; }
    void SetOnDelNode(TEditNodeEvent handler) { FOnDelNode = std::move(handler); }
    const TEditNodeEvent &OnOpenNode() const { return FOnOpenNode; }
    void SetOnOpenNode(TEditNodeEvent handler);
    const TEditNodeEvent &OnVerifyNode() const { return FOnVerifyNode; }
    void SetOnVerifyNode(TEditNodeEvent handler) { FOnVerifyNode = std::move(handler); }
    const TEditNodeEvent &OnUndoNode() const { return FOnUndoNode; }
    void SetOnUndoNode(TEditNodeEvent handler) { FOnUndoNode = std::move(handler); }
    const TEditNodeEvent &OnUnVerifyNode() const { return FOnUnVerifyNode; }
    void SetOnUnVerifyNode(TEditNodeEvent handler) { FOnUnVerifyNode = std::move(handler); }

    // Handlers bound to the actions, the grid and the menu.
    virtual void acOpenExecute(TAction *sender);
    virtual void acAddExecute(TAction *sender);
    virtual void acEditExecute(TAction *sender);
    virtual void acDelExecute(TAction *sender);
    virtual void acVerifyExecute(TAction *sender);
    virtual void acUndoExecute(TAction *sender);
    virtual void acUnVerifyExecute(TAction *sender);
    virtual void acHistoryExecute(TAction *sender);
    virtual void acRefreshExecute(TAction *sender);
    virtual void acFindExecute(TAction *sender);
    virtual void acCloseExecute(TAction *sender);
    void acSelectUpdate(TAction *sender);
    void acFindUpdate(TAction *sender);
    void acHistoryUpdate(TAction *sender);
    void GridListDblClick();
    void DBGridEh1GetCellParams(TColumnEh *column, QFont &font, QColor &background, QColor &textColor,
                                TGridDrawState state);
    void DBGridEh1DrawColumnCell(QPainter &painter, const QRect &rect, int dataCol, TColumnEh *column,
                                 TGridDrawState state);
    void DBGridEh1KeyDown(int &key, Qt::KeyboardModifiers shift);
    void SortByTitle(int colIndex, TColumnEh *column);
    void ColumnMenuPopup(TPopupMenu *menu);
    void ColumnMenuClick(QAction *item);
    void SelectCellParams(TColumnEh *column, TColCellParamsEh &params);
    void GridTitleClick(TColumnEh *column);
    void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

Q_SIGNALS:
    // The ticks changed: a record was ticked or unticked, or left the view with its tick.
    void SelectionChanged();

private:
    void createActions();
    void createPopupMenu();
    void bindGrid();
    TAction *addAction(const QString &name, const QString &caption, int image, const QKeySequence &key,
                       void (TBaseListFrame::*execute)(TAction *));
    bool hasRows() const;
    QVariant ReadNodeID() const;
    QVariant readNodeIdFromRecordset() const;
    void decideRawKeys();
    void locateAfterRefresh(const QVariant &nodeId, int fallback);
    void runEditEvent(const TEditNodeEvent &event);
    void runVerifyEvent(const TEditNodeEvent &event, bool verify);
    void watchDataSet(TADODataSet *dataSet);
    void selectionChanged();
    void PruneSelection();
    bool canSelect(const QVariant &nodeId) const;
    QVariant recordsetNodeId(const TRecordSet &records) const;
    void selectAll();
    void selectRange(int from, int to);
    void toggleCurrent();
    void tickCurrentByKey();
    void showVerifyActions();
    void addVerifyColumns();
    void removeVerifyColumns();
    void hideColumnMenu(QMenu *menu);
    TDBGridEh *popupGrid() const;
    bool highlighted(TGridDrawState state) const;
    void drawTextCell(QPainter &painter, const QRect &rect, TColumnEh *column, TGridDrawState state);
    void drawCheckCell(QPainter &painter, const QRect &rect, TColumnEh *column, TGridDrawState state);
    void copyRows();

    std::function<void(TPopupMenu *)> FPrevOnPopup;
    QStringList FKeyFields;
    std::unique_ptr<TVariantList> FSelection;
    int FAnchorRecNo = -1;
    TColCellParamsEh FCellParams;
    bool FRawKeys = false;
    std::unique_ptr<TBulkVerify> FBulkVerify;
    QMetaObject::Connection FDataWatch;
    // SelectedRecNos as last worked out, for the selection's revision and the view's.
    mutable QList<int> FSelectedRecNos;
    mutable quint64 FSelectedRevision = 0;
    mutable quint64 FSelectedViewRevision = 0;
    quint64 FViewRevision = 1; // grows when the view or the selection list changes

    QString FID;
    QList<TFindCondition> FFindConditions;
    TColumnChooser *FColumnChooser = nullptr; // its defaults taken at the first load
    QString FLookField;
    bool FSortEnabled = false;
    bool FColVisibility = false;
    bool FVerifyEnabled = false;
    QString FHistoryKind;
    TVerifyModes FVerifyModes;
    QPointer<TPopupMenu> FColumnMenu; // the menu ColumnMenuPopup is attached to

    TCanSelectEvent FOnCanSelect;
    TMultiSelectAction FMultiSelectAction;
    TRefreshEvent FOnRefresh;
    TAddNodeEvent FOnAddNode;
    TEditNodeEvent FOnEditNode;
    TEditNodeEvent FOnDelNode;
    TEditNodeEvent FOnOpenNode;
    TEditNodeEvent FOnVerifyNode;
    TEditNodeEvent FOnUndoNode;
    TEditNodeEvent FOnUnVerifyNode;
};
