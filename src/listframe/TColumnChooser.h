#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QMenu;
class TDBGridEh;

// The column chooser of a grid's title row: a tick per titled column to show or hide it, and
// 恢复默认列设置, which puts back the order, widths and columns the grid had when its owner
// took them as its defaults.
class TColumnChooser : public QObject
{
    Q_OBJECT
public:
    explicit TColumnChooser(TDBGridEh *grid);

    // The first call takes the grid's layout as the one 恢复默认列设置 puts back.
    void TakeDefaults();
    void Fill(QMenu *menu);
    void Reset();

private:
    struct TColumnLayout
    {
        QString Field;
        int Width;
        bool Visible;
    };
    QList<TColumnLayout> layout() const;
    void popup(const QPoint &globalPos);

    TDBGridEh *FGrid;
    QList<TColumnLayout> FDefaults;
};
