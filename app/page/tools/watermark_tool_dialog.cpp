/*
 * Builds the batch watermark dialog and mirrors the state of its leased controller in the widgets.
 * The constructor assembles the strip, the preview and the settings, and on the way fills two
 * lists: _locked, the controls that work only while the tool is idle, and _refreshers, the
 * functions that reload the slider rows. User input goes to the controller through its change
 * methods, and updateWatermarkData follows once an edit is complete, such as a released slider or
 * a text field left. The controller's changed signal then runs _sync, which writes the state back,
 * so the settings themselves are kept in the controller and not here.
 */
#include "page/tools/watermark_tool_dialog.h"

#include "page/tools/batch_tool_views.h"
#include "page/tools/watermark_photo_view.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/color_util.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/common_dialog.h"
#include "widget/number_box/my_number_box.h"
#include "widget/plain_scroll_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPointer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A 60 × 60 thumbnail of the strip, the photo shown whole; the current one
// has a white border.
class WatermarkThumb : public QWidget
{
public:
    WatermarkThumb(QString path, std::function<void()> onClick) : _path(std::move(path)), _onClick(std::move(onClick))
    {
        setFixedSize(60, 60);
        setCursor(Qt::PointingHandCursor);
        // The loader is shared by all thumbnails, so ready also arrives for other photos; only a
        // match with the own path repaints. With this as the context object the connection ends
        // when the thumbnail is deleted, which _sync does whenever it rebuilds the strip.
        connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this](const QString &path) {
            if (path == _path)
                update();
        });
    }
    // The flag is held twice: _current decides the painting, while the "current" property can be
    // read through a plain QWidget pointer, which is all that thumbnails() hands out.
    void setCurrent(bool current)
    {
        _current = current;
        setProperty("current", current);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.fillRect(rect(), Theme::whiteAt(0.05));
        // Asked anew on each paint. While the image is null only the faint background shows, and
        // the ready signal brings the next paint.
        const QImage image = LocalThumbLoader::shared().thumbnail(_path);
        if (!image.isNull()) {
            // Fits the image into the square and centres it: 300 × 200 becomes 60 × 40, drawn at x
            // = 0 and y = 10, with the background left visible above and below.
            const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            painter.drawImage(QRectF((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                                     shown.height()),
                              image);
        }
        if (_current) {
            painter.setPen(QPen(Qt::white, 1.5));
            // A pen is centred on the line it draws, so the rectangle is moved in by half of 1.5.
            // The stroke then covers 0 to 1.5 from each edge instead of being cut off by the
            // widget's border.
            painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }
    // Runs on the release of any mouse button. The handler should not change the number of photos
    // directly, since a _sync run from inside it would delete this thumbnail during its own event.
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (_onClick)
            _onClick();
    }

private:
    QString _path;
    std::function<void()> _onClick;
    bool _current = false;
};

QLineEdit *watermarkEdit(const QString &placeholder, int maxLength)
{
    // Made without a parent; the page whose layout takes the edit becomes its owner.
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setMaxLength(maxLength);
    edit->setFixedHeight(32);
    edit->setFont(Theme::font(13));
    edit->setStyleSheet(Theme::fieldEditStyle());
    return edit;
}

// Runs the action when the edit loses the focus.
void watermarkOnFocusOut(QLineEdit *edit, std::function<void()> action)
{
    // Overrides a virtual method and has no signals or slots of its own, so this local QObject
    // needs no Q_OBJECT macro, which a local class could not have.
    struct Focus : QObject
    {
        std::function<void()> action;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::FocusOut && action)
                action();
            // False passes the event on, so the edit still does its own work on losing the focus,
            // such as hiding the cursor.
            return false;
        }
    };
    auto *focus = new Focus;
    // As a child of the edit the filter is deleted with it, and needs no removal by the caller.
    focus->setParent(edit);
    focus->action = std::move(action);
    edit->installEventFilter(focus);
}

} // namespace

// The parts have to be complete before _sync runs at the end, because it uses their widgets
// without null checks. The controller must already be there too: each _slideRow reads its starting
// value from it.
WatermarkToolDialog::WatermarkToolDialog(QWidget *parent)
    : LeasedBatchToolDialog({QStringLiteral("watermark"), QStringLiteral("批量加水印"), QStringLiteral("选择图片"),
                       QStringLiteral("点击导入需加水印的照片（JPG，PNG）"), QMargins(24, 20, 20, 20), 14, 20, 6},
                            parent)
{
    // The photos, once there are any.
    auto *batch = new QWidget;
    auto *batchRow = new QHBoxLayout(batch);
    batchRow->setContentsMargins(0, 0, 0, 0);
    batchRow->setSpacing(16);
    batchRow->addWidget(_photoStrip());
    batchRow->addWidget(_shownPhoto(), 1);
    setBatchView(batch);

    // The settings.
    QVBoxLayout *settings = this->settings();
    settings->addLayout(_typeTabs());
    settings->addSpacing(6);
    _typeSettings = new QStackedWidget;
    // The order of the pages matters: _sync shows index 0 for the text mark and index 1 for the
    // image mark.
    _typeSettings->addWidget(_textSettings());
    _typeSettings->addWidget(_imageSettings());
    // A fixed height keeps the rows below in place when the type is switched, though the two pages
    // hold different amounts of controls.
    _typeSettings->setFixedHeight(150);
    settings->addWidget(_typeSettings);
    settings->addWidget(_slideRow(QStringLiteral("不透明度"), 0, 100, {}, &WatermarkToolController::opacity,
                                  &WatermarkToolController::changeOpacity));
    settings->addWidget(_slideRow(QStringLiteral("角度 °"), 0, 360, QStringLiteral("°"), &WatermarkToolController::angle,
                                  &WatermarkToolController::changeAngle));

    settings->addLayout(_layoutChoice());
    settings->addSpacing(4);

    addFoot(QStringLiteral("导出位置："),
            {QStringLiteral("导出"), QStringLiteral("watermarkExport"), QStringLiteral("已完成，查看结果"),
             QStringLiteral("watermarkResult"), QStringLiteral("watermarkProgress")},
            [this] { pressExport(); });
    _locked << folderWidget();

    // The signal reports later changes only, so the first state is loaded by the direct call that
    // follows.
    connect(controller(), &WatermarkToolController::changed, this, &WatermarkToolDialog::_sync);
    _sync();
}


// The strip of thumbnails with "添加照片" under it.
QWidget *WatermarkToolDialog::_photoStrip()
{
    auto *strip = new QWidget;
    strip->setFixedWidth(80);
    auto *stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    stripColumn->setSpacing(10);
    QScrollArea *scroll = plainScrollArea();
    auto *thumbs = new QWidget;
    thumbs->setStyleSheet(QStringLiteral("background: transparent;"));
    _thumbColumn = new QVBoxLayout(thumbs);
    _thumbColumn->setContentsMargins(10, 0, 10, 0);
    _thumbColumn->setSpacing(10);
    // The stretch stays the last item and pushes the thumbnails to the top. _sync inserts the
    // thumbnail of photo i at index i, always in front of it.
    _thumbColumn->addStretch(1);
    scroll->setWidget(thumbs);
    stripColumn->addWidget(scroll, 1);
    _addPhotos = new QPushButton(QStringLiteral("添加照片"));
    _addPhotos->setObjectName(QStringLiteral("watermarkAddPhotos"));
    _addPhotos->setCursor(Qt::PointingHandCursor);
    _addPhotos->setFixedSize(76, 30);
    _addPhotos->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 }")
                                  .arg(Theme::fillStyle(Theme::fieldFill(), 6), Theme::textStyle(Theme::text(), 12),
                                       Theme::fillStyle(Theme::fieldHover())));
    connect(_addPhotos, &QPushButton::clicked, this, [this] {
        FileDialogs *dialogs = platform::fileDialogs();
        if (!dialogs || !controller())
            return;
        OpenFilesOptions options;
        options.title = QStringLiteral("添加照片");
        // Each extension is listed in small and capital letters, so that a file named IMG.JPG is
        // also offered where the filter compares letter case.
        options.filters = {{QStringLiteral("jpg"),
                            {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                             QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG")}}};
        // The chosen files come through a callback, so the controller is tested again there
        // instead of relying on the test made before the file dialog opened.
        dialogs->openFiles(options, this, [this](const QStringList &files) {
            if (controller())
                controller()->addPhotos(files);
        });
    });
    stripColumn->addWidget(_addPhotos, 0, Qt::AlignHCenter);
    return strip;
}

// The photo shown large, its name and place above it, "删除" under it.
QWidget *WatermarkToolDialog::_shownPhoto()
{
    auto *shown = new QWidget;
    auto *shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    _photoName = Theme::label({}, 12, Theme::faintText());
    // Ignored drops the label's own width from the layout, so a long file name cannot widen the
    // dialog. The label takes what the index beside it leaves over.
    _photoName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(_photoName, 1);
    _photoIndex = Theme::label({}, 13);
    _photoIndex->setObjectName(QStringLiteral("watermarkPhotoIndex"));
    header->addWidget(_photoIndex);
    shownColumn->addLayout(header);
    _preview = new WatermarkPhotoView(controller());
    _preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    shownColumn->addWidget(_preview, 1);
    _delete = new QPushButton(QStringLiteral("删除"));
    _delete->setObjectName(QStringLiteral("watermarkDelete"));
    _delete->setCursor(Qt::PointingHandCursor);
    _delete->setFixedSize(80, 30);
    _delete->setStyleSheet(
        QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 } QPushButton:disabled { %4 }")
            .arg(Theme::fillStyle(Theme::fieldFill(), 6), Theme::textStyle(Theme::text(), 12),
                 Theme::fillStyle(Theme::danger()), Theme::textStyle(Theme::whiteAt(0.35))));
    // Needs no status test of its own, as _sync enables this button only while the tool is idle.
    connect(_delete, &QPushButton::clicked, this, [this] {
        if (controller())
            controller()->removeCurrent();
    });
    shownColumn->addWidget(_delete, 0, Qt::AlignHCenter);
    return shown;
}

// "文字水印" / "图片水印".
QHBoxLayout *WatermarkToolDialog::_typeTabs()
{
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(20);
    const QString tabTexts[2] = {QStringLiteral("文字水印"), QStringLiteral("图片水印")};
    for (int i = 0; i < 2; ++i) {
        _tabs[i] = new QPushButton(tabTexts[i]);
        _tabs[i]->setCursor(Qt::PointingHandCursor);
        _tabs[i]->setFlat(true);
        // The tabs are not in _locked and stay enabled during an export, so the click itself tests
        // for idle. The types count from 1: tab 0 asks for type 1 and tab 1 for type 2, the same i
        // + 1 that _sync compares when it highlights a tab.
        connect(_tabs[i], &QPushButton::clicked, this, [this, i] {
            if (controller() && controller()->status() == WatermarkToolController::idle)
                controller()->changeWaterType(i + 1);
        });
        tabs->addWidget(_tabs[i]);
    }
    tabs->addStretch(1);
    return tabs;
}

// The text watermark's text, colour and size.
QWidget *WatermarkToolDialog::_textSettings()
{
    auto *textPage = new QWidget;
    auto *textColumn = new QVBoxLayout(textPage);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(6);
    _textEdit = watermarkEdit(QStringLiteral("输入水印文字（10个字以内）"), 20);
    _textEdit->setObjectName(QStringLiteral("watermarkText"));
    // textEdited is sent for the user's typing but not for setText, so the text that _sync writes
    // into the field does not come back here as a new change.
    connect(_textEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (controller())
            controller()->changeWaterText(text);
    });
    // The text reaches the controller with each key, but the data is updated once, when the field
    // is left.
    watermarkOnFocusOut(_textEdit, [this] {
        if (controller())
            controller()->updateWatermarkData();
    });
    textColumn->addWidget(_textEdit);
    _locked << _textEdit;
    textColumn->addWidget(Theme::label(QStringLiteral("字体颜色"), 13, Theme::secondaryText()));
    auto *colours = new QHBoxLayout;
    colours->setSpacing(8);
    for (const QString &hex : WatermarkToolController::swatches()) {
        auto *swatch = new QPushButton;
        swatch->setFixedSize(18, 18);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setProperty("hex", hex);
        // A click on a swatch is a complete choice, so both calls are made at once, with no focus
        // change to wait for. The hex value is captured by copy, as the loop variable is gone by
        // the time of the click.
        connect(swatch, &QPushButton::clicked, this, [this, hex] {
            if (!controller() || controller()->status() >= WatermarkToolController::exporting)
                return;
            controller()->changeWaterTextColor(hex);
            controller()->updateWatermarkData();
        });
        colours->addWidget(swatch);
        // Kept in a list of its own, not in _locked, because _sync also sets the tick and the
        // style of each swatch. It enables them in a separate loop.
        _swatches << swatch;
    }
    auto *colourBox = new QWidget;
    colourBox->setObjectName(QStringLiteral("watermarkColourBox"));
    colourBox->setAttribute(Qt::WA_StyledBackground);
    colourBox->setStyleSheet(QStringLiteral("#watermarkColourBox { %1 }").arg(Theme::fillStyle(Theme::fieldFill(), 6)));
    colourBox->setFixedHeight(28);
    auto *colourRow = new QHBoxLayout(colourBox);
    colourRow->setContentsMargins(6, 0, 4, 0);
    colourRow->setSpacing(4);
    _colourSwatch = new QLabel;
    _colourSwatch->setFixedSize(14, 14);
    colourRow->addWidget(_colourSwatch);
    // The "#" is a label and not part of the edit, so the field and the controller's colour hold
    // the digits alone. Where a style needs the sign, _sync puts it in front.
    colourRow->addWidget(Theme::label(QStringLiteral("#"), 12));
    _colourEdit = new QLineEdit;
    _colourEdit->setObjectName(QStringLiteral("watermarkColour"));
    _colourEdit->setPlaceholderText(QStringLiteral("颜色值"));
    _colourEdit->setMaxLength(6);
    _colourEdit->setFont(Theme::font(12));
    _colourEdit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; %1 border: none; }").arg(Theme::textStyle(Theme::text())));
    // Unfinished values are passed on as well: after two keys the controller gets two characters.
    // The small colour sample shows white as long as the value cannot be read as a colour.
    connect(_colourEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (controller())
            controller()->changeWaterTextColor(text);
    });
    watermarkOnFocusOut(_colourEdit, [this] {
        if (controller())
            controller()->updateWatermarkData();
    });
    colourRow->addWidget(_colourEdit, 1);
    colours->addWidget(colourBox, 1);
    textColumn->addLayout(colours);
    _locked << _colourEdit;
    textColumn->addWidget(_slideRow(QStringLiteral("字号"), 8, 60, {}, &WatermarkToolController::waterTextSize,
                                    &WatermarkToolController::changeWaterTextSize));
    return textPage;
}

// The image watermark's picture and size.
QWidget *WatermarkToolDialog::_imageSettings()
{
    auto *imagePage = new QWidget;
    auto *imageColumn = new QVBoxLayout(imagePage);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->setSpacing(6);
    _imageButton = new QPushButton;
    _imageButton->setObjectName(QStringLiteral("watermarkImageButton"));
    _imageButton->setCursor(Qt::PointingHandCursor);
    _imageButton->setFixedHeight(34);
    _imageButton->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 }")
                                    .arg(Theme::fillStyle(Theme::fieldFill(), 6), Theme::textStyle(Theme::text(), 13),
                                         Theme::fillStyle(Theme::fieldHover())));
    connect(_imageButton, &QPushButton::clicked, this, [this] {
        if (!controller())
            return;
        // An error may be reported after the dialog has been closed, so the callback holds a
        // guarded pointer and then shows nothing.
        QPointer<WatermarkToolDialog> self(this);
        controller()->selectWaterImage([self](const QString &error) {
            if (self)
                ViewUtil::showInfoBar(self, {}, error);
        });
    });
    imageColumn->addWidget(_imageButton);
    imageColumn->addWidget(_slideRow(QStringLiteral("大小"), 10, 300, QStringLiteral("%"),
                                     &WatermarkToolController::waterImageSize,
                                     &WatermarkToolController::changeWaterImageSize));
    imageColumn->addStretch(1);
    return imagePage;
}

// "布局：" 自定义 or 平铺.
QHBoxLayout *WatermarkToolDialog::_layoutChoice()
{
    auto *layouts = new QHBoxLayout;
    layouts->setSpacing(12);
    layouts->addWidget(Theme::label(QStringLiteral("布局："), 13, Theme::secondaryText()));
    auto *group = new QButtonGroup(this);
    const QString layoutTexts[2] = {QStringLiteral("自定义"), QStringLiteral("平铺")};
    for (int i = 0; i < 2; ++i) {
        _layouts[i] = new QRadioButton(layoutTexts[i]);
        _layouts[i]->setCursor(Qt::PointingHandCursor);
        // The explicit ids 1 and 2 are the display types themselves, so idClicked can hand its id
        // straight to changeDisplayType.
        group->addButton(_layouts[i], i + 1);
        layouts->addWidget(_layouts[i]);
        _locked << _layouts[i];
    }
    // idClicked follows a click by the user, not a setChecked from code, so _sync can select a
    // button without triggering this.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (controller())
            controller()->changeDisplayType(id);
    });
    layouts->addStretch(1);
    return layouts;
}

WatermarkToolDialog::~WatermarkToolDialog() = default;

// Builds one titled row with a slider and a number box for the same setting. The getter and setter
// are passed as member pointers, so the one function serves opacity, angle, text size and image
// size. It also enters the row into _locked and _refreshers, which is all that _sync needs to
// handle a new row.
QWidget *WatermarkToolDialog::_slideRow(const QString &title, int min, int max, const QString &unit,
                                        int (WatermarkToolController::*get)() const,
                                        void (WatermarkToolController::*set)(int))
{
    auto *box = new QWidget;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 4, 0, 4);
    boxColumn->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(title, 13, Theme::secondaryText()));
    head->addStretch(1);
    QLabel *value = Theme::label({}, 12);
    head->addWidget(value);
    boxColumn->addLayout(head);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // The controller is used without a test here, so rows may be built only while the dialog has
    // one.
    const int initial = (controller()->*get)();
    QSlider *slider = BatchToolViews::slider(min, max, initial);
    line->addWidget(slider, 1);
    // A number that was entered is final, so the setter and the update run together.
    auto *number = new MyNumberBox(initial, min, max, [this, set](int v) {
        if (!controller())
            return;
        (controller()->*set)(v);
        controller()->updateWatermarkData();
    }, unit);
    number->setFixedWidth(86);
    line->addWidget(number);
    boxColumn->addLayout(line);
    // While the handle is dragged only the setter runs, at each step; the update waits for
    // sliderReleased below. A drag from 10 to 40 can thus set many values but ends in a single
    // update.
    connect(slider, &QSlider::valueChanged, this, [this, set](int v) {
        if (controller())
            (controller()->*set)(v);
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        if (controller())
            controller()->updateWatermarkData();
    });
    _locked << slider << number;
    // Uses the controller unchecked, which holds because _sync leaves early without one and is the
    // only place that runs the refreshers.
    _refreshers << [this, get, slider, number, value, unit] {
        const int v = (controller()->*get)();
        // Without the blocker setValue would send valueChanged, and the value just read from the
        // controller would be set there again, as if the user had moved the slider.
        const QSignalBlocker blocker(slider);
        slider->setValue(v);
        number->setValue(v);
        // With the unit "°" a value of 45 reads "45°"; rows given an empty unit show the number
        // alone.
        value->setText(QString::number(v) + unit);
    };
    return box;
}

DialogHandle WatermarkToolDialog::open(QWidget *context)
{
    return openFrame(context, new WatermarkToolDialog);
}

// Dropped files are taken only while the batch is empty and no export has begun; with photos
// present, more are added by the button under the strip. The test relies on the order of the
// status values: idle has to stay below exporting, and the states that refuse input must not.
bool WatermarkToolDialog::takesDrop() const
{
    WatermarkToolController *c = controller();
    return c && c->status() < WatermarkToolController::exporting && c->photos().isEmpty();
}

void WatermarkToolDialog::addPhotos(const QStringList &files)
{
    if (controller())
        controller()->addPhotos(files);
}

// Only the answer to the attempt to start is dealt with here. The progress and the result arrive
// later through changed and are shown by _sync.
void WatermarkToolDialog::pressExport()
{
    if (!controller())
        return;
    BatchToolViews::showStartRefusal(this, controller()->addWatermark(), false);
}

void WatermarkToolDialog::pressClose()
{
    // Without a controller nothing can be running, so the dialog then closes as it does when idle,
    // with no question.
    WatermarkToolController *c = controller();
    BatchToolViews::closeOrConfirm(this, c && c->status() == WatermarkToolController::exporting,
                                   QStringLiteral("任务尚未完成，确定关闭吗？"), QStringLiteral("关闭后，任务将中断"));
}

// Loads the controller's whole state into the widgets, whatever it was that changed. It can run in
// the middle of typing or dragging, so writing a value must neither disturb the user's input nor
// be taken for new input; hence the comparisons and signal blockers below.
void WatermarkToolDialog::_sync()
{
    WatermarkToolController *c = controller();
    if (!c)
        return;
    const int total = int(c->photos().size());
    const int status = c->status();
    const bool idle = status == WatermarkToolController::idle;
    showBatch(total > 0);

    // The strip is rebuilt only when the number of photos differs. For other changes, such as a
    // slider step, the thumbnails stay and just the current mark is set again.
    if (_thumbs.size() != total) {
        // Deleting a widget also takes it out of its layout, so only the stretch is left in the
        // column and the new indexes start at 0 again.
        qDeleteAll(_thumbs);
        _thumbs.clear();
        for (int i = 0; i < total; ++i) {
            // The index is captured by value and stays right because a changed count replaces all
            // thumbnails, and with them their handlers.
            auto *thumb = new WatermarkThumb(c->photos()[i], [this, i] {
                if (controller())
                    controller()->changeIndex(i);
            });
            _thumbColumn->insertWidget(i, thumb, 0, Qt::AlignHCenter);
            _thumbs << thumb;
        }
    }
    // The header knows the thumbnails as plain widgets, since their class is local to this file.
    // The cast is valid because the loop above is the only place that fills the list.
    for (int i = 0; i < total; ++i)
        static_cast<WatermarkThumb *>(_thumbs[i])->setCurrent(i == c->currentIndex());
    _addPhotos->setVisible(idle);
    _photoName->setText(QFileInfo(c->currentPhoto()).fileName());
    // The index counts from 0 and the label from 1: index 2 of 8 photos reads "3/8". An empty
    // batch leaves the label blank instead of showing "1/0".
    _photoIndex->setText(total ? QStringLiteral("%1/%2").arg(c->currentIndex() + 1).arg(total) : QString());
    if (total)
        _preview->setPhoto(c->currentPhoto());
    _preview->refresh();
    _delete->setEnabled(idle);

    for (int i = 0; i < 2; ++i) {
        const bool current = c->waterType() == i + 1;
        _tabs[i]->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; %1 padding: 0; }")
                                    .arg(Theme::textStyle(current ? Theme::text() : Theme::faintText(), 15, true)));
    }
    _typeSettings->setCurrentIndex(c->waterType() == WatermarkToolController::imageMark ? 1 : 0);
    // setText moves the cursor to the end, so it is called only on a real difference. While the
    // user types in the middle of the text, both sides are already equal and the cursor stays
    // where it is.
    if (_textEdit->text() != c->waterText())
        _textEdit->setText(c->waterText());
    if (_colourEdit->text() != c->waterTextColor())
        _colourEdit->setText(c->waterTextColor());
    for (QPushButton *swatch : _swatches) {
        const QString hex = swatch->property("hex").toString();
        const bool chosen = hex == c->waterTextColor();
        swatch->setText(chosen ? QStringLiteral("✓") : QString());
        swatch->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; padding: 0; }")
                                  .arg(Theme::fillStyle(QColor(QLatin1Char('#') + hex), 3),
                                       Theme::textStyle(Qt::black, 11, true)));
    }
    // A half-typed colour gives no value and falls back to 0xFFFFFFFF, opaque white. fromRgba
    // reads the alpha from the top byte, which fromRgb would ignore.
    const QColor shown = QColor::fromRgba(ColorUtil::hexToInt(c->waterTextColor()).value_or(0xFFFFFFFFu));
    _colourSwatch->setStyleSheet(Theme::fillStyle(shown, 2));
    _imageButton->setText(c->waterImage().isEmpty() ? QStringLiteral("+ 添加水印图") : QStringLiteral("修改水印图"));
    for (const auto &refresh : _refreshers)
        refresh();
    for (int i = 0; i < 2; ++i) {
        // In an exclusive group Qt ignores setChecked(false) on the checked button. On a change
        // from type 1 to 2 the first pass therefore has no effect, and the second, checking the
        // other button, clears the first.
        const QSignalBlocker blocker(_layouts[i]);
        _layouts[i]->setChecked(c->displayType() == i + 1);
        _layouts[i]->setStyleSheet(
            QStringLiteral("QRadioButton { %1 }")
                .arg(Theme::textStyle(c->displayType() == i + 1 ? Theme::text() : Theme::faintText(), 13)));
    }
    showFolder(c->desPath(), QStringLiteral("未选择"));
    for (QWidget *control : _locked)
        control->setEnabled(idle);
    for (QPushButton *swatch : _swatches)
        swatch->setEnabled(idle);

    // Any status other than idle, exporting and finished is shown as stopped.
    BatchToolViews::showRunState(_foot, idle ? BatchToolViews::RunState::idle
                                         : status == WatermarkToolController::exporting ? BatchToolViews::RunState::running
                                         : status == WatermarkToolController::finished ? BatchToolViews::RunState::finished
                                                                                       : BatchToolViews::RunState::stopped,
                                 QStringLiteral("正在导出 （%1 / %2）").arg(c->doneCount()).arg(total));
    if (status == WatermarkToolController::finished) {
        const int failed = c->failedCount();
        // doneCount includes the photos that failed: 10 done with 3 failed means 7 written, and
        // the summary names both numbers. With 10 failed none was written and the text says that
        // all failed; with 0 failed the summary stays empty.
        const int written = c->doneCount() - failed;
        const QString summary = failed == 0    ? QString()
                                : written == 0 ? QStringLiteral("导出失败，%1张照片均未能添加水印：").arg(failed)
                                               : QStringLiteral("%1张照片已添加水印，%2张未能添加：").arg(written).arg(failed);
        // "已完成" only when every photo was marked.
        BatchToolViews::showRunResult(_foot, summary, c->failures(), written > 0,
                                      failed == 0 ? QStringLiteral("已完成，查看结果") : QStringLiteral("查看结果"));
    }
}

} // namespace vantrel
