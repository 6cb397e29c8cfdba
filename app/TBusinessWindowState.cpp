/*
 * Remembers how the business window was left and puts the next one back the same way. Read and
 * Write move the state between the settings and the members, and Capture takes it from the live
 * window. To restore it, ApplyFilters must run before ApplyPosition, because it stores the window
 * and the tick boxes' starting values that the second step uses. Grids are restored one at a time,
 * when their frame first comes to the front; frontChanged notes each in FGridCategories, the map
 * Capture later walks.
 */
#include "TBusinessWindowState.h"

#include "HostSettings.h"

#include "INavigationBar.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "Vycalendar.h"
#include "Vycombo.h"
#include "Vypubedit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kBooks = QStringLiteral("filters/books");
const QString kBegin = QStringLiteral("filters/begin");
const QString kEnd = QStringLiteral("filters/end");
const QString kContract = QStringLiteral("filters/contract");
const QString kCounterparties = QStringLiteral("filters/counterparties");
const QString kOptionTypes = QStringLiteral("filters/optionTypes");
const QString kCategory = QStringLiteral("tree/category");
const QString kGrids = QStringLiteral("grids");
const QString kOnlyVerified = QStringLiteral("lists/onlyVerified");
const QString kFinds = QStringLiteral("finds");
const QString kSorts = QStringLiteral("sorts");
const char *const kFindProperty = "FindConditions";

// The list frame holding a grid: the widget that publishes the find's conditions.
QObject *listFrameOf(QWidget *grid)
{
    // indexOfProperty finds declared properties but not dynamic ones, so a frame has to declare
    // FindConditions in its class to be recognised here.
    for (QWidget *widget = grid; widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfProperty(kFindProperty) >= 0)
            return widget;
    }
    return nullptr;
}

// Captions hold slashes and CJK: keys stay plain ASCII.
QString settingsKey(const QString &category)
{
    // QSettings would read a slash as a group separator, and childKeys() would then miss the
    // entry. "a/b" is stored as "a%2Fb", which categoryOfKey turns back.
    return QString::fromLatin1(category.toUtf8().toPercentEncoding());
}

QString categoryOfKey(const QString &key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toUtf8()));
}


// The tree sits in the navigation panel, which the host has docked outside the window.
QTreeWidget *categoryTree(QWidget *window)
{
    auto *navigation = qobject_cast<INavigationBar *>(window);
    QWidget *panel = navigation ? navigation->GetNavigationBar() : nullptr;
    // A window without the interface or without a panel ends as nullptr here, so callers test just
    // the tree.
    return WindowPart<QTreeWidget>(panel, "tvYwlb");
}

QString itemPath(const QTreeWidgetItem *item)
{
    // Climbs to the root and puts each caption in front, giving "group/caption". A null item gives
    // an empty string.
    QStringList captions;
    for (; item; item = item->parent())
        captions.prepend(item->text(0));
    return captions.join(u'/');
}

// The tick boxes filter the list in front only when the user changes them; a restored choice
// is a change the list has not seen yet.
void replayChange(TvyCheckComboBox *box, const QString &startValue)
{
    // startValue is what the box held before the restore. If the value is still the same, the list
    // already matches it and needs no second load.
    if (box && box->Value() != startValue && box->OnChange)
        box->OnChange();
}

TColumnEh *FindColumnOf(TDBGridEh *grid, const QString &field)
{
    // Field names are compared without regard to case, and the first match wins.
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        if (grid->Columns().Item(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return grid->Columns().Item(i);
    }
    return nullptr;
}

} // namespace

TBusinessWindowState::TBusinessWindowState(QObject *parent) : QObject(parent) {}

void TBusinessWindowState::Read(QSettings &settings)
{
    // Write stores the filter values together, so the books key stands for all of them. Without it
    // ApplyFilters leaves the window's own defaults in place.
    FHasFilters = settings.contains(kBooks);
    FBooks = settings.value(kBooks).toString();
    FBegin = QDate::fromString(settings.value(kBegin).toString(), Qt::ISODate);
    FEnd = QDate::fromString(settings.value(kEnd).toString(), Qt::ISODate);
    FContract = settings.value(kContract).toString();
    FCounterparties = settings.value(kCounterparties).toString();
    FOptionTypes = settings.value(kOptionTypes).toString();
    FCategory = settings.value(kCategory).toString();
    FOnlyVerified = settings.value(kOnlyVerified, false).toBool();
    FGrids.clear();
    settings.beginGroup(kGrids);
    const QStringList categories = settings.childKeys();
    for (const QString &key : categories) {
        TColumns columns;
        for (const QString &entry : settings.value(key).toStringList()) {
            // "NAME:-80" is the column NAME, 80 wide and hidden. Searching from the right lets a
            // field name contain a colon itself; entries with no colon or no name are skipped.
            const qsizetype colon = entry.lastIndexOf(u':');
            // A hidden column keeps its width, written negative.
            const int width = entry.mid(colon + 1).toInt();
            if (colon > 0)
                columns.append({entry.left(colon), qAbs(width), !entry.mid(colon + 1).startsWith(u'-')});
        }
        FGrids.insert(categoryOfKey(key), columns);
    }
    settings.endGroup();
    FFinds.clear();
    settings.beginGroup(kFinds);
    for (const QString &key : settings.childKeys())
        FFinds.insert(categoryOfKey(key), settings.value(key).toStringList());
    settings.endGroup();
    FSorts.clear();
    settings.beginGroup(kSorts);
    for (const QString &key : settings.childKeys())
        FSorts.insert(categoryOfKey(key), settings.value(key).toString());
    settings.endGroup();
}

void TBusinessWindowState::Write(QSettings &settings) const
{
    // If no filters were ever read or captured, those already in the settings are left untouched.
    if (FHasFilters) {
        settings.setValue(kBooks, FBooks);
        settings.setValue(kBegin, FBegin.toString(Qt::ISODate));
        settings.setValue(kEnd, FEnd.toString(Qt::ISODate));
        settings.setValue(kContract, FContract);
        settings.setValue(kCounterparties, FCounterparties);
        settings.setValue(kOptionTypes, FOptionTypes);
    }
    settings.setValue(kCategory, FCategory);
    settings.setValue(kOnlyVerified, FOnlyVerified);
    // The group is emptied first so that keys no longer in the map do not linger; finds and sorts
    // are treated the same way below.
    settings.remove(kGrids);
    settings.beginGroup(kGrids);
    // A hidden column of width 0 is written as "-0". Read looks for the minus sign in the text,
    // not at the number, so it still comes back hidden.
    for (auto it = FGrids.cbegin(); it != FGrids.cend(); ++it) {
        QStringList entries;
        for (const TColumn &column : it.value())
            entries << QStringLiteral("%1:%2%3").arg(column.Field, column.Visible ? QString() : QStringLiteral("-")).arg(column.Width);
        settings.setValue(settingsKey(it.key()), entries);
    }
    settings.endGroup();
    settings.remove(kFinds);
    settings.beginGroup(kFinds);
    for (auto it = FFinds.cbegin(); it != FFinds.cend(); ++it)
        settings.setValue(settingsKey(it.key()), it.value());
    settings.endGroup();
    settings.remove(kSorts);
    settings.beginGroup(kSorts);
    for (auto it = FSorts.cbegin(); it != FSorts.cend(); ++it)
        settings.setValue(settingsKey(it.key()), it.value());
    settings.endGroup();
}

void TBusinessWindowState::Capture()
{
    QWidget *window = FWindow;
    if (!window)
        return;
    const auto *books = WindowPart<TvyComboBook>(window, "vycbbZT");
    const auto *begin = WindowPart<TvyfDateTimePicker>(window, "dtpBegin");
    const auto *end = WindowPart<TvyfDateTimePicker>(window, "dtpEnd");
    const auto *contract = WindowPart<QLineEdit>(window, "edtHYBH");
    const auto *counterparties = WindowPart<TvyCheckComboBox>(window, "cbbJYDSF");
    const auto *optionTypes = WindowPart<TvyCheckComboBox>(window, "cbbQQLX");
    // Taken together or not at all: if one control is missing, the values from before stay.
    if (books && begin && end && contract && counterparties && optionTypes) {
        FHasFilters = true;
        FBooks = books->Value();
        FBegin = begin->Date();
        FEnd = end->Date();
        FContract = contract->text();
        FCounterparties = counterparties->Value();
        FOptionTypes = optionTypes->Value();
    }
    // With nothing selected in the tree, the last known category is kept.
    if (const QString category = currentCategory(); !category.isEmpty())
        FCategory = category;
    if (const auto *onlyVerified = WindowPart<QCheckBox>(window, "chkYfh"))
        FOnlyVerified = onlyVerified->isChecked();
    // Grids that were not opened this time are not in the map, so their entries in FGrids, FSorts
    // and FFinds stay as they were read.
    for (auto it = FGridCategories.cbegin(); it != FGridCategories.cend(); ++it) {
        FGrids.insert(it.value(), gridColumns(it.key()));
        if (const TADODataSet *data = it.key()->DataSet())
            FSorts.insert(it.value(), data->Sort());
        if (const QObject *frame = listFrameOf(it.key()))
            FFinds.insert(it.value(), frame->property(kFindProperty).toStringList());
    }
    for (auto it = FOtherGrids.cbegin(); it != FOtherGrids.cend(); ++it)
        FGrids.insert(it.value(), gridColumns(it.key()));
}

void TBusinessWindowState::ApplyFilters(QWidget *window, bool keepDates)
{
    // Done even when there are no filters to restore, because ApplyPosition and Capture work on
    // this window. Grids of a previous window are forgotten.
    FWindow = window;
    FGridCategories.clear();
    FOtherGrids.clear();
    if (!FHasFilters)
        return;
    auto *books = WindowPart<TvyComboBook>(window, "vycbbZT");
    auto *begin = WindowPart<TvyfDateTimePicker>(window, "dtpBegin");
    auto *end = WindowPart<TvyfDateTimePicker>(window, "dtpEnd");
    auto *contract = WindowPart<QLineEdit>(window, "edtHYBH");
    auto *counterparties = WindowPart<TvyCheckComboBox>(window, "cbbJYDSF");
    auto *optionTypes = WindowPart<TvyCheckComboBox>(window, "cbbQQLX");
    // An empty choice is not applied; the box keeps the one it started with.
    if (books && !FBooks.isEmpty())
        books->SetValue(FBooks);
    // The dates are set as a pair: if either is invalid, the window keeps both of its own.
    if (keepDates && begin && end && FBegin.isValid() && FEnd.isValid()) {
        begin->SetDate(FBegin);
        end->SetDate(FEnd);
    }
    if (contract)
        contract->setText(FContract);
    // Must be noted before SetValue below, or replayChange could not tell a restored value from
    // the one the box started with.
    FStartCounterparties = counterparties ? counterparties->Value() : QString();
    FStartOptionTypes = optionTypes ? optionTypes->Value() : QString();
    if (counterparties)
        counterparties->SetValue(FCounterparties);
    if (optionTypes)
        optionTypes->SetValue(FOptionTypes);
}

void TBusinessWindowState::ApplyPosition()
{
    QWidget *window = FWindow;
    auto *tree = categoryTree(window);
    if (!tree)
        return;
    // The unique connection lets this method run again on the same tree without frontChanged being
    // called twice per selection.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &TBusinessWindowState::frontChanged,
            Qt::UniqueConnection);
    for (QTreeWidgetItemIterator it(tree); *it && !FCategory.isEmpty(); ++it) {
        // The path includes the parents, so equal captions in different groups are told apart. A
        // category no longer in the tree leaves the selection alone.
        if (itemPath(*it) == FCategory && !(*it)->isSelected()) {
            tree->setCurrentItem(*it);
            break;
        }
    }
    // Covers the case where the saved category was already selected and no signal came. If the
    // signal did come, this call finds the grid in FGridCategories and returns.
    frontChanged();
    if (!FHasFilters)
        return;
    // QLineEdit reports a change only when the text differs, so setting the same text again would
    // go unnoticed. Clearing it with signals blocked makes the second setText emit one change,
    // with the full text.
    if (auto *contract = WindowPart<QLineEdit>(window, "edtHYBH"); contract && !contract->text().isEmpty()) {
        const QString text = contract->text();
        QSignalBlocker blocker(contract);
        contract->clear();
        blocker.unblock();
        contract->setText(text);
    }
    replayChange(WindowPart<TvyCheckComboBox>(window, "cbbJYDSF"), FStartCounterparties);
    replayChange(WindowPart<TvyCheckComboBox>(window, "cbbQQLX"), FStartOptionTypes);
}

// A frame made for the first time gets the columns its category had last time.
void TBusinessWindowState::frontChanged()
{
    TDBGridEh *grid = frontGrid();
    const QString category = currentCategory();
    // A grid is restored once. Coming back to its category later must not undo what the user has
    // since changed in it.
    if (!grid || category.isEmpty() || FGridCategories.contains(grid))
        return;
    FGridCategories.insert(grid, category);
    // Drops the entry so that Capture does not read a deleted grid. The pointer serves just as a
    // key here, since the grid is already being destroyed.
    connect(grid, &QObject::destroyed, this, [this, grid] { FGridCategories.remove(grid); });
    letColumnsMove(grid);
    if (const auto saved = FGrids.constFind(category); saved != FGrids.cend())
        restoreGrid(grid, *saved);
    // A category without a saved sort gives an empty string, which restoreSort ignores.
    restoreSort(grid, FSorts.value(category));
    if (QObject *frame = listFrameOf(grid); frame && FFinds.contains(category))
        frame->setProperty(kFindProperty, FFinds.value(category));
    restoreOnlyVerified(frontFrame());
    restoreOtherGrids(category);
}

// A frame's further grids (the contract details' lower one) keep their columns too, each
// under its category and object name.
void TBusinessWindowState::restoreOtherGrids(const QString &category)
{
    // frontFrame() cannot be null here: frontChanged has already found a grid inside it.
    for (TDBGridEh *grid : frontFrame()->findChildren<TDBGridEh *>()) {
        if (FGridCategories.contains(grid) || FOtherGrids.contains(grid))
            continue;
        // Category "A/B" and a grid named DBGridEh2 give "A/B#DBGridEh2", so these grids share
        // FGrids with the main ones without clashing.
        const QString key = category + u'#' + grid->objectName();
        FOtherGrids.insert(grid, key);
        connect(grid, &QObject::destroyed, this, [this, grid] { FOtherGrids.remove(grid); });
        letColumnsMove(grid);
        if (const auto saved = FGrids.constFind(key); saved != FGrids.cend())
            restoreGrid(grid, *saved);
    }
}

// The fund balance list is made on its first showing; it then gets the choice made last time.
void TBusinessWindowState::restoreOnlyVerified(QWidget *frame) const
{
    // isVisibleTo asks whether the box is hidden within the frame, and works even while the frame
    // itself is not on screen. Lists that hide the box are left alone.
    auto *onlyVerified = WindowPart<QCheckBox>(frame, "chkYfh");
    if (onlyVerified && onlyVerified->isVisibleTo(frame) && onlyVerified->isChecked() != FOnlyVerified)
        onlyVerified->setChecked(FOnlyVerified);
}

// A column title dragged elsewhere moves the column itself: the grid lays its sections out in
// its columns' order, so the section goes back and the column takes the new place.
void TBusinessWindowState::letColumnsMove(TDBGridEh *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionsMovable(true);
    connect(header, &QHeaderView::sectionMoved, grid, [grid, header](int logical, int from, int to) {
        {
            // Moving the section back would emit sectionMoved again and enter this handler a
            // second time, so the header's signals are blocked meanwhile.
            const QSignalBlocker blocker(header);
            header->moveSection(to, from);
        }
        const int offset = grid->IndicatorOffset();
        if (logical < offset || to < offset)
            return; // the indicator stays first
        // With an offset of 1, dragging section 3 to place 1 moves column 2 to index 0. The qMin
        // keeps the index within the columns when the header has more sections than that.
        if (TColumnEh *column = grid->Columns().Item(logical - offset))
            column->SetIndex(qMin(to - offset, grid->Columns().Count() - 1));
    });
}

void TBusinessWindowState::restoreGrid(TDBGridEh *grid, const TColumns &columns) const
{
    TColumnsEh &gridColumns = grid->Columns();
    // Columns before position are already placed. Saved B, A on a grid A, B, C: B moves to 0, then
    // A is found at 1 and stays, giving B, A, C. Columns unknown to the saved list end up behind,
    // and saved fields the grid no longer has are skipped without using a position.
    int position = 0;
    for (const TColumn &saved : columns) {
        for (int i = position; i < gridColumns.Count(); ++i) {
            TColumnEh *column = gridColumns.Item(i);
            if (column->FieldName().compare(saved.Field, Qt::CaseInsensitive) != 0)
                continue;
            column->SetIndex(position++);
            // A saved width of 0 keeps the grid's own width.
            if (saved.Width > 0)
                column->SetWidth(saved.Width);
            column->SetVisible(saved.Visible);
            break;
        }
    }
}

TBusinessWindowState::TColumns TBusinessWindowState::gridColumns(const TDBGridEh *grid)
{
    // The order of the list is the order of the columns, and hidden ones are included; restoreGrid
    // depends on both.
    TColumns columns;
    const TColumnsEh &gridColumns = grid->Columns();
    for (int i = 0; i < gridColumns.Count(); ++i)
        columns.append({gridColumns.Item(i)->FieldName(), gridColumns.Item(i)->Width(), gridColumns.Item(i)->Visible()});
    return columns;
}

// The sort a title click gave the grid last time, with its title's marker: "field ASC|DESC".
void TBusinessWindowState::restoreSort(TDBGridEh *grid, const QString &sort)
{
    TADODataSet *data = grid->DataSet();
    const QStringList parts = sort.split(u' ', Qt::SkipEmptyParts);
    TColumnEh *sorted = parts.size() == 2 ? FindColumnOf(grid, parts[0]) : nullptr;
    // Exactly one field and one direction are accepted. "NAME DESC" passes, while "NAME" alone, a
    // sort over two fields or a field without a column leaves the grid as it is.
    if (!data || !sorted || (parts[1] != u"ASC" && parts[1] != u"DESC"))
        return;
    data->SetSort(sort);
    // Clears the markers of all columns first, so that the title of the sorted one is left as the
    // only marked one.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        grid->Columns().Item(i)->Title().SetSortMarker(smNoneEh);
    sorted->Title().SetSortMarker(parts[1] == u"ASC" ? smUpEh : smDownEh);
}

QWidget *TBusinessWindowState::frontFrame() const
{
    auto *frames = WindowPart<QStackedWidget>(FWindow, "pnlFrames");
    return frames ? frames->currentWidget() : nullptr;
}

TDBGridEh *TBusinessWindowState::frontGrid() const
{
    QWidget *front = frontFrame();
    // The frame's main grid is known by this object name; the others are found by
    // restoreOtherGrids.
    return front ? front->findChild<TDBGridEh *>(QStringLiteral("DBGridEh1")) : nullptr;
}

QString TBusinessWindowState::currentCategory() const
{
    auto *tree = categoryTree(FWindow);
    const QList<QTreeWidgetItem *> selected = tree ? tree->selectedItems() : QList<QTreeWidgetItem *>();
    // An empty result means no selection or no tree. Capture then keeps the old category, and
    // frontChanged does nothing.
    return selected.isEmpty() ? QString() : itemPath(selected.first());
}
