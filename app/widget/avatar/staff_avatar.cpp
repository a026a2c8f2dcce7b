/*
 * Chooses once, at construction, between a network picture and an initials widget, and fills a
 * fixed square with that single child through a layout without margins.
 */
#include "widget/avatar/staff_avatar.h"

#include "utils/common_util.h"
#include "widget/avatar/avatar_initials.h"
#include "widget/avatar/char_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QVBoxLayout>

#include <cmath>

namespace vantrel {

QString StaffAvatar::cutStringByType(const QString &name) { return AvatarInitials::initialsOf(name); }

StaffAvatar::StaffAvatar(const Staff &staff, qreal diameter, QWidget *parent)
    : QWidget(parent), _picture(CharAvatar::isOwnPicture(staff.avatar))
{
    // The widget's side is rounded to whole pixels, 35.5 giving 36, while either child still
    // receives the unrounded diameter.
    const int side = int(std::round(diameter));
    setFixedSize(side, side);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_picture) {
        // Set only on this branch, so address() stays empty when initials are shown.
        _address = CommonUtil::scaleImage(staff.avatar, diameter * 2);
        CachedImageOptions options;
        options.url = _address;
        options.width = diameter;
        options.height = diameter;
        options.fit = BoxFit::cover;
        options.circular = true;
        layout->addWidget(new CustomCachedNetworkImage(options));
    } else {
        layout->addWidget(new AvatarInitials(staff.nickname, diameter));
    }
}

} // namespace vantrel
