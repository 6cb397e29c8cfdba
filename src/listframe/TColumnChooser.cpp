/*
 * Hooks a grid's title context menu and offers there one checkable item per titled column, wired
 * straight to that column's visibility, plus a reset item. Ticks act on the live columns at once,
 * and nothing is stored here but the snapshot in FDefaults. That snapshot has to be taken before a
 * reset can change anything, because Reset walks it and writes its values back into the grid.
 */
#include "TColumnChooser.h"

#include "Base_ListFrame.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"

#include <QMenu>

TColumnChooser::TColumnChooser(TDBGridEh *grid) : QObject(grid), FGrid(grid)
{
    FGrid->OnTitleContextMenu = [this](const QPoint &globalPos) { popup(globalPos); };
}

void TColumnChooser::TakeDefaults()
{
    // An empty list means not taken yet, so later calls keep the first snapshot.
    if (FDefaults.isEmpty())
        FDefaults = layout();
}

QList<TColumnChooser::TColumnLayout> TColumnChooser::layout() const
{
    QList<TColumnLayout> columns;
    const TColumnsEh &gridColumns = FGrid->Columns();
    for (int i = 0; i < gridColumns.Count(); ++i)
        columns.append({gridColumns[i]->FieldName(), gridColumns[i]->Width(), gridColumns[i]->Visible()});
    return columns;
}

void TColumnChooser::Fill(QMenu *menu)
{
    menu->clear();
    TColumnsEh &columns = FGrid->Columns();
    int shown = 0;
    // Checkbox columns do not count: a tick column beside one shown data column gives shown = 1,
    // which locks that last item.
    for (int i = 0; i < columns.Count(); ++i)
        shown += columns[i]->Visible() && !columns[i]->Checkboxes() ? 1 : 0;
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnEh *column = columns[i];
        if (column->Checkboxes() || column->Title().Caption().isEmpty())
            continue;
        QAction *item = menu->addAction(column->Title().Caption());
        item->setObjectName(QStringLiteral("NacColumn_") + column->FieldName());
        item->setCheckable(true);
        item->setChecked(column->Visible());
        // The last shown column stays: a grid without columns could not get them back.
        item->setEnabled(!column->Visible() || shown > 1);
        connect(item, &QAction::toggled, this, [column](bool on) { column->SetVisible(on); });
    }
    menu->addSeparator();
    QAction *reset = menu->addAction(QStringLiteral("恢复默认列设置"));
    reset->setObjectName(QStringLiteral("NacColumnReset"));
    connect(reset, &QAction::triggered, this, [this] { Reset(); });
}

void TColumnChooser::Reset()
{
    int position = 0;
    for (const TColumnLayout &saved : std::as_const(FDefaults)) {
        TColumnEh *column = FindColumn(FGrid, saved.Field);
        if (!column)
            continue;
        // A saved field without a column uses up no position: with A, B, C saved and B gone, A
        // goes to 0 and C to 1.
        column->SetIndex(position++);
        column->SetWidth(saved.Width);
        column->SetVisible(saved.Visible);
    }
}

void TColumnChooser::popup(const QPoint &globalPos)
{
    auto *menu = new QMenu(FGrid);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Fill(menu);
    menu->popup(globalPos);
}
