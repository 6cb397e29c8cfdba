/*
 * A tree whose owner can veto selection and collapsing through two optional callbacks; an unset
 * callback permits the action.
 */
#include "TYwlbTreeView.h"

TYwlbTreeView::TYwlbTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The signal comes after the node has collapsed, so a refusal expands it again.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (OnCollapsing && !OnCollapsing(item))
            expandItem(item);
    });
}

// Qt may ask for a command more than once during one user action, so OnChanging must tolerate
// repeated calls for a node.
QItemSelectionModel::SelectionFlags TYwlbTreeView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    // A click below the nodes, Ctrl+click or Ctrl+Space on the selected node would leave none
    // selected.
    if (!index.isValid() || (OnChanging && !OnChanging(itemFromIndex(index))))
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
}
