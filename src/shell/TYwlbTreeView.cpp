#include "TYwlbTreeView.h"

TYwlbTreeView::TYwlbTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (OnCollapsing && !OnCollapsing(item))
            expandItem(item);
    });
}

QItemSelectionModel::SelectionFlags TYwlbTreeView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    if (OnChanging && index.isValid() && !OnChanging(itemFromIndex(index)))
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}
