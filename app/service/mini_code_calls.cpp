/*
 * Puts the fixed width and one number under a caller-chosen key into a request body, and joins the
 * text reader to the raw rule.
 */
#include "service/mini_code_calls.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

Json MiniCodeCalls::form(const char *key, qint64 value)
{
    return JsonWriter().add("width", kWidth).add(key, value).take();
}

BaseService::Callback MiniCodeCalls::rule(Done<std::optional<QString>> done)
{
    return ServiceRules::raw<QString>(AnswerReader::text(), std::move(done));
}

} // namespace vantrel
