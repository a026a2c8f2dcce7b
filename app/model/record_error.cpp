/*
 * Builds the error for a refused JSON value and extends its key path from the inside out, one
 * enclosing record at a time, while the reason stays the same.
 */
#include "model/record_error.h"

namespace vantrel {

namespace {

std::string describe(const std::string &keyPath, const std::string &reason)
{
    return keyPath.empty() ? reason : keyPath + ": " + reason;
}

} // namespace

// The base class is initialised before the members, so the message is built while both strings are
// still whole; only then are they moved.
RecordError::RecordError(std::string keyPath, std::string reason)
    : std::runtime_error(describe(keyPath, reason))
    , _keyPath(std::move(keyPath))
    , _reason(std::move(reason))
{
}

QString RecordError::keyPath() const
{
    return QString::fromStdString(_keyPath);
}

QString RecordError::reason() const
{
    return QString::fromStdString(_reason);
}

RecordError RecordError::under(std::string_view outer) const
{
    std::string path(outer);
    if (!_keyPath.empty()) {
        // An index joins without a dot: "[2].name" under "tagsNew" gives "tagsNew[2].name", while
        // "id" under "staff" gives "staff.id".
        if (_keyPath.front() != '[')
            path += '.';
        path += _keyPath;
    }
    return RecordError(std::move(path), _reason);
}

} // namespace vantrel
