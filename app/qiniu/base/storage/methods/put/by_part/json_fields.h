/*
 * Lets the record parsers check string members and reject bad input in one return, with the reason
 * wrapped as a ProgramError.
 */
#pragma once

// Small readers shared by the multipart records' JSON forms.
#include "qiniu/base/storage/error/program_error.h"
#include "qiniu/base/storage/outcome.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel::json_fields {

// Returns false for an absent or non-string member and then leaves out untouched.
inline bool text(const nlohmann::ordered_json &json, const char *key, QString &out)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

template <typename T>
Outcome<T> wrong(const char *what)
{
    return Outcome<T>::failure(ProgramError::make(QString::fromLatin1(what)));
}

} // namespace vantrel::json_fields
