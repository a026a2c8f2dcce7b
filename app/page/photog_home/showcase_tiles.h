#pragma once

#include <QWidget>

#include <functional>

namespace vantrel {

// A wrapping grid of tiles that the user reorders by dragging a tile onto
// another's place; it reports the move as a source and a target index and
// leaves the order to its owner.
class ShowcaseTileGrid : public QWidget
{
    Q_OBJECT
public:
    explicit ShowcaseTileGrid(int gap = 20, QWidget *parent = nullptr);

    void setTiles(const QList<QWidget *> &tiles);
    const QList<QWidget *> &tiles() const { return _tiles; }
    void setDragEnabled(bool enabled) { _dragEnabled = enabled; }
    bool dragEnabled() const { return _dragEnabled; }
    // The index of the tile under a point of the grid, or -1.
    int indexAt(const QPoint &pos) const;

signals:
    void moved(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QWidget *> _tiles;
    bool _dragEnabled = true;
    int _pressed = -1;
    QPoint _pressAt;
};

// The dashed add card: a plus sign over its text, lighter while hovered.
class ShowcaseAddTile : public QWidget
{
    Q_OBJECT
public:
    ShowcaseAddTile(const QString &text, QSize size, std::function<void()> pressed, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString _text;
    std::function<void()> _pressed;
    bool _hovered = false;
};

// A picture tile: the picture filling it, a dark veil with a text while
// hovered, a delete cross at its top right and an optional label at its
// lower left; a click runs `pressed`.
class ShowcasePictureTile : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString url;              // a network picture, or
        QByteArray bytes;         // the bytes of a local one
        QSize size{152, 152};
        qreal requestWidth = 800;
        QString hoverText;        // "点击进行编辑"
        QString label;            // lower-left label, may be empty
        QString caption;          // under the picture, may be empty
        QString subCaption;       // dimmed under the caption
        QString centreText;       // over a dark layer in the middle, may be empty
        QString centreSubText;
        std::function<void()> pressed;
        std::function<void()> removed; // none: no delete cross
        bool badge = false;       // a round close badge instead of the cross
    };

    explicit ShowcasePictureTile(Options options, QWidget *parent = nullptr);
    QWidget *deleteButton() const { return _delete; }
    void setHovered(bool hovered);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Options _options;
    QWidget *_veil = nullptr;
    QWidget *_delete = nullptr;
};

// The system's open dialog for one picture of jpg, jpeg or png under the
// type group's label ("JPEGs", "images"); nothing runs when it is cancelled
// or the context went meanwhile.
void showcasePickPicture(QObject *context, const QString &group, std::function<void(const QString &path)> picked);

// Picks a JPEG or PNG ("JPEGs"), refuses a file of `capKilo` kilobytes or
// more with `tooLarge`, and crops it at the aspect ratio (with the ratio
// choices) on a page over the window. `cropped` gets the JPEG bytes while
// the receiver lives (the context when none is named): a receiver that
// outlives the context takes a crop finished after the context went.
void showcasePickAndCrop(QWidget *context, qint64 capKilo, const QString &tooLarge, double ratio,
                         const QList<QPair<QString, double>> &choices, std::function<void(const QByteArray &)> cropped,
                         QObject *receiver = nullptr);

// Puts a dialog's new JPEG under "<prefix><studio id>-<ms>.jpg" behind the
// loading dialog. `stored` gets the key the put answered while the dialog
// lives; a failed token, put or keyless answer shows "上传失败" and leaves
// the dialog as it is.
void showcasePutPicture(QWidget *dialog, const QString &prefix, const QByteArray &jpeg,
                        std::function<void(const QString &key)> stored);

} // namespace vantrel
