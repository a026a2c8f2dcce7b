#include "model/json_writer.h"

namespace vantrel {

JsonWriter &JsonWriter::add(const char *key, qint64 value)
{
    _json[key] = value;
    return *this;
}

JsonWriter &JsonWriter::add(const char *key, const QString &value)
{
    _json[key] = value.toStdString();
    return *this;
}

JsonWriter &JsonWriter::add(const char *key, Json value)
{
    _json[key] = std::move(value);
    return *this;
}

JsonWriter &JsonWriter::addNull(const char *key)
{
    _json[key] = nullptr;
    return *this;
}

Json JsonWriter::take()
{
    return std::move(_json);
}

QString JsonWriter::jsonText(const Json &value)
{
    // Texts always hold valid UTF-8 here (they come from QString), so the
    // replacing handler only guards against what cannot happen.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace vantrel
