/*
 * Takes the crop page from a file name to JPEG bytes. The constructor builds the bars around the
 * editor and starts the decode in a worker; _loaded() then gives the editor the picture or shows
 * the error. done() sends the editor's picture and request to a second worker, whose bytes pass
 * through onCompete() to _finish(), while back() goes to _finish() at once with nothing. _working
 * bars a second render and _finished a second ending, so the callback runs at most once.
 */
#include "widget/crop/crop_image_dialog.h"

#include "widget/theme.h"
#include "widget/crop/crop_editor_view.h"
#include "widget/crop/crop_image_renderer.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/progress_ring.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

namespace {

QImage readPicture(const QString &file)
{
    QImageReader reader(file);
    // Applies the orientation stored in the file (EXIF), so the editor's turns start from an
    // upright picture. A failed read gives a null image, which _loaded() reports.
    reader.setAutoTransform(true);
    return reader.read();
}

// The light look of the page's buttons: dark glyphs and labels, an accent
// tint while hovered.
QString cropBarStyle(const QString &kind, const QString &extra)
{
    const QString accent = Theme::accent().name();
    // HexArgb keeps the alpha of the disabled colour, which a plain name() would drop.
    return QStringLiteral("%1 { border: none; border-radius: 6px; color: %2; background: transparent; %3 }"
                          "%1:hover { color: %4; background: rgba(0,230,75,0.12); }"
                          "%1:disabled { color: %5; }")
        .arg(kind, Theme::lightText().name(), extra, accent, Theme::lightDisabledText().name(QColor::HexArgb));
}

QToolButton *barButton(const QString &glyph, const QString &tip)
{
    auto *button = new QToolButton;
    button->setText(glyph);
    button->setToolTip(tip);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(cropBarStyle(QStringLiteral("QToolButton"), QStringLiteral("font-size: 18px;")));
    return button;
}

} // namespace

CropImageDialog::CropImageDialog(Options options, Result onResult, QWidget *parent)
    : QWidget(parent), _options(std::move(options)), _onResult(std::move(onResult))
{
    // A QWidget subclass paints its style sheet background only with this attribute. The object
    // name in the selector keeps that background off the children.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("cropImageDialog"));
    setStyleSheet(QStringLiteral("#cropImageDialog { background: %1; }").arg(Theme::lightBackground().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(12, 8, 12, 8);
    _back = barButton(QStringLiteral("←"), QStringLiteral("Back"));
    _undo = barButton(QStringLiteral("↶"), QStringLiteral("Undo"));
    _redo = barButton(QStringLiteral("↷"), QStringLiteral("Redo"));
    _done = barButton(QStringLiteral("✓"), QStringLiteral("Done"));
    // Done is the page's one accent button.
    _done->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; color: white; font-size: 18px;"
                                        " background: %1; }"
                                        "QToolButton:hover { background: %2; }"
                                        "QToolButton:disabled { color: white; background: %3; }")
                             .arg(Theme::accent().name(), Theme::accent().darker(112).name(),
                                  Theme::lightDisabledText().name(QColor::HexArgb)));
    top->addWidget(_back);
    top->addStretch();
    top->addWidget(_undo);
    top->addWidget(_redo);
    top->addWidget(_done);
    column->addLayout(top);

    _editor = new CropEditorView(_options.aspectRatio.value_or(1.0));
    column->addWidget(_editor, 1);
    // The error label and the ring are children of the editor but in no layout, so they float over
    // it; _refreshButtons() places them.
    _error = new QLabel(_editor);
    _error->setAlignment(Qt::AlignCenter);
    _error->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(Theme::lightText().name()));
    _error->hide();
    _waiting = new ProgressRing(40, _editor);
    _waiting->hide();

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 10, 12, 16);
    bottom->setSpacing(24);
    bottom->addStretch();
    // Each button also goes into _bottom, through which _refreshButtons() enables or greys them
    // all together.
    const auto addBottom = [&](const QString &label, auto action) {
        auto *button = new QPushButton(label);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setStyleSheet(cropBarStyle(QStringLiteral("QPushButton"), QStringLiteral("font-size: 14px; padding: 6px 12px;")));
        connect(button, &QPushButton::clicked, this, action);
        bottom->addWidget(button);
        _bottom << button;
        return button;
    };
    addBottom(QStringLiteral("旋转"), [this] { _editor->rotateLeft(); });
    addBottom(QStringLiteral("翻转"), [this] { _editor->flip(); });
    // Without choices there is no such button and _ratioButton stays null; _showRatios(), which
    // anchors its menu there, is then never reached.
    if (!_options.ratioChoices.isEmpty())
        _ratioButton = addBottom(QStringLiteral("裁剪"), [this] { _showRatios(); });
    addBottom(QStringLiteral("重置"), [this] { _editor->reset(); });
    bottom->addStretch();
    column->addLayout(bottom);

    connect(_back, &QToolButton::clicked, this, &CropImageDialog::back);
    connect(_undo, &QToolButton::clicked, this, [this] { _editor->undo(); });
    connect(_redo, &QToolButton::clicked, this, [this] { _editor->redo(); });
    connect(_done, &QToolButton::clicked, this, &CropImageDialog::done);
    connect(_editor, &CropEditorView::changed, this, &CropImageDialog::_refreshButtons);
    _refreshButtons();

    // The picture is decoded in a worker; the page is usable at once.
    _loading = new QFutureWatcher<QImage>(this);
    // Connected before setFuture(), so that a decode that ends quickly can't finish unheard. The
    // handler runs on the UI thread and may touch widgets.
    connect(_loading, &QFutureWatcher<QImage>::finished, this, [this] { _loaded(_loading->result()); });
    _loading->setFuture(QtConcurrent::run(readPicture, _options.file));
    _waiting->show();
}

CropImageDialog::~CropImageDialog()
{
    // A worker that has begun can't be stopped: wait for it, so that no
    // decode or encode outlives the page (nor the application at exit).
    for (QFutureWatcherBase *work : {static_cast<QFutureWatcherBase *>(_loading),
                                     static_cast<QFutureWatcherBase *>(_rendering)}) {
        if (work) {
            // Disconnected first: the finished handlers use the page, which is being destroyed.
            // cancel() only spares a job still queued, and the wait blocks the UI thread until a
            // running one ends. _rendering is null unless a render is under way.
            work->disconnect(this);
            work->cancel();
            work->waitForFinished();
        }
    }
}

void CropImageDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // After the layout has given the editor its new size.
    QTimer::singleShot(0, this, [this] { _refreshButtons(); });
}

bool CropImageDialog::_editor_image_null() const { return _editor->image().isNull(); }

QString CropImageDialog::errorText() const { return _error->isVisible() || !_error->text().isEmpty() ? _error->text() : QString(); }

// Brings the buttons in line with the editor and _working, so it must run after either changes.
// Back is left out on purpose: it stays usable during a decode or a render.
void CropImageDialog::_refreshButtons()
{
    const bool ready = !_editor->image().isNull() && !_working;
    _done->setEnabled(ready);
    _undo->setEnabled(ready && _editor->canUndo());
    _redo->setEnabled(ready && _editor->canRedo());
    for (QPushButton *button : _bottom)
        button->setEnabled(ready);
    // Both overlays are the editor's children, hence its own coordinates. In an editor of 400 x
    // 300 the centre is (199, 149), so a ring of 40 x 40 goes to (179, 129).
    const QRect area = _editor->rect();
    _waiting->move(area.center() - QPoint(_waiting->width() / 2, _waiting->height() / 2));
    _error->setGeometry(area);
}

void CropImageDialog::_loaded(const QImage &image)
{
    _waiting->hide();
    // The editor keeps its null image here, so the refresh leaves everything but back greyed.
    if (image.isNull()) {
        _error->setText(QStringLiteral("图片无法读取，请换一张图片"));
        _error->show();
        _refreshButtons();
        emit failed(_error->text());
        return;
    }
    _editor->setImage(image);
    _refreshButtons();
    emit loaded();
}

void CropImageDialog::_showRatios()
{
    QList<MenuFlyoutItem> items;
    for (const auto &[label, ratio] : _options.ratioChoices) {
        // The ratio is copied into the action, which runs on a click long after the loop variable
        // is gone.
        MenuFlyoutItem item = MenuFlyoutItem::entry(label, [this, ratio = ratio] { _editor->setRatio(ratio); });
        item.selected = qFuzzyCompare(_editor->state().ratio, ratio);
        items << item;
    }
    auto *menu = new MenuFlyout(items);
    FlyoutOptions options;
    options.placement = FlyoutPlacement::topCenter;
    if (Flyout *flyout = Flyout::show(_ratioButton, menu, options))
        menu->setFlyout(flyout);
}

void CropImageDialog::done()
{
    // Tested here as well as through the greyed button, since done() is public and can be called
    // directly.
    if (_working || _finished || _editor->image().isNull())
        return;
    _working = true;
    _refreshButtons();
    _waiting->show();
    _waiting->raise();
    _rendering = new QFutureWatcher<std::optional<QByteArray>>(this);
    connect(_rendering, &QFutureWatcher<std::optional<QByteArray>>::finished, this, [this] {
        // The result is copied out before the watcher is given up. deleteLater() is needed because
        // this runs inside the watcher's own signal, and the null pointer keeps the destructor
        // from waiting on it.
        const std::optional<QByteArray> bytes = _rendering->result();
        _rendering->deleteLater();
        _rendering = nullptr;
        _waiting->hide();
        // Cleared before the refresh, so that after a failure the buttons come back and the user
        // can try again. A success closes the page from a timer, so the page still exists for that
        // refresh.
        _working = false;
        onCompete(bytes);
        _refreshButtons();
    });
    // The worker gets its own copies of the picture (shared data, so cheap) and the request; later
    // changes in the editor don't reach it.
    _rendering->setFuture(QtConcurrent::run(CropImageRenderer::render, _editor->image(), _editor->request()));
}

void CropImageDialog::onCompete(const std::optional<QByteArray> &jpeg)
{
    // Missing and empty bytes are the same failure. _finished stays false, so the page remains
    // open for another attempt.
    if (!jpeg || jpeg->isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("失败："), QStringLiteral("图片裁剪失败，请重试"));
        emit failed(QStringLiteral("图片裁剪失败，请重试"));
        return;
    }
    // back() may have ended the page while the render ran; its late result is then dropped.
    if (_finished)
        return;
    // Set before the delay, so that a back() within those 100 ms can't deliver a second result.
    _finished = true;
    QTimer::singleShot(100, this, [this, bytes = *jpeg] { _finish(bytes); });
}

void CropImageDialog::back()
{
    if (_finished)
        return;
    _finished = true;
    _finish(std::nullopt);
}

void CropImageDialog::_finish(std::optional<QByteArray> result)
{
    // Copied to the stack because closing may destroy the page, and the callback runs after the
    // close.
    const Result onResult = _onResult;
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
    if (onResult)
        onResult(std::move(result));
}

DialogHandle CropImageDialog::open(QWidget *context, Options options, Result onResult)
{
    OverlayHost *host = ViewUtil::hostFor(context);
    // No page is made without a host; the caller gets a handle that tests false, and the callback
    // never runs.
    if (!host)
        return {};
    auto *page = new CropImageDialog(std::move(options), std::move(onResult));
    page->resize(host->size());
    page->setMinimumSize(host->size());
    MyDialogOptions route;
    route.barrierColor = Theme::lightBackground();
    // Only _finish() runs the callback, so Escape must not close the page past it. Closing through
    // the returned handle doesn't run it either.
    route.dismissWithEsc = false;
    return ViewUtil::showMyDialog(context, page, std::move(route));
}

} // namespace vantrel
