#pragma once

// The notice shown while long work runs on the user-interface thread.

#include <QString>

// Shows the notice, or changes its text when it is already shown.
void ShowWaitForm(const QString &text);
// Removes the notice; harmless when none is shown.
void CloseWaitForm();

// Removes the notice when the scope ends, also when the work in it fails.
class TWaitFormClose
{
public:
    TWaitFormClose() = default;
    ~TWaitFormClose() { CloseWaitForm(); }
    TWaitFormClose(const TWaitFormClose &) = delete;
    TWaitFormClose &operator=(const TWaitFormClose &) = delete;
};
