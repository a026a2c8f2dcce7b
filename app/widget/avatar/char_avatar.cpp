/*
 * Decides once, at construction, whether a person is shown by a network picture or by initials,
 * and puts the matching child into a fixed square. A later change of address or name needs a new
 * widget.
 */
#include "widget/avatar/char_avatar.h"

#include "widget/avatar/avatar_initials.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

bool CharAvatar::isOwnPicture(const QString &url)
{
    // The match may be anywhere in the address, so "a/default_3.png" leads to initials.
    return !url.isEmpty() && !url.contains(QStringLiteral("default_"));
}

QString CharAvatar::cutStringByType(const QString &name) { return AvatarInitials::initialsOf(name); }

CharAvatar::CharAvatar(const QString &url, const QString &name, qreal size, QWidget *parent)
    : QWidget(parent), _picture(isOwnPicture(url))
{
    const int side = int(std::round(size));
    setFixedSize(side, side);
    auto *layout = new QVBoxLayout(this);
    // Without this the layout's default margins would shrink the circle.
    layout->setContentsMargins(0, 0, 0, 0);
    if (_picture) {
        CachedImageOptions options;
        options.url = url;
        options.requestWidth = size;
        options.width = size;
        options.height = size;
        options.fit = BoxFit::cover;
        options.circular = true;
        layout->addWidget(new CustomCachedNetworkImage(options));
    } else {
        layout->addWidget(new AvatarInitials(name, size));
    }
}

} // namespace vantrel
