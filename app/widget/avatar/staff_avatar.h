#pragma once

#include "model/staff.h"

#include <QWidget>

namespace vantrel {

// A member of the staff as a circle: the avatar's thumbnail at twice the
// diameter, covering the circle, or the initials of the nickname when the
// avatar is a default picture or missing.
class StaffAvatar : public QWidget
{
    Q_OBJECT
public:
    StaffAvatar(const Staff &staff, qreal diameter, QWidget *parent = nullptr);

    bool showsPicture() const { return _picture; }
    QString address() const { return _address; }
    static QString cutStringByType(const QString &name);

private:
    bool _picture;
    QString _address;
};

} // namespace vantrel
