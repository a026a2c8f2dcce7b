#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel::standin {

// The CDN's image view ("imageView2/2/w/46/q/90!/format/webp"): mode 2
// scales a picture to fit within the width and height given (either may be
// left out) keeping its proportions, never beyond its own size; "q" is the
// quality of the encoding (1 to 100; the "!" that forces it is accepted) and
// "format" one of jpg, png and webp (default: the picture's own).
struct ImageView
{
    int width = 0;  // 0: not limited
    int height = 0; // 0: not limited
    int quality = 75;
    QByteArray format; // "jpg", "png", "webp"; empty: the original's

    // The longest edge a view may ask for.
    static constexpr int maxEdge = 9999;

    // The view of a query ("imageView2/..."); nothing when the query does
    // not ask for one. `error` is set when it asks for one that is not valid.
    static std::optional<ImageView> parse(const QString &query, QString *error);

    struct Rendered
    {
        QByteArray bytes;
        QByteArray contentType;
    };
    // The picture in bytes as this view: scaled and encoded. Nothing when
    // the bytes are no picture that can be read.
    std::optional<Rendered> apply(const QByteArray &bytes) const;

    static QByteArray contentTypeOf(const QByteArray &format);

private:
    std::optional<Rendered> _render(const QByteArray &bytes) const;
};

} // namespace vantrel::standin
