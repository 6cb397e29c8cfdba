#pragma once

#include <QString>
#include <Qt>

#include <optional>

// A column settings text such as "Width=60;Title=复核状态;align=center;Index=0", read into the
// settings it names. Keys are case-insensitive and values arrive upper-cased; an item that is
// unreadable leaves its setting unset, so applying it leaves that part of the column alone.
struct TColumnSettings
{
    std::optional<int> Width;
    std::optional<QString> Title;
    std::optional<Qt::Alignment> Alignment;
    std::optional<bool> WordWrap;
    std::optional<bool> Checkbox;
    std::optional<bool> AutoWidth;
    std::optional<int> Index;

    static TColumnSettings Parse(const QString &text);
};
