#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

class TAction;

// A pop-up menu with one OnPopup handler, run each time it opens, and items that stand for
// actions: such an item shows its action's caption, picture, shortcut, enabled and visible
// state, and runs the action (its enabled state respected) when clicked. The default item
// (QMenu::defaultAction) is drawn bold.
class TPopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr);

    std::function<void(TPopupMenu *menu)> OnPopup;

    QAction *AddActionItem(const QString &name, TAction *action);
    QAction *AddSeparatorItem(const QString &name);
    // The action an item stands for; nullptr for a plain item.
    static TAction *ItemAction(const QAction *item);

    // The control whose context menu opened the menu last (set for the tracked controls).
    QWidget *PopupComponent() const { return FPopupComponent; }
    void TrackPopupComponent(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FPopupComponent;
};
