#pragma once

#include "model/user.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace vantrel {

// "访客足迹": the latest visitors of the mini program as overlapping faces
// ("访问了你"), or one default face and "暂无访客". The whole card is one
// button.
class FootprintCard : public QWidget
{
    Q_OBJECT
public:
    FootprintCard(const QList<User> &users, bool mayView, std::function<void()> onPressed,
                  QWidget *parent = nullptr);

    static constexpr int kWidth = 205;
    static constexpr int kFace = 23;
    static constexpr int kFaceStep = 19;

    // The CDN picture of default face n (1 to 14).
    static QString defaultAvatarUrl(int n);
    // Where the faces go: the picture addresses and their offsets.
    QList<QString> faceUrls() const { return _faces; }

private:
    QList<QString> _faces;
};

} // namespace vantrel
