/*
 * Declares the ScreenInfo implementation that reads the screens from QGuiApplication at each call.
 */
#pragma once

#include "platform/screen_info.h"

namespace vantrel {

class QtScreenInfo : public ScreenInfo
{
public:
    QList<ScreenDetails> screens() const override;
    ScreenDetails primary() const override;
    ScreenDetails screenOf(const QWidget *widget) const override;
};

} // namespace vantrel
