/*
 * Reads an import row as a customer plus the backend's pre-check of it, and writes back the
 * customer with the row's mark but without the pre-check.
 */
#include "service/customer/customer_ext.h"

#include "model/json_reader.h"

#include <nlohmann/json.hpp>

namespace vantrel {

CustomerExt::CustomerExt() : errorColumnMap(Json::object()), passColumnMap(Json::object()) {}

CustomerExt CustomerExt::fromJson(const Json &json)
{
    CustomerExt ext;
    // Assigns the base part alone; the other members keep their defaults until they are read
    // below.
    static_cast<Customer &>(ext) = Customer::fromJson(json);
    const JsonReader r(json);
    ext.mark = r.optText("mark");
    const auto object = [&](const char *key) {
        const auto value = r.optObject(key);
        if (!value)
            throw RecordError(key, "required");
        return *value;
    };
    ext.errorColumnMap = object("errorColumnMap");
    ext.passColumnMap = object("passColumnMap");
    const auto passed = json.find("passed");
    // A row without a verdict is an error, not a row that failed.
    if (passed == json.end() || passed->is_null())
        throw RecordError("passed", "required");
    ext.passed = JsonReader::asBool(*passed);
    return ext;
}

Json CustomerExt::toJson() const
{
    Json json = Customer::toJson();
    json["mark"] = mark ? Json(mark->toStdString()) : Json(nullptr);
    return json;
}

} // namespace vantrel
