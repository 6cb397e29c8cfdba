/*
 * Hooks a recorder into the wait notice for its lifetime: the constructor installs two lambdas
 * that capture this, and the destructor puts an empty handler in their place.
 */
#include "WaitFormRecorder.h"

#include "HostSeams.h"

namespace TestKit {

WaitFormRecorder::WaitFormRecorder()
{
    Seams::SetWaitFormHandler({[this](const QString &text) {
                                   texts_.append(text);
                                   shown_ = true;
                               },
                               [this] {
                                   ++closes_;
                                   shown_ = false;
                               }});
}

WaitFormRecorder::~WaitFormRecorder()
{
    Seams::SetWaitFormHandler({});
}

} // namespace TestKit
