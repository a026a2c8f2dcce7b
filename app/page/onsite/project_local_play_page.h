#pragma once

#include "model/photo_draft.h"
#include "model/project.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>

class QToolButton;
class QVariantAnimation;

class QPainter;

namespace vantrel {

class CustomCacheManager;
class ProgressRing;
class ReadFailedView;

// "播放全部底片": every draft of the project full window on black, one
// after another every 2 s with a changing transition ("cube", "fade",
// "slide", "zoom", "flip"), round and round. A click or Space pauses and
// resumes; the controls and the pointer show only after the pointer moved,
// and while paused. Only the close button leaves; Esc does nothing.
class ProjectLocalPlayPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLimit = 5000;
    static constexpr int kAdvanceMs = 2000;
    static constexpr int kMoveMs = 1000;
    static constexpr int kControlsMs = 2000;

    explicit ProjectLocalPlayPage(Project project, QWidget *parent = nullptr);
    ~ProjectLocalPlayPage() override;

    static QString routeName();
    static bool open(const Project &project);
    // The store the slideshow's photos come from and are fetched ahead into.
    static CustomCacheManager &store();

    bool isLoading() const { return _loading; }
    bool isPlaying() const { return _playing; }
    bool controlsVisible() const;
    int photoIndex() const { return _index; }
    int effectIndex() const { return _effect; }
    QString effect() const;
    qreal pagerPosition() const { return _position; }
    const QList<PhotoDraft> &photos() const { return _photos; }
    const QSet<QString> &preloaded() const { return _preloaded; }
    bool isAdvancing() const { return _advance.isActive(); }
    QToolButton *closeButton() const { return _close; }
    QToolButton *centreButton() const { return _centre; }

    void togglePlay();
    void showControls();
    // One automatic step: the next effect, the next photo, the next page over 1 s.
    void advance();
    void closePage();

    // For rendering frames: the photos, a decoded picture, the effect and the pager's place.
    void setPhotos(const QList<PhotoDraft> &photos);
    void setPicture(const QString &url, const QImage &picture);
    void setEffectIndex(int index) { _effect = index; update(); }
    void setPagerPosition(qreal position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _loadPhotos();
    void _startAutoPlay();
    void _preloadImages(int center);
    void _fetch(const QString &url, bool preload);
    void _settled();
    void _updateControls();
    void _paintPage(QPainter &p, int page, qreal d);

    Project _project;
    QList<PhotoDraft> _photos;
    bool _loading = true;
    bool _playing = true;
    bool _controlsShown = false;
    bool _touched = false;
    int _index = 0;
    int _effect = 0;
    qreal _position = 0;
    qint64 _page = 0; // the page the pager is on or moving to
    QTimer _advance;
    QTimer _controlsTimer;
    QVariantAnimation *_move;
    QSet<QString> _preloaded;
    QHash<QString, QImage> _pictures;
    QSet<QString> _failed;
    QSet<QString> _fetching;
    ProgressRing *_ring;
    // In place of the photos when their read failed.
    ReadFailedView *_failedView;
    QToolButton *_close;
    QToolButton *_centre;
};

} // namespace vantrel
