#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace vantrel {

// What every mini-program code card does with its picture: the code read
// from the backend's data address, the card captured at the screen's pixel
// ratio but at least 3, its PNG saved where the user chooses or put on the
// clipboard, with "已保存" / "已复制" (or the failure) shown on the context.
class CodeCardExport
{
public:
    static constexpr int kMaxCodeBytes = 2 * 1024 * 1024;

    // The PNG bytes of a data address (the Base64 text after its first
    // comma); none without a comma, with bad Base64, an image that is not a
    // PNG, or more than `maxBytes` of picture.
    static std::optional<QByteArray> decodeCode(const QString &dataUrl, int maxBytes = kMaxCodeBytes);
    // The same for a code the backend sent: it must begin "data:image/png;base64,".
    static std::optional<QByteArray> decodeMiniCode(const QString &dataUrl);

    // The ratio a card is exported at: the screen's of the widget, at least 3.
    static qreal exportRatio(const QWidget *widget);
    // The widget rendered at max(screen ratio, 3).
    static QImage capture(QWidget *card, qreal screenRatio);
    // PNG bytes of an image (empty when it could not be encoded); pure.
    static QByteArray encodePng(const QImage &image);
    // The PNG written beside the path and renamed into place; false when
    // nothing was committed.
    static bool writePng(const QImage &image, const QString &path);

    // Encodes in a worker, asks where to save (the suggested name), writes;
    // `busy` is told while the encoding runs. Nothing runs once the context
    // is gone. A committed file shows "已保存" on the context, or runs
    // `saved` in its place.
    static void save(QWidget *context, const QImage &card, const QString &suggestedName,
                     std::function<void(bool busy)> busy = {}, std::function<void()> saved = {});
    static void copy(QWidget *context, const QImage &card, std::function<void(bool busy)> busy = {});
    // The PNG of the card in a worker, handed to `then` while the context lives.
    static void withPng(QObject *context, const QImage &card, std::function<void(const QByteArray &png)> then);
};

} // namespace vantrel
