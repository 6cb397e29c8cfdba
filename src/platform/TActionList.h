#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;
class TAction;

// Owns a frame's actions. Added actions are put on the owning widget with
// Qt::WidgetWithChildrenShortcut, so their shortcuts reach only the frame that has the focus.
class TActionList : public QObject
{
    Q_OBJECT
public:
    explicit TActionList(QWidget *owner);

    TAction *Add(const QString &name, const QString &caption);
    void Add(TAction *action); // takes ownership
    int Count() const { return int(actions_.size()); }
    TAction *Item(int index) const;
    TAction *Find(const QString &name) const;
    QWidget *Owner() const { return owner_; }

    // Runs the update handlers of this list's actions.
    void UpdateActions();

private:
    QWidget *owner_;
    QList<TAction *> actions_;
};
