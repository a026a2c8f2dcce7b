#pragma once

#include "model/json.h"

#include <QByteArray>

namespace vantrel {

// The EXIF fields of a photo as the upload registered them: a map from field
// names ("Model", "ExposureTime", "FNumber", ...) to their values, texts as
// the upload writes them. Kept as the JSON text of the object, which the
// record reader has checked, and decoded when the fields are asked for: a
// gallery holds thousands of photos and only a card's tooltip reads them, so
// a photo costs one small text instead of a map of its own.
class ExifFields
{
public:
    // No fields.
    ExifFields() = default;
    // The fields of the JSON text of an object (as JsonReader::checkedObjectText
    // gives it); a text that holds no object gives no fields.
    explicit ExifFields(QByteArray objectText);

    // Every field in the order of the text, decoded as the record reader
    // decodes the JSON text of an object.
    Json map() const;

private:
    QByteArray _text; // empty: no fields
};

} // namespace vantrel
