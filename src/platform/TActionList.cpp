/*
 * Keeps a widget's actions in the order they were added and attaches them to the widget so that
 * their shortcuts work there. Lookup by index or name gives a null pointer when nothing matches.
 */
#include "TActionList.h"

#include "TAction.h"

#include <QWidget>

TActionList::TActionList(QWidget *owner) : QObject(owner), owner_(owner)
{
}

TAction *TActionList::Add(const QString &name, const QString &caption)
{
    auto *action = new TAction(name, caption, this);
    Add(action);
    return action;
}

void TActionList::Add(TAction *action)
{
    action->setParent(this);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the same action again must neither list it twice nor connect a second destroyed
    // handler.
    if (!actions_.contains(action)) {
        actions_.append(action);
        connect(action, &QObject::destroyed, this,
                [this, action] { actions_.removeAll(action); });
    }
    if (owner_)
        owner_->addAction(action);
}

TAction *TActionList::Item(int index) const
{
    return index >= 0 && index < actions_.size() ? actions_[index] : nullptr;
}

// The first match wins, ignoring case.
TAction *TActionList::Find(const QString &name) const
{
    for (TAction *action : actions_) {
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}

void TActionList::UpdateActions()
{
    for (TAction *action : QList<TAction *>(actions_))
        action->Update();
}
