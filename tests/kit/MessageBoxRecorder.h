#pragma once

// Records every message box (text, caption, flags) and answers it. Scripted answers are used
// in order by the next boxes. An unscripted box with only an OK button (flags 16, 48, ...)
// is answered 1; any other unscripted box (the 289 questions) fails the test and is answered
// 2 (Cancel). Scripted answers still unused when the recorder goes fail the test.

#include <QString>
#include <QVector>

#include <deque>
#include <functional>

namespace TestKit {

struct MessageBoxCall
{
    QString Text;
    QString Caption;
    int Flags = 0;
};

class MessageBoxRecorder
{
public:
    using Handler = std::function<int(const MessageBoxCall &box)>;

    MessageBoxRecorder();  // installs the message box seam
    ~MessageBoxRecorder(); // restores the default
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void Answer(int result);
    void Answer(Handler handler);

    const QVector<MessageBoxCall> &Boxes() const { return boxes_; }
    int Count() const { return int(boxes_.size()); }
    MessageBoxCall Last() const; // fails the test when there was no box
    void Clear() { boxes_.clear(); }

private:
    int show(const MessageBoxCall &box);

    std::deque<Handler> answers_;
    QVector<MessageBoxCall> boxes_;
};

} // namespace TestKit
