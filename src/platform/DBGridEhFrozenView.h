#pragma once

#include <QTableView>

class TDBGridEh;

// Lies over the grid's left edge and shows the indicator and the frozen columns, sharing the
// grid's model and selection; its mouse input is handled as the grid's own.
class DBGridEhFrozenView : public QTableView
{
    Q_OBJECT
public:
    explicit DBGridEhFrozenView(TDBGridEh *grid);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TDBGridEh *grid_;
};
