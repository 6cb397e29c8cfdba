/*
 * Shows the login form and hands each attempt to the authenticator passed in, so the dialog itself
 * knows nothing of how a password is checked. The overridden accept closes the dialog only after a
 * successful check; until then it shows the reason and waits for another try. The user code is
 * remembered in the settings after a success.
 */
#include "TLoginDialog.h"

#include "DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

TLoginDialog::TLoginDialog(Authenticator authenticator, const QString &databaseName, QWidget *parent)
    : QDialog(parent), FAuthenticator(std::move(authenticator)), FUser(new QLineEdit(this)),
      FPassword(new QLineEdit(this)), FError(new QLabel(this))
{
    setObjectName(QStringLiteral("dlgLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setMinimumWidth(340);
    FUser->setObjectName(QStringLiteral("edtUser"));
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    FError->setObjectName(QStringLiteral("lblError"));
    FError->setStyleSheet(QStringLiteral("color: #b00020"));
    FError->setWordWrap(true);
    FError->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("数据库："), new QLabel(databaseName, this));
    form->addRow(QStringLiteral("用户代码："), FUser);
    form->addRow(QStringLiteral("密码："), FPassword);

    QDialogButtonBox *buttons = CreateDialogButtons(this, QStringLiteral("登录"), QStringLiteral("退出"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FError);
    layout->addWidget(buttons);

    // The code of whoever logged in last here; the password is never kept.
    FUser->setText(QSettings().value(QStringLiteral("login/user")).toString());
    // With a remembered code, only the password is left to type.
    if (!FUser->text().isEmpty())
        FPassword->setFocus();
}

QString TLoginDialog::UserCode() const
{
    return FUser->text().trimmed();
}

void TLoginDialog::accept()
{
    QString error;
    // The code is judged after trimming, so blanks alone count as empty and the authenticator is
    // not called. The password is passed on exactly as typed.
    if (UserCode().isEmpty()) {
        error = QStringLiteral("请输入用户代码。");
        FUser->setFocus();
    } else if (FAuthenticator(UserCode(), FPassword->text(), error)) {
        FPassword->clear();
        QSettings().setValue(QStringLiteral("login/user"), UserCode());
        QDialog::accept();
        return;
    } else {
        FPassword->setFocus();
    }
    // Reached only after a refusal, an empty user code included, so each retry starts with an
    // empty password field.
    FPassword->clear();
    FError->setText(error);
    FError->show();
}
