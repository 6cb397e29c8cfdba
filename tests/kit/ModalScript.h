#pragma once

// Runs modal dialogs for a test: each modal call takes the next queued handler, which gets the
// live dialog (shown, no nested event loop), works its controls with QTest and returns the
// modal result; or lets the dialog accept()/reject() itself and returns dialog.result().
// A modal call with nothing queued fails the test and returns Rejected; handlers still queued
// when the script goes fail the test.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QDialog;

namespace TestKit {

class ModalScript
{
public:
    using Handler = std::function<int(QDialog &dialog)>;

    ModalScript();  // installs the modal runner seam
    ~ModalScript(); // restores the default
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    void Queue(Handler handler);
    int Pending() const { return int(handlers_.size()); }
    // Window titles of the dialogs run so far, in order (unscripted ones included).
    const QStringList &Titles() const { return titles_; }

private:
    int run(QDialog &dialog);

    std::deque<Handler> handlers_;
    QStringList titles_;
};

} // namespace TestKit
