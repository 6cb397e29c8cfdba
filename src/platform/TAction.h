#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

#include <functional>

// An action with execute and update handlers. Triggering it (toolbar button, menu, shortcut)
// goes through Execute. Update handlers of all live actions run in one pass when the event
// loop goes idle after input or after RequestUpdate, and on demand through UpdateActions.
class TAction : public QAction
{
    Q_OBJECT
public:
    explicit TAction(QObject *parent = nullptr);
    TAction(const QString &name, const QString &caption, QObject *parent = nullptr);
    ~TAction() override;

    std::function<void(TAction *)> OnExecute;
    std::function<void(TAction *)> OnUpdate;

    // Runs OnUpdate, then OnExecute when the action is enabled; true when OnExecute ran.
    bool Execute();
    // Runs OnUpdate if there is one; true when there was.
    bool Update();

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &hint) { setToolTip(hint); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    QKeySequence ShortCut() const { return shortcut(); }
    void SetShortCut(const QKeySequence &key) { setShortcut(key); }

    // One update pass over every live action.
    static void UpdateActions();
    // Schedules one update pass for when the event loop is next idle; calls coalesce.
    static void RequestUpdate();
    // How many update passes ran since the program started (for tests).
    static int UpdatePassCount();

private:
    void init();

    int imageIndex_ = -1;
};
