#pragma once

#include "controller/main/permission_keys.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// The permission test of the showcase's controllers: the test a test gave,
// else the signed-in user's roles; a refusal shows "抱歉：" when `report`.
class ShowcaseAccess
{
public:
    using Test = std::function<bool(PermissionKey key)>;
    static bool check(const Test &test, PermissionKey key, bool report);
};

class Storage;

// A custom watermark of the showcase forms on its way to cloud storage.
class ShowcaseMarkUpload
{
public:
    static constexpr qint64 maxBytes = 200000;
    // The picture's size when the file is under 200,000 bytes, a jpg, jpeg
    // or png by its own name, and decodable; else none after the bar
    // ("水印大小不能超过200K" or "水印上传失败").
    static std::optional<QSize> check(const QString &file);
    // The token, then the put, under the loading dialog: the stored key, or
    // none after "水印上传失败".
    static void put(QObject *context, const std::function<void(Storage &)> &setup, const QString &file,
                    const QString &key, std::function<void(std::optional<QString> key)> done);
};

} // namespace vantrel
