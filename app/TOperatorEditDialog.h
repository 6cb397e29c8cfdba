#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

// Code, name and administrator right of one operator, new or existing. It only collects
// them: OK hands them to the saver, and a refusal keeps the dialog open with what was typed.
class TOperatorEditDialog : public QDialog
{
    Q_OBJECT

public:
    using Saver = std::function<bool(const TOperatorEditDialog &dialog, QString &error)>;

    // An empty code: a new operator; otherwise the code is shown and stays as it is.
    TOperatorEditDialog(const QString &code, const QString &name, bool administrator, Saver saver,
                        QWidget *parent = nullptr);

    QString Code() const;
    QString Name() const;
    bool Administrator() const;

    void accept() override;

private:
    Saver FSaver;
    QLineEdit *FCode;
    QLineEdit *FName;
    QCheckBox *FAdministrator;
    QLabel *FError;
};
