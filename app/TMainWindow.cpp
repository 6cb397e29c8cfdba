#include "TMainWindow.h"

#include "HostSettings.h"

#include "HostNotify.h"
#include "HostSeams.h"
#include "INavigationBar.h"
#include "TAccountDateDialog.h"
#include "TServicesBackend.h"
#include "TBusinessWindowState.h"
#include "THostSession.h"
#include "TOperatorDialog.h"
#include "TSysParamDialog.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kYesNoQuestion = 0x24; // Yes and No buttons, question icon
constexpr int kInformation = 0x40;
constexpr int kAnswerYes = 6;
constexpr int kDatabaseLabelWidth = 360;
constexpr int kBookLabelWidth = 240;
constexpr int kConnectionWatchMs = 5000;
constexpr int kReconnectedMessageMs = 10000;
constexpr QSize kDesignedSize(1400, 720);
constexpr QSize kRoomyScreen(1600, 900);
// What a window manager adds around the client area, which the geometry does not hold.
constexpr int kTitleBarAllowance = 32;
constexpr int kFrameAllowance = 4;

// A long name or path must not widen the window: the middle goes, the tooltip has it whole.
void SetElidedText(QLabel *label, const QString &text, int width)
{
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, width));
    label->setToolTip(text);
}

} // namespace

TMainWindow::TMainWindow(THostSession &session, QWidget *parent)
    : QMainWindow(parent), FSession(session),
      FSettingsGroup(QStringLiteral("operator-%1").arg(session.Services().CurrentUser())),
      FNavigationDock(new QDockWidget(QStringLiteral("导航栏"), this)), FState(new TBusinessWindowState(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("场外期权业务"));
    resize(kDesignedSize);
    FNavigationDock->setObjectName(QStringLiteral("dockNavigation"));
    // The panel is the plug-in's; the user may move the dock but not lose it.
    FNavigationDock->setFeatures(QDockWidget::DockWidgetMovable);
    FNavigationDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, FNavigationDock);
    RestoreSettings();
    BuildMenus();
    BuildStatusBar();
    UpdateStatus();
    FitToScreen();
    auto *watch = new QTimer(this);
    watch->setObjectName(QStringLiteral("tmrConnection"));
    connect(watch, &QTimer::timeout, this, &TMainWindow::WatchConnection);
    watch->start(kConnectionWatchMs);
}

TMainWindow::~TMainWindow()
{
    FSession.Host().OnStatusText = nullptr;
    ReleaseBusinessWindow();
    SaveSettings();
}

bool TMainWindow::OpenBusinessWindow(const WindowFactory &factory, QString &error)
{
    ReleaseBusinessWindow();
    FFactory = factory;
    QWidget *window = factory(error);
    if (!window)
        return false;
    auto *navigation = qobject_cast<INavigationBar *>(window);
    QWidget *panel = navigation ? navigation->GetNavigationBar() : nullptr;
    if (!panel) {
        error = QStringLiteral("业务窗口没有提供导航栏。");
        delete window;
        return false;
    }
    FWindow = window;
    FNavigationPanel = panel;
    // On a small screen, or at a large scale factor, the window scrolls instead of pushing the
    // main window past the screen or squeezing its controls over each other.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("scrBusinessWindow"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(window);
    setCentralWidget(scroller);
    FNavigationDock->setWidget(panel);
    // The first list loads while the tree is built: the window must know the book and the
    // operator's filters by then.
    NotifyAccountBook();
    FState->ApplyFilters(window, FKeepDates);
    navigation->InitNavigationBar();
    FState->ApplyPosition();
    return true;
}

void TMainWindow::NotifyAccountBook()
{
    if (!FWindow)
        return;
    THostNotifyEvent notify(HOSTNOTIFY_ACCOUNTBOOK);
    QCoreApplication::sendEvent(FWindow, &notify);
}

QWidget *TMainWindow::BusinessWindow() const
{
    return FWindow;
}

void TMainWindow::ChooseAccountBook(int accountSet)
{
    const QList<QAction *> books = FBooks->actions();
    const auto offered = std::find_if(books.cbegin(), books.cend(),
                                      [accountSet](QAction *a) { return a->data().toInt() == accountSet; });
    if (offered == books.cend())
        return; // only a set the user may see becomes current
    (*offered)->setChecked(true);
    FSession.Host().SetCurrentAccountBook(accountSet);
    UpdateStatus();
    NotifyAccountBook();
}

// A book the operator may not see never stays current, also after another operator's session.
void TMainWindow::ChooseDefaultAccountBook()
{
    const QList<QAction *> books = FBooks->actions();
    if (books.isEmpty()) {
        FSession.Host().SetCurrentAccountBook(0);
        return;
    }
    for (const int book :
         {FRememberedBook, FSession.Host().CurrentAccountBookNumber(), books.constFirst()->data().toInt()}) {
        ChooseAccountBook(book);
        if (FBooks->checkedAction())
            return;
    }
}

void TMainWindow::SetAccountDate(const QDate &date)
{
    const bool changed = date != FSession.Services().AccountDate();
    FSession.Services().SetAccountDate(date);
    UpdateStatus();
    if (changed)
        RebuildBusinessWindow(false);
}

// 关闭 on the toolbar, 退出 and the window's close box all end here: the whole program goes, so
// the user is asked first.
void TMainWindow::closeEvent(QCloseEvent *event)
{
    if (FSwitchRequested || Seams::ShowMessageBox(QStringLiteral("确定要退出场外期权业务吗？"), windowTitle(),
                                                  kYesNoQuestion) == kAnswerYes)
        event->accept();
    else
        event->ignore();
}

void TMainWindow::BuildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("系统(&F)"));
    QAction *switchOperator =
        file->addAction(QStringLiteral("切换操作员(&U)..."), this, &TMainWindow::SwitchOperator);
    switchOperator->setObjectName(QStringLiteral("acSwitchOperator"));
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("acExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    BuildBookMenu(menuBar()->addMenu(QStringLiteral("账套(&B)")));

    QMenu *settings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
    QAction *date =
        settings->addAction(QStringLiteral("会计日期(&D)..."), this, &TMainWindow::EditAccountDate);
    date->setObjectName(QStringLiteral("acAccountDate"));
    QAction *params =
        settings->addAction(QStringLiteral("系统参数(&P)..."), this, &TMainWindow::EditSysParams);
    params->setObjectName(QStringLiteral("acSysParams"));
    params->setVisible(FSession.Services().IsAdministrator());
    QAction *operators =
        settings->addAction(QStringLiteral("操作员管理(&O)..."), this, &TMainWindow::ManageOperators);
    operators->setObjectName(QStringLiteral("acOperators"));
    operators->setVisible(FSession.Services().IsAdministrator());

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    QAction *about = help->addAction(QStringLiteral("关于(&A)..."), this, &TMainWindow::ShowAbout);
    about->setObjectName(QStringLiteral("acAbout"));
}

void TMainWindow::BuildBookMenu(QMenu *menu)
{
    menu->setObjectName(QStringLiteral("mnuAccountBook"));
    FBooks = new QActionGroup(this);
    FBooks->setExclusive(true);
    for (const TAccountSet &set : FSession.Host().AccountSets(0)) {
        QAction *action = menu->addAction(QStringLiteral("%1 %2").arg(set.Number).arg(set.Name));
        action->setObjectName(QStringLiteral("acBook%1").arg(set.Number));
        action->setData(set.Number);
        action->setCheckable(true);
        FBooks->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, number = set.Number] { ChooseAccountBook(number); });
    }
    if (FBooks->actions().isEmpty())
        menu->addAction(QStringLiteral("（没有可用的账套）"))->setEnabled(false);
}

void TMainWindow::BuildStatusBar()
{
    const auto addLabel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setContentsMargins(6, 0, 6, 0);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    FUserLabel = addLabel("lblUser");
    FDateLabel = addLabel("lblAccountDate");
    FBookLabel = addLabel("lblAccountBook");
    FDatabaseLabel = addLabel("lblDatabase");
    FReadOnlyLabel = addLabel("lblReadOnly");
    FReadOnlyLabel->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold"));
    FConnectionLabel = new QLabel(QStringLiteral("与数据库的连接已断开，正在重新连接…"), this);
    FConnectionLabel->setObjectName(QStringLiteral("lblConnection"));
    FConnectionLabel->setStyleSheet(QStringLiteral("color: #b00020"));
    FConnectionLabel->hide();
    statusBar()->addWidget(FConnectionLabel);
    FSelectionLabel = new QLabel(this);
    FSelectionLabel->setObjectName(QStringLiteral("lblSelection"));
    FSelectionLabel->setContentsMargins(6, 0, 6, 0);
    FSelectionLabel->hide();
    statusBar()->addWidget(FSelectionLabel);
    FSession.Host().OnStatusText = [this](const QString &text) {
        FSelectionLabel->setText(text);
        FSelectionLabel->setVisible(!text.isEmpty());
    };
}

// A lost server is told at once, not at the next save; every check after it connects again,
// and the user goes on where he was when the books answer.
void TMainWindow::WatchConnection()
{
    QString error;
    const bool connected = FSession.Services().CheckConnection(error);
    // Another server of a shared book took over: the user is told which one he now works on.
    const QString books = FSession.Services().DatabaseDescription();
    if (connected && books != FShownBooks) {
        UpdateStatus();
        statusBar()->showMessage(QStringLiteral("已改连%1。").arg(books), kReconnectedMessageMs);
    }
    if (connected == FConnected)
        return;
    FConnected = connected;
    FConnectionLabel->setVisible(!connected);
    if (connected) {
        statusBar()->showMessage(QStringLiteral("已重新连接数据库。"), kReconnectedMessageMs);
        NotifyAccountBook(); // what the window read while the books were away is read again
    } else
        Seams::ShowMessageBox(error, windowTitle(), 48);
}

void TMainWindow::UpdateStatus()
{
    TServicesBackend &services = FSession.Services();
    FUserLabel->setText(
        QStringLiteral("操作员：%1（%2）").arg(services.CurrentUserName(), services.CurrentUser()));
    FDateLabel->setText(
        QStringLiteral("会计日期：%1").arg(services.AccountDate().toString(QStringLiteral("yyyy-MM-dd"))));
    SetElidedText(FBookLabel, QStringLiteral("当前账套：%1").arg(CurrentBookCaption()), kBookLabelWidth);
    FShownBooks = services.DatabaseDescription();
    SetElidedText(FDatabaseLabel, QStringLiteral("数据库：%1").arg(FShownBooks), kDatabaseLabelWidth);
    const QString readOnly = services.ReadOnlyReason();
    FReadOnlyLabel->setText(QStringLiteral("只读"));
    FReadOnlyLabel->setToolTip(QStringLiteral("账簿只能读取：%1。修改不会被保存。").arg(readOnly));
    FReadOnlyLabel->setVisible(!readOnly.isEmpty());
}

QString TMainWindow::CurrentBookCaption() const
{
    const QAction *checked = FBooks->checkedAction();
    return checked ? checked->text() : QStringLiteral("未选择");
}

void TMainWindow::EditAccountDate()
{
    TAccountDateDialog dialog(FSession.Services().AccountDate(), this);
    if (Seams::RunModal(dialog) == QDialog::Accepted)
        SetAccountDate(dialog.Date());
}

void TMainWindow::EditSysParams()
{
    TSysParamDialog dialog(FSession.Services(), this);
    if (Seams::RunModal(dialog) == QDialog::Accepted)
        RebuildBusinessWindow(true);
}

// Rights take effect at each service call; the book menu and the window's account-set boxes
// show a change of the administrator's own rights from his next login.
void TMainWindow::ManageOperators()
{
    TOperatorDialog dialog(FSession.Host(), this);
    Seams::RunModal(dialog);
}

// The maker and the checker share one PC: the window goes, and the login comes back.
void TMainWindow::SwitchOperator()
{
    FSwitchRequested = true;
    close();
}

void TMainWindow::ShowAbout()
{
    TServicesBackend &services = FSession.Services();
    Seams::ShowMessageBox(QStringLiteral("场外期权业务 cwqq-host\n版本：%1\n数据库：%2\n操作员：%3（%4）")
                              .arg(QStringLiteral(CWQQ_VERSION), services.DatabaseDescription(),
                                   services.CurrentUserName(), services.CurrentUser()),
                          QStringLiteral("关于"), kInformation);
}

// The business window reads the accounting date and the parameters when it is made, so a
// change of them makes it again, on the same account book, with the same filters and category.
void TMainWindow::RebuildBusinessWindow(bool keepDates)
{
    if (!FWindow)
        return;
    FKeepDates = keepDates;
    QString error;
    const bool opened = OpenBusinessWindow(FFactory, error);
    FKeepDates = true;
    if (!opened)
        Seams::ShowMessageBox(error, windowTitle(), 16);
}

void TMainWindow::ReleaseBusinessWindow()
{
    if (!FWindow)
        return;
    FState->Capture();
    // The panel goes back to its window first, so the window is destroyed whole, as built.
    if (FNavigationPanel) {
        FNavigationDock->setWidget(nullptr);
        FNavigationPanel->setParent(FWindow);
    }
    delete takeCentralWidget();
    FWindow = nullptr;
    FSelectionLabel->hide(); // the ticks went with the window
}

void TMainWindow::RestoreSettings()
{
    QSettings settings = HostSettings();
    settings.beginGroup(FSettingsGroup);
    FGeometryRestored = restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray());
    FRememberedBook = settings.value(QStringLiteral("session/book")).toInt();
    // His own date, else today: never the date of the operator before him on this PC.
    FSession.Services().SetAccountDate(
        QDate::fromString(settings.value(QStringLiteral("session/date")).toString(), Qt::ISODate));
    FState->Read(settings);
}

void TMainWindow::SaveSettings()
{
    QSettings settings = HostSettings();
    settings.beginGroup(FSettingsGroup);
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("session/book"), FSession.Host().CurrentAccountBookNumber());
    // A date the operator chose is kept for the next start; today's default would turn into
    // yesterday's.
    const QDate date = FSession.Services().AccountDate();
    if (date == QDate::currentDate())
        settings.remove(QStringLiteral("session/date"));
    else
        settings.setValue(QStringLiteral("session/date"), date.toString(Qt::ISODate));
    FState->Write(settings);
}

// First start: maximised where the designed size does not fit with room to spare, else that
// size in the middle. A geometry saved on a larger screen, or at another scale factor, is
// clamped to this one, title bar included, so the window can always be moved and closed.
void TMainWindow::FitToScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (!FGeometryRestored) {
        if (area.width() < kRoomyScreen.width() || area.height() < kRoomyScreen.height()) {
            // Also filling the screen where no window manager maximises.
            setGeometry(area.adjusted(0, kTitleBarAllowance, 0, 0));
            setWindowState(windowState() | Qt::WindowMaximized);
            return;
        }
        QRect frame(QPoint(), kDesignedSize);
        frame.moveCenter(area.center());
        setGeometry(frame);
        return;
    }
    if (isMaximized() || isFullScreen())
        return;
    const QRect room = area.adjusted(kFrameAllowance, kTitleBarAllowance, -kFrameAllowance, -kFrameAllowance);
    QRect frame = geometry();
    frame.setSize(frame.size().boundedTo(room.size()));
    frame.moveLeft(qBound(room.left(), frame.left(), room.right() - frame.width() + 1));
    frame.moveTop(qBound(room.top(), frame.top(), room.bottom() - frame.height() + 1));
    setGeometry(frame);
}
