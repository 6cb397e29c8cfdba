/*
 * Takes a test from an empty folder to an operator logged in with the business window open, then
 * lets it reach that window and its lists. Start runs Prepare, which chooses and seeds the book,
 * logs in and opens the window, each step needing the one before. Prepare is separate because
 * fatal assertions and skips only return from a void function; Start turns the outcome into a
 * bool.
 */
#include "E2eFixture.h"

#include "TYwlbNode.h"
#include "TYwlbTreeView.h"
#include "vyCwqq.h"

#include <QSettings>
#include <QTreeWidgetItemIterator>

bool TE2eFixture::Start(TBackend backend)
{
    return Start(backend, {});
}

bool TE2eFixture::Start(TBackend backend, const TStart &start)
{
    Prepare(backend, start);
    return !IsSkipped() && !HasFatalFailure();
}

void TE2eFixture::Prepare(TBackend backend, const TStart &start)
{
    ASSERT_FALSE(FBook.Folder().isEmpty()) << "no temporary folder";
    if (!FBook.Choose(backend))
        GTEST_SKIP() << "CWQQ_TEST_PG_URL is not set";
    // What the host remembers per operator stays with this test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FBook.Folder());
    ASSERT_NO_FATAL_FAILURE(FBook.Seed(FSession));
    if (start.User.isEmpty())
        return;
    ASSERT_NO_FATAL_FAILURE(LogIn(start.User));
    if (start.Window)
        OpenBusinessWindow(start.Book);
    else
        FSession.Register();
}

void TE2eFixture::LogIn(const QString &user)
{
    QString error;
    ASSERT_TRUE(FSession.Login(user, FBook.Password(user), error)) << error.toStdString();
}

void TE2eFixture::OpenMainWindow()
{
    // Destroys the old window first; the assignment below alone would build the new one while the
    // old still lived.
    FMain.reset();
    FSession.Register();
    FMain = std::make_unique<TMainWindow>(FSession);
}

void TE2eFixture::OpenBusinessWindow(int book)
{
    OpenMainWindow();
    if (book == HostsBook)
        FMain->ChooseDefaultAccountBook();
    QString error;
    const auto show = [](QString &) {
        int result = -1;
        return SHOW_CWQQ(u"", 0, &result);
    };
    ASSERT_TRUE(FMain->OpenBusinessWindow(show, error)) << error.toStdString();
    FMain->show();
    if (book > 0)
        FMain->ChooseAccountBook(book);
}

TfrmCwqqyw *TE2eFixture::Window() const
{
    return qobject_cast<TfrmCwqqyw *>(FMain->BusinessWindow());
}

TBaseListFrame *TE2eFixture::SelectCategory(int categoryId)
{
    // With no matching node the selection stays, and the frame returned is that of the former
    // category.
    for (QTreeWidgetItemIterator it(Window()->tvYwlb); *it; ++it) {
        if (TYwlbNode *node = TYwlbNode::Cast(*it); node && node->CategoryID == categoryId)
            Window()->tvYwlb->setCurrentItem(node);
    }
    return Window()->CurrentFrame();
}
