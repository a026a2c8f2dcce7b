/*
 * Decodes the kept EXIF text anew on each call, so a caller that needs several fields should hold
 * on to the map.
 */
#include "model/exif_fields.h"

#include "model/json_reader.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace vantrel {

ExifFields::ExifFields(QByteArray objectText)
    : _text(std::move(objectText))
{
}

Json ExifFields::map() const
{
    // An empty text is not valid JSON, so it is answered without a parse.
    if (_text.isEmpty())
        return Json::object();
    return JsonReader::decodedObjectText(std::string_view(_text.constData(), size_t(_text.size())))
        .value_or(Json::object());
}

} // namespace vantrel
