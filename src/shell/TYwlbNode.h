#pragma once

#include "TFrameFactoryRegistry.h"

#include <QPointer>
#include <QTreeWidgetItem>

class TBaseListFrame;

// A node of the category tree: a group (no factory) or a business category.
class TYwlbNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    TYwlbNode() : QTreeWidgetItem(NodeType) {}

    int CategoryID = 0;
    TFrameFactory FrameFactory = nullptr;
    QPointer<TBaseListFrame> ListFrame; // made on the category's first selection

    static TYwlbNode *Cast(QTreeWidgetItem *item)
    {
        return item && item->type() == NodeType ? static_cast<TYwlbNode *>(item) : nullptr;
    }
};
