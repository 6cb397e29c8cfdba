/*
 * Replaces the modal runner with run(), which shows the dialog, passes it to the next handler and
 * hides it again, all without an event loop of its own.
 */
#include "ModalScript.h"

#include "HostSeams.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace TestKit {

ModalScript::ModalScript()
{
    Seams::SetModalRunner([this](QDialog &dialog) { return run(dialog); });
}

ModalScript::~ModalScript()
{
    Seams::SetModalRunner({});
    if (!handlers_.empty())
        ADD_FAILURE() << handlers_.size() << " scripted modal dialog(s) never came";
}

void ModalScript::Queue(Handler handler)
{
    handlers_.push_back(std::move(handler));
}

int ModalScript::run(QDialog &dialog)
{
    const QString title = dialog.windowTitle();
    titles_.append(title);
    if (handlers_.empty()) {
        ADD_FAILURE() << "unscripted modal dialog \"" << title.toStdString() << "\" ("
                      << dialog.objectName().toStdString() << ")";
        // Keeps dialog.result() in line with the returned code.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Taken before it runs: the handler may open further dialogs, which take the next ones.
    const Handler handler = std::move(handlers_.front());
    handlers_.pop_front();
    // Clears a result left from an earlier run, so a handler that returns result() without closing
    // the dialog gives Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        ADD_FAILURE() << "modal dialog \"" << title.toStdString() << "\" was not shown";
    const int result = handler(dialog);
    // The handler's return value wins over what accept() or reject() stored.
    dialog.setResult(result);
    dialog.hide();
    return result;
}

} // namespace TestKit
