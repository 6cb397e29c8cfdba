#include "TMainWindow.h"

#include "HostNotify.h"
#include "HostSeams.h"
#include "INavigationBar.h"
#include "TAccountDateDialog.h"
#include "TBusinessServices.h"
#include "THostSession.h"
#include "TSysParamDialog.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QCloseEvent>
#include <algorithm>

namespace {

constexpr int kYesNoQuestion = 0x24; // Yes and No buttons, question icon
constexpr int kAnswerYes = 6;

} // namespace

TMainWindow::TMainWindow(THostSession &session, QWidget *parent)
    : QMainWindow(parent), FSession(session), FNavigationDock(new QDockWidget(QStringLiteral("导航栏"), this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("场外期权业务"));
    resize(1400, 720);
    FNavigationDock->setObjectName(QStringLiteral("dockNavigation"));
    // The panel is the plug-in's; the user may move the dock but not lose it.
    FNavigationDock->setFeatures(QDockWidget::DockWidgetMovable);
    FNavigationDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, FNavigationDock);
    BuildMenus();
    BuildStatusBar();
    UpdateStatus();
}

TMainWindow::~TMainWindow()
{
    ReleaseBusinessWindow();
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
    setCentralWidget(window);
    FNavigationDock->setWidget(panel);
    // The first list loads while the tree is built: the window must know the book by then.
    NotifyAccountBook();
    navigation->InitNavigationBar();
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

void TMainWindow::ChooseDefaultAccountBook()
{
    if (FSession.Host().CurrentAccountBookNumber() <= 0 && !FBooks->actions().isEmpty())
        ChooseAccountBook(FBooks->actions().constFirst()->data().toInt());
}

void TMainWindow::SetAccountDate(const QDate &date)
{
    const bool changed = date != FSession.Services().AccountDate();
    FSession.Services().SetAccountDate(date);
    UpdateStatus();
    if (changed)
        RebuildBusinessWindow();
}

// 关闭 on the toolbar, 退出 and the window's close box all end here: the whole program goes, so
// the user is asked first.
void TMainWindow::closeEvent(QCloseEvent *event)
{
    if (Seams::ShowMessageBox(QStringLiteral("确定要退出场外期权业务吗？"), windowTitle(), kYesNoQuestion) ==
        kAnswerYes)
        event->accept();
    else
        event->ignore();
}

void TMainWindow::BuildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("系统(&F)"));
    QAction *exit = file->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("acExit"));

    BuildBookMenu(menuBar()->addMenu(QStringLiteral("账套(&B)")));

    QMenu *settings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
    QAction *date =
        settings->addAction(QStringLiteral("会计日期(&D)..."), this, &TMainWindow::EditAccountDate);
    date->setObjectName(QStringLiteral("acAccountDate"));
    QAction *params =
        settings->addAction(QStringLiteral("系统参数(&P)..."), this, &TMainWindow::EditSysParams);
    params->setObjectName(QStringLiteral("acSysParams"));
    params->setVisible(FSession.Services().IsAdministrator());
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
}

void TMainWindow::UpdateStatus()
{
    TBusinessServices &services = FSession.Services();
    FUserLabel->setText(
        QStringLiteral("操作员：%1（%2）").arg(services.CurrentUserName(), services.CurrentUser()));
    FDateLabel->setText(
        QStringLiteral("会计日期：%1").arg(services.AccountDate().toString(QStringLiteral("yyyy-MM-dd"))));
    FBookLabel->setText(QStringLiteral("当前账套：%1").arg(CurrentBookCaption()));
    FDatabaseLabel->setText(QStringLiteral("数据库：%1").arg(services.DatabaseDescription()));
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
        RebuildBusinessWindow();
}

// The business window reads the accounting date and the parameters when it is made, so a
// change of them makes it again, on the same account book.
void TMainWindow::RebuildBusinessWindow()
{
    if (!FWindow)
        return;
    QString error;
    if (!OpenBusinessWindow(FFactory, error))
        Seams::ShowMessageBox(error, windowTitle(), 16);
}

void TMainWindow::ReleaseBusinessWindow()
{
    if (!FWindow)
        return;
    // The panel goes back to its window first, so the window is destroyed whole, as built.
    if (FNavigationPanel) {
        FNavigationDock->setWidget(nullptr);
        FNavigationPanel->setParent(FWindow);
    }
    delete takeCentralWidget();
    FWindow = nullptr;
}
