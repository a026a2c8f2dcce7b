#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

class JsonReader;

// The watermark and screenshot presets shared by the package and the
// portfolio settings.
class ShowcaseSetting
{
public:
    std::optional<QString> watermark; // URL of the preset watermark image
    std::optional<qint64> watermarkType; // 1 centred, 2 tiled
    std::optional<qint64> watermarkOpacity; // 0 to 100
    qint64 statusCapture = 0;

protected:
    void readShowcaseSetting(const JsonReader &r);
};

} // namespace vantrel
