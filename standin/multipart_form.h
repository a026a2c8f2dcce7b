#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace vantrel::standin {

// A multipart/form-data body taken apart into its fields.
class MultipartForm
{
public:
    struct Part
    {
        QByteArray name;
        std::optional<QByteArray> fileName;
        QByteArray contentType;
        QByteArray data;
    };

    // Nothing when the content type is not multipart/form-data with a
    // boundary, or the body is not well formed.
    static std::optional<MultipartForm> parse(const QByteArray &contentType, const QByteArray &body);

    // The first part of that name, or null.
    const Part *part(const QByteArray &name) const;
    const QList<Part> &parts() const { return _parts; }

    // The parameters of a header value such as
    // `form-data; name="file"; filename="a;b.jpg"`, names in lower case.
    static QList<QPair<QByteArray, QByteArray>> headerParameters(const QByteArray &value);

private:
    QList<Part> _parts;
};

} // namespace vantrel::standin
