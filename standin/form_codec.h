#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace vantrel::standin {

using FormItems = QList<QPair<QString, QString>>;

// Query strings and form bodies as the application writes them: UTF-8,
// percent-encoding, a space as "+", pairs joined by "&" in their order.
class FormCodec
{
public:
    static FormItems decode(const QByteArray &encoded);
    static QByteArray encode(const FormItems &items);

    // The first value of a key, or nothing when the key is absent.
    static std::optional<QString> find(const FormItems &items, const QString &key);
};

} // namespace vantrel::standin
