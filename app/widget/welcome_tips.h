#pragma once

#include "platform/stored_keys.h"
#include "widget/dialog_handle.h"

#include <QString>

#include <functional>

class QWidget;

namespace vantrel {

// What a pane's welcome dialog says: a heading, a line, a picture, the
// line "<fitBefore><highlight in the accent colour><fitAfter>" and the
// button "好，我知道了".
struct WelcomeTipsContent
{
    QString objectName;
    QString heading;
    QString line;
    // Taken over; may be null.
    QWidget *picture = nullptr;
    QString fitBefore;
    QString highlight;
    QString fitAfter;
    int width = 420;
    int maxHeight = 460;
};

// The welcome dialog a pane shows on its first visit.
class WelcomeTips
{
public:
    // Unless `key` already holds true, writes true under it at once and,
    // 300 ms later, runs `show` if the pane is still on screen.
    static void showOnce(QWidget *pane, StoredKey key, std::function<void()> show);
    // Opens the dialog over the context's page; a click beside it closes it.
    static DialogHandle open(QWidget *context, const WelcomeTipsContent &content);
};

} // namespace vantrel
