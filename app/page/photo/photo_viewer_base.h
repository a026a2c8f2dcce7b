#pragma once

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractButton;
class QBoxLayout;
class QToolButton;

namespace vantrel {

class PhotoThumbnailStrip;

// What the full-window photo viewers share (the project photo viewer, the
// on-site picking galleries and the showcase's sample photo viewer): a page
// on its own background that takes the keys from its first show (Esc
// closes, ← and → step, any other key is the viewer's own), steps through
// its photos asking for the next page on the last one, leaves by its route,
// keeps its round arrows at the sides of the photo, and builds the help and
// zoom buttons of its title bar alike.
class PhotoViewerBase : public QWidget
{
    Q_OBJECT
public:
    // Onto the last photo loaded, the next page comes behind the loading dialog.
    void toNext();
    void toPrev();
    virtual void zoom(bool in) = 0;
    virtual void closePage() { leaveRoute(); }

    // A tool tip of the keys: the arrows' line, `keys`, the wheel's and Esc's.
    static QString helpText(const QStringList &keys);
    // A title bar button for an icon: 32 x 32, lit faintly under the pointer
    // while enabled, never taking the keys.
    static QToolButton *iconButton(QWidget *parent, const QString &name);
    static QToolButton *helpButton(QWidget *parent, const QString &name, const QStringList &keys);
    // The zoom buttons enabled as far as the scale may go, each icon white
    // or, where it may not, in `disabled`.
    static void showZoomBounds(QToolButton *out, QToolButton *in, bool canOut, bool canIn, const QColor &disabled);
    static QString rgba(QColor colour, qreal alpha);

protected:
    PhotoViewerBase(const QString &name, const QColor &background, QWidget *parent);

    // The photos stepped through: how many are loaded, which one is on view.
    virtual int photoCount() const = 0;
    virtual int photoIndex() const = 0;
    // Onto that photo by an arrow or a key: fitted again, the strip following.
    virtual void stepTo(int index) = 0;
    // The next page of photos; `done` runs once it is in (or not asked for).
    virtual void loadMore(std::function<void()> done) = 0;
    virtual bool isLoadingMore() const { return false; }
    // The strip's far end asks for the next page.
    void loadMoreAtEnd(PhotoThumbnailStrip *strip);

    // Pushes a viewer's route; false without a navigator.
    static bool openRoute(const QString &route, const QVariantMap &arguments);
    // True when this page was on view and left its route.
    bool leaveRoute();
    // The middle of a title bar: a stretch that moves the window, the
    // buttons, another such stretch.
    static void addTitleButtons(QBoxLayout *row, QWidget *bar, const QList<QWidget *> &buttons);
    // Icon buttons zooming out and in.
    std::pair<QToolButton *, QToolButton *> makeZoomButtons(QWidget *parent, const QString &outName,
                                                            const QString &inName);
    void wireZoomButtons(QAbstractButton *out, QAbstractButton *in);
    // Round arrows on `area`, kept there as with keepArrows.
    std::pair<QToolButton *, QToolButton *> makeArrows(QWidget *area, const QString &prevName,
                                                       const QString &nextName);
    // Wires the arrows to toPrev and toNext and keeps them 10 in from the
    // sides of `area` and halfway down as it resizes.
    void keepArrows(QWidget *area, QAbstractButton *prev, QAbstractButton *next);
    virtual void placeArrows();

    virtual void viewerKey(QKeyEvent *event);
    // Once, on the first show.
    virtual void firstShown() {}

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _arrowArea;
    QAbstractButton *_prevArrow = nullptr;
    QAbstractButton *_nextArrow = nullptr;
    bool _shownOnce = false;
};

} // namespace vantrel
