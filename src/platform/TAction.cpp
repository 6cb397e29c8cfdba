/*
 * Ties actions to the application's event loop. A TAction enters a shared registry when
 * constructed and leaves it when destroyed. Input seen by one application-wide event filter, or a
 * call of RequestUpdate, queues a single UpdateActions pass, guarded by the registry's pending
 * flag. Execute runs the update handler first and asks for another pass after the action's own
 * handler.
 */
#include "TAction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <vector>

namespace {

// The live actions and the one pending update pass they share.
struct ActionRegistry
{
    std::vector<TAction *> actions;
    bool pending = false;
    int passes = 0;
};

ActionRegistry &registry()
{
    static ActionRegistry r;
    return r;
}

// Watches the application's input: anything the user does may change what actions allow.
class InputWatcher : public QObject
{
    Q_OBJECT
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
            TAction::RequestUpdate();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchInput()
{
    // The watcher is a child of the application object, so the QPointer turns null when that
    // object is destroyed, and an action created under a later one installs a new watcher.
    static QPointer<InputWatcher> watcher;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new InputWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace

TAction::TAction(QObject *parent) : QAction(parent)
{
    init();
}

TAction::TAction(const QString &name, const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    init();
}

TAction::~TAction()
{
    auto &actions = registry().actions;
    std::erase(actions, this);
}

void TAction::init()
{
    registry().actions.push_back(this);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
    watchInput();
    RequestUpdate();
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute()
{
    // Refreshes the enabled state first, so the test below does not rely on the last pass.
    Update();
    if (!isEnabled() || !OnExecute)
        return false;
    OnExecute(this);
    RequestUpdate();
    return true;
}

void TAction::UpdateActions()
{
    auto &r = registry();
    // Cleared before the handlers run, so a request made by one of them queues a further pass.
    r.pending = false;
    ++r.passes;
    // A handler may create or destroy actions: walk a snapshot and skip the ones that died.
    std::vector<QPointer<TAction>> snapshot(r.actions.begin(), r.actions.end());
    for (const QPointer<TAction> &action : snapshot) {
        if (action)
            action->Update();
    }
}

void TAction::RequestUpdate()
{
    auto &r = registry();
    if (r.pending || !QCoreApplication::instance())
        return;
    r.pending = true;
    // Queued, so the pass runs once control is back in the event loop; ten requests before that
    // still give one pass.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { UpdateActions(); }, Qt::QueuedConnection);
}

int TAction::UpdatePassCount()
{
    return registry().passes;
}

#include "TAction.moc"
