/*
 * Routes message boxes into show(), which records the box first and then picks the answer. Fixed
 * results are wrapped as handlers, so both kinds share one queue and keep their order.
 */
#include "MessageBoxRecorder.h"

#include "HostSeams.h"

#include <gtest/gtest.h>

namespace TestKit {

namespace {
// The low four bits select the buttons: 289 & 0x0F is 1, a question, while 48 & 0x0F is 0, OK
// alone.
constexpr int kButtonsMask = 0x0F;
constexpr int kOk = 1;
constexpr int kCancel = 2;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    Seams::SetMessageBoxHandler([this](const QString &text, const QString &caption, int flags) {
        return show({text, caption, flags});
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    Seams::SetMessageBoxHandler({});
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " scripted message box answer(s) never used";
}

void MessageBoxRecorder::Answer(int result)
{
    answers_.push_back([result](const MessageBoxCall &) { return result; });
}

void MessageBoxRecorder::Answer(Handler handler)
{
    answers_.push_back(std::move(handler));
}

MessageBoxCall MessageBoxRecorder::Last() const
{
    // last() must not be called on an empty vector, so an empty call is returned after the
    // failure.
    if (boxes_.isEmpty()) {
        ADD_FAILURE() << "no message box was shown";
        return {};
    }
    return boxes_.last();
}

int MessageBoxRecorder::show(const MessageBoxCall &box)
{
    boxes_.append(box);
    if (!answers_.empty()) {
        // Taken off the queue before it runs, so a handler that shows another box gets the next
        // answer.
        const Handler handler = std::move(answers_.front());
        answers_.pop_front();
        return handler(box);
    }
    if ((box.Flags & kButtonsMask) == 0)
        return kOk;
    ADD_FAILURE() << "unscripted question (flags " << box.Flags << ") \"" << box.Caption.toStdString()
                  << "\": " << box.Text.toStdString();
    return kCancel;
}

} // namespace TestKit
