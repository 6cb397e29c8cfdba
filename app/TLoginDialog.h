#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

// Asks for user code and password and accepts only what the authenticator accepts; a refusal
// keeps the dialog open with the reason, so the user can retry.
class TLoginDialog : public QDialog
{
    Q_OBJECT

public:
    // True when user and password are valid; otherwise false with a text for the user.
    using Authenticator = std::function<bool(const QString &user, const QString &password, QString &error)>;

    TLoginDialog(Authenticator authenticator, const QString &databaseName, QWidget *parent = nullptr);

    QString UserCode() const;

    void accept() override;

private:
    Authenticator FAuthenticator;
    QLineEdit *FUser;
    QLineEdit *FPassword;
    QLabel *FError;
};
