// The administrator manages operators from the host's menu, against the real services.

#include "E2eFixture.h"
#include "TAction.h"
#include "TBusinessServices.h"
#include "TOperatorDialog.h"
#include "Vyfuncs.h"
#include "vyCwqqywFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>



namespace {

// Compared with a recorded box's whole flags value, so a change of its buttons or icon fails the
// test.
constexpr int kInformation = 64;
constexpr int kOkCancel = 289;

class OperatorsEndToEnd : public TE2eFixture
{
protected:
    // Nobody is logged in at the start. Each test calls LogIn first and opens the window
    // afterwards, so that the window belongs to the operator under test.
    void SetUp() override { Start(TBackend::SQLite, {.User = {}}); }

    // Runs the operator dialog from the menu with the script's work on it.
    void ManageOperators(const std::function<void(QDialog &)> &work)
    {
        QAction *action = FMain->findChild<QAction *>(QStringLiteral("acOperators"));
        ASSERT_TRUE(action && action->isVisible());
        // Returning Rejected closes the dialog whatever the work did, so changes have to be saved
        // inside work. The trigger below runs the dialog before this method returns, which lets
        // callers capture their locals by reference.
        FModals.Queue([work](QDialog &dialog) {
            work(dialog);
            return int(QDialog::Rejected);
        });
        action->trigger();
    }

    // Finds the button by object name; a missing or disabled one fails under that name. The ASSERT
    // leaves Click alone, not the calling script.
    static void Click(QDialog &dialog, const char *button)
    {
        auto *b = dialog.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(b && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    static QTableWidget *Table(QDialog &dialog, const char *name) { return dialog.findChild<QTableWidget *>(QLatin1String(name)); }

    // Each cell of the column must hold an item, since its text is read without a check.
    static QStringList Column(QTableWidget *table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts.append(table->item(row, column)->text());
        return texts;
    }

    // The code has to stand in the first column exactly as written. Selecting a row counts as
    // leaving the previous operator, so it can raise the question about unsaved rights.
    static void Select(QDialog &dialog, const QString &code)
    {
        QTableWidget *operators = Table(dialog, "grdOperators");
        operators->selectRow(int(Column(operators, 0).indexOf(code)));
    }

    // The password the last box showed, off its text.
    QString ShownPassword()
    {
        const TestKit::MessageBoxCall box = FBoxes.Last();
        EXPECT_EQ(box.Flags, kInformation);
        EXPECT_TRUE(box.Text.contains(QStringLiteral("只显示这一次"))) << box.Text.toStdString();
        // Matches a line made up of exactly twelve letters or digits; a line of eleven or thirteen
        // does not fit. Without a match the result is empty, so callers that need the password
        // check its length or log in with it.
        static const QRegularExpression line(QStringLiteral("\n([A-Za-z0-9]{12})\n"));
        return line.match(box.Text).captured(1);
    }

    // Opens services of its own on the same database, so the window's session is left alone. False
    // stands for a database that did not open as well as for a refused login.
    bool LogsIn(const QString &user, const QString &password)
    {
        QString error;
        auto books = TBusinessServices::Open(FBook.Db(), error);
        return books && books->Login(user, password, error);
    }

};

// Follows one operator through his life: added, given rights, disabled, enabled again and given a
// new password. Both passwords are kept outside the scripts because the logins are tried after
// each dialog has closed.
TEST_F(OperatorsEndToEnd, AdministratorAddsGrantsDisablesAndResetsAnOperator)
{
    LogIn(QStringLiteral("admin"));
    OpenMainWindow();
    QString password;
    QString reset;
    ManageOperators([&](QDialog &dialog) {
        QTableWidget *operators = Table(dialog, "grdOperators");
        EXPECT_EQ(Column(operators, 0), (QStringList{QStringLiteral("admin"), QStringLiteral("lisi"), QStringLiteral("zhangsan")}));
        // The first row, admin, is the chosen one when the dialog opens.
        EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("btnDisableOperator"))->isEnabled())
            << "the administrator cannot disable himself";

        // Queued while the outer dialog is running, because the add button opens a second modal
        // dialog on top of it.
        FModals.Queue([](QDialog &edit) {
            edit.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("wangwu"));
            edit.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("王五"));
            edit.accept();
            return edit.result();
        });
        Click(dialog, "btnAddOperator");
        password = ShownPassword();
        ASSERT_EQ(password.size(), 12);
        EXPECT_EQ(operators->item(operators->currentRow(), 0)->text(), QStringLiteral("wangwu")) << "the new operator is chosen";

        // Verify on set 1 brings seeing it; the other sets stay hidden from him.
        QTableWidget *grants = Table(dialog, "grdGrants");
        ASSERT_EQ(grants->rowCount(), 4);
        grants->item(0, TOperatorDialog::GrantVerify)->setCheckState(Qt::Checked);
        EXPECT_EQ(grants->item(0, TOperatorDialog::GrantView)->checkState(), Qt::Checked);
        // Taking away the right to see a set takes away the rights that need it. Set 2 therefore
        // ends with none, which the -1 near the end of the test confirms.
        grants->item(1, TOperatorDialog::GrantDelete)->setCheckState(Qt::Checked);
        grants->item(1, TOperatorDialog::GrantView)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(grants->item(1, TOperatorDialog::GrantDelete)->checkState(), Qt::Unchecked);
        Click(dialog, "btnSaveGrants");
        // The button is disabled again once nothing is left unsaved.
        EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("btnSaveGrants"))->isEnabled());

        FBoxes.Answer(1);
        Click(dialog, "btnDisableOperator");
        EXPECT_EQ(FBoxes.Last().Flags, kOkCancel);
        EXPECT_EQ(operators->item(operators->currentRow(), 3)->text(), QStringLiteral("已停用"));
    });
    // The password is the right one, so the refusal comes from the disabled account.
    EXPECT_FALSE(LogsIn(QStringLiteral("wangwu"), password)) << "disabled";

    ManageOperators([&](QDialog &dialog) {
        // This is a new dialog with its own selection, so the operator has to be chosen again.
        Select(dialog, QStringLiteral("wangwu"));
        Click(dialog, "btnDisableOperator"); // 启用 asks nothing
        // Queued after the enabling click, which raises no question, so that the answer goes to
        // the reset question.
        FBoxes.Answer(1);
        Click(dialog, "btnResetPassword");
        reset = ShownPassword();
    });
    // The account is enabled again by now, so this refusal shows that the reset made the old
    // password invalid.
    EXPECT_FALSE(LogsIn(QStringLiteral("wangwu"), password));
    ASSERT_TRUE(LogsIn(QStringLiteral("wangwu"), reset));
    QString error;
    auto books = TBusinessServices::Open(FBook.Db(), error);
    ASSERT_TRUE(books && books->Login(QStringLiteral("wangwu"), reset, error));
    // Set 1 keeps the rights ticked and saved above; -1 is the value for a set without any right.
    EXPECT_EQ(books->BookGrant(1), 4);
    EXPECT_EQ(books->BookGrant(2), -1);
    for (const TestKit::MessageBoxCall &box : FBoxes.Boxes())
        EXPECT_FALSE(box.Caption.isEmpty());
}

// An operator disabled while he works keeps his window, but his next step is refused with why.
TEST_F(OperatorsEndToEnd, AnOperatorDisabledWhileWorkingIsToldSoAtHisNextRefresh)
{
    LogIn(QStringLiteral("zhangsan"));
    OpenBusinessWindow(1);
    TfrmCwqqyw *window = Window();
    ASSERT_NE(window, nullptr);
    QString error;
    // A second session changes the account behind the open window, which is not told of it.
    auto admin = TBusinessServices::Open(FBook.Db(), error);
    ASSERT_TRUE(admin && admin->Login(QStringLiteral("admin"), FBook.Password(QStringLiteral("admin")), error))
        << error.toStdString();
    QString data;
    ASSERT_GE(admin->Call(QStringLiteral("CWQQ_CZY_Edit"),
                          QStringLiteral(R"(<Param vc_code="zhangsan" vc_name="张三" l_admin="0" l_disabled="1"/>)"), data, error),
              0)
        << error.toStdString();

    // Boxes are counted from here, so that the refresh alone accounts for the one expected.
    const int before = FBoxes.Count();
    TAction::UpdateActions();
    QTest::mouseClick(window->btnRefresh, Qt::LeftButton);
    ASSERT_EQ(FBoxes.Count(), before + 1);
    EXPECT_EQ(FBoxes.Last().Text, QStringLiteral("您的操作员账号已被停用，不能继续操作。请与系统管理员联系。"));
    EXPECT_EQ(FBoxes.Last().Flags, mbError);
}

// The question about unsaved rights comes up on two ways out, choosing another operator and
// closing the dialog. Answer 2 cancels the step and keeps the ticks, answer 1 lets them go.
TEST_F(OperatorsEndToEnd, UnsavedRightsAreNotDroppedUnasked)
{
    LogIn(QStringLiteral("admin"));
    OpenMainWindow();
    ManageOperators([&](QDialog &dialog) {
        Select(dialog, QStringLiteral("zhangsan"));
        QTableWidget *grants = Table(dialog, "grdGrants");
        // Row 3 is account set 4, the one looked up after the dialog has closed.
        grants->item(3, TOperatorDialog::GrantView)->setCheckState(Qt::Checked);

        FBoxes.Answer(2);
        Select(dialog, QStringLiteral("lisi"));
        EXPECT_TRUE(FBoxes.Last().Text.contains(QStringLiteral("zhangsan")));
        EXPECT_EQ(grants->item(3, TOperatorDialog::GrantView)->checkState(), Qt::Checked) << "still zhangsan's ticks";

        FBoxes.Answer(2);
        dialog.reject();
        EXPECT_TRUE(dialog.isVisible()) << "Cancel keeps the dialog";
        FBoxes.Answer(1);
        dialog.reject();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    });
    // Read through a new login, since the table in the dialog could not show what was really
    // stored.
    QString error;
    auto books = TBusinessServices::Open(FBook.Db(), error);
    ASSERT_TRUE(books && books->Login(QStringLiteral("zhangsan"), FBook.Password(QStringLiteral("zhangsan")), error));
    EXPECT_EQ(books->BookGrant(4), -1) << "nothing saved";
}

TEST_F(OperatorsEndToEnd, OnlyAdministratorsSeeTheMenuAndARefusalKeepsWhatWasTyped)
{
    LogIn(QStringLiteral("zhangsan"));
    OpenMainWindow();
    EXPECT_FALSE(FMain->findChild<QAction *>(QStringLiteral("acOperators"))->isVisible());
    // The first operator's window is destroyed and the session unregistered before the next login,
    // so the menu is built anew for the administrator.
    FMain.reset();
    FSession.Unregister();

    LogIn(QStringLiteral("admin"));
    OpenMainWindow();
    ManageOperators([&](QDialog &dialog) {
        FModals.Queue([this](QDialog &edit) {
            auto *code = edit.findChild<QLineEdit *>(QStringLiteral("edtCode"));
            // Differs from the existing code lisi in case alone and must still be refused as
            // taken.
            code->setText(QStringLiteral("LISI"));
            edit.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("另一个李四"));
            edit.findChild<QCheckBox *>(QStringLiteral("chkAdministrator"))->setChecked(true);
            // The refusal happens inside accept: the dialog stays open with its entries, and the
            // script then closes it as rejected, so the list keeps its three operators.
            edit.accept();
            EXPECT_TRUE(edit.isVisible());
            EXPECT_TRUE(edit.findChild<QLabel *>(QStringLiteral("lblError"))->text().contains(QStringLiteral("已被操作员“lisi”使用")));
            EXPECT_EQ(code->text(), QStringLiteral("LISI"));
            EXPECT_TRUE(edit.findChild<QCheckBox *>(QStringLiteral("chkAdministrator"))->isChecked());
            return int(QDialog::Rejected);
        });
        Click(dialog, "btnAddOperator");
        EXPECT_EQ(Table(dialog, "grdOperators")->rowCount(), 3);
    });
    EXPECT_EQ(FBoxes.Count(), 0) << "the refusal is told in the dialog";
}

} // namespace
