#include "FileChooserScript.h"
#include "HostSeams.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "QtPrinters.h"
#include "ScriptedHost.h"
#include "Vywaitform.h"
#include "WaitFormRecorder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace TestKit;

namespace {

// A dialog that keeps what was typed when it is accepted.
struct NameDialog : QDialog
{
    NameDialog()
    {
        setWindowTitle(QStringLiteral("录入名称"));
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        // The handler finds the edit by this object name.
        edit->setObjectName(QStringLiteral("edtName"));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit *edit;
};

TEST(ModalScript, HandlerWorksTheLiveDialog)
{
    ModalScript modal;
    modal.Queue([](QDialog &dialog) {
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("edtName")), QStringLiteral("abc"));
        // The click runs accept() through the button box, so dialog.result() on the next line is
        // already Accepted.
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return dialog.result();
    });
    // Returns a code without touching the dialog. The runner then stores the code in the dialog
    // and hides it.
    modal.Queue([](QDialog &) { return int(QDialog::Rejected); });

    NameDialog first;
    EXPECT_EQ(Seams::RunModal(first), QDialog::Accepted);
    EXPECT_EQ(first.edit->text(), QStringLiteral("abc"));
    EXPECT_FALSE(first.isVisible());
    NameDialog second;
    EXPECT_EQ(Seams::RunModal(second), QDialog::Rejected);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(modal.Titles(), QStringList({"录入名称", "录入名称"}));
}

TEST(ModalScript, UnscriptedOrUnusedFailTheTest)
{
    NameDialog dialog;
    // The queue is empty when this script goes, so the unscripted call is the single failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalScript modal;
            EXPECT_EQ(Seams::RunModal(dialog), QDialog::Rejected);
        },
        "unscripted modal dialog \"录入名称\"");
    // No dialog is run, so the failure comes from the destructor at the closing brace.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalScript modal;
            modal.Queue([](QDialog &) { return 1; });
        },
        "never came");
}

TEST(MessageBoxRecorder, UnscriptedQuestionsFailOkBoxesDoNot)
{
    MessageBoxRecorder boxes;
    EXPECT_EQ(Seams::ShowMessageBox(QStringLiteral("失败"), QStringLiteral("错误"), 16), 1);
    EXPECT_EQ(Seams::ShowMessageBox(QStringLiteral("检查"), QStringLiteral("提示"), 48), 1);
    // Starts at a value the recorder does not give here, so the 2 below must come from the call.
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = Seams::ShowMessageBox(QStringLiteral("删除？"), QStringLiteral("提示"), 289),
                            "unscripted question (flags 289)");
    EXPECT_EQ(answer, 2) << "an unscripted question is cancelled";
    // The unscripted question is recorded too, although it failed.
    EXPECT_EQ(boxes.Count(), 3);
    // The inner recorder's destructor resets the shared handler, so boxes receives nothing after
    // this line. Keep it last.
    EXPECT_NONFATAL_FAILURE({ MessageBoxRecorder unused; unused.Answer(1); }, "never used");
}

TEST(ScriptedHost, AnswerOrderAndRegistration)
{
    {
        ScriptedHost host;
        EXPECT_EQ(HostApplication(), &host);
        // Set up from lowest to highest precedence, so the results show that a queued answer beats
        // a handler and a handler beats a standing answer, whatever the order of these calls.
        host.Always(QStringLiteral("S"), {0, QStringLiteral("standing"), QString()});
        host.Handle(QStringLiteral("S"), [](const QString &params) { return ServiceAnswer{1, params, QString()}; });
        host.Queue(QStringLiteral("S"), {2, QStringLiteral("queued"), QString()});
        QString data, error;
        EXPECT_EQ(host.CallService(QStringLiteral("S"), QStringLiteral("p"), data, error), 2);
        EXPECT_EQ(data, QStringLiteral("queued"));
        // The one queued answer is used up, so the handler replies and echoes the parameters.
        EXPECT_EQ(host.CallService(QStringLiteral("S"), QStringLiteral("p"), data, error), 1);
        EXPECT_EQ(data, QStringLiteral("p"));
        EXPECT_EQ(host.PendingAnswers(QStringLiteral("S")), 0);
        EXPECT_EQ(host.CallNames(), QStringList({"S", "S"}));
        EXPECT_TRUE(host.UnscriptedServices().isEmpty());
        EXPECT_EQ(host.BookGrant(5), -1);
    }
    // The host unregistered itself when the block ended.
    EXPECT_EQ(HostApplication(), nullptr);
}

TEST(FileChooserAndWaitForm, RecordAndAnswer)
{
    {
        FileChooserScript files;
        files.Queue(QStringLiteral("/tmp/x.xlsx"));
        EXPECT_EQ(Seams::ChooseSaveFile(nullptr, QStringLiteral("列表.xlsx"), QStringLiteral("*.xlsx")), QStringLiteral("/tmp/x.xlsx"));
        // A non-empty start value shows that the unscripted call really hands back an empty path.
        QString path = QStringLiteral("unset");
        EXPECT_NONFATAL_FAILURE(path = Seams::ChooseSaveFile(nullptr, QStringLiteral("b"), QString()), "unscripted file chooser");
        EXPECT_EQ(path, QString());
        EXPECT_EQ(files.SuggestedNames(), QStringList({"列表.xlsx", "b"}));
    }
    WaitFormRecorder wait;
    ShowWaitForm(QStringLiteral("一"));
    ShowWaitForm(QStringLiteral("二"));
    EXPECT_TRUE(wait.Shown());
    // One close is enough after two shows; the calls do not nest.
    CloseWaitForm();
    EXPECT_FALSE(wait.Shown());
    EXPECT_EQ(wait.Texts(), QStringList({"一", "二"}));
    EXPECT_EQ(wait.CloseCount(), 1);
}

} // namespace
