/*
 * Feeds UTF-16 text to a reader as a sliding window of UTF-8. The constructor converts the first
 * window; Advance drops the bytes already read and appends the next, while Rest returns everything
 * still unread as one string.
 */
#include "RowsetXmlText.h"

#include <algorithm>
#include <cstring>

namespace RowsetXml {

RowText::RowText(QStringView text)
    : source_(text), windowed_(true)
{
    convertMore();
}

// Bytes before from are gone afterwards and the kept tail starts at 0, the position returned.
// Views into the old window no longer hold.
std::size_t RowText::Advance(std::size_t from)
{
    std::memmove(buffer_.get(), buffer_.get() + from, size_ - from);
    size_ -= from;
    convertMore();
    return 0;
}

std::string RowText::Rest(std::size_t from)
{
    std::string rest(view_.substr(from));
    if (!Exhausted())
        rest += source_.mid(next_).toUtf8().toStdString();
    return rest;
}

void RowText::convertMore()
{
    qsizetype count = std::min(kWindow, source_.size() - next_);
    if (count > 0 && next_ + count < source_.size() && QChar::isHighSurrogate(source_.at(next_ + count - 1).unicode()))
        --count; // a pair stays whole
    const QStringView chunk = source_.mid(next_, count);
    // Not zero-filled first: the encoder writes every byte that counts.
    const std::size_t needed = size_ + std::size_t(encoder_.requiredSpace(count));
    if (needed > capacity_) {
        auto grown = std::make_unique_for_overwrite<char[]>(needed);
        if (size_ > 0) // the first window has no buffer yet: memcpy takes no null source
            std::memcpy(grown.get(), buffer_.get(), size_);
        buffer_ = std::move(grown);
        capacity_ = needed;
    }
    char *end = encoder_.appendToBuffer(buffer_.get() + size_, chunk);
    converted_ += std::size_t(end - (buffer_.get() + size_));
    size_ = std::size_t(end - buffer_.get());
    next_ += count;
    view_ = std::string_view(buffer_.get(), size_);
    // Scales the bytes so far to the full length: 3000 bytes from 1000 of 4000 units estimates
    // 12000.
    estimated_ = next_ == 0 ? 0 : std::size_t(double(converted_) / double(next_) * double(source_.size()));
}

} // namespace RowsetXml
