#pragma once

#include <QString>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

// A JSON value that a record reader refuses: a required key missing or null,
// or a value of the wrong kind. Carries the path of the offending key from the
// outermost record ("project.staff.id", "tagsNew[2].name").
class RecordError : public std::runtime_error
{
public:
    RecordError(std::string keyPath, std::string reason);

    QString keyPath() const;
    QString reason() const;

    // The same error seen from the record that holds the failing one under
    // `outer` (a key, or an array index written as "[n]").
    RecordError under(std::string_view outer) const;

private:
    std::string _keyPath;
    std::string _reason;
};

} // namespace vantrel
