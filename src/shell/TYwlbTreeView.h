#pragma once

#include <QTreeWidget>

#include <functional>

// The category tree. OnChanging may refuse a node's selection by mouse or keyboard, which then
// leaves the current selection as it was; OnCollapsing may refuse a collapse, which is undone.
// Once a node is selected, one always is.
class TYwlbTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TYwlbTreeView(QWidget *parent = nullptr);

    std::function<bool(QTreeWidgetItem *node)> OnChanging;
    std::function<bool(QTreeWidgetItem *node)> OnCollapsing;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};
