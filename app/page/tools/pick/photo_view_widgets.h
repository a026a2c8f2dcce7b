#pragma once

#include "controller/tools/pick/local_photo.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QWidget>

#include <functional>

class QToolButton;

namespace vantrel {

// Decodes local photos for the viewer in a worker, upright by their EXIF
// orientation: first at the size that fills the screen, then at the asked
// size. One decode runs at a time; asking for another photo drops what is
// pending, and a decode that finishes after a newer request is thrown away,
// so paging through a folder of large photos holds at most one running
// decode and the picture on view.
class ViewerImageLoader : public QObject
{
    Q_OBJECT
public:
    // width 0: the full size.
    ViewerImageLoader(int width, QObject *parent = nullptr);

    // The picture of the path: at most `screen` (upright) first when it is
    // smaller than the asked size, then the asked size.
    void request(const QString &path, QSize screen);
    void cancel();
    QString path() const { return _path; }
    bool isBusy() const { return _running; }

    // Pure: the decode of one file; `box` bounds the upright size (invalid:
    // no bound), `width` its width (0: none). Null when it cannot be read.
    static QImage decode(const QString &path, int width, QSize box);

signals:
    // A picture of the requested path (screen size, then the final one).
    void decoded(const QString &path, const QImage &image, bool final);

private:
    void _pump();

    int _width;
    QString _path;
    QSize _screen;
    quint64 _generation = 0;
    int _stage = 0; // 0 screen size, 1 asked size, 2 done
    bool _running = false;
};

// The select toggle of the viewers: a round badge (ticked in the accent
// colour while selected) and its label, "已选" or "选择".
class ViewerCheckToggle : public QWidget
{
    Q_OBJECT
public:
    explicit ViewerCheckToggle(QWidget *parent = nullptr);
    void setChecked(bool checked);
    bool isChecked() const { return _checked; }
    QString text() const;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _checked = false;
};

// One photo of a comparison: fitted into the cell with rounded corners, a
// white frame, a ticked compare box and (where the tool allows) a bar with
// the edit button and the select toggle while the pointer is over it.
class ViewerCompareCell : public QWidget
{
    Q_OBJECT
public:
    ViewerCompareCell(LocalPhotoPtr photo, int decodeWidth, bool withBar, bool withEdit, QWidget *parent = nullptr);

    const LocalPhotoPtr &photo() const { return _photo; }
    void refresh();
    bool isHovered() const { return _hovered; }
    void setHovered(bool hovered);
    bool isLoaded() const { return !_image.isNull(); }
    QRect compareBoxRect() const;
    // Where the photo stands in the cell (the whole cell until it is decoded).
    QRectF pictureRect() const;
    QToolButton *editButton() const { return _edit; }
    ViewerCheckToggle *selectToggle() const { return _select; }

signals:
    void compareClicked();
    void editClicked();
    void selectClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void _load();
    void _placeBar();

    LocalPhotoPtr _photo;
    ViewerImageLoader *_loader;
    QImage _image;
    QWidget *_bar = nullptr;
    QToolButton *_edit = nullptr;
    ViewerCheckToggle *_select = nullptr;
    bool _hovered = false;
};

} // namespace vantrel
