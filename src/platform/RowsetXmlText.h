#pragma once

#include <QString>
#include <QStringEncoder>

#include <memory>
#include <string>
#include <string_view>

namespace RowsetXml {

// The text the rows are read from: UTF-8 as the caller handed it, or a QString converted a
// window at a time, so the text is never held whole a second time.
class RowText
{
public:
    explicit RowText(std::string_view whole) : view_(whole), estimated_(whole.size()) {}
    // The text must outlive this.
    explicit RowText(QStringView text);

    std::string_view View() const { return view_; }
    bool Exhausted() const { return !windowed_ || next_ == source_.size(); }
    // The whole text's size in UTF-8, estimated from what is converted.
    std::size_t EstimatedSize() const { return estimated_; }

    // Drops the text before `from` and converts more after the rest; the new offset of `from`.
    std::size_t Advance(std::size_t from);

    // The text from `from` to the end of the document.
    std::string Rest(std::size_t from);

private:
    static constexpr qsizetype kWindow = 1 << 20; // UTF-16 units

    void convertMore();

    QStringView source_;
    bool windowed_ = false;
    qsizetype next_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t converted_ = 0;
    std::string_view view_;
    std::size_t estimated_ = 0;
    QStringEncoder encoder_{QStringEncoder::Utf8};
};

} // namespace RowsetXml
