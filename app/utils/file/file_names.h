#pragma once

#include <QString>

namespace vantrel {

// The one cleaning of a name that becomes a file or folder name: titles of
// projects and groups, member names, tags and remarks, whatever the backend
// or a user typed.
class FileNames
{
public:
    // The longest name the file systems take, in UTF-8 bytes.
    static constexpr qsizetype kMaxBytes = 255;

    // `stem` followed by `tail` (an extension, "_<ms>.txt", "(1).png" ...)
    // as one name: no "/", "\" or control characters (a NUL is dropped like
    // the others, the text after it stays), no leading dots or blanks, at
    // most kMaxBytes bytes, the stem cut at the end on a character boundary
    // so the tail stays whole. When nothing of the stem is left, or the name
    // would be "." or "..", `fallback` stands for the stem.
    static QString fit(const QString &stem, const QString &tail = {}, const QString &fallback = {});

    static qsizetype utf8Bytes(const QString &text);

    // Names in the order people sort them: runs of digits by their value
    // ("IMG_2" before "IMG_10"), the rest by character, case ignored; equal
    // names by their characters.
    static bool naturalLess(const QString &a, const QString &b);
};

} // namespace vantrel
