#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QActionGroup;
class QDockWidget;
class QLabel;
class QSettings;
class TBusinessWindowState;
class THostSession;

// The host's main window: the plug-in's navigation panel in a left dock, its business window
// in the centre, menus for the operator, the account book, the accounting date and the system
// parameters, and a status bar with user, date, book and database. It remembers per operator
// (QSettings) its geometry, the book, the accounting date and the business window's state.
class TMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Creates the business window (nullptr and a text on failure).
    using WindowFactory = std::function<QWidget *(QString &error)>;

    explicit TMainWindow(THostSession &session, QWidget *parent = nullptr);
    ~TMainWindow() override;

    // Takes the window, docks its navigation panel and lets it build its tree.
    bool OpenBusinessWindow(const WindowFactory &factory, QString &error);
    QWidget *BusinessWindow() const;

    // Makes the set current and tells the business window to take it; a set not offered to the
    // user is ignored.
    void ChooseAccountBook(int accountSet);
    // The book the operator had last time, else the current one, else the first set offered,
    // so the first lists show books instead of nothing.
    void ChooseDefaultAccountBook();
    // A new date gives a new business window, whose filters start on it.
    void SetAccountDate(const QDate &date);

    // True once the operator chose 切换操作员: the window closed for the next login.
    bool SwitchRequested() const { return FSwitchRequested; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void NotifyAccountBook();
    void BuildMenus();
    void BuildBookMenu(QMenu *menu);
    void BuildStatusBar();
    void UpdateStatus();
    QString CurrentBookCaption() const;
    void EditAccountDate();
    void EditSysParams();
    void ManageOperators();
    void SwitchOperator();
    void ShowAbout();
    void WatchConnection();
    void RebuildBusinessWindow(bool keepDates);
    void ReleaseBusinessWindow();
    void RestoreSettings();
    void SaveSettings();
    void FitToScreen();

    THostSession &FSession;
    // The operator's settings: taken when the window opens, since the session logs out before
    // the window goes and saves them.
    const QString FSettingsGroup;
    WindowFactory FFactory;
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FNavigationPanel;
    QDockWidget *FNavigationDock;
    TBusinessWindowState *FState;
    int FRememberedBook = 0;
    bool FKeepDates = true;
    bool FGeometryRestored = false;
    bool FSwitchRequested = false;
    bool FConnected = true;
    QString FShownBooks; // the books the status bar names
    QActionGroup *FBooks = nullptr;
    QLabel *FUserLabel = nullptr;
    QLabel *FDateLabel = nullptr;
    QLabel *FBookLabel = nullptr;
    QLabel *FDatabaseLabel = nullptr;
    QLabel *FReadOnlyLabel = nullptr; // "只读" when the books cannot be written
    QLabel *FConnectionLabel = nullptr;
    QLabel *FSelectionLabel = nullptr; // the business window's word: "已选 3 条"
};
