#pragma once

#include <QWidget>

namespace vantrel {

// Anybody as a circle: the picture at the address, or the initials of the
// name when there is no address or it is one of the backend's default
// pictures (its address contains "default_").
class CharAvatar : public QWidget
{
    Q_OBJECT
public:
    CharAvatar(const QString &url, const QString &name, qreal size, QWidget *parent = nullptr);

    bool showsPicture() const { return _picture; }
    static bool isOwnPicture(const QString &url);
    static QString cutStringByType(const QString &name);

private:
    bool _picture;
};

} // namespace vantrel
