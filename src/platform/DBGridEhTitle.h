#pragma once

#include <QHeaderView>

class TDBGridEh;

// The title row: the header's own painting plus each column's sort marker.
class DBGridEhTitle : public QHeaderView
{
    Q_OBJECT
public:
    explicit DBGridEhTitle(TDBGridEh *grid, QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TDBGridEh *grid_;
};
