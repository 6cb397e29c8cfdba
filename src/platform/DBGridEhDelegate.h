#pragma once

#include <QStyledItemDelegate>

class TDBGridEh;

// Paints the grid's cells: the indicator, and data cells through the grid's cell events.
class DBGridEhDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DBGridEhDelegate(TDBGridEh *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    void paintIndicator(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;
    void paintDataCell(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;

    TDBGridEh *grid_;
};
