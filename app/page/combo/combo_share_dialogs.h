#pragma once

#include "controller/combo/showcase_list_controller.h"
#include "widget/dialog_handle.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

class QWidget;

namespace vantrel {

// The list share codes: "选择需要分享的套系分类" asks for the category, then
// "分享套系列表" shows the mini program's code of the list page opened at
// it, and copies the card or saves it as a PNG file. The portfolio twins
// ("选择需要分享的作品分类", "分享作品集") differ only in texts, and show
// "图片已保存" as a global bar.
class ComboShareDialogs
{
public:
    using Kind = ShowcaseListController::Kind;
    static DialogHandle openSelectCat(QWidget *context, Kind kind = Kind::combo);
    static DialogHandle openShare(QWidget *context, int tab, Kind kind = Kind::combo);

    // The suggested file name: the prefix, the local time as
    // yyyyMMddHHmmsszzz and ".png".
    static QString fileName(const QString &prefix, const QDateTime &at);
    // The PNG bytes of a data address (the Base64 text after its first
    // comma); none without a comma, with bad Base64, an image that is not a
    // PNG, or more than `maxBytes` of picture.
    static std::optional<QByteArray> decodeCode(const QString &dataUrl, int maxBytes = 2 * 1024 * 1024);
    // The widget rendered at max(screen ratio, 3).
    static QImage capture(QWidget *card, qreal screenRatio);
    // The code as it stands in the white circle (`circle` across): at
    // `side` when its picture is round (all but a disc in the middle is
    // background, as mini-program codes are), else a square code shrunk
    // until its corners are inside the circle. The answer is `side` square.
    static QImage codeInCircle(const QImage &code, int side, int circle);
    // The PNG written through a QSaveFile; false when nothing was committed.
    static bool writePng(const QImage &image, const QString &path);
};

} // namespace vantrel
