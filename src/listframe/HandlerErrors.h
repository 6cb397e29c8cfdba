#pragma once

#include <functional>

// Runs work started by the user (an action, a click, a change handler). An exception that
// leaves it is shown in a message box with the error icon instead of escaping through the
// event loop, which would end the host. Returns false when it failed.
bool RunReportingErrors(const std::function<void()> &work);
