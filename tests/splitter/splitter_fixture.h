#pragma once

// Photos and files for the splitter tests.

#include "model/photo_item.h"
#include "support/wait.h"

#include <functional>
#include <optional>

namespace vantrel::test {

// A record as loading makes it; the path defaults to "/photos/" + name.
PhotoItemPtr splitterPhoto(const QString &name, std::optional<qint64> time = std::nullopt,
                           const QString &path = {});
// A small JPEG whose EXIF holds the "DateTimeOriginal" text given (no EXIF
// without one), written with its folders.
bool splitterWriteJpeg(const QString &path, const std::optional<QString> &dateTimeOriginal, int shade = 120);
// Runs the event loop until `done` holds; false after the time-out.
[[nodiscard]] bool splitterWait(const std::function<bool()> &done, int timeoutMs = test::kWaitMs);

} // namespace vantrel::test
