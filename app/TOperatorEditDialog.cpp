/*
 * Collects an operator's code, name and administrator flag and closes only once the caller's saver
 * has accepted them. The saver runs inside accept while the dialog is still open and reads the
 * input through the public getters, so a refusal can be shown under the fields and corrected on
 * the spot.
 */
#include "TOperatorEditDialog.h"

#include "DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Limits in characters, enforced while typing by the line edits' maximum length.
constexpr int kCodeWidth = 20;
constexpr int kNameWidth = 50;

} // namespace

TOperatorEditDialog::TOperatorEditDialog(const QString &code, const QString &name, bool administrator, Saver saver,
                                         QWidget *parent)
    : QDialog(parent), FSaver(std::move(saver)), FCode(new QLineEdit(code, this)), FName(new QLineEdit(name, this)),
      FAdministrator(new QCheckBox(QStringLiteral("系统管理员（管理操作员和系统参数）"), this)), FError(new QLabel(this))
{
    // The empty code alone selects the mode: it decides the title, whether the code can be typed,
    // the password note and which field gets the focus.
    const bool adding = code.isEmpty();
    setObjectName(QStringLiteral("dlgOperatorEdit"));
    setWindowTitle(adding ? QStringLiteral("新增操作员") : QStringLiteral("修改操作员"));
    setMinimumWidth(380);
    FCode->setObjectName(QStringLiteral("edtCode"));
    FCode->setMaxLength(kCodeWidth);
    FCode->setReadOnly(!adding);
    FCode->setPlaceholderText(QStringLiteral("登录时输入，字母、数字和 . _ -"));
    FName->setObjectName(QStringLiteral("edtName"));
    FName->setMaxLength(kNameWidth);
    FAdministrator->setObjectName(QStringLiteral("chkAdministrator"));
    FAdministrator->setChecked(administrator);
    FError->setObjectName(QStringLiteral("lblError"));
    FError->setStyleSheet(QStringLiteral("color: #b00020"));
    FError->setWordWrap(true);
    FError->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员代码："), FCode);
    form->addRow(QStringLiteral("操作员名称："), FName);
    form->addRow(QString(), FAdministrator);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    if (adding) {
        auto *note = new QLabel(QStringLiteral("确定后生成初始密码，只显示一次，请转告本人。"), this);
        note->setObjectName(QStringLiteral("lblPasswordNote"));
        layout->addWidget(note);
    }
    layout->addWidget(FError);
    layout->addWidget(CreateDialogButtons(this));
    (adding ? FCode : FName)->setFocus();
}

// Trimmed, so a code of blanks counts as empty in accept and the saver gets no outer spaces.
QString TOperatorEditDialog::Code() const
{
    return FCode->text().trimmed();
}

QString TOperatorEditDialog::Name() const
{
    return FName->text().trimmed();
}

bool TOperatorEditDialog::Administrator() const
{
    return FAdministrator->isChecked();
}

// The saver is called only when code and name are both filled in; its own text then explains a
// refusal.
void TOperatorEditDialog::accept()
{
    QString error;
    QLineEdit *offending = nullptr;
    if (Code().isEmpty()) {
        error = QStringLiteral("请输入操作员代码。");
        offending = FCode;
    } else if (Name().isEmpty()) {
        error = QStringLiteral("请输入操作员名称。");
        offending = FName;
    } else if (FSaver(*this, error)) {
        QDialog::accept();
        return;
    }
    FError->setText(error);
    FError->show();
    // Null after a refusal by the saver, which names no field, so the focus is not moved then.
    if (offending)
        offending->setFocus();
}
