#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

// OK and Cancel in the system's language, wired to the dialog's accept and reject.
QDialogButtonBox *CreateDialogButtons(QDialog *dialog, const QString &ok = QStringLiteral("确定"),
                                      const QString &cancel = QStringLiteral("取消"));
