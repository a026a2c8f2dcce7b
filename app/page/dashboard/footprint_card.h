#pragma once

#include "model/user.h"
#include "service/call_status.h"

#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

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
    // The visitors could not be read: the card says so with the reason in
    // place of the faces, and "重新加载" runs `retry`.
    void showFailed(const CallStatus &status, std::function<void()> retry);

private:
    QList<QString> _faces;
    QVBoxLayout *_column = nullptr;
};

} // namespace vantrel
