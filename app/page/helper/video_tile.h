#pragma once

#include "model/teaching_video.h"

#include <QImage>
#include <QWidget>

class QVariantAnimation;

namespace vantrel {

class CustomCachedNetworkImage;

// One tutorial video: its cover (260 x 160, cropped to fill, rounded),
// growing a little while the pointer is over it, and its title under it.
// Clicking the cover opens the video.
class VideoTile : public QWidget
{
    Q_OBJECT
public:
    explicit VideoTile(TeachingVideo video, QWidget *parent = nullptr);

    const TeachingVideo &video() const { return _video; }
    QWidget *cover() const { return _cover; }
    qreal coverScale() const { return _scale; }

private:
    friend class VideoCover;
    TeachingVideo _video;
    QWidget *_cover;
    qreal _scale = 1.0;
};

} // namespace vantrel
