#pragma once

#include "model/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The diagnostic text of a record for the debug output:
// "Name{field: value, other: null, list: [Item{...}, Item{...}]}".
class RecordText
{
public:
    explicit RecordText(const char *className);

    RecordText &add(const char *field, qint64 value);
    RecordText &add(const char *field, const QString &value);

    template <class Record>
        requires requires(const Record &record) { record.toString(); }
    RecordText &add(const char *field, const Record &record)
    {
        return addRaw(field, record.toString());
    }

    // A nested record without a text of its own shows as its JSON text.
    template <class Record>
        requires(!requires(const Record &record) { record.toString(); }) &&
                requires(const Record &record) { record.toJson(); }
    RecordText &add(const char *field, const Record &record)
    {
        return addRaw(field, jsonText(record.toJson()));
    }

    template <class Value> RecordText &add(const char *field, const QList<Value> &values)
    {
        QStringList items;
        for (const Value &value : values)
            items.append(value.toString());
        return addRaw(field, '[' + items.join(QStringLiteral(", ")) + ']');
    }

    template <class Value> RecordText &add(const char *field, const std::optional<Value> &value)
    {
        return value ? add(field, *value) : addRaw(field, QStringLiteral("null"));
    }

    QString text() const;

private:
    static QString jsonText(const Json &json);
    RecordText &addRaw(const char *field, const QString &value);

    QString _className;
    QStringList _fields;
};

} // namespace vantrel
