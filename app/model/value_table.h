#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

namespace vantrel {

// Texts and colours of integer enumeration values, looked up in a short
// table with a fallback for every value the table does not list.
class ValueTable
{
public:
    struct Text
    {
        qint64 value;
        const char *text; // UTF-8
    };

    struct Color
    {
        qint64 value;
        QRgb argb;
    };

    static QString text(qint64 value, std::initializer_list<Text> table, const char *fallback = "");
    static QColor color(qint64 value, std::initializer_list<Color> table, QRgb fallback);
};

} // namespace vantrel
