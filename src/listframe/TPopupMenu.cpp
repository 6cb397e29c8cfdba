#include "TPopupMenu.h"

#include "TAction.h"

#include <QEvent>

namespace {

const char *const kActionProperty = "cwqqItemAction";
const char *const kComponentProperty = "cwqqPopupComponent";
const char *const kShownVisible = "cwqqActionVisible";
const char *const kShownEnabled = "cwqqActionEnabled";

// Only what the action changed reaches the item, so an item a list hid stays hidden while its
// action is enabled and disabled, until the action's own visibility changes.
void mirrorAction(QAction *item, const TAction *action)
{
    QString text = action->text();
    if (!action->shortcut().isEmpty())
        text += u'\t' + action->shortcut().toString(QKeySequence::NativeText);
    item->setText(text);
    item->setIcon(action->icon());
    const QVariant enabled = item->property(kShownEnabled);
    if (!enabled.isValid() || enabled.toBool() != action->isEnabled()) {
        item->setEnabled(action->isEnabled());
        item->setProperty(kShownEnabled, action->isEnabled());
    }
    const QVariant visible = item->property(kShownVisible);
    if (!visible.isValid() || visible.toBool() != action->isVisible()) {
        item->setVisible(action->isVisible());
        item->setProperty(kShownVisible, action->isVisible());
    }
}

} // namespace

TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            OnPopup(this);
    });
}

// The item carries no shortcut of its own: the action's shortcut already reaches the frame,
// and a second binding of the same key would make it ambiguous.
QAction *TPopupMenu::AddActionItem(const QString &name, TAction *action)
{
    auto *item = new QAction(this);
    item->setObjectName(name);
    item->setProperty(kActionProperty, QVariant::fromValue(static_cast<QObject *>(action)));
    mirrorAction(item, action);
    connect(action, &QAction::changed, item, [item, action] { mirrorAction(item, action); });
    connect(item, &QAction::triggered, action, [action] { action->Execute(); });
    addAction(item);
    return item;
}

QAction *TPopupMenu::AddSeparatorItem(const QString &name)
{
    auto *item = new QAction(this);
    item->setObjectName(name);
    item->setSeparator(true);
    addAction(item);
    return item;
}

TAction *TPopupMenu::ItemAction(const QAction *item)
{
    return item ? qobject_cast<TAction *>(item->property(kActionProperty).value<QObject *>()) : nullptr;
}

// A grid takes its clicks on its viewport and its frozen part, so the control and every widget
// inside it are watched, each remembering the control it belongs to.
void TPopupMenu::TrackPopupComponent(QWidget *control)
{
    QList<QWidget *> watched = control->findChildren<QWidget *>();
    watched.prepend(control);
    for (QWidget *widget : watched) {
        widget->setProperty(kComponentProperty, QVariant::fromValue(static_cast<QObject *>(control)));
        widget->installEventFilter(this);
    }
}

bool TPopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu || event->type() == QEvent::MouseButtonPress) {
        if (auto *control = qobject_cast<QWidget *>(watched->property(kComponentProperty).value<QObject *>()))
            FPopupComponent = control;
    }
    return QMenu::eventFilter(watched, event);
}
