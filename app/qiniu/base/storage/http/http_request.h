#pragma once

#include "qiniu/base/storage/task/cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// One field of a multipart form; a file part has a file name.
struct FormField
{
    QByteArray name;
    QByteArray value;
    std::optional<QString> fileName;
};

// One request of the upload client, before it goes out.
struct HttpRequest
{
    enum class Body { None, Json, Stream, Form };

    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    Body body = Body::None;
    QByteArray data;         // Json and Stream bodies
    QList<FormField> form;   // Form bodies
    std::shared_ptr<CancelToken> cancelToken;
    std::function<void(qint64 sent, qint64 total)> onSendProgress;

    bool hasHeader(const QByteArray &name) const
    {
        for (const auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        for (auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header.second = value;
                return;
            }
        }
        headers.append({name, value});
    }
};

} // namespace vantrel
