/*
 * Collects a record's fields as texts through chained `add` calls and joins them in the order
 * added when the text is asked for.
 */
#include "model/record_text.h"

#include "model/json_writer.h"

namespace vantrel {

RecordText::RecordText(const char *className)
    : _className(QString::fromLatin1(className))
{
}

RecordText &RecordText::add(const char *field, qint64 value)
{
    return addRaw(field, QString::number(value));
}

RecordText &RecordText::add(const char *field, const QString &value)
{
    return addRaw(field, value);
}

// The `add` overloads all end here, so the "field: value" form is set in one place.
RecordText &RecordText::addRaw(const char *field, const QString &value)
{
    _fields.append(QString::fromLatin1(field) + QStringLiteral(": ") + value);
    return *this;
}

// Lets the header's template for records without toString use the JSON writer without including it
// there.
QString RecordText::jsonText(const Json &json)
{
    return JsonWriter::jsonText(json);
}

QString RecordText::text() const
{
    return _className + '{' + _fields.join(QStringLiteral(", ")) + '}';
}

} // namespace vantrel
